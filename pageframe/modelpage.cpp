#include "modelpage.h"

#include "currentpage.h"
#include "gearsclip.h"
#include "navigation.h"
#include "settingfields.h"
#include "shellhost.h"
#include "state.h"
#include "ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace kalvix {

namespace {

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

ModelPage::ModelPage(const PageRow& row, QWidget* parent)
    : QWidget(parent), m_row(row), m_values(*this),
      m_source(
          {[this] { return eepromRegisters(); }, [this](int readReg, int sentReg) { return brings(readReg, sentReg); }})
{
    setObjectName(m_row.formName);
    setWindowTitle(m_row.windowTitle);
    setFocusPolicy(Qt::StrongFocus); // the page sees Esc once it is active

    QPointer<ModelPage> self(this);
    m_link = new ModuleLink(LinkSetup{m_row.retries, m_row.modelCodes, m_row.wrongModelText(),
                                      [self] { return self && self->isPolling(); },
                                      [self](const QString& text) {
                                          if (self)
                                              self->setMessageLabel(text);
                                      },
                                      this},
                            this);
    m_actions = new PageActions(m_row, *m_link, *this, this);
    m_edits = new EditQueue(*m_link, *this, this);
    if (QTimer* gears = m_actions->gearTimer())
        connect(gears, &QTimer::timeout, this, &ModelPage::gearTimerTick);
    buildControls();

    // Load: flags false, the port set up (not opened), the clip set.
    if (m_row.generation == PageGeneration::NewerB)
        shared().RtdFlagsRead = false;
    m_link->SetupModcomOCX();
    LoadGears();

    // A control of the page that held the keyboard is switched off by the
    // page's own action or read (an output clicked, then the settings read):
    // the keyboard would go nowhere, and the page's shortcuts (Alt+S) with it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now || !old || !isAncestorOf(old))
            return;
        QMetaObject::invokeMethod(this, &ModelPage::keepKeyboard, Qt::QueuedConnection);
    });

    pages::announceLoaded(m_row.pageNumber, this);
}

void ModelPage::keepKeyboard()
{
    // Only while the page is the active child of the active main window and
    // nothing else took the keyboard meanwhile.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() != sub || !window()->isActiveWindow()
        || QApplication::focusWidget())
        return;
    takeKeyboard();
}

ModelPage::~ModelPage()
{
    // Gone for the shared services before anything of the page is taken down.
    pages::announceUnloaded(m_row.pageNumber, this);
    // Unload: a page that still polls stops first, so its port never closes
    // under running timers; then the port it may hold is closed.
    m_actions->unload();
    m_link->closePort();
    if (m_row.unloadClearsRtdFlagsRead)
        shared().RtdFlagsRead = false;
}

