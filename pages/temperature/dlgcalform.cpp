/*
 * Runs the two-point calibration of one module channel: it reads the stored line, takes a low and
 * a high reading, turns both back into raw inputs, fits a new line and writes it to the module.
 * Handlers that talk to the module hold m_acting while they work, so one command runs at a time;
 * the routines they call rely on this and do not test it. Controls come on in sequence: the
 * timer's first read enables the low reading, that one the high reading, and that one Calculate. A
 * confirmed reset turns them off and starts the timer again.
 */
#include "dlgcalform.h"

#include "modelpage.h"
#include "modulelink.h"
#include "pageactions.h"
#include "writesequence.h"
#include "settingsgroup.h"
#include "state.h"
#include "ui.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalvix {

namespace calibration {

// Undoes shown = m0 * x + q0. With m0 10000 and q0 20, a shown 270 gives x = 250 / 10000 = 0.025.
std::optional<double> inputOf(double shown, double m0, double q0)
{
    // Written as a negated comparison so that a NaN span is turned away too, along with 0 and
    // negative spans.
    if (!(m0 > 0))
        return std::nullopt;
    return (shown - q0) / m0;
}

// Example: x 0.025 and 0.1 with wanted values 260 and 1010 give slope 750 / 0.075 = 10000 and
// offset 260 - 250 = 10, so m is 10000 and q is 10.
std::optional<Line> lineThrough(double x1, double x2, double y1, double y2)
{
    for (double v : {x1, x2, y1, y2})
        if (!std::isfinite(v))
            return std::nullopt;
    if (!(x2 > x1))
        return std::nullopt;
    const double slope = (y2 - y1) / (x2 - x1);
    const double offset = y1 - x1 * slope;
    // Finite points can still overflow here, for instance when x1 and x2 lie extremely close
    // together, and such a result must not reach the rounding and the casts.
    if (!std::isfinite(slope) || !std::isfinite(offset))
        return std::nullopt;
    // Rounded first, bounded after: the bounds are whole numbers, so a value
    // that rounds onto a bound is not "limited".
    const double m = std::nearbyint(slope);
    const double q = std::nearbyint(offset);
    Line line;
    // Tested on the rounded values before the clamp hides the excess: a slope of 12000.4 becomes
    // 12000 and is not limited, while 12001 is.
    line.limited = m > kSpanMax || m < kSpanMin || q > kZeroMax || q < kZeroMin;
    line.m = static_cast<int>(std::clamp(m, double(kSpanMin), double(kSpanMax)));
    line.q = static_cast<int>(std::clamp(q, double(kZeroMin), double(kZeroMax)));
    return line;
}

std::optional<double> boxNumber(const QString& text)
{
    QString t = text.trimmed();
    // Only the first comma becomes a point, so "1,5" reads as 1.5, while "1,234.5" turns into
    // "1.234.5" and is refused.
    const int comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0)
        t[comma] = QLatin1Char('.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    // The 32-bit range lets callers round the result and cast it to int without overflow. The
    // narrower 16-bit range is checked in WriteSpanAndZero.
    if (d < double(std::numeric_limits<qint32>::min()) || d > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return d;
}

} // namespace calibration

using namespace calibration;

namespace {

// Holds the replacement for exec(); empty until setCalFormRunner fills it. Being a function's
// static, it is built at first use, whatever the order of start-up.
CalFormRunner& runner()
{
    static CalFormRunner r;
    return r;
}

// The dialog is inside a command for the scope's length; a second command
// meanwhile is ignored.
class Acting {
public:
    // The flag is set without a look at its old value, so a handler must test m_acting first: a
    // nested guard would clear the flag while the outer command still runs.
    explicit Acting(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Acting() { m_flag = false; }
    Acting(const Acting&) = delete;
    Acting& operator=(const Acting&) = delete;

private:
    bool& m_flag;
};

} // namespace

DlgCalForm::DlgCalForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgCalForm"));
    setWindowTitle(QStringLiteral("Calibration window"));
    setModal(true);
    // Its own line to the module, set up from the connection state.
    m_link = new ModuleLink(LinkSetup{sameRetries(kCalibrationRetries), {}, {}, {}, {}}, this);
    buildControls();

