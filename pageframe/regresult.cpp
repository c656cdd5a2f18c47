#include "regresult.h"

#include "modcom.h"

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
    }
    return {};
}

QString describeResult(const RegResult& result)
{
    QString text = describeOutcome(result.status);
    if (result.status == RegOutcome::Refused && result.exception != 0) {
        text += QStringLiteral(", exception %1").arg(result.exception);
        const QString name = modbusExceptionName(result.exception);
        if (!name.isEmpty())
            text += QStringLiteral(": ") + name;
    }
    return text;
}

} // namespace kalvix
