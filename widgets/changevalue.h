#pragma once
// The value-entry dialog: the user types one number between the limits the
// caller put into ChangeValueMin and ChangeValueMax. An accepted entry lands
// in ChangeValueResult (text) with ChangeValueOK true; Cancel, Esc or the
// close box leave ChangeValueOK false and ChangeValueResult as it was.
//
// Whole-number settings (the default: addresses, filters, times, presets) take
// whole numbers only: an entry with a fraction is rounded (halves to the even
// neighbour) and the rounded number is put back into the box, the dialog
// staying open, just as an entry beyond a limit is replaced by that limit. So
// what the user confirms is exactly what ChangeValueResult holds, in plain
// digits ("13"). Decimal settings (wholeNumbers false) compare the exact value
// with the limits and keep the text as typed, with the comma as decimal sign.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kalvix {

class ChangeValue : public QDialog {
    Q_OBJECT
public:
    // Reads the limits from ChangeValueMin/ChangeValueMax now and sets
    // ChangeValueOK to false. Show it with exec() or, in tests, show().
    explicit ChangeValue(QWidget* parent = nullptr, bool wholeNumbers = true);

    // Caller's entry point: shows a fresh dialog modally with the limits
    // already in ChangeValueMin/ChangeValueMax; returns ChangeValueOK.
    static bool ask(QWidget* parent = nullptr, bool wholeNumbers = true);
    // The same after putting min and max into ChangeValueMin/ChangeValueMax.
    static bool ask(QWidget* parent, double min, double max, bool wholeNumbers = true);

    // Round to the nearest whole number, halves to the even neighbour.
    static double roundHalfEven(double v);
    // Parse an entry: optional sign, digits, "," (or ".") and decimals,
    // surrounding blanks allowed. False for anything else.
    static bool parseEntry(const QString& text, double* value);
    // A limit line number: one leading blank for 0 or more ("Min Value : 1").
    static QString limitText(double v);

    bool wholeNumbers() const { return m_whole; }

public Q_SLOTS:
    void okClicked();
    void cancelClicked();
    void reject() override; // close box and Esc: as Cancel

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double m_min = 0;
    double m_max = 0;
    bool m_whole = true;
    QLabel* m_caption = nullptr;     // Label1
    QLabel* m_minLine = nullptr;     // MinValue
    QLabel* m_maxLine = nullptr;     // MaxValue
    QLineEdit* m_entry = nullptr;    // Text1
    QPushButton* m_ok = nullptr;     // OKButton
    QPushButton* m_cancel = nullptr; // CancelButton
};

} // namespace kalvix
