// The device scan in the whole main window against simulated modules behind
// pseudo-terminals mapped to COM1..COM4, and the model-code table.

#include "shellfixture.h"
#include "shellwindows.h"

#include "devicescan.h"
#include "digitalinputpages.h"
#include "modcom.h"
#include "modelpage.h"
#include "navlabel.h"
#include "pcsetup.h"
#include "state.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QRadioButton>
#include <QSerialPort>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace kalvix;
using namespace kalvix::sim;
using kalvix::test::pageLog;

namespace {

// One request as a module heard it. The port comes from the handler that module() connects, the
// rate and outcome from the request. module() fills it by position, so a change of member order
// must be made there too.
struct Line {
    int com = 0;
    int baud = 0;
    SimOutcome outcome = SimOutcome::BadFrame;
};

} // namespace

// Each test runs on a fresh window: init() resets the program, the test places its modules and
// then starts the program or presses the scan button. The evidence is what the modules heard, the
// two status fields, the pages' call log and the shared state. The fixture is a private base,
// since QObject must stay the one public base that the test runner sees.
class TestDeviceScan : public QObject, private test::ShellFixture {
    Q_OBJECT

private:
    // Filled by modules made through module(), also when the rate or address does not match. A
    // port with no module behind it leaves no trace here, however often the scan tries it.
    QList<Line> line; // every request any module heard, in order
    // Runs after the request has been added to line, while the scan is still under way, so a test
    // can look at the window in mid-scan or press a key there.
    std::function<void(int com, const SimRequest&)> onRequest;

    // A module on COMn. Unused COM numbers point at paths that do not exist.
    SimModule* module(int com, int code, int firmware, int address, int baud)
    {
        // Code, release, address and rate are set before moduleOn() starts the module, so the
        // first request already meets the wanted device.
        auto m = std::make_unique<SimModule>();
        m->setModelCode(code);
        m->setFirmware(firmware);
        m->setAddress(address);
        m->setBaud(baud);
        // The port number is captured by value because the request itself does not say which COM
        // name the module was placed on.
        connect(m.get(), &SimModule::requestReceived, this, [this, com](const SimRequest& r) {
            line.append({com, r.baud, r.outcome});
            if (onRequest)
                onRequest(com, r);
        });
        const QString name = QStringLiteral("COM%1").arg(com);
        SimModule* raw = moduleOn(com, std::move(m));
        // qFatal() ends the whole run, so callers may use the returned pointer without a check.
        if (!raw)
            qFatal("simulator on %s cannot start", qPrintable(name));
        // sims owns the module. The pointer holds until the same COM number is given another
        // module or the modules are cleared.
        return raw;
    }

    // "COM1@38400" for each run of requests on one port at one rate.
    QStringList tried() const
    {
        QStringList out;
        for (const Line& l : line) {
            const QString t = QStringLiteral("COM%1@%2").arg(l.com).arg(l.baud);
            // Only neighbours are folded. Three tries on COM1 at 38400 and one on COM2 give
            // COM1@38400, COM2@38400; COM1 asked again at 9600 later gets an entry of its own.
            if (out.isEmpty() || out.last() != t)
                out << t;
        }
        return out;
    }

