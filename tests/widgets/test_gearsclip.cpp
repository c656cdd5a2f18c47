/*
 * Checks the timing of a timed gears animation, the frames it paints, and the on and off states of
 * two kinds of lamp. The clip tests set a short duration and listen for the end signal while the
 * event loop runs, which tells one run, a replay and a halt apart. The painting and lamp tests
 * compare images or pixels and need no waiting.
 */
#include "gearsclip.h"
#include "lamp.h"
#include "state.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using namespace kalvix;

class TestGearsClip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadDoesNotPlay()
    {
        GearsClip clip;
        clip.setDuration(50);
        QSignalSpy end(&clip, &GearsClip::endOfStream);
        clip.load();
        QVERIFY(clip.isLoaded());
        QVERIFY(!clip.isPlaying());
        // wait() returns false when no signal comes. 150 ms is three times the clip's length, so a
        // clip started by load() would have ended by then.
        QVERIFY(!end.wait(150));
    }

    void endOfClipAfterOneRun()
    {
        GearsClip clip;
        clip.setDuration(100);
        clip.load();
        QSignalSpy end(&clip, &GearsClip::endOfStream);
        QElapsedTimer t;
        t.start();
        clip.play();
        QVERIFY(clip.isPlaying());
        QVERIFY(end.wait(2000));
        // The clock starts before play(), so an end signal before the full 100 ms shows up here.
        // The 2000 ms limit above only leaves room for a slow machine.
        QVERIFY(t.elapsed() >= 100);
        QCOMPARE(end.count(), 1);
        QVERIFY(!clip.isPlaying());
        QVERIFY(!end.wait(200)); // one run, one signal
    }

    // A page replays the clip at its end while it communicates, and Stop
    // halts it: after the halt no end-of-clip comes.
    void replayWhileCommunicatingThenHalt()
    {
        // StartComm is global and this class has no init(), so the test clears it itself.
        resetSharedState();
        GearsClip clip;
        clip.setDuration(60);
        connect(&clip, &GearsClip::endOfStream, &clip, [&clip] {
            if (shared().StartComm)
                clip.play();
        });
        QSignalSpy end(&clip, &GearsClip::endOfStream);
        shared().StartComm = true;
        clip.play();
        QTRY_VERIFY_WITH_TIMEOUT(end.count() >= 2, 3000);
        // The replay runs inside the end signal, so the clip is already playing again when the
        // second end has been counted.
        QVERIFY(clip.isPlaying());
        shared().StartComm = false;
        clip.halt();
        QVERIFY(!clip.isPlaying());
        QCOMPARE(clip.position(), 0.0);
        const int seen = end.count();
        // 200 ms is more than three runs of 60 ms, enough for a run still pending to show itself.
        QVERIFY(!end.wait(200));
        QCOMPARE(end.count(), seen);
    }

    void gearsTurn()
    {
        auto frame = [](qreal pos) {
            QImage img(65, 57, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            GearsClip::paintGears(p, QRectF(img.rect()), pos);
            return img;
        };
        const QImage start = frame(0), mid = frame(0.5), end = frame(1.0);
        QImage blank(65, 57, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(start != blank);
        // Both outer frames must differ from the middle one. They are not compared with each
        // other, so a clip that ends on its first picture passes too.
        QVERIFY(start != mid);
        QVERIFY(end != mid);
    }

    void lamps()
    {
        Lamp lamp;
        QVERIFY(!lamp.isOn());
        const QImage off = lamp.pixmap().toImage();
        lamp.setOn(true);
        QVERIFY(lamp.isOn());
        QCOMPARE(lamp.pixmap().toImage(), Lamp::picture(2).toImage());
        QVERIFY(lamp.pixmap().toImage() != off);

        LabelLamp overflow(QStringLiteral("Overflow"));
        QCOMPARE(labelLampColour(&overflow), QColor(64, 0, 0));
        overflow.setOn(true);
        QCOMPARE(labelLampColour(&overflow), QColor(255, 0, 0));
        overflow.show();
        QSignalSpy clicked(&overflow, &ClickableLabel::clicked);
        QTest::mouseClick(&overflow, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // Painted with that colour.
        QImage img(overflow.size(), QImage::Format_RGB32);
        overflow.render(&img);
        // A pixel near the corner is read to get the background and not a letter of the text.
        QCOMPARE(img.pixelColor(1, 1), QColor(255, 0, 0));
    }
};

QTEST_MAIN(TestGearsClip)
#include "test_gearsclip.moc"
