/*
 * Runs one Modbus RTU exchange at a time through buffers and fields kept in the object.
 * BuildRequestFrame() turns the request fields into bytes, SendRequestFrame() writes them,
 * ExtractBufferRX() stores what came back and RxMessageVB() checks it against the same request
 * fields, so these must not change between building and checking. ReadParameterRequest() runs the
 * whole chain and blocks its thread for the full waiting time.
 */
#include "plugandplay.h"

#include "registers.h"
#include "rtu.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QSerialPort>
#include <algorithm>

namespace kalvix {

namespace {

constexpr int kFirstRegister = 40001;
constexpr int kLastRegister = 49999;
constexpr int kWriteTimeoutMs = 1000;

// The CRC travels low byte first, so after the swap the high byte is the one sent first: 0x1234
// becomes 0x3412, sent as 0x34, 0x12.
quint16 swapped(quint16 crc) { return static_cast<quint16>((crc << 8) | (crc >> 8)); }

quint16 crcOver(const std::array<quint8, PlugAndPlay::BufferSize>& buf, int first, int end)
{
    first = std::clamp(first, 0, PlugAndPlay::BufferSize);
    // Using first as the lower bound keeps the length from going negative: an inverted range
    // becomes an empty one.
    end = std::clamp(end, first, PlugAndPlay::BufferSize);
    const QByteArrayView bytes(reinterpret_cast<const char*>(buf.data()) + first, end - first);
    return swapped(rtu::crc16(bytes));
}

// High byte first: 0x01, 0x2C gives 300. The index is not checked here, so callers confirm the
// frame length beforehand.
quint16 wordAt(const std::array<quint8, PlugAndPlay::BufferSize>& buf, int i)
{
    return static_cast<quint16>((buf[i] << 8) | buf[i + 1]);
}

} // namespace

PlugAndPlay::FrameSizes PlugAndPlay::BuildRequestFrame()
{
    // Cleared before any check, so that each early return leaves a length of 0, which
    // SendRequestFrame() refuses, even though BufferTX still holds the previous frame.
    FrameLength = 0;
    ExpectedReplyLength = 0;
    if (RegisterNumber < kFirstRegister || RegisterNumber > kLastRegister)
        return {};
    // The wire address counts from 0: register 40011 is sent as 10.
    const auto wire = static_cast<quint16>(RegisterNumber - kFirstRegister);

    QByteArray frame;
    int replyLength = 0;
    switch (FunctionCode) {
    case rtu::FnReadHolding:
        if (ReadCount < 1 || ReadCount > ValueCount)
            return {};
        frame = rtu::readRequest(SlaveAddress, wire, static_cast<quint16>(ReadCount));
        replyLength = rtu::readReplySize(ReadCount);
        break;
    case rtu::FnWriteSingle:
        // The mask keeps the low 16 bits, so -1 goes out as 65535.
        frame = rtu::writeRequest(SlaveAddress, wire, static_cast<quint16>(WriteValue & 0xFFFF));
        replyLength = rtu::writeReplySize();
        break;
    case FnParameterRecord: {
        const char reg[2] = {static_cast<char>(wire >> 8), static_cast<char>(wire & 0xFF)};
        frame = rtu::buildRequest(SlaveAddress, FnParameterRecord, QByteArrayView(reg, 2));
        replyLength = ParameterRecordSize;
        break;
    }
    default:
        return {};
    }
    std::copy(frame.cbegin(), frame.cend(), BufferTX.begin());
    FrameLength = static_cast<int>(frame.size());
    ExpectedReplyLength = replyLength;
    return {FrameLength, ExpectedReplyLength};
}

bool PlugAndPlay::SendRequestFrame(QIODevice& port)
{
    if (FrameLength <= 0 || !port.isOpen())
        return false;
    const QByteArray bytes(reinterpret_cast<const char*>(BufferTX.data()), FrameLength);
    if (port.write(bytes) != bytes.size())
        return false;
    // No event loop runs during the wait that follows: push the bytes out now.
    if (auto* serial = qobject_cast<QSerialPort*>(&port))
        serial->waitForBytesWritten(kWriteTimeoutMs);
    return true;
}

int PlugAndPlay::ExtractBufferRX(const QByteArray& reply)
{
    ReplyText = reply;
    ReplyLength = static_cast<int>(reply.size());
    // Surplus bytes are dropped, but ReplyLength and the return value keep the full count; that is
    // how RxMessageVB() notices an oversized reply. After a shorter reply, older bytes remain
    // beyond its end, so BufferRX is meaningful only up to the length.
    const int kept = std::min(ReplyLength, BufferSize);
    std::copy_n(reinterpret_cast<const quint8*>(reply.constData()), kept, BufferRX.begin());
    return ReplyLength;
}

quint16 PlugAndPlay::CalcCRC(int first, int end) const { return crcOver(BufferTX, first, end); }

quint16 PlugAndPlay::CalcCRC2(const std::array<quint8, BufferSize>& rx, int first, int end)
{
    return crcOver(rx, first, end);
}

int PlugAndPlay::RxMessageVB(std::array<int, ValueCount>& values, int length)
{
    const int n = length;
    // The smallest frame is slave, function, one byte, CRC; the largest the buffer.
    if (n < 5 || n > BufferSize)
        return RxBadLength;
    // The CRC covers all but the last two bytes, which hold it. It is checked before the function
    // code, so line noise is reported as a CRC error and not as a wrong function.
    const quint16 crc = CalcCRC2(BufferRX, 0, n - 2);
    if (BufferRX[n - 2] != (crc >> 8) || BufferRX[n - 1] != (crc & 0xFF))
        return RxCrcError;
    // An exception reply has the top bit of the function code set, so a 5-byte frame with 0x83
    // after a function 03 request ends here.
    if (BufferRX[1] != FunctionCode)
        return RxWrongFunction;

    switch (FunctionCode) {
    case rtu::FnReadHolding: {
        const int byteCount = BufferRX[2];
        // Address, function, byte count and CRC take 5 bytes. For two registers the byte count
        // must be 4 and the frame 9 bytes long; the ReadCount limits also keep the loop below
        // inside values.
        if (byteCount != n - 5 || byteCount != 2 * ReadCount || ReadCount < 1 || ReadCount > ValueCount)
            return RxBadLength;
        for (int i = 0; i < ReadCount; ++i)
            values[i] = wordAt(BufferRX, 3 + 2 * i);
        break;
    }
    case FnParameterRecord:
        if (n != ParameterRecordSize)
            return RxBadLength;
        Parameter.slaveAddress = BufferRX[0];
        Parameter.function = BufferRX[1];
        Parameter.parameterByte = BufferRX[3];
        // Exactly 8 bytes are copied, so padding, zero bytes included, stays in the name.
        Parameter.name = QByteArray(reinterpret_cast<const char*>(BufferRX.data()) + 4, 8);
        Parameter.maximum = wordAt(BufferRX, 12);
        Parameter.minimum = wordAt(BufferRX, 14);
        Parameter.parameterAddress = wordAt(BufferRX, 16);
        break;
    case rtu::FnWriteSingle:
        if (n != rtu::writeReplySize())
            return RxBadLength;
        break;
    default:
        break;
    }
    return RxAccepted;
}

int PlugAndPlay::ReadParameterRequest(QIODevice& port, int parameterIndex, int waitMs, int* value)
{
    FunctionCode = rtu::FnReadHolding;
    // Index 0 is register 40001. SlaveAddress and ReadCount are used as the caller left them; with
    // a larger ReadCount the further words are found in Values.
    RegisterNumber = kFirstRegister + parameterIndex;
    if (BuildRequestFrame().length == 0)
        return RxNoReply;

    // A late answer to an earlier request must not be taken for this one.
    if (auto* serial = qobject_cast<QSerialPort*>(&port))
        serial->clear(QSerialPort::Input);
    port.readAll();

    if (!SendRequestFrame(port))
        return RxNoReply;

    // Wait the whole time, collecting what arrives; no window message runs.
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    for (;;) {
        reply += port.readAll();
        // The remaining time is worked out anew on each pass, so a reply arriving in pieces does
        // not extend the wait. With waitMs at 0 or below, the loop collects once and leaves.
        const qint64 left = waitMs - clock.elapsed();
        if (left <= 0)
            break;
        if (!port.waitForReadyRead(static_cast<int>(left)) && clock.elapsed() < waitMs) {
            // A device that cannot wait for input: sit out the rest.
            Delay(static_cast<int>(waitMs - clock.elapsed()));
        }
    }
    reply += port.readAll();

    const int n = ExtractBufferRX(reply);
    if (n == 0)
        return RxNoReply;
    const int result = RxMessageVB(Values, n);
    // On any other result *value keeps what the caller had in it.
    if (result == RxAccepted && value)
        *value = Values[0];
    return result;
}

} // namespace kalvix
