#include "pageactions.h"

#include "baudcodes.h"
#include "modulelink.h"
#include "navigation.h"
#include "pagehooks.h"
#include "registers.h"
#include "settingssource.h"
#include "state.h"
#include "ui.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cmath>

namespace kalvix {

namespace {

// Marks an action of the page as running for its whole length, so a click
// that runs inside one of its waits cannot start a second action.
// The page may be gone when the action ends (only where the program itself
// takes it down; closing is refused meanwhile): then nothing is touched.
class ActionScope {
public:
    ActionScope(QObject* owner, bool& flag) : m_owner(owner), m_flag(flag) { m_flag = true; }
    ~ActionScope()
    {
        if (m_owner)
            m_flag = false;
    }
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

private:
    QPointer<QObject> m_owner;
    bool& m_flag;
};

QString regText(int reg) { return QString::number(reg); }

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
    pauseTimers();
    if (!m_link.waitForBlockReadToFinish())
        return false;
    QPointer<PageActions> self(this);
    change();
    if (!self || !m_link.waitWhileBusy())
        return false;
    if (m_polling)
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
                    r = m_link.readRegister(reg);
            }))
            return; // the page went away
    } else {
        r = m_link.readWhilePolling(reg);
        if (!self)
            return;
    }
    done(r);
}

