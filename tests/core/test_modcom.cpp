// ModCom over a pseudo-terminal against the simulated module: values, the
// acceptance rules under the module's faults, one request on the line at a
// time, and a port that vanishes.
#include "modcom.h"
#include "replymargin.h"
#include "rtu.h"
#include "simmodule.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace kalvix;
using namespace kalvix::sim;
using kalvix::test::ReplyMargin;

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

using Outcome = ModCom::Outcome;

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
        pointComAt(3, sim->linkPath()); // any COM number may stand for a pseudo-terminal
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
        const ModCom::Result id = mc->ReadPLC(40001);
        QCOMPARE(id.outcome, Outcome::Ok);
        QCOMPARE(id.words, QVector<quint16>{quint16(kTamselCode * 256 + 3)});
        QVERIFY(!mc->CommBusy());

        const ModCom::Result written = mc->WritePLC(40070, 1234);
        QCOMPARE(written.outcome, Outcome::Ok);
        QCOMPARE(written.word(), quint16(1234));
        QCOMPARE(sim->reg(40070), quint16(1234));
        const ModCom::Result back = mc->ReadPLC(40070);
        QVERIFY(back.ok());
        QCOMPARE(back.word(), quint16(1234));

        for (int i = 0; i < 12; ++i)
            sim->setReg(40100 + i, quint16(100 + i));
        const ModCom::Result block = mc->ReadPLC(40100, 12);
        QVERIFY(block.ok());
        QCOMPARE(block.words.size(), 12);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(int(block.word(i)), 100 + i);

        QVector<quint16> got;
        int calls = 0;
        mc->readBlockAsync(40100, 12, [&](const ModCom::Result& r) {
            ++calls;
            QCOMPARE(r.outcome, Outcome::Ok);
            got = r.words;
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
        QCOMPARE(mc->ReadPLC(40001).outcome, Outcome::NotOpen);
        QCOMPARE(mc->WritePLC(40070, 1).outcome, Outcome::NotOpen);
        QCOMPARE(heard(*sim), 5);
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

        const ModCom::Result id = mc->ReadPLC(40001);
        QVERIFY(id.ok());
        QCOMPARE(int(id.word()), kTamselCode * 256 + 3);
        QVERIFY(mc->WritePLC(40070, 77).ok());
        QCOMPARE(sim->reg(40070), quint16(77));

        // The polled block, as a page's read timer asks for it.
        QVector<quint16> got;
        bool answered = false;
        int calls = 0;
        mc->readBlockAsync(40002, 4, [&](const ModCom::Result& r) {
            ++calls;
            answered = r.ok();
            got = r.words;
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
        const ModCom::Result one = mc->ReadPLC(40080);
        QVERIFY(one.ok());
        QCOMPARE(int(one.word()), word);
        QCOMPARE(int(one.signedWord()), asSigned);
        const ModCom::Result two = mc->ReadPLC(40080, 2);
        QVERIFY(two.ok());
        QCOMPARE(int(two.word(1)), word);
        QCOMPARE(int(two.signedWord(1)), asSigned);

        // A negative value goes out as its 16-bit pattern.
        QVERIFY(mc->WritePLC(40082, quint16(asSigned)).ok());
        QCOMPARE(int(sim->reg(40082)), word);
    }

    // No answer: the request says so and why, carries no words read, and
    // the line is free. A request that cannot go out says that instead.
    void noAnswer()
    {
        openAt(38400);
        sim->injectFault(SimFault::Silence, -1);
        const ModCom::Result read = mc->ReadPLC(40001);
        QCOMPARE(read.outcome, Outcome::Silent);
        QVERIFY(read.words.isEmpty());
        QCOMPARE(read.word(), quint16(0));
        QCOMPARE(read.why, QStringLiteral("No reply"));
        const ModCom::Result write = mc->WritePLC(40070, 5);
        QCOMPARE(write.outcome, Outcome::Silent);
        QCOMPARE(write.why, QStringLiteral("No reply"));
        QVERIFY(!mc->CommBusy());

        const int heardBefore = heard(*sim);
        QCOMPARE(mc->ReadPLC(30001).outcome, Outcome::NotOpen);      // not a holding register
        QCOMPARE(mc->ReadPLC(40001, 0).outcome, Outcome::NotOpen);   // no register at all
        QCOMPARE(mc->ReadPLC(40001, 126).outcome, Outcome::NotOpen); // more than a reply holds
        QCOMPARE(mc->WritePLC(50000, 1).outcome, Outcome::NotOpen);
        QCOMPARE(heard(*sim), heardBefore);
    }

    // Each fault the module can show, with the tries it costs.
    void faults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("write");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("requests");
        QTest::newRow("silent port: every try, then failure")
            << int(SimFault::Silence) << -1 << false << Outcome::Silent << 3;
        QTest::newRow("silent once: second try answers") << int(SimFault::Silence) << 1 << false << Outcome::Ok << 2;
        QTest::newRow("CRC error once: retried") << int(SimFault::BadCrc) << 1 << false << Outcome::Ok << 2;
        QTest::newRow("CRC error always: failure") << int(SimFault::BadCrc) << -1 << false << Outcome::BadReply << 3;
        QTest::newRow("exception: failure, no retry")
            << int(SimFault::Exception) << 1 << false << Outcome::Refused << 1;
        QTest::newRow("write CRC error once: retried") << int(SimFault::BadCrc) << 1 << true << Outcome::Ok << 2;
        QTest::newRow("write exception: failure") << int(SimFault::Exception) << 1 << true << Outcome::Refused << 1;
        QTest::newRow("wrong model is still a good reply")
            << int(SimFault::WrongModel) << 1 << false << Outcome::Ok << 1;
    }
    void faults()
    {
        QFETCH(int, fault);
        QFETCH(int, count);
        QFETCH(bool, write);
        QFETCH(Outcome, outcome);
        QFETCH(int, requests);
        openAt(38400);
        sim->setReg(40070, 4321);
        sim->injectFault(SimFault(fault), count, fault == int(SimFault::WrongModel) ? 9 : 0);
        const ModCom::Result r = write ? mc->WritePLC(40070, 99) : mc->ReadPLC(40001);
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.why.isEmpty(), r.ok());
        QCOMPARE(heard(*sim), requests);
        QVERIFY(!mc->CommBusy());
        if (!write && r.ok())
            QCOMPARE(r.word() >> 8, fault == int(SimFault::WrongModel) ? 9 : kTamselCode);
        if (!write && !r.ok())
            QVERIFY(r.words.isEmpty());
        // The line is usable at once afterwards.
        sim->clearFaults();
        const ModCom::Result next = mc->ReadPLC(40070);
        QVERIFY(next.ok());
        QCOMPARE(int(next.word()), write && r.ok() ? 99 : 4321);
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
        // Lower bounds only, on the module's clock, from moments the program
        // cannot precede: the call itself (a silent module) or the bad reply
        // going out (a corrupted one). A loaded machine only widens the gap.
        qint64 badReplyUs = -1; // the reply to the first request, when the retry comes
        connect(sim.get(), &SimModule::requestReceived, this, [&](const SimRequest&) {
            if (sim->requestCount() == 2)
                badReplyUs = sim->lastReplyUs();
        });
        const qint64 calledUs = sim->nowUs();
        QVERIFY(mc->ReadPLC(40001).ok());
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
        const ModCom::Result timedOut = mc->ReadPLC(40070);
        QCOMPARE(timedOut.outcome, Outcome::Silent);
        QVERIFY(timedOut.words.isEmpty());
        sim->setReg(40070, 222);
        QSignalSpy sent(sim.get(), &SimModule::replySent);
        QVERIFY(sent.wait(1000)); // the stale reply (111) is on its way
        if (unread)
            QThread::msleep(30); // it reaches the driver; nobody reads it
        else
            QTest::qWait(30);
        for (int i = 0; i < 2; ++i) {
            const ModCom::Result r = mc->ReadPLC(40070);
            QVERIFY(r.ok());
            QCOMPARE(r.word(), quint16(222));
        }
    }

    // Replies that come after their time-out, one or all of them: a read
    // gets its own register's words or fails, never another's. A late reply
    // to an earlier try of the same request is that request's answer; a
    // reply that comes later than every try of its request is never taken
    // for the next one. Single reads of one register (whose replies look
    // alike) and polled blocks of one size at two places (likewise).
    void lateRepliesKeepTheirRegister_data()
    {
        QTest::addColumn<bool>("blocks");
        QTest::addColumn<bool>("every");       // every reply late, or the first one
        QTest::addColumn<int>("lateTimeouts"); // how late: this many reply time-outs and 40 ms
        QTest::addColumn<int>("tries");
        QTest::addColumn<bool>("allAnswered");
        QTest::newRow("one reply late: taken by its own retry") << false << false << 1 << 3 << true;
        QTest::newRow("every reply late: each taken by its own retry") << false << true << 1 << 3 << true;
        QTest::newRow("every reply late, one try: every read fails") << false << true << 1 << 1 << false;
        QTest::newRow("every reply later than all three tries: every read fails") << false << true << 3 << 3 << false;
        QTest::newRow("polled blocks, every reply late") << true << true << 1 << 3 << true;
    }
    void lateRepliesKeepTheirRegister()
    {
        QFETCH(bool, blocks);
        QFETCH(bool, every);
        QFETCH(int, lateTimeouts);
        QFETCH(int, tries);
        QFETCH(bool, allAnswered);
        openAt(38400);
        mc->NumOfReadRetries = tries;
        for (int reg = 40002; reg <= 40020; ++reg)
            sim->setReg(reg, quint16(1000 + reg - 40002));
        const int size = blocks ? 9 : 1;
        const int lateMs = lateTimeouts * mc->replyTimeoutMs(8, rtu::readReplySize(size)) + 40;
        if (every)
            sim->injectFaultEvery(SimFault::Late, 1, lateMs);
        else
            sim->injectFault(SimFault::Late, 1, lateMs);
        const int reads = lateTimeouts > 1 ? 3 : 4;
        int answered = 0;
        for (int i = 0; i < reads; ++i) {
            // Two places in turn, as a page that polls two blocks does.
            const int first = blocks ? (i % 2 ? 40011 : 40002) : 40002 + i;
            ModCom::Result r;
            if (blocks) {
                bool done = false;
                mc->readBlockAsync(first, size, [&](const ModCom::Result& got) {
                    r = got;
                    done = true;
                });
                QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
            } else {
                r = mc->ReadPLC(first, size);
            }
            if (!r.ok()) {
                QCOMPARE(r.outcome, Outcome::Silent);
                continue;
            }
            ++answered;
            QCOMPARE(r.words.size(), size);
            for (int k = 0; k < size; ++k)
                QCOMPARE(int(r.words[k]), 1000 + first + k - 40002);
        }
        // Where the replies come later than every try, a read is answered
        // only when a busy machine stretched its tries past its own late
        // reply: its own word, checked above.
        if (allAnswered)
            QCOMPARE(answered, reads);
        else
            QVERIFY(answered < reads);
        sim->clearFaults();
        mc->waitWhileBusy();
    }

    // A run of single reads (whose replies look alike) on a line that slips:
    // a reply sent twice, a reply later than every try and the window after
    // them, another device talking. A read gets its own register's word or
    // fails; where the run took a reply that was another read's, keptStep
    // says so; a line that is never quiet fails its reads without sending.
    void runKeepsStepOrSaysSo_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("param");
        QTest::newRow("40004's reply twice, 5 ms apart") << "twice" << 5;
        QTest::newRow("40004's reply twice, 30 ms apart") << "twice" << 30;
        QTest::newRow("40004's reply twice, 100 ms apart") << "twice" << 100;
        QTest::newRow("40004's reply later than its tries and the window") << "late" << 5;
        QTest::newRow("another device talking") << "babble" << 0;
    }
    void runKeepsStepOrSaysSo()
    {
        QFETCH(QString, fault);
        QFETCH(int, param);
        openAt(9600);
        for (int reg = 40002; reg <= 40012; ++reg)
            sim->setReg(reg, quint16(1000 + reg - 40002));
        sim->setReplyDelayMs(20); // a module that answers in time, not at once
        const int timeout = mc->replyTimeoutMs(8, 7);
        if (fault == QLatin1String("twice"))
            QVERIFY(sim->injectFaultAt(40004, SimFault::Twice, 1, param));
        else if (fault == QLatin1String("late"))
            QVERIFY(sim->injectFaultAt(40004, SimFault::Late, -1, param * timeout));
        else
            sim->babble(20000);
        const quint64 mark = mc->stepMark();
        const int heardBefore = heard(*sim);
        bool allOwn = true;
        int answered = 0;
        const int last = fault == QLatin1String("babble") ? 40004 : 40012;
        for (int reg = 40002; reg <= last; ++reg) {
            const ModCom::Result r = mc->ReadPLC(reg);
            if (!r.ok())
                continue;
            ++answered;
            allOwn = allOwn && r.word() == 1000 + reg - 40002;
        }
        const bool kept = mc->keptStep(mark) == ModCom::Step::Kept;
        QVERIFY2(allOwn || !kept, "a read took another's reply and the run says it kept step");
        if (fault == QLatin1String("babble")) {
            QCOMPARE(answered, 0);
            QCOMPARE(heard(*sim), heardBefore); // nothing was said into the noise
            QVERIFY(!kept);
            sim->babble(0);
        } else if (fault == QLatin1String("twice")) {
            QVERIFY(!kept); // the second reply was heard, whichever read it met
        } else {
            QVERIFY(answered < 11); // 40004's own replies came too late
        }
        // Once the line is quiet again, a run keeps step.
        sim->clearFaults();
        sim->setReplyDelayMs(0);
        QTest::qWait(2 * mc->lateWindowMs(8, 7));
        const quint64 again = mc->stepMark();
        for (int reg = 40002; reg <= 40006; ++reg)
            QCOMPARE(int(mc->ReadPLC(reg).word()), 1000 + reg - 40002);
        QCOMPARE(mc->keptStep(again), ModCom::Step::Kept);
    }

    // The reply margin is 0 to 60 s: a value outside (or no number) is
    // refused and the default of 100 ms is used, so no time-out wraps round.
    void marginOutsideItsBoundIsRefused_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("marginMs");
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("60000") << "60000" << 60000;
        QTest::newRow("60001") << "60001" << 100;
        QTest::newRow("1073741") << "1073741" << 100;
        QTest::newRow("2147483647") << "2147483647" << 100;
        QTest::newRow("negative") << "-5" << 100;
        QTest::newRow("no number") << "soon" << 100;
    }
    void marginOutsideItsBoundIsRefused()
    {
        QFETCH(QString, setting);
        QFETCH(int, marginMs);
        QSettings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix"))
            .setValue(QStringLiteral("Modbus/ResponseMarginMs"), setting);
        ModCom closed;
        closed.Settings = QStringLiteral("9600,n,8,1");
        const int wireMs = int((rtu::wireTimeUs(8 + 7, 9600) + 999) / 1000);
        QCOMPARE(closed.replyTimeoutMs(8, 7), wireMs + marginMs);
        QCOMPARE(closed.lateWindowMs(8, 7), 2 * (wireMs + marginMs));
        QSettings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix")).remove(QStringLiteral("Modbus/ResponseMarginMs"));
    }

    // A reply that comes twice, its second copy still in the driver (the
    // program has not read it yet) when the next request goes out: it is
    // thrown away with whatever the line held before the request, and it is
    // still a reply nobody asked for. The run does not keep step. (When such
    // a copy meets a read that took another copy, nothing else tells that
    // the read's word was another register's: a page then takes it for the
    // module's.)
    void copyInTheDriverAtSendIsASlip()
    {
        openAt(38400);
        sim->setReg(40002, 1000);
        QVERIFY(sim->injectFaultAt(40002, SimFault::Twice, 1, 30));
        const quint64 mark = mc->stepMark();
        QCOMPARE(int(mc->ReadPLC(40002).word()), 1000);
        // As the copy reaches the program's end of the line, before the
        // program reads it, the next request goes out.
        bool handled = false;
        bool sent = false;
        ModCom::Result next;
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(sim.get(), &SimModule::replySent, this, [&, conn](const QByteArray&) {
            disconnect(*conn);
            handled = true;
            const int fd = ::open(QFile::encodeName(sim->devicePath()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
            QElapsedTimer waited;
            waited.start();
            int pending = 0;
            while (fd >= 0 && pending < 7 && waited.elapsed() < 2000) {
                if (::ioctl(fd, FIONREAD, &pending) != 0)
                    break;
                QThread::msleep(1);
            }
            if (fd >= 0)
                ::close(fd);
            mc->readBlockAsync(40003, 1, [&](const ModCom::Result& r) { next = r; });
            sent = pending >= 7;
        });
        QTRY_VERIFY(handled);
        QVERIFY(sent);
        QTRY_VERIFY(!mc->CommBusy());
        QVERIFY(next.ok());
        QCOMPARE(mc->keptStep(mark), ModCom::Step::Slipped);
    }

    // A line that never falls quiet: each try gives up after about a reply
    // time-out and the request fails as Noisy, naming the port, with
    // nothing sent; the line quiet again, the next request goes out.
    void neverQuietLineFails()
    {
        openAt(38400);
        sim->babble(10000);
        QTest::qWait(20);
        QElapsedTimer t;
        t.start();
        const ModCom::Result r = mc->ReadPLC(40001);
        QCOMPARE(r.outcome, Outcome::Noisy);
        QVERIFY2(r.why.contains(QStringLiteral("COM3")), qPrintable(r.why));
        QCOMPARE(heard(*sim), 0);
        QVERIFY2(t.elapsed() < 10000, "the request waited for the noise to end");
        sim->babble(0);
        QTRY_VERIFY_WITH_TIMEOUT(mc->ReadPLC(40001).ok(), 5000);
    }

    // A master whose port closes while its try waits for the reply (its
    // page closed): the reply that still comes is not taken by the next
    // master on the line, whose reads each wait 30 ms for their own.
    void closedMastersReplyNotTakenByTheNext()
    {
        openAt(38400);
        for (int reg = 40002; reg <= 40006; ++reg)
            sim->setReg(reg, quint16(1000 + reg - 40002));
        sim->injectFault(SimFault::Late, 1, 90);
        sim->injectFaultEvery(SimFault::Late, 1, 30);
        mc->readBlockAsync(40003, 1, [](const ModCom::Result&) {});
        QTest::qWait(40); // the try is on the line
        mc.reset();
        ModCom next;
        next.CommPort = 3;
        next.Address = 1;
        next.Settings = QStringLiteral("38400,n,8,1");
        QVERIFY(next.setPortOpen(true));
        QElapsedTimer t;
        t.start();
        int answered = 0;
        while (t.elapsed() < 200) {
            const ModCom::Result r = next.ReadPLC(40004);
            if (r.ok()) {
                ++answered;
                QCOMPARE(int(r.word()), 1002);
            }
        }
        QVERIFY(answered > 0);
        sim->clearFaults();
    }

    // Block-read ticks that come while a request is on the line are held, at
    // most one, the newest; they never pile up.
    void blockTickWhileBusyIsHeld()
    {
        const ReplyMargin margin(500);
        openAt(38400);
        sim->injectFault(SimFault::Late, 1, 60); // the first read is slow, within its time-out
        QVector<int> done;
        auto tick = [&](int id) {
            mc->readBlockAsync(40002, 4 + id, [&done, id](const ModCom::Result& r) {
                QVERIFY(r.ok());
                QCOMPARE(r.words.size(), 4 + id);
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
        QCOMPARE(log[1].countOrValue, 9); // the newest tick's block
        QVERIFY(!mc->CommBusy());
    }

    // A single request that comes while a block read is on the line waits
    // for it, letting window messages run, then goes; a tick during that wait
    // goes after it.
    void singleRequestWaitsItsTurn()
    {
        const ReplyMargin margin(500);
        openAt(38400);
        sim->injectFault(SimFault::Late, 1, 80);
        QStringList order;
        mc->readBlockAsync(40002, 12, [&](const ModCom::Result& r) {
            QVERIFY(r.ok());
            order << QStringLiteral("block1");
        });
        int beats = 0;
        QTimer heartbeat;
        connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
        heartbeat.start(10);
        QTimer::singleShot(20, mc.get(), [&] {
            mc->readBlockAsync(40010, 1, [&](const ModCom::Result& r) {
                QVERIFY(r.ok());
                order << QStringLiteral("block2");
            });
        });
        const ModCom::Result single = mc->ReadPLC(40001);
        QVERIFY(single.ok());
        order << QStringLiteral("single");
        QCOMPARE(int(single.word()), kTamselCode * 256 + 3);
        QVERIFY2(beats >= 4, "window messages must run during the wait");
        mc->waitWhileBusy();
        QVERIFY(!mc->CommBusy());
        QTRY_COMPARE(order.size(), 3);
        const auto log = sim->requests();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].reg, 40002);
        QCOMPARE(log[1].reg, 40001); // the single request went before the later tick
        QCOMPARE(log[2].reg, 40010);
    }

    // A block read that ends while a single request waits (and the other
    // way round) never lends the single request its outcome or its words:
    // each reports what became of itself.
    void eachRequestKeepsItsOutcome_data()
    {
        QTest::addColumn<bool>("singleFirst");
        QTest::newRow("silent single read, polled block answered during its wait") << true;
        QTest::newRow("silent polled block, single read answered after it") << false;
    }
    void eachRequestKeepsItsOutcome()
    {
        QFETCH(bool, singleFirst);
        openAt(38400);
        sim->injectFault(SimFault::Silence, mc->NumOfReadRetries); // every try of the first request
        ModCom::Result block;
        int calls = 0;
        auto tick = [&] {
            mc->readBlockAsync(40002, 12, [&](const ModCom::Result& r) {
                ++calls;
                block = r;
            });
        };
        if (singleFirst)
            QTimer::singleShot(20, mc.get(), tick); // a polling tick during the single read's wait
        else
            tick();
        const ModCom::Result single = mc->ReadPLC(40001);
        mc->waitWhileBusy();
        QTRY_COMPARE(calls, 1);
        QCOMPARE(single.outcome, singleFirst ? Outcome::Silent : Outcome::Ok);
        QCOMPARE(single.words.isEmpty(), singleFirst);
        QCOMPARE(block.outcome, singleFirst ? Outcome::Ok : Outcome::Silent);
        QCOMPARE(block.words.size(), singleFirst ? 12 : 0);
        const auto log = sim->requests();
        QCOMPARE(log.size(), mc->NumOfReadRetries + 1);
        QCOMPARE(log.first().reg, singleFirst ? 40001 : 40002);
        QCOMPARE(log.last().reg, singleFirst ? 40002 : 40001);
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
            mc->readBlockAsync(40002, 12, [&](const ModCom::Result& r) {
                ++calls;
                okSeen = r.ok();
            });
            QTRY_COMPARE(calls, 1);
            QVERIFY(!okSeen);
        } else if (during == QLatin1String("single")) {
            const ModCom::Result r = mc->ReadPLC(40001);
            QVERIFY(!r.ok());
            QVERIFY(r.words.isEmpty());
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
        const ModCom::Result again = mc->ReadPLC(40001);
        QVERIFY(again.ok());
        QCOMPARE(int(again.word()), kTamselCode * 256 + 3);
    }

    // Closing the port or destroying the ModCom with requests on the line.
    void closeWhileInFlight()
    {
        openAt(38400);
        sim->injectFault(SimFault::Silence, -1);
        int calls = 0;
        mc->readBlockAsync(40002, 12, [&](const ModCom::Result& r) {
            ++calls;
            QCOMPARE(r.outcome, Outcome::PortLost);
        });
        mc->readBlockAsync(40002, 12, [&](const ModCom::Result& r) { // held
            ++calls;
            QCOMPARE(r.outcome, Outcome::PortLost);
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
        QCOMPARE(mc->ReadPLC(40001).outcome, Outcome::PortLost);
    }

    void destroyWhileInFlight()
    {
        openAt(38400);
        sim->injectFault(SimFault::Silence, -1);
        auto* raw = mc.release();
        QPointer<ModCom> guard(raw);
        int calls = 0;
        raw->readBlockAsync(40002, 12, [&](const ModCom::Result&) { ++calls; });
        QTimer::singleShot(30, [raw] { delete raw; });
        const ModCom::Result gone = raw->ReadPLC(40001); // waits behind the block read
        QVERIFY(guard.isNull());
        QCOMPARE(gone.outcome, Outcome::PortLost);
        QTest::qWait(20);
        QCOMPARE(calls, 0); // dropped with its ModCom

        // A page that goes away from its own block read's completion.
        raw = new ModCom;
        guard = raw;
        raw->CommPort = 3;
        raw->Settings = QStringLiteral("38400,n,8,1");
        QVERIFY(raw->setPortOpen(true));
        sim->clearFaults();
        raw->readBlockAsync(40002, 12, [&](const ModCom::Result& r) {
            ++calls;
            QVERIFY(r.ok());
            delete raw;
        });
        raw->readBlockAsync(40002, 12, [&](const ModCom::Result&) { ++calls; }); // held
        QTRY_VERIFY(guard.isNull());
        QTest::qWait(20);
        QCOMPARE(calls, 1);
    }

    // Settings are taken afresh for each request: a new baud rate on an open
    // port reaches the line (the module only answers at its own rate).
    void settingsTakenPerRequest()
    {
        openAt(38400);
        QVERIFY(mc->ReadPLC(40001).ok());
        mc->Settings = QStringLiteral("9600,n,8,1");
        mc->NumOfReadRetries = 1;
        QVERIFY(!mc->ReadPLC(40001).ok());
        QCOMPARE(sim->requests().last().baud, 9600);
        sim->setBaud(9600);
        QVERIFY(mc->ReadPLC(40001).ok());
        mc->Address = 2; // nobody there
        QCOMPARE(mc->ReadPLC(40001).outcome, Outcome::Silent);
        mc->Address = 1;
        QVERIFY(mc->ReadPLC(40001).ok());
    }
};

QTEST_GUILESS_MAIN(TestModCom)
#include "test_modcom.moc"
