#pragma once
// The activity clip of the model pages: two turning gears drawn by the
// program itself. load() sets the clip without playing it, play() runs it
// from the beginning, halt() stops it and rewinds. After one run (2 s
// unless setDuration() says otherwise) the clip stops and emits
// endOfStream(); a page that is still communicating plays it again from
// there. halt() emits nothing.

#include <QElapsedTimer>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

namespace kalvix {

class GearsClip : public QWidget {
    Q_OBJECT
public:
    explicit GearsClip(QWidget* parent = nullptr);

    static constexpr int kDefaultDurationMs = 2000;
    static constexpr int kFrameMs = 40;

    void setDuration(int ms);

    bool isLoaded() const { return m_loaded; }
    bool isPlaying() const { return m_playing; }
    // 0 at the start of the clip, 1 at its end.
    qreal position() const;

    // Draws the gears at a point of the clip (0..1) into a rectangle.
    static void paintGears(QPainter& painter, const QRectF& rect, qreal position);
    // A gear's outline centred on the origin: teeth between the radii inner
    // and outer, and a hole (the program's other gear pictures use it too).
    static QPainterPath gearOutline(int teeth, qreal inner, qreal outer, qreal hole);

    QSize sizeHint() const override { return QSize(65, 57); }

public Q_SLOTS:
    void load();
    void play();
    void halt();

Q_SIGNALS:
    void endOfStream();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    QTimer m_frames;
    QElapsedTimer m_clock;
    int m_durationMs = kDefaultDurationMs;
    bool m_loaded = false;
    bool m_playing = false;
    qreal m_position = 0;
};

} // namespace kalvix
