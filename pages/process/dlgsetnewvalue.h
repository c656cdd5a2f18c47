#pragma once
// dlgSetNewValue: the small modal dialog in which the technician types a new
// value for one output of the Brisko module (0 to 10000). Only the Brisko
// page opens it; the accepted text comes back in SetNewValueText, which
// stays empty when the user cancels.
//
// OK (or Enter in the box) accepts a number: its first point becomes a
// comma, and a number whose nearest whole number lies below 0 or above
// 10000 is limited to "0" or "10000" with a beep. A text that is not a
// number is reported ("Value is not numeric !"), the box shows "0" and the
// dialog stays open, so only a number the user saw is ever accepted. Cancel
// and the close box accept nothing; Esc does nothing.

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QToolButton;

namespace kalvix {

inline constexpr int kOutputMin = 0;
inline constexpr int kOutputMax = 10000;

// An output value as the user typed it, checked.
struct OutputText {
    bool numeric = false; // optional sign, digits, a point or a comma and decimals
    QString text;         // the entry with its first point made a comma; "0" or
                          // "10000" when limited
    bool limited = false; // limited to 0 or 10000 (the program beeps)
    int whole = 0;        // the nearest whole number of `text` (a half to the
                          // even neighbour), 0..10000
    qint64 nearest = 0;   // the nearest whole number of the entry before it
                          // was limited (beyond nine digits: -1e10 or 1e10)
};
OutputText checkOutputText(const QString& entry);

class DlgSetNewValue : public QDialog {
    Q_OBJECT
public:
    explicit DlgSetNewValue(QWidget* parent = nullptr);

    QLineEdit* entry() const { return m_entry; } // txtValRam

    // Shows a fresh dialog with this caption at `topLeft` (global) modally
    // and returns SetNewValueText, which the caller has emptied.
    static QString ask(QWidget* parent, const QString& caption, const QPoint& topLeft);

    // How ask() runs the dialog it made; tests drive it without a modal
    // loop. Empty: exec().
    using Runner = std::function<void(DlgSetNewValue& dialog)>;
    static void setRunner(Runner runner);

public Q_SLOTS:
    void OKButton_Click();
    void CancelButton_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_entry = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
};

} // namespace kalvix
