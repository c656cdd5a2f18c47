// The step rule alone: tables of line events in microseconds, no port and
// no clock. Each row is what a run of reads met on the line; the verdict is
// whether the words it took may be used as the module's.
#include "linestep.h"
#include "rtu.h"

#include <QTest>

using namespace kalvix;

namespace {

constexpr qint64 kMs = 1000;
constexpr LineStep::Timing kTiming{110 * kMs, 220 * kMs}; // 9600 baud, margin 100 ms
const rtu::Expect kRead = rtu::Expect::read(1, 1, 1);

QByteArray replyFrame(quint16 word, quint8 slave = 1)
{
    QByteArray f;
    f.append(char(slave));
    f.append(char(3));
    f.append(char(2));
    f.append(char(word >> 8));
    f.append(char(word & 0xFF));
    rtu::appendCrc(f);
    return f;
}

// One event of a row.
struct Event {
    enum Kind {
        Send,       // a try goes out
        Answer,     // the waiting try takes a reply
        Unanswered, // its time-out runs out
        Garbled,    // a bad frame came for it
        Other,      // the slave's reply to another request came for it
        Hear,       // bytes no try takes
        Skip,       // 0x00 skipped ahead of a reply
        End,        // the request ends (answered by its last try, or not)
        EndFailed,
    } kind;
    qint64 atUs = 0;
    QByteArray bytes = {};
};

// Plays a row on a fresh line; the request's tries are counted as they go.
struct Player {
    LineStep line;
    int triesSent = 0;
    int triesFailed = 0;
    qint64 lastSentUs = 0;

    void play(const QList<Event>& events)
    {
        line.opened(0, kTiming);
        for (const Event& e : events) {
            switch (e.kind) {
            case Event::Send:
                ++triesSent;
                lastSentUs = e.atUs;
                line.sent(e.atUs, e.atUs + 9 * kMs, kRead, kTiming);
                break;
            case Event::Answer:
                line.heardReply(e.atUs);
                line.tryEnded(LineStep::TryEnd::Answered, triesSent == 1);
                break;
            case Event::Unanswered:
                ++triesFailed;
                line.tryEnded(LineStep::TryEnd::Unanswered, triesSent == 1);
                break;
            case Event::Garbled:
                ++triesFailed;
                line.heardReply(e.atUs);
                line.tryEnded(LineStep::TryEnd::Garbled, triesSent == 1);
                break;
            case Event::Other:
                ++triesFailed;
                line.heardReply(e.atUs);
                line.tryEnded(LineStep::TryEnd::OtherRequest, triesSent == 1);
                break;
            case Event::Hear:
                line.heard(e.atUs, e.bytes, false);
                break;
            case Event::Skip:
                line.skippedNoise(int(e.bytes.size()));
                break;
            case Event::End:
            case Event::EndFailed: {
                const bool answered = e.kind == Event::End;
                line.requestEnded(kRead, kTiming, triesSent, triesFailed, answered, answered);
                triesSent = 0;
                triesFailed = 0;
                break;
            }
            }
        }
    }
};

// A read answered 10 ms after its try, from `at`.
QList<Event> cleanRead(qint64 at)
{
    return {{Event::Send, at}, {Event::Answer, at + 10 * kMs}, {Event::End, at + 10 * kMs}};
}

} // namespace

