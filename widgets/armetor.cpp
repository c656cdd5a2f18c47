#include "armetor.h"

#include "ui.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace kalvix {

// The bar area: black.
class ARMetorArea : public QWidget {
public:
    explicit ARMetorArea(QWidget* meter) : QWidget(meter)
    {
        setObjectName(QStringLiteral("picMeter"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
    }
};

// The bar, anchored at the bar area's top-left corner: as wide as the
// computed (unrounded) width, filled with the fill colour, no border.
class ARMetorBar : public QWidget {
public:
    ARMetorBar(ARMetor* meter, QWidget* area) : QWidget(area), m_meter(meter)
    {
        setObjectName(QStringLiteral("shpMeter"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRectF(0, 0, m_meter->m_barWidth, height()), m_meter->m_fillColor);
    }

private:
    ARMetor* m_meter;
};

ARMetor::ARMetor(QWidget* parent) : QWidget(parent)
{
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblMessage"));
    m_caption->setAlignment(Qt::AlignCenter);
    // Clicks on the caption and the bar area reach the meter.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_area = new ARMetorArea(this);
    m_area->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bar = new ARMetorBar(this, m_area);
    setMinimumSize(8, 4);
    resize(sizeHint());
    layoutChildren();
    m_barWidth = m_area->width(); // full until the first percent set
    placeBar();
}

QSize ARMetor::sizeHint() const { return QSize(120, 17); }

QString ARMetor::caption() const { return m_caption->text(); }

void ARMetor::setCaption(const QString& text) { m_caption->setText(text); }

bool ARMetor::setPercent(int percent)
{
    if (percent > 100) {
        ui().message(kPercentMessage, MsgIcon::Critical);
        return false;
    }
    m_percent = percent;
    m_percentSet = true;
    updateMeter();
    return true;
}

void ARMetor::layoutChildren()
{
    // The caption at the top with no height; the bar area below it over the
    // whole meter.
    m_caption->setGeometry(0, 0, width(), 0);
    m_area->setGeometry(0, m_caption->height(), width(), height());
    placeBar();
}

void ARMetor::placeBar()
{
    // Whole pixels for the widget; the paint keeps the unrounded width.
    const int w = m_barWidth > 0 ? int(std::ceil(m_barWidth)) : 0;
    m_bar->setGeometry(0, 0, w, m_area->height());
    m_bar->setVisible(w > 0);
    m_bar->update();
}

void ARMetor::updateMeter()
{
    layoutChildren();
    m_barWidth = qreal(m_area->width()) * m_percent / 100.0;
    placeBar();
    Q_EMIT changed();
}

void ARMetor::setFillColor(const QColor& colour)
{
    m_fillColor = colour;
    m_bar->update();
}

int ARMetor::clampPercent(double value)
{
    if (std::isnan(value) || value <= 0)
        return 0;
    if (value >= 100)
        return 100;
    return int(std::lround(value));
}

void ARMetor::resizeEvent(QResizeEvent*)
{
    // The bar's width waits for the next percent set.
    layoutChildren();
    if (!m_percentSet) {
        m_barWidth = qreal(m_area->width()) * m_percent / 100.0;
        placeBar();
    }
}

void ARMetor::mousePressEvent(QMouseEvent* event)
{
    if (!m_click.press(event))
        QWidget::mousePressEvent(event);
}

void ARMetor::mouseReleaseEvent(QMouseEvent* event)
{
    bool clicked = false;
    if (!m_click.release(event, this, &clicked))
        QWidget::mouseReleaseEvent(event);
    else if (clicked)
        Q_EMIT this->clicked();
}

MeterLevel signedMeterLevel(int value, int fullScale)
{
    MeterLevel level;
    level.fill = value < 0 ? kMeterNegative : kMeterPositive;
    const qint64 magnitude = std::abs(static_cast<qint64>(value));
    if (fullScale <= 0 || magnitude > fullScale) {
        level.percent = 100;
        return level;
    }
    // Exact: quotient and remainder of |value| × 100 / fullScale.
    const qint64 n = magnitude * 100;
    qint64 q = n / fullScale;
    const qint64 twiceRest = 2 * (n % fullScale);
    if (twiceRest > fullScale || (twiceRest == fullScale && (q & 1)))
        ++q;
    level.percent = static_cast<int>(q);
    return level;
}

void showSignedLevel(ARMetor* meter, int value, int fullScale)
{
    if (!meter)
        return;
    const MeterLevel level = signedMeterLevel(value, fullScale);
    if (meter->fillColor() != level.fill)
        meter->setFillColor(level.fill);
    if (meter->percent() != level.percent)
        meter->setPercent(level.percent);
}

} // namespace kalvix
