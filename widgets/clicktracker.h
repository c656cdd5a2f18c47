#pragma once
// A click as the program's clickable labels and meters take it: the left
// button pressed on the widget and released over it. Widgets keep one and
// feed it their mouse events.

#include <QMouseEvent>
#include <QWidget>

namespace kalvix {

class ClickTracker {
public:
    // A left-button press starts a click. True when the event was taken.
    bool press(QMouseEvent* event)
    {
        if (event->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        event->accept();
        return true;
    }

    // The release of a started click. True when the event was taken; then
    // *clicked says whether it ended over `widget`.
    bool release(QMouseEvent* event, const QWidget* widget, bool* clicked)
    {
        if (event->button() != Qt::LeftButton || !m_pressed)
            return false;
        m_pressed = false;
        event->accept();
        *clicked = widget->rect().contains(event->position().toPoint());
        return true;
    }

    // Forgets a started click (the widget was disabled meanwhile).
    void reset() { m_pressed = false; }

private:
    bool m_pressed = false;
};

} // namespace kalvix
