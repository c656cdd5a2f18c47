#pragma once
// What the two four-input analog modules (Gaveth, Lintor) share in the
// simulator: the settings registers from `first` to 40015, their power-on
// values and the demo's moving inputs. The status 40016 is the reset
// register, so a restart clears its over- and underflow flags.

#include "simmodel.h"

namespace kalvix::sim::models {

QVector<int> analogSettingsRegs(int first);
// Filters 0, full scales 10000, start scales 0.
QVector<SimRegValue> analogPowerOn();
// Raw values swinging from -12000 to 12000 at different speeds; the scaled
// values and the status follow the scales.
void animateAnalogInputs(SimRegisters& regs, qint64 step);

} // namespace kalvix::sim::models
