// A page that is inside one of its actions can't be taken away: closing its
// window, closing the page, unloading the pages, Exit and closing the main
// window are refused with the message while it polls or waits for its
// module, the action then completes, and afterwards the same close goes
// through. The pages are opened in the main window as the navigation opens
// them.
//
// The refusal is tried from inside the wait: at the request the module
// receives while the page waits for its (late) reply, or at a pause of the
// Ulvane page's paced Write EEPROM. Closing the Ulvane window in that pause
// used to free the page's ModCom under the next write.
#include "digitalinputpages.h"
#include "frmulvane.h"
#include "mdiform1.h"
#include "modelpage.h"
#include "pagefactory.h"
#include "pagefixture.h"
#include "replymargin.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimRequest;

namespace {
const QString kRefused = QStringLiteral("Communication must be stopped before exit !");
const QString kEepromDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");
const QString kResetDone = QStringLiteral("Module is Resetted!");
const QStringList kUlvaneCopies = {"40084", "40082", "40085", "40083"};
const QStringList kTamselCopies = {"40072", "40073", "40074"};
} // namespace

class TestCloseDuringAction : public QObject, test::PageFixture {
    Q_OBJECT

    std::unique_ptr<MDIForm1> m_w;

    // One way of taking the page away; true when it went through at once
    // (the window or page close() said so, or the page is no longer loaded).
    bool takeAway(const QString& how, int pageNumber, QWidget* page)
    {
        if (how == QLatin1String("window closed"))
            return m_w->pageSubWindow(pageNumber)->close();
        if (how == QLatin1String("page closed"))
            return page->close();
        if (how == QLatin1String("pages unloaded"))
            m_w->CloseAllForms();
        else if (how == QLatin1String("Exit"))
            m_w->ExitMNU_Click();
        else if (how == QLatin1String("main window closed"))
            return m_w->close();
        else
            qFatal("no way %s", qPrintable(how));
        return pages::loaded(pageNumber) == nullptr;
    }

private Q_SLOTS:
    void cleanup()
    {
        disarm();
        if (sim)
            sim->clearFaults();
        if (m_w)
            if (auto* page = qobject_cast<ModelPage*>(m_w->pageWidget(shared().nrFinestra())))
                if (page->isPolling())
                    page->StopCommunication();
        m_w.reset();
        clearPageCreators();
    }

    void closeRefusedWhileActing_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("polling");   // Start first
        QTest::addColumn<QString>("action"); // the control clicked
        QTest::addColumn<int>("function");   // the request the close is tried at (0: at a pause)
        QTest::addColumn<int>("reg");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("written"); // registers the action writes, in order
        QTest::addColumn<QString>("done");        // its closing message
        QTest::addColumn<bool>("pollingAfter");

