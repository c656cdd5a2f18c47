#pragma once
// What the two thermocouple modules (Hobrel, Wexlin) share in the simulator:
// the settings registers 40003..40011 (flags, types, filters) and the
// calibration constants, the gains' power-on values and the measured
// values derived from the raw readings.
//
// 40021..40024 calibration zero q and 40025..40028 span m (10000 = gain 1),
// EEPROM copies at register + 64. 40017..40020 hold the raw reading of inputs
// 1..4 (set them to move an input); each read of the module shows input i in
// 40013 + i as round(raw × m / 10000 + q), halves to even, limited to a
// signed word.

#include "simmodel.h"

namespace kalvix::sim::models {

// 40003..40011 and the calibration registers.
QVector<int> thermocoupleSettingsRegs();
// Every span at 10000.
QVector<SimRegValue> thermocouplePowerOn();
void measureThermocouples(SimRegisters& regs);
// The demo: the four raw readings swing slowly, each a quarter turn behind
// the one before; input 4 dips below zero.
void animateThermocouples(SimRegisters& regs, qint64 step);

} // namespace kalvix::sim::models
