#include "modelpage.h"

#include "baudcodes.h"
#include "gearsclip.h"
#include "navigation.h"
#include "registers.h"
#include "settingfields.h"
#include "state.h"
#include "ui.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QLayout>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kalvix {

namespace {

// Marks an action of the page as running for its whole length, so a click
// that runs inside one of its waits cannot start a second action.
// The page may be gone when the action ends (only where the program itself
// takes it down; closing is refused meanwhile): then nothing is touched.
class ActionScope {
public:
    ActionScope(QObject* page, bool& flag) : m_page(page), m_flag(flag) { m_flag = true; }
    ~ActionScope()
    {
        if (m_page)
            m_flag = false;
    }
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

private:
    QPointer<QObject> m_page;
    bool& m_flag;
};

QString regText(int reg) { return QString::number(reg); }

// Whether anything other than `self` talks to a module now: the device scan
// or another page that polls.
bool someoneElseCommunicates(const ModelPageApi* self)
{
    if (shared().ScanRunning)
        return true;
    for (const ModelPageApi* p : pages::loadedPages())
        if (p != self && p->isPolling())
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction (Load)

ModelPage::ModelPage(const PageRow& row, QWidget* parent) : QWidget(parent), m_row(row)
{
    setObjectName(m_row.formName);
    setWindowTitle(m_row.windowTitle);
    setFocusPolicy(Qt::StrongFocus); // the page sees Esc once it is active

    m_modCom = new ModCom(this);
    m_modCom->setObjectName(QStringLiteral("ModCom1"));
    buildControls();

    // Load: flags false, the port set up (not opened), the clip set.
    m_firmwareChecked = false;
    if (m_row.generation == PageGeneration::NewerB)
        shared().RtdFlagsRead = false;
    SetupModcomOCX();
    LoadGears();

    pages::announceLoaded(m_row.pageNumber, this);
}

ModelPage::~ModelPage()
{
    // Gone for the shared services before anything of the page is taken down.
    pages::announceUnloaded(m_row.pageNumber, this);
    // Unload: a page that still polls stops first, so its port never closes
    // under running timers; then the port it may hold is closed.
    stopTimers();
    if (m_polling) {
        m_polling = false;
        shared().StartComm = false;
    }
    closePort();
    if (m_row.unloadClearsRtdFlagsRead)
        shared().RtdFlagsRead = false;
}

void ModelPage::buildControls()
{
    auto button = [this](const QString& name, const QString& caption, const QString& tip) {
        if (name.isEmpty())
            return static_cast<QPushButton*>(nullptr);
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    m_start = button(m_row.startName, QStringLiteral("&Start"), QStringLiteral("Start Communication"));
    m_stop = button(m_row.stopName, QStringLiteral("S&top"), QStringLiteral("Stop Communication"));
    m_reset = button(m_row.resetName, QStringLiteral("Module &Reset"), QString());
    m_weep = button(m_row.weepName, QStringLiteral("&Write EEprom"), QString());
    if (m_start)
        connect(m_start, &QPushButton::clicked, this, &ModelPage::StartCommunication);
    if (m_stop)
        connect(m_stop, &QPushButton::clicked, this, &ModelPage::StopCommunication);
    if (m_reset)
        connect(m_reset, &QPushButton::clicked, this, &ModelPage::ModuleReset);
    if (m_weep)
        connect(m_weep, &QPushButton::clicked, this, &ModelPage::WriteEEprom);

    m_message = new QLabel;
    m_message->setObjectName(m_row.messageName);
    m_message->setMinimumWidth(140);
    m_firmware = new QLabel(QStringLiteral("Firmware rel:"));
    m_firmware->setObjectName(m_row.firmwareName);
    m_firmware->setMinimumWidth(120);

    // Every page has its activity clip; the gear picture only where named.
    m_clip = new GearsClip;
    m_clip->setObjectName(QStringLiteral("MediaPlayer1"));
    connect(m_clip, &GearsClip::endOfStream, this, &ModelPage::clipEnded);
    if (!m_row.gearName.isEmpty()) {
        m_gearPicture = new QLabel;
        m_gearPicture->setObjectName(m_row.gearName);
    }

    auto timer = [this](const char* name, int ms) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        return t;
    };
    m_readTimer = timer("TimerLetturaSeriale", m_row.readIntervalMs);
    m_displayTimer = timer("TimerGestioneLetture", m_row.displayIntervalMs);
    connect(m_readTimer, &QTimer::timeout, this, &ModelPage::readTimerTick);
    connect(m_displayTimer, &QTimer::timeout, this, &ModelPage::displayTimerTick);
    if (m_row.hasGearTimer) {
        m_gearTimer = timer("TimerIngranaggi", 200);
        connect(m_gearTimer, &QTimer::timeout, this, &ModelPage::gearTimerTick);
    }
    if (m_row.hasControlTimer)
        m_controlTimer = timer("TimerControllo", 250); // no action of its own

    // Layout: the page's own controls above the communication bar; both in
    // Scroller1 where the page has one, which follows the window's size.
    m_commBar = new QWidget;
    m_commBar->setObjectName(QStringLiteral("CommBar"));
    auto* bar = new QHBoxLayout(m_commBar);
    for (QWidget* w : {static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_stop),
                       static_cast<QWidget*>(m_reset), static_cast<QWidget*>(m_weep)})
        if (w)
            bar->addWidget(w);
    bar->addSpacing(12);
    bar->addWidget(m_message);
    bar->addWidget(m_firmware);
    bar->addStretch(1);
    if (m_gearPicture)
        bar->addWidget(m_gearPicture);
    if (m_clip)
        bar->addWidget(m_clip);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("PageContent"));
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->addWidget(m_content, 1);
    innerLayout->addWidget(m_commBar);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_row.hasScroller) {
        m_scroller = new QScrollArea;
        m_scroller->setObjectName(QStringLiteral("Scroller1"));
        m_scroller->setWidgetResizable(true);
        m_scroller->setFrameShape(QFrame::NoFrame);
        m_scroller->setWidget(inner);
        outer->addWidget(m_scroller);
    } else {
        outer->addWidget(inner);
    }
}

