// The raw exchange: frames, the swapped CRC routines, the reply check with
// short, long and garbled replies, and one exchange over a scripted line.
#include "plugandplay.h"
#include "rtu.h"

#include <QIODevice>
#include <QQueue>
#include <QtTest>

using namespace kalvix;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
// The frame is taken by value, so the caller's bytes stay as they were and only the returned copy
// gains the two CRC bytes.
QByteArray withCrc(QByteArray f)
{
    rtu::appendCrc(f);
    return f;
}

// A line that answers each written frame with the next scripted reply.
class ScriptedLine : public QIODevice {
public:
    // Unbuffered, so QIODevice keeps no read-ahead of its own and `pending` is exactly what has
    // not been read yet.
    ScriptedLine() { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    // The base count is added because QIODevice may hold bytes of its own, for instance after a
    // peek or an unget.
    qint64 bytesAvailable() const override { return pending.size() + QIODevice::bytesAvailable(); }

    QByteArray written;
    QQueue<QByteArray> replies;
    QByteArray pending;

protected:
    // Hands out at most what is pending and returns 0 when there is nothing, so a silent line
    // looks like "no data yet" and not like an error. No readyRead signal is emitted.
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, pending.size());
        memcpy(data, pending.constData(), size_t(n));
        pending.remove(0, n);
        return n;
    }
    // One reply is released per write call, not per frame: a frame sent in two writes would use up
    // two replies. With the queue empty the bytes are still recorded and the line stays silent.
    qint64 writeData(const char* data, qint64 len) override
    {
        written.append(data, len);
        if (!replies.isEmpty())
            pending += replies.dequeue();
        return len;
    }
};

// Puts `reply` into the receive buffer and checks it as the answer to `pp`'s request.
int check(PlugAndPlay& pp, const QByteArray& reply) { return pp.RxMessageVB(pp.Values, pp.ExtractBufferRX(reply)); }

} // namespace

