#pragma once
// The simulator's end of a pseudo-terminal, with a symbolic link to the
// program's end. Reads the master side with a socket notifier; while the
// program's end is closed (the master then reports hang-up on every poll) the
// notifier is switched off and a slow timer waits for the program to open it
// again, so an unused port costs no CPU.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace kalvix::sim {

struct SimLine {
    int baud = 0;         // 0: not a standard rate
    bool oddFlag = false; // PARODD as left by the program (PARENB is cleared by the kernel)
};

class SimPty : public QObject {
    Q_OBJECT
public:
    explicit SimPty(QObject* parent = nullptr);
    ~SimPty() override;

    // Creates the pseudo-terminal and the link. A symbolic link already at
    // linkPath is replaced; anything else there is refused.
    bool open(const QString& linkPath, QString* error);
    // Closes the master (the program's end then sees the device vanish) and
    // removes the link when it still points at our device.
    void close();
    bool isOpen() const { return m_fd >= 0; }
    QString devicePath() const { return m_device; }
    QString linkPath() const { return m_link; }

    // The program has its end open.
    bool peerOpen() const;
    // The line settings the program set on its end.
    SimLine line() const;
    // Writes a frame; false when the program's end is closed (nothing is
    // written then, so no stale bytes wait for its next open).
    bool write(const QByteArray& data);

Q_SIGNALS:
    void received(const QByteArray& data);

private:
    void onReadable();
    void onHangupPoll();
    void removeLink();

    int m_fd = -1;
    QString m_device;
    QString m_link;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_hangupPoll;
};

} // namespace kalvix::sim