QWidget* ModelPage::activityClip() const { return m_clip; }

QSize ModelPage::sizeHint() const
{
    if (!m_scroller || !m_scroller->widget())
        return QWidget::sizeHint();
    // Asked of the parts themselves: the page's own controls arrive after
    // construction, when the scroll area's layout may still hold an old size.
    const QWidget* inner = m_scroller->widget();
    const QLayout* l = inner->layout();
    const QMargins m = l ? l->contentsMargins() : QMargins();
    const int gap = l ? qMax(0, l->spacing()) : 0;
    const QSize content = m_content->sizeHint();
    const QSize bar = m_commBar->sizeHint();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return QSize(qMax(content.width(), bar.width()) + m.left() + m.right() + scrollBar,
                 content.height() + gap + bar.height() + m.top() + m.bottom() + scrollBar);
}

// ---------------------------------------------------------------------------
// ModelPageApi

void ModelPage::setMessageLabel(const QString& text)
{
    if (m_message)
        m_message->setText(text);
}

QString ModelPage::messageLabel() const { return m_message ? m_message->text() : QString(); }

void ModelPage::setStartEnabled(bool on)
{
    if (m_start)
        m_start->setEnabled(on);
}

void ModelPage::stopTimers()
{
    for (QTimer* t : {m_displayTimer, m_readTimer, m_gearTimer, m_controlTimer})
        if (t)
            t->stop();
}

// ---------------------------------------------------------------------------
// Port, model check, waits

void ModelPage::SetupModcomOCX()
{
    // The set-up is read again for every request, so it is never changed
    // under an open port.
    if (m_modCom->PortOpen())
        return;
    const SharedState& s = shared();
    m_modCom->CommPort = s.ComPort;
    m_modCom->Settings = s.CommSettings;
    m_modCom->NumOfReadRetries = m_row.retries();
    m_modCom->NumOfWriteRetries = m_row.retries();
    m_modCom->Address = s.ModuleAddress;
}

bool ModelPage::openPort()
{
    SetupModcomOCX();
    return openAsSetUp();
}

bool ModelPage::openAsSetUp()
{
    if (m_modCom->PortOpen() || m_modCom->setPortOpen(true))
        return true;
    setStatusText(1, m_modCom->lastError());
    return false;
}

void ModelPage::reportPortRefused()
{
    // The port, not the module, is at fault: say which port and why
    // ("COM1: in use by another program").
    const PortCheck check = m_modCom->openCheck();
    msgBox(check.opens() ? m_modCom->lastError() : portProblemText(m_modCom->CommPort, check), MsgIcon::Critical);
}

void ModelPage::closePort()
{
    if (m_modCom && m_modCom->PortOpen())
        m_modCom->setPortOpen(false);
}

ModelPage::ModelCheck ModelPage::checkModel()
{
    ModelCheck mc;
    const RegResult r = readRegister(40001);
    mc.gone = r.status == RegOutcome::PageGone;
    mc.answered = r.ok();
    mc.word = mc.answered ? r.signedValue() : 0;
    mc.release = mc.word & 0xFF;
    mc.right = mc.answered && m_row.acceptsModelCode((mc.word & 0xFF00) >> 8);
    return mc;
}

bool ModelPage::waitWhileBusy()
{
    QPointer<ModelPage> self(this);
    QPointer<ModCom> com(m_modCom);
    ++m_waits;
    com->waitWhileBusy();
    if (!self)
        return false;
    --m_waits;
    return true;
}

QString describeOutcome(RegOutcome status)
{
    switch (status) {
    case RegOutcome::Ok: return QStringLiteral("ok");
    case RegOutcome::Silent: return QStringLiteral("no reply");
    case RegOutcome::Refused: return QStringLiteral("refused by the module");
    case RegOutcome::BadReply: return QStringLiteral("bad reply");
    case RegOutcome::PortLost: return QStringLiteral("port lost");
    case RegOutcome::NotOpen: return QStringLiteral("port not open");
    case RegOutcome::WrongModel: return QStringLiteral("another model");
    case RegOutcome::PageGone: return QStringLiteral("page closed");
    }
    return {};
}

namespace {

RegOutcome statusOf(ModCom::Outcome o)
{
    switch (o) {
    case ModCom::Outcome::Ok: return RegOutcome::Ok;
    case ModCom::Outcome::Silent: return RegOutcome::Silent;
    case ModCom::Outcome::Refused: return RegOutcome::Refused;
    case ModCom::Outcome::BadReply: return RegOutcome::BadReply;
    case ModCom::Outcome::PortLost: return RegOutcome::PortLost;
    case ModCom::Outcome::NotOpen: return RegOutcome::NotOpen;
    }
    return RegOutcome::NotOpen;
}

} // namespace