// QtTest runs each slot once per row of its `_data` partner. Every slot builds its own
// PlugAndPlay, so no request or result carries over between rows.
class TestPlugAndPlay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The wire address is the register number less 40001, so 40002 goes out as 0001. A reply to
    // function 03 takes 5 bytes plus two per value: 7 for one value, 27 for eleven. Refused
    // requests give length 0 and reply length 0.
    void frames_data()
    {
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("countOrValue");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("replyLength");
        QTest::newRow("03 read 40001") << 3 << 40001 << 1 << hex("010300000001840A") << 7;
        QTest::newRow("03 read 11") << 3 << 40002 << 11 << withCrc(hex("01030001000B")) << 27;
        QTest::newRow("06 write 40002=3") << 6 << 40002 << 3 << hex("010600010003980B") << 8;
        // A negative value goes out as its 16-bit two's complement, so -1 becomes FFFF.
        QTest::newRow("06 negative value") << 6 << 40002 << -1 << withCrc(hex("01060001FFFF")) << 8;
        QTest::newRow("110 record") << 110 << 40006 << 0 << withCrc(hex("016E0005")) << 20;
        QTest::newRow("03 count 0") << 3 << 40001 << 0 << QByteArray() << 0;
        QTest::newRow("03 count 12") << 3 << 40001 << 12 << QByteArray() << 0;
        QTest::newRow("register 40000") << 3 << 40000 << 1 << QByteArray() << 0;
        QTest::newRow("register 50000") << 6 << 50000 << 1 << QByteArray() << 0;
        QTest::newRow("function 16") << 16 << 40001 << 1 << QByteArray() << 0;
    }
    void frames()
    {
        QFETCH(int, function);
        QFETCH(int, reg);
        QFETCH(int, countOrValue);
        QFETCH(QByteArray, frame);
        QFETCH(int, replyLength);
        PlugAndPlay pp;
        pp.FunctionCode = quint8(function);
        pp.RegisterNumber = reg;
        // One column feeds both fields; the function code decides which of them ends up in the
        // frame.
        pp.ReadCount = countOrValue;
        pp.WriteValue = countOrValue;
        const auto sizes = pp.BuildRequestFrame();
        QCOMPARE(sizes.length, int(frame.size()));
        QCOMPARE(sizes.replyLength, replyLength);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(pp.BufferTX.data()), sizes.length), frame);

        ScriptedLine line;
        // A refused request must also fail to send and leave the line untouched, hence the
        // comparison with an empty `written`.
        QCOMPARE(pp.SendRequestFrame(line), !frame.isEmpty());
        QCOMPARE(line.written, frame);
    }

    // Both CRC routines give the CRC with its bytes swapped (the byte sent first on top).
    void crcRoutines()
    {
        PlugAndPlay pp;
        pp.RegisterNumber = 40001;
        // Building the frame fills BufferTX, which CalcCRC reads. The expected 0x840A is the 84 0A
        // that ends the first row of `frames_data`.
        QCOMPARE(pp.BuildRequestFrame().length, 8);
        QCOMPARE(pp.CalcCRC(0, 6), quint16(0x840A));
        std::array<quint8, PlugAndPlay::BufferSize> rx{};
        const QByteArray f = hex("010600010003");
        std::copy(f.cbegin(), f.cend(), rx.begin());
        QCOMPARE(PlugAndPlay::CalcCRC2(rx, 0, 6), quint16(0x980B));
        // Out-of-range indexes are clipped, never read past the buffer.
        QCOMPARE(PlugAndPlay::CalcCRC2(rx, 250, 9999), PlugAndPlay::CalcCRC2(rx, 250, 257));
        // An empty range leaves the CRC at its start value.
        QCOMPARE(PlugAndPlay::CalcCRC2(rx, -3, 0), quint16(0xFFFF));
        // Bit 0 drops out and a zero enters at the top, with no sign extension.
        QCOMPARE(PlugAndPlay::ShiftRightWord(0x8001), quint16(0x4000));
        QCOMPARE(PlugAndPlay::ShiftRightWord(0xFFFF), quint16(0x7FFF));
    }

    void replyCheck_data()
    {
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        // Nine bytes with the CRC. Both values have their top bit set, so a signed conversion
        // would show up as a negative number.
        const QByteArray good2 = withCrc(hex("010304ABCD8001"));
        QTest::newRow("good, 2 values") << 3 << 2 << good2 << int(RxAccepted);
        QTest::newRow("empty") << 3 << 2 << QByteArray() << int(RxBadLength);
        QTest::newRow("1 byte") << 3 << 2 << hex("01") << int(RxBadLength);
        QTest::newRow("4 bytes") << 3 << 2 << good2.first(4) << int(RxBadLength);
        // Without its CRC the frame is still long enough to be checked, so the last value, 80 01,
        // is taken for the CRC and does not match.
        QTest::newRow("cut short") << 3 << 2 << good2.first(7) << int(RxCrcError);
        // From here several rows carry a valid CRC over a wrong layout, so that the length rules
        // are what refuses them and not the checksum.
        QTest::newRow("byte count past the end") << 3 << 2 << withCrc(hex("0103FF0001")) << int(RxBadLength);
        QTest::newRow("byte count short of the end") << 3 << 2 << withCrc(hex("01030200010002")) << int(RxBadLength);
        QTest::newRow("more values than asked for") << 3 << 2 << withCrc(hex("010306000100020003")) << int(RxBadLength);
        QTest::newRow("12 values for 11 slots")
            << 3 << 11 << withCrc(hex("010318") + QByteArray(24, '\x01')) << int(RxBadLength);
        QTest::newRow("odd byte count") << 3 << 2 << withCrc(hex("0103030001FF")) << int(RxBadLength);
        QTest::newRow("trailing junk") << 3 << 2 << good2 + hex("5A") << int(RxCrcError);
        // A zero byte after a good frame keeps the CRC check happy (the CRC
        // over frame-less-one-byte then ends in 00): only the length catches it.
        QTest::newRow("trailing zero") << 3 << 2 << good2 + hex("00") << int(RxBadLength);
        QTest::newRow("garbled bit") << 3 << 2 << QByteArray(good2).replace(3, 1, hex("AA")) << int(RxCrcError);
        QTest::newRow("longer than the buffer") << 3 << 2 << withCrc(QByteArray(300, '\x01')) << int(RxBadLength);
        // Function 03 with its top bit set gives 83. These 5 bytes are not the 9 expected for two
        // values, yet the result is the wrong function: that is judged before the expected length.
        QTest::newRow("exception reply") << 3 << 2 << withCrc(hex("018302")) << int(RxWrongFunction);
        QTest::newRow("other function") << 3 << 2 << withCrc(hex("010404ABCD8001")) << int(RxWrongFunction);
        // The name starts at byte 4 and takes 8 bytes; maximum, minimum and address follow as
        // three words. With the CRC that makes 20 bytes.
        QTest::newRow("110 record") << 110 << 1
                                    << withCrc(hex("016E00") + hex("07") + QByteArray("TEMPSET1") + hex("03E8FF380012"))
                                    << int(RxAccepted);
        QTest::newRow("110 one byte short")
            << 110 << 1 << withCrc(hex("016E00") + hex("07") + QByteArray("TEMPSET1") + hex("03E8FF3800"))
            << int(RxBadLength);
        QTest::newRow("06 echo") << 6 << 1 << hex("010600010003980B") << int(RxAccepted);
        QTest::newRow("06 long") << 6 << 1 << withCrc(hex("01060001000300")) << int(RxBadLength);
    }
    void replyCheck()
    {
        QFETCH(int, function);
        QFETCH(int, count);
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        PlugAndPlay pp;
        pp.FunctionCode = quint8(function);
        pp.ReadCount = count;
        pp.RegisterNumber = 40002;
        // The check measures a reply against the request, so a row whose request was refused would
        // prove nothing.
        QVERIFY(pp.BuildRequestFrame().length > 0);
        // Received words are 0 to 65535, so -7 can't come from a reply and any slot written to is
        // noticed.
        pp.Values.fill(-7);
        const ParameterRecord before = pp.Parameter;

        QCOMPARE(check(pp, reply), result);

        if (result != RxAccepted) {
            // A refused reply changes nothing.
            QVERIFY(std::all_of(pp.Values.begin(), pp.Values.end(), [](int v) { return v == -7; }));
            QCOMPARE(pp.Parameter.name, before.name);
            return;
        }
        if (function == 3) {
            QCOMPARE(pp.Values[0], 0xABCD); // words are unsigned, high byte first
            QCOMPARE(pp.Values[1], 0x8001);
            QCOMPARE(pp.Values[2], -7); // nothing beyond the count asked for
        } else if (function == 110) {
            QCOMPARE(pp.Parameter.slaveAddress, quint8(1));
            QCOMPARE(pp.Parameter.function, quint8(110));
            QCOMPARE(pp.Parameter.parameterByte, quint8(7));
            QCOMPARE(pp.Parameter.name, QByteArray("TEMPSET1"));
            QCOMPARE(pp.Parameter.maximum, quint16(1000));
            // The minimum stays unsigned: FF38 reads as 65336, not -200.
            QCOMPARE(pp.Parameter.minimum, quint16(0xFF38));
            QCOMPARE(pp.Parameter.parameterAddress, quint16(0x12));
        }
    }

    // The length the caller passes is checked too, never trusted.
    void replyCheckRefusesLengthsOutsideTheBuffer()
    {
        PlugAndPlay pp;
        QCOMPARE(pp.RxMessageVB(pp.Values, -1), int(RxBadLength));
        QCOMPARE(pp.RxMessageVB(pp.Values, 258), int(RxBadLength));
        // The largest int would overflow if anything were added to it before the range check.
        QCOMPARE(pp.RxMessageVB(pp.Values, std::numeric_limits<int>::max()), int(RxBadLength));
    }

    void parameterRequestOverALine()
    {
        PlugAndPlay pp;
        ScriptedLine line;
        line.pending = hex("DEAD"); // stale input from before: discarded
        // Queued, not pending: it only arrives once the request is written, after the stale bytes
        // have been dropped.
        line.replies << withCrc(hex("0103020102"));
        int value = -1;
        QCOMPARE(pp.ReadParameterRequest(line, 4, 5, &value), int(RxAccepted));
        QCOMPARE(value, 0x0102);
        // Comparing everything written also shows that the request went out just once. It has to
        // come before the next requests, which append to the same record.
        QCOMPARE(line.written, withCrc(hex("010300040001"))); // 40005, one register

        // Silence: no result, value untouched.
        value = -1;
        // No reply is queued now, so the write is answered by nothing.
        QCOMPARE(pp.ReadParameterRequest(line, 0, 5, &value), int(RxNoReply));
        QCOMPARE(value, -1);

        // A garbled answer is refused.
        line.replies << hex("0103020102FFFF");
        QCOMPARE(pp.ReadParameterRequest(line, 0, 5, &value), int(RxCrcError));
        QCOMPARE(value, -1);
    }
};

// Needs no display, as it runs on a QCoreApplication. The moc include below is required because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestPlugAndPlay)
#include "test_plugandplay.moc"
