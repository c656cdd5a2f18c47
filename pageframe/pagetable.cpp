#include "pagetable.h"

#include "pageregistry.h"
#include "shellhost.h"
#include "state.h"
#include "ui.h"


namespace kalvix {

namespace {

PageRegistry<PageRow>& registeredRows()
{
    static PageRegistry<PageRow> rows("page row");
    return rows;
}

void runScanSteps(ModelPageApi& page, const QList<ScanStep>& steps, int release)
{
    for (ScanStep step : steps) {
        switch (step) {
        case ScanStep::CheckFirmware:
            page.CheckFWVersion(release);
            break;
        case ScanStep::ReadSettings:
            page.readSettingsFromModule();
            break;
        case ScanStep::ReadInputType:
            page.ReadInputType();
            break;
        }
    }
}

} // namespace

Registration registerPageRow(const PageRow& row) { return registeredRows().add(row.pageNumber, row); }

const PageRow* pageRow(int pageNumber) { return registeredRows().find(pageNumber); }

void clearPageRows() { registeredRows().clear(); }

Registration registerPageModel(const PageRow& row, const std::optional<SettingsList>& settings,
                               const PageCreator& creator)
{
    const Registration r = registerPageRow(row);
    if (r == Registration::Refused)
        return r;
    if (settings && registerSettingsList(*settings) == Registration::Refused)
        return Registration::Refused;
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

void openForScan(ModelPageApi& page, const ScanOpening& how, int modelCode, int release)
{
    ShellHost* host = shellHost();
    if (!host)
        return;
    SharedState& s = shared();
    const int n = page.pageNumber();
    const QString notice = how.notices.value(modelCode);
    if (!notice.isEmpty())
        setStatusText(1, notice);

    if (how.readBeforeShowing) {
        runScanSteps(page, how.steps, release);
        // Marked as read before it is shown: its activation, which comes
        // with the showing, must not read the module a second time.
        s.PageActivated = true;
        host->showPage(n);
        host->choosePage(n);
        return;
    }

    host->choosePage(n);
    if (pages::loaded(n) != &page)
        return;
    if (how.makesCurrent)
        s.NrFinestra = n;
    if (how.onlyWhileRtdUnread) {
        if (s.RtdFlagsRead)
            return;
        runScanSteps(page, how.steps, release);
        s.RtdFlagsRead = true;
        return;
    }
    runScanSteps(page, how.steps, release);
}

namespace pagerows {

QString olderDoneText() { return QStringLiteral("EEProm updated! Please reset module to apply changes."); }

QString newerDoneText() { return QStringLiteral("EEProm updated! Now you have to restart the module "); }

QList<int> range(int first, int last)
{
    QList<int> out;
    for (int r = first; r <= last; ++r)
        out << r;
    return out;
}

PageRow older(int number)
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

void names(PageRow& r, const char* start, const char* stop, const char* reset, const char* weep,
           const char* message, const char* firmware, const char* gear)
{
    r.startName = QString::fromLatin1(start);
    r.stopName = QString::fromLatin1(stop);
    r.resetName = QString::fromLatin1(reset);
    r.weepName = QString::fromLatin1(weep);
    r.messageName = QString::fromLatin1(message);
    r.firmwareName = QString::fromLatin1(firmware);
    r.gearName = QString::fromLatin1(gear);
}

} // namespace pagerows

QString outsideLimits(const QString& what, const QString& text, EntryLimits l)
{
    return QStringLiteral("the %1 \"%2\" is not a whole number from %3 to %4").arg(what, text).arg(l.min).arg(l.max);
}

} // namespace kalvix
