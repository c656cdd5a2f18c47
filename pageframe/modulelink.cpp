#include "modulelink.h"

#include "comports.h"
#include "registers.h"
#include "state.h"
#include "ui.h"

#include <QCoreApplication>
#include <algorithm>
#include <QEvent>
#include <QPointer>
#include <QStringList>

namespace kalvix {

namespace {

QString regText(int reg) { return QString::number(reg); }

// "40002-40013, 40072": the registers, runs of neighbours joined.
QString registerRuns(QList<int> regs)
{
    std::sort(regs.begin(), regs.end());
    regs.erase(std::unique(regs.begin(), regs.end()), regs.end());
    QStringList runs;
    for (qsizetype i = 0; i < regs.size();) {
        qsizetype j = i;
        while (j + 1 < regs.size() && regs[j + 1] == regs[j] + 1)
            ++j;
        runs << (j == i ? regText(regs[i]) : regText(regs[i]) + QLatin1Char('-') + regText(regs[j]));
        i = j + 1;
    }
    return runs.join(QStringLiteral(", "));
}

RegOutcome statusOf(ModCom::Outcome o)
{
    switch (o) {
    case ModCom::Outcome::Ok:
        return RegOutcome::Ok;
    case ModCom::Outcome::Silent:
        return RegOutcome::Silent;
    case ModCom::Outcome::Refused:
        return RegOutcome::Refused;
    case ModCom::Outcome::BadReply:
        return RegOutcome::BadReply;
    case ModCom::Outcome::PortLost:
        return RegOutcome::PortLost;
    case ModCom::Outcome::NotOpen:
        return RegOutcome::NotOpen;
    case ModCom::Outcome::Noisy:
        return RegOutcome::Noisy;
    }
    return RegOutcome::NotOpen;
}

} // namespace

ModuleLink::ModuleLink(LinkSetup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("ModuleLink"));
    m_modCom = new ModCom(this);
    m_modCom->setObjectName(QStringLiteral("ModCom1"));
}

// ---------------------------------------------------------------------------
// Port

void ModuleLink::setUpFromState(Retries retries)
{
    const SharedState& s = shared();
    m_modCom->CommPort = s.ComPort;
    m_modCom->Settings = s.CommSettings;
    m_modCom->setRetries(retries);
    m_modCom->Address = s.ModuleAddress;
}

void ModuleLink::setUpFor(LineUse use)
{
    switch (use) {
    case LineUse::Idle:
        if (!m_modCom->PortOpen())
            setUpFromState(m_setup.retries.idle);
        return;
    case LineUse::Start:
        setUpFromState(m_setup.retries.start);
        return;
    case LineUse::StartRead:
        m_modCom->setRetries(m_setup.retries.startRead);
        return;
    case LineUse::Polling:
        m_modCom->setRetries(m_setup.retries.polling);
        return;
    }
}

void ModuleLink::SetupModcomOCX() { setUpFor(LineUse::Idle); }

bool ModuleLink::tryOpen() { return m_modCom->PortOpen() || m_modCom->setPortOpen(true); }

// Said as every message of a port says it: "COM1: not found".
QString ModuleLink::openFailure() const { return portRefusedText(); }

bool ModuleLink::isOpen() const { return m_modCom->PortOpen(); }

bool ModuleLink::openPort()
{
    SetupModcomOCX();
    return openAsSetUp();
}

bool ModuleLink::openAsSetUp()
{
    if (tryOpen())
        return true;
    setStatusText(1, openFailure());
    return false;
}

void ModuleLink::closePort()
{
    if (m_modCom->PortOpen())
        m_modCom->setPortOpen(false);
}

ModuleLink::PortForNow::PortForNow(ModuleLink& link) : m_link(&link)
{
    m_opened = !link.modCom().PortOpen();
    m_open = link.openPort();
    m_opened = m_opened && m_open;
    if (!m_open)
        m_reason = link.openFailure();
}

ModuleLink::PortForNow::~PortForNow()
{
    if (m_opened && m_link)
        m_link->closePort();
}

QString ModuleLink::portRefusedText() const
{
    // The port, not the module, is at fault: say which port and why
    // ("COM1: in use by another program").
    const PortCheck check = m_modCom->openCheck();
    return check.opens() ? m_modCom->lastError() : portProblemText(m_modCom->CommPort, check);
}

