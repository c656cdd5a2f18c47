#pragma once
// Test helpers for the simulator: frames built by hand (CRC by table, apart
// from the simulator's own bitwise loop) and a plain serial port on its link.

#include <QByteArray>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QVector>
#include <QtTest>

namespace simtest {

// CRC-16/MODBUS by table, so the test does not share the simulator's loop.
inline quint16 tableCrc(const QByteArray& data)
{
    static quint16 table[256];
    static bool built = false;
    if (!built) {
        for (int i = 0; i < 256; ++i) {
            quint16 c = quint16(i);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? quint16((c >> 1) ^ 0xA001) : quint16(c >> 1);
            table[i] = c;
        }
        built = true;
    }
    quint16 crc = 0xFFFF;
    for (char ch : data)
        crc = quint16((crc >> 8) ^ table[(crc ^ quint8(ch)) & 0xFF]);
    return crc;
}

inline QByteArray crcd(QByteArray body)
{
    const quint16 c = tableCrc(body);
    body.append(char(c & 0xFF));
    body.append(char(c >> 8));
    return body;
}

inline QByteArray readReq(int slave, int reg, int count)
{
    const int a = reg - 40001;
    QByteArray b;
    b.append(char(slave)).append(char(3)).append(char(a >> 8)).append(char(a & 0xFF));
    b.append(char(count >> 8)).append(char(count & 0xFF));
    return crcd(b);
}

inline QByteArray writeReq(int slave, int reg, int value)
{
    const int a = reg - 40001;
    QByteArray b;
    b.append(char(slave)).append(char(6)).append(char(a >> 8)).append(char(a & 0xFF));
    b.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
    return crcd(b);
}

inline QByteArray readReply(int slave, const QVector<quint16>& words)
{
    QByteArray b;
    b.append(char(slave)).append(char(3)).append(char(words.size() * 2));
    for (quint16 w : words)
        b.append(char(w >> 8)).append(char(w & 0xFF));
    return crcd(b);
}

// A plain serial port on the simulator's link, served by this thread's event loop.
class Line {
public:
    bool open(const QString& path, int baud)
    {
        port.setPortName(path);
        port.setBaudRate(baud);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        return port.open(QIODevice::ReadWrite);
    }

    // Sends a frame and gathers what comes back until `expected` bytes
    // arrived or `waitMs` passed (then waits a little longer for extra bytes).
    QByteArray exchange(const QByteArray& request, int expected, int waitMs = 1000)
    {
        port.readAll();
        port.write(request);
        return collect(expected, waitMs);
    }

    QByteArray collect(int expected, int waitMs)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < waitMs && (expected <= 0 || got.size() < expected)) {
            QTest::qWait(2);
            got += port.readAll();
        }
        if (expected > 0 && got.size() >= expected) {
            QTest::qWait(20); // anything beyond the reply would show here
            got += port.readAll();
        }
        return got;
    }

    QSerialPort port;
};

} // namespace simtest
