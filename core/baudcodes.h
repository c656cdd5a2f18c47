#pragma once
// The modules' baud codes, the two baud lists the pages offer and the
// baud/address word most modules keep.

#include <QList>
#include <QString>

namespace kalvix {

struct BaudEntry {
    QString text; // "9600"
    int code;     // device baud code, the list entry's item data
};

// Code 0 = 4800, 1 = 9600, 2 = 19200, 3 = 38400, 4 = 57600, 6 = 1200,
// 7 = 2400; no rate has code 5.
bool isBaudCode(int code);
int baudRateOfCode(int code); // 0 when the code names no rate
int baudCodeOfRate(int rate); // -1 when no code names the rate

// "1200", "2400", "4800", ... "57600" with codes 6, 7, 0, 1, 2, 3, 4.
const QList<BaudEntry>& sevenBaudRates();
// "4800" ... "57600" with codes 0 to 4.
const QList<BaudEntry>& fiveBaudRates();

// Baud/address word of the Tamsel, Korvik, Dravon, Meralt, Gaveth and Hobrel
// modules: address in bits 0..7, baud code in bits 8..10.
inline int baudAddressWord(int code, int address) { return (code << 8) | (address & 0xFF); }

// "Firmware rel: " and the release: as plain digits (the Tamsel page) or
// as a number with a blank where its sign would stand (every other page).
QString firmwareLabelText(int release, bool plainDigits);
inline QString firmwareLabelEmpty() { return QStringLiteral("Firmware rel: "); }

} // namespace kalvix
