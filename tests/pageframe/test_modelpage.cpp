// The model page framework over a minimal page (FramePage: the Tamsel row)
// against the simulated module on COM1: Start in its outcomes, polling, Stop,
// Module Reset and Write EEPROM in both branches (checked on the simulator's
// request log and on the messages shown), and the window events.
#include "allpagemodels.h"
#include "currentpage.h"
#include "framepage.h"
#include "gearsclip.h"
#include "navigation.h"
#include "scriptedui.h"
#include "settingsfile.h"
#include "shellhost.h"
#include "simmodule.h"
#include "state.h"
#include "valueentry.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimModule;
using kalvix::sim::SimRequest;
using kalvix::test::FramePage;

using Writes = QList<QPair<int, int>>;
Q_DECLARE_METATYPE(Writes)
Q_DECLARE_METATYPE(kalvix::RegOutcome)

namespace {
const QString kWrongModel = QStringLiteral("ERROR! Module is not Tamsel or communication failed");
const QString kEepromDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");
const QString kResetIdle = QStringLiteral("Module is Resetted!");
const QString kResetPolling = QStringLiteral("Module is Resetted! Comunication Stopped");
const QString kPortInUse = QStringLiteral("COM1: in use by another program");

// The main window as the scan's hand-over sees it: it notes the pages chosen
// and leaves them loaded.
class ScanHost : public ShellHost {
public:
    QList<int> chosen;
    ModCom com;
    void setHomeEntryEnabled(bool) override {}
    void choosePage(int pageNumber) override { chosen << pageNumber; }
    void showPage(int) override {}
    ModCom& scanModCom() override { return com; }
    void setMainWindowEnabled(bool) override {}
    void showScanWindow() override {}
    void raiseScanWindow() override {}
    void hideScanWindow() override {}
};
} // namespace

class TestModelPage : public QObject {
    Q_OBJECT

    SimModule* m_sim = nullptr;
    test::ScriptedUserInterface* m_ui = nullptr;
    std::unique_ptr<FramePage> m_page;
    std::unique_ptr<QSerialPort> m_holder; // another program's hold on the port

    // Function-06 requests of the log, in order.
    Writes writes() const
    {
        Writes out;
        for (const SimRequest& r : m_sim->requests())
            if (r.isWrite())
                out << qMakePair(r.reg, r.countOrValue);
        return out;
    }
    // Distinct registers written, in the order first written (retries folded).
    QList<int> writtenRegisters() const
    {
        QList<int> out;
        for (const auto& w : writes())
            if (out.isEmpty() || out.last() != w.first)
                out << w.first;
        return out;
    }

    void setModule(const QString& module)
    {
        m_holder.reset();
        if (module == QLatin1String("in use")) {
            // A Tamsel module, but another program has the port.
            setModule(QStringLiteral("Tamsel"));
            m_holder = std::make_unique<QSerialPort>(m_sim->linkPath());
            QVERIFY(m_holder->open(QIODevice::ReadWrite));
            return;
        }
        if (module == QLatin1String("silent")) {
            m_sim->setModel(QStringLiteral("Tamsel"));
            m_sim->setAddress(7); // the page talks to address 1: nobody answers
        } else {
            m_sim->setModel(module);
            m_sim->setAddress(1);
        }
        m_sim->setBaud(9600);
        m_sim->setFirmware(3);
        m_sim->setReg(40008, 5);
        m_sim->setReg(40009, 0x0001);
    }

    void startPolling()
    {
        m_page->StartCommunication();
        QVERIFY(m_page->isPolling());
        QTRY_COMPARE(m_page->messageLabel(), QStringLiteral("OK"));
    }

    // Fails every request after the first one for register `after`.
    void failFrom(int after)
    {
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(m_sim, &SimModule::requestReceived, this, [this, after, conn](const SimRequest& r) {
            if (r.reg == after) {
                m_sim->injectFault(SimFault::Exception, -1);
                disconnect(*conn);
            }
        });
    }

    bool idle() const
    {
        return !shared().StartComm && !m_page->isPolling() && !m_page->link().modCom().PortOpen()
               && !m_page->readTimer()->isActive() && !m_page->displayTimer()->isActive()
               && m_page->startButton()->isEnabled() && !navigationLocked();
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::registerAllPageModels();
        m_sim = new SimModule(this);
        m_sim->setFollowSettingsWord(false);
        setModule(QStringLiteral("Tamsel"));
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        sim::pointComAt(1, m_sim->linkPath());
        m_ui = new test::ScriptedUserInterface;
    }
    void cleanupTestCase()
    {
        delete m_ui;
        setValueEntryRunner({});
    }

    void init()
    {
        resetSharedState();
        resetNavigation();
        pages::clear();
        SharedState& s = shared();
        s.ComPort = 1;
        s.CommSettings = QStringLiteral("9600,n,8,1");
        s.ModuleAddress = 1;
        s.NrFinestra = PageTamsel;
        m_sim->clearFaults();
        m_sim->setAnswerAtOnce(false);
        setModule(QStringLiteral("Tamsel"));
        m_sim->clearRequests();
        m_ui->clear();
        m_page = std::make_unique<FramePage>();
    }
    void cleanup()
    {
        m_holder.reset();
        m_sim->clearFaults();
        if (m_page)
            m_page->StopCommunication();
        m_page.reset();
    }