RegResult ModelPage::readRegister(int reg)
{
    RegResult r;
    if (!m_modCom->PortOpen())
        return r; // NotOpen
    QPointer<ModelPage> self(this);
    QPointer<ModCom> com(m_modCom);
    ++m_waits;
    const ModCom::Result got = com->ReadPLC(reg);
    if (com)
        com->waitWhileBusy();
    if (!self)
        return {RegOutcome::PageGone, 0};
    --m_waits;
    r.status = statusOf(got.outcome);
    r.value = r.ok() ? got.word() : 0;
    return r;
}

RegResult ModelPage::writeRegister(int reg, quint16 value)
{
    RegResult r{RegOutcome::NotOpen, value};
    if (m_modCom->PortOpen()) {
        QPointer<ModelPage> self(this);
        QPointer<ModCom> com(m_modCom);
        ++m_waits;
        const ModCom::Result done = com->WritePLC(reg, value);
        if (com)
            com->waitWhileBusy();
        if (!self)
            return {RegOutcome::PageGone, value};
        --m_waits;
        r.status = statusOf(done.outcome);
    }
    if (!r.ok())
        setStatusText(1, QStringLiteral("unable to write ") + regText(reg));
    return r;
}

RegResult ModelPage::modifyRegister(int reg, const std::function<quint16(quint16)>& modify)
{
    const RegResult got = readRegister(reg);
    if (got.status == RegOutcome::PageGone)
        return got;
    if (!got.ok()) {
        // Never write a word built on a value that was not read.
        setMessageLabel(QStringLiteral("ERROR! Wrong Comm. ") + regText(reg) + QStringLiteral(" not changed"));
        setStatusText(1, QStringLiteral("unable to read ") + regText(reg) + QStringLiteral(": nothing written"));
        return got;
    }
    return writeRegister(reg, modify(got.value));
}

void ModelPage::editBits(int reg, quint16 mask, quint16 bits, std::function<void(const RegResult&)> done,
                         IdleEdit idle)
{
    editWord(
        reg, [mask, bits](quint16 w) { return static_cast<quint16>((w & ~mask) | (bits & mask)); },
        std::move(done), idle);
}

void ModelPage::editWord(int reg, std::function<quint16(quint16)> change, std::function<void(const RegResult&)> done,
                         IdleEdit idle)
{
    m_edits.append({reg, std::move(change), std::move(done), idle});
    if (m_editRunning)
        return; // the running edit takes it after its own, on a fresh read
    QPointer<ModelPage> self(this);
    m_editRunning = true;
    while (!m_edits.isEmpty()) {
        const PendingEdit e = m_edits.takeFirst();
        RegResult r;
        if (m_polling) {
            const bool alive = withPollingPaused([&] {
                if (m_polling)
                    r = modifyRegister(e.reg, e.change);
            });
            if (!alive || r.status == RegOutcome::PageGone)
                return;
        } else if (e.idle == IdleEdit::Module) {
            r = modifyIdleRegister(e.reg, e.change);
            if (r.status == RegOutcome::PageGone)
                return;
        }
        if (e.done)
            e.done(r);
        if (!self)
            return;
    }
    m_editRunning = false;
}

RegResult ModelPage::modifyIdleRegister(int reg, const std::function<quint16(quint16)>& modify)
{
    if (m_polling || shared().StartComm) {
        // The line is someone else's (or the polling's, which edits live).
        setStatusText(1, QStringLiteral("unable to write ") + regText(reg) + QStringLiteral(": the line is in use"));
        return {};
    }
    BusyCursor busy;
    if (!openPort())
        return {}; // the port's reason is in status field 1
    QPointer<ModelPage> self(this);
    RegResult r = readRegister(40001);
    if (r.status == RegOutcome::PageGone)
        return r;
    if (!r.ok()) {
        setStatusText(1, QStringLiteral("unable to read 40001: ") + regText(reg) + QStringLiteral(" not written"));
    } else if (!m_row.acceptsModelCode((r.value & 0xFF00) >> 8)) {
        // Another model's register of that number means something else.
        setStatusText(1, m_row.wrongModelText() + QStringLiteral(": ") + regText(reg) + QStringLiteral(" not written"));
        r = {RegOutcome::WrongModel, 0};
    } else {
        r = modifyRegister(reg, modify);
        if (r.status == RegOutcome::PageGone)
            return r;
    }
    if (!self || !waitWhileBusy())
        return {RegOutcome::PageGone, 0};
    closePort();
    return r;
}

bool ModelPage::runAction(const std::function<void()>& action)
{
    if (m_busy)
        return false;
    ActionScope scope(this, m_busy);
    action();
    return true;
}