void ModuleLink::reportPortRefused() { msgBox(portRefusedText(), MsgIcon::Critical); }

QString ModuleLink::connectionText(const QString& prefix) const
{
    return prefix + QStringLiteral("COM") + QString::number(m_modCom->CommPort) + QLatin1Char(',') + m_modCom->Settings
           + QStringLiteral("  Module Address:") + QString::number(m_modCom->Address);
}

// ---------------------------------------------------------------------------
// Model check and waits

ModuleLink::ModelCheck ModuleLink::checkModel()
{
    ModelCheck mc;
    const RegResult r = readRegister(40001);
    mc.gone = r.status == RegOutcome::PageGone;
    mc.read = r.status;
    mc.reason = r.reason;
    mc.answered = r.ok();
    mc.word = mc.answered ? r.signedValue() : 0;
    mc.release = mc.word & 0xFF;
    mc.right = mc.answered && acceptsModelCode((mc.word & 0xFF00) >> 8);
    return mc;
}

bool ModuleLink::waitWhileBusy()
{
    QPointer<ModuleLink> self(this);
    QPointer<ModCom> com(m_modCom);
    ++m_waits;
    com->waitWhileBusy();
    if (!self)
        return false;
    --m_waits;
    return true;
}

bool ModuleLink::waitForBlockReadToFinish()
{
    // A block read on its way completes, and so does what its report starts
    // (a tick held behind it): its report comes as a queued call, and run
    // later, inside a change's own waits, it would put a block read between
    // the change's read and its write.
    for (int quiet = 0; quiet < 2;) {
        if (!waitWhileBusy())
            return false;
        takeBlockReport();
        quiet = lineBusy() ? 0 : quiet + 1;
    }
    return true;
}

void ModuleLink::startBlockRead(int first, int count, BlockDone done)
{
    m_modCom->readBlockAsync(first, count, std::move(done));
}

bool ModuleLink::settleBlockReads()
{
    QPointer<ModuleLink> self(this);
    QPointer<ModCom> com(m_modCom);
    ++m_waits;
    (void)com->keptStep(com->stepMark()); // only the listen: each tick is judged from its own mark
    if (!self)
        return false;
    --m_waits;
    SettlePolledReads();
    return self;
}

bool ModuleLink::lineBusy() const { return m_modCom->CommBusy(); }

void ModuleLink::takeBlockReport() { QCoreApplication::sendPostedEvents(m_modCom, QEvent::MetaCall); }

void ModuleLink::clearCommPort() { m_modCom->ClearCommPort(); }

// ---------------------------------------------------------------------------
// Typed requests

RegResult ModuleLink::readRegister(int reg)
{
    RegResult r;
    if (!m_modCom->PortOpen())
        return r; // NotOpen
    QPointer<ModuleLink> self(this);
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
    r.exception = got.exceptionCode;
    r.reason = lineReason(r.status, got.why);
    return r;
}

QString ModuleLink::lineReason(RegOutcome status, const QString& why) const
{
    switch (status) {
    case RegOutcome::Noisy:
        return why;
    case RegOutcome::PortLost: {
        // Named by its COM number, as every message of a port says it.
        const PortCheck check = probeComPort(m_modCom->CommPort);
        return check.opens() ? QStringLiteral("COM%1: port lost").arg(m_modCom->CommPort)
                             : portProblemText(m_modCom->CommPort, check);
    }
    default:
        return {};
    }
}

RegResult ModuleLink::stepKept(quint64 mark)
{
    QPointer<ModuleLink> self(this);
    QPointer<ModCom> com(m_modCom);
    ++m_waits;
    const ModCom::Step step = com->keptStep(mark);
    if (!self)
        return {RegOutcome::PageGone};
    --m_waits;
    switch (step) {
    case ModCom::Step::Kept:
        return {RegOutcome::Ok};
    case ModCom::Step::PortLost:
        return {RegOutcome::PortLost, 0, 0, lineReason(RegOutcome::PortLost, {})};
    case ModCom::Step::Slipped:
    case ModCom::Step::Pending:
        break;
    }
    return {RegOutcome::OutOfStep};
}

