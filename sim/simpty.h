#pragma once
// The simulator's end of a pseudo-terminal, with a symbolic link to the
// program's end. Reads the master side with a socket notifier; while the
// program's end is closed (the master then reports hang-up on every poll) the
// notifier is switched off and a slow timer waits for the program to open it
// again, so an unused port costs no CPU.
//
// It also runs the other talker of SimModule::babble(): a thread of its own
// that writes to the master. close() (and so open() and the destructor)
// joins that thread before the descriptor goes, so it never writes to a
// closed descriptor or to one whose number was given out again; open()
// starts it anew on the new descriptor while the talk is still due.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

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

    // Another talker: `byte` every `periodUs` microseconds for `ms`
    // milliseconds from now, from a thread of its own, while the port is
    // open (a talk due when it opens begins then) and the program has its
    // end open. Replaces the talk under way; 0 ends it, as stopBabble().
    void babble(int ms, char byte, int periodUs);
    void stopBabble();
    bool babbling() const; // a talk is due (whether or not the port is open)

Q_SIGNALS:
    void received(const QByteArray& data);

private:
    void onReadable();
    void onHangupPoll();
    void removeLink();
    void startBabbler();
    void joinBabbler();

    int m_fd = -1;
    QString m_device;
    QString m_link;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_hangupPoll;
    std::chrono::steady_clock::time_point m_babbleUntil; // the talk is due until then
    char m_babbleByte = 0;
    int m_babblePeriodUs = 500;
    std::thread m_babbler;
    std::atomic<bool> m_babblerOn{false};
};

} // namespace kalvix::sim
