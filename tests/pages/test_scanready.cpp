// The first minute after the scan opened a page: the page is the active
// window with the keyboard, its activation read has run once, Alt+S polls at
// once, and neither a click in the page nor the main window losing and
// regaining the keyboard sends anything or clears the connection text. The
// Pemmet2 page, which the scan does not open, reads its module at its first
// opening by its label, and a Start pressed during that read runs after it.
#include "allpagemodels.h"
#include "modelpage.h"
#include "navlabel.h"
#include "scanfixture.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QAbstractButton>
#include <QPushButton>
#include <QtTest>

using namespace kalvix;

class TestScanReady : public QObject, test::ScanFixture {
    Q_OBJECT

    // The requests since the log held `from` entries, as "register=count or value".
    QStringList since(int from) const
    {
        QStringList out;
        const QVector<sim::SimRequest> rs = sim.requests();
        for (int i = from; i < rs.size(); ++i)
            out << QStringLiteral("%1=%2").arg(rs[i].reg).arg(rs[i].countOrValue);
        return out;
    }

    // The scan's answered read of 40001 (the first one answered).
    int scanAnswer() const
    {
        const QVector<sim::SimRequest> rs = sim.requests();
        for (int i = 0; i < rs.size(); ++i)
            if (rs[i].reg == 40001 && rs[i].outcome == sim::SimOutcome::Answered)
                return i;
        return int(rs.size());
    }

    // The page the scan opened, checked to be the active child window of the
    // active main window, holding the keyboard.
    ModelPage* activePage(int pageNumber)
    {
        auto* page = openedPage<ModelPage>(pageNumber);
        if (!page)
            return nullptr;
        const bool ready = QTest::qWaitFor([&] {
            QWidget* focus = QApplication::focusWidget();
            return QApplication::activeWindow() == w.get()
                   && w->mdiArea()->activeSubWindow() == w->pageSubWindow(pageNumber) && focus
                   && (focus == page || page->isAncestorOf(focus));
        });
        return ready ? page : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        scanAtStartUp();
        registerPages = test::registerAllPageModels;
    }
    void init() { sim.clearRequests(); }
    void cleanup() { endProgram(); }

    // Every page whose activation reads the module, and one that reads nothing.
    void scanThenAltSPolls_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("blockStart");
        QTest::addColumn<int>("blockCount");
        QTest::addColumn<int>("settingsReads"); // model checks after the scan's own read
        QTest::newRow("Presko") << "Presko" << int(PagePresko) << 40002 << 8 << 1;
        QTest::newRow("Pemmet") << "Pemmet" << int(PagePemmet) << 40002 << 5 << 1;
        QTest::newRow("Yarvel") << "Yarvel" << int(PagePemmet) << 40002 << 5 << 1;
        // Its activation reads, then the scan's own step reads once more.
        QTest::newRow("Brisko") << "Brisko" << int(PageBrisko) << 40004 << 4 << 2;
        QTest::newRow("Tamsel") << "Tamsel" << int(PageTamsel) << 40002 << 9 << 1;
    }
    void scanThenAltSPolls()
    {
        QFETCH(QString, model);
        QFETCH(int, pageNumber);
        QFETCH(int, blockStart);
        QFETCH(int, blockCount);
        QFETCH(int, settingsReads);
        QVERIFY(useModel(model));
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        ModelPage* page = activePage(pageNumber);
        QVERIFY2(page, "the scan's page is not the active page with the keyboard");
        QCOMPARE(since(scanAnswer() + 1).count(QStringLiteral("40001=1")), settingsReads);
        QVERIFY(ui.status(2).startsWith(QStringLiteral("Connected to ") + model));

        const int from = sim.requestCount();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(page->isPolling());
        const QString block = QStringLiteral("%1=%2").arg(blockStart).arg(blockCount);
        QTRY_VERIFY(since(from).count(block) >= 3);
        page->StopCommunication();
    }

    // A click on a control that talks to the idle module (an output of the
    // Presko page: read, write, then the page reads its settings again)
    // leaves the keyboard with the page: Alt+S then polls.
    void altSPollsAfterAnIdleClick()
    {
        QVERIFY(useModel(QStringLiteral("Presko")));
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        ModelPage* page = activePage(PagePresko);
        QVERIFY(page);
        auto* output = page->findChild<QAbstractButton*>(QStringLiteral("buttOUTKorvik(0)"));
        QVERIFY(output);
        const int from = sim.requestCount();
        QTest::mouseClick(output, Qt::LeftButton);
        QTRY_VERIFY(since(from).contains(QStringLiteral("40003=1")));
        QTRY_VERIFY(!page->isActing() && page->startButton()->isEnabled());
        QVERIFY2(activePage(PagePresko), "the page lost the keyboard to its own click");

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(page->isPolling());
        page->StopCommunication();
    }

    // A click in the page, and the main window losing the keyboard to
    // another window and getting it back: the page stays active, nothing
    // is read again, the connection text stands.
    void clickAfterScanSendsNothing_data() { scanThenAltSPolls_data(); }
    void clickAfterScanSendsNothing()
    {
        QFETCH(QString, model);
        QFETCH(int, pageNumber);
        QVERIFY(useModel(model));
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        ModelPage* page = activePage(pageNumber);
        QVERIFY(page);
        const QString connection = ui.status(2);
        const int from = sim.requestCount();

        QTest::mouseClick(page->content(), Qt::LeftButton, {}, QPoint(5, 5));
        {
            QWidget other;
            other.resize(200, 100);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::mouseClick(page->content(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(150);

        QCOMPARE(since(from), QStringList());
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(pageNumber));
        QCOMPARE(ui.status(2), connection);
        QVERIFY(!page->link().modCom().PortOpen());
    }

    // The scan ends "Module Unknown"; the Pemmet2 label opens the page for
    // the first time, and its activation reads the module.
    void pemmet2FirstOpeningReads()
    {
        QVERIFY(useModel(QStringLiteral("Pemmet2")));
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QCOMPARE(ui.status(2), QStringLiteral("Module Unknown"));
        const int from = sim.requestCount();

        auto* label = w->findChild<NavLabel*>(QStringLiteral("labPemmet2"));
        QVERIFY(label);
        // Start pressed while the activation read waits for its first reply.
        bool pressed = false;
        QMetaObject::Connection during = connect(&sim, &sim::SimModule::requestReceived, this, [&] {
            disconnect(during);
            if (auto* opening = openedPage<ModelPage>(PagePemmet2)) {
                pressed = opening->link().modCom().PortOpen();
                opening->startButton()->click();
            }
        });
        QTest::mouseClick(label, Qt::LeftButton);
        disconnect(during);

        auto* page = openedPage<ModelPage>(PagePemmet2);
        QVERIFY(page);
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(PagePemmet2));
        const QStringList sent = since(from);
        QVERIFY2(sent.size() > 1 && sent.first() == QStringLiteral("40001=1"), qPrintable(sent.join(' ')));
        QVERIFY2(!ui.status(1).contains(QStringLiteral("failed")), qPrintable(ui.status(1)));
        QVERIFY(page->settingsKnown());

        // The Start pressed during the read ran after it.
        QVERIFY(pressed);
        QTRY_VERIFY(page->isPolling());
        QTRY_VERIFY(since(from).count(QStringLiteral("40002=5")) >= 2);
        page->StopCommunication();
    }
};

QTEST_MAIN(TestScanReady)
#include "test_scanready.moc"
