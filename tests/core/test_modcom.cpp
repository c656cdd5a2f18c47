// ModCom over a pseudo-terminal against the simulated module: values, the
// acceptance rules under the module's faults, one request on the line at a
// time, and a port that vanishes.
#include "modcom.h"
#include "simmodule.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

using namespace kalvix;
using namespace kalvix::sim;

namespace {

constexpr int kTamselCode = 1;

qint64 cpuTimeUs()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return qint64(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000000 + ru.ru_utime.tv_usec + ru.ru_stime.tv_usec;
}

// The requests the module heard for itself (not the silenced ones' absence:
// every frame that reached it).
int heard(const SimModule& sim) { return sim.requestCount(); }

} // namespace

class TestModCom : public QObject {
    Q_OBJECT

    std::unique_ptr<SimModule> sim;
    std::unique_ptr<ModCom> mc;

    void openAt(int baud)
    {
        sim->setBaud(baud);
        mc->Settings = QStringLiteral("%1,n,8,1").arg(baud);
        QVERIFY2(mc->setPortOpen(true), qPrintable(mc->lastError()));
    }

private slots:
    void init()
    {
        sim = std::make_unique<SimModule>();
        QVERIFY(sim->setModel(QStringLiteral("Tamsel")));
        sim->setFirmware(3);
        sim->setAddress(1);
        sim->setBaud(38400);
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        pointComAt(3, sim->linkPath());   // any COM number may stand for a pseudo-terminal
        mc = std::make_unique<ModCom>();
        mc->CommPort = 3;
        mc->Address = 1;
        mc->NumOfReadRetries = 3;
        mc->NumOfWriteRetries = 3;
    }
    void cleanup()
    {
        mc.reset();
        sim.reset();
    }

