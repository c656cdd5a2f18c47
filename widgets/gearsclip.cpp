#include "gearsclip.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace kalvix {

QPainterPath GearsClip::gearOutline(int teeth, qreal inner, qreal outer, qreal hole)
{
    QPainterPath path;
    const qreal step = 2 * std::numbers::pi / teeth;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = i * step;
        const qreal pts[4][2] = {
            {a, inner}, {a + step * 0.15, outer}, {a + step * 0.45, outer}, {a + step * 0.6, inner}};
        for (const auto& p : pts) {
            const QPointF pt(std::cos(p[0]) * p[1], std::sin(p[0]) * p[1]);
            if (path.elementCount() == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
    }
    path.closeSubpath();
    path.addEllipse(QPointF(0, 0), hole, hole);
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

namespace {

void drawGear(QPainter& p, QPointF centre, int teeth, qreal outer, qreal angleDeg, QColor colour)
{
    p.save();
    p.translate(centre);
    p.rotate(angleDeg);
    p.setPen(QPen(colour.darker(180), std::max<qreal>(1.0, outer / 20)));
    p.setBrush(colour);
    p.drawPath(GearsClip::gearOutline(teeth, outer * 0.78, outer, outer * 0.25));
    // A spoke mark makes the turning easy to see.
    p.setPen(QPen(colour.darker(200), std::max<qreal>(1.0, outer / 12)));
    p.drawLine(QPointF(outer * 0.3, 0), QPointF(outer * 0.65, 0));
    p.restore();
}

} // namespace

GearsClip::GearsClip(QWidget* parent) : QWidget(parent)
{
    m_frames.setInterval(kFrameMs);
    connect(&m_frames, &QTimer::timeout, this, &GearsClip::tick);
}

void GearsClip::setDuration(int ms) { m_durationMs = std::max(1, ms); }

qreal GearsClip::position() const { return m_position; }

void GearsClip::load()
{
    m_frames.stop();
    m_playing = false;
    m_loaded = true;
    m_position = 0;
    update();
}

void GearsClip::play()
{
    m_loaded = true;
    m_playing = true;
    m_position = 0;
    m_clock.start();
    m_frames.start();
    update();
}

void GearsClip::halt()
{
    m_frames.stop();
    m_playing = false;
    m_position = 0;
    update();
}

void GearsClip::tick()
{
    if (!m_playing)
        return;
    const qint64 ms = m_clock.elapsed();
    if (ms >= m_durationMs) {
        m_frames.stop();
        m_playing = false;
        m_position = 1;
        update();
        Q_EMIT endOfStream();
        return;
    }
    m_position = qreal(ms) / m_durationMs;
    update();
}

void GearsClip::paintGears(QPainter& p, const QRectF& r, qreal position)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Big gear (12 teeth) on the left, small gear (8 teeth) meshing on the
    // right. One run turns the big gear by 90 degrees, a whole number of
    // teeth on both, so replaying joins without a jump.
    const qreal big = std::min(r.width() / 2.95, r.height() / 2.7);
    const qreal small = big * 8.0 / 12.0;
    const qreal gap = (big + small) * 0.9; // centre distance
    const qreal dx = 0.8, dy = -0.6;       // from big to small
    const qreal w = big + gap * dx + small, h = big + gap * -dy + small;
    const QPointF c1(r.center().x() - w / 2 + big, r.center().y() + h / 2 - big);
    const QPointF c2(c1.x() + gap * dx, c1.y() + gap * dy);
    // At the start a tooth of the big gear points at the small gear and a
    // gap of the small gear faces it; then they turn at the teeth ratio.
    const qreal theta = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    const qreal a = position * 90.0;
    drawGear(p, c1, 12, big, a + theta - 9.0, QColor(150, 160, 175));
    drawGear(p, c2, 8, small, -a * 12.0 / 8.0 + theta + 144.0, QColor(200, 170, 60));
    p.restore();
}

void GearsClip::paintEvent(QPaintEvent*)
{
    if (!m_loaded)
        return;
    QPainter p(this);
    paintGears(p, QRectF(rect()), m_position);
}

} // namespace kalvix
