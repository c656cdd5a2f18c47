// COM1..COM4 to device paths, and what the technician is told when a port
// cannot be opened.
#include "comports.h"
#include "modcom.h"
#include "simmodule.h"

#include <QFile>
#include <QSerialPort>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace kalvix;

// Follows one COM number from its device path to the text a technician reads when the port will
// not open, then pins the text parsers and the time-out arithmetic that a request depends on.
// Where a real device or file is used, the probe and ModCom are checked side by side, since both
// must give the same reason. The mapping lives in process-wide environment variables and a stored
// setting, so init() and cleanup() reset both around each test. Functions ending in _data supply
// the rows for the test of the same name.
class TestComPorts : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // An override left by one test would send the next one to a stale path, because the
        // environment wins over everything else.
        for (int n = 1; n <= 4; ++n)
            qunsetenv(QByteArray("KALVIX_COM") + QByteArray::number(n));
        // Removing the group name takes out every key below it, so Ports/COM2 goes without being
        // named.
        QSettings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix")).remove(QStringLiteral("Ports"));
    }
    // This runs even when a QCOMPARE has returned early from the test, so no mapping stays in the
    // stored settings after the last one.
    void cleanup() { init(); }

    // Environment first, then the setting, then /dev/ttyS(n-1).
    void mapping()
    {
        QCOMPARE(comPortDevice(1), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(comPortDevice(4), QStringLiteral("/dev/ttyS3"));

        QSettings s(QStringLiteral("Kalvix"), QStringLiteral("Kalvix"));
        s.setValue(QStringLiteral("Ports/COM2"), QStringLiteral("/dev/ttyUSB0"));
        // The object s stays alive through the lookups below, so the value is written out now
        // instead of when s is destroyed.
        s.sync();
        QCOMPARE(comPortDevice(2), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(comPortDevice(1), QStringLiteral("/dev/ttyS0"));

        // Ports/COM2 is still set to /dev/ttyUSB0 here, which is what proves that the environment
        // takes precedence.
        qputenv("KALVIX_COM2", "/tmp/kalvix-pty");
        QCOMPARE(comPortDevice(2), QStringLiteral("/tmp/kalvix-pty"));
        qputenv("KALVIX_COM4", "/dev/pts/9");
        QCOMPARE(comPortDevice(4), QStringLiteral("/dev/pts/9"));
    }

    void missingDeviceIsNotFound()
    {
        QTemporaryDir dir;
        // The directory is new and empty, so nothing can exist at this path on any machine.
        const QString path = dir.filePath(QStringLiteral("ttyUSB7"));
        qputenv("KALVIX_COM3", path.toLocal8Bit());
        const PortCheck probe = probeComPort(3);
        QCOMPARE(probe.problem, PortProblem::NotFound);
        QCOMPARE(portProblemText(3, probe), QStringLiteral("COM3: not found"));

        ModCom mc;
        // ModCom is given the number, not the path; finding the path in lastError() below shows
        // that it went through the same mapping.
        mc.CommPort = 3;
        QVERIFY(!mc.setPortOpen(true));
        QVERIFY(!mc.PortOpen());
        QCOMPARE(mc.openCheck().problem, PortProblem::NotFound);
        QVERIFY2(mc.lastError().contains(path) && mc.lastError().contains(QStringLiteral("not found")),
                 qPrintable(mc.lastError()));
        // NotOpen keeps a request that had no port apart from one that was sent and got no answer.
        QCOMPARE(mc.ReadPLC(40001).outcome, ModCom::Outcome::NotOpen);
    }

    // The reasons from what the system says about a failed open. The serial
    // layer calls a port held by another program a permission error too;
    // the user's own rights tell the two apart.
    void reasons_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("mayReadWrite");
        QTest::addColumn<bool>("groupWouldHelp");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("text");
        const int perm = QSerialPort::PermissionError;
        QTest::newRow("held by another program")
            << perm << true << false << int(PortProblem::Busy) << "COM1: in use by another program";
        QTest::newRow("already open") << int(QSerialPort::OpenError) << true << false << int(PortProblem::Busy)
                                      << "COM1: in use by another program";
        // The hint about the group is added only when groupWouldHelp is true; the next row has the
        // same error and rights without it, and the text stops at "permission denied".
        QTest::newRow("not in the dialout group") << perm << false << true << int(PortProblem::NoPermission)
                                                  << "COM1: permission denied: add your user to the dialout group";
        QTest::newRow("no group would help")
            << perm << false << false << int(PortProblem::NoPermission) << "COM1: permission denied";
        QTest::newRow("not there") << int(QSerialPort::DeviceNotFoundError) << true << false
                                   << int(PortProblem::NotFound) << "COM1: not found";
        // An error with no reason of its own shows the system's text, here the systemError that
        // reasons() fills in for every row.
        QTest::newRow("other") << int(QSerialPort::ResourceError) << true << false << int(PortProblem::OpenFailed)
                               << "COM1: Input/output error";
    }
    void reasons()
    {
        QFETCH(int, error);
        QFETCH(bool, mayReadWrite);
        QFETCH(bool, groupWouldHelp);
        QFETCH(int, problem);
        QFETCH(QString, text);
        // The facts are filled in by hand, so every reason can be tested whatever devices or group
        // memberships the machine has.
        PortOpenFacts f;
        f.error = QSerialPort::SerialPortError(error);
        f.systemError = QStringLiteral("Input/output error");
        f.mayReadWrite = mayReadWrite;
        f.group = QStringLiteral("dialout");
        f.groupWouldHelp = groupWouldHelp;
        const PortCheck check = portCheckFrom(f);
        QCOMPARE(int(check.problem), problem);
        QCOMPARE(portProblemText(1, check), text);
        // Only the presence of the longer description is required here; its wording is left free.
        QVERIFY(!describePortOpenFailure(QStringLiteral("/dev/ttyS0"), check).isEmpty());
        QVERIFY(portProblemText(1, PortCheck{}).isEmpty());
    }

    // A port that another program holds: the probe and the Modbus master
    // both say so.
    void portHeldByAnotherProgram()
    {
        sim::SimModule module;
        QVERIFY2(module.start(), qPrintable(module.errorString()));
        qputenv("KALVIX_COM2", module.linkPath().toLocal8Bit());
        // QSerialPort opens with exclusive access, so a second object in this process can play the
        // other program. It must stay open until both refusals have been checked.
        QSerialPort other(module.linkPath());
        QVERIFY(other.open(QIODevice::ReadWrite));

        const PortCheck probe = probeComPort(2);
        QCOMPARE(probe.problem, PortProblem::Busy);
        QCOMPARE(portProblemText(2, probe), QStringLiteral("COM2: in use by another program"));
        ModCom mc;
        mc.CommPort = 2;
        QVERIFY(!mc.setPortOpen(true));
        QCOMPARE(mc.openCheck().problem, PortProblem::Busy);
        QVERIFY2(mc.lastError().contains(module.linkPath()) && mc.lastError().contains(QStringLiteral("in use")),
                 qPrintable(mc.lastError()));

        other.close();
        // The probe has to let go of the port again, or the open on the next line would find it
        // busy.
        QVERIFY(probeComPort(2).opens());
        QVERIFY(mc.setPortOpen(true));
        // A successful open replaces the Busy left by the failed one.
        QCOMPARE(mc.openCheck().problem, PortProblem::None);
    }

    // A device the user may not open (run unprivileged: root opens anything).
    void noPermissionIsSaid()
    {
        if (::geteuid() == 0)
            QSKIP("root may open any device; the suite runs this again unprivileged");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ttyS9"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // An empty set of permissions denies even the owner. The file has to be created first:
        // without it the answer would be NotFound.
        QVERIFY(f.setPermissions(QFileDevice::Permissions()));
        qputenv("KALVIX_COM1", path.toLocal8Bit());
        const PortCheck probe = probeComPort(1);
        QCOMPARE(probe.problem, PortProblem::NoPermission);
        // Only the beginning is compared, because the group hint may follow, depending on the
        // file's group and the user.
        QVERIFY2(portProblemText(1, probe).startsWith(QStringLiteral("COM1: permission denied")),
                 qPrintable(portProblemText(1, probe)));

        ModCom mc;
        // CommPort is left at its default, which must be 1 for the path set for COM1 to appear in
        // the error.
        QVERIFY(!mc.setPortOpen(true));
        QCOMPARE(mc.openCheck().problem, PortProblem::NoPermission);
        QVERIFY2(mc.lastError().contains(path) && mc.lastError().contains(QStringLiteral("permission denied")),
                 qPrintable(mc.lastError()));
    }

    void registerNumbers_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::addColumn<int>("wire");
        QTest::newRow("40001") << QStringLiteral("40001") << 0;
        QTest::newRow("40002") << QStringLiteral("40002") << 1;
        // The wire address is the register number less 40001: 49999 - 40001 = 9998. Anything
        // outside the holding registers gives -1.
        QTest::newRow("49999") << QStringLiteral("49999") << 9998;
        QTest::newRow("blanks") << QStringLiteral(" 40010 ") << 9;
        QTest::newRow("40000") << QStringLiteral("40000") << -1;
        QTest::newRow("30001") << QStringLiteral("30001") << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("text") << QStringLiteral("4000x") << -1;
    }
    void registerNumbers()
    {
        QFETCH(QString, reg);
        QFETCH(int, wire);
        QCOMPARE(registerToWireAddress(reg), wire);
    }

    void serialSettings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("baud");
        QTest::addColumn<char>("parity");
        QTest::newRow("9600 none") << QStringLiteral("9600,n,8,1") << true << 9600 << 'n';
        QTest::newRow("38400 even caps") << QStringLiteral("38400,E,8,1") << true << 38400 << 'e';
        QTest::newRow("2400 odd") << QStringLiteral("2400,o,8,1") << true << 2400 << 'o';
        // In the refused rows baud and parity are only fillers; serialSettings() compares them
        // when ok is true.
        QTest::newRow("missing stop") << QStringLiteral("9600,n,8") << false << 0 << 'n';
        QTest::newRow("bad parity") << QStringLiteral("9600,x,8,1") << false << 0 << 'n';
        QTest::newRow("bad baud") << QStringLiteral("fast,n,8,1") << false << 0 << 'n';
    }
    void serialSettings()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, baud);
        QFETCH(char, parity);
        SerialSettings s;
        QCOMPARE(parseSerialSettings(text, &s), ok);
        if (ok) {
            QCOMPARE(s.baud, baud);
            QCOMPARE(s.parity, parity);
        }
    }

    // Time-out = wire time of both frames + margin (setting, default 100 ms);
    // the gap follows the current Settings.
    void timeoutsFollowSettings()
    {
        ModCom mc;
        mc.Settings = QStringLiteral("2400,n,8,1");
        QCOMPARE(mc.replyTimeoutMs(8, 29), 155 + 100); // 370 bits at 2400 = 154.2 ms
        // 3.5 characters of 10 bits are 35 bits, which take 14583.3 us at 2400 baud, rounded up.
        QCOMPARE(mc.interFrameGapUs(), 14584);
        mc.Settings = QStringLiteral("2400,e,8,1"); // 11 bits a character
        // 37 characters of 11 bits are 407 bits, or 169.6 ms, rounded up to 170.
        QCOMPARE(mc.replyTimeoutMs(8, 29), 170 + 100);
        mc.Settings = QStringLiteral("38400,n,8,1");
        QCOMPARE(mc.replyTimeoutMs(8, 7), 4 + 100);
        // 35 bits at 38400 baud would take only 911 us; at this rate the fixed gap of 1750 us
        // applies instead.
        QCOMPARE(mc.interFrameGapUs(), 1750);
        QSettings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix"))
            .setValue(QStringLiteral("Modbus/ResponseMarginMs"), 40);
        // The same ModCom picks up the new margin, so it is read at each call and not kept from
        // construction.
        QCOMPARE(mc.replyTimeoutMs(8, 7), 4 + 40);
        // init() and cleanup() clear only Ports, so the margin has to be removed here.
        QSettings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix")).remove(QStringLiteral("Modbus"));
    }
};

QTEST_GUILESS_MAIN(TestComPorts)
#include "test_comports.moc"
