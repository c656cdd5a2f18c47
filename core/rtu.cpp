/*
 * Builds Modbus RTU request frames, judges reply bytes against the request they answer, and
 * computes line timings in microseconds. Requests are put together from a payload and closed with
 * a CRC, and replies are checked with that same CRC routine. No state is kept between calls, so
 * parseReply needs the whole reply so far, from its first byte, on each call. It answers
 * Incomplete until enough bytes are there to decide.
 */
#include "rtu.h"

namespace kalvix::rtu {

namespace {

// The cast keeps bytes of 0x80 and above from turning negative where char is signed. The index is
// not checked here, so callers test the size first.
quint8 byteAt(QByteArrayView b, qsizetype i) { return static_cast<quint8>(b[i]); }

quint16 wordAt(QByteArrayView b, qsizetype i) { return static_cast<quint16>((byteAt(b, i) << 8) | byteAt(b, i + 1)); }

void appendWord(QByteArray& out, quint16 w)
{
    out.append(static_cast<char>(w >> 8));
    out.append(static_cast<char>(w & 0xFF));
}

Reply bad(QString why)
{
    Reply r;
    r.status = Status::Bad;
    r.why = std::move(why);
    return r;
}

// The slave's whole reply to another request: another function, byte
// count or echo (a reply that came late, or twice).
Reply otherRequest(QString why)
{
    Reply r = bad(std::move(why));
    r.otherRequest = true;
    return r;
}

// A default Reply already has the status Incomplete.
Reply incomplete() { return Reply{}; }

} // namespace

// Each byte enters at the low end and is shifted out lowest bit first. An empty view gives the
// start value 0xFFFF.
quint16 crc16(QByteArrayView bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

void appendCrc(QByteArray& frame)
{
    const quint16 crc = crc16(frame);
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
}

bool crcOk(QByteArrayView frame)
{
    const qsizetype n = frame.size();
    if (n < 3)
        return false;
    const quint16 crc = crc16(frame.first(n - 2));
    return byteAt(frame, n - 2) == (crc & 0xFF) && byteAt(frame, n - 1) == (crc >> 8);
}

QByteArray buildRequest(quint8 slave, quint8 function, QByteArrayView payload)
{
    QByteArray f;
    // Four bytes beyond the payload: slave, function and the two of the CRC.
    f.reserve(payload.size() + 4);
    f.append(static_cast<char>(slave));
    f.append(static_cast<char>(function));
    f.append(payload.data(), payload.size());
    appendCrc(f);
    return f;
}

QByteArray readRequest(quint8 slave, quint16 wireAddress, quint16 count)
{
    QByteArray p;
    appendWord(p, wireAddress);
    appendWord(p, count);
    return buildRequest(slave, FnReadHolding, p);
}

QByteArray writeRequest(quint8 slave, quint16 wireAddress, quint16 value)
{
    QByteArray p;
    appendWord(p, wireAddress);
    appendWord(p, value);
    return buildRequest(slave, FnWriteSingle, p);
}

// A read of 2 registers gives 9 bytes. For other functions the size is whatever the caller put in
// length, and its default 0 is refused by parseReply.
int Expect::replySize() const
{
    switch (function) {
    case FnReadHolding:
        return readReplySize(count);
    case FnWriteSingle:
        return writeReplySize();
    default:
        return length;
    }
}

// Slave, function and byte count are each judged as soon as their byte has arrived, so a wrong
// reply is refused at once instead of waiting for bytes that may not come. The CRC needs the full
// frame and comes later.
Reply parseReply(const Expect& expect, QByteArrayView rx)
{
    const qsizetype n = rx.size();
    if (n < 1)
        return incomplete();
    if (byteAt(rx, 0) != expect.slave)
        return bad(QStringLiteral("reply from slave %1, expected %2").arg(byteAt(rx, 0)).arg(expect.slave));
    if (n < 2)
        return incomplete();
    const quint8 fn = byteAt(rx, 1);

    // For function 3 this matches 0x83. It must stand before the plain function comparison, which
    // would otherwise report an exception as a reply to another request.
    if (fn == (expect.function | ExceptionFlag)) {
        if (n < exceptionReplySize())
            return incomplete();
        const QByteArrayView frame = rx.first(exceptionReplySize());
        if (!crcOk(frame))
            return bad(QStringLiteral("CRC error in exception reply"));
        Reply r;
        r.status = Status::Exception;
        r.length = exceptionReplySize();
        r.exceptionCode = byteAt(rx, 2);
        r.frame = frame.toByteArray();
        r.why = QStringLiteral("exception %1").arg(r.exceptionCode);
        return r;
    }
    if (fn != expect.function)
        return otherRequest(QStringLiteral("reply with function %1, expected %2").arg(fn).arg(expect.function));

    if (expect.function == FnReadHolding) {
        if (n < 3)
            return incomplete();
        // The count travels in one byte, so 125 registers match 250, while a count above 127 can
        // match no reply.
        if (byteAt(rx, 2) != 2 * expect.count)
            return otherRequest(QStringLiteral("byte count %1, expected %2").arg(byteAt(rx, 2)).arg(2 * expect.count));
    }
    const int size = expect.replySize();
    // Slave, function and CRC alone take 4 bytes. A smaller size means that no length was set for
    // this function.
    if (size < 4)
        return bad(QStringLiteral("no reply length known for function %1").arg(expect.function));
    if (n < size)
        return incomplete();
    const QByteArrayView frame = rx.first(size);
    if (!crcOk(frame))
        return bad(QStringLiteral("CRC error"));

    Reply r;
    r.status = Status::Ok;
    r.length = size;
    r.frame = frame.toByteArray();
    if (expect.function == FnReadHolding) {
        r.words.reserve(expect.count);
        // Register data starts at byte 3, high byte first: register 0 is bytes 3 and 4, register 1
        // is bytes 5 and 6.
        for (int i = 0; i < expect.count; ++i)
            r.words.append(wordAt(frame, 3 + 2 * i));
    } else if (expect.function == FnWriteSingle) {
        const quint16 addr = wordAt(frame, 2);
        const quint16 value = wordAt(frame, 4);
        // The CRC has already matched here, so a difference means an intact echo of another write
        // and not a garbled one.
        if (addr != expect.address || value != expect.value)
            return otherRequest(QStringLiteral("write echo %1=%2, expected %3=%4")
                                    .arg(addr)
                                    .arg(value)
                                    .arg(expect.address)
                                    .arg(expect.value));
        r.words.append(value);
    }
    return r;
}

qint64 wireTimeUs(int chars, int baud, int bitsPerChar)
{
    if (baud <= 0 || chars <= 0)
        return 0;
    // Widened before multiplying, since 215 characters of 10 bits would already overflow a 32-bit
    // int. Example: 8 characters of 10 bits at 9600 baud take 8333.3 us, returned as 8334.
    const qint64 bits = qint64(chars) * bitsPerChar * 1000000;
    return (bits + baud - 1) / baud;
}

qint64 interFrameGapUs(int baud, int bitsPerChar)
{
    if (baud > 19200)
        return 1750;
    if (baud <= 0)
        return 0;
    const qint64 bits = qint64(35) * bitsPerChar * 1000000; // 3.5 chars, times 10
    // The divisor carries the same factor 10 as the 35. At 9600 baud and 10 bits this is 350000000
    // / 96000, rounded up to 3646 us.
    return (bits + qint64(baud) * 10 - 1) / (qint64(baud) * 10);
}

QString toHex(QByteArrayView bytes) { return QString::fromLatin1(bytes.toByteArray().toHex(' ')).toUpper(); }

} // namespace kalvix::rtu

namespace kalvix {

QString modbusExceptionName(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("illegal function");
    case 2:
        return QStringLiteral("illegal data address");
    case 3:
        return QStringLiteral("illegal data value");
    case 4:
        return QStringLiteral("device failure");
    case 5:
        return QStringLiteral("acknowledge");
    case 6:
        return QStringLiteral("device busy");
    case 8:
        return QStringLiteral("memory parity error");
    case 10:
        return QStringLiteral("gateway path unavailable");
    case 11:
        return QStringLiteral("gateway target failed to respond");
    }
    return {};
}

int registerToWireAddress(int reg) { return reg >= 40001 && reg <= 49999 ? reg - 40001 : -1; }

int registerToWireAddress(const QString& reg)
{
    const QString t = reg.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    // The length test also refuses texts that toInt accepts, such as "+40001" or "040001", which
    // have six characters.
    return ok && t.size() == 5 ? registerToWireAddress(n) : -1;
}

} // namespace kalvix
