#pragma once
// Lamps and clickable labels of the model pages.
//
// ClickableLabel: a label that emits clicked() (setting labels that open the
// value-entry dialog, the PC-setup page's address box, overflow lamps that
// clear their bit).
// Lamp: an input lamp drawn as a picture: a round LED, picture 2 (lit) when
// on and picture 1 (dark) when off.
// LabelLamp / setLabelLamp(): a label whose back colour is red RGB 255,0,0
// when its bit is set and dark red RGB 64,0,0 when clear; the colour is the
// label's palette Window colour.

#include "clicktracker.h"

#include <QColor>
#include <QLabel>
#include <QPixmap>

namespace kalvix {

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);
    explicit ClickableLabel(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ClickTracker m_click;
};

class Lamp : public ClickableLabel {
    Q_OBJECT
    // The picture shown: 1 (off) or 2 (on).
    Q_PROPERTY(int picture READ pictureIndex)
public:
    enum class Colour {
        Green,
        Red
    };

    explicit Lamp(QWidget* parent = nullptr, Colour colour = Colour::Green, int diameter = 16);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    int pictureIndex() const { return m_on ? 2 : 1; }

    Colour colour() const { return m_colour; }
    // The two pictures: 1 = off, 2 = on (as an image list holds them).
    static QPixmap picture(int index, Colour colour = Colour::Green, int diameter = 16);

private:
    Colour m_colour;
    int m_diameter;
    bool m_on = false;
};

inline const QColor kLampSet(255, 0, 0);
inline const QColor kLampClear(64, 0, 0);

// Red or dark red back colour on any label.
void setLabelLamp(QLabel* label, bool set);
QColor labelLampColour(const QLabel* label);

class LabelLamp : public ClickableLabel {
    Q_OBJECT
public:
    explicit LabelLamp(const QString& text = QString(), QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);

private:
    bool m_on = false;
};

} // namespace kalvix
