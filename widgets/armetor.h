#pragma once
// The bar meter: a filled bar whose length is a percentage of the bar area's
// width. Pages set Percent (and sometimes FillColor) from polled values.
//
// Children: lblMessage (the caption, laid out with no height, so the bar area
// covers the whole meter), picMeter (the black bar area) and in it shpMeter
// (the bar, anchored at the bar area's top-left corner).
//
// A percent above 100 is refused with "Percent must be between 0 and 100."
// and nothing changes; one below 0 is taken and draws no bar. Callers clamp
// with ARMetor::clampPercent().

#include "clicktracker.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace kalvix {

class ARMetor : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(int percent READ percent WRITE setPercent NOTIFY changed)
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
public:
    explicit ARMetor(QWidget* parent = nullptr);

    static inline const QString kPercentMessage = QStringLiteral("Percent must be between 0 and 100.");

    QString caption() const;
    void setCaption(const QString& text);

    int percent() const { return m_percent; }
    // Stores the percent, recomputes the bar and emits changed() once. A value
    // above 100 shows kPercentMessage and returns false; nothing changes and
    // changed() is not emitted. Below 0 the bar is empty.
    bool setPercent(int percent);

    // Kept, draws nothing.
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& colour) { m_backColor = colour; }

    // Recolours the bar at once; no changed().
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& colour);

    // The bar's width in pixels as last computed (unrounded). A resize keeps
    // it until the next percent set.
    qreal barWidth() const { return m_barWidth; }

    // Any value to a percent the meter takes: rounded, limited to 0..100;
    // not-a-number gives 0.
    static int clampPercent(double value);

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();
    void changed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class ARMetorBar;
    void layoutChildren();
    void placeBar();
    void updateMeter();

    QLabel* m_caption = nullptr; // lblMessage
    QWidget* m_area = nullptr;   // picMeter
    QWidget* m_bar = nullptr;    // shpMeter
    int m_percent = 100;
    bool m_percentSet = false; // until the first set the bar stays full
    qreal m_barWidth = 0;
    QColor m_backColor = QColor(0, 0, 0);
    QColor m_fillColor = QColor(255, 0, 0);
    ClickTracker m_click;
};

// A meter that shows a signed value against its full scale (the analog
// input pages' raw values, the thermocouple pages' readings): the level is |value| × 100 / fullScale brought
// to the nearest whole number (a half to the even neighbour), 100 beyond the
// full scale; the fill is red for a negative value and light blue otherwise.
inline const QColor kMeterNegative(255, 0, 0);
inline const QColor kMeterPositive(128, 128, 255);
struct MeterLevel {
    int percent = 0;
    QColor fill;
};
MeterLevel signedMeterLevel(int value, int fullScale);
// Shows `value` on `meter` by that rule. The colour follows the sign on
// every call, also when the level stays (5000 then -5000); the level is set
// only when it changes.
void showSignedLevel(ARMetor* meter, int value, int fullScale);

} // namespace kalvix
