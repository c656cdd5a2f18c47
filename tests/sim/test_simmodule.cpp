// The simulated module against a plain serial port on its link, with frames
// built by hand here (CRCs from an independent table-driven computation).

#include "simline.h"
#include "simmodule.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvix::sim;

using namespace simtest;

// A few frames are given as literal bytes, so that the helpers which build the others are tested
// too.
class TestSimModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void crcKnownVectors()
    {
        // Check value of CRC-16/MODBUS and the classic read of 40001.
        QCOMPARE(tableCrc("123456789"), quint16(0x4B37));
        // Register 40001 goes on the line as address 0, hence 00 00, followed by the count 1 and
        // the CRC 84 0A, low byte first.
        QCOMPARE(readReq(1, 40001, 1), QByteArray::fromHex("010300000001840A"));
    }

    void readsModelCodeFromHandBuiltFrame()
    {
        SimModule sim;
        QVERIFY(sim.setModel(QStringLiteral("TAMSEL")));
        sim.setFirmware(3);
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        Line line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        const QByteArray reply = line.exchange(QByteArray::fromHex("010300000001840A"), 7);
        QCOMPARE(reply, readReply(1, {0x0103}));
        // The literal bytes check the CRC of the reply apart from readReply(). The two data bytes
        // are 0x0103, model 1 and firmware 3.
        QCOMPARE(reply.toHex(), QByteArray("0103020103f9d5"));

        QCOMPARE(sim.requestCount(), 1);
        const SimRequest r = sim.requests().first();
        QCOMPARE(r.slave, 1);
        QCOMPARE(r.function, 3);
        QCOMPARE(r.reg, 40001);
        QCOMPARE(r.countOrValue, 1);
        QCOMPARE(r.baud, 9600);
        QCOMPARE(r.outcome, SimOutcome::Answered);
        // The two times use different units, hence the division by 1000; the arrival may not lie
        // after the logged time.
        QVERIFY(r.arrivedUs > 0 && r.arrivedUs / 1000 <= r.msSinceStart);
        sim.clearRequests();
        QCOMPARE(sim.requestCount(), 0);
    }

    void modelCodes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        // korvik and ulvane are in lower case here and capitalised in other tests; the lookup must
        // take both.
        const QVector<QPair<QString, int>> models = {
            {"Tamsel", 1},  {"korvik", 2},  {"Dravon", 3},  {"Meralt", 4},   {"Hobrel", 6},
            {"Gaveth", 7},  {"Pemmet", 8},  {"Yarvel", 9},  {"ulvane", 10},  {"Lintor", 11},
            {"Wexlin", 12}, {"Presko", 13}, {"Brisko", 15}, {"PEMMET2", 22},
        };
        for (const auto& m : models)
            QTest::newRow(qPrintable(m.first)) << m.first << m.second;
    }

    void modelCodes()
    {
        QFETCH(QString, name);
        QFETCH(int, code);
        SimModule sim;
        QVERIFY(sim.setModel(name));
        sim.setFirmware(7);
        QVERIFY(sim.start());
        Line line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        // For PEMMET2 the expected word is 22 * 256 + 7 = 0x1607.
        QCOMPARE(line.exchange(readReq(1, 40001, 1), 7), readReply(1, {quint16(code * 256 + 7)}));
    }

    void unknownModelNameRefused()
    {
        SimModule sim;
        QVERIFY(!sim.setModel(QStringLiteral("Velmar")));
        // A refused name leaves the module at the code it started with.
        QCOMPARE(sim.modelCode(), 1);
    }

    void otherAddressIgnoredWithoutLosingSync()
    {
        SimModule sim;
        sim.setModel(QStringLiteral("Tamsel"));
        sim.setAddress(5);
        sim.setReg(40003, 0x1234);
        QVERIFY(sim.start());
        Line line;
        QVERIFY(line.open(sim.linkPath(), 9600));

        // A request for slave 1 whose data bytes look like a request for 5.
        QCOMPARE(line.exchange(writeReq(1, 40006, 0x0503), 1, 150), QByteArray());
        QCOMPARE(line.exchange(readReq(2, 40003, 1), 1, 150), QByteArray());
        // Noise on the line, then silence.
        QCOMPARE(line.exchange(QByteArray::fromHex("05030000"), 1, 150), QByteArray());
        // The three earlier frames must not leave bytes behind: this request is recognised only if
        // the module starts a new frame after the silence.
        QCOMPARE(line.exchange(readReq(5, 40003, 1), 7), readReply(5, {0x1234}));
        QCOMPARE(sim.reg(40006), quint16(0)); // the write for slave 1 was not done

        const auto log = sim.requests();
        // The four noise bytes count as one entry with the outcome BadFrame, so four sendings make
        // four entries.
        QCOMPARE(log.size(), 4);
        QCOMPARE(log[0].outcome, SimOutcome::OtherAddress);
        QCOMPARE(log[1].outcome, SimOutcome::OtherAddress);
        QCOMPARE(log[2].outcome, SimOutcome::BadFrame);
        QCOMPARE(log[3].outcome, SimOutcome::Answered);
    }

    void answersOnlyAtItsBaud_data()
    {
        QTest::addColumn<int>("moduleBaud");
        QTest::addColumn<int>("lineBaud");
        QTest::newRow("9600 vs 19200") << 9600 << 19200;
        QTest::newRow("38400 vs 9600") << 38400 << 9600;
        QTest::newRow("2400 vs 1200") << 2400 << 1200;
        QTest::newRow("57600 vs 38400") << 57600 << 38400;
    }

    void answersOnlyAtItsBaud()
    {
        QFETCH(int, moduleBaud);
        QFETCH(int, lineBaud);
        SimModule sim;
        sim.setModel(QStringLiteral("Ulvane"));
        sim.setBaud(moduleBaud);
        QVERIFY(sim.start());
        Line line;
        QVERIFY(line.open(sim.linkPath(), lineBaud));
        QCOMPARE(line.exchange(readReq(1, 40001, 1), 1, 200), QByteArray());
        // The request is logged though not answered, and baud holds the rate of the line, not that
        // of the module.
        QCOMPARE(sim.requests().last().outcome, SimOutcome::WrongBaud);
        QCOMPARE(sim.requests().last().baud, lineBaud);

        // The program changes its rate on the open port: answered from then on.
        QVERIFY(line.port.setBaudRate(moduleBaud));
        QCOMPARE(line.exchange(readReq(1, 40001, 1), 7), readReply(1, {0x0A01}));
    }

    void writesEchoAndExceptions()
    {
        SimModule sim;
        sim.setModel(QStringLiteral("Gaveth"));
        QVERIFY(sim.start());
        Line line;
        QVERIFY(line.open(sim.linkPath(), 9600));

        QCOMPARE(line.exchange(writeReq(1, 40200, 0xBEEF), 8), writeReq(1, 40200, 0xBEEF));
        QCOMPARE(sim.reg(40200), quint16(0xBEEF));
        QCOMPARE(line.exchange(readReq(1, 40199, 2), 9), readReply(1, {0, 0xBEEF}));

        // Exception frame for slave 1, with the top bit of the function code set: exc(6, 2) starts
        // 01 86 02.
        const auto exc = [](int fn, int code) {
            return crcd(QByteArray().append(char(1)).append(char(fn | 0x80)).append(char(code)));
        };
        QCOMPARE(line.exchange(writeReq(1, 40001, 5), 5), exc(6, 2)); // model register is read-only
        // 40256 is the last register: two from there reach past it and get exception 2, while a
        // read of it alone, below, is answered.
        QCOMPARE(line.exchange(readReq(1, 40256, 2), 5), exc(3, 2));  // beyond the register file
        QCOMPARE(line.exchange(readReq(1, 40002, 0), 5), exc(3, 3));  // bad count
        // 0 and 126 lie just outside the 1 to 125 registers that Modbus allows in one read.
        QCOMPARE(line.exchange(readReq(1, 40002, 126), 5), exc(3, 3));
        // A well-formed frame for function 0x10, which the module does not offer, so exception 1
        // comes back with function byte 0x90.
        QCOMPARE(line.exchange(crcd(QByteArray::fromHex("0110000000010200ff")), 5), exc(0x10, 1));
        QCOMPARE(line.exchange(readReq(1, 40256, 1), 7), readReply(1, {0}));
        // The refused write must have left 7 * 256 + 1 in place.
        QCOMPARE(sim.reg(40001), quint16(0x0701));
    }

    void broadcastWriteDoneNotAnswered()
    {
        SimModule sim;
        sim.setModel(QStringLiteral("Korvik"));
        QVERIFY(sim.start());
        Line line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        // Slave 0 is the Modbus broadcast address: the write is done and not answered, since the
        // replies of several modules would collide.
        QCOMPARE(line.exchange(writeReq(0, 40003, 42), 1, 150), QByteArray());
        QCOMPARE(sim.reg(40003), quint16(42));
        QCOMPARE(sim.requests().last().outcome, SimOutcome::Broadcast);
    }

    void requestLogFile()
    {
        // Declared before sim, so it is destroyed after it and the module is gone before the
        // directory is removed.
        QTemporaryDir dir;
        SimModule sim;
        sim.setModel(QStringLiteral("Tamsel"));
        QVERIFY(sim.setLogFile(dir.filePath("requests.log")));
        QVERIFY(sim.start(dir.filePath("com1")));
        QCOMPARE(sim.linkPath(), dir.filePath("com1"));
        QVERIFY(QFileInfo(sim.linkPath()).isSymLink());
        Line line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        QCOMPARE(line.exchange(readReq(1, 40002, 9), 23).size(), 23);
        QCOMPARE(line.exchange(writeReq(1, 40008, 20), 8).size(), 8);
        // A request for another slave is logged too, which makes the third line.
        QCOMPARE(line.exchange(readReq(3, 40002, 9), 1, 100), QByteArray());
        sim.setLogFile(QString());

        QFile f(dir.filePath("requests.log"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].contains("baud=9600 slave=1 fn=03 reg=40002 count=9 -> answered"), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("slave=1 fn=06 reg=40008 value=20 -> answered"), qPrintable(lines[1]));
        QVERIFY2(lines[2].contains("slave=3 fn=03 reg=40002 count=9 -> other-address"), qPrintable(lines[2]));
    }

    void linkReplacedAndRemoved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("com2");
        // The target does not exist; start() must still notice the link and replace it.
        QVERIFY(QFile::link("/nonexistent/stale", path)); // a stale link from an earlier run
        {
            // The inner scope destroys the module, and its destructor must take the link away.
            SimModule sim;
            QVERIFY2(sim.start(path), qPrintable(sim.errorString()));
            QCOMPARE(QFileInfo(path).symLinkTarget(), sim.devicePath());
        }
        // isSymLink() looks at the link itself, whereas exists() follows it and would miss a
        // dangling one.
        QVERIFY(!QFileInfo(path).isSymLink());

        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        SimModule sim;
        QVERIFY(!sim.start(plain.fileName())); // never clobbers a real file
        QVERIFY(!sim.errorString().isEmpty());
    }

    void programClosingAndReopeningThePort()
    {
        SimModule sim;
        sim.setModel(QStringLiteral("Tamsel"));
        QVERIFY(sim.start());
        // Several rounds, so that each later one begins with whatever the round before left in the
        // module.
        for (int round = 0; round < 3; ++round) {
            Line line;
            QVERIFY(line.open(sim.linkPath(), 9600));
            QCOMPARE(line.exchange(readReq(1, 40001, 1), 7), readReply(1, {0x0101}));
            // A late reply meant for this session must not wait for the next one.
            sim.injectFault(SimFault::Late, 1, 80);
            line.port.write(readReq(1, 40001, 1));
            // 20 ms let the request reach the module. The port is then closed before the reply is
            // due at 80 ms, and the 120 ms wait runs past that point with nobody reading.
            QTest::qWait(20);
            line.port.close();
            QTest::qWait(120);
        }
        // After the last round nothing is asked; a reply kept from it would show up here as stray
        // bytes.
        Line line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        QCOMPARE(line.collect(1, 100), QByteArray());
    }

    void pointComAtSetsEnvironment()
    {
        // The number becomes part of the variable's name, here KALVIX_COM3, and the link path its
        // value. The variable stays set in this test process afterwards.
        pointComAt(3, QStringLiteral("/tmp/some-link"));
        QCOMPARE(qEnvironmentVariable("KALVIX_COM3"), QStringLiteral("/tmp/some-link"));
    }
};

QTEST_GUILESS_MAIN(TestSimModule)
#include "test_simmodule.moc"
