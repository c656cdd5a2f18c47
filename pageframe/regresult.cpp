#include "regresult.h"

#include "modcom.h"

namespace kalvix {

QString describeOutcome(RegOutcome status)
{
    switch (status) {
    case RegOutcome::Ok: return QStringLiteral("ok");
    case RegOutcome::Silent: return QStringLiteral("no reply");
    case RegOutcome::Refused: return QStringLiteral("refused by the module");
    case RegOutcome::BadReply: return QStringLiteral("bad reply");
    case RegOutcome::PortLost: return QStringLiteral("port lost");
    case RegOutcome::NotOpen: return QStringLiteral("port not open");
    case RegOutcome::LineBusy: return QStringLiteral("line in use");
    case RegOutcome::WrongModel: return QStringLiteral("another model");
    case RegOutcome::PageGone: return QStringLiteral("page closed");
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
