#pragma once
// The Presko module's register words and how the Presko page turns them into
// control states and texts and back. Pure arithmetic: no widget, no request.
//
// Registers (holding, 16-bit; the module takes its settings as they are
// written, there are no EEPROM copies):
//   40001  model code (high byte, 13); the low byte is not used here
//   40002  status: bit 0 short circuit, 1 open output, 2 driver over
//          temperature, 3 general error, 6 output supply under-voltage
//   40003  outputs, bit k = output k+1 on
//   40004  diagnostic row, 40005 default outputs, 40006 opened outputs,
//   40007  shorted outputs, 40008 hot outputs (bit k = output k+1)
//   40009  output supply voltage, tenths of a volt
//   40010  COM_CONF1: bits 0..1 parity code (0 none, 1 even, 2 odd; 3 counts
//          as none), high byte the module's slave address
//   40011  COM_CONF2: bits 8..10 baud code; bits 0..3 are kept as read
//   40012  SYS_CONF: bit 0 reset time-out on write, bit 1 fail LED voltage
//          driven, bits 8..9 LED activation mode
//   40013  safety time-out, 0..65535
//   40015  opened mask, bit k = output k+1
//   40016  SYS_CONF2: low byte output threshold in tenths of a volt, high
//          byte short-circuit delay
//   40023  firmware release (the whole word)

#include "settingfields.h"

#include <QList>
#include <QString>

namespace kalvix::presko {

inline constexpr int kOutputs = 10;

inline constexpr int RegModel = 40001;
inline constexpr int RegStatus = 40002;
inline constexpr int RegOutputs = 40003;
inline constexpr int RegDiagnostic = 40004;
inline constexpr int RegDefault = 40005;
inline constexpr int RegOpen = 40006;
inline constexpr int RegShorted = 40007;
inline constexpr int RegHot = 40008;
inline constexpr int RegVoltage = 40009;
inline constexpr int RegComConf1 = 40010;
inline constexpr int RegComConf2 = 40011;
inline constexpr int RegSysConf = 40012;
inline constexpr int RegSafetyTime = 40013;
inline constexpr int RegOpenedMask = 40015;
inline constexpr int RegSysConf2 = 40016;
inline constexpr int RegRelease = 40023;

// The polled block: 40002..40009 into ReadBuffer elements 1..8.
inline constexpr int kBlockStart = RegStatus;
inline constexpr int kBlockCount = 8;
inline constexpr int elementOf(int reg) { return reg - kBlockStart + 1; }

// The device read's requests after the model check, in order.
QList<int> deviceReadRegisters();

// The status bits shown by the five status lamps, lamp 0 to 4.
inline constexpr int kStatusBits[] = {0, 1, 2, 3, 6};

// The lamps and the outputs use bits 0..9 of their words.
inline constexpr quint16 kRowBits = 0x03FF;
inline bool bitOn(quint16 word, int bit) { return (word >> bit) & 1u; }

// --- lamp clicks: the word written back for a click on lamp k ---
// A word read with bit 15 set is written back unchanged.
inline bool lampWordTaken(quint16 word) { return !(word & 0x8000u); }
quint16 clearDiagnostic(quint16 word, int k);  // bit k cleared, the rest as read
quint16 toggleDefault(quint16 word, int k);    // bit k inverted
quint16 toggleOpenedMask(quint16 word, int k); // bit k inverted, bits 10..15 written 0
quint16 toggleOutput(quint16 word, int k);     // bit k inverted

// The supply voltage (tenths of a volt) in volts, the system's decimal sign,
// no trailing zeros: 245 "24.5", 240 "24", 0 "0".
QString voltageText(quint16 tenths);

// The declared settings, with their places in the settings file: the baud
// code in COM_CONF2 (bits 0..3 kept), the address and parity code of
// COM_CONF1 (parity 0 and 3 show as none, with "Even" chosen), the safety
// time-out, SYS_CONF, and SYS_CONF2 in two text boxes: the output threshold
// in volts with one decimal (its low byte, tenths of a volt) and the
// short-circuit delay, a whole number (its high byte). Each is its own
// "EEPROM copy": the module takes the registers themselves.
QList<WordDecl> settingWords();

} // namespace kalvix::presko
