#pragma once
// A label of the main window's navigation bar: reacts to a click like a
// button, but only while it is enabled.

#include "clicktracker.h"

#include <QLabel>

namespace kalvix {

class NavLabel : public QLabel {
    Q_OBJECT
public:
    explicit NavLabel(const QString& text, QWidget* parent = nullptr);

    // Design colours, and whether the label marks the current page.
    void setTextColour(const QColor& colour);
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QColor m_text;
    bool m_current = false;
    ClickTracker m_click;
};

} // namespace kalvix