    // The real path end to end: open, single reads and writes, block reads.
    void endToEnd()
    {
        openAt(38400);
        QVERIFY(mc->PortOpen());
        QString text;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), text, 1, 5), -1);
        QCOMPARE(text, QString::number(kTamselCode * 256 + 3));
        QVERIFY(!mc->CommBusy());

        QCOMPARE(mc->WritePLC(QStringLiteral("40070"), 1234), -1);
        QCOMPARE(sim->reg(40070), quint16(1234));
        int v = 0;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40070"), v, 1, 5), -1);
        QCOMPARE(v, 1234);

        for (int i = 0; i < 12; ++i)
            sim->setReg(40100 + i, quint16(100 + i));
        QVariant values[12];
        QCOMPARE(mc->ReadPLC(40100, values, 12), -1);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(values[i].toInt(), 100 + i);

        QVector<quint16> got;
        int calls = 0;
        mc->readBlockAsync(40100, 12, [&](bool ok, const QVector<quint16>& w) {
            ++calls;
            QVERIFY(ok);
            got = w;
        });
        QTRY_COMPARE(calls, 1);
        QCOMPARE(got.size(), 12);
        QCOMPARE(got.at(11), quint16(111));
        QVERIFY(!mc->CommBusy());

        // What went on the wire: 40001 is address 0, functions 03 and 06.
        const auto log = sim->requests();
        QCOMPARE(log.size(), 5);
        QCOMPARE(log[0].function, 3);
        QCOMPARE(log[0].reg, 40001);
        QCOMPARE(log[0].countOrValue, 1);
        QCOMPARE(log[1].function, 6);
        QCOMPARE(log[1].reg, 40070);
        QCOMPARE(log[1].countOrValue, 1234);
        QCOMPARE(log[3].reg, 40100);
        QCOMPARE(log[3].countOrValue, 12);
        QCOMPARE(log[0].baud, 38400);

        mc->setPortOpen(false);
        QVERIFY(!mc->PortOpen());
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), v), 0);
    }

    // A module (or an adapter, bridge or pseudo-terminal) that answers the
    // moment the request is through: at slow rates the whole reply arrives
    // well within 3.5 characters of the request being written, and it is
    // the answer all the same: every request is answered on its first try.
    void immediateReplyIsTheAnswer_data()
    {
        QTest::addColumn<int>("baud");
        QTest::newRow("2400") << 2400;
        QTest::newRow("1200") << 1200;
    }
    void immediateReplyIsTheAnswer()
    {
        QFETCH(int, baud);
        sim->setAnswerAtOnce(true);
        openAt(baud);
        mc->NumOfReadRetries = 1;
        mc->NumOfWriteRetries = 1;
        for (int i = 0; i < 4; ++i)
            sim->setReg(40002 + i, quint16(500 + i));

        int v = 0;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), v, 1, 5), -1);
        QCOMPARE(v, kTamselCode * 256 + 3);
        QCOMPARE(mc->WritePLC(QStringLiteral("40070"), 77), -1);
        QCOMPARE(sim->reg(40070), quint16(77));

        // The polled block, as a page's read timer asks for it.
        QVector<quint16> got;
        bool answered = false;
        int calls = 0;
        mc->readBlockAsync(40002, 4, [&](bool ok, const QVector<quint16>& w) {
            ++calls;
            answered = ok;
            got = w;
        });
        QTRY_COMPARE(calls, 1);
        QVERIFY(answered);
        QCOMPARE(got, QVector<quint16>({500, 501, 502, 503}));
        QCOMPARE(heard(*sim), 3);
    }

    void signedAndUnsigned_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("asSigned");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("32767") << 0x7FFF << 32767;
        QTest::newRow("32768") << 0x8000 << -32768;
        QTest::newRow("65535") << 0xFFFF << -1;
    }
    void signedAndUnsigned()
    {
        QFETCH(int, word);
        QFETCH(int, asSigned);
        openAt(38400);
        sim->setReg(40080, quint16(word));
        sim->setReg(40081, quint16(word));
        int i = 0;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40080"), i, 1, 5), -1);
        QCOMPARE(i, asSigned);
        QCOMPARE(mc->ReadPLC(QStringLiteral("40080"), i), -1);
        QCOMPARE(i, word);
        qint16 s = 0;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40080"), s, 1, 5), -1);
        QCOMPARE(int(s), asSigned);
        QString text;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40080"), text, 1, 5), -1);
        QCOMPARE(text, QString::number(asSigned));
        QVariant var;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40080"), var), -1);
        QCOMPARE(var.toInt(), word);
        QVariant block[2];
        QCOMPARE(mc->ReadPLC(40080, block, 2, 5), -1);
        QCOMPARE(block[1].toInt(), asSigned);
        QCOMPARE(mc->ReadPLC(40080, block, 2), -1);
        QCOMPARE(block[1].toInt(), word);

        // A negative value goes out as its low 16 bits.
        QCOMPARE(mc->WritePLC(QStringLiteral("40082"), asSigned), -1);
        QCOMPARE(int(sim->reg(40082)), word);
    }

    // No answer: result 0, the receivers keep what they held, not busy.
    void noAnswerLeavesReceivers()
    {
        openAt(38400);
        sim->injectFault(SimFault::Silence, -1);
        QString empty, zero = QStringLiteral("0");
        int number = 77;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), empty, 1, 5), 0);
        QCOMPARE(empty, QString());
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), zero, 1, 5), 0);
        QCOMPARE(zero, QStringLiteral("0"));
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), number, 1, 5), 0);
        QCOMPARE(number, 77);
        QCOMPARE(mc->WritePLC(QStringLiteral("40070"), 5), 0);
        QVERIFY(!mc->CommBusy());
        QCOMPARE(mc->lastRequestError(), QStringLiteral("No reply"));
    }

    // Each fault the module can show, with the tries it costs.
    void faults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("requests");
        QTest::newRow("silent port: every try, then failure") << int(SimFault::Silence) << -1 << false << 0 << 3;
        QTest::newRow("silent once: second try answers") << int(SimFault::Silence) << 1 << false << -1 << 2;
        QTest::newRow("CRC error once: retried") << int(SimFault::BadCrc) << 1 << false << -1 << 2;
        QTest::newRow("CRC error always: failure") << int(SimFault::BadCrc) << -1 << false << 0 << 3;
        QTest::newRow("exception: failure, no retry") << int(SimFault::Exception) << 1 << false << 0 << 1;
        QTest::newRow("write CRC error once: retried") << int(SimFault::BadCrc) << 1 << true << -1 << 2;
        QTest::newRow("write exception: failure") << int(SimFault::Exception) << 1 << true << 0 << 1;
        QTest::newRow("wrong model is still a good reply") << int(SimFault::WrongModel) << 1 << false << -1 << 1;
    }
    void faults()
    {
        QFETCH(int, fault);
        QFETCH(int, count);
        QFETCH(bool, write);
        QFETCH(int, result);
        QFETCH(int, requests);
        openAt(38400);
        sim->setReg(40070, 4321);
        sim->injectFault(SimFault(fault), count, fault == int(SimFault::WrongModel) ? 9 : 0);
        QString text;
        const int r = write ? mc->WritePLC(QStringLiteral("40070"), 99) : mc->ReadPLC(QStringLiteral("40001"), text, 1, 5);
        QCOMPARE(r, result);
        QCOMPARE(heard(*sim), requests);
        QVERIFY(!mc->CommBusy());
        if (!write && result == -1)
            QCOMPARE(text.toInt() >> 8, fault == int(SimFault::WrongModel) ? 9 : kTamselCode);
        if (!write && result == 0)
            QCOMPARE(text, QString());
        // The line is usable at once afterwards.
        sim->clearFaults();
        int v = 0;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40070"), v), -1);
        QCOMPARE(v, write && result == -1 ? 99 : 4321);
    }

    // After a bad frame the retry waits for 3.5 quiet characters after the
    // last byte heard (the module needs as many to see our request end, so
    // the two requests are at least two gaps apart); after a time-out it
    // comes only once the time-out has run.
    void retriesKeepTheLineQuiet_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("bad CRC") << int(SimFault::BadCrc);
        QTest::newRow("no reply") << int(SimFault::Silence);
    }
    void retriesKeepTheLineQuiet()
    {
        QFETCH(int, fault);
        openAt(2400);
        sim->injectFault(SimFault(fault), 1);
        int v = 0;
        // Lower bounds only, on the module's clock, from moments the program
        // cannot precede: the call itself (a silent module) or the bad reply
        // going out (a corrupted one). A loaded machine only widens the gap.
        qint64 badReplyUs = -1;   // the reply to the first request, when the retry comes
        connect(sim.get(), &SimModule::requestReceived, this, [&](const SimRequest&) {
            if (sim->requestCount() == 2)
                badReplyUs = sim->lastReplyUs();
        });
        const qint64 calledUs = sim->nowUs();
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), v), -1);
        const auto log = sim->requests();
        QCOMPARE(log.size(), 2);
        const bool badCrc = fault == int(SimFault::BadCrc);
        if (badCrc)
            QVERIFY(badReplyUs >= 0);
        const qint64 fromUs = badCrc ? badReplyUs : calledUs;
        const qint64 apartUs = log[1].arrivedUs - fromUs;
        const qint64 minUs = badCrc ? mc->interFrameGapUs() : qint64(mc->replyTimeoutMs(8, 7)) * 1000;
        QVERIFY2(apartUs >= minUs, qPrintable(QStringLiteral("%1 us apart, at least %2").arg(apartUs).arg(minUs)));
    }

    // A reply that comes after its time-out is never taken as the answer to
    // the next request, whether it was read while the line was idle or still
    // waits unread in the driver when the next request is due (the window
    // was busy meanwhile).
    void lateReplyNotTakenForNext_data()
    {
        QTest::addColumn<bool>("unread");
        QTest::newRow("read while idle") << false;
        QTest::newRow("unread when the next request is due") << true;
    }
    void lateReplyNotTakenForNext()
    {
        QFETCH(bool, unread);
        openAt(38400);
        mc->NumOfReadRetries = 1;
        sim->setReg(40070, 111);
        const int timeout = mc->replyTimeoutMs(8, 7);
        sim->injectFault(SimFault::Late, 1, timeout + 60);
        int v = 0;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40070"), v), 0);   // timed out
        QCOMPARE(v, 0);
        sim->setReg(40070, 222);
        QSignalSpy sent(sim.get(), &SimModule::replySent);
        QVERIFY(sent.wait(1000));   // the stale reply (111) is on its way
        if (unread)
            QThread::msleep(30);    // it reaches the driver; nobody reads it
        else
            QTest::qWait(30);
        QCOMPARE(mc->ReadPLC(QStringLiteral("40070"), v), -1);
        QCOMPARE(v, 222);
        QCOMPARE(mc->ReadPLC(QStringLiteral("40070"), v), -1);
        QCOMPARE(v, 222);
    }

    // Block-read ticks that come while a request is on the line are held, at
    // most one, the newest; they never pile up.
    void blockTickWhileBusyIsHeld()
    {
        openAt(38400);
        sim->injectFault(SimFault::Late, 1, 60);   // the first read is slow, within its time-out
        QVector<int> done;
        auto tick = [&](int id) {
            mc->readBlockAsync(40002, 4 + id, [&done, id](bool ok, const QVector<quint16>& w) {
                QVERIFY(ok);
                QCOMPARE(w.size(), 4 + id);
                done.append(id);
            });
        };
        tick(0);
        QVERIFY(mc->CommBusy());
        for (int id = 1; id <= 5; ++id) {
            tick(id);
            QTest::qWait(5);
        }
        QTRY_COMPARE(done.size(), 2);
        QTest::qWait(50);
        QCOMPARE(done, (QVector<int>{0, 5}));
        const auto log = sim->requests();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[1].countOrValue, 9);   // the newest tick's block
        QVERIFY(!mc->CommBusy());
    }

    // A single request that comes while a block read is on the line waits
    // for it, letting window messages run, then goes; a tick during that wait
    // goes after it.
    void singleRequestWaitsItsTurn()
    {
        openAt(38400);
        sim->injectFault(SimFault::Late, 1, 80);
        QStringList order;
        mc->readBlockAsync(40002, 12, [&](bool ok, const QVector<quint16>&) {
            QVERIFY(ok);
            order << QStringLiteral("block1");
        });
        int beats = 0;
        QTimer heartbeat;
        connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
        heartbeat.start(10);
        QTimer::singleShot(20, mc.get(), [&] {
            mc->readBlockAsync(40010, 1, [&](bool ok, const QVector<quint16>&) {
                QVERIFY(ok);
                order << QStringLiteral("block2");
            });
        });
        int v = 0;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), v, 1, 5), -1);
        order << QStringLiteral("single");
        QCOMPARE(v, kTamselCode * 256 + 3);
        QVERIFY2(beats >= 4, "window messages must run during the wait");
        mc->waitWhileBusy();
        QVERIFY(!mc->CommBusy());
        QTRY_COMPARE(order.size(), 3);
        const auto log = sim->requests();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].reg, 40002);
        QCOMPARE(log[1].reg, 40001);   // the single request went before the later tick
        QCOMPARE(log[2].reg, 40010);
    }

    // The adapter is pulled (while a request is on the line, or while the
    // port is idle): a request on the line fails, the port closes, portLost
    // is told once and nothing spins; the port opens again when the device
    // is back.
    void portVanishes_data()
    {
        QTest::addColumn<QString>("during");
        QTest::newRow("single request") << QStringLiteral("single");
        QTest::newRow("block read") << QStringLiteral("block");
        QTest::newRow("idle port") << QStringLiteral("idle");
    }
    void portVanishes()
    {
        QFETCH(QString, during);
        openAt(38400);
        QSignalSpy lost(mc.get(), &ModCom::portLost);
        if (during != QLatin1String("idle"))
            sim->injectFault(SimFault::Vanish, 1);
        if (during == QLatin1String("block")) {
            int calls = 0;
            bool okSeen = true;
            mc->readBlockAsync(40002, 12, [&](bool ok, const QVector<quint16>&) {
                ++calls;
                okSeen = ok;
            });
            QTRY_COMPARE(calls, 1);
            QVERIFY(!okSeen);
        } else if (during == QLatin1String("single")) {
            QString text;
            QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), text, 1, 5), 0);
            QCOMPARE(text, QString());
        } else {
            sim->vanish();
        }
        QTRY_COMPARE(lost.size(), 1);
        QVERIFY(!mc->PortOpen());
        QVERIFY(!mc->CommBusy());
        QVERIFY(!mc->lastError().isEmpty());

        // No error loop: half a second idle costs next to no CPU.
        const qint64 cpu0 = cpuTimeUs();
        QTest::qWait(500);
        QVERIFY2(cpuTimeUs() - cpu0 < 100000, "the lost port must not keep the CPU busy");
        QCOMPARE(lost.size(), 1);

        QVERIFY(sim->comeBack());
        QVERIFY2(mc->setPortOpen(true), qPrintable(mc->lastError()));
        int v = 0;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), v, 1, 5), -1);
        QCOMPARE(v, kTamselCode * 256 + 3);
    }

    // Closing the port or destroying the ModCom with requests on the line.
    void closeWhileInFlight()
    {
        openAt(38400);
        sim->injectFault(SimFault::Silence, -1);
        int calls = 0;
        mc->readBlockAsync(40002, 12, [&](bool ok, const QVector<quint16>&) {
            ++calls;
            QVERIFY(!ok);
        });
        mc->readBlockAsync(40002, 12, [&](bool ok, const QVector<quint16>&) {   // held
            ++calls;
            QVERIFY(!ok);
        });
        QVERIFY(mc->CommBusy());
        mc->setPortOpen(false);
        QVERIFY(!mc->CommBusy());
        QTRY_COMPARE(calls, 2);
        QTest::qWait(20);
        QCOMPARE(calls, 2);

        // A single request's wait returns when the port closes under it.
        QVERIFY(mc->setPortOpen(true));
        QTimer::singleShot(30, mc.get(), [&] { mc->setPortOpen(false); });
        int v = 5;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), v), 0);
        QCOMPARE(v, 5);
    }

    void destroyWhileInFlight()
    {
        openAt(38400);
        sim->injectFault(SimFault::Silence, -1);
        auto* raw = mc.release();
        QPointer<ModCom> guard(raw);
        int calls = 0;
        raw->readBlockAsync(40002, 12, [&](bool, const QVector<quint16>&) { ++calls; });
        QTimer::singleShot(30, [raw] { delete raw; });
        QString text;
        QCOMPARE(raw->ReadPLC(QStringLiteral("40001"), text, 1, 5), 0);   // waits behind the block read
        QVERIFY(guard.isNull());
        QCOMPARE(text, QString());
        QTest::qWait(20);
        QCOMPARE(calls, 0);   // dropped with its ModCom

        // A page that goes away from its own block read's completion.
        raw = new ModCom;
        guard = raw;
        raw->CommPort = 3;
        raw->Settings = QStringLiteral("38400,n,8,1");
        QVERIFY(raw->setPortOpen(true));
        sim->clearFaults();
        raw->readBlockAsync(40002, 12, [&](bool ok, const QVector<quint16>&) {
            ++calls;
            QVERIFY(ok);
            delete raw;
        });
        raw->readBlockAsync(40002, 12, [&](bool, const QVector<quint16>&) { ++calls; });   // held
        QTRY_VERIFY(guard.isNull());
        QTest::qWait(20);
        QCOMPARE(calls, 1);
    }

    // Settings are taken afresh for each request: a new baud rate on an open
    // port reaches the line (the module only answers at its own rate).
    void settingsTakenPerRequest()
    {
        openAt(38400);
        int v = 0;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), v), -1);
        mc->Settings = QStringLiteral("9600,n,8,1");
        mc->NumOfReadRetries = 1;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), v), 0);
        QCOMPARE(sim->requests().last().baud, 9600);
        sim->setBaud(9600);
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), v), -1);
        mc->Address = 2;   // nobody there
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), v), 0);
        mc->Address = 1;
        QCOMPARE(mc->ReadPLC(QStringLiteral("40001"), v), -1);
    }
};

QTEST_GUILESS_MAIN(TestModCom)
#include "test_modcom.moc"
