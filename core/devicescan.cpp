#include "devicescan.h"

#include "comports.h"
#include "modcom.h"
#include "navigation.h"
#include "pageapi.h"
#include "shellhost.h"
#include "state.h"
#include "ui.h"

#include <QMap>
#include <QStringList>

#include <exception>
#include <functional>
#include <iterator>

namespace kalvix {

namespace {

// The scan looks for a module at address 1, in three passes: 38400, 9600
// and 2400 baud.
constexpr int kScanAddress = 1;
constexpr const char* kScanPasses[] = {"38400,n,8,1", "9600,n,8,1", "2400,n,8,1"};

// The serial-port probe: open and close COM`port`. A device path that does
// not exist is simply a port that cannot be used.
PortCheck probePort(int port)
{
    if (port < 1 || port > 4)
        return {PortProblem::NotFound, QStringLiteral("not found")};
    return probeComPort(port);
}

void closeIfOpen(ModCom& com)
{
    if (com.PortOpen())
        com.setPortOpen(false);
}

struct ModelRow {
    int code;         // high byte of 40001, as code << 8
    int page;         // page number
    const char* name; // name in the connection text
};

constexpr ModelRow kModelTable[] = {
    {0x0100, PageTamsel, "Tamsel"}, {0x0200, PageKorvik, "Korvik"}, {0x0300, PageDravon, "Dravon"},
    {0x0400, PageMeralt, "Meralt"}, {0x0600, PageHobrel, "Hobrel"}, {0x0700, PageGaveth, "Gaveth"},
    {0x0800, PagePemmet, "Pemmet"}, {0x0900, PagePemmet, "Yarvel"}, {0x0A00, PageUlvane, "Ulvane"},
    {0x0B00, PageLintor, "Lintor"}, {0x0C00, PageWexlin, "Wexlin"}, {0x0D00, PagePresko, "Presko"},
    {0x0F00, PageBrisko, "Brisko"},
};

const ModelRow* rowFor(int code)
{
    for (const ModelRow& row : kModelTable)
        if (row.code == code)
            return &row;
    return nullptr;
}

enum class ScanEnd {
    Found,
    NotFound,
    Esc
};

// What a scan came to.
struct ScanOutcome {
    ScanEnd end = ScanEnd::NotFound;
    int found = 0; // the module's 40001 word, when Found
    // Ports that are there but would not open, and why (the first reason
    // each), for the user when no module is found.
    QMap<int, QString> refused;
};

bool escPressed() { return shared().EscPressed == 1; }

// Runs one step of the scan; an error it throws is shown, and false tells
// the scan to go no further.
bool shownOnError(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        msgBox(QString::fromLocal8Bit(e.what()), MsgIcon::Exclamation);
        return false;
    }
}

// The main window waits for the scan behind the scan window.
void showScanRunning(ShellHost& host)
{
    SharedState& s = shared();
    s.ScanRunning = true;
    host.setMainWindowEnabled(false);
    ui().setBusyCursor(true);
    // An Esc pressed on a page before this scan must not end it.
    s.EscPressed = 0;
    host.showScanWindow();
}

// The pages let go of the line and the navigation is locked; the home page
// comes to the front, and the scan's master is set up for the first pass.
void takeLineForScan(ShellHost& host, ModCom& com)
{
    SharedState& s = shared();
    s.RtdFlagsRead = false;
    for (ModelPageApi* p : pages::loadedPages())
        p->scanStarting();

    s.StartComm = true;
    DisableNavigation();

    if (s.nrFinestra() != PageHome) {
        host.choosePage(PageHome);
        host.raiseScanWindow();
    }

    com.Settings = QString::fromLatin1(kScanPasses[0]);
    com.setRetries(kScanRetries);
    com.Address = kScanAddress;
    com.ClearCommPort();

    CheckAvailablePorts();
}

// Reads 40001 at address 1 on COM`port`, when the port opens: the module's
// word when it is a module code (above 0), else 0. A port that is there but
// would not open is noted in `refused`.
int askPort(ModCom& com, int port, QMap<int, QString>& refused)
{
    // The port asked before is let go first: it may be this very device
    // under another name (a by-id link and its tty), which our own hold
    // would make look in use by another program.
    closeIfOpen(com);
    PortCheck check;
    if (TestComPort(port, &check) != 1 && check.problem != PortProblem::NotFound && !refused.contains(port))
        refused.insert(port, portProblemText(port, check));
    if (!check.opens())
        return 0;
    com.CommPort = port;
    com.setPortOpen(true);
    const ModCom::Result answer = com.ReadPLC(40001);
    com.waitWhileBusy();
    // A line found talking is said so, also when Esc ended the wait.
    const bool talking = answer.outcome == ModCom::Outcome::Noisy || (answer.triesSent == 0 && answer.triesNoisy > 0);
    if (talking && !refused.contains(port))
        refused.insert(port, QStringLiteral("COM%1: another device is talking on the line").arg(port));
    // Only a module code lets the pages be chosen; no answer, 0 or a
    // negative word keeps the scan's guard.
    return answer.ok() && answer.signedWord() > 0 ? answer.signedWord() : 0;
}

// One pass over COM1..COM4 at the master's settings, until a module answers
// or Esc is pressed.
void scanPass(ModCom& com, ScanOutcome& outcome)
{
    for (int port = 1; port <= 4; ++port) {
        if (const int word = askPort(com, port, outcome.refused)) {
            shared().StartComm = false;
            EnableNavigation();
            outcome.found = word;
            outcome.end = ScanEnd::Found;
            return;
        }
        if (escPressed()) {
            outcome.end = ScanEnd::Esc;
            return;
        }
    }
}

// The passes (kScanPasses).
ScanOutcome searchPorts(ModCom& com)
{
    setStatusText(1, QStringLiteral("Check if a device is on line..."));

    ScanOutcome outcome;
    for (int pass = 0; pass < int(std::size(kScanPasses)) && outcome.end == ScanEnd::NotFound; ++pass) {
        if (pass > 0) {
            closeIfOpen(com);
            com.Settings = QString::fromLatin1(kScanPasses[pass]);
            com.ClearCommPort();
        }
        if (escPressed()) {
            outcome.end = ScanEnd::Esc;
            break;
        }
        scanPass(com, outcome);
    }
    return outcome;
}

// A module found goes to its page; otherwise the status bar says none is
// on line, and field 1 says why: the ports that would not open or were
// never quiet, and Esc when it ended the scan. The progress text never
// outlives the scan.
void reportScan(const ScanOutcome& outcome)
{
    if (outcome.end == ScanEnd::Found) {
        LoadForm(outcome.found);
        return;
    }
    const QString none = QStringLiteral("No devices on line");
    QStringList why = outcome.refused.values();
    if (outcome.end == ScanEnd::Esc) {
        why << QStringLiteral("Scan ended by Esc");
        shared().EscPressed = 0;
    }
    setStatusText(1, why.isEmpty() ? none : why.join(QStringLiteral("; ")));
    setStatusText(2, none);
}

// The line and the main window are given back.
void endScan(ShellHost& host, ModCom& com)
{
    SharedState& s = shared();
    s.ScanRunning = false;
    ui().setBusyCursor(false);
    host.setMainWindowEnabled(true);
    host.hideScanWindow();
    s.StartComm = false;
    EnableNavigation();
    closeIfOpen(com);
}

} // namespace