    CalPointCount = 2;
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("timerStartComm"));
    // The timer repeats, so a tick skipped during a command comes again a second later. The delay
    // also lets the opener set CalChannel before the first read uses it.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &DlgCalForm::timerStartComm_Timer);
    m_timer->start();
}

DlgCalForm::~DlgCalForm()
{
    m_timer->stop(); // the link closes its port as it goes
}

void DlgCalForm::buildControls()
{
    // The boxes are made without a parent; they get the dialog as theirs when the grids join its
    // layout at the end of this function.
    auto box = [](const QString& name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        return e;
    };

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("VALUE READ")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("VALUE TO SET")), 0, 2);
    const QString captions[2] = {QStringLiteral("Read &low value"), QStringLiteral("Read &high value")};
    const QString tips[2] = {QStringLiteral("read low value"), QStringLiteral("read high value")};
    for (int i = 0; i < 2; ++i) {
        m_buttRead[i] = pushButton(controlArrayName(QStringLiteral("buttRead"), i), captions[i], tips[i]);
        m_buttRead[i]->setEnabled(false);
        connect(m_buttRead[i], &QPushButton::clicked, this, [this, i] { buttRead_Click(i); });
        m_actual[i] = box(controlArrayName(QStringLiteral("tbActualValue"), i));
        m_actual[i]->setEnabled(false); // shows what was read; never typed into
        m_toSet[i] = box(controlArrayName(QStringLiteral("tbValueToSet"), i));
        m_toSet[i]->setEnabled(false);
        grid->addWidget(m_buttRead[i], i + 1, 0);
        grid->addWidget(m_actual[i], i + 1, 1);
        grid->addWidget(m_toSet[i], i + 1, 2);
    }

    auto* line = new QGridLayout;
    line->addWidget(new QLabel(QStringLiteral("y=mx +q")), 0, 0, 1, 2);
    m_zero = box(QStringLiteral("tbZero"));
    m_span = box(QStringLiteral("tbSpan"));
    line->addWidget(new QLabel(QStringLiteral("q")), 1, 0);
    line->addWidget(m_zero, 1, 1);
    line->addWidget(new QLabel(QStringLiteral("m")), 2, 0);
    line->addWidget(m_span, 2, 1);

    m_calibra = pushButton(QStringLiteral("buttCalibra"), QStringLiteral("&Calculate"),
                           QStringLiteral("Calculate and transmit  m,q"));
    m_calibra->setEnabled(false);
    m_set = pushButton(QStringLiteral("buttSet"), QStringLiteral("&Set"), QStringLiteral("Set m,q values ?"));
    m_reset = pushButton(QStringLiteral("buttReset"), QStringLiteral("&Reset"), QStringLiteral("Reset m,q values ?"));
    m_ok = pushButton(QStringLiteral("OKButton"), QStringLiteral("&OK"), QString());
    connect(m_calibra, &QPushButton::clicked, this, &DlgCalForm::buttCalibra_Click);
    connect(m_set, &QPushButton::clicked, this, &DlgCalForm::buttSet_Click);
    connect(m_reset, &QPushButton::clicked, this, &DlgCalForm::buttReset_Click);
    connect(m_ok, &QPushButton::clicked, this, &DlgCalForm::OKButton_Click);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_calibra, m_set, m_reset, m_ok})
        buttons->addWidget(b);

    m_status = new QStatusBar;
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(line);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
}

void DlgCalForm::setStatus(const QString& text) { m_status->showMessage(text); }

QString DlgCalForm::statusText() const { return m_status->currentMessage(); }

bool DlgCalForm::portOpen(const ModuleLink::PortForNow& port)
{
    if (port.isOpen())
        return true;
    msgBox(port.reason(), MsgIcon::Critical);
    return false;
}

QString DlgCalForm::unableText(const QString& headline, const RegResult& failed)
{
    // Where the line, not the module, failed, it says why.
    if (!failed.reason.isEmpty())
        return headline + QStringLiteral(": ") + failed.reason;
    if (failed.status == RegOutcome::OutOfStep)
        return headline + QStringLiteral(": ") + describeOutcome(failed.status);
    return headline;
}

