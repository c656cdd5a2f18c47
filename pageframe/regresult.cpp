/*
 * Turns the result of a register exchange into words for the user and into a verdict on whether a
 * write took effect. describeResult() refines describeOutcome() with the exception code, and
 * partWayWriteText() combines that text with writeEffect() to report a sequence that stopped part
 * way. The two must be kept in agreement: a code worded as turned down belongs under NotDone, and
 * one that leaves the register open under Unknown. Nothing here keeps state.
 */
#include "regresult.h"

#include "modcom.h"

#include <QStringList>

namespace kalvix {

namespace linetext {

namespace {
QString regText(int reg) { return QString::number(reg); }
} // namespace

QString unableToWrite(int reg) { return QStringLiteral("unable to write ") + regText(reg); }
QString lineInUse(int reg) { return unableToWrite(reg) + QStringLiteral(": the line is in use"); }
QString nothingWritten(int reg)
{
    return QStringLiteral("unable to read ") + regText(reg) + QStringLiteral(": nothing written");
}
QString notChanged(int reg)
{
    return QStringLiteral("ERROR! Wrong Comm. ") + regText(reg) + QStringLiteral(" not changed");
}
// The register that could not be read is 40001; `reg` is the one left unwritten because of it.
QString modelUnread(int reg)
{
    return QStringLiteral("unable to read 40001: ") + regText(reg) + QStringLiteral(" not written");
}
QString wrongModel(const QString& wrongModelText, int reg)
{
    return wrongModelText + QStringLiteral(": ") + regText(reg) + QStringLiteral(" not written");
}
QString settingsNotRead() { return QStringLiteral("Communication failed reading 40001: settings not read"); }
QString resetFailed(int reg) { return QStringLiteral("Module not resetted! ") + unableToWrite(reg); }

} // namespace linetext

QString describeOutcome(RegOutcome status)
{
    // There is no default, so a new RegOutcome needs its own case here; without one its text is
    // empty.
    switch (status) {
    case RegOutcome::Ok:
        return QStringLiteral("ok");
    case RegOutcome::Silent:
        return QStringLiteral("no reply");
    case RegOutcome::Refused:
        return QStringLiteral("refused by the module");
    case RegOutcome::BadReply:
        return QStringLiteral("bad reply");
    case RegOutcome::PortLost:
        return QStringLiteral("port lost");
    case RegOutcome::NotOpen:
        return QStringLiteral("port not open");
    case RegOutcome::LineBusy:
        return QStringLiteral("line in use");
    case RegOutcome::WrongModel:
        return QStringLiteral("another model");
    case RegOutcome::PageGone:
        return QStringLiteral("page closed");
    case RegOutcome::Noisy:
        return QStringLiteral("the line is never quiet: another device is talking");
    case RegOutcome::OutOfStep:
        return QStringLiteral("replies out of step with their requests");
    }
    return {};
}

QString describeResult(const RegResult& result)
{
    // The exception code has a meaning only with Refused; for the other outcomes it is not looked
    // at.
    if (result.status != RegOutcome::Refused)
        return describeOutcome(result.status);
    // What the exception says of the request, in words that agree with
    // writeEffect(): "refused" only where the module turned it down.
    QString text;
    switch (result.exception) {
    case 1:
    case 2:
    case 3:
        text = describeOutcome(result.status);
        break;
    case 4:
        text = QStringLiteral("the module failed while doing it");
        break;
    case 5:
        text = QStringLiteral("the module took it and is still at work on it");
        break;
    case 6:
        text = QStringLiteral("the module is busy, try again later");
        break;
    case 8:
        text = QStringLiteral("the module reported an error of its memory");
        break;
    case 10:
        text = QStringLiteral("not passed on by the gateway");
        break;
    case 11:
        text = QStringLiteral("no reply from the module behind the gateway");
        break;
    default: // 0, 7, 9, 12 to 255: no meaning is known for it
        text = QStringLiteral("an answer of unknown meaning");
        break;
    }
    // Exception 6 gives "the module is busy, try again later, exception 6", followed by a colon
    // and the name if there is one.
    text += QStringLiteral(", exception %1").arg(result.exception);
    const QString name = modbusExceptionName(result.exception);
    if (!name.isEmpty())
        text += QStringLiteral(": ") + name;
    return text;
}

WriteEffect writeEffect(const RegResult& result)
{
    // This has to come before the switch: PortLost with `sent` false is NotDone, while the same
    // status after a try went out is Unknown. Since `sent` starts as true, a result counts as
    // unsent only where it was cleared on purpose.
    if (!result.ok() && !result.sent)
        return WriteEffect::NotDone; // lost before any try went out
    switch (result.status) {
    case RegOutcome::Ok:
        return WriteEffect::Done;
    case RegOutcome::NotOpen:
    case RegOutcome::LineBusy:
    case RegOutcome::WrongModel:
    case RegOutcome::Noisy: // no try went out
        return WriteEffect::NotDone;
    case RegOutcome::Refused:
        switch (result.exception) {
        case 1:  // illegal function
        case 2:  // illegal data address
        case 3:  // illegal data value
        case 6:  // busy: turned down, to be sent again later
        case 10: // the gateway found no path: the module never saw it
            return WriteEffect::NotDone;
        // Codes 4, 5, 8, 11 and the unknown ones do not rule out that the register was changed.
        default:
            return WriteEffect::Unknown;
        }
    // The request may have arrived with only its answer lost or spoiled, so the write can be
    // neither confirmed nor denied.
    case RegOutcome::Silent:
    case RegOutcome::BadReply:
    case RegOutcome::PortLost:
    case RegOutcome::PageGone:
    case RegOutcome::OutOfStep:
        return WriteEffect::Unknown;
    }
    return WriteEffect::Unknown;
}

QString partWayWriteText(const QString& headline, const QList<int>& regs, int failedAt, const RegResult& failed)
{
    // Takes the registers from `from` up to but not including `to`; equal bounds give an empty
    // list.
    auto list = [&](int from, int to) {
        QStringList out;
        for (int k = from; k < to; ++k)
            out << QString::number(regs[k]);
        return out;
    };
    QString text = headline;
    const QStringList written = list(0, failedAt);
    text += QStringLiteral("\nWritten: ")
            + (written.isEmpty() ? QStringLiteral("none") : written.join(QStringLiteral(", ")));
    QStringList notWritten = list(failedAt + 1, regs.size());
    const QString failedText =
        QString::number(regs[failedAt]) + QStringLiteral(" (") + describeResult(failed) + QLatin1Char(')');
    // Prepended, because the failed register comes before those never tried and the list keeps the
    // order of writing.
    if (writeEffect(failed) == WriteEffect::NotDone)
        notWritten.prepend(failedText);
    else
        text += QStringLiteral("\nNot confirmed: ") + failedText;
    if (!notWritten.isEmpty())
        text += QStringLiteral("\nNot written: ") + notWritten.join(QStringLiteral(", "));
    return text;
}

} // namespace kalvix
