/*
 * Provides a label that reports clicks and two on/off lamps built on it, one a drawn disc and one
 * a text label with a coloured background. Mouse events pass through a click tracker, and
 * clicked() is emitted when a left press is released over the label. Lamp swaps its pixmap when
 * the state changes, while LabelLamp recolours itself through setLabelLamp(), which also works on
 * a plain QLabel.
 */
#include "lamp.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

namespace kalvix {

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {}

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (!m_click.press(event))
        QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // This local hides the signal of the same name, hence this->clicked() below. A release outside
    // the label is taken but emits nothing.
    bool clicked = false;
    if (!m_click.release(event, this, &clicked))
        QLabel::mouseReleaseEvent(event);
    else if (clicked)
        Q_EMIT this->clicked();
}

Lamp::Lamp(QWidget* parent, Colour colour, int diameter)
    : ClickableLabel(parent), m_colour(colour), m_diameter(diameter)
{
    setAlignment(Qt::AlignCenter);
    setPixmap(picture(1, m_colour, m_diameter));
}

void Lamp::setOn(bool on)
{
    // Avoids painting a new pixmap when the state is unchanged.
    if (on == m_on)
        return;
    m_on = on;
    setPixmap(picture(on ? 2 : 1, m_colour, m_diameter));
}

QPixmap Lamp::picture(int index, Colour colour, int diameter)
{
    // Index 2 is the lit picture; other values give the dark one.
    const bool on = index == 2;
    QColor lit, dark;
    if (colour == Colour::Green) {
        lit = QColor(0, 230, 0);
        dark = QColor(110, 110, 110);
    } else {
        lit = QColor(255, 0, 0);
        dark = QColor(64, 0, 0);
    }
    const QColor face = on ? lit : dark;

    QPixmap pm(diameter, diameter);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline inside the pixmap: for diameter 20 the
    // ellipse runs from 0.5 to 19.5 and its outline from 0 to 20.
    const QRectF r(0.5, 0.5, diameter - 1.0, diameter - 1.0);
    // The highlight sits up and left of the centre, by 4 pixels each way for diameter 24.
    QRadialGradient g(r.center() - QPointF(diameter / 6.0, diameter / 6.0), diameter / 1.6);
    g.setColorAt(0, face.lighter(on ? 160 : 120));
    g.setColorAt(1, face);
    p.setBrush(g);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.drawEllipse(r);
    return pm;
}

void setLabelLamp(QLabel* label, bool set)
{
    if (!label)
        return;
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, set ? kLampSet : kLampClear);
    label->setPalette(pal);
    // Without this the label wouldn't paint its Window colour.
    label->setAutoFillBackground(true);
}

// A null label gives an invalid colour.
QColor labelLampColour(const QLabel* label) { return label ? label->palette().color(QPalette::Window) : QColor(); }

LabelLamp::LabelLamp(const QString& text, QWidget* parent) : ClickableLabel(text, parent)
{
    setAlignment(Qt::AlignCenter);
    setLabelLamp(this, false);
}

void LabelLamp::setOn(bool on)
{
    // There is no early return here, so each call reapplies the colour.
    m_on = on;
    setLabelLamp(this, on);
}

} // namespace kalvix