// ---------------------------------------------------------------------------
// Routines

bool DlgCalForm::ReadSpanAndZero()
{
    setStatus(QStringLiteral("Read Span and Zero "));
    BusyCursor busy;
    // Must stay a named local: the port is held for as long as this object lives, so it has to
    // outlast the reads below.
    const ModuleLink::PortForNow port(*m_link);
    if (!portOpen(port))
        return false;
    // Read together and shown together: both replies must be their own.
    const QList<RegRead> reads = m_link->readRun({zeroRegister(CalChannel), spanRegister(CalChannel)});
    // Both results are checked before either box changes, so a failed read leaves the old q and m
    // standing together.
    for (const RegRead& read : reads) {
        if (read.result.status == RegOutcome::PageGone)
            return false;
        if (!read.result.ok()) {
            setStatus(unableText(QStringLiteral("Unable To Read"), read.result));
            return false;
        }
    }
    // The results follow the order of the request, q first and then m. A q stored as 65531 is
    // shown as -5.
    m_zero->setText(QString::number(reads[0].result.signedValue()));
    m_span->setText(QString::number(reads[1].result.signedValue()));
    // Only the low point is enabled here; ReadActualValue enables the high one and then Calculate.
    m_buttRead[0]->setEnabled(true);
    m_toSet[0]->setEnabled(true);
    return true;
}

// Both points come from the same register, so the input itself must be changed between the two
// readings. The index only decides which controls a successful reading enables.
QString DlgCalForm::ReadActualValue(int index)
{
    BusyCursor busy;
    setStatus(QStringLiteral("Try to Read value"));
    const ModuleLink::PortForNow port(*m_link);
    if (!portOpen(port))
        return {};
    // A reply of another request must not become a point of the line.
    const RegResult v = m_link->readInStep(valueRegister(CalChannel));
    if (v.status == RegOutcome::PageGone)
        return {};
    if (!v.ok()) {
        setStatus(unableText(QStringLiteral("Unable to Read value"), v));
        return {};
    }
    if (index == 0) {
        m_buttRead[1]->setEnabled(true);
        m_toSet[1]->setEnabled(true);
    } else {
        m_calibra->setEnabled(true);
    }
    return QString::number(v.signedValue());
}

// m and q are set before the write is tried, so they hold the new values even when the outcome is
// NoPort or Failed. A caller must check for Written before showing them as the module's.
DlgCalForm::WriteOutcome DlgCalForm::Calibrating(double X1, double X2, double Y1, double Y2, int& m, int& q)
{
    const std::optional<Line> line = lineThrough(X1, X2, Y1, Y2);
    if (!line) {
        msgBox(QStringLiteral("Invalid fields: X2 <=  X1 "), MsgIcon::Critical);
        return WriteOutcome::Refused;
    }
    m = line->m;
    q = line->q;
    // The message only informs: the bounded values are written once it is closed.
    if (line->limited)
        msgBox(QStringLiteral("Warning: m or q limited to maximum value."), MsgIcon::Critical);
    return WriteSpanAndZero(m, q);
}

