/*
 * Maps the bits of the RTD module's configuration words to the page's lists, boxes and options.
 * settingWords makes the two module-wide words first, then a CFG_RTD and a range word for each of
 * four channels. pemmetSettings counts its file places from this same list, so changing a word
 * here can also change the settings file. The sensor type is declared twice for one control, and
 * release limits decide which declaration holds. channelOf goes the other way, from a register
 * back to its channel, by the register formulas the words are built with.
 */
#include "pemmetwords.h"

#include "settingsgroup.h"

namespace kalvix::pemmet {

// The channels' register pairs lie 16 apart, so 40078 and 40079 both give 1, while 40064 matches
// no pair.
int channelOf(int reg)
{
    // Four channels are tried whatever the module, so 40110 gives 3 even for a Yarvel; a caller
    // that cares must compare with its channel count.
    for (int c = 0; c < 4; ++c)
        if (reg == cfgRegister(c) || reg == rangeRegister(c))
            return c;
    return -1;
}

QStringList designSensorItems()
{
    return {QStringLiteral("0-PT100"), QStringLiteral("1-PT500"), QStringLiteral("2-PT1000"),
            QStringLiteral("3-Ni100")};
}

namespace {

QString el(const char* name, int c) { return controlArrayName(QLatin1String(name), c); }

FieldDecl titled(FieldDecl f, const QString& title)
{
    f.title = title;
    return f;
}

} // namespace

// The third value of each word is its place in the settings file: 1, 2, then 3 to 6 for the
// CFG_RTD words. The range words carry 0 because the file does not hold them.
QList<WordDecl> settingWords()
{
    using Edit = FieldDecl::Edit;
    auto comTip = [](const char* shape) { return registerTip(QLatin1String(shape), {RegComConf1}); };
    auto sysTip = [](const char* shape) { return registerTip(QLatin1String(shape), {RegSysConf}); };
    // Every change is the page's until Write EEPROM: the settings controls
    // are off while the page polls.
    WordDecl comConf1{
        RegComConf1,
        RegComConf1,
        1,
        {titled(valueField(0, 8, QStringLiteral("labModuleAddress"), comTip("%1.0-7   Module Address"), kAddressLimits),
                QStringLiteral("module address")),
         parityField(8, QStringLiteral("checkParity"), QStringLiteral("OptionEven"), QStringLiteral("OptionOdd"),
                     comTip("%1.8-9  - Parity ON/OFF"), FieldDecl::NoParity::KeepOption),
         titled(baudListField(10, 3, QStringLiteral("cbBaudRate"), comTip("%1.10-12   Module Baud Rate")),
                QStringLiteral("baud rate"))}};
    // Code 3 has no entry: the list keeps its choice.
    FieldDecl decimals =
        titled(codeListField(3, 2, QStringLiteral("cbDecimalNumbers"), sysTip("%1.3-4  Decimal Digits"),
                             {{0, QStringLiteral("0")}, {1, QStringLiteral("1")}, {2, QStringLiteral("2")}}),
               QStringLiteral("decimal digits"));
    // The two-bit field can hold 3: a word with 0x18 set gives 3, for which the list has no entry,
    // and this text names the code.
    decimals.noEntryText = QStringLiteral("%1 decimal digits are not offered");
    WordDecl sysConf{RegSysConf,
                     RegSysConf,
                     2,
                     {titled(codeListField(0, 2, QStringLiteral("cbUnits"), sysTip("%1.0-2  Tecnical Units"),
                                           {{0, QStringLiteral("Kelvin")},
                                            {1, QStringLiteral("Celsius")},
                                            {2, QStringLiteral("Farenheit")},
                                            {3, QStringLiteral("Rankine")}}),
                             QStringLiteral("units")),
                      decimals,
                      flagField(5, QStringLiteral("chkDINCoefficients"), QStringLiteral("DIN Coefficients"),
                                QStringLiteral("Use DIN coefficients instead of ANSI coefficients."), Edit::Local)}};
    QList<WordDecl> words{comConf1, sysConf};

    QList<QPair<int, QString>> dumps;
    // The dump factor takes three bits, so 0 to 7 covers every code and needs no text for a
    // missing entry.
    for (int d = 0; d <= 7; ++d)
        dumps.append({d, QString::number(d)});
    for (int c = 0; c < 4; ++c) {
        const QString input = QStringLiteral(" for input %1").arg(c + 1);
        // The sensor code by release: below 18 the list position in bits
        // 8..10 (a code without an entry shows the first); from 18 bits 8..9,
        // PT100 written 0 and NI100 3, and bit 10 the value kind.
        FieldDecl olderSensor = titled(codeListField(8, 3, el("cbSensorType", c), QString(),
                                                     {{0, QStringLiteral("0-PT100")},
                                                      {1, QStringLiteral("1-PT500")},
                                                      {2, QStringLiteral("2-PT1000")},
                                                      {3, QStringLiteral("3-NI100")}}),
                                       QStringLiteral("sensor type") + input);
        // Three bits allow codes up to 7. A word of 0x0500 gives sensor code 5 here, which is
        // shown as PT100.
        olderSensor.shownAs = {{4, 0}, {5, 0}, {6, 0}, {7, 0}};
        olderSensor.noEntryText = QStringLiteral("sensor code %1 is not one this module's firmware offers");
        // The same constant ends this declaration and begins the next, so release 17 uses the
        // older list and release 18 the newer, with neither a gap nor an overlap.
        olderSensor.untilRelease = kNewCodingFromRelease;
        FieldDecl newerSensor = codeListField(8, 2, el("cbSensorType", c), QString(),
                                              {{0, QStringLiteral("PT100")}, {3, QStringLiteral("NI100")}});
        newerSensor.title = olderSensor.title;
        // Under the newer coding 0x0500 reads differently: bits 8..9 give 1, shown as PT100, and
        // bit 10 makes it a resistance.
        newerSensor.shownAs = {{1, 0}, {2, 0}};
        newerSensor.noEntryText = olderSensor.noEntryText;
        newerSensor.fromRelease = kNewCodingFromRelease;
        // Ticked: a temperature (bit 10 clear).
        FieldDecl kind = flagField(10, el("chkConv", c), QStringLiteral("Temp."),
                                   QStringLiteral("Check to get temperature, uncheck to get resitance."), Edit::Local);
        kind.inverted = true;
        // Bit 10 is the top bit of the older sensor code, so this box must not be in force below
        // release 18, where it would change the sensor type.
        kind.fromRelease = kNewCodingFromRelease;
        words << WordDecl{cfgRegister(c),
                          cfgRegister(c),
                          3 + c,
                          {titled(codeListField(0, 3, el("cbDumpFactor", c), QString(), dumps),
                                  QStringLiteral("dump factor") + input),
                           olderSensor, newerSensor, kind}};

        FieldDecl range = titled(codeListField(12, 2, el("cbRangePT100", c), QStringLiteral("PT100 Range"),
                                               {{0, QStringLiteral("-200.. 400 C")},
                                                {1, QStringLiteral("-200.. 850 C")},
                                                {2, QStringLiteral("-200.. 200 C")}}),
                                 QStringLiteral("PT100 range") + input);
        range.shownAs = {{3, 2}};
        // Unlike the sensor fields, the range and burn-out fields are declared for every release;
        // the limit concerns only when their controls are switched with the other settings.
        range.switchedFromRelease = kNewCodingFromRelease;
        FieldDecl burnOut = flagField(14, el("chkBurnedSensor", c), QStringLiteral("Burn-out behaviour"),
                                      QStringLiteral("Check to get down-scale on burned sensor."), Edit::Local);
        burnOut.switchedFromRelease = kNewCodingFromRelease;
        words << WordDecl{rangeRegister(c), rangeRegister(c), 0, {range, burnOut}};
    }
    // Ten words in all: two for the module and two for each of four channels.
    return words;
}

} // namespace kalvix::pemmet