    // What must hold after a scan, whatever its result: flags down, scan window hidden, port
    // closed, controls usable again. A QVERIFY that fails in here marks the test as failed but
    // returns from this helper only, so the caller runs on.
    void expectScanEnded()
    {
        const SharedState& s = shared();
        QVERIFY(!s.ScanRunning);
        QVERIFY(!s.StartComm);
        QVERIFY(!w->scanWindow()->isVisible());
        QVERIFY(!w->scanModCom().PortOpen());
        QVERIFY(w->menuBar()->isEnabled());
        QVERIFY(w->findChild<NavLabel*>("LabHome")->isEnabled());
        QVERIFY(w->findChild<QAction*>("MenuKorvik")->isEnabled());
        QCOMPARE(ui->busyDepth, 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A silent port costs one short time-out per try.
        useShortReplyTimeouts(80);
        // A queued signal can carry a SimRequest only if the type is known to the meta-object
        // system; requestReceived has one as its argument.
        qRegisterMetaType<SimRequest>();
    }

    void init()
    {
        resetProgram();
        line.clear();
        onRequest = nullptr;
        // The setting is stored outside the program and outlives a test function, so a FALSE left
        // by an earlier test is removed. Tests that want no scan at start-up store FALSE before
        // startProgram().
        setStoredAutoScan(QVariant()); // scan at start-up
        createWindow();
    }

    void cleanup()
    {
        // Handlers capture locals of the test function by reference, and those are gone by now. A
        // request still heard while the window closes must not reach them.
        onRequest = nullptr;
        destroyWindow();
    }

    // Three near misses surround the wanted module, each differing in rate or address. They show
    // that the scan asks all four ports at one rate before it takes the next rate, and stops at
    // the first good answer.
    void findsModuleOnCom3At9600()
    {
        module(1, 1, 1, 1, 19200); // a module at another rate
        module(2, 1, 1, 5, 9600);  // another slave address
        // Code 1 and release 3 make the word 0x0103; the 3 comes back below in CheckFWVersion 3.
        module(3, 1, 3, 1, 9600);  // the one: Tamsel, release 3
        module(4, 1, 1, 1, 57600); // another rate
        bool modalWhileScanning = false;
        bool lockedWhileScanning = false;
        // Both flags are overwritten at each request, so what is checked afterwards is the state
        // at the last one, the request that was answered.
        onRequest = [&](int, const SimRequest&) {
            modalWhileScanning = w->scanWindow()->isVisible() && QApplication::activeModalWidget() == w->scanWindow();
            lockedWhileScanning =
                shared().StartComm && !w->findChild<NavLabel*>("labTamsel")->isEnabled() && !w->menuBar()->isEnabled();
        };
        startProgram();

        // Four ports at 38400, then 9600 as far as COM3. COM4 is missing from the second pass
        // because the search is over by then.
        QCOMPARE(tried(), QStringList({"COM1@38400", "COM2@38400", "COM3@38400", "COM4@38400", "COM1@9600", "COM2@9600",
                                       "COM3@9600"}));
        QCOMPARE(line.last().outcome, SimOutcome::Answered);
        QVERIFY(modalWhileScanning);
        QVERIFY(lockedWhileScanning);

        // The scan went home first, then chose the Tamsel page as its label
        // would, and let the page read the module.
        QCOMPARE(pageLog(), QStringList({"0:Load", "0:Activate nr=-1", "0:CheckFWVersion 3", "0:ReadEEPromFlags"}));
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageTamsel));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(PageTamsel));
        QCOMPARE(ui->status(2), QStringLiteral("Connected to Tamsel, COM3,9600,n,8,1  Module Address:1"));
        QCOMPARE(ui->status(1), QString()); // the search's progress text is past
        QCOMPARE(shared().ComPort, 3);
        QCOMPARE(shared().CommSettings, QStringLiteral("9600,n,8,1"));
        QCOMPARE(shared().ModuleAddress, 1);
        expectScanEnded();
        QVERIFY(w->findChild<QAction*>("OpenMNU")->isEnabled());
    }

    // The module listens at address 9 while the scan asks address 1, so it serves as a witness of
    // the passes: one entry for each rate, the repeated tries folded by tried(). The other three
    // ports lead nowhere and cannot appear.
    void noModuleAfterThreePasses()
    {
        module(2, 1, 1, 9, 9600); // hears everything, answers nobody asked
        startProgram();
        QCOMPARE(tried(), QStringList({"COM2@38400", "COM2@9600", "COM2@2400"}));
        QCOMPARE(ui->status(2), QStringLiteral("No devices on line"));
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageHome));
        QVERIFY(pageLog().isEmpty());
        expectScanEnded();
    }

    // The last pass finds a 2400-baud module whose answer arrives the moment
    // the request is through, on its first read.
    void findsModuleThatAnswersAtOnceAt2400()
    {
        module(2, 1, 3, 1, 2400)->setAnswerAtOnce(true);
        startProgram();
        QCOMPARE(tried(), QStringList({"COM2@38400", "COM2@9600", "COM2@2400"}));
        // Exactly one request at 2400 shows that the quick answer was not lost and then fetched by
        // a retry; the result alone would look the same in both cases.
        QCOMPARE(std::count_if(line.begin(), line.end(), [](const Line& l) { return l.baud == 2400; }), 1);
        QCOMPARE(line.last().outcome, SimOutcome::Answered);
        QCOMPARE(ui->status(2), QStringLiteral("Connected to Tamsel, COM2,2400,n,8,1  Module Address:1"));
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageTamsel));
        expectScanEnded();
    }

    // Ports that are there but will not open: the scan still ends "No
    // devices on line", field 1 names each such port and why (ports without
    // a device are not named), and the PC-setup page's greyed option carries
    // the same reason.
    void unusablePortsAreNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("in use") << "busy"
                                << "COM2: in use by another program";
        QTest::newRow("not permitted") << "denied"
                                       << "COM2: permission denied";
    }
    void unusablePortsAreNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Declared at function level so that the port stays held through the scan and the look at
        // the PC-setup page. QSerialPort opens a port for exclusive access, which is what makes a
        // second open fail.
        QSerialPort holder;
        if (kind == QLatin1String("busy")) {
            holder.setPortName(module(2, 1, 1, 1, 9600)->linkPath());
            QVERIFY(holder.open(QIODevice::ReadWrite));
        } else {
            if (::geteuid() == 0)
                QSKIP("root may open any device; the suite runs this again unprivileged");
            // A plain file is enough here: with no permission bits left, opening it fails before
            // it could matter that it is no serial device.
            QFile port(dir.filePath(QStringLiteral("denied2")));
            QVERIFY(port.open(QIODevice::WriteOnly));
            port.close();
            // An empty set of permissions takes read and write from the owner as well.
            QVERIFY(port.setPermissions(QFileDevice::Permissions()));
            pointComAt(2, port.fileName());
        }
        module(3, 1, 1, 9, 9600); // a port that opens, with no module at address 1
        startProgram();

        // Without this the loop below would pass on an empty list, and a scan that never got past
        // COM2 would go unnoticed.
        QVERIFY(!line.isEmpty());
        for (const Line& l : line)
            QCOMPARE(l.com, 3);
        QCOMPARE(ui->status(2), QStringLiteral("No devices on line"));
        // The reason must come first, and neither the absent COM1 nor the working COM3 may be
        // named. Further text after the reason is tolerated in the permission case; the busy case
        // is compared in full below.
        QVERIFY2(ui->status(1).startsWith(reason) && !ui->status(1).contains(QStringLiteral("COM1"))
                     && !ui->status(1).contains(QStringLiteral("COM3")),
                 qPrintable(ui->status(1)));
        if (kind == QLatin1String("busy"))
            QCOMPARE(ui->status(1), reason);
        expectScanEnded();

        // Kept before the PC-setup page opens, so the tooltip is compared with the scan's own
        // words and not with whatever the field holds later.
        const QString said = ui->status(1);
        w->LabPCSetup_Click();
        QRadioButton* com2 = w->pcSetupPage()->portOption(2);
        QVERIFY(!com2->isEnabled());
        QCOMPARE(com2->toolTip(), said);
        // An absent port is passed over in the status field, yet its option on the page does say
        // why it cannot be chosen.
        QCOMPARE(w->pcSetupPage()->portOption(1)->toolTip(), QStringLiteral("COM1: not found"));
        QVERIFY(w->pcSetupPage()->portOption(3)->isEnabled());
        QVERIFY(w->pcSetupPage()->portOption(3)->toolTip().isEmpty());
    }

    // One module reachable under two COM names (the same link twice, or the
    // link and the pseudo-terminal it leads to, as a by-id link and its tty):
    // COM1's tries go unanswered, and COM2, the same device, is asked, not
    // refused as in use by the scan's own hold on COM1, and the module is
    // found there.
    void moduleUnderTwoComNames_data()
    {
        QTest::addColumn<bool>("sameLink");
        QTest::newRow("the same link") << true;
        QTest::newRow("the link's pseudo-terminal") << false;
    }
    void moduleUnderTwoComNames()
    {
        QFETCH(bool, sameLink);
        SimModule* m = module(1, 1, 3, 1, 38400);
        // Either both names hold the same path, or they hold two different paths to one device.
        // The second case cannot be recognised by comparing the path texts.
        pointComAt(2, sameLink ? m->linkPath() : m->devicePath());
        // The silence lasts for as many requests as the scan makes on one port, so it is used up
        // when COM2 is asked. With a larger count COM2 would stay silent too; with a smaller one
        // COM1 would answer.
        m->injectFault(SimFault::Silence, kScanRetries.read); // COM1's tries
        QList<int> askedOn;
        // line would show COM1 for all of these requests, since one module hears both names. The
        // port the scan believes it is using has to come from its own ModCom.
        onRequest = [&](int, const SimRequest&) { askedOn << w->scanModCom().CommPort; };
        startProgram();
        // Three unanswered tries on COM1, then a first try on COM2 that is answered, still in the
        // 38400 pass.
        QCOMPARE(askedOn, QList<int>({1, 1, 1, 2}));
        QCOMPARE(ui->status(2), QStringLiteral("Connected to Tamsel, COM2,38400,n,8,1  Module Address:1"));
        // The whole history is searched, because a refusal shown in passing would be overwritten
        // by the final text.
        QVERIFY2(!ui->statusHistory.join(QLatin1Char('\n')).contains(QStringLiteral("in use")),
                 qPrintable(ui->statusHistory.join(QLatin1Char('\n'))));
        expectScanEnded();
    }

    void escEndsTheScan()
    {
        for (int n = 1; n <= 4; ++n)
            module(n, 1, 1, 9, 9600);
        startProgram(); // AUTOSCAN off would be faster, but this is the start-up path
        // The scan at start-up has already filled the list with its three passes; what counts from
        // here is the second scan, started from the menu.
        line.clear();
        onRequest = [&](int, const SimRequest&) {
            onRequest = nullptr;
            QTest::keyClick(w->scanWindow(), Qt::Key_Escape);
        };
        w->findChild<QAction*>("mnuCheckconnection")->trigger();
        // Esc counts after the port being read: COM1 only.
        QCOMPARE(tried(), QStringList({"COM1@38400"}));
        QCOMPARE(ui->status(2), QStringLiteral("No devices on line"));
        // The scan uses up the key press, so it cannot end a later scan.
        QCOMPARE(shared().EscPressed, 0);
        expectScanEnded();
    }

    // Another device talks on COM1 without a pause: the scan says nothing
    // into it, gives the port up as a silent one and names it; Esc pressed
    // while it waits there ends the scan at once, not when the talk ends.
    void talkingLineNeitherHoldsNorAnswers_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::newRow("the scan runs to its end") << false;
        QTest::newRow("Esc while it waits on COM1") << true;
    }
    void talkingLineNeitherHoldsNorAnswers()
    {
        QFETCH(bool, esc);
        // The talk has to begin before the scan does, so the scan at start-up is turned off and
        // the button starts it once the line is busy.
        setStoredAutoScan(QStringLiteral("FALSE"));
        // Address 1 and 9600 would make this module a match if the scan spoke to it, so a request
        // sent into the talk would show in tried().
        SimModule* talking = module(1, 1, 1, 1, 9600);
        module(2, 1, 1, 9, 9600); // another address: nobody answers address 1
        startProgram();
        talking->babble(60000);
        // The timer fires inside the event loop that the scan runs, before buttCheckDevice_Click()
        // returns. It has to be set beforehand, as no code of the test runs during that call.
        if (esc)
            QTimer::singleShot(100, w->scanWindow(), [this] { QTest::keyClick(w->scanWindow(), Qt::Key_Escape); });
        w->buttCheckDevice_Click();
        // Still talking after the scan has returned: the scan did not simply wait for the line to
        // fall quiet.
        QVERIFY(talking->babbling()); // over long before the talk
        QCOMPARE(ui->status(2), QStringLiteral("No devices on line"));
        if (esc) {
            QVERIFY(tried().isEmpty());
            // The busy line is said, Esc or not.
            QVERIFY2(ui->status(1).contains(QStringLiteral("COM1: another device is talking on the line")),
                     qPrintable(ui->status(1)));
        } else {
            // COM1 is absent from all three passes, not just the first, while COM2 gets its full
            // share of tries.
            QCOMPARE(tried(), QStringList({"COM2@38400", "COM2@9600", "COM2@2400"}));
            QCOMPARE(ui->status(1), QStringLiteral("COM1: another device is talking on the line"));
        }
        talking->babble(0);
        expectScanEnded();
    }

    // A scan that finds nothing leaves its last word in status field 1, not
    // its progress text: none on line, Esc, and what it heard before Esc;
    // a page opened afterwards finds it there.
    void scanWithoutModuleSaysWhy_data()
    {
        // setUp picks the scene, asked is the expected result of tried(), and said is the text
        // left in field 1. Where two things are to be told, the port's trouble comes first and the
        // Esc after it, joined by a semicolon.
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("said");
        QTest::newRow("no device on any port") << "none" << QStringList{} << "No devices on line";
        QTest::newRow("Esc before the first port") << "esc at once" << QStringList{} << "Scan ended by Esc";
        QTest::newRow("Esc on COM2 after COM1 was heard talking")
            << "talk, then esc" << QStringList{"COM2@38400"}
            << "COM1: another device is talking on the line; Scan ended by Esc";
    }
    void scanWithoutModuleSaysWhy()
    {
        QFETCH(QString, setUp);
        QFETCH(QStringList, asked);
        QFETCH(QString, said);
        setStoredAutoScan(QStringLiteral("FALSE"));
        auto esc = [this] { QTest::keyClick(w->scanWindow(), Qt::Key_Escape); };
        SimModule* talking = nullptr;
        if (setUp == QLatin1String("esc at once")) {
            // A module that would be found by the first request makes the empty list meaningful:
            // Esc came before anything was sent.
            module(1, 1, 1, 1, 38400);                   // would answer at once
            QTimer::singleShot(0, w->scanWindow(), esc); // as the scan window shows
        } else if (setUp == QLatin1String("talk, then esc")) {
            talking = module(1, 1, 1, 1, 9600);
            module(2, 1, 1, 9, 38400); // another address: nobody answers address 1
            // Esc is pressed while COM2 is being read and takes effect after that port, so
            // COM2@38400 is expected in the list although the scan ends there.
            onRequest = [&](int, const SimRequest&) {
                onRequest = nullptr;
                esc();
            };
        }
        startProgram();
        if (talking)
            talking->babble(60000);
        w->buttCheckDevice_Click();
        if (talking)
            talking->babble(0);
        QCOMPARE(tried(), asked);
        QCOMPARE(ui->status(1), said);
        QCOMPARE(ui->status(2), QStringLiteral("No devices on line"));
        QCOMPARE(shared().EscPressed, 0);
        expectScanEnded();

        // Opening a page must not wipe the explanation, so field 1 is compared once more with the
        // Korvik page in front.
        w->LabKorvik_Click();
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageKorvik));
        QCOMPARE(ui->status(1), said);
    }

    // An Esc pressed on the home page is counted in the shared state. The scan has to drop that
    // count when it begins; otherwise it would stop after COM1 at 38400. All three passes in
    // tried() show that it did.
    void staleEscDoesNotEndTheNextScan()
    {
        setStoredAutoScan(QStringLiteral("FALSE"));
        module(1, 1, 1, 9, 9600);
        startProgram();
        QVERIFY(line.isEmpty()); // AUTOSCAN off: no scan at start-up
        QTest::keyClick(w->homePage(), Qt::Key_Escape);
        QCOMPARE(shared().EscPressed, 1);
        w->buttCheckDevice_Click();
        QCOMPARE(tried(), QStringList({"COM1@38400", "COM1@9600", "COM1@2400"}));
        QCOMPARE(ui->status(2), QStringLiteral("No devices on line"));
        expectScanEnded();
    }

    // Read as a signed word, 0x8001 is -32767, and the scan does not take it for a module but goes
    // on to COM2. Between the two ports StartComm must stay set and the menu locked, which the
    // handler looks at when COM2 is asked.
    void negativeAnswerKeepsTheGuard()
    {
        module(1, 0x80, 1, 1, 38400); // 40001 = 0x8001: negative as a signed word
        module(2, 2, 4, 1, 38400);    // Korvik
        bool guardedAtCom2 = false;
        onRequest = [&](int com, const SimRequest&) {
            if (com == 2)
                guardedAtCom2 = shared().StartComm && !w->findChild<QAction*>("MenuKorvik")->isEnabled();
        };
        startProgram();
        QCOMPARE(tried(), QStringList({"COM1@38400", "COM2@38400"}));
        QVERIFY(guardedAtCom2);
        QCOMPARE(ui->status(2), QStringLiteral("Connected to Korvik, COM2,38400,n,8,1  Module Address:1"));
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageKorvik));
        expectScanEnded();
    }

    // An answer with an unlisted code still ends the search: one port, one rate, no further pass.
    // The result is told apart from an empty line by its text, and the home page stays in front.
    void unknownModelCode()
    {
        module(1, 0x16, 1, 1, 38400); // Pemmet2: recognised by its own page only
        startProgram();
        QCOMPARE(tried(), QStringList({"COM1@38400"}));
        QCOMPARE(ui->status(2), QStringLiteral("Module Unknown"));
        QCOMPARE(ui->status(1), QString());
        QVERIFY(pageLog().isEmpty());
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageHome));
        expectScanEnded();
    }

    void refusedWhileCommunicating()
    {
        setStoredAutoScan(QStringLiteral("FALSE"));
        module(1, 1, 1, 1, 38400);
        startProgram();
        // Stands for a page in the middle of its own communication. It is set after
        // startProgram(), so that it meets the button and not the start.
        shared().StartComm = true;
        // Texts from the start are dropped, so an empty history below means that the click itself
        // wrote nothing.
        ui->clear();
        w->buttCheckDevice_Click();
        QVERIFY(line.isEmpty());
        QVERIFY(ui->statusHistory.isEmpty());
        QVERIFY(!w->scanWindow()->isVisible());
        // The refused scan must not clear a flag it did not set, or the page that is communicating
        // would lose its guard.
        QVERIFY(shared().StartComm);
        shared().StartComm = false;
    }

    // The high byte of v is the model code and the low byte the release: 0x0307 is code 3, release
    // 7, which opens page 2 and gives CheckFWVersion 7. Page numbers do not follow the codes, as
    // 0x0601 opens page 5 and 0x0702 page 4. The order of calls is part of the expectation and
    // differs by model; Presko, for one, is activated last.
    void modelCodeTable_data()
    {
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("calls");
        const QString a = QStringLiteral("Activate nr=-1");
        QTest::newRow("Tamsel") << 0x0103 << 0 << "Tamsel"
                                << QStringList{"0:Load", "0:" + a, "0:CheckFWVersion 3", "0:ReadEEPromFlags"};
        QTest::newRow("Korvik") << 0x0205 << 1 << "Korvik"
                                << QStringList{"1:Load", "1:" + a, "1:CheckFWVersion 5", "1:ReadEEPromFlags"};
        QTest::newRow("Dravon") << 0x0307 << 2 << "Dravon"
                                << QStringList{"2:Load", "2:" + a, "2:ReadEEPromFlags", "2:CheckFWVersion 7"};
        QTest::newRow("Meralt") << 0x0402 << 3 << "Meralt"
                                << QStringList{"3:Load", "3:" + a, "3:CheckFWVersion 2", "3:ReadEEPromFlags"};
        QTest::newRow("Hobrel") << 0x0601 << 5 << "Hobrel"
                                << QStringList{"5:Load", "5:" + a, "5:CheckFWVersion 1", "5:ReadInputType"};
        QTest::newRow("Gaveth") << 0x0702 << 4 << "Gaveth"
                                << QStringList{"4:Load", "4:" + a, "4:ReadEEPromFlags", "4:CheckFWVersion 2"};
        QTest::newRow("Pemmet") << 0x0801 << 9 << "Pemmet" << QStringList{"9:Load", "9:" + a, "9:ReadEEPromFlags"};
        QTest::newRow("Yarvel") << 0x0901 << 9 << "Yarvel" << QStringList{"9:Load", "9:" + a, "9:ReadEEPromFlags"};
        QTest::newRow("Ulvane") << 0x0A05 << 6 << "Ulvane"
                                << QStringList{"6:Load", "6:" + a, "6:CheckFWVersion 5", "6:ReadEEPromFlags"};
        QTest::newRow("Lintor") << 0x0B01 << 8 << "Lintor" << QStringList{"8:Load", "8:" + a, "8:ReadEEPromFlags"};
        QTest::newRow("Wexlin") << 0x0C01 << 7 << "Wexlin" << QStringList{"7:Load", "7:" + a, "7:ReadInputType"};
        QTest::newRow("Presko") << 0x0D04 << 10 << "Presko"
                                << QStringList{"10:Load", "10:CheckFWVersion 4", "10:ReadEEPromFlags", "10:" + a};
        QTest::newRow("Brisko") << 0x0F01 << 11 << "Brisko" << QStringList{"11:Load", "11:" + a, "11:ReadEEPromFlags"};
        // A page of -1 marks a code that LoadForm() must turn down, with no call to a page.
        QTest::newRow("Pemmet2") << 0x1601 << -1 << "" << QStringList{};
        QTest::newRow("0x0500") << 0x0501 << -1 << "" << QStringList{};
        QTest::newRow("0x0E00") << 0x0E01 << -1 << "" << QStringList{};
    }

    // Calls LoadForm() directly with the register word, so no module is needed. The port, rate and
    // address are put into the scan's ModCom by hand, as a scan that had just found something
    // would leave them.
    void modelCodeTable()
    {
        QFETCH(int, v);
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(QStringList, calls);
        setStoredAutoScan(QStringLiteral("FALSE"));
        startProgram();
        w->LabHome_Click();
        ModCom& com = w->scanModCom();
        com.CommPort = 2;
        com.Settings = QStringLiteral("2400,n,8,1");
        com.Address = 1;
        // Plants a progress text, so that the later check of field 1 shows it being cleared and
        // not merely never written.
        setStatusText(1, QStringLiteral("Check if a device is on line..."));
        LoadForm(v);
        QCOMPARE(pageLog(), calls);
        // The connection is copied to the shared state for unknown codes too, which is why these
        // checks stand before the branch.
        QCOMPARE(shared().ComPort, 2);
        QCOMPARE(shared().CommSettings, QStringLiteral("2400,n,8,1"));
        QCOMPARE(shared().ModuleAddress, 1);
        if (page < 0) {
            QCOMPARE(ui->status(2), QStringLiteral("Module Unknown"));
            QCOMPARE(ui->status(1), QString());
            QCOMPARE(shared().NrFinestra, std::optional<int>(PageHome));
            return;
        }
        QCOMPARE(ui->status(2),
                 QStringLiteral("Connected to ") + name + QStringLiteral(", COM2,2400,n,8,1  Module Address:1"));
        QCOMPARE(shared().NrFinestra, std::optional<int>(page));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(page));
        // The flag is false for pages 7 and 8 and true for the other pages in the table.
        QCOMPARE(shared().DeviceFamilyFlag, page != PageWexlin && page != PageLintor);
        if (page == PagePemmet)
            QVERIFY(shared().RtdFlagsRead);
        if (page == PagePresko)
            QVERIFY(shared().PageActivated);
        // The search's progress text is past once the module is handed over.
        QCOMPARE(ui->status(1),
                 name == QLatin1String("Yarvel") ? QStringLiteral("Yarvel, only 3 channels available") : QString());
    }

    // The counterpart of the Pemmet row in the table: there the flag is down and LoadForm() asks
    // for ReadEEPromFlags, here it is already up and the second read must be left out.
    void pemmetReadOnceWhenItsActivationRead()
    {
        setStoredAutoScan(QStringLiteral("FALSE"));
        startProgram();
        shared().RtdFlagsRead = true; // as the page's own activation leaves it
        LoadForm(0x0801);
        QVERIFY(!pageLog().contains(QStringLiteral("9:ReadEEPromFlags")));
        QCOMPARE(shared().NrFinestra, std::optional<int>(PagePemmet));
    }

    // With no creator registered, a known model still counts as connected and is named in field 2,
    // but no page is loaded and the home page stays current.
    void modelPageNotBuiltYet()
    {
        clearPageCreators();
        module(1, 2, 1, 1, 38400); // Korvik, whose page is not there
        startProgram();
        QCOMPARE(tried(), QStringList({"COM1@38400"}));
        QVERIFY(!pages::loaded(PageKorvik));
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageHome));
        QCOMPARE(ui->status(2), QStringLiteral("Connected to Korvik, COM1,38400,n,8,1  Module Address:1"));
        expectScanEnded();
    }

    void opensTheRealPages_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("page");
        QTest::newRow("Tamsel") << "Tamsel" << 2 << int(PageTamsel);
        QTest::newRow("Ulvane") << "Ulvane" << 5 << int(PageUlvane);
        QTest::newRow("Korvik") << "Korvik" << 3 << int(PageKorvik);
    }

    void opensTheRealPages()
    {
        QFETCH(QString, model);
        QFETCH(int, firmware);
        QFETCH(int, page);
        // The test pages from init() are taken out first, so that the real pages answer for these
        // numbers.
        clearPageCreators();
        registerDigitalInputPages();
        registerDigitalOutPages();
        SimModule* m = module(2, 0, firmware, 1, 9600);
        // The code 0 given above is a placeholder that setModel() replaces by the model's name.
        // Release, rate and address are set again after it, so they hold whatever setModel()
        // itself sets.
        QVERIFY(m->setModel(model));
        m->setFirmware(firmware);
        m->setBaud(9600);
        m->setAddress(1);
        startProgram();
        QCOMPARE(shared().NrFinestra, std::optional<int>(page));
        ModelPageApi* api = pages::loaded(page);
        QVERIFY(api);
        QCOMPARE(api->modelName(), model);
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(page));
        QCOMPARE(ui->status(2), QStringLiteral("Connected to %1, COM2,9600,n,8,1  Module Address:1").arg(model));
        // The page read the module's settings after the scan found it.
        int settingsReads = 0;
        // The scan's own read of the model code at 40001 is left out, so a count above zero can
        // come only from reads of other registers that were answered.
        for (const SimRequest& r : m->requests())
            if (r.isRead() && r.reg != 40001 && r.outcome == SimOutcome::Answered)
                ++settingsReads;
        QVERIFY(settingsReads > 0);
        expectScanEnded();
        auto* real = dynamic_cast<ModelPage*>(api);
        QVERIFY(real);
        // The page talks through a ModCom of its own, apart from the scan's, and must have closed
        // it as well, or the port would stay held.
        QVERIFY(!real->link().modCom().PortOpen());
    }

    void scanFromAModelPageGoesHomeFirst()
    {
        setStoredAutoScan(QStringLiteral("FALSE"));
        startProgram();
        w->LabKorvik_Click();
        // Drops the calls made while the Korvik page opened, leaving those that the scan causes.
        pageLog().clear();
        shared().RtdFlagsRead = true;
        bool homeWhileScanning = false;
        // Its address keeps it from being found, but it must be there: without a module that hears
        // the requests, the handler below would never run.
        module(1, 1, 1, 9, 38400);
        onRequest = [&](int, const SimRequest&) {
            homeWhileScanning = w->mdiArea()->activeSubWindow() == w->homeSubWindow()
                                && shared().NrFinestra == std::optional<int>(PageHome);
        };
        w->buttCheckDevice_Click();
        QVERIFY(homeWhileScanning);
        QVERIFY(!shared().RtdFlagsRead);
        // The page is told of the scan before it is deactivated, and nothing opens afterwards
        // because no module was found.
        QCOMPARE(pageLog(), QStringList({"1:ScanStarting", "1:Deactivate"}));
        expectScanEnded();
    }
};

// Supplies main() with an application object for the window tests. The .moc include after it is
// needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestDeviceScan)
#include "test_devicescan.moc"