bool PageActions::runAction(const std::function<void()>& action)
{
    if (m_busy || m_link.waiting())
        return false;
    ActionScope scope(this, m_busy);
    action();
    return true;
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
// Start

bool PageActions::startRefused() const
{
    // Refusals are tested before anything is switched, so a refused Start
    // leaves every button as it was.
    return m_busy || shared().StartComm || m_link.isOpen();
}

void PageActions::StartCommunication()
{
    if (m_row.startLocksActions)
        setActionButtons(false);
    // A Start pressed while the page still reads its module is not
    // dropped: it runs as soon as the read is over.
    if (!m_polling && m_hooks.readingModule()) {
        startAfterRead();
        return;
    }
    if (startRefused())
        return;
    ActionScope action(this, m_busy);
    BusyCursor busy;

    // Each step that fails has ended Start (or found the page gone).
    std::optional<int> release;
    if (!openForStart() || !(release = checkStartModule()) || !runFirmwareStep(*release) || !readStartSettings()
        || !readStartBlocks())
        return;
    beginPolling();
}

bool PageActions::openForStart()
{
    const PolledBlock first = m_row.startBlocks.isEmpty() ? m_row.pollBlock : m_row.startBlocks.first();
    shared().ReadStartAddress = first.start;
    shared().ReadCount = first.count;
    // Every Start sets the (closed) port up afresh with Start's retries.
    m_link.setUpFor(LineUse::Start);
    if (!m_link.openAsSetUp()) {
        m_link.reportPortRefused();
        failStart(false);
        return false;
    }
    return true;
}

std::optional<int> PageActions::checkStartModule()
{
    const ModuleLink::ModelCheck mc = m_link.checkModel();
    if (mc.gone)
        return std::nullopt;
    if (!mc.right) {
        failStart(true);
        return std::nullopt;
    }
    if (m_row.firmwareRegister == 0)
        return mc.release;
    const RegResult r = m_link.readRegister(m_row.firmwareRegister);
    if (r.status == RegOutcome::PageGone)
        return std::nullopt;
    if (!r.ok()) {
        failStart(true);
        return std::nullopt;
    }
    return r.signedValue();
}

bool PageActions::runFirmwareStep(int release)
{
    m_hooks.applyReleaseRules(release);
    switch (m_row.firmwareStep) {
    case FirmwareStep::None:
        break;
    case FirmwareStep::Once:
        if (!m_firmwareChecked)
            m_hooks.checkFirmware(release);
        m_firmwareChecked = true;
        break;
    case FirmwareStep::EveryStart:
        m_hooks.checkFirmware(release);
        break;
    case FirmwareStep::PageCheck:
        if (!m_hooks.pageVersionCheck(release)) {
            failStart(false);
            return false;
        }
        break;
    }
    // The release is shown before the settings are read: the Brisko page's
    // device read writes its own "FW vers. : " text over it.
    if (m_row.startShowsRelease)
        m_hooks.showFirmware(firmwareLabelText(release, m_row.firmwarePlainDigits));
    return true;
}

bool PageActions::readStartSettings()
{
    m_link.setUpFor(LineUse::StartRead);
    if (!m_hooks.readStartSettings()) {
        failStart(false);
        return false;
    }
    // The device read closes the port it used; polling needs it open again.
    if (!m_link.openAsSetUp()) {
        m_link.reportPortRefused();
        failStart(false);
        return false;
    }
    m_link.setUpFor(LineUse::Polling);
    return true;
}

bool PageActions::readStartBlocks()
{
    shared().StartComm = true;
    m_polling = true;
    m_ownBlock = false;
    m_lastBlockOk = false;
    for (int i = 0; i < m_row.startBlocks.size(); ++i) {
        shared().ReadStartAddress = m_row.startBlocks[i].start;
        shared().ReadCount = m_row.startBlocks[i].count;
        LeggiModulo();
        if (!m_link.waitWhileBusy())
            return false;
        // The read reports from the event loop once the line is free: take
        // its report now, so the display below shows this block.
        m_link.takeBlockReport();
        if (!m_polling)
            return false; // stopped meanwhile
        if (displayMayShow())
            showBlock([this, i] {
                m_hooks.showStartBlock(i);
                readCopyAfterBlock(i);
            });
        if (!m_polling)
            return false; // stopped during a wait of the display
    }
    return true;
}

void PageActions::beginPolling()
{
    const PolledBlock poll = m_hooks.pollingBlock();
    shared().ReadStartAddress = poll.start;
    shared().ReadCount = poll.count;

    resumeTimers();
    if (m_row.commDeviceKind != 0)
        shared().CommDeviceKind = m_row.commDeviceKind;
    m_hooks.switchStart(false);
    if (m_row.controlsOffWhilePolling)
        m_hooks.enableSettings(false);
    syncResetButton();
    m_hooks.onStarted();
    if (!m_row.connectionPrefix.isEmpty())
        setStatusText(2, m_link.connectionText(m_row.connectionPrefix));
    m_hooks.PlayGears();
    DisableNavigation();
    if (m_row.startClearsMessage)
        m_hooks.showMessage(QString());
}

void PageActions::startAfterRead()
{
    if (!m_startAfterRead) {
        m_startAfterRead = new QTimer(this);
        m_startAfterRead->setInterval(20);
        connect(m_startAfterRead, &QTimer::timeout, this, [this] {
            if (m_hooks.readingModule())
                return; // still reading
            m_startAfterRead->stop();
            if (m_polling)
                return; // started meanwhile
            if (startRefused()) {
                setStatusText(1, QStringLiteral("Start not run: the line is in use"));
                return;
            }
            StartCommunication();
        });
    }
    m_startAfterRead->start();
}

void PageActions::failStart(bool showMessage)
{
    if (showMessage)
        msgBox(m_row.wrongModelText(), MsgIcon::Critical);
    if (m_polling) {
        m_polling = false;
        shared().StartComm = false;
    }
    pauseTimers();
    if (!leaveLine())
        return;
    if (m_gearTimer)
        m_gearTimer->stop();
    if (m_row.startLocksActions)
        m_hooks.switchWriteEeprom(true);
    m_hooks.onStartFailed();
}

bool PageActions::leaveLine()
{
    if (!m_link.waitWhileBusy())
        return false;
    m_link.closePort();
    m_hooks.switchStart(true);
    return true;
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
            m_hooks.showMessage(QStringLiteral("ERROR! Wrong Comm."));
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
    const RegResult r = m_link.readRegister(copy.reg);
    if (r.ok())
        m_hooks.showDeviceWord(copy.reg, r.value);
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
    // Only the page that polls stops; StartComm set by another party (the
    // scan, another page) is not this page's to clear.
    if (!m_polling)
        return;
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
    if (!m_polling && shared().StartComm)
        return; // the line belongs to whoever communicates now
    ActionScope action(this, m_busy);
    BusyCursor busy;
    setActionButtons(false);

    // The reset write is awaited (answer or time-out) before the port closes.
    // A module that restarts before it answers leaves the write without a
    // reply; that counts as reset. Only a write that could not be sent at
    // all (the port went away) is a failure.
    QPointer<PageActions> self(this);
    auto writeReset = [&]() {
        const RegResult r = m_link.writeRegister(m_row.resetRegister, 1, false);
        if (r.status == RegOutcome::PageGone || !self || !m_link.waitWhileBusy())
            return false;
        return r.ok() || m_link.isOpen();
    };
    auto failed = [&]() {
        setStatusText(1, linetext::unableToWrite(m_row.resetRegister));
        msgBox(linetext::resetFailed(m_row.resetRegister), MsgIcon::Critical);
    };
    // Start offered again once the port is closed.
    auto offerStart = [&]() {
        if (m_gearTimer)
            m_gearTimer->stop();
        m_hooks.switchStart(true);
    };

    // The reset written, the port closed and Start offered again; nothing
    // when the page went away meanwhile.
    auto resetAndClose = [&]() -> std::optional<bool> {
        const bool ok = writeReset();
        if (!self)
            return std::nullopt;
        m_link.closePort();
        offerStart();
        return ok;
    };

    if (m_polling) {
        pauseTimers();
        if (!m_link.waitWhileBusy())
            return;
        m_polling = false;
        shared().StartComm = false;
        const std::optional<bool> ok = resetAndClose();
        if (!ok)
            return;
        if (m_row.controlsOffWhilePolling)
            m_hooks.enableSettings(true);
        EnableNavigation();
        if (*ok)
            msgBox(QStringLiteral("Module is Resetted! Comunication Stopped"), MsgIcon::Information);
        else
            failed();
    } else {
        bool ok = false;
        const DeviceReadOutcome outcome = onCheckedModule([&] { ok = writeReset(); });
        if (outcome == DeviceReadOutcome::PageGone || !self)
            return;
        if (outcome == DeviceReadOutcome::Ok) {
            offerStart();
            if (ok)
                msgBox(QStringLiteral("Module is Resetted!"), MsgIcon::Information);
            else
                failed();
        }
    }
    setActionButtons(true);
}

DeviceReadOutcome PageActions::onCheckedModule(const std::function<void()>& exchange)
{
    pauseTimers();
    const DeviceReadOutcome outcome = m_link.withCheckedModule(exchange);
    switch (outcome) {
    case DeviceReadOutcome::NoPort:
        m_link.reportPortRefused();
        break;
    case DeviceReadOutcome::NoAnswer:
    case DeviceReadOutcome::WrongModel:
        msgBox(m_row.wrongModelText(), MsgIcon::Critical);
        break;
    case DeviceReadOutcome::Ok:
    case DeviceReadOutcome::ReadFailed:
    case DeviceReadOutcome::LineBusy:
    case DeviceReadOutcome::PageGone:
        break;
    }
    return outcome;
}

// ---------------------------------------------------------------------------
// Write EEPROM

std::optional<QList<int>> PageActions::collectEepromValues(const QList<int>& regs)
{
    QList<int> values;
    for (int reg : regs) {
        QString why;
        const std::optional<int> v = m_hooks.eepromWord(reg, &why);
        if (!v) {
            QString text = m_hooks.eepromRefusalText(reg, why);
            if (m_hooks.settingsSource().state(reg) == SettingsSource::State::Default) {
                // Most likely a value the page was opened with, not the module's.
                text += QStringLiteral("\nThe page has not read its module, so it shows its defaults.");
                const QString advice = settingsReadAdvice(m_row);
                if (!advice.isEmpty())
                    text += QLatin1Char(' ') + advice;
            }
            msgBox(text, MsgIcon::Exclamation);
            return std::nullopt;
        }
        // Negative settings go to the copy as the same 16-bit pattern.
        values << (*v < 0 ? *v + 65536 : *v);
    }
    return values;
}

bool PageActions::writeSequence(const QList<int>& regs, const QList<int>& values)
{
    for (int i = 0; i < regs.size(); ++i) {
        if (i < m_row.eepromDelaysMs.size())
            Delay(m_row.eepromDelaysMs[i]);
        if (i < m_row.eepromPausesMs.size()) {
            QPointer<PageActions> self(this);
            m_hooks.eepromPause(m_row.eepromPausesMs[i] / 1000.0);
            if (!self)
                return false; // closed during the pause: nothing more is sent
        }
        const int reg = regs[i];
        const RegResult r = m_link.writeRegister(reg, static_cast<quint16>(values[i]));
        if (r.status == RegOutcome::PageGone)
            return false;
        if (!r.ok()) {
            // The sequence stops at its first failed write. The registers
            // before it hold their new values (on some models they act at
            // once): say which went in and which did not.
            setStatusText(1, linetext::unableToWrite(reg));
            msgBox(partialWriteText(regs, i, r), MsgIcon::Critical);
            return false;
        }
    }
    return true;
}

QString PageActions::partialWriteText(const QList<int>& regs, int failedAt, const RegResult& failed)
{
    auto list = [&](int from, int to) {
        QStringList out;
        for (int k = from; k < to; ++k)
            out << regText(regs[k]);
        return out;
    };
    const QString reg = regText(regs[failedAt]);
    QString text = QStringLiteral("EEProm not updated! unable to write ") + reg;
    const QStringList written = list(0, failedAt);
    text += QStringLiteral("\nWritten: ")
            + (written.isEmpty() ? QStringLiteral("none") : written.join(QStringLiteral(", ")));
    // A write the module refused, or one that never went out, is not done;
    // one without a good reply may have been.
    const bool notDone = failed.status == RegOutcome::Refused || failed.status == RegOutcome::NotOpen
                         || failed.status == RegOutcome::LineBusy || failed.status == RegOutcome::WrongModel;
    QStringList notWritten = list(failedAt + 1, regs.size());
    const QString failedText = reg + QStringLiteral(" (") + describeResult(failed) + QLatin1Char(')');
    if (notDone)
        notWritten.prepend(failedText);
    else
        text += QStringLiteral("\nNot confirmed: ") + failedText;
    if (!notWritten.isEmpty())
        text += QStringLiteral("\nNot written: ") + notWritten.join(QStringLiteral(", "));
    return text;
}

void PageActions::WriteEEprom()
{
    const QList<int> regs = m_hooks.eepromRegisters();
    if (m_busy || regs.isEmpty())
        return;
    const bool polling = m_polling;
    if (polling && m_row.eepromWhilePolling == EepromWhilePolling::IdlePath)
        return; // these pages write only while idle
    // From here on, however Write EEPROM ends, refused or not, its two
    // buttons come back as the polling allows.
    if (!polling && shared().StartComm) {
        setActionButtons(true);
        return; // the line belongs to whoever communicates now
    }
    const SettingsSource& source = m_hooks.settingsSource();
    if (source.origin() == SettingsOrigin::Unknown) {
        setActionButtons(true);
        // What the page shows is not known to be the module's settings.
        // Which values, when not all of them.
        const QList<int> unknown = source.unknownRegisters();
        QString which;
        if (unknown.size() < m_hooks.eepromRegisters().size()) {
            QStringList regs;
            for (int reg : unknown)
                regs << regText(reg);
            which = QStringLiteral(" for ") + regs.join(QStringLiteral(", "));
        }
        QString text =
            QStringLiteral("EEProm not updated! The last read of the module's settings failed, so ")
            + (source.unknownShowDefaults() ? QStringLiteral("the page shows its defaults") + which + QLatin1Char('.')
                                            : QStringLiteral("what the page shows") + which
                                                  + QStringLiteral(" may not be the module's settings."));
        const QString advice = settingsReadAdvice(m_row);
        if (!advice.isEmpty())
            text += QLatin1Char(' ') + advice;
        msgBox(text, MsgIcon::Exclamation);
        return;
    }
    // Every value is built before anything is sent.
    const std::optional<QList<int>> values = collectEepromValues(regs);
    if (!values) {
        setActionButtons(true);
        return;
    }
    ActionScope action(this, m_busy);
    BusyCursor busy;
    setActionButtons(false);

    auto done = [this]() {
        m_hooks.onEepromWritten();
        if (!m_row.eepromDoneText.isEmpty())
            msgBox(m_row.eepromDoneText, m_row.eepromDoneExclamation ? MsgIcon::Exclamation : MsgIcon::None);
    };

    auto write = [&]() {
        if (writeSequence(regs, *values))
            done();
    };
    if (polling) {
        if (m_row.eepromWhilePolling == EepromWhilePolling::PauseTimers)
            withPollingPaused(write);
        else
            write();
    } else {
        QPointer<PageActions> self(this);
        const DeviceReadOutcome outcome = onCheckedModule(write);
        if (outcome == DeviceReadOutcome::PageGone || !self)
            return;
        if (outcome != DeviceReadOutcome::Ok)
            m_hooks.onEepromWrongModule();
    }
    setActionButtons(true);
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