void ModelPage::Pause(double seconds)
{
    // A deadline on the monotonic clock, waited for in a local event loop
    // that wakes once, when the single-shot timer is due (again only if it
    // came early).
    if (!(seconds > 0))
        return;
    const QDeadlineTimer deadline(std::llround(seconds * 1000.0), Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(deadline.remainingTime()), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

void ModelPage::pauseTimers()
{
    m_displayTimer->stop();
    m_readTimer->stop();
}

void ModelPage::resumeTimers()
{
    m_readTimer->start();
    m_displayTimer->start();
}

bool ModelPage::withPollingPaused(const std::function<void()>& change)
{
    QPointer<ModelPage> self(this);
    pauseTimers();
    // A block read on its way completes, and so does what its report starts
    // (a tick held behind it): its report comes as a queued call, and run
    // later, inside the change's own waits, it would put a block read
    // between the change's read and its write.
    for (int quiet = 0; quiet < 2;) {
        if (!waitWhileBusy())
            return false;
        QCoreApplication::sendPostedEvents(m_modCom, QEvent::MetaCall);
        quiet = m_modCom->CommBusy() ? 0 : quiet + 1;
    }
    change();
    if (!self || !waitWhileBusy())
        return false;
    if (m_polling)
        resumeTimers();
    return true;
}

std::optional<QMap<int, int>> ModelPage::readModuleRegisters(const QList<int>& registers,
                                                             bool signedValues,
                                                             ReadFailure* failure,
                                                             int* failedRegister)
{
    auto fail = [&](ReadFailure why, int reg) {
        if (failure)
            *failure = why;
        if (failedRegister)
            *failedRegister = reg;
        if (!m_polling)
            closePort();
        return std::optional<QMap<int, int>>();
    };
    if (failure)
        *failure = ReadFailure::None;
    BusyCursor busy;
    if (!openPort())
        return fail(ReadFailure::NoPort, 40001);
    const ModelCheck mc = checkModel();
    if (mc.gone)
        return std::nullopt;
    if (!mc.answered)
        return fail(ReadFailure::NoAnswer, 40001);
    if (!mc.right)
        return fail(ReadFailure::WrongModel, 40001);
    QMap<int, int> values;
    values.insert(40001, mc.word);
    for (int reg : registers) {
        const RegResult r = readRegister(reg);
        if (r.status == RegOutcome::PageGone)
            return std::nullopt;
        if (!r.ok())
            return fail(ReadFailure::ReadFailed, reg);
        values.insert(reg, signedValues ? int(r.signedValue()) : int(r.value));
    }
    if (!m_polling)
        closePort();
    return values;
}

void ModelPage::reportDeviceReadFailure(ReadFailure failure, int reg)
{
    switch (failure) {
    case ReadFailure::None:
    case ReadFailure::WrongModel: // another model: the page stays as it was, silently
        return;
    case ReadFailure::NoPort:
        return; // openPort() has put the port's reason into status field 1
    case ReadFailure::NoAnswer:
    case ReadFailure::ReadFailed:
        setStatusText(1, QStringLiteral("Communication failed reading ") + regText(reg)
                             + QStringLiteral(": settings not read"));
        return;
    }
}

std::optional<QMap<int, int>> ModelPage::readSettingsOrReport(const QList<int>& registers, bool signedValues,
                                                              bool* communicated)
{
    ReadFailure failure = ReadFailure::None;
    int failedReg = 0;
    auto values = readModuleRegisters(registers, signedValues, &failure, &failedReg);
    if (!values)
        reportDeviceReadFailure(failure, failedReg);
    if (communicated)
        *communicated = values || failure == ReadFailure::WrongModel;
    return values;
}

std::optional<QMap<int, quint16>> ModelPage::readEachOrReport(const QList<int>& registers, bool* complete)
{
    if (complete)
        *complete = false;
    if (m_polling || shared().StartComm)
        return std::nullopt; // the line is the polling's; Stop first
    BusyCursor busy;
    if (!openPort())
        return std::nullopt; // the port's reason is in status field 1
    const ModelCheck mc = checkModel();
    if (mc.gone)
        return std::nullopt;
    if (!mc.right) {
        closePort();
        reportDeviceReadFailure(mc.answered ? ReadFailure::WrongModel : ReadFailure::NoAnswer, 40001);
        if (complete)
            *complete = mc.answered; // another model is no communication failure
        return std::nullopt;
    }
    QMap<int, quint16> words;
    QStringList failed;
    for (int reg : registers) {
        const RegResult r = readRegister(reg);
        if (r.status == RegOutcome::PageGone)
            return std::nullopt;
        if (r.ok())
            words.insert(reg, r.value);
        else
            failed << QString::number(reg);
    }
    closePort();
    if (!failed.isEmpty())
        setStatusText(1, QStringLiteral("Communication failed reading ") + failed.join(QStringLiteral(", "))
                             + QStringLiteral(": not shown"));
    if (complete)
        *complete = failed.isEmpty();
    return words;
}

QString ModelPage::connectionText() const
{
    return m_row.connectionPrefix + QStringLiteral("COM") + QString::number(m_modCom->CommPort)
           + QLatin1Char(',') + m_modCom->Settings + QStringLiteral("  Module Address:")
           + QString::number(m_modCom->Address);
}

// ---------------------------------------------------------------------------
// Start

bool ModelPage::startRefused() const
{
    // Refusals are tested before anything is switched, so a refused Start
    // leaves every button as it was.
    return m_busy || shared().StartComm || m_modCom->PortOpen();
}

void ModelPage::StartCommunication()
{
    // A Start pressed while the page still reads its module (its activation
    // read, the scan's read, an action) is not dropped: it runs as soon as
    // the read is over.
    if (!m_polling && (isActing() || m_activating || shared().ScanRunning)) {
        startAfterRead();
        return;
    }
    if (startRefused())
        return;
    ActionScope action(this, m_busy);
    BusyCursor busy;

    const PolledBlock first = m_row.startBlocks.isEmpty() ? m_row.pollBlock : m_row.startBlocks.first();
    shared().ReadStartAddress = first.start;
    shared().ReadCount = first.count;

    // Every Start sets the (closed) port up afresh, with 3 read and 3 write
    // retries whatever the page's generation.
    SetupModcomOCX();
    m_modCom->NumOfReadRetries = 3;
    m_modCom->NumOfWriteRetries = 3;
    if (!openAsSetUp()) {
        reportPortRefused();
        failStart(false);
        return;
    }

    const ModelCheck mc = checkModel();
    if (mc.gone)
        return;
    if (!mc.right) {
        failStart(true);
        return;
    }

    int release = mc.release;
    if (m_row.firmwareRegister != 0) {
        const RegResult r = readRegister(m_row.firmwareRegister);
        if (r.status == RegOutcome::PageGone)
            return;
        if (!r.ok()) {
            failStart(true);
            return;
        }
        release = r.signedValue();
    }

    applyReleaseRules(release);
    switch (m_row.firmwareStep) {
    case FirmwareStep::None:
        break;
    case FirmwareStep::Once:
        if (!m_firmwareChecked)
            CheckFWVersion(release);
        m_firmwareChecked = true;
        break;
    case FirmwareStep::EveryStart:
        CheckFWVersion(release);
        break;
    case FirmwareStep::PageCheck:
        if (!pageVersionCheck(release)) {
            failStart(false);
            return;
        }
        break;
    }

    // The release is shown before the settings are read: the Brisko page's
    // device read writes its own "FW vers. : " text over it.
    if (m_firmware && m_row.startShowsRelease)
        m_firmware->setText(firmwareLabelText(release, m_row.firmwarePlainDigits));

    if (!readStartSettings()) {
        failStart(false);
        return;
    }
    // The device read closes the port it used; polling needs it open again.
    if (!openAsSetUp()) {
        reportPortRefused();
        failStart(false);
        return;
    }

    shared().StartComm = true;
    m_polling = true;
    for (int i = 0; i < m_row.startBlocks.size(); ++i) {
        shared().ReadStartAddress = m_row.startBlocks[i].start;
        shared().ReadCount = m_row.startBlocks[i].count;
        LeggiModulo();
        if (!waitWhileBusy())
            return;
        // The read reports from the event loop once the line is free: take
        // its report now, so the display below shows this block.
        QCoreApplication::sendPostedEvents(m_modCom, QEvent::MetaCall);
        if (!m_polling)
            return; // stopped meanwhile
        showStartBlock(i);
        if (!m_polling)
            return; // stopped during a wait of the display
    }
    const PolledBlock poll = pollingBlock();
    shared().ReadStartAddress = poll.start;
    shared().ReadCount = poll.count;

    resumeTimers();
    if (m_row.commDeviceKind != 0)
        shared().CommDeviceKind = m_row.commDeviceKind;
    setStartEnabled(false);
    if (m_row.controlsOffWhilePolling)
        EnableControls(false);
    syncResetButton();
    onStarted();
    if (!m_row.connectionPrefix.isEmpty())
        setStatusText(2, connectionText());
    PlayGears();
    DisableNavigation();
    if (m_row.startClearsMessage)
        setMessageLabel(QString());
}

void ModelPage::startAfterRead()
{
    if (!m_startAfterRead) {
        m_startAfterRead = new QTimer(this);
        m_startAfterRead->setInterval(20);
        connect(m_startAfterRead, &QTimer::timeout, this, [this] {
            if (isActing() || m_activating || shared().ScanRunning)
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

void ModelPage::failStart(bool showMessage)
{
    if (showMessage)
        msgBox(m_row.wrongModelText(), MsgIcon::Critical);
    if (m_polling) {
        m_polling = false;
        shared().StartComm = false;
    }
    pauseTimers();
    if (!waitWhileBusy())
        return;
    closePort();
    if (m_gearTimer)
        m_gearTimer->stop();
    setStartEnabled(true);
    onStartFailed();
}

bool ModelPage::readStartSettings()
{
    if (!m_row.startReadsSettings)
        return true;
    return readSettingsFromModule();
}

bool ModelPage::readSettingsFromModule()
{
    QPointer<ModelPage> self(this);
    // A read refused because the page polls reads nothing and fails nothing.
    const bool polled = m_polling;
    const bool ok = ReadEEPromFlags();
    if (!self)
        return false;
    if (ok)
        m_settingsUnread = false;
    else if (!polled && !m_polling)
        m_settingsUnread = true;
    return ok;
}

void ModelPage::showStartBlock(int index)
{
    (void)index;
    displayTick();
}

// ---------------------------------------------------------------------------
// Polling

void ModelPage::readTimerTick()
{
    // A port that went away under the polling (adapter pulled) is opened
    // again as soon as it is back; meanwhile every tick reports the failure.
    if (m_polling && !m_modCom->PortOpen() && !m_modCom->setPortOpen(true)) {
        setMessageLabel(QStringLiteral("ERROR! Wrong Comm."));
        return;
    }
    LeggiModulo();
}

void ModelPage::displayTimerTick()
{
    if (m_polling)
        displayTick();
}

void ModelPage::gearTimerTick()
{
    int& f = shared().GearFrame;
    f += 1;
    if (f == 6)
        f = 1;
    MuoviIngranaggi();
}

// ---------------------------------------------------------------------------
// Stop

void ModelPage::StopCommunication()
{
    // Only the page that polls stops; StartComm set by another party (the
    // scan, another page) is not this page's to clear.
    if (!m_polling)
        return;
    onStopping();
    m_polling = false;
    shared().StartComm = false;
    stopTimers();
    if (!waitWhileBusy())
        return;
    closePort();
    setStartEnabled(true);
    if (m_row.controlsOffWhilePolling)
        EnableControls(true);
    if (m_row.stopEnablesReset)
        syncResetButton();
    EnableNavigation();
    haltGears();
    if (m_row.stopResetsLabels) {
        setMessageLabel(QString());
        if (m_firmware)
            m_firmware->setText(firmwareLabelEmpty());
    }
    onStopped();
}

// ---------------------------------------------------------------------------
// Module Reset

void ModelPage::ModuleReset()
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

    const QString reg = regText(m_row.resetRegister);
    // The reset write is awaited (answer or time-out) before the port closes.
    // A module that restarts before it answers leaves the write without a
    // reply; that counts as reset. Only a write that could not be sent at
    // all (the port went away) is a failure.
    QPointer<ModelPage> self(this);
    auto writeReset = [&]() {
        const ModCom::Result r = m_modCom->WritePLC(m_row.resetRegister, 1);
        if (!self || !waitWhileBusy())
            return false;
        return r.ok() || m_modCom->PortOpen();
    };
    auto failed = [&]() {
        setStatusText(1, QStringLiteral("unable to write ") + reg);
        msgBox(QStringLiteral("Module not resetted! unable to write ") + reg, MsgIcon::Critical);
    };

    if (m_polling) {
        pauseTimers();
        if (!waitWhileBusy())
            return;
        m_polling = false;
        shared().StartComm = false;
        const bool ok = writeReset();
        if (!self)
            return;
        closePort();
        if (m_gearTimer)
            m_gearTimer->stop();
        setStartEnabled(true);
        if (m_row.controlsOffWhilePolling)
            EnableControls(true);
        EnableNavigation();
        if (ok)
            msgBox(QStringLiteral("Module is Resetted! Comunication Stopped"), MsgIcon::Information);
        else
            failed();
    } else if (openCheckedModule()) {
        const bool ok = writeReset();
        if (!self)
            return;
        closePort();
        if (m_gearTimer)
            m_gearTimer->stop();
        setStartEnabled(true);
        if (ok)
            msgBox(QStringLiteral("Module is Resetted!"), MsgIcon::Information);
        else
            failed();
    }
    setActionButtons(true);
}

bool ModelPage::openCheckedModule()
{
    pauseTimers();
    if (!openPort()) {
        reportPortRefused();
        return false;
    }
    QPointer<ModelPage> self(this);
    const ModelCheck mc = checkModel();
    if (mc.gone)
        return false;
    if (!mc.right) {
        msgBox(m_row.wrongModelText(), MsgIcon::Critical);
        if (self && waitWhileBusy())
            closePort();
        return false;
    }
    return self && waitWhileBusy();
}

// ---------------------------------------------------------------------------
// Write EEPROM

std::optional<QList<int>> ModelPage::collectEepromValues(const QList<int>& regs)
{
    QList<int> values;
    for (int reg : regs) {
        QString why;
        const std::optional<int> v = eepromValue(reg, &why);
        if (!v) {
            msgBox(eepromRefusalText(reg, why), MsgIcon::Exclamation);
            return std::nullopt;
        }
        // Negative settings go to the copy as the same 16-bit pattern.
        values << (*v < 0 ? *v + 65536 : *v) ;
    }
    return values;
}

bool ModelPage::writeSequence(const QList<int>& regs, const QList<int>& values)
{
    for (int i = 0; i < regs.size(); ++i) {
        if (i < m_row.eepromDelaysMs.size())
            Delay(m_row.eepromDelaysMs[i]);
        if (i < m_row.eepromPausesMs.size()) {
            QPointer<ModelPage> self(this);
            eepromPause(m_row.eepromPausesMs[i] / 1000.0);
            if (!self)
                return false; // closed during the pause: nothing more is sent
        }
        const int reg = regs[i];
        const RegResult r = writeRegister(reg, static_cast<quint16>(values[i]));
        if (r.status == RegOutcome::PageGone)
            return false;
        if (!r.ok()) {
            // The sequence stops at its first failed write.
            setStatusText(1, QStringLiteral("unable to write ") + regText(reg));
            msgBox(QStringLiteral("EEProm not updated! unable to write ") + regText(reg),
                   MsgIcon::Critical);
            return false;
        }
    }
    return true;
}

void ModelPage::WriteEEprom()
{
    const QList<int> regs = eepromRegisters();
    if (m_busy || regs.isEmpty())
        return;
    const bool polling = m_polling;
    if (!polling && shared().StartComm)
        return; // the line belongs to whoever communicates now
    if (polling && m_row.eepromWhilePolling == EepromWhilePolling::IdlePath)
        return; // these pages write only while idle
    if (m_settingsUnread) {
        // What the page shows are its defaults, not the module's settings.
        msgBox(QStringLiteral("EEProm not updated! The settings were not read from the module, so the page "
                              "shows its defaults. Read them first: ")
                   + (m_row.startReadsSettings ? QStringLiteral("press Start, which reads them,")
                                               : QStringLiteral("run Check Connection from the Options menu,"))
                   + QStringLiteral(" or load a settings file."),
               MsgIcon::Exclamation);
        return;
    }
    // Every value is built before anything is sent.
    const std::optional<QList<int>> values = collectEepromValues(regs);
    if (!values)
        return;
    ActionScope action(this, m_busy);
    BusyCursor busy;
    setActionButtons(false);

    auto done = [this]() {
        onEepromWritten();
        if (!m_row.eepromDoneText.isEmpty())
            msgBox(m_row.eepromDoneText,
                   m_row.eepromDoneExclamation ? MsgIcon::Exclamation : MsgIcon::None);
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
    } else if (openCheckedModule()) {
        QPointer<ModelPage> self(this);
        write();
        if (!self || !waitWhileBusy())
            return;
        closePort();
    }
    setActionButtons(true);
}

SettingsBinder* ModelPage::declareSettings(QList<WordDecl> words)
{
    m_settings = new SettingsBinder(this, std::move(words));
    return m_settings;
}

std::optional<int> ModelPage::eepromValue(int reg, QString* why)
{
    if (m_settings) {
        if (const WordDecl* w = m_settings->wordOfCopy(reg)) {
            const auto v = m_settings->build(w->reg, why);
            if (v)
                return *v;
            return std::nullopt;
        }
    }
    if (why)
        *why = QStringLiteral("no value");
    return std::nullopt;
}

QString ModelPage::eepromRefusalText(int reg, const QString& why) const
{
    return QStringLiteral("EEProm not updated! The value for ") + regText(reg) + QStringLiteral(" is not valid: ")
           + why;
}

void ModelPage::setActionButtons(bool on)
{
    if (!on) {
        if (m_weep)
            m_weep->setEnabled(false);
        if (m_reset)
            m_reset->setEnabled(false);
        return;
    }
    if (m_weep)
        m_weep->setEnabled(!m_polling || m_row.eepromWhilePolling != EepromWhilePolling::IdlePath);
    syncResetButton();
}

void ModelPage::syncResetButton()
{
    if (m_reset)
        m_reset->setEnabled(!m_polling || m_row.resetWhilePolling);
    if (m_weep && m_polling && m_row.eepromWhilePolling == EepromWhilePolling::IdlePath)
        m_weep->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Activity clip

void ModelPage::LoadGears()
{
    if (m_clip)
        m_clip->load();
}

void ModelPage::PlayGears()
{
    if (m_clip) {
        m_clip->load();
        m_clip->play();
    }
}

void ModelPage::haltGears()
{
    if (m_clip)
        m_clip->halt();
}

void ModelPage::clipEnded()
{
    // Replayed at its end only while the page communicates.
    if (shared().StartComm && m_polling && m_clip)
        m_clip->play();
}

void ModelPage::showGearFrame(int frame)
{
    if (m_gearPicture)
        m_gearPicture->setProperty("gearFrame", frame);
}

// ---------------------------------------------------------------------------
// Window events

bool ModelPage::otherPartyCommunicates() const { return someoneElseCommunicates(this); }

void ModelPage::windowActivated()
{
    // Activated again from inside its own activation read: nothing more.
    if (m_activating)
        return;
    ActionScope activating(this, m_activating);
    SharedState& s = shared();
    switch (m_row.generation) {
    case PageGeneration::Older:
        break;
    case PageGeneration::NewerB:
        if (!s.RtdFlagsRead && !m_polling && !s.StartComm) {
            readSettingsFromModule();
            s.RtdFlagsRead = true;
            m_pageRead = true;
        }
        s.NrFinestra = m_row.pageNumber;
        break;
    case PageGeneration::NewerA:
        // A flag left set by nobody is cleared; one that another page or the
        // scan holds is never taken away.
        if (s.StartComm && !m_polling && !otherPartyCommunicates())
            s.StartComm = false;
        if (!s.PageActivated && !m_polling && !s.StartComm) {
            // Start stays pressable during the read; a press waits for it.
            setStartEnabled(true);
            if (m_row.firmwareStep == FirmwareStep::EveryStart)
                CheckFWVersion(0);
            readSettingsFromModule();
            s.PageActivated = true;
            m_pageRead = true;
            setStartEnabled(true);
        }
        break;
    }
    setFocus(Qt::ActiveWindowFocusReason);
    onActivated();
}

void ModelPage::windowDeactivated()
{
    if (!m_row.hasDeactivate)
        return;
    if (m_controlTimer)
        m_controlTimer->stop();
    // The port of a polling page stays open under its running timers, and
    // a read or an action in progress (its activation read among them)
    // keeps its port: the read closes it at its end.
    if (!m_polling && !isActing() && !m_activating)
        closePort();
    m_firmwareChecked = false;
    SharedState& s = shared();
    if (m_row.generation == PageGeneration::NewerA) {
        s.PageActivated = false;
        s.RtdFlagsRead = false;
        m_pageRead = false;
        setStatusText(2, QString());
    } else if (m_row.generation == PageGeneration::NewerB) {
        s.RtdFlagsRead = false;
        m_pageRead = false;
    }
    onDeactivated();
}

void ModelPage::closeEvent(QCloseEvent* event)
{
    // Refused while the page polls, and while one of its actions waits for
    // the module (the action would go on in a page that is gone).
    if (shared().StartComm || isActing()) {
        msgBox(QStringLiteral("Communication must be stopped before exit !"), MsgIcon::Exclamation);
        event->ignore();
        return;
    }
    closePort();
    event->accept();
}

void ModelPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_row.escSetsEscPressed) {
        shared().EscPressed = 1;
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModelPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        if (m_row.generation == PageGeneration::NewerB)
            shared().RtdFlagsRead = false;
        onLostFocus();
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------
// Values by name

QString controlArrayName(const QString& name, int index)
{
    return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

namespace {

QWidget* findControl(const QWidget* page, const QString& key)
{
    return page->findChild<QWidget*>(key);
}

} // namespace

std::optional<QVariant> ModelPage::pageValue(const QString& key, PageValueKind kind, QString* why) const
{
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return std::optional<QVariant>();
    };
    if (kind == PageValueKind::Word && m_settings) {
        if (const WordDecl* d = m_settings->word(key.toInt())) {
            QString reason;
            const auto v = m_settings->build(d->reg, &reason);
            if (!v)
                return fail(reason);
            return QVariant(static_cast<int>(*v));
        }
    }
    QWidget* w = findControl(this, key);
    if (!w)
        return fail(QStringLiteral("the page has no ") + key);
    switch (kind) {
    case PageValueKind::Caption:
        if (auto* l = qobject_cast<QLabel*>(w))
            return QVariant(l->text());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return QVariant(e->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return QVariant(b->text());
        break;
    case PageValueKind::ItemData:
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->currentIndex() < 0)
                return fail(QStringLiteral("no entry of ") + key + QStringLiteral(" is selected"));
            return c->currentData();
        }
        break;
    case PageValueKind::ListIndex:
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->currentIndex() < 0)
                return fail(QStringLiteral("no entry of ") + key + QStringLiteral(" is selected"));
            return QVariant(c->currentIndex());
        }
        break;
    case PageValueKind::Checked:
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return QVariant(b->isChecked() ? 1 : 0);
        break;
    case PageValueKind::Word:
        break;
    }
    return fail(key + QStringLiteral(" has no such value"));
}

bool ModelPage::setPageValue(const QString& key, PageValueKind kind, const QVariant& value)
{
    if (kind == PageValueKind::Word && m_settings && m_settings->word(key.toInt())) {
        m_settings->show(key.toInt(), static_cast<quint16>(bufferInt(value) & 0xFFFF));
        return true;
    }
    QWidget* w = findControl(this, key);
    if (!w)
        return false;
    switch (kind) {
    case PageValueKind::Caption:
        if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(value.toString());
            return true;
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(value.toString());
            return true;
        }
        break;
    case PageValueKind::ItemData:
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            selectBaudCode(c, value.toInt());
            return true;
        }
        break;
    case PageValueKind::ListIndex:
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            const int i = value.toInt();
            if (i < 0 || i >= c->count())
                return false;
            c->setCurrentIndex(i);
            return true;
        }
        break;
    case PageValueKind::Checked:
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setChecked(value.toInt() != 0);
            return true;
        }
        break;
    case PageValueKind::Word:
        break;
    }
    return false;
}

