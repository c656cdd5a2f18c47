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
        QTest::addColumn<QString>("inputs");     // lamp of input 1..5, 1 = on
        QTest::addColumn<QString>("overflows");  // 1 = red
        QTest::newRow("0x011F") << 0x011F << "11111" << "10000";
        QTest::newRow("0x1F01") << 0x1F01 << "10000" << "11111";
        QTest::newRow("unused bits") << 0xE0E0 << "00000" << "00000";
        QTest::newRow("0x0A14") << 0x0A14 << "00101" << "01010";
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
        QCOMPARE(overflowColour(true), QColor(255, 0, 0));
        QCOMPARE(overflowColour(false), QColor(64, 0, 0));
    }

    void overflowClear()
    {
        QCOMPARE(clearOverflow(0x1F1F, 2), quint16(0x1B1F));
        QCOMPARE(clearOverflow(0x1F1F, 0), quint16(0x1E1F));
        QCOMPARE(clearOverflow(0x1F1F, 4), quint16(0x0F1F));
        QCOMPARE(clearOverflow(0x001F, 1), quint16(0x001F)); // nothing to clear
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
            QTest::newRow(qPrintable(QStringLiteral("13107x%1 at %2").arg(k).arg(20 * k)))
                << 13107 * k << 20 * k << -1;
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

    void flags()
    {
        FlagView a = decodeFlags(0x0008);
        QVERIFY(a.parity && !a.odd && !a.fast && !a.negate);
        FlagView b = decodeFlags(0x0010);
        QVERIFY(!b.parity && b.odd);
        FlagView c = decodeFlags(0x00BF);
        QVERIFY(c.fast && c.negate && c.autoreset && c.down && c.delay && c.parity && c.odd);
        QCOMPARE(withFlag(0x0001, FlagNegate, false), quint16(0x0000));
        QCOMPARE(withFlag(0x0001, FlagDown, true), quint16(0x0003));
        QCOMPARE(withFlag(0xFFFF, FlagFast, false), quint16(0xFF7F));
    }

    void baudAddress()
    {
        QCOMPARE(decodeBaudAddress(0x0305).address, 5);
        QCOMPARE(decodeBaudAddress(0x0305).baudCode, 3);
        QCOMPARE(decodeBaudAddress(0x0311).address, 17);
        QCOMPARE(decodeBaudAddress(0xF8FF).baudCode, 0); // bits 11..15 are not the code
        QCOMPARE(encodeBaudAddress(3, 5), quint16(0x0305));
        QCOMPARE(encodeBaudAddress(7, 255), quint16(0x07FF));
    }
};

QTEST_GUILESS_MAIN(TestTamselMap)
#include "test_tamselmap.moc"
