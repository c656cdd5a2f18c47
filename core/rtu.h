#pragma once
// Modbus RTU framing and CRC: the one implementation the whole program uses.
//
// Frames are built here (read holding registers 03, write one register 06,
// and any other function from its payload) and replies are checked here,
// incrementally: parseReply() looks at the bytes received so far and says
// whether the reply is still incomplete, complete and good, an exception
// reply, or bad (wrong slave, function, byte count, echo or CRC).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>
#include <cstdint>

namespace kalvix::rtu {

constexpr quint8 FnReadHolding = 0x03;
constexpr quint8 FnWriteSingle = 0x06;
constexpr quint8 ExceptionFlag = 0x80;
constexpr int MaxReadCount = 125; // registers in one 03 request

// CRC-16/MODBUS: initial 0xFFFF, reflected polynomial 0xA001, no final XOR.
// On the wire the low byte goes first.
quint16 crc16(QByteArrayView bytes);

// Appends the CRC (low byte first) to `frame`.
void appendCrc(QByteArray& frame);

// True when the last two bytes of `frame` are the CRC of the bytes before
// them (and the frame has at least one byte before the CRC).
bool crcOk(QByteArrayView frame);

// slave, function, payload..., CRC low, CRC high.
QByteArray buildRequest(quint8 slave, quint8 function, QByteArrayView payload);
// 03: slave, 3, address hi/lo, count hi/lo, CRC (8 bytes).
QByteArray readRequest(quint8 slave, quint16 wireAddress, quint16 count);
// 06: slave, 6, address hi/lo, value hi/lo, CRC (8 bytes).
QByteArray writeRequest(quint8 slave, quint16 wireAddress, quint16 value);

// Sizes of the replies.
constexpr int readReplySize(int count) { return 5 + 2 * count; }
constexpr int writeReplySize() { return 8; }
constexpr int exceptionReplySize() { return 5; }

// What a reply must look like to be taken.
struct Expect {
    quint8 slave = 1;
    quint8 function = FnReadHolding;
    quint16 address = 0; // wire address of the request
    quint16 count = 1;   // 03: registers requested
    quint16 value = 0;   // 06: value written (echoed back)
    int length = 0;      // any other function: bytes of the good reply

    static Expect read(quint8 slave, quint16 wireAddress, quint16 count)
    {
        return Expect{slave, FnReadHolding, wireAddress, count, 0, 0};
    }
    static Expect write(quint8 slave, quint16 wireAddress, quint16 value)
    {
        return Expect{slave, FnWriteSingle, wireAddress, 1, value, 0};
    }
    // Bytes of the good reply.
    int replySize() const;
};

enum class Status {
    Incomplete, // more bytes needed
    Ok,         // a good reply: words (03), the echo (06), the frame (others)
    Exception,  // a well-formed exception reply (function | 0x80)
    Bad,        // not the reply asked for: discard the input
};

struct Reply {
    Status status = Status::Incomplete;
    int length = 0;           // bytes of the frame (Ok, Exception)
    QVector<quint16> words;   // 03: the registers; 06: the echoed value
    QByteArray frame;         // Ok, Exception: the frame's bytes (with CRC)
    quint8 exceptionCode = 0; // Exception
    QString why;              // Bad, Exception: for logs and messages
    // Bad: a well-formed start of the slave's reply to another request
    // (another function, byte count or echo), not a garbled one.
    bool otherRequest = false;
};

// Checks the bytes received so far (from the first byte of the reply) against
// the request. Bytes past the end of the frame are not looked at; `length`
// says how many belong to it.
Reply parseReply(const Expect& expect, QByteArrayView received);

// Wire time of `chars` characters at `baud` with `bitsPerChar` bits each,
// in microseconds (rounded up).
qint64 wireTimeUs(int chars, int baud, int bitsPerChar = 10);

// The 3.5-character silence between frames, in microseconds: 1750 above
// 19200 baud.
qint64 interFrameGapUs(int baud, int bitsPerChar = 10);

// "01 03 00 00" for logs and tests.
QString toHex(QByteArrayView bytes);

} // namespace kalvix::rtu

namespace kalvix {

// "illegal data address" for exception code 2, ...; empty for a code
// without a standard meaning.
QString modbusExceptionName(int code);

// 40001 -> 0; -1 when the number is not a holding register 40001..49999.
int registerToWireAddress(int reg);
// The same for a register written as text ("40001"): five digits only.
int registerToWireAddress(const QString& reg);

} // namespace kalvix
