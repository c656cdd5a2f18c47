// The Ulvane page's word arithmetic, apart from any widget.
#include "ulvanewords.h"

#include <QtTest>

using namespace kalvix;
using namespace kalvix::ulvane;

class TestUlvaneWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countingModes_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("item");
        QTest::newRow("none") << 0x0018 << 0;
        QTest::newRow("dec9") << 0x0118 << 1;
        QTest::newRow("dec10") << 0x0219 << 2;
        QTest::newRow("dec both") << 0x0400 << 3;
        QTest::newRow("inc dec 9") << 0x0800 << 4;
        QTest::newRow("clock") << 0x1000 << 5;
        QTest::newRow("two bits") << 0x0300 << -1;
        QTest::newRow("bit 15") << 0x8000 << -1;
        QTest::newRow("bit 13") << 0x2000 << -1;
    }
    void countingModes()
    {
        QFETCH(int, word);
        QFETCH(int, item);
        QCOMPARE(countingModeItem(word), item);
        if (item >= 0)
            QCOMPARE(countingModeBits(item), word & 0xFF00);
    }

    void countingModeTextsAreExact()
    {
        QCOMPARE(countingModeTexts(),
                 QStringList({"inc. 9 - inc.10", "dec. 9 - inc.10", "inc.9 - dec.10",
                              "dec.9 - dec.10", "inc.9 - dec.9 ",
                              "clock 9 -if  IN10 =0  INC. TOT.9"}));
    }

    void flagWordFromControls()
    {
        FlagControls c;
        QCOMPARE(flagWord(c), 0);
        c.negate = true;
        c.parity = true;
        c.odd = true;
        c.countingItem = 2;
        QCOMPARE(flagWord(c), 0x0219);
        c.countingItem = -1; // no selection: no mode bit
        QCOMPARE(flagWord(c), 0x0019);
        c = {};
        c.odd = true; // odd counts whether or not parity is on
        QCOMPARE(flagWord(c), 0x0010);
    }

    void measureWords()
    {
        QCOMPARE(measureWord(2, 1, 9, 0), 0x0A13);
        QCOMPARE(measureWord(0, 0, 0, 0), 0x0101);
        QCOMPARE(measureWord(7, 3, 0, 2), 0x2138);
    }

    void measureBytesDecode_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("type");
        QTest::newRow("0x12") << 0x12 << 1 << 1;
        QTest::newRow("0x39") << 0x39 << 8 << 3;
        QTest::newRow("zero") << 0x00 << 0 << 0;
        QTest::newRow("input 11") << 0x0B << 10 << 0;
        QTest::newRow("type 4") << 0x43 << 2 << 4;
        QTest::newRow("bit 7") << 0x91 << 0 << 0x81;
    }
    void measureBytesDecode()
    {
        QFETCH(int, byte);
        QFETCH(int, input);
        QFETCH(int, type);
        const auto s = decodeMeasureByte(byte);
        QCOMPARE(s.inputItem, input);
        QCOMPARE(s.typeItem, type);
    }

    void counters32AreUnsigned()
    {
        QCOMPARE(counter32(0, 1), 65536u);
        QCOMPARE(counter32(32768, 0), 32768u);
        QCOMPARE(counter32(0, 0x8000), 2147483648u);
        QCOMPARE(counter32(0xFFFF, 0xFFFF), 4294967295u);
    }

    void meterShares_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("percent");
        QTest::newRow("full") << 65535.0 << 100;
        QTest::newRow("half") << 32768.0 << 50;
        QTest::newRow("1000") << 1000.0 << 2;
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("65536") << 65536.0 << 100;
        QTest::newRow("huge") << 4294967295.0 << 100;
    }
    void meterShares()
    {
        QFETCH(double, value);
        QFETCH(int, percent);
        QCOMPARE(meterPercent(value), percent);
    }

    void baudAddressWords()
    {
        QCOMPARE(commWordBaud(0x0105), 1);
        QCOMPARE(commWordAddress(0x0105), 5);
        QCOMPARE(commWordBaud(0x0701), 7); // the whole high byte, not bits 8..10
        QCOMPARE(commWordBaud(0x1101), 0x11);
        QCOMPARE(commWord(1, 1), 257);
    }

    void numbersFromCaptions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "257" << true << qint64(257);
        QTest::newRow("negative") << "-3" << true << qint64(-3);
        QTest::newRow("comma") << "12,6" << true << qint64(13);
        QTest::newRow("half even") << "2,5" << true << qint64(2);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
    }
    void numbersFromCaptions()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(qint64, value);
        const auto n = wholeNumber(text);
        QCOMPARE(n.has_value(), numeric);
        if (numeric)
            QCOMPARE(*n, value);
        QVERIFY(!int16Number(QStringLiteral("40000")));
        QCOMPARE(*int16Number(QStringLiteral("-32768")), -32768);
    }
};

QTEST_GUILESS_MAIN(TestUlvaneWords)
#include "test_ulvanewords.moc"
