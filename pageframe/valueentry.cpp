/*
 * Runs a number entry through the shared state: the limits go in, the dialog or the replacement
 * runner leaves its flag and result there, and EnterValue copies an accepted result to the label.
 */
#include "valueentry.h"

#include "changevalue.h"
#include "state.h"

#include <QLabel>

namespace kalvix {

namespace {
ValueEntryRunner g_runner;
}

void setValueEntryRunner(ValueEntryRunner runner) { g_runner = std::move(runner); }

ValueEntryRunner valueEntryRunner() { return g_runner; }

bool RunChangeValue(int min, int max, QWidget* parent)
{
    SharedState& s = shared();
    s.ChangeValueMin = min;
    s.ChangeValueMax = max;
    // Cleared first, so an earlier acceptance cannot pass for this one.
    s.ChangeValueOK = false;
    if (g_runner)
        g_runner(parent);
    else
        ChangeValue::ask(parent);
    return s.ChangeValueOK;
}

bool EnterValue(QLabel* label, EntryLimits limits)
{
    if (!label)
        return false;
    if (!RunChangeValue(limits.min, limits.max, label->window()))
        return false;
    label->setText(shared().ChangeValueResult.toString());
    return true;
}

} // namespace kalvix
