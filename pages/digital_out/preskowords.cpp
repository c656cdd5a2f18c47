/*
 * Turns the module's register words into the words written back for lamp clicks, the voltage text
 * and the declared settings that tie bit ranges to named controls. The functions work on their
 * arguments alone and share no state, so they can be called in any order. A click function expects
 * the word as last read, because it changes one bit and builds the rest of its result from that
 * word.
 */
#include "preskowords.h"

#include "digitaloutpages.h"

namespace kalvix::presko {

QList<int> deviceReadRegisters()
{
    // The requests do not follow address order (40003, 40010, 40011, 40009, 40004 and so on) and
    // 40014 is not among them, so a register cannot be worked out from its position in the list.
    return {RegOutputs, RegComConf1, RegComConf2,   RegVoltage, RegDiagnostic, RegDefault, RegOpen,
            RegShorted, RegHot,      RegOpenedMask, RegStatus,  RegSafetyTime, RegSysConf, RegSysConf2};
}

// 0x0013 with k = 1 gives 0x0011; a bit that is already clear stays clear.
quint16 clearDiagnostic(quint16 word, int k) { return static_cast<quint16>(word & ~(1u << k)); }

// A second click restores the word. Bits 10..15 go back as read, unlike in toggleOpenedMask.
quint16 toggleDefault(quint16 word, int k) { return static_cast<quint16>(word ^ (1u << k)); }

// 0x0405 with k = 0 becomes 0x0404, and the row mask then leaves 0x0004.
quint16 toggleOpenedMask(quint16 word, int k) { return static_cast<quint16>((word ^ (1u << k)) & kRowBits); }

// k counts from 0, so output 10 is k = 9 and flips 0x0200.
quint16 toggleOutput(quint16 word, int k) { return static_cast<quint16>(word ^ (1u << k)); }

// The remainder chooses the form: 125 leaves 5 and gets one decimal, while 120 leaves 0 and is
// printed as 12 by whole division.
QString voltageText(quint16 tenths) { return tenths % 10 ? unitsText(tenths, 1) : QString::number(tenths / 10); }

QList<WordDecl> settingWords()
{
    using Edit = FieldDecl::Edit;
    // The settings controls are off while the page polls: every change is
    // the page's until Write.
    FieldDecl address =
        valueField(8, 8, QStringLiteral("labAddressDOUT"),
                   registerTip(QStringLiteral("ST_ADDR- COM_CONF1 - %1 "), {RegComConf1}), kAddressLimits);
    address.title = QStringLiteral("module address");
    WordDecl comConf1{RegComConf1,
                      RegComConf1,
                      2,
                      {parityField(0, QStringLiteral("checkParity"), QStringLiteral("OptionEven"),
                                   QStringLiteral("OptionOdd"), QString(), FieldDecl::NoParity::EvenOption),
                       address}};
    WordDecl comConf2{RegComConf2, RegComConf2, 1, {baudListField(8, 3, QStringLiteral("cbBaudDOUT"), QString())}};
    // No control shows these four bits. With 0x0305 read and baud code 4 chosen, the word goes
    // back as 0x0405.
    comConf2.extraBits = 0x000F; // written back as last read
    // The three controls share one word: 0x0203 means both boxes checked and code 2, "fast blink".
    WordDecl sysConf{RegSysConf,
                     RegSysConf,
                     4,
                     {flagField(0, QStringLiteral("CheckResetTimeout"), QStringLiteral("Reset timeout on write"),
                                bitTip(RegSysConf, 0, QStringLiteral("Reset timeout")), Edit::Local),
                      flagField(1, QStringLiteral("CheckFailLed"), QStringLiteral("Fail led voltage drived  "),
                                bitTip(RegSysConf, 1, QStringLiteral("Fail Led setup")), Edit::Local),
                      codeListField(8, 2, QStringLiteral("ComboFailLed"),
                                    registerTip(QStringLiteral("%1.8-%1.9 led activation mode"), {RegSysConf}),
                                    {{0, QStringLiteral("always on")},
                                     {1, QStringLiteral("slow blink")},
                                     {2, QStringLiteral("fast blink")},
                                     {3, QStringLiteral("double flash!")}})}};
    WordDecl safety{RegSafetyTime,
                    RegSafetyTime,
                    3,
                    {valueField(0, 16, QStringLiteral("labSafetimeDOUT"),
                                wordTip(RegSafetyTime, QStringLiteral("Safety Timeout")), kPreskoSafetyTimeLimits)}};
    // The threshold typed in volts, held in tenths: 0 to 25.5 V.
    WordDecl sysConf2{
        RegSysConf2,
        RegSysConf2,
        5,
        {textField(0, 8, QStringLiteral("txtValTreshold"),
                   registerTip(QStringLiteral("register %1 l.s.b."), {RegSysConf2}), 1, {0, 255},
                   QStringLiteral("Val Treshold is not numeric !"),
                   QStringLiteral("Val Treshold \"%1\": the output threshold is from 0 to 25.5 V, with at most one "
                                  "decimal")),
         textField(8, 8, QStringLiteral("txtDelay"), registerTip(QStringLiteral("register %1 m.s.b."), {RegSysConf2}),
                   0, {0, 255}, QStringLiteral("Delay is not numeric !"),
                   QStringLiteral("Delay \"%1\": the short-circuit delay is a whole number from 0 to 255"))}};
    // Both boxes fill this one word, so its text names both: 12.5 V and a delay of 3 make 0x037D,
    // 125 in the low byte and 3 in the high byte.
    sysConf2.notNumericText = QStringLiteral("Val Treshold or Delay fields are  not numeric !");
    // The list order is not the file order. The third number of each declaration is its file
    // place, which puts COM_CONF2 first, COM_CONF1 second and the safety time-out before SYS_CONF.
    return {comConf1, comConf2, sysConf, safety, sysConf2};
}

} // namespace kalvix::presko
