#include "preskowords.h"

#include "digitaloutpages.h"

#include <QLocale>
#include <QRegularExpression>

namespace kalvix::presko {

QList<int> deviceReadRegisters()
{
    return {RegOutputs, RegComConf1, RegComConf2,   RegVoltage, RegDiagnostic, RegDefault, RegOpen,
            RegShorted, RegHot,      RegOpenedMask, RegStatus,  RegSafetyTime, RegSysConf, RegSysConf2};
}

quint16 clearDiagnostic(quint16 word, int k) { return static_cast<quint16>(word & ~(1u << k)); }

quint16 toggleDefault(quint16 word, int k) { return static_cast<quint16>(word ^ (1u << k)); }

quint16 toggleOpenedMask(quint16 word, int k) { return static_cast<quint16>((word ^ (1u << k)) & kRowBits); }

quint16 toggleOutput(quint16 word, int k) { return static_cast<quint16>(word ^ (1u << k)); }

namespace {

// Sign, whole part (-1 when it has more than six digits), decimal digits of
// a number text.
struct NumberParts {
    bool negative = false;
    qint64 whole = 0;
    QString decimals;
};

std::optional<NumberParts> numberParts(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)(?:[.,](\\d*))?\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt; // also "", "-", "."
    const QString whole = m.captured(2);
    return NumberParts{m.captured(1) == QLatin1String("-"), whole.size() <= 6 ? whole.toLongLong() : -1, m.captured(3)};
}

std::optional<int> refused(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

QString systemDecimalSign() { return QLocale().decimalPoint(); }

} // namespace

bool isNumberText(const QString& text) { return numberParts(text).has_value(); }

QString withSystemDecimalSign(const QString& text)
{
    if (!isNumberText(text))
        return text;
    static const QRegularExpression sign(QStringLiteral("[.,]"));
    QString out = text;
    return out.replace(sign, systemDecimalSign());
}

std::optional<int> thresholdTenths(const QString& text, QString* why)
{
    const auto p = numberParts(text);
    if (!p)
        return refused(why, QStringLiteral("Val Treshold is not numeric !"));
    QString decimals = p->decimals;
    while (decimals.size() > 1 && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    const qint64 tenths = p->whole * 10 + (decimals.isEmpty() ? 0 : decimals.at(0).digitValue());
    if (p->whole < 0 || decimals.size() > 1 || (p->negative && tenths != 0) || tenths > 255)
        return refused(why, QStringLiteral("Val Treshold \"%1\": the output threshold is from 0 to 25.5 V, with at "
                                           "most one decimal")
                                .arg(text.trimmed()));
    return static_cast<int>(tenths);
}

std::optional<int> delayValue(const QString& text, QString* why)
{
    const auto p = numberParts(text);
    if (!p)
        return refused(why, QStringLiteral("Delay is not numeric !"));
    const bool fraction = p->decimals.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (p->whole < 0 || fraction || (p->negative && p->whole != 0) || p->whole > 255)
        return refused(why, QStringLiteral("Delay \"%1\": the short-circuit delay is a whole number from 0 to 255")
                                .arg(text.trimmed()));
    return static_cast<int>(p->whole);
}

QString thresholdText(quint16 word)
{
    const int tenths = word & 0xFF;
    return QString::number(tenths / 10) + systemDecimalSign() + QString::number(tenths % 10);
}

QString delayText(quint16 word) { return QString::number(word >> 8); }

quint16 sysConf2(int tenths, int delay) { return static_cast<quint16>(((delay & 0xFF) << 8) | (tenths & 0xFF)); }

SysConf2Entry sysConf2Of(const QString& threshold, const QString& delay)
{
    using Outcome = SysConf2Entry::Outcome;
    if (!isNumberText(threshold) || !isNumberText(delay))
        return {Outcome::NotNumeric, 0, QStringLiteral("Val Treshold or Delay fields are  not numeric !")};
    QString why;
    const auto tenths = thresholdTenths(threshold, &why);
    const auto d = tenths ? delayValue(delay, &why) : std::nullopt;
    if (!d)
        return {Outcome::OutOfRange, 0, why};
    return {Outcome::Built, sysConf2(*tenths, *d), QString()};
}

QString voltageText(quint16 tenths)
{
    const QString whole = QString::number(tenths / 10);
    return tenths % 10 ? whole + systemDecimalSign() + QString::number(tenths % 10) : whole;
}

QList<WordDecl> settingWords()
{
    using Edit = FieldDecl::Edit;
    // The settings controls are off while the page polls: every change is
    // the page's until Write.
    FieldDecl address = valueField(8, 8, QStringLiteral("labAddressDOUT"),
                                   QStringLiteral("ST_ADDR- COM_CONF1 - 40010 "), kAddressLimits);
    address.title = QStringLiteral("module address");
    WordDecl comConf1{RegComConf1,
                      RegComConf1,
                      2,
                      {parityField(0, QStringLiteral("checkParity"), QStringLiteral("OptionEven"),
                                   QStringLiteral("OptionOdd"), QString(), FieldDecl::NoParity::EvenOption),
                       address}};
    WordDecl comConf2{RegComConf2, RegComConf2, 1, {baudListField(8, 3, QStringLiteral("cbBaudDOUT"), QString())}};
    comConf2.extraBits = 0x000F; // written back as last read
    WordDecl sysConf{
        RegSysConf,
        RegSysConf,
        4,
        {flagField(0, QStringLiteral("CheckResetTimeout"), QStringLiteral("Reset timeout on write"),
                   bitTip(RegSysConf, 0, QStringLiteral("Reset timeout")), Edit::Local),
         flagField(1, QStringLiteral("CheckFailLed"), QStringLiteral("Fail led voltage drived  "),
                   bitTip(RegSysConf, 1, QStringLiteral("Fail Led setup")), Edit::Local),
         codeListField(8, 2, QStringLiteral("ComboFailLed"), QStringLiteral("40012.8-40012.9 led activation mode"),
                       {{0, QStringLiteral("always on")},
                        {1, QStringLiteral("slow blink")},
                        {2, QStringLiteral("fast blink")},
                        {3, QStringLiteral("double flash!")}})}};
    WordDecl safety{RegSafetyTime,
                    RegSafetyTime,
                    3,
                    {valueField(0, 16, QStringLiteral("labSafetimeDOUT"),
                                wordTip(RegSafetyTime, QStringLiteral("Safety Timeout")), kPreskoSafetyTimeLimits)}};
    return {comConf1, comConf2, sysConf, safety};
}

QList<int> fileRegisters()
{
    QList<int> regs = fileRegistersOf(settingWords());
    regs << RegSysConf2;
    return regs;
}

} // namespace kalvix::presko
