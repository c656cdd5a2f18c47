/*
 * Keeps the registered page rows in one registry and turns a row into the advice on how to get the
 * module's settings read. A family builds its row with the pagerows helpers and hands it to
 * registerPageModel, which enters the row, then the settings list, then the creator. The advice
 * combines the row's read ways with the current line settings in the shared state, because Check
 * Connection is named only where the scan would find the module.
 */
#include "pagetable.h"

#include "pageregistry.h"
#include "devicescan.h"
#include "state.h"

namespace kalvix {

namespace {

PageRegistry<PageRow>& registeredRows()
{
    // Built on the first call, so a registration never meets a registry that is not constructed
    // yet.
    static PageRegistry<PageRow> rows("page row");
    return rows;
}

} // namespace

Registration registerPageRow(const PageRow& row) { return registeredRows().add(row.pageNumber, row); }

const PageRow* pageRow(int pageNumber) { return registeredRows().find(pageNumber); }

void clearPageRows() { registeredRows().clear(); }

// The row goes first because its refusal must keep the list and the creator out. A refused list
// also stops before the creator, but the row entered just before it stays. Otherwise the result is
// the row's own.
Registration registerPageModel(const PageRow& row, const std::optional<SettingsList>& settings,
                               const PageCreator& creator)
{
    const Registration r = registerPageRow(row);
    if (r == Registration::Refused)
        return r;
    if (settings && registerSettingsList(*settings) == Registration::Refused)
        return Registration::Refused;
    // An empty std::function tests false: a page not built yet gets its row and list but no
    // creator.
    if (creator)
        registerPageCreator(row.pageNumber, creator);
    return r;
}

void clearPageModels()
{
    clearPageRows();
    clearSettingsLists();
    clearPageCreators();
}

namespace {

// Ways named in the row win outright. Otherwise a scan that reads the settings or the input type
// implies Check Connection; a scan that only checks the firmware implies nothing.
QList<SettingsReadWay> settingsReadWays(const PageRow& row)
{
    if (!row.settingsReadBy.isEmpty())
        return row.settingsReadBy;
    if (row.scan.steps.contains(ScanStep::ReadSettings) || row.scan.steps.contains(ScanStep::ReadInputType))
        return {SettingsReadWay::CheckConnection};
    return {};
}

} // namespace

QString settingsReadAdvice(const PageRow& row, bool fileGives)
{
    const SharedState& s = shared();
    // Check Connection reads them only for a module the scan finds.
    const bool scanFinds = scanFindsModuleAt(s.CommSettings, s.ModuleAddress);
    QStringList ways;
    bool scanLeftOut = false;
    for (SettingsReadWay way : settingsReadWays(row)) {
        switch (way) {
        case SettingsReadWay::CheckConnection:
            if (scanFinds)
                ways << QStringLiteral("run Check Connection from the Options menu");
            else
                scanLeftOut = true;
            break;
        case SettingsReadWay::Start:
            ways << QStringLiteral("press Start, which reads them");
            break;
        case SettingsReadWay::ActivateAgain:
            ways << QStringLiteral("activate the stopped page again (choose another page, then this one), "
                                   "which reads them");
            break;
        }
    }
    // A file that leaves the registers out is no way to them.
    const bool file = fileGives && settingsList(row.pageNumber) != nullptr;
    // Why Check Connection is not named: the scan looks at address 1, 38400,
    // 9600 and 2400 baud, no parity; the page's line is set on PC-Setup.
    const QString scanNote = scanLeftOut ? QStringLiteral(" (Check Connection finds only a module at address 1, "
                                                          "38400, 9600 or 2400 baud, no parity; this page talks "
                                                          "to address %1 at %2, as set on the PC-Setup page)")
                                               .arg(s.ModuleAddress)
                                               .arg(s.CommSettings)
                                         : QString();
    // With neither a way nor a file the answer is empty, and the scan note is dropped with it.
    if (ways.isEmpty())
        return file ? QStringLiteral("Load a settings file first") + scanNote + QLatin1Char('.') : QString();
    if (file)
        ways << QStringLiteral("load a settings file");
    // The list cannot be empty here, as takeLast() requires. Ways A, B and C become "A, B, or C";
    // a single way stands alone.
    const QString last = ways.takeLast();
    return QStringLiteral("Read the module's settings first: ")
           + (ways.isEmpty() ? last : ways.join(QStringLiteral(", ")) + QStringLiteral(", or ") + last) + scanNote
           + QLatin1Char('.');
}

namespace pagerows {

QString olderDoneText() { return QStringLiteral("EEProm updated! Please reset module to apply changes."); }

QString newerDoneText() { return QStringLiteral("EEProm updated! Now you have to restart the module "); }

// Both ends are included: range(40002, 40004) gives three registers. A first above last gives an
// empty list.
QList<int> range(int first, int last)
{
    QList<int> out;
    for (int r = first; r <= last; ++r)
        out << r;
    return out;
}

PageRow baseRow(int number)
{
    const PageInfo* info = modelPageInfo(number);
    PageRow r;
    r.pageNumber = number;
    if (!info)
        return r; // refused when registered
    r.modelName = QString::fromLatin1(info->model);
    r.formName = r.modelName;
    r.windowTitle = r.modelName + QStringLiteral("  WINDOW");
    r.modelCodes = {info->modelCode};
    r.generation = PageGeneration::Older;
    r.eepromDoneText = olderDoneText();
    return r;
}

// All seven names are plain strings, so two swapped arguments still compile; keep the order. An
// empty string means the page lacks that control.
void names(PageRow& r, const char* start, const char* stop, const char* reset, const char* writeEeprom,
           const char* message, const char* firmware, const char* gear)
{
    r.startName = QString::fromLatin1(start);
    r.stopName = QString::fromLatin1(stop);
    r.resetName = QString::fromLatin1(reset);
    r.writeEepromName = QString::fromLatin1(writeEeprom);
    r.messageName = QString::fromLatin1(message);
    r.firmwareName = QString::fromLatin1(firmware);
    r.gearName = QString::fromLatin1(gear);
}

} // namespace pagerows

} // namespace kalvix
