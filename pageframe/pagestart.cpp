// Start: the page's Start button as its steps: the port opened, the model
// checked, the firmware, the settings and the first blocks read, then the
// polling begun (PageActions).
#include "pageactions.h"

#include "actionscope.h"
#include "baudcodes.h"
#include "modulelink.h"
#include "navigation.h"
#include "pagehooks.h"
#include "registers.h"
#include "settingssource.h"
#include "state.h"
#include "ui.h"

#include <QPointer>
#include <QTimer>

namespace kalvix {

bool PageActions::startRefused() const
{
    // Refusals are tested before anything is switched, so a refused Start
    // leaves every button as it was.
    return m_busy || shared().StartComm || m_link.isOpen();
}

void PageActions::StartCommunication()
{
    // Another page's action holds the line: refused with its name before
    // anything is switched.
    if (!m_polling && m_link.refusedWhileHeld())
        return;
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
    QPointer<PageActions> self(this);
    {
        ActionScope action(this, m_busy);
        ActionScope starting(this, m_starting);
        m_stopPressed = false;
        m_leftDuringStart = false;
        m_failureBefore = m_failureStatus;
        BusyCursor busy;

        // Each step that fails has ended Start (or found the page gone); so
        // has a Stop pressed during a step (or the page left), once the step
        // has its answer.
        std::optional<int> release;
        if (!openForStart() || !(release = checkStartModule()) || stopKept() || !runFirmwareStep(*release) || stopKept()
            || !readStartSettings() || stopKept() || !readStartBlocks()) {
            if (!self)
                return;
            // A step failed after Stop was pressed: Start has ended all the
            // same, and the failure's own words stand.
            if (std::exchange(m_stopPressed, false) && ui().status(1) == kStoppingText)
                setStatusText(1, stoppedText());
            actionEnded(false);
            return;
        }
        beginPolling();
    }
    if (self)
        actionEnded(true);
}

QString PageActions::stoppedText() const
{
    return m_leftDuringStart
               ? kStoppedText + QStringLiteral(": the ") + m_row.modelName + QStringLiteral(" page was left")
               : kStoppedText;
}

bool PageActions::stopKept()
{
    if (!m_stopPressed)
        return false;
    m_stopPressed = false;
    // The page as a Stop leaves it: idle, port closed, Start offered.
    failStart(false);
    if (m_row.stopEnablesReset)
        syncResetButton();
    if (m_row.stopResetsLabels) {
        m_hooks.showMessage(QString());
        m_hooks.showFirmware(firmwareLabelEmpty());
    }
    setStatusText(1, stoppedText());
    return true;
}

bool PageActions::openForStart()
{
    const PolledBlock first = m_row.startBlocks.isEmpty() ? m_row.pollBlock : m_row.startBlocks.first();
    shared().ReadStartAddress = first.start;
    shared().ReadCount = first.count;
    // Every Start sets the (closed) port up afresh with Start's retries.
    m_link.setUpFor(LineUse::Start);
    if (!m_link.openAsSetUp()) {
        tell(m_link.portRefusedText(), MsgIcon::Critical);
        failStart(false);
        return false;
    }
    return true;
}

std::optional<int> PageActions::checkStartModule()
{
    // The model code and the release are one run: they count only when it
    // kept step (a shifted word could pass for the page's model code).
    ModuleLink::ModelCheck mc;
    RegResult release;
    const RegResult step = m_link.keepingStep([&] {
        mc = m_link.checkModel();
        if (mc.gone)
            return false;
        release = {RegOutcome::Ok, quint16(mc.release)};
        if (mc.right && m_row.firmwareRegister != 0)
            release = m_link.readRegister(m_row.firmwareRegister);
        return release.status != RegOutcome::PageGone;
    });
    if (step.status == RegOutcome::PageGone)
        return std::nullopt;
    if (!mc.answered && !mc.reason.isEmpty()) {
        // Nothing reached the module (the line never quiet, the port gone):
        // the line's reason, not the module's.
        tell(mc.reason, MsgIcon::Critical);
        failStart(false);
        return std::nullopt;
    }
    if (mc.answered && !step.ok()) {
        QList<int> regs{40001};
        if (mc.right && m_row.firmwareRegister != 0)
            regs << m_row.firmwareRegister;
        const QString text = ModuleLink::readFailedText(regs, step);
        tellFailureStatus(text);
        tell(text, MsgIcon::Critical);
        failStart(false);
        return std::nullopt;
    }
    if (!mc.right || !release.ok()) {
        failStart(true);
        return std::nullopt;
    }
    return m_row.firmwareRegister == 0 ? mc.release : int(release.signedValue());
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
        tell(m_link.portRefusedText(), MsgIcon::Critical);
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
        // its report now, and its verdict once it has settled, so the
        // display below shows this block as it kept step.
        m_link.takeBlockReport();
        if (!m_link.waitForBlockReadToFinish() || !m_link.settleBlockReads())
            return false;
        if (!m_polling)
            return false; // stopped meanwhile
        if (stopKept())
            return false;
        if (displayMayShow())
            showBlock([this, i] {
                m_hooks.showStartBlock(i);
                readCopyAfterBlock(i);
            });
        if (!m_polling)
            return false; // stopped during a wait of the display
        if (stopKept())
            return false;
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
    // The module answered Start's blocks and every setting is known again:
    // what a failed read of its settings said in status field 1 is past.
    if (m_lastBlockOk && m_hooks.settingsSource().unknownRegisters().isEmpty() && !m_link.readFailureText().isEmpty()
        && ui().status(1) == m_link.readFailureText())
        setStatusText(1, QString());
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
            // Its polling would read the page shown (LeggiModulo): a Start
            // whose page was left is not run.
            if (!isShown()) {
                tellFailureStatus(QStringLiteral("Start not run: the ") + m_row.modelName
                                  + QStringLiteral(" page was left"));
                return;
            }
            if (startRefused()) {
                tellFailureStatus(QStringLiteral("Start not run: the line is in use"));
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
        tell(m_row.wrongModelText(), MsgIcon::Critical);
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

} // namespace kalvix