        for (const char* how : {"window closed", "page closed", "pages unloaded", "Exit", "main window closed"})
            QTest::addRow("Ulvane idle Write EEPROM, %s in a pause", how)
                << int(PageUlvane) << false << "WEEPDIN" << 0 << 0 << how << kUlvaneCopies << kEepromDone << false;
        QTest::newRow("Ulvane Write EEPROM while polling, window closed in a pause")
            << int(PageUlvane) << true << "WEEPDIN" << 0 << 0 << "window closed" << kUlvaneCopies << kEepromDone
            << true;
        QTest::newRow("Ulvane idle Module Reset, pages unloaded while the reset waits")
            << int(PageUlvane) << false << "ResetDIN" << 6 << 40022 << "pages unloaded" << QStringList{"40022"}
            << kResetDone << false;
        QTest::newRow("Ulvane Start, window closed while the model check waits")
            << int(PageUlvane) << false << "StartDIN" << 3 << 40001 << "window closed" << QStringList{} << QString()
            << true;
        for (const char* how : {"window closed", "Exit"})
            QTest::addRow("Tamsel live flag edit, %s while the read waits", how)
                << int(PageTamsel) << true << "CheckDIN2" << 3 << 40009 << how << QStringList{"40009"} << QString()
                << true;
        QTest::newRow("Tamsel idle Write EEPROM, pages unloaded while a write waits")
            << int(PageTamsel) << false << "WEEPDIN" << 6 << 40072 << "pages unloaded" << kTamselCopies << kEepromDone
            << false;
        QTest::newRow("Tamsel Start, main window closed while the model check waits")
            << int(PageTamsel) << false << "StartDIN" << 3 << 40001 << "main window closed" << QStringList{}
            << QString() << true;
    }
    void closeRefusedWhileActing()
    {
        QFETCH(int, page);
        QFETCH(bool, polling);
        QFETCH(QString, action);
        QFETCH(int, function);
        QFETCH(int, reg);
        QFETCH(QString, how);
        QFETCH(QStringList, written);
        QFETCH(QString, done);
        QFETCH(bool, pollingAfter);
        const test::ReplyMargin margin(500); // the module below answers late, never not at all

        const bool tamsel = page == PageTamsel;
        clearPageCreators();
        registerDigitalInputPages();
        QVERIFY(setUpPage(page, tamsel ? 3 : 2, tamsel ? 38400 : 9600));
        m_w = std::make_unique<MDIForm1>();
        m_w->resize(1100, 800);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        m_w->choosePage(page);
        QPointer<ModelPage> p = qobject_cast<ModelPage*>(m_w->pageWidget(page));
        QVERIFY(p);
        QVERIFY(p->isVisible());
        QCOMPARE(shared().nrFinestra(), page);
        auto* ulvane = qobject_cast<FrmUlvane*>(p.data());
        if (ulvane)
            ulvane->setPauseSpeed(100);
        if (polling) {
            p->startButton()->click();
            QVERIFY(p->isPolling());
            QVERIFY(pollRounds());
        }
        sim->clearRequests();
        ui.clear();

        // The close, tried once from inside the action's wait.
        int tries = 0;
        bool wentThrough = true;
        bool actingThen = false;
        auto attempt = [&] {
            if (tries++ || !p)
                return;
            actingThen = p->isActing();
            wentThrough = takeAway(how, page, p);
        };
        if (function == 0) {
            QVERIFY(ulvane);
            connect(
                ulvane, &FrmUlvane::pauseStarted, this, [&] { QTimer::singleShot(0, ulvane, attempt); },
                Qt::SingleShotConnection);
        } else {
            sim->injectFault(SimFault::Late, -1, 60); // the module answers late
            atRequest([=](const SimRequest& r) { return r.function == function && r.reg == reg; }, attempt);
        }
        control<QAbstractButton>(p, action)->click();
        sim->clearFaults();

        // Refused, and the page and its window outlived the wait.
        QCOMPARE(tries, 1);
        QVERIFY(actingThen);
        QVERIFY(!wentThrough);
        QVERIFY(p);
        QVERIFY(m_w->pageSubWindow(page));
        QCOMPARE(pages::loaded(page), static_cast<ModelPageApi*>(p.data()));
        QVERIFY(m_w->isVisible());
        QVERIFY(!ui.messages.isEmpty());
        QCOMPARE(ui.messages.first().text, kRefused);
        QCOMPARE(ui.messages.first().icon, MsgIcon::Exclamation);

        // The action went to its end.
        QStringList regs;
        for (const SimRequest& r : writes())
            regs << QString::number(r.reg);
        QCOMPARE(regs, written);
        QStringList said{kRefused};
        if (!done.isEmpty())
            said << done;
        QCOMPARE(ui.messageTexts(), said);
        QCOMPARE(p->isPolling(), pollingAfter);
        QVERIFY(!p->isActing());
        QVERIFY(!pages::actingPage());

        // Once it is over (and the polling stopped), the same close goes through.
        if (p->isPolling())
            p->stopButton()->click();
        QVERIFY(!shared().StartComm);
        ui.clear();
        QVERIFY(takeAway(how, page, p));
        QVERIFY(ui.messages.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!p || !p->isVisible());
        if (how != QLatin1String("page closed"))
            QVERIFY(!pages::loaded(page));
        if (how == QLatin1String("Exit") || how == QLatin1String("main window closed"))
            QVERIFY(!m_w->isVisible());
    }
};

QTEST_MAIN(TestCloseDuringAction)
#include "test_closeduringaction.moc"
