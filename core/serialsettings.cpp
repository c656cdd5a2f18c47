/*
 * Turns a settings text into checked values, applies them to a serial port, and derives the reply
 * time-out and frame gap from them. The timing functions rest on bitsPerChar and the wire-time
 * arithmetic of rtu. The reply margin is read from the stored settings on each call and handed to
 * lineReplyTimeoutUs by the caller.
 */
#include "serialsettings.h"

#include "rtu.h"

#include <QSerialPort>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace kalvix {

// The leading 1 is the start bit. "9600,n,8,1" gives 10 bits, and even or odd parity makes it 11.
int bitsPerChar(const SerialSettings& s) { return 1 + s.dataBits + (s.parity == 'n' ? 0 : 1) + s.stopBits; }

int responseMarginMs()
{
    const QSettings settings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix"));
    const QVariant value = settings.value(QStringLiteral("Modbus/ResponseMarginMs"), kDefaultResponseMarginMs);
    bool ok = false;
    // Read as 64 bits so that the range check sees the full number before it is narrowed to int.
    const qint64 margin = value.toLongLong(&ok);
    if (ok && margin >= 0 && margin <= kMaxResponseMarginMs)
        return int(margin);
    qWarning("Modbus/ResponseMarginMs \"%s\" refused: the reply margin is 0 to %d ms; %d ms is used",
             qPrintable(value.toString()), kMaxResponseMarginMs, kDefaultResponseMarginMs);
    return kDefaultResponseMarginMs;
}

SerialSettings settingsOrDefault(const QString& text)
{
    SerialSettings s;
    return parseSerialSettings(text, &s) ? s : SerialSettings{};
}

qint64 lineReplyTimeoutUs(const SerialSettings& s, int marginMs, int requestBytes, int replyBytes)
{
    const qint64 wireUs = rtu::wireTimeUs(requestBytes + replyBytes, s.baud, bitsPerChar(s));
    // Reading one register sends 8 bytes and receives 7: at 9600 baud and 10 bits that is 15625
    // us, rounded up to 16000, and a margin of 100 ms makes 116000.
    return (wireUs + 999) / 1000 * 1000 + qint64(marginMs) * 1000;
}

qint64 lineGapUs(const SerialSettings& s) { return rtu::interFrameGapUs(s.baud, bitsPerChar(s)); }

// The result is written only after all four fields have passed, so a malformed text leaves `out`
// untouched. A null `out` just checks the text.
bool parseSerialSettings(const QString& text, SerialSettings* out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    SerialSettings s;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud < 50 || s.baud > 4000000)
        return false;
    const QString parity = parts[1].trimmed().toLower();
    if (parity != QLatin1String("n") && parity != QLatin1String("e") && parity != QLatin1String("o"))
        return false;
    s.parity = parity.at(0).toLatin1();
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return false;
    s.stopBits = parts[3].trimmed().toInt(&ok);
    if (!ok || (s.stopBits != 1 && s.stopBits != 2))
        return false;
    if (out)
        *out = s;
    return true;
}

bool applySerialSettings(QSerialPort& port, const SerialSettings& s)
{
    const auto parity = s.parity == 'e'   ? QSerialPort::EvenParity
                        : s.parity == 'o' ? QSerialPort::OddParity
                                          : QSerialPort::NoParity;
    // The chain stops at the first setting the port refuses, and those set before it stay in
    // force. The cast relies on dataBits being 5 to 8, as the parser ensures.
    return port.setBaudRate(s.baud) && port.setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits))
           && port.setParity(parity) && port.setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop)
           && port.setFlowControl(QSerialPort::NoFlowControl);
}

} // namespace kalvix