QString connectionText(const QString& name, int port, const QString& settings, int address)
{
    return QStringLiteral("Connected to ") + name + QStringLiteral(", ") + QStringLiteral("COM") + QString::number(port)
           + QStringLiteral(",") + settings + QStringLiteral("  Module Address:") + QString::number(address);
}

int TestComPort(int port, PortCheck* why)
{
    shared().RtdFlagsRead = false;
    const PortCheck check = probePort(port);
    if (why)
        *why = check;
    return check.opens() ? 1 : 0;
}

int CheckAvailablePorts()
{
    int result = 0;
    for (int i = 1; i <= 4; ++i) {
        if (!probePort(i).opens())
            break;
        result = i;
    }
    return result;
}

void probeCommEvent(int event)
{
    switch (event) {
    case comEventBreak:
    case comEventFrame:
    case comEventOverrun:
    case comEventRxParity:
    case comEventTxFull:
    case comEventDCB:
        // An error seen by the probe must not open the navigation under a
        // page that polls or under a running scan.
        if (!shared().StartComm)
            EnableNavigation();
        break;
    default:
        break;
    }
}

void LoadForm(int v)
{
    ShellHost* host = shellHost();
    if (!host)
        return;
    ModCom& com = host->scanModCom();
    const int fw = v & 0x00FF;
    const int code = v & 0xFF00;

    SharedState& s = shared();
    s.ModuleAddress = com.Address;
    s.CommSettings = com.Settings;
    s.ComPort = com.CommPort;

    const ModelRow* row = rowFor(code);
    if (!row) {
        // Not a model this program knows: say so instead of leaving the
        // progress text standing as if the scan still ran.
        setStatusText(1, QString());
        setStatusText(2, QStringLiteral("Module Unknown"));
        return;
    }

    // The page's own ModCom needs the port.
    closeIfOpen(com);
    // The search is over: its progress text is past. What the page's read
    // of the module fails is said there next.
    setStatusText(1, QString());

    // The page takes over: it chooses itself and reads the module the way
    // it declares. A model whose page is not part of the program yet gets
    // only the connection text.
    if (ModelPageApi* p = pages::page(row->page))
        p->openedByScan(code >> 8, fw);

    setStatusText(2, connectionText(QString::fromLatin1(row->name), com.CommPort, com.Settings, com.Address));
}

void CheckIfDeviceIsOnLine()
{
    SharedState& s = shared();
    ShellHost* host = shellHost();
    if (s.StartComm || !host)
        return;
    // A page's action holds the line: the scan would find its port taken
    // and report the page's own module as missing.
    if (pages::refusedWhileLineHeld())
        return;

    showScanRunning(*host);
    ModCom& com = host->scanModCom();
    if (shownOnError([&] { takeLineForScan(*host, com); }))
        shownOnError([&] { reportScan(searchPorts(com)); });
    endScan(*host, com);
}

void EscapeScan()
{
    SharedState& s = shared();
    s.EscPressed = 1;
    ShellHost* host = shellHost();
    if (s.ScanRunning && host)
        closeIfOpen(host->scanModCom());
}

bool scanFindsModuleAt(const QString& settings, int address)
{
    if (address != kScanAddress)
        return false;
    for (const char* pass : kScanPasses)
        if (settings.compare(QLatin1String(pass), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace kalvix