QString ModelPage::checkPageValue(const QString& key, PageValueKind kind, const QVariant& value) const
{
    if (kind == PageValueKind::Word && m_settings && m_settings->word(key.toInt()))
        return m_settings->check(key.toInt(), value.toLongLong());
    if (kind != PageValueKind::ListIndex && kind != PageValueKind::ItemData)
        return {};
    auto* c = qobject_cast<QComboBox*>(findControl(this, key));
    if (!c)
        return {};
    const int v = value.toInt();
    if (kind == PageValueKind::ListIndex && (v < 0 || v >= c->count()))
        return QStringLiteral("%1 has no entry %2").arg(key).arg(v);
    if (kind == PageValueKind::ItemData && c->findData(v) < 0)
        return QStringLiteral("%1 has no entry with code %2").arg(key).arg(v);
    return {};
}

// ---------------------------------------------------------------------------
// Baud lists

void ModelPage::fillBaudList(QComboBox* list, bool sevenRates)
{
    if (!list)
        return;
    const QVariant keep = list->currentIndex() >= 0 ? list->currentData() : QVariant(1);
    const QList<BaudEntry>& rates = sevenRates ? sevenBaudRates() : fiveBaudRates();
    const QSignalBlocker quiet(list);
    list->clear();
    for (const BaudEntry& e : rates)
        list->addItem(e.text, e.code);
    int i = list->findData(keep);
    if (i < 0)
        i = list->findData(1); // 9600
    list->setCurrentIndex(i);
}

void ModelPage::selectBaudCode(QComboBox* list, int code)
{
    if (!list)
        return;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i).toInt() == code)
            list->setCurrentIndex(i);
}

// ---------------------------------------------------------------------------
// Shared routines

namespace {

// The current page's Start button on (while StartComm is false) or off
// (while it is true), where the page's row lets the shared routine switch it.
void switchCurrentStart(bool on)
{
    if (shared().StartComm == on)
        return;
    const int n = shared().nrFinestra();
    const PageRow* row = pageRow(n);
    if (!row || !(on ? row->reselectStart : row->deselectStart))
        return;
    if (ModelPageApi* p = pages::page(n))
        p->setStartEnabled(on);
}

} // namespace

void DeselectStart() { switchCurrentStart(false); }

void ReselectStart() { switchCurrentStart(true); }

void MuoviIngranaggi()
{
    const int n = shared().nrFinestra();
    const int frame = shared().GearFrame;
    const PageRow* row = pageRow(n);
    if (!row || !row->movesGears || frame < 2 || frame > 5)
        return;
    if (ModelPageApi* p = pages::page(n))
        p->showGearFrame(frame);
}

} // namespace kalvix
