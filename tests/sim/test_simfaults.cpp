// Fault injection of the simulated module, seen from a plain serial port.

#include "simline.h"
#include "simmodule.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvix::sim;
using namespace simtest;

namespace {

// Puts an exception frame together: slave, function code with its top bit set, exception code,
// then the CRC that crcd() adds. exceptionReply(1, 3, 4) starts 01 83 04 and is five bytes long,
// the length the tests ask exchange() for.
QByteArray exceptionReply(int slave, int fn, int code)
{
    return crcd(QByteArray().append(char(slave)).append(char(fn | 0x80)).append(char(code)));
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each data row, so faults,
// registers and the request log start fresh and no test depends on the order of the others.
class TestSimFaults : public QObject {
    Q_OBJECT

    SimModule* sim = nullptr;
    Line* line = nullptr;

private Q_SLOTS:
    void init()
    {
        sim = new SimModule;
        sim->setModel(QStringLiteral("Tamsel"));
        sim->setFirmware(2);
        sim->setReg(40003, 777);
        QVERIFY(sim->start());
        line = new Line;
        QVERIFY(line->open(sim->linkPath(), 9600));
    }

    void cleanup()
    {
        // The port goes first, while the module it is connected to still exists. Where no line was
        // made the pointer is null and delete does nothing.
        delete line;
        delete sim;
        line = nullptr;
        sim = nullptr;
    }

    // Each fault for the next two requests, then the module answers as usual.
    void faultForNextRequests_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("param");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("faultyReply");
        QTest::addColumn<QByteArray>("goodReply");
        // Says whether 40005 must hold 99 after the two faulty requests, that is, whether the
        // module carried out the write although its reply was spoilt.
        QTest::addColumn<bool>("writeDone");

        const QByteArray read = readReq(1, 40003, 1);
        const QByteArray good = readReply(1, {777});
        QByteArray badCrc = good;
        // XOR with a nonzero value changes the byte whatever it was, so the CRC is certain to be
        // wrong while the frame keeps its length.
        badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x5A);
        const QByteArray write = writeReq(1, 40005, 99);

        QTest::newRow("silence") << int(SimFault::Silence) << 0 << read << QByteArray() << good << false;
        QTest::newRow("silence on write") << int(SimFault::Silence) << 0 << write << QByteArray() << write << false;
        QTest::newRow("bad crc") << int(SimFault::BadCrc) << 0 << read << badCrc << good << false;
        // The faulty reply is left empty because the test checks this row in a branch of its own.
        // The fault spoils the reply and not the write, hence true.
        QTest::newRow("bad crc on write") << int(SimFault::BadCrc) << 0 << write << QByteArray() << write << true;
        QTest::newRow("exception 4") << int(SimFault::Exception) << 0 << read << exceptionReply(1, 3, 4) << good
                                     << false;
        QTest::newRow("exception 6 on write")
            << int(SimFault::Exception) << 6 << write << exceptionReply(1, 6, 6) << write << false;
        // The parameter replaces the model code and the firmware stays: 7 * 256 + 2 = 0x0702
        // instead of 0x0102.
        QTest::newRow("wrong model") << int(SimFault::WrongModel) << 7 << readReq(1, 40001, 1) << readReply(1, {0x0702})
                                     << readReply(1, {0x0102}) << false;
    }

    void faultForNextRequests()
    {
        QFETCH(int, fault);
        QFETCH(int, param);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, faultyReply);
        QFETCH(QByteArray, goodReply);
        QFETCH(bool, writeDone);

