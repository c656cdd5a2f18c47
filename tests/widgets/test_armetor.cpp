/*
 * Checks a percentage meter by setting values and reading back its percent, bar width, signal
 * count and the pixels it draws. A function ending in _data supplies rows, and QtTest calls the
 * test of the same name once per row, with a new meter built inside it. Where a message box may
 * come up, a ScriptedUserInterface is created before the meter is used, so the text is recorded
 * and nothing blocks. The spies are attached after any setup calls whose signals must not count.
 */
#include "armetor.h"
#include "scriptedui.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using namespace kalvix;

namespace {

// Columns of the middle row that show the fill colour.
int filledColumns(ARMetor& m, QColor fill)
{
    // Rendering into an image needs no visible window. Colours are compared exactly, so a blended
    // edge pixel or background left white gives -1, which no expected count matches.
    QImage img(m.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    m.render(&img);
    const int y = img.height() / 2;
    int n = 0;
    for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c == fill)
            ++n;
        else if (c != Qt::black)
            return -1; // neither bar nor bar area
    }
    return n;
}

} // namespace

class TestARMetor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesOutOfRange_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("101") << 101;
        QTest::newRow("int max") << std::numeric_limits<int>::max();
    }
    void refusesOutOfRange()
    {
        QFETCH(int, value);
        test::ScriptedUserInterface sui;
        ARMetor m;
        m.resize(200, 10);
        // A level is set first so that the refused value has something to leave alone: 40% of 200
        // pixels is the 80.0 checked below.
        QVERIFY(m.setPercent(40));
        QSignalSpy changed(&m, &ARMetor::changed);
        QVERIFY(!m.setPercent(value));
        QCOMPARE(m.percent(), 40);
        QCOMPARE(m.barWidth(), 80.0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(sui.messageTexts(), QStringList{QStringLiteral("Percent must be between 0 and 100.")});
        QCOMPARE(sui.messages.first().title, QStringLiteral("Kalvix"));
    }

    void paintsFillProportion_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("columns");
        // The range check is one-sided: a negative percent is stored and signalled but draws no
        // bar, while a value above 100 is refused.
        QTest::newRow("int min: taken, no bar") << std::numeric_limits<int>::min() << 0;
        QTest::newRow("-1: taken, no bar") << -1 << 0;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("25") << 25 << 50;
        QTest::newRow("50") << 50 << 100;
        QTest::newRow("100") << 100 << 200;
    }
    void paintsFillProportion()
    {
        QFETCH(int, percent);
        QFETCH(int, columns);
        test::ScriptedUserInterface sui;
        ARMetor m;
        m.resize(200, 12);
        QSignalSpy changed(&m, &ARMetor::changed);
        QVERIFY(m.setPercent(percent));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m.percent(), percent);
        QCOMPARE(filledColumns(m, QColor(255, 0, 0)), columns);
        // The bar is its own element inside the bar area.
        auto* bar = m.findChild<QWidget*>(QStringLiteral("picMeter"))->findChild<QWidget*>(QStringLiteral("shpMeter"));
        QVERIFY(bar);
        // The meter is never shown here, so isVisible() would be false for the bar in all rows;
        // isVisibleTo() tells whether it would appear along with the meter. A hidden bar is
        // compared as an empty rectangle.
        QCOMPARE(bar->isVisibleTo(&m) ? bar->geometry() : QRect(), columns ? QRect(0, 0, columns, 12) : QRect());
        QVERIFY(sui.messages.isEmpty());
    }

    void fullUntilFirstSetAndColours()
    {
        ARMetor m;
        m.resize(100, 10);
        QCOMPARE(m.percent(), 100);
        QCOMPARE(filledColumns(m, QColor(255, 0, 0)), 100);

        QSignalSpy changed(&m, &ARMetor::changed);
        m.setPercent(30);
        m.setFillColor(QColor(0, 128, 255));
        QCOMPARE(filledColumns(m, QColor(0, 128, 255)), 30);
        m.setBackColor(QColor(1, 2, 3)); // kept, draws nothing
        QCOMPARE(m.backColor(), QColor(1, 2, 3));
        QCOMPARE(filledColumns(m, QColor(0, 128, 255)), 30);
        // The one signal is from setPercent(30); neither colour setter may add another.
        QCOMPARE(changed.count(), 1);
    }

    void resizeKeepsBarUntilNextSet()
    {
        ARMetor m;
        m.resize(100, 10);
        m.setPercent(50);
        m.show();
        m.resize(300, 10);
        QTRY_COMPARE(m.findChild<QWidget*>(QStringLiteral("picMeter"))->width(), 300);
        // The bar width is worked out when a percent is set, not on resize: 50% of 100 stays 50.0
        // at width 300. Setting the same 50 again must recompute it to 150.0, so an equal value
        // may not be skipped.
        QCOMPARE(m.barWidth(), 50.0);
        m.setPercent(50);
        QCOMPARE(m.barWidth(), 150.0);
        QCOMPARE(filledColumns(m, QColor(255, 0, 0)), 150);
    }

    void clickOnBarOrCaption()
    {
        ARMetor m;
        m.setCaption(QStringLiteral("BargDIN1"));
        m.resize(100, 10);
        m.show();
        QSignalSpy clicked(&m, &ARMetor::clicked);
        QTest::mouseClick(&m, Qt::LeftButton, {}, QPoint(10, 5));
        QTest::mouseClick(&m, Qt::LeftButton, {}, QPoint(90, 5));
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(m.caption(), QStringLiteral("BargDIN1"));
    }

    void clampPercent_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<int>("out");
        QTest::newRow("below") << -12.0 << 0;
        QTest::newRow("above") << 250.0 << 100;
        QTest::newRow("round") << 49.6 << 50;
        // NaN is neither below 0 nor above 100, so a plain range check would pass it on to the
        // conversion to int; it has to come out as 0.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << 100;
    }
    void clampPercent()
    {
        QFETCH(double, in);
        QFETCH(int, out);
        QCOMPARE(ARMetor::clampPercent(in), out);
    }

    // The signed meter of the analog pages: level by |value| against the full
    // scale, halves to even, 100 beyond it; red below 0, light blue else.
    void signedLevel_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("red");
        QTest::newRow("-5000") << -5000 << 50 << true;
        QTest::newRow("5000") << 5000 << 50 << false;
        QTest::newRow("-12000 beyond") << -12000 << 100 << true;
        QTest::newRow("12000 beyond") << 12000 << 100 << false;
        // Against a full scale of 10000, 50 is 0.5% and goes to 0, 150 is 1.5% and goes to 2, and
        // 250 is 2.5% and also goes to 2. 151 is 1.51%, not a half, and rounds up.
        QTest::newRow("50 half to 0") << 50 << 0 << false;
        QTest::newRow("150 half to 2") << 150 << 2 << false;
        QTest::newRow("250 half to 2") << 250 << 2 << false;
        QTest::newRow("151") << 151 << 2 << false;
        QTest::newRow("10000") << 10000 << 100 << false;
        QTest::newRow("-32768") << -32768 << 100 << true;
    }
    void signedLevel()
    {
        QFETCH(int, value);
        QFETCH(int, percent);
        QFETCH(bool, red);
        const MeterLevel level = signedMeterLevel(value, 10000);
        QCOMPARE(level.percent, percent);
        QCOMPARE(level.fill, red ? QColor(255, 0, 0) : QColor(128, 128, 255));
    }

    // The colour follows the sign even when the level stays.
    void signedLevelColourFollowsSign()
    {
        ARMetor m;
        showSignedLevel(&m, 5000, 10000);
        QCOMPARE(m.percent(), 50);
        QCOMPARE(m.fillColor(), QColor(128, 128, 255));
        QSignalSpy changed(&m, &ARMetor::changed);
        showSignedLevel(&m, -5000, 10000);
        QCOMPARE(m.percent(), 50);
        QCOMPARE(m.fillColor(), QColor(255, 0, 0));
        QCOMPARE(changed.count(), 0); // the level was not set again
    }
};

QTEST_MAIN(TestARMetor)
#include "test_armetor.moc"