class TestLineStep : public QObject {
    Q_OBJECT
private slots:
    // Whether a run that met these events kept step, asked once a late
    // reply of its last try can no longer come.
    void runVerdict_data()
    {
        QTest::addColumn<QList<Event>>("events");
        QTest::addColumn<int>("verdict");
        const QByteArray dup = replyFrame(0x0203);
        const QByteArray zero(1, '\0');
        const int kept = int(LineStep::Verdict::Kept);
        const int slipped = int(LineStep::Verdict::Slipped);

        QTest::newRow("two clean reads") << cleanRead(0) + cleanRead(20 * kMs) << kept;
        // The second read's first try goes unanswered and its retry takes
        // the first read's duplicate, or its own late reply: nothing tells.
        QTest::newRow("duplicate, then an unanswered try")
            << cleanRead(0)
                   + QList<Event>{{Event::Send, 20 * kMs},
                                  {Event::Unanswered, 130 * kMs},
                                  {Event::Send, 135 * kMs},
                                  {Event::Answer, 140 * kMs},
                                  {Event::End, 140 * kMs},
                                  // its own reply, then: an owed late reply
                                  {Event::Hear, 160 * kMs, replyFrame(7)}}
            << slipped;
        QTest::newRow("duplicate, then a CRC-bad try") << cleanRead(0)
                                                              + QList<Event>{{Event::Send, 20 * kMs},
                                                                             {Event::Garbled, 30 * kMs},
                                                                             {Event::Send, 40 * kMs},
                                                                             {Event::Answer, 90 * kMs},
                                                                             {Event::End, 90 * kMs}}
                                                       << slipped;
        QTest::newRow("duplicate, then another slave's frame") << cleanRead(0)
                                                                      + QList<Event>{{Event::Send, 20 * kMs},
                                                                                     {Event::Garbled, 30 * kMs},
                                                                                     {Event::Send, 40 * kMs},
                                                                                     {Event::Answer, 45 * kMs},
                                                                                     {Event::End, 45 * kMs}}
                                                               << slipped;
        QTest::newRow("duplicate taken, own reply very late")
            << cleanRead(0) + cleanRead(20 * kMs) + QList<Event>{{Event::Hear, 200 * kMs, replyFrame(7)}} << slipped;
        QTest::newRow("the slave's reply to another request") << cleanRead(0)
                                                                     + QList<Event>{{Event::Send, 20 * kMs},
                                                                                    {Event::Other, 25 * kMs},
                                                                                    {Event::Send, 30 * kMs},
                                                                                    {Event::Answer, 40 * kMs},
                                                                                    {Event::End, 40 * kMs}}
                                                              << slipped;
        QTest::newRow("a frame while no try waits")
            << cleanRead(0) + QList<Event>{{Event::Hear, 15 * kMs, dup}} << slipped;
        QTest::newRow("a frame cut in two")
            << cleanRead(0) + QList<Event>{{Event::Hear, 15 * kMs, dup.left(3)}, {Event::Hear, 16 * kMs, dup.mid(3)}}
            << slipped;
        QTest::newRow("a frame after noise")
            << cleanRead(0) + QList<Event>{{Event::Hear, 15 * kMs, zero + dup}} << slipped;
        // A transceiver's 0x00 as it turns round is no reply.
        QTest::newRow("0x00 after every reply")
            << cleanRead(0) + QList<Event>{{Event::Hear, 10 * kMs, zero}} + cleanRead(20 * kMs)
                   + QList<Event>{{Event::Hear, 30 * kMs, zero}}
            << kept;
        QTest::newRow("0x00 3 ms after every reply")
            << cleanRead(0) + QList<Event>{{Event::Hear, 13 * kMs, zero}} + cleanRead(20 * kMs)
                   + QList<Event>{{Event::Hear, 33 * kMs, zero}}
            << kept;
        QTest::newRow("0x00 before every reply")
            << QList<Event>{{Event::Send, 0},          {Event::Skip, 9 * kMs, zero}, {Event::Answer, 10 * kMs},
                            {Event::End, 10 * kMs},    {Event::Send, 20 * kMs},      {Event::Skip, 29 * kMs, zero},
                            {Event::Answer, 30 * kMs}, {Event::End, 30 * kMs}}
            << kept;
        QTest::newRow("a CRC-bad run") << cleanRead(0) + QList<Event>{{Event::Hear, 15 * kMs, dup.left(5) + "\x12\x34"}}
                                       << kept;
        QTest::newRow("another slave's frame")
            << cleanRead(0) + QList<Event>{{Event::Hear, 15 * kMs, replyFrame(5, 9)}} << kept;
        QTest::newRow("a lone byte like the slave's address")
            << cleanRead(0) + QList<Event>{{Event::Hear, 15 * kMs, QByteArray(1, '\1')}} << kept;
    }
    void runVerdict()
    {
        QFETCH(QList<Event>, events);
        QFETCH(int, verdict);
        Player p;
        const quint64 mark = p.line.mark();
        p.play(events);
        const qint64 settle = p.line.settleUs();
        QCOMPARE(settle, p.lastSentUs + kTiming.windowUs);
        // Until then a late reply of the last try may still come.
        if (verdict == int(LineStep::Verdict::Kept))
            QCOMPARE(p.line.verdict(mark, settle, settle - 1), LineStep::Verdict::Pending);
        const qint64 listened = std::max(settle, p.line.listenUntilUs());
        QCOMPARE(int(p.line.verdict(mark, settle, listened)), verdict);
    }

    // When the next request may go: a gap after the last byte heard; a
    // whole late window after a request whose try went unanswered; noise
    // restarts the wait, it does not fail anything.
    void nextRequestWaits_data()
    {
        QTest::addColumn<QList<Event>>("events");
        QTest::addColumn<qint64>("due");
        const qint64 gap = 4 * kMs;
        QTest::newRow("after a clean read") << cleanRead(0) << 10 * kMs + gap;
        QTest::newRow("after noise") << cleanRead(0) + QList<Event>{{Event::Hear, 13 * kMs, QByteArray(1, '\0')}}
                                     << 13 * kMs + gap;
        QTest::newRow("after an unanswered request")
            << QList<Event>{{Event::Send, 0}, {Event::Unanswered, 110 * kMs}, {Event::EndFailed, 110 * kMs}}
            << 9 * kMs + kTiming.windowUs;
        QTest::newRow("its late reply restarts the window") << QList<Event>{{Event::Send, 0},
                                                                            {Event::Unanswered, 110 * kMs},
                                                                            {Event::EndFailed, 110 * kMs},
                                                                            {Event::Hear, 150 * kMs, replyFrame(1)}}
                                                            << 150 * kMs + kTiming.windowUs;
    }
    void nextRequestWaits()
    {
        QFETCH(QList<Event>, events);
        QFETCH(qint64, due);
        Player p;
        p.play(events);
        QCOMPARE(p.line.dueUs(true, 4 * kMs), due);
    }

    // Noise is counted for the log and is no slip.
    void noiseIsCounted()
    {
        Player p;
        p.play(cleanRead(0) + QList<Event>{{Event::Hear, 15 * kMs, QByteArray(3, '\0')}} + cleanRead(20 * kMs));
        QCOMPARE(p.line.noiseBytes(), quint64(3));
        QCOMPARE(p.line.slips(), quint64(0));
    }
};

QTEST_APPLESS_MAIN(TestLineStep)
#include "test_linestep.moc"