RegResult ModuleLink::keepingStep(const std::function<bool()>& reads)
{
    // A slip need not come again: the run is read once more, whole, and
    // counts only if that read is clean.
    for (int attempt = 0;; ++attempt) {
        const quint64 mark = stepMark();
        if (!reads())
            return {RegOutcome::PageGone};
        const RegResult step = stepKept(mark);
        if (step.status != RegOutcome::OutOfStep || attempt > 0)
            return step;
    }
}

QList<RegRead> ModuleLink::readRun(const QList<int>& regs)
{
    QList<RegRead> reads;
    const RegResult step = keepingStep([&] {
        reads.clear();
        for (int reg : regs) {
            const RegResult got = readRegister(reg);
            if (got.status == RegOutcome::PageGone)
                return false;
            reads << RegRead{reg, got};
        }
        return true;
    });
    if (step.status == RegOutcome::PageGone)
        return {{regs.value(0), step}};
    if (!step.ok()) {
        // Which reply went with which request is not sure (or the port went
        // away before that was known): no word of the run counts.
        for (RegRead& read : reads)
            if (read.result.ok() || read.result.status == RegOutcome::OutOfStep)
                read.result = step;
    }
    return reads;
}

RegResult ModuleLink::readInStep(int reg) { return readRun({reg}).value(0).result; }

QString ModuleLink::readFailedText(const QList<int>& regs, const RegResult& failed)
{
    if (!failed.reason.isEmpty() && (failed.status == RegOutcome::PortLost || failed.status == RegOutcome::NotOpen))
        return failed.reason;
    return QStringLiteral("unable to read %1 (%2)").arg(registerRuns(regs), describeResult(failed));
}

RegResult ModuleLink::readWhilePolling(int reg)
{
    if (!waitWhileBusy())
        return {RegOutcome::PageGone, 0};
    if (!polling()) // stopped meanwhile
        return {};
    return readInStep(reg);
}

RegResult ModuleLink::writeRegister(int reg, quint16 value, bool tellFailure)
{
    RegResult r{RegOutcome::NotOpen, value};
    if (m_modCom->PortOpen()) {
        QPointer<ModuleLink> self(this);
        QPointer<ModCom> com(m_modCom);
        ++m_waits;
        const ModCom::Result done = com->WritePLC(reg, value);
        if (com)
            com->waitWhileBusy();
        if (!self)
            return {RegOutcome::PageGone, value};
        --m_waits;
        r.status = statusOf(done.outcome);
        r.exception = done.exceptionCode;
        r.sent = done.triesSent > 0;
    }
    if (!r.ok() && tellFailure)
        setStatusText(1, linetext::unableToWrite(reg));
    return r;
}

RegResult ModuleLink::modifyRegister(int reg, const std::function<quint16(quint16)>& modify)
{
    // The word goes back changed: it must be this register's, not a reply
    // that came late or twice for another request.
    const RegResult got = readInStep(reg);
    if (got.status == RegOutcome::PageGone)
        return got;
    if (!got.ok()) {
        // Never write a word built on a value that was not read.
        if (m_setup.showMessage)
            m_setup.showMessage(linetext::notChanged(reg));
        setStatusText(1, linetext::nothingWritten(reg));
        return got;
    }
    return writeRegister(reg, modify(got.value));
}

DeviceReadOutcome ModuleLink::exchange(bool check, const std::function<bool()>& body, ModelCheck* checked,
                                       RegResult* inStep)
{
    BusyCursor busy;
    if (!openPort())
        return DeviceReadOutcome::NoPort; // the port's reason is in status field 1
    QPointer<ModuleLink> self(this);
    DeviceReadOutcome outcome = DeviceReadOutcome::Ok;
    // The model check and the body, as one run: false when the page went away.
    auto run = [&] {
        outcome = DeviceReadOutcome::Ok;
        if (check) {
            const ModelCheck mc = checkModel();
            if (mc.gone)
                return false;
            if (checked)
                *checked = mc;
            outcome = !mc.answered ? DeviceReadOutcome::NoAnswer
                      : !mc.right  ? DeviceReadOutcome::WrongModel
                                   : DeviceReadOutcome::Ok;
        }
        if (outcome == DeviceReadOutcome::Ok && !body())
            return false;
        return self && waitWhileBusy();
    };
    if (inStep) {
        // Judged only where it ran to its end; a run that did not is told
        // by its own reads.
        *inStep = keepingStep(run);
        if (inStep->status == RegOutcome::PageGone)
            return DeviceReadOutcome::PageGone;
        if (outcome != DeviceReadOutcome::Ok)
            *inStep = {RegOutcome::Ok};
    } else if (!run()) {
        return DeviceReadOutcome::PageGone;
    }
    closePort();
    return outcome;
}

