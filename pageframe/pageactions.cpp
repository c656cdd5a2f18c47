#include "pageactions.h"

#include "baudcodes.h"
#include "modulelink.h"
#include "navigation.h"
#include "pagehooks.h"
#include "registers.h"
#include "state.h"
#include "ui.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace kalvix {

namespace {
const QString kWrongComm = QStringLiteral("ERROR! Wrong Comm.");
} // namespace

PageActions::PageActions(const PageRow& row, ModuleLink& link, PageHooks& hooks, QObject* parent)
    : QObject(parent), m_row(row), m_link(link), m_hooks(hooks)
{
    setObjectName(QStringLiteral("PageActions"));
    auto timer = [this](const char* name, int ms) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        return t;
    };
    m_readTimer = timer("TimerLetturaSeriale", m_row.readIntervalMs);
    m_displayTimer = timer("TimerGestioneLetture", m_row.displayIntervalMs);
    connect(m_readTimer, &QTimer::timeout, this, &PageActions::readTimerTick);
    connect(m_displayTimer, &QTimer::timeout, this, &PageActions::displayTimerTick);
    if (m_row.hasGearTimer)
        m_gearTimer = timer("TimerIngranaggi", 200); // its step is the page's
    if (m_row.hasControlTimer)
        m_controlTimer = timer("TimerControllo", 250); // no action of its own
}

void PageActions::unload()
{
    stopTimers();
    if (m_polling) {
        m_polling = false;
        shared().StartComm = false;
    }
}

// ---------------------------------------------------------------------------
// Timers and pauses

void PageActions::stopTimers()
{
    for (QTimer* t : {m_displayTimer, m_readTimer, m_gearTimer, m_controlTimer})
        if (t)
            t->stop();
}

void PageActions::pauseTimers()
{
    m_displayTimer->stop();
    m_readTimer->stop();
}

void PageActions::resumeTimers()
{
    m_readTimer->start();
    m_displayTimer->start();
}

bool PageActions::withPollingPaused(const std::function<void()>& change)
{
    // A change of its own (a live edit) is an action of the page for Stop:
    // a Stop pressed meanwhile takes effect once it has been sent.
    if (!m_busy) {
        QPointer<PageActions> self(this);
        bool alive = false;
        {
            Running running(*this, QStringLiteral("the change"));
            alive = withPollingPaused(change);
        }
        return alive && self;
    }
    pauseTimers();
    if (!m_link.waitForBlockReadToFinish())
        return false;
    QPointer<PageActions> self(this);
    change();
    if (!self || !m_link.waitWhileBusy())
        return false;
    // A Stop kept meanwhile takes effect when the action ends: no block read
    // in between.
    if (m_polling && !m_stopPressed)
        resumeTimers();
    return true;
}

void PageActions::readBetweenBlocks(int reg, const std::function<void(const RegResult&)>& done)
{
    QPointer<PageActions> self(this);
    RegResult r;
    if (m_readTimer->isActive()) {
        if (!withPollingPaused([&] {
                if (m_polling)
                    r = m_link.readInStep(reg);
            }))
            return; // the page went away
    } else {
        r = m_link.readWhilePolling(reg); // in step
        if (!self)
            return;
    }
    done(r);
}

bool PageActions::runAction(const std::function<void()>& action)
{
    if (m_busy || m_link.waiting())
        return false;
    Running running(*this, QStringLiteral("the change"));
    action();
    return true;
}

std::optional<SequenceResult> PageActions::writeRegisters(ModuleLink& link, const QList<int>& regs,
                                                          const QList<quint16>& words, const QString& headline)
{
    if (m_busy || m_link.waiting())
        return std::nullopt;
    QPointer<PageActions> self(this);
    SequenceResult r;
    {
        Running running(*this, QStringLiteral("the calibration write"));
        r = writeInOrder(link, regs, words, headline, {},
                         [this](const QString& text, MsgIcon icon) { tell(text, icon); });
    }
    if (self && r.end != SequenceResult::End::Gone)
        actionEnded(r.written());
    return r;
}

void PageActions::afterAction(const QString& name)
{
    const QString kept = std::exchange(m_keptStopText, QString());
    if (!std::exchange(m_stopPressed, false))
        return;
    const bool toldStopping = ui().status(1) == kept;
    QPointer<PageActions> self(this);
    if (m_polling)
        StopCommunication();
    // What the action said of itself stands (a write that stopped part way
    // names its registers); only the Stopping text is replaced.
    if (self && toldStopping)
        tellFailureStatus(QStringLiteral("Stopped: polling stopped when ") + name + QStringLiteral(" had ended"));
}

void PageActions::actionEnded(bool ok)
{
    if (!ok) {
        m_failureStatus = ui().status(1);
        return;
    }
    if (m_hooks.shownMessage().startsWith(kWrongComm))
        m_hooks.showMessage(QString());
    const QString failure = std::exchange(m_failureBefore, QString());
    if (failure.isEmpty() || m_failureStatus != failure)
        return; // nothing failed before, or something failed meanwhile
    m_failureStatus.clear();
    // A read of the settings that still fails keeps its text (Start clears
    // it once every setting is known again).
    const QString now = ui().status(1);
    if (now == failure && now != m_link.readFailureText())
        setStatusText(1, QString());
}

