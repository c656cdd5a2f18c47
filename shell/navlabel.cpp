/*
 * Draws a label whose palette follows its text colour, its current mark and its enabled state, and
 * turns a press and release into clicked(). Setters store a value and call restyle(), which
 * rebuilds the colours; the mouse handlers feed m_click, which judges the click.
 */
#include "navlabel.h"

#include <QEvent>
#include <QMouseEvent>

namespace kalvix {

NavLabel::NavLabel(const QString& text, QWidget* parent) : QLabel(text, parent), m_text(64, 64, 64)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    font.setItalic(true);
    setFont(font);
    setAlignment(Qt::AlignCenter);
    // Its own colours, whatever bar it sits in (a tool bar would lend it
    // the button colours).
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    restyle();
}

void NavLabel::setTextColour(const QColor& colour)
{
    m_text = colour;
    restyle();
}

void NavLabel::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    restyle();
}

void NavLabel::restyle()
{
    QPalette pal = palette();
    // Light blue bar; the current page's label stands out in white.
    const QColor back = m_current ? QColor(255, 255, 255) : QColor(192, 192, 255);
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, m_text);
    // Must follow the calls without a group: those set all groups and would overwrite the disabled
    // grey.
    pal.setColor(QPalette::Disabled, QPalette::Window, back);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 150, 175));
    setPalette(pal);
}

void NavLabel::mousePressEvent(QMouseEvent* event)
{
    m_click.press(event);
    QLabel::mousePressEvent(event);
}

void NavLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Hides the signal of the same name, hence this->clicked() below, emitted last because a
    // receiver may lock this label.
    bool clicked = false;
    const bool ended = m_click.release(event, this, &clicked);
    QLabel::mouseReleaseEvent(event);
    if (ended && clicked && isEnabled())
        Q_EMIT this->clicked();
}

void NavLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // Keeps a press begun before a lock from ending as a click after it.
    if (event->type() == QEvent::EnabledChange)
        m_click.reset();
}

} // namespace kalvix