DeviceReadOutcome ModuleLink::withCheckedModule(const std::function<void()>& body, ModelCheck* checked)
{
    if (lineInUse())
        return DeviceReadOutcome::LineBusy;
    return exchange(
        true,
        [&] {
            body();
            return true;
        },
        checked);
}

RegResult ModuleLink::modifyIdleRegister(int reg, const std::function<quint16(quint16)>& modify, bool checkModel)
{
    if (lineInUse()) {
        // The line is someone else's (or the polling's, which edits live).
        tellLineInUse(reg);
        return {RegOutcome::LineBusy, 0};
    }
    RegResult r;
    ModelCheck mc;
    const DeviceReadOutcome outcome = exchange(
        checkModel,
        [&] {
            r = modifyRegister(reg, modify);
            return r.status != RegOutcome::PageGone;
        },
        &mc);
    switch (outcome) {
    case DeviceReadOutcome::Ok:
        return r;
    case DeviceReadOutcome::NoPort: // the port's reason is in status field 1
        return {RegOutcome::NotOpen, 0, 0, openFailure()};
    case DeviceReadOutcome::NoAnswer:
        setStatusText(1, linetext::modelUnread(reg));
        return {mc.read, 0};
    case DeviceReadOutcome::WrongModel:
        // Another model's register of that number means something else.
        setStatusText(1, linetext::wrongModel(wrongModelText(), reg));
        return {RegOutcome::WrongModel, 0};
    case DeviceReadOutcome::ReadFailed:
    case DeviceReadOutcome::LineBusy:
    case DeviceReadOutcome::PageGone:
        break;
    }
    return {RegOutcome::PageGone, 0};
}

RegResult ModuleLink::writeIdleRegister(int reg, quint16 value, const std::function<void()>& thenOnPort)
{
    RegResult r{RegOutcome::NotOpen, value};
    const QString wrongModel = wrongModelText(); // the link may go with the page
    ModelCheck mc;
    const DeviceReadOutcome checked = withCheckedModule(
        [&] {
            r = writeRegister(reg, value);
            if (r.ok() && thenOnPort)
                thenOnPort();
        },
        &mc);
    switch (checked) {
    case DeviceReadOutcome::Ok:
        return r;
    case DeviceReadOutcome::LineBusy:
        if (lineHolder())
            tellLineInUse(reg);
        return {RegOutcome::LineBusy, value};
    case DeviceReadOutcome::PageGone:
        return {RegOutcome::PageGone, value};
    case DeviceReadOutcome::WrongModel:
    case DeviceReadOutcome::NoAnswer:
        // Nothing sent (the line never quiet, the port gone): the line's
        // reason, not the module's.
        msgBox(mc.reason.isEmpty() ? wrongModel : mc.reason, MsgIcon::Critical);
        return {RegOutcome::WrongModel, value};
    case DeviceReadOutcome::NoPort:
    case DeviceReadOutcome::ReadFailed:
        break;
    }
    return {RegOutcome::NotOpen, value}; // the port's reason is in status field 1
}

// ---------------------------------------------------------------------------
// Device reads