// Takes 64-bit values so that a number typed into a box arrives whole and is judged before it is
// narrowed. Only the 16-bit range is enforced here; the bounds 8000..12000 and -1000..1000 belong
// to lineThrough.
DlgCalForm::WriteOutcome DlgCalForm::WriteSpanAndZero(qint64 m, qint64 q)
{
    constexpr qint64 lo = std::numeric_limits<qint16>::min();
    constexpr qint64 hi = std::numeric_limits<qint16>::max();
    if (m < lo || m > hi || q < lo || q > hi) {
        msgBox(QStringLiteral("m and q must lie between -32768 and 32767: nothing written"), MsgIcon::Critical);
        return WriteOutcome::Refused;
    }
    BusyCursor busy;
    const ModuleLink::PortForNow port(*m_link);
    if (!portOpen(port))
        return WriteOutcome::NoPort;
    setStatus(QStringLiteral("Try to write values"));
    // q, m and their EEPROM copies, a negative value as its 16-bit pattern,
    // by the write sequence Write EEPROM uses: it stops at the first write
    // not confirmed and says which went in (a q written without its m leaves
    // the channel with the new zero and the old span). Opened by a page, the
    // dialog writes as an action of that page.
    const int ch = CalChannel;
    // Registers and words pair up by position, so the two lists must change together. The EEPROM
    // copy lies 64 above its register: for channel 0, zero 40021 goes with 40085 and span 40025
    // with 40089.
    const QList<int> regs = {zeroRegister(ch), spanRegister(ch), zeroRegister(ch) + 64, spanRegister(ch) + 64};
    // Keeps the two's-complement pattern of a negative value: -5 becomes 0xFFFB.
    const auto qw = static_cast<quint16>(q & 0xFFFF);
    const auto mw = static_cast<quint16>(m & 0xFFFF);
    const QList<quint16> words = {qw, mw, qw, mw};
    const QString headline = QStringLiteral("m and q not set! ");
    // Null when the dialog has no parent or the parent is no ModelPage; the sequence then runs
    // directly, without a page's action around it.
    auto* opener = qobject_cast<ModelPage*>(parentWidget());
    const std::optional<SequenceResult> r =
        opener ? opener->actions().writeRegisters(*m_link, regs, words, headline)
               : std::optional<SequenceResult>(writeInOrder(*m_link, regs, words, headline));
    if (!r)
        return WriteOutcome::Refused; // the page is at another action: nothing sent
    switch (r->end) {
    case SequenceResult::End::Written:
        setStatus(QStringLiteral("m and q written"));
        return WriteOutcome::Written;
    case SequenceResult::End::Failed:
        setStatus(QStringLiteral("Unable To write ") + QString::number(regs[r->failedAt]));
        return WriteOutcome::Failed;
    case SequenceResult::End::Gone:
        break;
    }
    return WriteOutcome::Failed; // the dialog went away during the write
}

// ---------------------------------------------------------------------------
// Handlers

void DlgCalForm::timerStartComm_Timer()
{
    if (m_acting)
        return; // a command waits for the module: the read comes at the next tick
    // One read for each start: a read that fails is not repeated until a confirmed reset starts
    // the timer again.
    m_timer->stop();
    Acting acting(m_acting);
    ReadSpanAndZero();
}

void DlgCalForm::buttRead_Click(int index)
{
    if (m_acting || index < 0 || index > 1)
        return;
    Acting acting(m_acting);
    // Asks before either reading while q is not 0, but on account of m only before the first low
    // reading. With q 0 and m 9800 the low reading asks and, if that succeeds, the high one does
    // not. The texts are compared as they stand, so "0.0" counts as different from "0".
    const bool ask = m_zero->text() != QLatin1String("0")
                     || (index == 0 && m_actual[0]->text().isEmpty() && m_span->text() != QLatin1String("10000"));
    if (ask) {
        const MsgAnswer a = ui().message(
            QStringLiteral("Warning: you have to reset the module before read, do you want reset  the module?"),
            MsgIcon::Exclamation, MsgButtons::YesNo, QStringLiteral("Kalvix"));
        if (a != MsgAnswer::Yes)
            return;
        resetSpanAndZero();
    }
    // A failed reading returns an empty text and so clears the box; Calculate then refuses the
    // point instead of using an earlier one.
    m_actual[index]->setText(ReadActualValue(index));
}

