/*
 * Hands a scanned module to its page: status notice, choice of the page, then the declared steps.
 * ScanOpening decides whether the steps run before the page is shown or after it was chosen.
 */
#include "scanhandover.h"

#include "shellhost.h"
#include "state.h"
#include "ui.h"

namespace kalvix {

namespace {

void runScanSteps(ModelPageApi& page, const QList<ScanStep>& steps, int release)
{
    // The steps run in the order of the list; `release` matters only to CheckFirmware.
    for (ScanStep step : steps) {
        switch (step) {
        case ScanStep::CheckFirmware:
            page.CheckFWVersion(release);
            break;
        case ScanStep::ReadSettings:
            page.ReadEEPromFlags();
            break;
        case ScanStep::ReadInputType:
            page.ReadInputType();
            break;
        }
    }
}

} // namespace

void openForScan(ModelPageApi& page, const ScanOpening& how, int modelCode, int release)
{
    ShellHost* host = shellHost();
    if (!host)
        return;
    SharedState& s = shared();
    const int n = page.pageNumber();
    // A model code without a notice yields an empty string, and the status text then stays as it
    // is.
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
    // Only addresses are compared here, so `page` is not used before it is known to be still
    // loaded.
    if (pages::loaded(n) != &page)
        return;
    if (how.makesCurrent)
        s.NrFinestra = n;
    if (how.onlyWhileRtdUnread) {
        // The flag is shared state, so while it is set a further hand-over chooses the page
        // without reading again.
        if (s.RtdFlagsRead)
            return;
        runScanSteps(page, how.steps, release);
        s.RtdFlagsRead = true;
        return;
    }
    runScanSteps(page, how.steps, release);
}

} // namespace kalvix
