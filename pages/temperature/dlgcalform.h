#pragma once
// The two-point calibration dialog of the thermocouple pages (dlgCalForm).
//
// One input channel of the module applies the line y = m·x + q to its
// reading: q the zero (40021 + ch, EEPROM copy 40085 + ch), m the span with
// 10000 for a gain of 1 (40025 + ch, copy 40089 + ch). The technician reads
// the channel's value (40013 + ch) at a low and a high input, types what the
// module should show at each, and the dialog computes m and q, bounds them
// and writes them with their EEPROM copies. Set writes an m and a q typed by
// hand; Reset writes m 10000, q 0.
//
// The dialog talks to the module through a ModuleLink of its own (2 read
// and 2 write retries), set up from the connection state; each routine opens
// the port when it is closed and closes what it opened, on every path. A command
// that comes while another waits for the module is ignored. m and q are
// written by the write sequence Write EEPROM uses (writesequence.h), as an
// action of the page that opened the dialog (PageActions::writeRegisters).
//
// A page opens it with openCalibration(); it reads nothing of its opener.

#include "modulelink.h"
#include "thermocouple.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace kalvix {

class ModCom;

namespace calibration {

inline constexpr int kSpanMin = 8000;
inline constexpr int kSpanMax = 12000;
inline constexpr int kZeroMin = -1000;
inline constexpr int kZeroMax = 1000;
inline constexpr int kUnitSpan = 10000;
// The dialog's own line: 2 read and 2 write tries, whatever it does.
inline constexpr Retries kCalibrationRetries{2, 2};

inline int valueRegister(int ch) { return thermocouple::RegValue1 + ch; }
inline int zeroRegister(int ch) { return thermocouple::RegZero1 + ch; }
inline int spanRegister(int ch) { return thermocouple::RegSpan1 + ch; }

// The raw input x behind a value the module shows with span m0 and zero q0,
// in the units of the span (x = raw / 10000): (shown - q0) / m0. Nothing
// when m0 is not above 0.
std::optional<double> inputOf(double shown, double m0, double q0);

struct Line {
    int m = 0;
    int q = 0;
    bool limited = false; // a bound applied
};
// The line through (x1, y1) and (x2, y2): m the slope, q = y1 - x1·slope
// from the exact slope, each rounded with halves to even, then bounded (m
// to 8000..12000, q to -1000..1000). Nothing when x2 is not above x1 or a
// number is not finite.
std::optional<Line> lineThrough(double x1, double x2, double y1, double y2);

// A box's text as a number (a point or a comma as decimal sign); nothing for
// an empty text, text that is no number, or a number beyond 32 bits.
std::optional<double> boxNumber(const QString& text);

} // namespace calibration

class DlgCalForm : public QDialog {
    Q_OBJECT
public:
    explicit DlgCalForm(QWidget* parent = nullptr);
    ~DlgCalForm() override;

    // The channel 0..3, set by the opener before the dialog is shown.
    int CalChannel = 0;
    // Number of value-to-set boxes.
    int CalPointCount = 0;

    // What became of writing m and q.
    enum class WriteOutcome {
        Written, // all four writes confirmed
        Failed,  // a write was not confirmed (the status text names it, a message box says which
                 // went in); later ones not sent
        NoPort,  // the port could not be opened: nothing sent
        Refused, // a value outside a 16-bit word, another command waits or the opener is at
                 // another action: nothing sent
    };

    // --- handlers ---
    void timerStartComm_Timer();
    void buttRead_Click(int index);
    void buttCalibra_Click();
    void buttSet_Click();
    void buttReset_Click();
    void OKButton_Click();

    // --- routines ---
    // Reads q and m of the channel into tbZero and tbSpan; true when both came.
    bool ReadSpanAndZero();
    // The channel's measured value as text; empty when it could not be read.
    QString ReadActualValue(int index);
    // Computes m and q from two points, bounds them and writes them; m and q
    // receive the values written. Refused without writing when x2 <= x1.
    WriteOutcome Calibrating(double X1, double X2, double Y1, double Y2, int& m, int& q);
    // Writes q, m and their EEPROM copies, in that order.
    WriteOutcome WriteSpanAndZero(qint64 m, qint64 q);

    QTimer* timerStartComm() const { return m_timer; }
    QString statusText() const;
    // The dialog's line: every request of the dialog goes through it.
    ModuleLink& link() const { return *m_link; }
    bool isActing() const { return m_acting; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void setStatus(const QString& text);
    // The port held open for a routine; false (with the reason shown) when
    // it would not open.
    bool portOpen(const ModuleLink::PortForNow& port);
    // "Unable To Read", with the reason where the line failed ("...: the
    // line is never quiet: ...", "...: replies out of step with their requests").
    static QString unableText(const QString& headline, const RegResult& failed);
    // Reset's procedure: m 10000 and q 0 written, then read back a second later.
    void resetSpanAndZero();

    ModuleLink* m_link = nullptr;
    QTimer* m_timer = nullptr;
    QPushButton* m_buttRead[2] = {};
    QLineEdit* m_actual[2] = {};
    QLineEdit* m_toSet[2] = {};
    QLineEdit* m_zero = nullptr;
    QLineEdit* m_span = nullptr;
    QPushButton* m_calibra = nullptr;
    QPushButton* m_set = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_ok = nullptr;
    QStatusBar* m_status = nullptr;
    bool m_acting = false;
};

// Shows a prepared dialog modally. Tests replace it so that no modal loop
// runs: they act on the dialog inside their runner.
using CalFormRunner = std::function<void(DlgCalForm& dialog)>;
void setCalFormRunner(CalFormRunner runner); // empty: exec()

// Opens the calibration of one input (channel 0..3) for a thermocouple page:
// caption "Calibration Window, Input  " + (channel + 1), CalChannel, shown
// modally with the opener disabled meanwhile.
void openCalibration(QWidget* opener, int channel);

} // namespace kalvix