void PageActions::tellFailureStatus(const QString& text)
{
    setStatusText(1, text);
    m_failureStatus = text;
}

bool PageActions::isShown() const { return shared().nrFinestra() == m_row.pageNumber; }

void PageActions::tell(const QString& text, MsgIcon icon)
{
    msgBox(isShown() ? text : m_row.modelName + QStringLiteral(" page: ") + text, icon);
}

void PageActions::pageLeft()
{
    const QString left = QStringLiteral("the ") + m_row.modelName + QStringLiteral(" page was left");
    if (m_startAfterRead && m_startAfterRead->isActive()) {
        m_startAfterRead->stop();
        tellFailureStatus(QStringLiteral("Start not run: ") + left);
    }
    if (m_starting && !m_stopPressed) {
        // Its polling would read whatever page is shown: Start ends at its
        // next step, as on Stop.
        m_stopPressed = true;
        m_leftDuringStart = true;
        setStatusText(1, kStoppingText);
    }
}

void PageActions::Pause(double seconds)
{
    // A deadline on the monotonic clock, waited for in a local event loop
    // that wakes once, when the single-shot timer is due (again only if it
    // came early).
    if (!(seconds > 0))
        return;
    const QDeadlineTimer deadline(std::llround(seconds * 1000.0), Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(deadline.remainingTime()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// ---------------------------------------------------------------------------
// Polling

void PageActions::readTimerTick()
{
    // A port that went away under the polling (adapter pulled) is opened
    // again as soon as it is back; meanwhile every tick reports the failure.
    // Status field 1 names the port and why it is missing, which tells this
    // apart from a module that does not answer; it is cleared once the port
    // is back.
    if (m_polling && !m_link.isOpen()) {
        if (!m_link.tryOpen()) {
            m_portMissing = m_link.portRefusedText();
            setStatusText(1, m_portMissing);
            m_hooks.showMessage(kWrongComm);
            return;
        }
        if (!m_portMissing.isEmpty() && ui().status(1) == m_portMissing)
            setStatusText(1, QString());
        m_portMissing.clear();
    }
    LeggiModulo();
}

void PageActions::displayTimerTick()
{
    if (m_polling && displayMayShow())
        showBlock([this] { m_hooks.displayTick(); });
}

void PageActions::showBlock(const std::function<void()>& show)
{
    // After a good block of this Start, the settings it shows are the module's.
    if (m_lastBlockOk)
        m_hooks.showModuleWords(show);
    else
        show();
}

void PageActions::readCopyAfterBlock(int index)
{
    const CopyReadAfterBlock& copy = m_row.copyReadAfterBlock;
    if (copy.reg == 0 || copy.afterBlock != index || (copy.onlyAfterGoodBlock && !m_lastBlockOk))
        return;
    // The copy's word counts as the module's only from a read that kept step.
    const RegResult r = m_link.readInStep(copy.reg);
    if (r.ok())
        m_hooks.showDeviceWord(copy.reg, r.value);
    else if (r.status != RegOutcome::PageGone)
        tellFailureStatus(ModuleLink::readFailedText({copy.reg}, r));
}

void PageActions::blockReadDone(bool ok)
{
    m_lastBlockOk = ok && m_polling;
    if (ok && m_polling)
        m_ownBlock = true;
}

bool PageActions::displayMayShow() const { return m_ownBlock || !m_row.displayWaitsForOwnBlock; }

// ---------------------------------------------------------------------------
// Stop

void PageActions::StopCommunication()
{
    // A Stop while this page's Start runs (up to its first blocks) is kept:
    // Start ends at its next step, once the step has its answer, before any
    // polling (stopKept). A Start waiting for the page's read to end is
    // dropped.
    if (m_starting) {
        m_stopPressed = true;
        setStatusText(1, kStoppingText);
        return;
    }
    if (m_startAfterRead && m_startAfterRead->isActive()) {
        m_startAfterRead->stop();
        tellFailureStatus(QStringLiteral("Start not run: Stop was pressed"));
    }
    // Only the page that polls stops; StartComm set by another party (the
    // scan, another page) is not this page's to clear.
    if (!m_polling)
        return;
    // An action of the page on the line (Write EEPROM, Module Reset, the
    // calibration window's write, an output write) is never cut: the Stop
    // takes effect when it has ended (afterAction).
    if (m_busy) {
        m_stopPressed = true;
        setStatusText(1, m_keptStopText);
        return;
    }
    m_hooks.onStopping();
    m_polling = false;
    shared().StartComm = false;
    stopTimers();
    if (!leaveLine())
        return;
    if (m_row.controlsOffWhilePolling)
        m_hooks.enableSettings(true);
    if (m_row.stopEnablesReset)
        syncResetButton();
    EnableNavigation();
    m_hooks.haltGears();
    if (m_row.stopResetsLabels) {
        m_hooks.showMessage(QString());
        m_hooks.showFirmware(firmwareLabelEmpty());
    }
    m_hooks.onStopped();
}

// ---------------------------------------------------------------------------
// Module Reset

void PageActions::ModuleReset()
{
    if (m_busy || m_row.resetRegister == 0)
        return;
    if (m_polling && !m_row.resetWhilePolling)
        return;
    if (!m_polling && (shared().StartComm || m_link.refusedWhileHeld()))
        return; // the line belongs to whoever communicates now
    Running action(*this, QStringLiteral("Module Reset"));
    BusyCursor busy;
    setActionButtons(false);

    // The reset write is awaited (answer or time-out) before the port closes.
    // Only a reset the module confirmed is reported as done; one it turned
    // down is a failure, and one without a good reply (a module that
    // restarts at once may not answer) is told as not confirmed.
    QPointer<PageActions> self(this);
    // The reset write's result; nothing when the page went away meanwhile.
    auto writeReset = [&]() -> std::optional<RegResult> {
        const RegResult r = m_link.writeRegister(m_row.resetRegister, 1, false);
        if (r.status == RegOutcome::PageGone || !self || !m_link.waitWhileBusy())
            return std::nullopt;
        return r;
    };
    auto tellReset = [&](const RegResult& r, const QString& doneText, bool stopped) {
        if (r.ok()) {
            actionEnded(true);
            tell(doneText, MsgIcon::Information);
            return;
        }
        setStatusText(1, linetext::unableToWrite(m_row.resetRegister));
        actionEnded(false);
        const QString stoppedText = stopped ? QStringLiteral("\nCommunication stopped.") : QString();
        if (writeEffect(r) == WriteEffect::NotDone)
            tell(linetext::resetFailed(m_row.resetRegister) + QStringLiteral(" (") + describeResult(r)
                     + QLatin1Char(')') + stoppedText,
                 MsgIcon::Critical);
        else
            tell(QStringLiteral("Module reset not confirmed! ") + QString::number(m_row.resetRegister)
                     + QStringLiteral(": ") + describeResult(r)
                     + QStringLiteral("\nThe module may or may not have reset.") + stoppedText,
                 MsgIcon::Exclamation);
    };
    // Start offered again once the port is closed.
    auto offerStart = [&]() {
        if (m_gearTimer)
            m_gearTimer->stop();
        m_hooks.switchStart(true);
    };

    if (m_polling) {
        pauseTimers();
        if (!m_link.waitWhileBusy())
            return;
        m_polling = false;
        shared().StartComm = false;
        // The reset written, the port closed and Start offered again.
        const std::optional<RegResult> r = writeReset();
        if (!r)
            return;
        m_link.closePort();
        offerStart();
        if (m_row.controlsOffWhilePolling)
            m_hooks.enableSettings(true);
        EnableNavigation();
        tellReset(*r, QStringLiteral("Module is Resetted! Comunication Stopped"), true);
    } else {
        std::optional<RegResult> r;
        const DeviceReadOutcome outcome = onCheckedModule([&] { r = writeReset(); });
        if (outcome == DeviceReadOutcome::PageGone || !self)
            return;
        if (outcome == DeviceReadOutcome::Ok) {
            if (!r)
                return;
            offerStart();
            tellReset(*r, QStringLiteral("Module is Resetted!"), false);
        } else if (outcome != DeviceReadOutcome::LineBusy) {
            actionEnded(false);
        }
    }
    setActionButtons(true);
}

DeviceReadOutcome PageActions::onCheckedModule(const std::function<void()>& exchange)
{
    pauseTimers();
    ModuleLink::ModelCheck mc;
    const DeviceReadOutcome outcome = m_link.withCheckedModule(exchange, &mc);
    switch (outcome) {
    case DeviceReadOutcome::NoPort:
        tell(m_link.portRefusedText(), MsgIcon::Critical);
        break;
    case DeviceReadOutcome::NoAnswer:
    case DeviceReadOutcome::WrongModel:
        // Nothing sent (the line never quiet, the port gone): the line's
        // reason, not the module's.
        tell(mc.reason.isEmpty() ? m_row.wrongModelText() : mc.reason, MsgIcon::Critical);
        break;
    case DeviceReadOutcome::Ok:
    case DeviceReadOutcome::ReadFailed:
    case DeviceReadOutcome::LineBusy:
    case DeviceReadOutcome::PageGone:
        break;
    }
    return outcome;
}

void PageActions::setActionButtons(bool on)
{
    if (!on) {
        m_hooks.switchWriteEeprom(false);
        m_hooks.switchReset(false);
        return;
    }
    m_hooks.switchWriteEeprom(!m_polling || m_row.eepromWhilePolling != EepromWhilePolling::IdlePath);
    syncResetButton();
}

void PageActions::syncResetButton()
{
    m_hooks.switchReset(!m_polling || m_row.resetWhilePolling);
    if (m_polling && m_row.eepromWhilePolling == EepromWhilePolling::IdlePath)
        m_hooks.switchWriteEeprom(false);
}

} // namespace kalvix