        sim->injectFault(SimFault(fault), 2, param);
        for (int i = 0; i < 2; ++i) {
            // When no reply is expected this asks for one byte with a short wait, so that even a
            // single stray byte would fail the comparison with the empty array.
            const QByteArray got = line->exchange(request, faultyReply.isEmpty() ? 1 : int(faultyReply.size()),
                                                  faultyReply.isEmpty() ? 150 : 1000);
            if (SimFault(fault) == SimFault::BadCrc && request.at(1) == 6) {
                QCOMPARE(got.size(), 8); // the echo with its CRC spoilt
                QCOMPARE(got.left(6), request.left(6));
                QVERIFY(got != request);
            } else {
                QCOMPARE(got, faultyReply);
            }
            QCOMPARE(sim->requests().last().fault, SimFault(fault));
        }
        // The read rows do not touch 40005, and a silenced or refused write is not stored, so
        // those rows expect the power-on 0.
        QCOMPARE(sim->reg(40005), quint16(writeDone ? 99 : 0));
        QCOMPARE(sim->pendingFaults(), 0);
        QCOMPARE(line->exchange(request, int(goodReply.size())), goodReply);
        QCOMPARE(sim->requests().last().fault, SimFault::None);
    }

    void faultFromNowOnUntilCleared()
    {
        // A count of -1 does not run down: after four silent requests the fault still counts as
        // one pending, until clearFaults() removes it.
        sim->injectFault(SimFault::Silence, -1);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(line->exchange(readReq(1, 40003, 1), 1, 120), QByteArray());
        QCOMPARE(sim->pendingFaults(), 1);
        sim->clearFaults();
        QCOMPARE(line->exchange(readReq(1, 40003, 1), 7), readReply(1, {777}));
    }

    void faultEveryFourthRequest()
    {
        // Requests are counted from here: of the nine below, the 4th and the 8th get no reply and
        // show as dashes.
        sim->injectFaultEvery(SimFault::Silence, 4);
        QString pattern;
        for (int i = 0; i < 9; ++i)
            pattern += line->exchange(readReq(1, 40003, 1), 7, 150).isEmpty() ? QLatin1Char('-') : QLatin1Char('R');
        QCOMPARE(pattern, QStringLiteral("RRR-RRR-R"));
        QCOMPARE(sim->pendingFaults(), 1);
        sim->clearFaults();
        QCOMPARE(sim->lastRequest().fault, SimFault::None);
    }

    void faultsQueueInOrder()
    {
        sim->injectFault(SimFault::Silence, 1);
        // The last argument is the exception code. This fault waits behind the silence, so it
        // shows at the second request.
        sim->injectFault(SimFault::Exception, 1, 2);
        QCOMPARE(line->exchange(readReq(1, 40003, 1), 1, 120), QByteArray());
        QCOMPARE(line->exchange(readReq(1, 40003, 1), 5), exceptionReply(1, 3, 2));
        QCOMPARE(line->exchange(readReq(1, 40003, 1), 7), readReply(1, {777}));
    }

    void faultsSkipRequestsForOthers()
    {
        // A silenced request and one for another slave look alike on the line, so pendingFaults()
        // is what tells whether the fault was used.
        sim->injectFault(SimFault::Silence, 1);
        QCOMPARE(line->exchange(readReq(9, 40003, 1), 1, 120), QByteArray()); // not ours: fault kept
        QCOMPARE(sim->pendingFaults(), 1);
        QCOMPARE(line->exchange(readReq(1, 40003, 1), 1, 120), QByteArray());
        QCOMPARE(sim->pendingFaults(), 0);
    }

    // A fault bound to one register: the writes of it and the reads that
    // cover it show it, every other request is answered.
    void faultOnOneRegister()
    {
        sim->injectFaultAt(40005, SimFault::Exception, -1, 2);
        QCOMPARE(line->exchange(writeReq(1, 40004, 7), 8), writeReq(1, 40004, 7));
        QCOMPARE(line->exchange(writeReq(1, 40005, 99), 5), exceptionReply(1, 6, 2));
        QCOMPARE(sim->reg(40005), quint16(0));
        QCOMPARE(line->exchange(writeReq(1, 40006, 8), 8), writeReq(1, 40006, 8));
        // Three registers from 40003 reach 40005 and get the exception; two stop at 40004 and get
        // data, with the 7 written above.
        QCOMPARE(line->exchange(readReq(1, 40003, 3), 5), exceptionReply(1, 3, 2));
        QCOMPARE(line->exchange(readReq(1, 40003, 2), 9), readReply(1, {777, 7}));
        QCOMPARE(line->exchange(writeReq(1, 40005, 99), 5), exceptionReply(1, 6, 2)); // from now on
        QCOMPARE(sim->pendingFaults(), 1);

        // A count: the next request on the register only.
        sim->clearFaults();
        sim->injectFaultAt(40005, SimFault::Silence, 1);
        // This read does not cover 40005, so it is answered and leaves the count of 1 for the
        // write that follows.
        QCOMPARE(line->exchange(readReq(1, 40003, 1), 7), readReply(1, {777}));
        QCOMPARE(line->exchange(writeReq(1, 40005, 99), 1, 150), QByteArray());
        QCOMPARE(line->exchange(writeReq(1, 40005, 99), 8), writeReq(1, 40005, 99));
        QCOMPARE(sim->reg(40005), quint16(99));
    }

    void wrongModelOnlyForReadsOfTheModelRegister()
    {
        sim->injectFault(SimFault::WrongModel, 1, 10);
        QCOMPARE(line->exchange(readReq(1, 40003, 1), 7), readReply(1, {777}));
        // Only the word of 40001 is changed, to 10 * 256 + 2 = 0x0A02; 40002 and 40003 follow with
        // their true values. The read before it left out 40001 and did not use up the fault.
        QCOMPARE(line->exchange(readReq(1, 40001, 3), 11), readReply(1, {0x0A02, 0, 777}));
        QCOMPARE(line->exchange(readReq(1, 40001, 1), 7), readReply(1, {0x0102}));
    }

    void lateReply()
    {
        sim->injectFault(SimFault::Late, 1, 150);
        QElapsedTimer t;
        t.start();
        QCOMPARE(line->exchange(readReq(1, 40003, 1), 7), readReply(1, {777}));
        QVERIFY2(t.elapsed() >= 150, qPrintable(QString::number(t.elapsed())));

        // A reply that comes after the master gave up still arrives, and a
        // request sent meanwhile is answered in its turn.
        sim->injectFault(SimFault::Late, 1, 100);
        line->port.write(readReq(1, 40003, 1));
        QCOMPARE(line->collect(1, 40), QByteArray());
        // 15 bytes are the 8-byte echo of the write and the 7-byte read reply. The echo comes
        // first although its request was sent second.
        QCOMPARE(line->exchange(writeReq(1, 40004, 5), 15), writeReq(1, 40004, 5) + readReply(1, {777}));
    }

    void wireTimeDelaysReplies_data()
    {
        QTest::addColumn<int>("baud");
        QTest::newRow("2400") << 2400;
        QTest::newRow("9600") << 9600;
        QTest::newRow("38400") << 38400;
    }

    void wireTimeDelaysReplies()
    {
        QFETCH(int, baud);
        sim->setBaud(baud);
        sim->setWireTime(true);
        QVERIFY(line->port.setBaudRate(baud));
        // 12 registers: 8 request bytes and 29 reply bytes at 10 bits, plus the silence.
        const double silenceMs = baud > 19200 ? 1.75 : 35000.0 / baud;
        // At 9600 baud the 370 bits take 38.5 ms and the silence 35000 / 9600 = 3.6 ms, about 42.2
        // ms together. At 38400 it is 9.6 + 1.75, about 11.4 ms.
        const double wireMs = 37 * 10 * 1000.0 / baud + silenceMs;
        QElapsedTimer t;
        t.start();
        QCOMPARE(line->exchange(readReq(1, 40002, 12), 29).size(), 29);
        // Just a lower limit is checked, since a busy machine can add time. The cast and the -1
        // allow for elapsed() counting whole milliseconds, so 42.2 ms passes from 41.
        QVERIFY2(t.elapsed() >= qint64(wireMs) - 1,
                 qPrintable(QStringLiteral("%1 ms < %2 ms").arg(t.elapsed()).arg(wireMs)));
    }

    // The byte an adapter leaves as it turns round, around every reply, as
    // the master's end reads it; replySent() reports the frame alone.
    void turnaroundNoise_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("param");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("copies");

        const QByteArray good = readReply(1, {777});
        QTest::newRow("before") << true << false << 0 << int(SimFault::None) << 0 << good << 1;
        QTest::newRow("after 0 ms, exception reply")
            << false << true << 0 << int(SimFault::Exception) << 0 << exceptionReply(1, 3, 4) << 1;
        QTest::newRow("after 3 ms, late reply") << false << true << 3 << int(SimFault::Late) << 20 << good << 1;
        // Each of the two copies carries its own noise bytes, so 2 * (1 + 7 + 1) = 18 bytes are
        // expected.
        QTest::newRow("both, reply sent twice") << true << true << 0 << int(SimFault::Twice) << 30 << good << 2;
    }

    void turnaroundNoise()
    {
        QFETCH(bool, before);
        QFETCH(bool, after);
        QFETCH(int, afterMs);
        QFETCH(int, fault);
        QFETCH(int, param);
        QFETCH(QByteArray, reply);
        QFETCH(int, copies);

        SimTurnaround noise;
        noise.before = before;
        noise.after = after;
        noise.afterMs = afterMs;
        sim->setTurnaroundNoise(noise);
        sim->injectFault(SimFault(fault), 1, param);
        QSignalSpy sent(sim, &SimModule::replySent);

        const QByteArray zero(1, '\0');
        const QByteArray head = before ? zero : QByteArray();
        const QByteArray answer = head + reply + (after ? zero : QByteArray());
        // What goes in one write: the frame and the bytes without a gap to it.
        const QByteArray oneWrite = head + reply + (after && afterMs == 0 ? zero : QByteArray());

        line->port.readAll();
        line->port.write(readReq(1, 40003, 1));
        QByteArray got;
        QByteArray firstRead;
        qint64 lastSeenUs = -1;
        QElapsedTimer t;
        t.start();
        // Reads in small steps instead of through exchange(), because the test needs the first
        // chunk and the time of the last one. qWait() keeps the event loop running, which
        // QSerialPort needs to take bytes in.
        while (got.size() < copies * answer.size() && t.elapsed() < 2000) {
            QTest::qWait(1);
            const QByteArray chunk = line->port.readAll();
            if (chunk.isEmpty())
                continue;
            if (firstRead.isEmpty())
                firstRead = chunk;
            got += chunk;
            lastSeenUs = sim->nowUs();
        }
        QTest::qWait(20); // anything beyond would show here
        got += line->port.readAll();

        QCOMPARE(got, answer.repeated(copies));
        // The master never sees the frame without the bytes that share its write.
        QVERIFY2(firstRead.size() >= oneWrite.size(), firstRead.toHex(' ').constData());
        // A later byte comes no sooner than it is due, after the frame.
        const qint64 gapUs = lastSeenUs - sim->lastReplyUs();
        // Both times come from the module's clock. For afterMs 3 the last byte must be seen at
        // least 3000 us after the frame; for 0 it must just not be earlier than the frame.
        QVERIFY2(gapUs >= qint64(afterMs) * 1000, qPrintable(QStringLiteral("%1 us").arg(gapUs)));
        QCOMPARE(sent.size(), copies);
        for (const QList<QVariant>& s : std::as_const(sent))
            QCOMPARE(s.at(0).toByteArray(), reply);

        sim->setTurnaroundNoise({}); // off again
        QCOMPARE(line->exchange(readReq(1, 40003, 1), 7), readReply(1, {777}));
    }

    void vanishAndComeBack()
    {
        const QString link = sim->linkPath();
        QSignalSpy gone(sim, &SimModule::vanished);
        // Made before the fault is injected, as a spy records just the signals sent after it was
        // set up.
        QSignalSpy portError(&line->port, &QSerialPort::errorOccurred);
        sim->injectFault(SimFault::Vanish);
        QCOMPARE(line->exchange(readReq(1, 40003, 1), 1, 100), QByteArray());
        QCOMPARE(gone.size(), 1);
        QVERIFY(!sim->isRunning());
        QVERIFY(!QFileInfo::exists(link));
        // The error reaches the port through the event loop, so it is waited for rather than
        // checked at once.
        QTRY_VERIFY(!portError.isEmpty()
                    && portError.last().at(0).value<QSerialPort::SerialPortError>() == QSerialPort::ResourceError);

        line->port.close();
        Line again;
        QVERIFY(!again.open(link, 9600));

        QVERIFY(sim->comeBack());
        QVERIFY(sim->isRunning());
        QCOMPARE(sim->linkPath(), link);
        QVERIFY(again.open(link, 9600));
        QCOMPARE(again.exchange(readReq(1, 40003, 1), 7), readReply(1, {777}));

        sim->vanish(); // directly, too
        QTRY_VERIFY(again.port.error() == QSerialPort::ResourceError);
    }

    void restartSilentlyOnlyForTheResetWrite()
    {
        // 40072 is the EEPROM copy of 40008, 64 registers up. A restart shows by 40008 changing
        // from 1 to 33.
        sim->setReg(40072, 33);
        sim->injectFault(SimFault::RestartSilently, 1);
        QCOMPARE(line->exchange(writeReq(1, 40011, 0), 8), writeReq(1, 40011, 0)); // not a reset
        QCOMPARE(sim->reg(40008), quint16(1));
        QSignalSpy restarted(sim, &SimModule::restarted);
        // The reset is carried out, as the signal and 40008 show, but the master gets no echo.
        QCOMPARE(line->exchange(writeReq(1, 40011, 1), 1, 150), QByteArray());
        QCOMPARE(restarted.size(), 1);
        QCOMPARE(sim->reg(40008), quint16(33));
        QCOMPARE(sim->requests().last().outcome, SimOutcome::Silenced);
        QCOMPARE(line->exchange(writeReq(1, 40011, 1), 8), writeReq(1, 40011, 1)); // next reset answered
    }

    void restartTimeIgnoresRequests()
    {
        sim->setRestartTimeMs(300);
        QCOMPARE(line->exchange(writeReq(1, 40011, 1), 8), writeReq(1, 40011, 1));
        // The module has answered the reset and now ignores the line for 300 ms, so this read with
        // its 100 ms wait falls inside that time.
        QCOMPARE(line->exchange(readReq(1, 40003, 1), 1, 100), QByteArray());
        QCOMPARE(sim->requests().last().outcome, SimOutcome::Restarting);
        QTest::qWait(300);
        QCOMPARE(line->exchange(readReq(1, 40003, 1), 7), readReply(1, {0})); // counters cleared
    }
};

// Runs on a QCoreApplication, so the test needs no display. The moc file is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSimFaults)
#include "test_simfaults.moc"