DeviceReadResult ModuleLink::readDevice(const DeviceReadDecl& read)
{
    DeviceReadResult r;
    if (lineInUse()) {
        r.outcome = DeviceReadOutcome::LineBusy;
        return r;
    }
    QPointer<ModuleLink> self(this);
    bool failed = false;
    // False when the page went away during the read.
    auto take = [&](int reg) {
        const RegResult got = readRegister(reg);
        if (got.status == RegOutcome::PageGone)
            return false;
        r.reads << RegRead{reg, got};
        failed = failed || !got.ok();
        return true;
    };
    ModelCheck mc;
    RegResult inStep{RegOutcome::Ok};
    const DeviceReadOutcome outcome = exchange(
        read.checksModel,
        [&] {
            r.reads.clear(); // the run starts (again)
            failed = false;
            QList<int> registers = read.registers;
            if (read.checksModel && read.registersFor) {
                registers = read.registersFor(mc.word);
                if (!self)
                    return false;
            }
            for (int reg : registers) {
                if (!take(reg))
                    return false;
                const bool stops = read.policy == DeviceReadDecl::Policy::AllOrNothing || read.stopsRead.contains(reg);
                if (stops && !r.reads.last().result.ok())
                    break;
            }
            for (int reg : read.alsoRead)
                if (!take(reg))
                    return false;
            return true;
        },
        &mc, &inStep);
    r.modelWord = mc.word;
    if (!inStep.ok()) {
        // Which reply went with which request is not sure (or the port went
        // away before that was known): no word of the read counts, and the
        // read fails as a whole.
        r.outOfStep = inStep.status == RegOutcome::OutOfStep;
        r.portLost = inStep.status == RegOutcome::PortLost ? inStep.reason : QString();
        for (RegRead& read : r.reads)
            if (read.result.ok())
                read.result = inStep;
        failed = true;
    }
    r.outcome = outcome == DeviceReadOutcome::Ok && failed ? DeviceReadOutcome::ReadFailed : outcome;
    return r;
}

bool ModuleLink::lineInUse() const { return polling() || shared().StartComm || lineHolder(); }

const ModelPageApi* ModuleLink::lineHolder() const { return pages::actingPage(m_setup.page); }

bool ModuleLink::refusedWhileHeld() const { return pages::refusedWhileLineHeld(m_setup.page); }

void ModuleLink::tellLineInUse(int reg) const
{
    const ModelPageApi* holder = lineHolder();
    setStatusText(1, holder ? linetext::unableToWrite(reg) + QStringLiteral(": ") + pages::lineHeldText(*holder)
                            : linetext::lineInUse(reg));
}

void ModuleLink::reportDeviceRead(const DeviceReadDecl& read, const DeviceReadResult& result)
{
    m_readFailure.clear();
    switch (result.outcome) {
    case DeviceReadOutcome::Ok:
    case DeviceReadOutcome::LineBusy:
    case DeviceReadOutcome::PageGone:
        return;
    case DeviceReadOutcome::NoPort:
        // The port's reason is in status field 1. Nothing was read, so
        // nothing is said of the module: no verdict, and no connection
        // text left standing from an earlier read.
        if (!read.notThisModule.isEmpty())
            setStatusText(2, QString());
        return;
    case DeviceReadOutcome::NoAnswer:
        if (read.tellsFailures) {
            m_readFailure = linetext::settingsNotRead();
            setStatusText(1, m_readFailure);
        }
        [[fallthrough]];
    case DeviceReadOutcome::WrongModel:
        // No answer at 40001 and another model are one case: not the
        // page's module.
        if (!read.notThisModule.isEmpty())
            setStatusText(2, read.notThisModule);
        return;
    case DeviceReadOutcome::ReadFailed:
        break;
    }
    if (!read.tellsFailures)
        return;
    if (!result.portLost.isEmpty()) {
        // The port, not the module, failed: named as every port is.
        m_readFailure = result.portLost;
        setStatusText(1, m_readFailure);
        return;
    }
    if (result.outOfStep) {
        // Every word of the read is in doubt: one reason for them all.
        QList<int> regs;
        for (const RegRead& f : result.reads)
            regs << f.reg;
        m_readFailure = read.failedPrefix + registerRuns(regs) + QStringLiteral(" (")
                        + describeOutcome(RegOutcome::OutOfStep) + QLatin1Char(')') + read.failedSuffix;
        setStatusText(1, m_readFailure);
        return;
    }
    QStringList named;
    for (const RegRead& f : result.failed()) {
        QString name = regText(f.reg);
        if (read.failedWithReason)
            name += QStringLiteral(" (") + describeOutcome(f.result.status) + QLatin1Char(')');
        if (!named.contains(name)) // a register read twice is named once
            named << name;
    }
    if (!named.isEmpty()) {
        m_readFailure = read.failedPrefix + named.join(QStringLiteral(", ")) + read.failedSuffix;
        setStatusText(1, m_readFailure);
    }
}

} // namespace kalvix
