// The Tamsel page's word-to-display rules, on their own.
#include "tamselmap.h"

#include <QtTest>

using namespace kalvix::tamsel;

class TestTamselMap : public QObject {
    Q_OBJECT
private slots:
    void statusWord_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("inputs");    // lamp of input 1..5, 1 = on
        QTest::addColumn<QString>("overflows"); // 1 = red
        QTest::newRow("0x011F") << 0x011F << "11111"
                                << "10000";
        QTest::newRow("0x1F01") << 0x1F01 << "10000"
                                << "11111";
        QTest::newRow("unused bits") << 0xE0E0 << "00000"
                                     << "00000";
        QTest::newRow("0x0A14") << 0x0A14 << "00101"
                                << "01010";
    }
    void statusWord()
    {
        QFETCH(int, status);
        QFETCH(QString, inputs);
        QFETCH(QString, overflows);
        QString in, ov;
        for (int i = 0; i < kInputs; ++i) {
            in += inputOn(status, i) ? '1' : '0';
            ov += overflowOn(status, i) ? '1' : '0';
        }
        QCOMPARE(in, inputs);
        QCOMPARE(ov, overflows);
    }

    void meter_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("expected"); // -1: meter left alone
        QTest::newRow("full") << 65535 << 0 << 100;
        QTest::newRow("half") << 32768 << 100 << 50;
        QTest::newRow("zero") << 0 << 37 << 0;
        QTest::newRow("zero at 0") << 0 << 0 << -1;
        for (int k = 1; k <= 5; ++k)
            QTest::newRow(qPrintable(QStringLiteral("13107x%1 at %2").arg(k).arg(20 * k))) << 13107 * k << 20 * k << -1;
        // 32768 gives 50.0008: not equal to 50, so it is set at every tick.
        QTest::newRow("half again") << 32768 << 50 << 50;
        QTest::newRow("13108 at 20") << 13108 << 20 << 20;
    }
    void meter()
    {
        QFETCH(int, counter);
        QFETCH(int, current);
        QFETCH(int, expected);
        QCOMPARE(meterUpdate(quint16(counter), current), expected);
    }

    // The settings as declared: registers, EEPROM copies, file places and
    // the bits a word holds (a file's word with others is refused). The
    // flag word is whole: bit 6 and the high byte, which no control shows,
    // are kept with it.
    void settingsDeclared()
    {
        const QList<kalvix::WordDecl> words = settingWords();
        QCOMPARE(words.size(), 3);
        const struct {
            int reg, copy, file;
            quint16 bits;
        } expected[] = {{RegFilter, RegFilterEE, 1, 0xFFFF},
                        {RegFlags, RegFlagsEE, 2, 0xFFFF},
                        {RegBaudAddr, RegBaudAddrEE, 3, 0x07FF}}; // address, baud code in bits 8..10
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(words[i].reg, expected[i].reg);
            QCOMPARE(words[i].eeprom(), expected[i].copy);
            QCOMPARE(words[i].filePosition, expected[i].file);
            QCOMPARE(words[i].definedBits(), expected[i].bits);
        }
    }
};

QTEST_GUILESS_MAIN(TestTamselMap)
#include "test_tamselmap.moc"