    // Start: the right model polls and locks the navigation; another model
    // or no answer leaves the page idle with its port closed, and so does a
    // port another program holds, which is named; a refused Start
    // sends nothing and changes nothing.
    void start_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("refusal"); // "", "startcomm", "portopen"
        QTest::addColumn<bool>("polls");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("right model") << "Tamsel"
                                     << "" << true << QStringList();
        QTest::newRow("wrong model") << "Ulvane"
                                     << "" << false << QStringList{kWrongModel};
        QTest::newRow("no answer") << "silent"
                                   << "" << false << QStringList{kWrongModel};
        QTest::newRow("port in use") << "in use"
                                     << "" << false << QStringList{kPortInUse};
        QTest::newRow("refused: StartComm set") << "Tamsel"
                                                << "startcomm" << false << QStringList();
        QTest::newRow("refused: port open") << "Tamsel"
                                            << "portopen" << false << QStringList();
    }
    void start()
    {
        QFETCH(QString, module);
        QFETCH(QString, refusal);
        QFETCH(bool, polls);
        QFETCH(QStringList, messages);
        setModule(module);
        if (refusal == QLatin1String("startcomm"))
            shared().StartComm = true;
        if (refusal == QLatin1String("portopen"))
            QVERIFY(m_page->link().openPort());
        m_sim->clearRequests();

        m_page->StartCommunication();

        QCOMPARE(m_ui->messageTexts(), messages);
        for (const auto& m : m_ui->messages)
            QCOMPARE(m.icon, MsgIcon::Critical);
        QCOMPARE(m_page->isPolling(), polls);
        QCOMPARE(m_ui->busyDepth, 0);
        if (polls) {
            QVERIFY(shared().StartComm);
            QCOMPARE(m_page->readTimer()->interval(), 50);
            QCOMPARE(m_page->displayTimer()->interval(), 200);
            QVERIFY(m_page->readTimer()->isActive());
            QVERIFY(m_page->displayTimer()->isActive());
            QVERIFY(!m_page->startButton()->isEnabled());
            QVERIFY(navigationLocked());
            QCOMPARE(shared().CommDeviceKind, 1);
            QCOMPARE(m_page->firmwareLabel()->text(), QStringLiteral("Firmware rel: 3"));
            QCOMPARE(m_page->firmwareChecks, QList<int>{3});
            QCOMPARE(m_page->shownBlocks, QList<int>{0});
            QCOMPARE(m_page->filter->text(), QStringLiteral("5")); // the first block was shown
            QCOMPARE(m_page->baud->count(), 7);                    // release 3: seven rates
            QCOMPARE(m_page->started, 1);
            QCOMPARE(shared().ReadStartAddress.value_or(0), 40002);
            QCOMPARE(shared().ReadCount, 9);
            QVERIFY(static_cast<GearsClip*>(m_page->activityClip())->isPlaying());
            QTRY_VERIFY(m_page->displayTicks >= 2);
            QCOMPARE(m_page->messageLabel(), QStringLiteral("OK"));
        } else if (refusal.isEmpty()) {
            QVERIFY(idle());
            QCOMPARE(m_page->startFailed, 1);
            QCOMPARE(m_page->started, 0);
        } else {
            QCOMPARE(m_sim->requestCount(), 0);
            QCOMPARE(m_page->startFailed, 0);
            QVERIFY(m_page->startButton()->isEnabled()); // left as it was
            QCOMPARE(shared().StartComm, refusal == QLatin1String("startcomm"));
        }
    }

    // The firmware label after Start (release 3 in 40001): plain digits on
    // the Tamsel page, a blank for the sign on the others; the Presko page's
    // release is not in 40001, and Start leaves what its firmware check showed;
    // the Brisko page's device read, which runs after the label is set, shows
    // its own text.
    void firmwareLabelAfterStart_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<QString>("deviceReadLabel");
        QTest::addColumn<QString>("label");
        QTest::newRow("Tamsel") << int(PageTamsel) << ""
                                << "Firmware rel: 3";
        QTest::newRow("Korvik") << int(PageKorvik) << ""
                                << "Firmware rel:  3";
        QTest::newRow("Pemmet") << int(PagePemmet) << ""
                                << "Firmware rel:  3";
        QTest::newRow("Presko") << int(PagePresko) << ""
                                << "Firmware rel: 7";
        QTest::newRow("Brisko") << int(PageBrisko) << "FW vers. : 9"
                                << "FW vers. : 9";
    }
    void firmwareLabelAfterStart()
    {
        QFETCH(int, pageNumber);
        QFETCH(QString, deviceReadLabel);
        QFETCH(QString, label);
        m_page.reset();
        pages::clear();
        PageRow row = *pageRow(pageNumber);
        row.modelCodes = {1}; // the simulated Tamsel module
        FramePage page(row);
        page.deviceReadLabel = deviceReadLabel;
        page.firmwareLabel()->setText(QStringLiteral("Firmware rel: 7"));
        page.StartCommunication();
        QVERIFY(page.isPolling());
        QCOMPARE(page.firmwareLabel()->text(), label);
        page.StopCommunication();
        QVERIFY(!page.link().modCom().PortOpen());
    }

    void firmwareRulesOnceOnTheOncePages()
    {
        startPolling();
        m_page->StopCommunication();
        m_page->StartCommunication();
        QCOMPARE(m_page->firmwareChecks, QList<int>{3}); // not again before a deactivation
        m_page->StopCommunication();
        m_page->windowDeactivated();
        m_page->StartCommunication();
        QCOMPARE(m_page->firmwareChecks, (QList<int>{3, 3}));
    }

    void stopReleasesEverything()
    {
        m_page->StopCommunication(); // idle: nothing
        QCOMPARE(m_page->stopped, 0);
        startPolling();
        m_page->StopCommunication();
        QVERIFY(idle());
        QCOMPARE(m_page->stopped, 1);
        QVERIFY(!static_cast<GearsClip*>(m_page->activityClip())->isPlaying());
        const int count = m_sim->requestCount();
        QTest::qWait(250);
        QCOMPARE(m_sim->requestCount(), count); // no read after Stop
    }

    // Stop pressed while Start has not begun polling is kept: Start ends at
    // the answer it waits for (its first blocks' too), the page is left as
    // Stop leaves it and says so, and nothing is polled. Pressed while Start
    // waits for the page's read to end, that Start never runs.
    void stopDuringStartIsKept_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("status");
        const QString kept = QStringLiteral("Stopped: Start ended before polling began");
        QTest::newRow("30 ms in, replies 90 ms late") << "late" << kept;
        QTest::newRow("model check") << "40001" << kept;
        QTest::newRow("model check that meets another model") << "wrong model" << kept;
        QTest::newRow("settings read") << "40008" << kept;
        QTest::newRow("start block") << "block" << kept;
        QTest::newRow("Start waiting for a read") << "waiting" << QStringLiteral("Start not run: Stop was pressed");
    }
    void stopDuringStartIsKept()
    {
        QFETCH(QString, when);
        QFETCH(QString, status);
        bool stopped = false;
        auto stop = [&] {
            if (stopped)
                return;
            stopped = true;
            m_page->StopCommunication();
        };
        if (when == QLatin1String("late")) {
            m_sim->injectFault(SimFault::Late, -1, 90);
            QTimer::singleShot(30, this, stop);
        } else if (when != QLatin1String("waiting")) {
            if (when == QLatin1String("40008")) {
                // A page whose Start reads its settings.
                PageRow row = *pageRow(PageTamsel);
                row.startReadsSettings = true;
                m_page = std::make_unique<FramePage>(row);
            }
            if (when == QLatin1String("wrong model"))
                m_sim->injectFault(SimFault::WrongModel, 1, 2);
            const QString reg = when == QLatin1String("wrong model") ? QStringLiteral("40001") : when;
            connect(m_sim, &SimModule::requestReceived, this, [&, when, reg](const SimRequest& r) {
                const bool block = r.isRead() && r.countOrValue > 1;
                if (when == QLatin1String("block") ? block : (r.isRead() && QString::number(r.reg) == reg))
                    QTimer::singleShot(0, this, stop); // a click in Start's wait
            });
        }
        const auto noHook = qScopeGuard([this] { disconnect(m_sim, &SimModule::requestReceived, this, nullptr); });
        if (when == QLatin1String("waiting")) {
            shared().ScanRunning = true; // the page's line is read by another party
            m_page->StartCommunication();
            QCOMPARE(m_sim->requestCount(), 0);
            stop();
            shared().ScanRunning = false;
        } else {
            m_page->StartCommunication();
        }
        QVERIFY(stopped);
        QVERIFY(idle());
        QCOMPARE(m_ui->status(1), status);
        QVERIFY(m_page->resetButton()->isEnabled());
        const int count = m_sim->requestCount();
        QTest::qWait(250);
        QCOMPARE(m_sim->requestCount(), count); // nothing polled after Stop
        QVERIFY(idle());
        // Start runs again as usual.
        m_sim->clearFaults();
        startPolling();
    }

    // A Stop pressed while Write EEPROM, Module Reset or a live edit is on
    // the line is kept until the sequence has ended: every register goes
    // out, the outcome is told as it is, and then the polling stops as on
    // Stop.
    void stopDuringAnActionIsKept_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("stopAt");  // the write during which Stop is pressed
        QTest::addColumn<int>("failing"); // a write the module turns down (0: none)
        QTest::addColumn<Writes>("expected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        const QString afterEeprom = QStringLiteral("Stopped: polling stopped when Write EEPROM had ended");
        QTest::newRow("Write EEPROM, Stop at its first write")
            << "writeEeprom" << 40072 << 0 << Writes{{40072, 5}, {40073, 1}, {40074, 0x0101}} << kEepromDone
            << afterEeprom;
        QTest::newRow("Write EEPROM, Stop at its second write")
            << "writeEeprom" << 40073 << 0 << Writes{{40072, 5}, {40073, 1}, {40074, 0x0101}} << kEepromDone
            << afterEeprom;
        QTest::newRow("Write EEPROM turned down after Stop")
            << "writeEeprom" << 40072 << 40074 << Writes{{40072, 5}, {40073, 1}, {40074, 0x0101}}
            << QStringLiteral("EEProm not updated! unable to write 40074\nWritten: 40072, 40073\nNot written: 40074 "
                              "(refused by the module, exception 3: illegal data value)")
            << QStringLiteral("unable to write 40074");
        QTest::newRow("a live edit, Stop at its read")
            << "edit" << 40009 << 0 << Writes{{40009, 0x0005}} << QString()
            << QStringLiteral("Stopped: polling stopped when the change had ended");
        // The reset write itself ends the polling: a Stop then has nothing left to stop.
        QTest::newRow("Module Reset") << "reset" << 40011 << 0 << Writes{{40011, 1}} << kResetPolling << QString();
    }
    void stopDuringAnActionIsKept()
    {
        QFETCH(QString, action);
        QFETCH(int, stopAt);
        QFETCH(int, failing);
        QFETCH(Writes, expected);
        QFETCH(QString, message);
        QFETCH(QString, status);
        startPolling();
        m_sim->clearRequests();
        m_ui->clear();
        if (failing)
            m_sim->injectFaultAt(failing, SimFault::Exception, -1, 3);
        bool stopped = false;
        connect(m_sim, &SimModule::requestReceived, this, [&, stopAt](const SimRequest& r) {
            if (r.reg == stopAt && !stopped) {
                stopped = true;
                QTimer::singleShot(0, this, [this] { m_page->StopCommunication(); }); // a click in the write's wait
            }
        });
        const auto noHook = qScopeGuard([this] { disconnect(m_sim, &SimModule::requestReceived, this, nullptr); });
        if (action == QLatin1String("reset"))
            m_page->ModuleReset();
        else if (action == QLatin1String("edit"))
            m_page->edits().editBits(40009, 0x0004, 0x0004, [](const RegResult&) {});
        else
            m_page->WriteEEprom();
        QVERIFY(stopped);
        QCOMPARE(writes(), expected);
        QCOMPARE(m_ui->messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(m_ui->status(1), status);
        QVERIFY(idle());
        const int count = m_sim->requestCount();
        QTest::qWait(250);
        QCOMPARE(m_sim->requestCount(), count); // nothing polled after the Stop
    }

    // What status field 1, the message label and the outcome boxes say is
    // the present: a text a failure of the page wrote goes when a later
    // action of the page succeeds, and a box that comes while another page
    // is shown names its page.
    void statusSaysThePresent_data()
    {
        QTest::addColumn<QString>("story");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("lastMessage");
        QTest::newRow("Stopped text, then a good Start")
            << "stopped start" << QString() << QStringLiteral("OK") << QString();
        QTest::newRow("unable to write, then a good Write EEPROM")
            << "failed eeprom" << QString() << QString() << kEepromDone;
        QTest::newRow("Stop during Start's block read")
            << "stop at block" << QStringLiteral("Stopped: Start ended before polling began") << QStringLiteral("OK")
            << QString();
        QTest::newRow("ERROR! Wrong Comm., then a confirmed Module Reset")
            << "wrong comm reset" << QString() << QString() << kResetIdle;
        QTest::newRow("Write EEPROM ends while another page is shown")
            << "other page" << QString() << QString() << QStringLiteral("Tamsel page: ") + kEepromDone;
        QTest::newRow("Module Reset ends while another page is shown")
            << "other page reset" << QString() << QString() << QStringLiteral("Tamsel page: ") + kResetIdle;
    }
    void statusSaysThePresent()
    {
        QFETCH(QString, story);
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QString, lastMessage);
        auto stopAtRead = [this](bool block) {
            connect(m_sim, &SimModule::requestReceived, this, [this, block](const SimRequest& r) {
                if (r.isRead() && (block ? r.countOrValue > 1 : r.reg == 40001)) {
                    disconnect(m_sim, &SimModule::requestReceived, this, nullptr);
                    QTimer::singleShot(0, this, [this] { m_page->StopCommunication(); });
                }
            });
        };
        if (story == QLatin1String("stopped start")) {
            stopAtRead(false);
            m_page->StartCommunication();
            QCOMPARE(m_ui->status(1), QStringLiteral("Stopped: Start ended before polling began"));
            startPolling();
            m_page->StopCommunication();
        } else if (story == QLatin1String("failed eeprom")) {
            m_sim->injectFaultAt(40073, SimFault::Exception, -1, 3);
            m_page->WriteEEprom();
            QCOMPARE(m_ui->status(1), QStringLiteral("unable to write 40073"));
            m_sim->clearFaults();
            m_page->WriteEEprom();
        } else if (story == QLatin1String("stop at block")) {
            stopAtRead(true);
            m_page->StartCommunication();
            QVERIFY(idle());
        } else if (story == QLatin1String("wrong comm reset")) {
            startPolling();
            m_sim->injectFault(SimFault::Silence, -1);
            QTRY_COMPARE(m_page->messageLabel(), QStringLiteral("ERROR! Wrong Comm."));
            m_page->StopCommunication();
            m_sim->clearFaults();
            m_page->ModuleReset();
        } else if (story.startsWith(QLatin1String("other page"))) {
            shared().NrFinestra = PageKorvik;
            if (story.endsWith(QLatin1String("reset")))
                m_page->ModuleReset();
            else
                m_page->WriteEEprom();
        }
        QCOMPARE(m_ui->status(1), status);
        QCOMPARE(m_page->messageLabel(), label);
        QCOMPARE(m_ui->messages.isEmpty() ? QString() : m_ui->messages.last().text, lastMessage);
        QVERIFY(idle());
    }

    // A module behind a link that delivers its answer the moment the request
    // is through, at the slow rates: Start finds it and polling reads every
    // block on its first try.
    void pollsAModuleThatAnswersAtOnce_data()
    {
        QTest::addColumn<int>("baud");
        QTest::newRow("2400") << 2400;
        QTest::newRow("1200") << 1200;
    }
    void pollsAModuleThatAnswersAtOnce()
    {
        QFETCH(int, baud);
        m_sim->setAnswerAtOnce(true);
        m_sim->setBaud(baud);
        shared().CommSettings = QStringLiteral("%1,n,8,1").arg(baud);
        startPolling();
        auto blockReads = [this] {
            int n = 0;
            for (const SimRequest& r : m_sim->requests())
                n += r.reg == 40002 && r.countOrValue == 9 ? 1 : 0;
            return n;
        };
        QTRY_VERIFY(blockReads() >= 4);
        m_page->StopCommunication();
        QVERIFY(m_ui->messageTexts().isEmpty());
        QVERIFY(idle());
        int modelReads = 0;
        for (const SimRequest& r : m_sim->requests()) {
            QCOMPARE(r.outcome, sim::SimOutcome::Answered);
            modelReads += r.reg == 40001 ? 1 : 0;
        }
        QCOMPARE(modelReads, 1); // taken on the first try
    }

    void failedBlockReadIsShownAndPollingGoesOn()
    {
        startPolling();
        m_ui->clear();
        m_sim->injectFault(SimFault::Silence, -1);
        QTRY_COMPARE(m_page->messageLabel(), QStringLiteral("ERROR! Wrong Comm."));
        QVERIFY(m_page->isPolling());
        QVERIFY2(!m_ui->status(1).contains(QStringLiteral("COM1")), qPrintable(m_ui->status(1)));
        m_sim->clearFaults();
        QTRY_COMPARE(m_page->messageLabel(), QStringLiteral("OK"));

        // The port itself goes away and comes back: polling picks it up
        // again. Meanwhile status field 1 names the port and why, which a
        // silent module does not; it is cleared when the port is back.
        m_sim->vanish();
        QTRY_COMPARE(m_page->messageLabel(), QStringLiteral("ERROR! Wrong Comm."));
        const bool named =
            QTest::qWaitFor([this] { return m_ui->status(1) == QStringLiteral("COM1: not found"); }, 2000);
        const QString shown = m_ui->status(1);
        const QString label = m_page->messageLabel();
        QVERIFY(m_sim->comeBack());
        QVERIFY2(named, qPrintable(shown));
        QCOMPARE(label, QStringLiteral("ERROR! Wrong Comm."));
        QVERIFY(m_page->isPolling());
        QVERIFY(m_ui->messages.isEmpty()); // no box at every tick
        QTRY_COMPARE(m_page->messageLabel(), QStringLiteral("OK"));
        QCOMPARE(m_ui->status(1), QString());
        m_page->StopCommunication();
        QVERIFY(idle());
    }

    // A page's register read or write reports its own outcome, also when
    // a polling block read, answered, ends while it waits: a silent read is
    // no "Ok 0" and a silent write says it was not written.
    void registerAccessKeepsItsOutcome_data()
    {
        QTest::addColumn<bool>("write");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }
    void registerAccessKeepsItsOutcome()
    {
        QFETCH(bool, write);
        startPolling();
        m_page->readTimer()->stop();
        m_page->link().modCom().waitWhileBusy();
        m_ui->clear();
        m_sim->clearRequests();
        const int tries = write ? m_page->link().modCom().NumOfWriteRetries : m_page->link().modCom().NumOfReadRetries;
        m_sim->injectFault(SimFault::Silence, tries);
        m_page->readTimer()->start(); // its first tick comes during the silent tries
        const RegResult r = write ? m_page->link().writeRegister(40008, 9) : m_page->link().readRegister(40008);
        QCOMPARE(r.status, RegOutcome::Silent);
        if (write)
            QCOMPARE(m_ui->status(1), QStringLiteral("unable to write 40008"));
        else
            QCOMPARE(r.value, quint16(0));
        QCOMPARE(m_sim->reg(40008), quint16(5));
        QTRY_COMPARE(m_page->messageLabel(), QStringLiteral("OK"));
        const auto log = m_sim->requests();
        QVERIFY(log.size() > tries);
        QCOMPARE(log.first().reg, 40008);
        QCOMPARE(log.at(tries).reg, shared().ReadStartAddress.value_or(0)); // the block, after every try
    }

    // The link's single requests on an idle page: a read gives the word as
    // the module holds it (signed on demand), a write carries the low 16
    // bits; a write that fails in any way, a closed port included, says
    // "unable to write" in status field 1 and shows no message box, and a
    // closed port sends nothing.
    void linkRegisterAccess_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("value"); // written, or stored before a read
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<bool>("silent"); // the module does not answer
        QTest::addColumn<RegOutcome>("outcome");
        QTest::addColumn<int>("signedValue"); // of the result
        QTest::addColumn<QString>("status");  // status field 1 afterwards
        const QString none;
        QTest::newRow("read, top bit set")
            << false << 40008 << 0x8000 << true << false << RegOutcome::Ok << -32768 << none;
        QTest::newRow("read, plain") << false << 40008 << 1234 << true << false << RegOutcome::Ok << 1234 << none;
        QTest::newRow("read, silent") << false << 40008 << 1234 << true << true << RegOutcome::Silent << 0 << none;
        QTest::newRow("read, port closed")
            << false << 40008 << 1234 << false << false << RegOutcome::NotOpen << 0 << none;
        QTest::newRow("write, low 16 bits") << true << 40008 << -2 << true << false << RegOutcome::Ok << -2 << none;
        QTest::newRow("write, refused") << true << 40001 << 7 << true << false << RegOutcome::Refused << 7
                                        << QStringLiteral("unable to write 40001");
        QTest::newRow("write, silent") << true << 40008 << 7 << true << true << RegOutcome::Silent << 7
                                       << QStringLiteral("unable to write 40008");
        QTest::newRow("write, port closed") << true << 40008 << 7 << false << false << RegOutcome::NotOpen << 7
                                            << QStringLiteral("unable to write 40008");
    }
    void linkRegisterAccess()
    {
        QFETCH(bool, write);
        QFETCH(int, reg);
        QFETCH(int, value);
        QFETCH(bool, portOpen);
        QFETCH(bool, silent);
        QFETCH(RegOutcome, outcome);
        QFETCH(int, signedValue);
        QFETCH(QString, status);
        ModuleLink& link = m_page->link();
        const quint16 before = m_sim->reg(reg);
        if (!write)
            m_sim->setReg(reg, quint16(value));
        if (portOpen)
            QVERIFY(link.openPort());
        auto closing = qScopeGuard([&] { link.closePort(); });
        if (silent)
            m_sim->injectFault(SimFault::Silence, -1);
        m_sim->clearRequests();
        m_ui->clear();

        const RegResult r = write ? link.writeRegister(reg, quint16(value)) : link.readRegister(reg);
        QCOMPARE(r.status, outcome);
        QCOMPARE(int(r.signedValue()), signedValue);
        QCOMPARE(m_ui->status(1), status);
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(m_sim->requestCount() > 0, portOpen);
        if (write)
            QCOMPARE(m_sim->reg(reg), outcome == RegOutcome::Ok ? quint16(value) : before);
        if (outcome == RegOutcome::Refused)
            QCOMPARE(r.exception, 2);
        QVERIFY(!link.lineBusy());
    }

    // Module Reset and Write EEPROM in both branches.
    void resetAndWriteEeprom_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("polling");
        QTest::addColumn<QString>("module");
        QTest::addColumn<Writes>("expected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("pollsAfter");
        const int info = int(MsgIcon::Information), none = int(MsgIcon::None), crit = int(MsgIcon::Critical);
        QTest::newRow("reset polling") << "reset" << true << "Tamsel" << Writes{{40011, 1}} << kResetPolling << info
                                       << false;
        QTest::newRow("reset idle") << "reset" << false << "Tamsel" << Writes{{40011, 1}} << kResetIdle << info
                                    << false;
        QTest::newRow("reset idle, other model")
            << "reset" << false << "Ulvane" << Writes{} << kWrongModel << crit << false;
        // Polling: the values the page showed from its first block.
        QTest::newRow("eeprom polling") << "writeEeprom" << true << "Tamsel"
                                        << Writes{{40072, 5}, {40073, 1}, {40074, 0x0101}} << kEepromDone << none
                                        << true;
        // Idle: the values the page holds (set below).
        QTest::newRow("eeprom idle") << "writeEeprom" << false << "Tamsel"
                                     << Writes{{40072, 7}, {40073, 0x12}, {40074, 0x0309}} << kEepromDone << none
                                     << false;
        QTest::newRow("eeprom idle, no answer")
            << "writeEeprom" << false << "silent" << Writes{} << kWrongModel << crit << false;
        QTest::newRow("reset idle, port in use")
            << "reset" << false << "in use" << Writes{} << kPortInUse << crit << false;
        QTest::newRow("eeprom idle, port in use")
            << "writeEeprom" << false << "in use" << Writes{} << kPortInUse << crit << false;
    }
    void resetAndWriteEeprom()
    {
        QFETCH(QString, action);
        QFETCH(bool, polling);
        QFETCH(QString, module);
        QFETCH(Writes, expected);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(bool, pollsAfter);
        if (polling)
            startPolling();
        else {
            m_page->filter->setText(QStringLiteral("7"));
            m_page->flagWord = 0x12;
            m_page->address->setText(QStringLiteral("9"));
            fillBaudList(m_page->baud, true);
            selectBaudCode(m_page->baud, 3);
        }
        setModule(module);
        m_sim->clearRequests();
        m_ui->clear();

        if (action == QLatin1String("reset"))
            m_page->ModuleReset();
        else
            m_page->WriteEEprom();

        QCOMPARE(writes(), expected);
        QCOMPARE(m_ui->messageTexts(), QStringList{message});
        QCOMPARE(int(m_ui->messages.first().icon), icon);
        QCOMPARE(m_page->isPolling(), pollsAfter);
        QCOMPARE(m_ui->busyDepth, 0);
        QVERIFY(m_page->writeEepromButton()->isEnabled());
        QVERIFY(m_page->resetButton()->isEnabled());
        if (pollsAfter) {
            QVERIFY(m_page->readTimer()->isActive());
            QVERIFY(m_page->displayTimer()->isActive());
            QVERIFY(m_page->link().modCom().PortOpen());
        } else {
            QVERIFY(idle());
        }
        // Idle actions check the model before they write anything.
        if (!polling && !expected.isEmpty()) {
            const auto log = m_sim->requests();
            QVERIFY(log.first().isRead());
            QCOMPARE(log.first().reg, 40001);
        }
    }

    // A whole word (a counter preset, an output value) takes the one edit
    // path: written as it stands with no read before it while polling, and
    // behind an edit already waiting for the module; idle, only to the
    // page's model, told in a box otherwise, read back before the port
    // closes.
    void wholeWordWrite_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::addColumn<QString>("module");
        QTest::addColumn<Writes>("expected");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("readBack");
        QTest::newRow("polling") << true << "Tamsel" << Writes{{40008, 1234}} << int(RegOutcome::Ok) << QStringList()
                                 << false;
        QTest::newRow("idle") << false << "Tamsel" << Writes{{40008, 1234}} << int(RegOutcome::Ok) << QStringList()
                              << true;
        QTest::newRow("idle, other model")
            << false << "Ulvane" << Writes{} << int(RegOutcome::WrongModel) << QStringList{kWrongModel} << false;
        QTest::newRow("idle, no answer") << false << "silent" << Writes{} << int(RegOutcome::WrongModel)
                                         << QStringList{kWrongModel} << false;
    }
    void wholeWordWrite()
    {
        QFETCH(bool, polling);
        QFETCH(QString, module);
        QFETCH(Writes, expected);
        QFETCH(int, outcome);
        QFETCH(QStringList, messages);
        QFETCH(bool, readBack);
        if (polling)
            startPolling();
        setModule(module);
        m_sim->clearRequests();
        m_ui->clear();
        QList<int> outcomes;
        bool readBackRan = false;
        m_page->edits().writeWord(
            40008, 1234, [&](const RegResult& r) { outcomes << int(r.status); }, EditQueue::IdleEdit::Module,
            [&] { readBackRan = m_page->link().modCom().PortOpen(); });
        QCOMPARE(outcomes, QList<int>{outcome});
        QCOMPARE(writes(), expected);
        QCOMPARE(m_ui->messageTexts(), messages);
        QCOMPARE(readBackRan, readBack);
        QCOMPARE(m_page->isPolling(), polling);
        if (!polling)
            QVERIFY(idle());
        // No read of the register itself before its write.
        for (const SimRequest& r : m_sim->requests())
            QVERIFY(!(r.isRead() && r.reg == 40008));
    }

    // A whole word that comes while another edit waits for the module is
    // written after it, and neither is lost.
    void wholeWordWaitsForTheRunningEdit()
    {
        startPolling();
        m_sim->clearRequests();
        QList<int> done;
        m_page->edits().editBits(40009, 0x0004, 0x0004, [&](const RegResult& r) {
            done << int(r.value);
            // Comes while the bit edit is still running.
            m_page->edits().writeWord(40008, 77, [&](const RegResult& w) { done << int(w.value); });
            QCOMPARE(done.size(), 1);
        });
        QCOMPARE(done, (QList<int>{0x0005, 77}));
        QCOMPARE(writes(), (Writes{{40009, 0x0005}, {40008, 77}}));
        QCOMPARE(m_sim->reg(40008), quint16(77));
        QVERIFY(m_page->isPolling());
    }

    // A write that fails stops the sequence: later registers are not written
    // and no success message is shown.
    void failedWriteStopsTheSequence_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::newRow("polling") << true;
        QTest::newRow("idle") << false;
    }
    void failedWriteStopsTheSequence()
    {
        QFETCH(bool, polling);
        if (polling)
            startPolling();
        m_sim->clearRequests();
        m_ui->clear();
        failFrom(40072);

        m_page->WriteEEprom();

        QCOMPARE(writtenRegisters(), (QList<int>{40072, 40073}));
        QCOMPARE(m_ui->messageTexts(),
                 QStringList{
                     QStringLiteral("EEProm not updated! unable to write 40073\nWritten: 40072\nNot confirmed: 40073 "
                                    "(the module failed while doing it, exception 4: device failure)\n"
                                    "Not written: 40074")});
        QCOMPARE(m_ui->status(1), QStringLiteral("unable to write 40073"));
        m_sim->clearFaults();
        QCOMPARE(m_page->isPolling(), polling);
        QCOMPARE(m_page->link().modCom().PortOpen(), polling);
        if (polling)
            QTRY_COMPARE(m_page->messageLabel(), QStringLiteral("OK"));
    }

    void valueThatCannotBeBuiltSendsNothing()
    {
        m_page->address->setText(QStringLiteral("abc"));
        m_page->WriteEEprom();
        QCOMPARE(m_sim->requestCount(), 0);
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages.first().text.startsWith(QStringLiteral("EEProm not updated!")));
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // A module that restarts without answering the reset write and answers
    // the write's next try (it has restarted by then): the reset is
    // confirmed.
    void moduleRestartingAndAnsweringTheNextTryIsReset()
    {
        m_sim->injectFault(SimFault::RestartSilently);
        m_page->ModuleReset();
        QCOMPARE(m_ui->messageTexts(), QStringList{kResetIdle});
        QVERIFY(idle());
    }

    // The device read as the program runs it: the scan hands the module over
    // to its page, which checks its firmware and reads its settings, all or
    // nothing.
    void deviceReadChecksEveryRead()
    {
        ScanHost host;
        setShellHost(&host);
        const auto noHost = qScopeGuard([] { setShellHost(nullptr); });
        m_page->filter->setText(QStringLiteral("42"));
        failFrom(40001);
        m_page->openedByScan(1, 3);
        QCOMPARE(host.chosen, QList<int>{PageTamsel});
        QCOMPARE(m_page->firmwareChecks, QList<int>{3});
        QCOMPARE(m_page->deviceReads, 1);
        QCOMPARE(m_page->filter->text(), QStringLiteral("42")); // kept, no zeros
        QCOMPARE(m_ui->status(1), QStringLiteral("Communication failed reading 40008: settings not read"));
        QVERIFY(!m_page->settingsKnown());
        QVERIFY(!m_page->link().modCom().PortOpen());
        m_sim->clearFaults();
        m_page->openedByScan(1, 3);
        QCOMPARE(m_page->deviceReads, 2);
        QCOMPARE(m_page->filter->text(), QStringLiteral("5"));
        QCOMPARE(m_page->flagWord, 1);
        QVERIFY(m_page->settingsKnown());
        QVERIFY(!m_page->link().modCom().PortOpen());
        // The page interface's read is the same read, with its outcome.
        QVERIFY(m_page->ReadEEPromFlags());
        QCOMPARE(m_page->deviceReads, 3);
        m_sim->injectFault(SimFault::Silence, -1);
        QVERIFY(!m_page->ReadEEPromFlags());
        QVERIFY(!m_page->settingsKnown());
    }

    void windowEvents()
    {
        // Deactivating a polling page keeps its port open under its timers.
        startPolling();
        m_page->windowDeactivated();
        QVERIFY(m_page->link().modCom().PortOpen());
        QVERIFY(m_page->readTimer()->isActive());

        // A newer page's activation does not take StartComm from a page that polls.
        PageRow presko = *pageRow(PagePresko);
        presko.modelCodes = {1};
        FramePage other(presko);
        other.windowActivated();
        QVERIFY(shared().StartComm);
        QCOMPARE(other.deviceReads, 0);

        // Closing while communicating is refused.
        QCloseEvent close;
        QApplication::sendEvent(m_page.get(), &close);
        QVERIFY(!close.isAccepted());
        QCOMPARE(m_ui->messageTexts().last(), QStringLiteral("Communication must be stopped before exit !"));

        m_page->StopCommunication();
        // A stale StartComm (nobody communicates) is cleared, and the newer
        // page reads its module at its first activation.
        shared().StartComm = true;
        other.windowActivated();
        QVERIFY(!shared().StartComm);
        QCOMPARE(other.deviceReads, 1);
        QVERIFY(shared().PageActivated);
        QVERIFY(other.startButton()->isEnabled());

        // Deactivating an idle page closes its port.
        QVERIFY(m_page->link().openPort());
        m_page->windowDeactivated();
        QVERIFY(!m_page->link().modCom().PortOpen());

        // Esc sets EscPressed on pages that take it (not the newer pattern A).
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&other, &esc);
        QCOMPARE(shared().EscPressed, 0);
        QApplication::sendEvent(m_page.get(), &esc);
        QCOMPARE(shared().EscPressed, 1);
    }

    void deselectAndReselectByPageNumber()
    {
        shared().StartComm = true;
        DeselectStart();
        QVERIFY(!m_page->startButton()->isEnabled());
        ReselectStart(); // does nothing while StartComm is true
        QVERIFY(!m_page->startButton()->isEnabled());
        shared().StartComm = false;
        ReselectStart();
        QVERIFY(m_page->startButton()->isEnabled());
        shared().NrFinestra = PageHome;
        shared().StartComm = true;
        DeselectStart();
        QVERIFY(m_page->startButton()->isEnabled());
    }

    void clipReplaysOnlyWhileCommunicating()
    {
        auto* clip = static_cast<GearsClip*>(m_page->activityClip());
        clip->setDuration(60);
        QCOMPARE(clip->objectName(), QStringLiteral("MediaPlayer1"));
        startPolling();
        QSignalSpy ends(clip, &GearsClip::endOfStream);
        QVERIFY(ends.wait(1000));
        QVERIFY(clip->isPlaying()); // played again
        m_page->StopCommunication();
        QVERIFY(!clip->isPlaying());
    }

    // The whole life of a page: start, poll, edit, write EEPROM, reset,
    // save, load, start again, stop.
    void fullLife()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tamsel.txt"));

        startPolling();
        QTRY_VERIFY(m_page->displayTicks >= 2);

        setValueEntryRunner([](QWidget*) {
            shared().ChangeValueResult = QStringLiteral("20");
            shared().ChangeValueOK = true;
        });
        QVERIFY(EnterValue(m_page->filter, kFilterLimits));
        QCOMPARE(shared().ChangeValueMax.toInt(), 254);
        QCOMPARE(m_page->filter->text(), QStringLiteral("20"));

        m_sim->clearRequests();
        m_page->WriteEEprom();
        QCOMPARE(writes().first(), qMakePair(40072, 20));
        QCOMPARE(m_ui->messageTexts().last(), kEepromDone);
        QVERIFY(m_page->isPolling());

        m_page->ModuleReset();
        QCOMPARE(m_ui->messageTexts().last(), kResetPolling);
        QVERIFY(idle());
        QCOMPARE(m_sim->reg(40008), quint16(20)); // the module took its EEPROM copy

        QVERIFY(SaveData(file));
        m_page->filter->setText(QStringLiteral("3"));
        m_page->flagWord = 0;
        QVERIFY(LoadData(file));
        QCOMPARE(m_page->filter->text(), QStringLiteral("20"));
        QCOMPARE(m_page->flagWord, 1);
        QCOMPARE(m_ui->messageTexts().last(),
                 QStringLiteral("Data correctly loaded! Press 'WRITE EEPROM' to update Tamsel"));

        startPolling();
        QCOMPARE(m_page->filter->text(), QStringLiteral("20"));
        m_page->StopCommunication();
        QVERIFY(idle());
        setValueEntryRunner({});
    }
};

QTEST_MAIN(TestModelPage)
#include "test_modelpage.moc"
