// Alt+S pressed 0.1 s after a page's label was clicked, while the page reads
// its module on a slow line. The RTD pages keep the press and poll once the
// read is over; the Presko and Brisko pages have Start off for the whole of
// their device read, so the press is not taken (the button shows it) and
// Start is on again when the read ends.
#include "allpagemodels.h"
#include "modelpage.h"
#include "navlabel.h"
#include "scanfixture.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

using namespace kalvix;

class TestStartDuringRead : public QObject, test::ScanFixture {
    Q_OBJECT

    // The block reads since the log held `from` entries.
    int blockReads(int from, int start) const
    {
        int n = 0;
        const QVector<sim::SimRequest> rs = sim.requests();
        for (int i = from; i < rs.size(); ++i)
            n += rs[i].isRead() && rs[i].reg == start && rs[i].countOrValue > 1;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        scanAtStartUp();
        // No scan at start-up: the pages are opened by their labels.
        QSettings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix"))
            .setValue(QStringLiteral("AUTOSCAN"), QStringLiteral("FALSE"));
        registerPages = test::registerAllPageModels;
    }
    void cleanup() { endProgram(); }

    void altSDuringActivationRead_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("blockStart");
        QTest::addColumn<bool>("taken"); // Start stays on during the read and the press is kept
        QTest::newRow("Presko") << "Presko" << int(PagePresko) << "labPresko" << 40002 << false;
        QTest::newRow("Brisko") << "Brisko" << int(PageBrisko) << "LabBrisko" << 40004 << false;
        QTest::newRow("Pemmet") << "Pemmet" << int(PagePemmet) << "labPemmet" << 40002 << true;
        QTest::newRow("Yarvel") << "Yarvel" << int(PagePemmet) << "labPemmet" << 40002 << true;
    }
    void altSDuringActivationRead()
    {
        QFETCH(QString, model);
        QFETCH(int, pageNumber);
        QFETCH(QString, label);
        QFETCH(int, blockStart);
        QFETCH(bool, taken);
        QVERIFY(useModel(model));
        sim.setBaud(2400);
        sim.setWireTime(true); // about 60 ms a request
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        shared().CommSettings = QStringLiteral("2400,n,8,1");
        auto* lab = w->findChild<NavLabel*>(label);
        QVERIFY(lab);

        // Start's state at every request of the read, and at the press.
        QList<bool> startOn;
        connect(&sim, &sim::SimModule::requestReceived, this, [&] {
            if (auto* p = openedPage<ModelPage>(pageNumber))
                startOn << p->startButton()->isEnabled();
        });
        bool pressedDuringRead = false;
        QTimer::singleShot(100, this, [&] {
            auto* p = openedPage<ModelPage>(pageNumber);
            pressedDuringRead = p && p->link().modCom().PortOpen() && !p->isPolling();
            // Where the keyboard is, as the technician's press goes.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : w.get(), Qt::Key_S, Qt::AltModifier);
        });
        const int from = sim.requestCount();
        QTest::mouseClick(lab, Qt::LeftButton); // returns when the activation read is over
        disconnect(&sim, &sim::SimModule::requestReceived, this, nullptr);
        auto* page = openedPage<ModelPage>(pageNumber);
        QVERIFY(page);
        QVERIFY(pressedDuringRead);
        QVERIFY2(startOn.size() > 5, "the activation read did not run");
        QCOMPARE(startOn.count(!taken), 0);
        QVERIFY(page->startButton()->isEnabled());
        QVERIFY2(page->settingsKnown(), qPrintable(ui.status(1)));

        if (taken) {
            QTRY_VERIFY_WITH_TIMEOUT(page->isPolling(), 3000);
        } else {
            // Nothing waits to start: the page stays idle until Start is
            // pressed again, which then polls.
            QCoreApplication::processEvents();
            QVERIFY(!page->isPolling());
            QCOMPARE(blockReads(from, blockStart), 0);
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY_WITH_TIMEOUT(page->isPolling(), 3000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(blockReads(from, blockStart) >= 2, 3000);
        page->StopCommunication();
    }

    // Tamsel at 9600 with a module that has stopped answering: Write
    // EEPROM, Start pressed during its model check, another page chosen
    // after that (the Korvik page, the home page or PC-Setup), then the
    // module answers again. That Start waits for the line, and its page was
    // left: it is dropped and says so, also on the home page and PC-Setup,
    // the Korvik page shows no error of the Tamsel page, the Write EEPROM
    // box names its page, and Exit, refused while the Tamsel page is at
    // work (naming it), works afterwards. So too for a Start under way (its
    // model check) when its page is left.
    void startWhosePageWasLeft_data()
    {
        QTest::addColumn<bool>("behindWriteEeprom");
        QTest::addColumn<QString>("leaveBy"); // the navigation label chosen
        QTest::addColumn<QString>("status");
        const QString notRun = QStringLiteral("Start not run: the Tamsel page was left");
        QTest::newRow("waiting behind Write EEPROM, Korvik chosen") << true << "labKorvik" << notRun;
        QTest::newRow("waiting behind Write EEPROM, Home chosen") << true << "LabHome" << notRun;
        QTest::newRow("waiting behind Write EEPROM, PC-Setup chosen") << true << "LabPCSetup" << notRun;
        QTest::newRow("under way, Korvik chosen")
            << false << "labKorvik"
            << "Stopped: Start ended before polling began: the Tamsel page was left";
    }
    void startWhosePageWasLeft()
    {
        QFETCH(bool, behindWriteEeprom);
        QFETCH(QString, leaveBy);
        QFETCH(QString, status);
        QVERIFY(useModel(QStringLiteral("Tamsel")));
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::mouseClick(w->findChild<NavLabel*>(QStringLiteral("labTamsel")), Qt::LeftButton);
        auto* tamsel = openedPage<ModelPage>(PageTamsel);
        QVERIFY(tamsel);
        auto* leaveLabel = w->findChild<NavLabel*>(leaveBy);
        QVERIFY(leaveLabel);
        ui.clear();

        int modelReads = 0;
        QString exitRefusal;
        connect(&sim, &sim::SimModule::requestReceived, this, [&](const sim::SimRequest& r) {
            if (r.reg != 40001)
                return;
            ++modelReads;
            if (behindWriteEeprom && modelReads == 1) {
                QTimer::singleShot(0, this, [&] { QTest::mouseClick(tamsel->startButton(), Qt::LeftButton); });
            } else if (modelReads == (behindWriteEeprom ? 2 : 1)) {
                QTimer::singleShot(0, this, [&] {
                    QTest::mouseClick(leaveLabel, Qt::LeftButton);
                    // Exit while the Tamsel page still works on the line:
                    // refused, naming the page to wait for.
                    w->findChild<QAction*>(QStringLiteral("ExitMNU"))->trigger();
                    exitRefusal = ui.messages.isEmpty() ? QString() : ui.messages.last().text;
                });
                sim.clearFaults(); // the module answers again
            }
        });
        if (behindWriteEeprom) {
            sim.injectFault(sim::SimFault::Silence, -1);
            QTest::mouseClick(tamsel->writeEepromButton(), Qt::LeftButton); // returns when Write EEPROM is over
        } else {
            sim.injectFaultAt(40001, sim::SimFault::Late, 1, 100); // the choice comes inside the model check
            QTest::mouseClick(tamsel->startButton(), Qt::LeftButton);
        }
        QTest::qWait(300); // a Start that waited would have run by now
        disconnect(&sim, &sim::SimModule::requestReceived, this, nullptr);

        if (leaveBy == QLatin1String("labKorvik")) {
            auto* korvik = openedPage<ModelPage>(PageKorvik);
            QVERIFY(korvik);
            QCOMPARE(shared().nrFinestra(), int(PageKorvik));
            QCOMPARE(korvik->messageLabel(), QString());
        } else {
            QCOMPARE(shared().nrFinestra(), int(PageHome));
            QCOMPARE(w->mdiArea()->activeSubWindow(),
                     leaveBy == QLatin1String("LabHome") ? w->homeSubWindow() : w->pcSetupSubWindow());
        }
        QVERIFY(!tamsel->isPolling());
        QVERIFY(!shared().StartComm);
        QVERIFY(!tamsel->link().modCom().PortOpen());
        QCOMPARE(ui.status(1), status);
        QCOMPARE(exitRefusal, QStringLiteral("Communication must be stopped before exit !\nThe Tamsel page is "
                                             "communicating with its module: wait until it has finished."));
        if (behindWriteEeprom) {
            // The box of an action that ends while another page is in front names its page.
            QVERIFY(!ui.messages.isEmpty());
            QVERIFY2(ui.messages.last().text.startsWith(QStringLiteral("Tamsel page: ")),
                     qPrintable(ui.messages.last().text));
        }
        const int shownBefore = ui.messages.size();
        auto* exit = w->findChild<QAction*>(QStringLiteral("ExitMNU"));
        QVERIFY(exit);
        exit->trigger();
        QCOMPARE(ui.messages.size(), shownBefore); // not refused
        QVERIFY(!w->isVisible());
    }

    // Alt+S pressed while the scan, at 2400 baud, still reads the settings
    // of the page it has just opened, where the keyboard is (the scan
    // window): the press is kept and Start runs once the scan is over.
    // Module Reset and Write EEPROM are off for the read.
    void altSDuringScanRead_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("blockStart");
        QTest::newRow("Ulvane") << "Ulvane" << int(PageUlvane) << 40002;
        QTest::newRow("Pemmet") << "Pemmet" << int(PagePemmet) << 40002;
        QTest::newRow("Yarvel") << "Yarvel" << int(PagePemmet) << 40002;
    }
    void altSDuringScanRead()
    {
        QFETCH(QString, model);
        QFETCH(int, pageNumber);
        QFETCH(int, blockStart);
        QVERIFY(useModel(model));
        sim.setBaud(2400);
        sim.setWireTime(true);
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* check = w->findChild<QAction*>(QStringLiteral("mnuCheckconnection"));
        QVERIFY(check);

        // The press, at the second request after the scan found the module:
        // the page is open and reads its settings.
        bool pressedDuringRead = false;
        bool startLookedOn = false;
        bool actionsOff = false; // Module Reset and Write EEPROM wait for the read
        int afterFound = -1;
        connect(&sim, &sim::SimModule::requestReceived, this, [&](const sim::SimRequest& r) {
            if (afterFound < 0) {
                if (r.reg == 40001 && r.baud == 2400)
                    afterFound = 0;
                return;
            }
            if (++afterFound != 2)
                return;
            auto* p = openedPage<ModelPage>(pageNumber);
            pressedDuringRead = p && shared().ScanRunning && !p->isPolling();
            startLookedOn = p && p->startButton()->isEnabled();
            actionsOff = p && !p->resetButton()->isEnabled() && !p->writeEepromButton()->isEnabled();
            QTimer::singleShot(0, this, [this] {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : QApplication::activeWindow(), Qt::Key_S, Qt::AltModifier);
            });
        });
        const int from = sim.requestCount();
        check->trigger(); // returns when the scan is over
        disconnect(&sim, &sim::SimModule::requestReceived, this, nullptr);
        QVERIFY2(pressedDuringRead, qPrintable(QString::number(afterFound)));
        auto* page = openedPage<ModelPage>(pageNumber);
        QVERIFY(page);
        QVERIFY(!shared().ScanRunning);
        QVERIFY(startLookedOn);
        QTRY_VERIFY_WITH_TIMEOUT(page->isPolling(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(blockReads(from, blockStart) >= 2, 3000);
        page->StopCommunication();
        QVERIFY(actionsOff);
    }
};

QTEST_MAIN(TestStartDuringRead)
#include "test_startduringread.moc"
