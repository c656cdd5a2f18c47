// Framing and CRC of the RTU master against known frames.
#include "rtu.h"

#include <QTest>

using namespace kalvix;

namespace {
// QByteArray::fromHex skips characters that are not hex digits, so a typo in a literal yields a
// different frame instead of an error.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
QByteArray withCrc(const char* text)
{
    // The CRC comes from the code under test, so rows built this way check the parsing only. The
    // CRC value itself is pinned by the literal constants in crcVectors.
    QByteArray f = hex(text);
    rtu::appendCrc(f);
    return f;
}
} // namespace

class TestRtu : public QObject {
    Q_OBJECT
private slots:
    void crcVectors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint16>("crc");
        QTest::newRow("check string") << QByteArray("123456789") << quint16(0x4B37);
        // The CRC is given as a number, while the wire carries its low byte first: 0x0A84 is sent
        // as 84 0A, the last two bytes of the first frame in requests().
        QTest::newRow("read 40001") << hex("010300000001") << quint16(0x0A84);
        QTest::newRow("write 40002=3") << hex("010600010003") << quint16(0x0B98);
        QTest::newRow("read 3 at 0x6B slave 17") << hex("1103006B0003") << quint16(0x8776);
        // With no bytes to work on, the CRC keeps its initial value.
        QTest::newRow("empty") << QByteArray() << quint16(0xFFFF);
    }
    void crcVectors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint16, crc);
        QCOMPARE(rtu::crc16(bytes), crc);
        QByteArray framed = bytes;
        rtu::appendCrc(framed);
        QCOMPARE(quint8(framed.at(framed.size() - 2)), quint8(crc & 0xFF)); // low byte first
        QCOMPARE(quint8(framed.at(framed.size() - 1)), quint8(crc >> 8));
        // For the empty row the frame is just the two CRC bytes, and the test leaves the verdict
        // on it open.
        QVERIFY(bytes.isEmpty() || rtu::crcOk(framed));
        // One flipped bit must break the check. Index 0 exists even in the empty row, where it is
        // the low CRC byte.
        framed[0] = char(framed[0] ^ 0x01);
        QVERIFY(!rtu::crcOk(framed));
    }

    void requests()
    {
        // Arguments are slave, zero-based register offset and count, so register 40001 is offset
        // 0. The write below takes the value in place of the count.
        QCOMPARE(rtu::readRequest(1, 0, 1), hex("010300000001840A"));
        QCOMPARE(rtu::writeRequest(1, 1, 3), hex("010600010003980B"));
        QCOMPARE(rtu::readRequest(0x11, 0x6B, 3), hex("1103006B00037687"));
        // Slave and function take one byte each, the payload two and the CRC two, which makes 6.
        QCOMPARE(rtu::buildRequest(1, 0x6E, hex("0005")).size(), 6);
        QVERIFY(rtu::crcOk(rtu::buildRequest(1, 0x6E, hex("0005"))));
    }

    // Feeding a reply one byte at a time: Incomplete until the last byte.
    void parseIncremental_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<QVector<quint16>>("words");
        const auto ok = int(rtu::Status::Ok), ex = int(rtu::Status::Exception), bad = int(rtu::Status::Bad);
        QTest::newRow("read one") << hex("0103020A057EE7") << 3 << 1 << 0 << ok << QVector<quint16>{0x0A05};
        // The words stay raw 16-bit patterns here: FFFF is expected as 0xFFFF, not as -1.
        QTest::newRow("read two signed") << withCrc("010304FFFF8000") << 3 << 2 << 0 << ok
                                         << QVector<quint16>{0xFFFF, 0x8000};
        QTest::newRow("write echo") << hex("010600010003980B") << 6 << 1 << 3 << ok << QVector<quint16>{3};
        // An exception reply sets the top bit of the function code (3 becomes 0x83) and is five
        // bytes long, however many registers were asked for.
        QTest::newRow("exception") << hex("018302C0F1") << 3 << 1 << 0 << ex << QVector<quint16>{};
        QTest::newRow("crc error") << hex("0103020A057EE8") << 3 << 1 << 0 << bad << QVector<quint16>{};
        // This row and the next two are refused on their header bytes, so they need no valid CRC.
        QTest::newRow("wrong slave") << hex("0203020A05") << 3 << 1 << 0 << bad << QVector<quint16>{};
        QTest::newRow("wrong function") << hex("01040200000000") << 3 << 1 << 0 << bad << QVector<quint16>{};
        QTest::newRow("wrong byte count") << hex("0103040000000000") << 3 << 1 << 0 << bad << QVector<quint16>{};
        // The frame is intact and its CRC is right; only the echoed 3 against the expected 4 makes
        // it bad.
        QTest::newRow("write wrong value echoed")
            << hex("010600010003980B") << 6 << 1 << 4 << bad << QVector<quint16>{};
        QTest::newRow("write exception") << withCrc("018601") << 6 << 1 << 3 << ex << QVector<quint16>{};
    }
    void parseIncremental()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, function);
        QFETCH(int, count);
        QFETCH(int, value);
        QFETCH(int, status);
        QFETCH(QVector<quint16>, words);
        // The offsets are fixed to match the rows: reads start at 0, writes go to 1. A read
        // ignores the value column and a write ignores the count column.
        const rtu::Expect expect =
            function == 3 ? rtu::Expect::read(1, 0, quint16(count)) : rtu::Expect::write(1, 1, quint16(value));
        rtu::Reply r;
        int i = 1;
        // Each pass hands over the whole prefix received so far, not just the new byte. If no
        // prefix is ever decided, the status is still Incomplete and the comparison below fails,
        // as no row expects that.
        for (; i <= reply.size(); ++i) {
            r = rtu::parseReply(expect, QByteArrayView(reply).first(i));
            if (r.status != rtu::Status::Incomplete)
                break;
        }
        QCOMPARE(int(r.status), status);
        if (status != int(rtu::Status::Bad)) {
            QCOMPARE(i, reply.size()); // decided exactly at the last byte
            QCOMPARE(r.length, reply.size());
            QCOMPARE(r.frame, reply);
        } else {
            // A bad frame may be refused before its last byte, so only the presence of a reason is
            // checked.
            QVERIFY(!r.why.isEmpty());
        }
        QCOMPARE(r.words, words);
        // Trailing bytes do not change the verdict on a complete frame.
        if (status == int(rtu::Status::Ok)) {
            const rtu::Reply r2 = rtu::parseReply(expect, reply + hex("0000"));
            QCOMPARE(int(r2.status), status);
            QCOMPARE(r2.length, reply.size());
        }
    }

    // A bad first byte is refused at once, without waiting for the rest.
    void badDecidedEarly()
    {
        QCOMPARE(int(rtu::parseReply(rtu::Expect::read(1, 0, 12), hex("02")).status), int(rtu::Status::Bad));
        QCOMPARE(int(rtu::parseReply(rtu::Expect::read(1, 0, 12), hex("0103")).status), int(rtu::Status::Incomplete));
        // Twelve registers need 24 data bytes, so a byte count of 2 already settles it.
        QCOMPARE(int(rtu::parseReply(rtu::Expect::read(1, 0, 12), hex("010302")).status), int(rtu::Status::Bad));
    }

    void timing_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("bits");
        QTest::addColumn<qint64>("gapUs");
        QTest::addColumn<qint64>("wire37Us");
        // The gap is 3.5 characters, rounded up to a whole microsecond: 3.5 * 10 bits / 2400 baud
        // = 14583.3, hence 14584. The wire time of 37 bytes rounds up too, from 154166.7 to
        // 154167.
        QTest::newRow("2400 8N1") << 2400 << 10 << qint64(14584) << qint64(154167);
        QTest::newRow("9600 8N1") << 9600 << 10 << qint64(3646) << qint64(38542);
        // A parity bit makes each character 11 bits long, which stretches both times.
        QTest::newRow("9600 8E1") << 9600 << 11 << qint64(4011) << qint64(42396);
        QTest::newRow("19200 8N1") << 19200 << 10 << qint64(1823) << qint64(19271);
        // Above 19200 baud the gap is a fixed 1750 us; 3.5 characters would be only about 911 us
        // here. The wire time still follows the baud rate.
        QTest::newRow("38400 8N1") << 38400 << 10 << qint64(1750) << qint64(9636);
        QTest::newRow("57600 8O1") << 57600 << 11 << qint64(1750) << qint64(7066);
    }
    void timing()
    {
        QFETCH(int, baud);
        QFETCH(int, bits);
        QFETCH(qint64, gapUs);
        QFETCH(qint64, wire37Us);
        QCOMPARE(rtu::interFrameGapUs(baud, bits), gapUs);
        QCOMPARE(rtu::wireTimeUs(37, baud, bits), wire37Us);
    }
};

QTEST_GUILESS_MAIN(TestRtu)
#include "test_rtu.moc"
