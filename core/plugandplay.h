#pragma once
// PlugAndPlay: a raw Modbus RTU exchange that does without ModCom. It builds
// the request bytes itself (framing and CRC from rtu.h), sends them on a
// serial port, waits a fixed time without letting window messages run, takes
// whatever came back and checks it. Besides function 03 and 06 it speaks the
// modules' function 110, which returns one parameter record.
//
// Replies are checked for length before anything in them is looked at: a
// reply shorter or longer than the request calls for is refused, and nothing
// is ever read outside the bytes that arrived.

#include <QByteArray>
#include <QtGlobal>
#include <array>

class QIODevice;

namespace kalvix {

// Result codes of the reply check (RxMessageVB).
enum RxResult : int {
    RxNoReply = -1,      // nothing arrived: nothing was checked
    RxWrongFunction = 0, // the reply carries another function (an exception reply too)
    RxAccepted = 1,
    RxCrcError = 3,
    RxBadLength = 4, // too short, too long, or a byte count that does not fit
};

// The 20-byte reply to function 110.
struct ParameterRecord {
    quint8 slaveAddress = 0;      // byte 0
    quint8 function = 0;          // byte 1 (110)
    quint8 parameterByte = 0;     // byte 3, kept as it came
    QByteArray name;              // bytes 4..11, 8 characters
    quint16 maximum = 0;          // bytes 12, 13 (high byte first)
    quint16 minimum = 0;          // bytes 14, 15
    quint16 parameterAddress = 0; // bytes 16, 17
};

class PlugAndPlay {
public:
    static constexpr int BufferSize = 257; // indexes 0..256
    static constexpr int ValueCount = 11;  // read values 0..10
    static constexpr quint8 FnParameterRecord = 110;
    static constexpr int ParameterRecordSize = 20;

    // --- the request ---
    quint8 SlaveAddress = 1;
    quint8 FunctionCode = 3;
    qint32 RegisterNumber = 40001; // 40001-based
    int ReadCount = 1;             // function 03: 1..11
    int WriteValue = 0;            // function 06: sent as its low 16 bits

    // --- module state ---
    std::array<quint8, BufferSize> BufferTX{};
    std::array<quint8, BufferSize> BufferRX{};
    int FrameLength = 0; // bytes of the frame in BufferTX
    int ExpectedReplyLength = 0;
    QByteArray ReplyText;                 // the reply as received
    int ReplyLength = 0;                  // its length in bytes
    std::array<int, ValueCount> Values{}; // function 03: words 0..65535
    ParameterRecord Parameter;            // function 110

    struct FrameSizes {
        int length = 0;      // 0: the request cannot be framed
        int replyLength = 0; // bytes of a good reply
    };
    // Builds the frame for FunctionCode (3, 6 or 110) into BufferTX. A
    // register outside 40001..49999, a count outside 1..11 or another
    // function gives {0, 0} and leaves nothing to send.
    FrameSizes BuildRequestFrame();

    // Sends the built frame on `port`, byte for byte; false when there is no
    // frame or the port would not take it.
    bool SendRequestFrame(QIODevice& port);

    // Copies the reply into BufferRX (at most BufferSize bytes are kept) and
    // returns how many bytes arrived.
    int ExtractBufferRX(const QByteArray& reply);

    // CRC-16/MODBUS over BufferTX[first, end), with its two bytes swapped:
    // the high byte of the result is the CRC's low byte, the one sent first.
    // Indexes are clipped to the buffer.
    quint16 CalcCRC(int first, int end) const;
    // The same over a receive buffer.
    static quint16 CalcCRC2(const std::array<quint8, BufferSize>& rx, int first, int end);
    // 16-bit logical shift right by one.
    static quint16 ShiftRightWord(quint16 w) { return static_cast<quint16>(w >> 1); }

    // Checks the `length` bytes in BufferRX as the reply to the request last
    // built. Function 03 fills `values` (as many words as were asked for),
    // function 110 fills Parameter; nothing is touched unless the result is
    // RxAccepted.
    int RxMessageVB(std::array<int, ValueCount>& values, int length);

    // One exchange for parameter `parameterIndex`: reads register
    // 40001 + index with function 03, discarding stale input first, waits
    // `waitMs` (no window messages run) collecting the reply, then checks it.
    // Returns the check's result, RxNoReply when nothing arrived; on
    // RxAccepted *value (if given) is the first value read.
    int ReadParameterRequest(QIODevice& port, int parameterIndex, int waitMs, int* value = nullptr);
};

} // namespace kalvix