void ModelPage::buildControls()
{
    // Layout: the page's own controls above the communication bar; both in
    // Scroller1 where the page has one, which follows the window's size.
    m_commBar = new CommBar(m_row);
    if (QPushButton* b = startButton())
        connect(b, &QPushButton::clicked, this, &ModelPage::StartCommunication);
    if (QPushButton* b = stopButton())
        connect(b, &QPushButton::clicked, this, &ModelPage::StopCommunication);
    if (QPushButton* b = resetButton())
        connect(b, &QPushButton::clicked, this, &ModelPage::ModuleReset);
    if (QPushButton* b = writeEepromButton())
        connect(b, &QPushButton::clicked, this, &ModelPage::WriteEEprom);
    connect(m_commBar->clip(), &GearsClip::endOfStream, this, &ModelPage::clipEnded);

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

QWidget* ModelPage::activityClip() const { return m_commBar->clip(); }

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
// ModelPageApi and the parts

PageLine& ModelPage::line() { return *m_link; }

void ModelPage::setMessageLabel(const QString& text) { m_commBar->messageLabel()->setText(text); }

QString ModelPage::messageLabel() const { return m_commBar->messageLabel()->text(); }

void ModelPage::setStartEnabled(bool on) { CommBar::enable(startButton(), on); }

void ModelPage::noteFirmwareRelease(int release)
{
    if (m_settings)
        m_settings->setFirmwareRelease(release);
}

void ModelPage::showFirmware(const QString& text) { m_commBar->firmwareLabel()->setText(text); }

void ModelPage::stopTimers() { m_actions->stopTimers(); }

bool ModelPage::isPolling() const { return m_actions->isPolling(); }

bool ModelPage::isActing() const { return m_actions->busy() || m_link->waiting() || m_edits->running(); }

QTimer* ModelPage::readTimer() const { return m_actions->readTimer(); }

QTimer* ModelPage::displayTimer() const { return m_actions->displayTimer(); }

void ModelPage::StartCommunication() { m_actions->StartCommunication(); }

bool ModelPage::readingModule() const { return isActing() || m_activating || shared().ScanRunning; }

void ModelPage::StopCommunication() { m_actions->StopCommunication(); }

void ModelPage::blockReadDone(bool ok) { m_actions->blockReadDone(ok); }

void ModelPage::ModuleReset() { m_actions->ModuleReset(); }

void ModelPage::WriteEEprom() { m_actions->WriteEEprom(); }

bool ModelPage::pollingPausedFor(const std::function<void()>& change) { return m_actions->withPollingPaused(change); }

void ModelPage::eepromPause(double seconds) { PageActions::Pause(seconds); }

bool ModelPage::readStartSettings()
{
    if (!m_row.startReadsSettings)
        return true;
    return settingsRead(ReadMoment::Start).communicated();
}

void ModelPage::showStartBlock(int index)
{
    (void)index;
    displayTick();
}

// ---------------------------------------------------------------------------
// The declared device read

void ModelPage::declareDeviceRead(DeviceReadDecl read) { m_deviceRead = std::move(read); }

bool ModelPage::ReadEEPromFlags() { return settingsRead(ReadMoment::Other).communicated(); }

DeviceReadResult ModelPage::settingsRead(ReadMoment moment)
{
    if (!m_deviceRead)
        return {DeviceReadOutcome::Ok, 0, {}, false, {}}; // nothing to read
    if (moment == ReadMoment::Start && m_deviceRead->atStart) {
        DeviceReadDecl atStart = *m_deviceRead;
        m_deviceRead->atStart(atStart);
        return runDeviceRead(atStart);
    }
    return runDeviceRead(*m_deviceRead);
}

DeviceReadResult ModelPage::runDeviceRead(const DeviceReadDecl& declared)
{
    const DeviceReadDecl read = declared; // the page may go away during the read
    QPointer<ModelPage> self(this);
    auto lockNavigation = [](bool on) {
        ShellHost* host = shellHost();
        if (on) {
            if (host)
                host->setHomeEntryEnabled(false);
            DisableNavigation();
        } else {
            EnableNavigation();
            if (host)
                host->setHomeEntryEnabled(true);
        }
    };
    if (m_link->lineInUse()) {
        // Nothing switched, nothing sent. Another page's action holding the
        // line is said as such: the module was not read, so nothing is
        // said of it.
        if (const ModelPageApi* holder = m_link->lineHolder()) {
            m_notReadText = QStringLiteral("Settings not read. ") + pages::lineHeldText(*holder);
            setStatusText(1, m_notReadText);
        }
        return {DeviceReadOutcome::LineBusy, 0, {}, false, {}};
    }
    // The read runs now: a refusal still shown is no longer so.
    if (!m_notReadText.isEmpty() && ui().status(1) == m_notReadText)
        setStatusText(1, QString());
    m_notReadText.clear();
    if (read.locksNavigation)
        lockNavigation(true);
    if (read.startOff)
        setStartEnabled(false);
    m_deviceReading = true;
    DeviceReadResult result = m_link->readDevice(read);
    // The navigation is the main window's: released even when the page is gone.
    if (read.locksNavigation)
        lockNavigation(false);
    if (!self) {
        result.outcome = DeviceReadOutcome::PageGone;
        return result;
    }
    m_deviceReading = false;
    m_link->reportDeviceRead(read, result);
    const bool shows =
        result.outcome == DeviceReadOutcome::Ok
        || (result.outcome == DeviceReadOutcome::ReadFailed && read.policy == DeviceReadDecl::Policy::EachShown);
    DeviceReadResult shown = result;
    shown.reads.removeIf([&read](const RegRead& r) { return read.unshown.contains(r.reg); });
    if (shows)
        showDeviceRead(shown);
    if (read.readsSettings)
        m_source.noteRead(result, shows ? shown.reads : QList<RegRead>());
    if (read.startOff && !isPolling())
        setStartEnabled(true);
    return result;
}

void ModelPage::showDeviceRead(const DeviceReadResult& read)
{
    for (const RegRead& r : read.reads)
        if (r.result.ok())
            showDeviceWord(r.reg, r.result.value);
}

void ModelPage::showDeviceWord(int reg, quint16 word)
{
    if (!m_settings)
        return;
    if (m_settings->word(reg))
        m_settings->show(reg, word);
    else if (const WordDecl* w = m_settings->wordOfCopy(reg))
        m_settings->show(w->reg, word);
}

// ---------------------------------------------------------------------------
// Activity clip

void ModelPage::LoadGears() { m_commBar->loadClip(); }

void ModelPage::PlayGears() { m_commBar->playClip(); }

void ModelPage::haltGears() { m_commBar->haltClip(); }

void ModelPage::gearTimerTick()
{
    int& f = shared().GearFrame;
    f += 1;
    if (f == 6)
        f = 1;
    MuoviIngranaggi();
}

void ModelPage::clipEnded()
{
    // Replayed at its end only while the page communicates.
    if (shared().StartComm && isPolling())
        m_commBar->clip()->play();
}

void ModelPage::showGearFrame(int frame) { m_commBar->showGearFrame(frame); }

// ---------------------------------------------------------------------------
// Window events

void ModelPage::windowActivated()
{
    // Activated again from inside its own activation read: nothing more.
    if (m_activating)
        return;
    QPointer<ModelPage> self(this);
    m_activating = true;
    activate();
    if (self)
        m_activating = false;
}

void ModelPage::activate()
{
    SharedState& s = shared();
    QPointer<ModelPage> self(this);
    // The page takes the keyboard before it reads its module: a shortcut
    // (Alt+S) pressed during the read then reaches this page, not the
    // window left behind.
    takeKeyboard();
    switch (m_row.generation) {
    case PageGeneration::Older:
        break;
    case PageGeneration::NewerB:
        if (!s.RtdFlagsRead && !isPolling() && !s.StartComm) {
            // A read refused because another page's action holds the line
            // runs at the next activation.
            const bool refused = settingsRead(ReadMoment::Other).outcome == DeviceReadOutcome::LineBusy;
            s.RtdFlagsRead = !refused;
            if (!self)
                return; // closed during its read
        }
        s.NrFinestra = m_row.pageNumber;
        break;
    case PageGeneration::NewerA:
        // A flag left set by nobody is cleared; one that another page or the
        // scan holds is never taken away.
        if (s.StartComm && !isPolling() && !someoneElseCommunicates(this))
            s.StartComm = false;
        if (!s.PageActivated && !isPolling() && !s.StartComm) {
            // Start is off from the firmware check to the end of the device read.
            setStartEnabled(false);
            if (m_row.firmwareStep == FirmwareStep::EveryStart)
                CheckFWVersion(0);
            // A read refused because another page's action holds the line
            // runs at the next activation.
            const bool refused = self && settingsRead(ReadMoment::Other).outcome == DeviceReadOutcome::LineBusy;
            s.PageActivated = !refused;
            if (!self)
                return; // closed during its read
            if (!isPolling())
                setStartEnabled(true);
        }
        break;
    }
    takeKeyboard();
    onActivated();
}

void ModelPage::takeKeyboard()
{
    // A control of the page that has it keeps it.
    const QWidget* focus = QApplication::focusWidget();
    if (focus != this && !isAncestorOf(focus))
        setFocus(Qt::ActiveWindowFocusReason);
}

void ModelPage::windowDeactivated()
{
    m_actions->pageLeft();
    if (!m_row.hasDeactivate)
        return;
    if (QTimer* control = m_actions->controlTimer())
        control->stop();
    // The port of a polling page stays open under its running timers, and
    // a read or an action in progress (its activation read among them)
    // keeps its port: the read closes it at its end.
    if (!isPolling() && !isActing() && !m_activating)
        m_link->closePort();
    m_actions->setFirmwareChecked(false);
    SharedState& s = shared();
    if (m_row.generation == PageGeneration::NewerA) {
        s.PageActivated = false;
        s.RtdFlagsRead = false;
        setStatusText(2, QString());
    } else if (m_row.generation == PageGeneration::NewerB) {
        s.RtdFlagsRead = false;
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
    m_link->closePort();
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
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------
// Values by name

std::optional<QVariant> ModelPage::pageValue(const QString& key, PageValueKind kind, QString* why) const
{
    return m_values.pageValue(key, kind, why);
}

bool ModelPage::setPageValue(const QString& key, PageValueKind kind, const QVariant& value)
{
    return m_values.setPageValue(key, kind, value);
}

QString ModelPage::checkPageValue(const QString& key, PageValueKind kind, const QVariant& value) const
{
    return m_values.checkPageValue(key, kind, value);
}

} // namespace kalvix
