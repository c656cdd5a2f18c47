// The Ulvane page's word arithmetic, apart from any widget.
#include "ulvanewords.h"

#include <QtTest>

using namespace kalvix;
using namespace kalvix::ulvane;

// Checks free functions that pack settings into register words, unpack them and turn readings into
// display numbers. Nothing here needs a module or a page, and the tests share no state, so each
// can run alone. Where a test has a partner ending in _data, Qt Test calls that partner first and
// then runs the test once per row, fetching the columns by name.
class TestUlvaneWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The settings as declared: registers, EEPROM copies, file lines, the
    // bits the module defines and the counting modes' codes (one bit of the
    // high byte each, none for the first).
    void settingsDeclared()
    {
        const QList<WordDecl> words = settingWords();
        // A failed QCOMPARE leaves the function, so the indexing below never runs past a shorter
        // list.
        QCOMPARE(words.size(), 3);
        const struct {
            // Each EEPROM copy lies 64 above its register, e.g. 40020 + 64 = 40084.
            int reg, copy, line;
            quint16 bits;
        } expected[] = {{40020, 40084, 10, 0x3F1F}, {40021, 40085, 11, 0xFFFF}, {40019, 40083, 13, 0xFFFF}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(words[i].reg, expected[i].reg);
            QCOMPARE(words[i].eeprom(), expected[i].copy);
            QCOMPARE(words[i].filePosition, expected[i].line);
            QCOMPARE(words[i].definedBits(), expected[i].bits);
        }
        // The mode field must stay the last one declared in the first word. Shifted by 8, its
        // codes 1 to 16 become 0x0100 to 0x1000, all within 0x3F1F.
        const FieldDecl& modes = words[0].fields.last();
        QCOMPARE(modes.name, QStringLiteral("cbCombIngressi"));
        QCOMPARE(modes.shift, 8);
        QList<int> codes;
        for (const auto& item : modes.items)
            codes << item.first;
        QCOMPARE(codes, QList<int>({0, 1, 2, 4, 8, 16}));
    }

    void countingModeTextsAreExact()
    {
        // The comparison is exact, so uneven spacing and the trailing blank count too.
        QCOMPARE(countingModeTexts(),
                 QStringList({"inc. 9 - inc.10", "dec. 9 - inc.10", "inc.9 - dec.10", "dec.9 - dec.10",
                              "inc.9 - dec.9 ", "clock 9 -if  IN10 =0  INC. TOT.9"}));
    }

    void measureWords()
    {
        // Each byte holds the type in its high nibble and the input's list position plus one in
        // its low nibble; the first measurement takes the low byte. Here 0x13 and 0x0A give
        // 0x0A13.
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
        QTest::newRow("zero: no input") << 0x00 << -1 << 0;
        QTest::newRow("input 11") << 0x0B << 10 << 0;
        QTest::newRow("type 4") << 0x43 << 2 << 4;
        // Bit 7 is not shifted down with the type: 0x91 gives 1 from bits 4 to 6 plus 0x80, hence
        // 0x81, not 9.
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
        // The low word comes first.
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
        // 1000 / 65535 is 1.53 %, rounded to 2; larger values stop at 100.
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

    void numbersFromCaptions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "257" << true << qint64(257);
        QTest::newRow("negative") << "-3" << true << qint64(-3);
        QTest::newRow("comma") << "12,6" << true << qint64(13);
        // The comma is the decimal sign, and a tie goes to the even neighbour.
        QTest::newRow("half even") << "2,5" << true << qint64(2);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
    }
    void numbersFromCaptions()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(qint64, value);
        const auto n = roundedNumber(text);
        QCOMPARE(n.has_value(), numeric);
        if (numeric)
            QCOMPARE(*n, value);
        // 40000 exceeds 32767 and gives no value, while the lowest 16-bit number is still
        // accepted.
        QVERIFY(!int16Number(QStringLiteral("40000")));
        QCOMPARE(*int16Number(QStringLiteral("-32768")), -32768);
    }
};

QTEST_GUILESS_MAIN(TestUlvaneWords)
#include "test_ulvanewords.moc"
