// The word helpers, DotToComma and Delay: no module needed.
#include "registers.h"

#include <QElapsedTimer>
#include <limits>
#include <QTimer>
#include <QtTest>

using namespace kalvix;

class TestWordOps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wordRoutines_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("expected");
        // The cast is for %X, which takes an unsigned value; -1 therefore shows as 0xFFFFFFFF in
        // the row name.
        auto row = [](const char* routine, int in, int out) {
            QTest::addRow("%s(0x%X)", routine, unsigned(in)) << QString::fromLatin1(routine) << in << out;
        };
        row("WordHighByte", 0x0A05, 10);
        row("WordHighByte", 0xFF00, 255);
        // Only the low 16 bits count, so -1 is taken as 0xFFFF and gives 255, not a negative
        // number.
        row("WordHighByte", -1, 255);
        row("WordHighByte", 0x1234, 0x12);
        row("WordHighByte", 0x7F1234, 0x12); // bits above 15 do not matter
        row("WordHighByte", 0x00FF, 0);
        row("ByteShiftRight4", 0x35, 3);
        // The low seven bits shift and bit 7 is put back: 0x10 >> 4 is 1, and with 0x80 that makes
        // 0x81. A plain shift would give 0x09.
        row("ByteShiftRight4", 0x90, 0x81); // bit 7 stays bit 7
        row("ByteShiftRight4", 0xF0, 0x87);
        row("ByteShiftRight4", 0x0F, 0);
        row("WordShiftLeft8", 0x12, 0x1200);
        // The same rule one size up: 0x0001 << 8 is 0x0100, plus the kept 0x8000. In the next row
        // bit 15 is set by the shift itself.
        row("WordShiftLeft8", 0x8001, 0x8100); // bit 15 stays bit 15
        row("WordShiftLeft8", 0xFF, 0xFF00);
        row("WordShiftLeft16", 1, 65536);
        // Bit 15 stays in place and only the low 15 bits move up. For 0x8001 that is 0x10000 plus
        // 0x8000, and even 0xFFFF stays within a positive int.
        row("WordShiftLeft16", 0x8000, 32768); // never negative
        row("WordShiftLeft16", 0x8001, 0x18000);
        row("WordShiftLeft16", 0xFFFF, 0x7FFF8000);
    }
    void wordRoutines()
    {
        QFETCH(QString, routine);
        QFETCH(int, input);
        QFETCH(int, expected);
        // A value no row expects, so a misspelt routine name fails instead of passing unnoticed.
        int got = -12345;
        if (routine == QLatin1String("WordHighByte"))
            got = WordHighByte(input);
        else if (routine == QLatin1String("ByteShiftRight4"))
            got = ByteShiftRight4(input);
        else if (routine == QLatin1String("WordShiftLeft8"))
            got = WordShiftLeft8(input);
        else if (routine == QLatin1String("WordShiftLeft16"))
            got = WordShiftLeft16(input);
        QCOMPARE(got, expected);
    }

    void dotToComma_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("1.5") << "1.5"
                             << "1,5";
        QTest::newRow("first point only") << "1.2.3"
                                          << "1,2.3";
        QTest::newRow("leading point") << ".5"
                                       << ",5";
        QTest::newRow("trailing point") << "5."
                                        << "5,";
        QTest::newRow("no point") << "12"
                                  << "12";
        QTest::newRow("comma kept") << "1,5"
                                    << "1,5";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dotToComma()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(DotToComma(in), out);
    }

    // Delay waits at least its time on a monotonic clock and lets no event run.
    void delayWaitsWithoutRunningEvents()
    {
        bool ran = false;
        // A zero timer is due as soon as events are processed, so if Delay ran the event loop even
        // once, the flag would be set.
        QTimer::singleShot(0, this, [&] { ran = true; });
        QElapsedTimer clock;
        clock.start();
        Delay(60);
        QVERIFY(clock.elapsed() >= 60);
        QVERIFY(!ran);
        QTRY_VERIFY(ran); // ...and it runs once the thread is free again
    }

    void delayOfNothingReturnsAtOnce_data()
    {
        QTest::addColumn<int>("ms");
        QTest::newRow("0") << 0;
        QTest::newRow("negative") << -5;
        // This value has no positive counterpart in an int, so negating it would overflow. Read as
        // unsigned it would mean a wait of weeks.
        QTest::newRow("most negative") << std::numeric_limits<int>::min();
    }
    void delayOfNothingReturnsAtOnce()
    {
        QFETCH(int, ms);
        QElapsedTimer clock;
        clock.start();
        Delay(ms);
        // Leaves some room for scheduling instead of demanding exactly 0 ms.
        QVERIFY(clock.elapsed() < 20);
    }
};

// Sets up a QCoreApplication without a GUI, which the timer test needs for its event loop.
QTEST_GUILESS_MAIN(TestWordOps)
#include "test_wordops.moc"
