#pragma once
// The two-point calibration a technician makes on a thermocouple page during
// the scan rounds: input 2 reads 250 and 1000 where 240 and 990 are right.
// The calibration dialog (run in place of its modal loop) reads both points
// from the module, takes the right values, calibrates and closes; afterwards
// the module holds offset -10 and gain 10000 for input 2, in its working
// registers and in their EEPROM copies.

#include "dlgcalform.h"
#include "simmodule.h"

#include <QLineEdit>
#include <QTimer>

namespace kalvix::test {

// Sets the dialog's script; the page's "CAL" button of input 2 then runs it.
inline void scriptTwoPointCalibration(sim::SimModule& sim)
{
    setCalFormRunner([&sim](DlgCalForm& dlg) {
        dlg.timerStartComm()->stop();
        dlg.timerStartComm_Timer();
        sim.setReg(40018, 250);
        dlg.buttRead_Click(0);
        dlg.findChild<QLineEdit*>(QStringLiteral("tbValueToSet(0)"))->setText(QStringLiteral("240"));
        sim.setReg(40018, 1000);
        dlg.buttRead_Click(1);
        dlg.findChild<QLineEdit*>(QStringLiteral("tbValueToSet(1)"))->setText(QStringLiteral("990"));
        dlg.buttCalibra_Click();
        dlg.OKButton_Click();
    });
}

// The registers the calibration of input 2 leaves: offset and gain, working
// and EEPROM copy. Empty when they are right, else what the module holds.
inline QString twoPointCalibrationMissing(const sim::SimModule& sim)
{
    const struct {
        int reg;
        quint16 value;
    } expected[] = {{40022, 65526}, {40026, 10000}, {40086, 65526}, {40090, 10000}};
    QString missing;
    for (const auto& e : expected)
        if (sim.reg(e.reg) != e.value)
            missing += QStringLiteral("%1=%2 (not %3) ").arg(e.reg).arg(sim.reg(e.reg)).arg(e.value);
    return missing;
}

} // namespace kalvix::test
