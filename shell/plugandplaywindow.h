#pragma once
// frmPlugAndPlay: reads the module's parameters one per tick of
// TimerRefresh through the raw exchange (PlugAndPlay) on its own serial port
// MSComm1, and lists the values it got. Nothing in the program opens this
// window and its timer has no interval until someone gives it one.

#include "plugandplay.h"

#include <QString>
#include <QWidget>

class QLabel;
class QSerialPort;
class QTableWidget;
class QTimer;

namespace kalvix {

class PlugAndPlayWindow : public QWidget {
    Q_OBJECT
public:
    explicit PlugAndPlayWindow(QWidget* parent = nullptr);
    ~PlugAndPlayWindow() override;

    // MSComm1: the window's serial port. Opens the device of COM`comPort`
    // with `settings` ("9600,n,8,1"); false with a message in the status
    // line (and lastError()) when it cannot.
    bool openPort(int comPort, const QString& settings);
    // The same with the connection of the shared state (ComPort,
    // CommSettings), talking to slave ModuleAddress.
    bool openPort();
    void closePort();
    QSerialPort* port() const { return MSComm1; }
    QString lastError() const { return m_lastError; }

    // The exchange's state (slave address, counts, last reply, record).
    PlugAndPlay& exchange() { return m_exchange; }

    // The index of the next parameter to read (0 at load), and the module's
    // parameter count: the index runs 0..ParameterCount, then starts again.
    int ParameterIndex = 0;
    int ParameterCount = 0;
    // Wait for each reply, in ms.
    int ReplyWaitMs = 300;

    // The value shown for parameter `index` ("" while none was read).
    QString element(int index) const;

public Q_SLOTS:
    // One tick: reads parameter ParameterIndex and moves on to the next.
    void TimerRefresh_Timer();

private:
    void setElement(int index, const QString& text);

    QSerialPort* MSComm1 = nullptr;
    QTimer* TimerRefresh = nullptr;
    QTableWidget* m_grid = nullptr;
    QLabel* m_status = nullptr;
    PlugAndPlay m_exchange;
    QString m_lastError;
};

} // namespace kalvix