void DlgCalForm::buttCalibra_Click()
{
    if (m_acting)
        return;
    Acting acting(m_acting);
    const std::optional<double> zero = boxNumber(m_zero->text());
    const std::optional<double> span = boxNumber(m_span->text());
    const std::optional<double> a1 = boxNumber(m_actual[0]->text());
    const std::optional<double> a2 = boxNumber(m_actual[1]->text());
    const std::optional<double> y1 = boxNumber(m_toSet[0]->text());
    const std::optional<double> y2 = boxNumber(m_toSet[1]->text());
    // The registers hold whole numbers, so the typed texts are rounded before they serve as the
    // line in force. A missing span becomes 0, which inputOf refuses.
    const double m0 = span ? std::nearbyint(*span) : 0;
    const double q0 = zero ? std::nearbyint(*zero) : 0;
    // The readings already carry the present m and q. Fitting them directly would give a
    // correction to the old line, whereas the module needs a line from the raw input.
    const std::optional<double> x1 = a1 ? inputOf(*a1, m0, q0) : std::nullopt;
    const std::optional<double> x2 = a2 ? inputOf(*a2, m0, q0) : std::nullopt;
    // An m of 0 or below names no line through the readings.
    if (!zero || !span || !y1 || !y2 || !x1 || !x2) {
        msgBox(QStringLiteral("Invalid Fields"), MsgIcon::Critical);
        return;
    }
    int m = static_cast<int>(m0);
    int q = static_cast<int>(q0);
    if (Calibrating(*x1, *x2, *y1, *y2, m, q) != WriteOutcome::Written)
        return; // the failure stays in the status text
    // The boxes change only after all four writes are confirmed, because the next Calculate takes
    // them as the line behind its readings.
    m_zero->setText(QString::number(q));
    m_span->setText(QString::number(m));
    setStatus(QStringLiteral("Calculated values : Zero = ") + QString::number(q) + QStringLiteral(" , Span =")
              + QString::number(m));
}

void DlgCalForm::buttSet_Click()
{
    if (m_acting)
        return;
    Acting acting(m_acting);
    const std::optional<double> span = boxNumber(m_span->text());
    const std::optional<double> zero = boxNumber(m_zero->text());
    if (!span || !zero) {
        msgBox(QStringLiteral("Invalid values m,q"), MsgIcon::Critical);
        return;
    }
    // The span is the first argument although q is the first value written. The outcome needs no
    // handling here, as WriteSpanAndZero reports it to the user itself.
    WriteSpanAndZero(static_cast<qint64>(std::nearbyint(*span)), static_cast<qint64>(std::nearbyint(*zero)));
}

void DlgCalForm::buttReset_Click()
{
    if (m_acting)
        return;
    Acting acting(m_acting);
    resetSpanAndZero();
}

// Takes no Acting of its own, since both callers, Reset and the reading that asks for a reset,
// already hold one.
void DlgCalForm::resetSpanAndZero()
{
    setStatus(QStringLiteral("Write Span and Zero "));
    // Without a confirmed write, neither the timer nor the controls are touched.
    if (WriteSpanAndZero(kUnitSpan, 0) != WriteOutcome::Written)
        return;
    // m and q are read back a second later; the calibration starts afresh.
    m_timer->start();
    m_calibra->setEnabled(false);
    for (int i = 0; i < 2; ++i) {
        m_buttRead[i]->setEnabled(false);
        m_toSet[i]->setEnabled(false);
    }
}

void DlgCalForm::OKButton_Click()
{
    // Accepting ends exec() in openCalibration, which then destroys the dialog, so it has to wait
    // until no routine is using the link or the controls.
    if (m_acting)
        return;
    accept();
}

// Covers closing by the window frame, as reject() covers the Escape key; both are ignored while a
// command runs.
void DlgCalForm::closeEvent(QCloseEvent* event)
{
    if (m_acting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void DlgCalForm::reject()
{
    if (!m_acting)
        QDialog::reject();
}

// ---------------------------------------------------------------------------

void setCalFormRunner(CalFormRunner r) { runner() = std::move(r); }

// The opener becomes the parent, which is how WriteSpanAndZero finds the page whose actions it
// must write through. The dialog lives on the stack, so its link and timer end when this function
// returns.
void openCalibration(QWidget* opener, int channel)
{
    // Modal: no input reaches the opener while the dialog is open.
    DlgCalForm dialog(opener);
    // Channels count from 0 in the code and from 1 for the user: channel 0 is titled "Input  1".
    dialog.setWindowTitle(QStringLiteral("Calibration Window, Input  ") + QString::number(channel + 1));
    // Must come before the dialog runs, since every register address is worked out from it.
    dialog.CalChannel = channel;
    if (runner())
        runner()(dialog);
    else
        dialog.exec();
}

} // namespace kalvix
