#pragma once
// What the two thermocouple pages share: the nine input types with the full
// scale of each, and the bar full scales of a page's four inputs.
//
// Each page keeps its own full scales and sets an input's from the type its
// own list shows, whenever a type is shown or chosen; one page never changes
// the other's bars.

#include <QList>
#include <QPair>
#include <QString>
#include <array>
#include <optional>

namespace kalvix::thermocouple {

inline constexpr int kInputs = 4;

// Registers both modules keep alike.
inline constexpr int RegFlags = 40003;   // flag word (its bits are each model's)
inline constexpr int RegType1 = 40004;   // 40004..40007: input types (codes 0..8)
inline constexpr int RegFilter1 = 40008; // 40008..40011: input filters 0..6
inline constexpr int RegStatus = 40012;  // bit 8 + i overflow, 12 + i burn-out; 1 resets
inline constexpr int RegValue1 = 40013;  // 40013..40016: measured values, signed
// The block both pages read at Start, 40002..40011, in ReadBuffer elements
// 1..10: element e holds register 40001 + e.
inline constexpr int kStartBlock = 40002;
inline constexpr int kStartCount = 10;
inline constexpr int registerOfStartElement(int element) { return kStartBlock - 1 + element; }
// The calibration's words, one an input: zero 40021..40024, span 40025..40028.
inline constexpr int RegZero1 = 40021;
inline constexpr int RegSpan1 = 40025;
// The polled block 40012..40016 in ReadBuffer elements 1..5.
inline constexpr int kPolledBlock = RegStatus;
inline constexpr int kPolledCount = 1 + kInputs;
inline constexpr int ElemStatus = 1;
inline constexpr int ElemValue1 = 2;

struct InputType {
    int code;      // the module's code, also the position in the list
    QString text;  // the list's entry
    int fullScale; // level at which the input's bar reads 100 (tenths of a degree)
};

// Codes 0 to 8: mV, TC-J, TC-K, TC-R, TC-S, TC-T, TC-B, TC-E, TC-N.
const QList<InputType>& inputTypes();
// Code and text of each type, as a list's entries.
QList<QPair<int, QString>> inputTypeItems();
// Filters 0 to 6, as a list's entries.
QList<QPair<int, QString>> filterItems();
// The full scale of a type code; nothing for a code outside 0..8.
std::optional<int> fullScaleOfType(int code);

// The bar full scales of one page's inputs 1 to 4 (FullScaleTC).
class FullScales {
public:
    // All four to 16000, the mV type's (InitFullScaleTC).
    void InitFullScaleTC();
    // Input 1..4 from a type code; an input or type outside its range changes
    // nothing (false).
    bool SetFullScaleTC(int input, int type);
    // Input 1..4; 0 for any other.
    int at(int input) const;
    // The first input whose full scale is below 1; 0 when all can be drawn.
    int firstUnset() const;

private:
    std::array<int, kInputs> m_scale{};
};

} // namespace kalvix::thermocouple
