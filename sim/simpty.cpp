/*
 * Gives the simulator a pseudo-terminal whose device end a program opens through a symbolic link.
 * open() makes both; from then on bytes flow from the socket notifier through onReadable() to the
 * received signal, and replies go back through write(). When reading reports a hang-up, control
 * passes from the notifier to the poll timer and returns once the program is back. The optional
 * babble thread shares the descriptor with write(), so close() joins it before anything else is
 * torn down.
 */
#include "simpty.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <termios.h>
#include <unistd.h>

namespace kalvix::sim {

namespace {

// A speed_t is a code for the rate and need not be its number, hence the table. A rate not listed
// gives 0.
int baudOfSpeed(speed_t s)
{
    switch (s) {
    case B50:
        return 50;
    case B75:
        return 75;
    case B110:
        return 110;
    case B134:
        return 134;
    case B150:
        return 150;
    case B200:
        return 200;
    case B300:
        return 300;
    case B600:
        return 600;
    case B1200:
        return 1200;
    case B1800:
        return 1800;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    default:
        return 0;
    }
}

// The program has its end of the pseudo-terminal behind master `fd` open.
bool peerOpenOn(int fd)
{
    if (fd < 0)
        return false;
    // Hang-up and error bits are reported without being asked for; the zero timeout makes this a
    // look at the present state, not a wait.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return !(p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

bool writeTo(int fd, const QByteArray& data)
{
    if (!peerOpenOn(fd))
        return false;
    qsizetype done = 0;
    while (done < data.size()) {
        // The descriptor is non-blocking, so a full buffer ends the write with false, and part of
        // the data may have gone out by then. A short write just goes round again from where it
        // stopped.
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

SimPty::SimPty(QObject* parent) : QObject(parent)
{
    m_hangupPoll.setInterval(10);
    connect(&m_hangupPoll, &QTimer::timeout, this, &SimPty::onHangupPoll);
}

SimPty::~SimPty() { close(); }

bool SimPty::open(const QString& linkPath, QString* error)
{
    close();
    // Leaves the object closed after a failure at any step. m_link and m_device are set after the
    // last step that can fail, so a later close() does not touch a link this object did not make.
    auto fail = [&](const QString& what) {
        if (error)
            *error = what;
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        return false;
    };

    const QByteArray link = QFile::encodeName(linkPath);
    const QFileInfo existing(linkPath);
    // Asked before exists(), which follows links: a stale link to a device that has gone would
    // count as not existing, and symlink() would then fail on it.
    if (existing.isSymLink()) {
        if (::unlink(link.constData()) != 0)
            return fail(QStringLiteral("cannot replace the link %1: %2")
                            .arg(linkPath, QString::fromLocal8Bit(std::strerror(errno))));
    } else if (existing.exists()) {
        return fail(QStringLiteral("%1 exists and is not a symbolic link").arg(linkPath));
    }

    // O_NONBLOCK lets onReadable() read until nothing is left without stalling the event loop;
    // O_CLOEXEC keeps a started child process from holding the master open after close().
    m_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return fail(
            QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0)
        return fail(
            QStringLiteral("cannot unlock the pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    char name[128] = {};
    if (::ptsname_r(m_fd, name, sizeof name) != 0)
        return fail(QStringLiteral("cannot name the pseudo-terminal"));

    // Raw, 9600 until the program sets its own (the settings are the device end's).
    termios tio{};
    if (::tcgetattr(m_fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B9600);
        ::tcsetattr(m_fd, TCSANOW, &tio);
    }

    if (::symlink(name, link.constData()) != 0)
        return fail(
            QStringLiteral("cannot make the link %1: %2").arg(linkPath, QString::fromLocal8Bit(std::strerror(errno))));

    m_device = QString::fromLocal8Bit(name);
    m_link = linkPath;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SimPty::onReadable);
    if (babbling())
        startBabbler();
    return true;
}

void SimPty::close()
{
    joinBabbler(); // before the descriptor it writes to goes; a talk still due goes on at the next open()
    m_hangupPoll.stop();
    // The notifier goes before its descriptor, so it never watches a closed or reused number.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        delete m_notifier;
        m_notifier = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Must come before m_device is cleared, as removeLink() compares the link's target with it.
    removeLink();
    m_device.clear();
}

void SimPty::removeLink()
{
    if (m_link.isEmpty())
        return;
    const QByteArray link = QFile::encodeName(m_link);
    char target[256] = {};
    // readlink() adds no terminator, so the length it returns bounds the text. A link that has
    // since been pointed elsewhere is left alone.
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n > 0 && QString::fromLocal8Bit(target, int(n)) == m_device)
        ::unlink(link.constData());
    m_link.clear();
}

bool SimPty::peerOpen() const { return peerOpenOn(m_fd); }

SimLine SimPty::line() const
{
    SimLine l;
    termios tio{};
    // On Linux the master's termios are those of the device end.
    if (m_fd >= 0 && ::tcgetattr(m_fd, &tio) == 0) {
        l.baud = baudOfSpeed(::cfgetospeed(&tio));
        l.oddFlag = tio.c_cflag & PARODD;
    }
    return l;
}

bool SimPty::write(const QByteArray& data) { return writeTo(m_fd, data); }

void SimPty::babble(int ms, char byte, int periodUs)
{
    joinBabbler();
    if (ms <= 0) {
        m_babbleUntil = {};
        return;
    }
    // An end time rather than a count of bytes: 20 ms with a period of 500 us gives at most 40
    // bytes, fewer when the thread wakes late.
    m_babbleUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    m_babbleByte = byte;
    m_babblePeriodUs = periodUs;
    if (m_fd >= 0)
        startBabbler();
}

void SimPty::stopBabble()
{
    joinBabbler();
    m_babbleUntil = {};
}

// The end time outlasts close(): a 1000 ms talk closed after 300 ms and reopened at 500 ms runs
// for the remaining 500 ms. A cleared end time is the clock's epoch, which has passed.
bool SimPty::babbling() const { return std::chrono::steady_clock::now() < m_babbleUntil; }

void SimPty::startBabbler()
{
    // The thread writes to the descriptor it is given and never reads m_fd,
    // which this thread changes; close() joins it before that descriptor is
    // closed.
    const int fd = m_fd;
    const auto until = m_babbleUntil;
    const QByteArray noise(1, m_babbleByte);
    const auto period = std::chrono::microseconds(m_babblePeriodUs);
    // Set before the thread exists; set afterwards, the thread could find it false and end at
    // once.
    m_babblerOn = true;
    m_babbler = std::thread([this, fd, until, noise, period] {
        // Another device talks without a pause: on a busy machine an
        // ordinary thread may oversleep long enough for the line to look
        // quiet. Where the system lets it (root), it is woken first.
        sched_param param{};
        param.sched_priority = 1;
        (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
        while (m_babblerOn && std::chrono::steady_clock::now() < until) {
            // The result is ignored on purpose: while the program's end is closed the byte is
            // dropped and the talk carries on.
            writeTo(fd, noise);
            std::this_thread::sleep_for(period);
        }
    });
}

void SimPty::joinBabbler()
{
    // The sleep is not interrupted, so the join can wait about one babble period. Joining also
    // leaves m_babbler free to take a new thread; assigning over a running one would terminate the
    // process.
    m_babblerOn = false;
    if (m_babbler.joinable())
        m_babbler.join();
}

void SimPty::onReadable()
{
    QByteArray got;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // EIO (or end of file): the program closed its end. Wait for it quietly.
        m_notifier->setEnabled(false);
        m_hangupPoll.start();
        break;
    }
    // Bytes read before a hang-up are still delivered, and several reads in one pass arrive as one
    // signal.
    if (!got.isEmpty())
        emit received(got);
}

void SimPty::onHangupPoll()
{
    if (m_fd < 0) {
        m_hangupPoll.stop();
        return;
    }
    if (peerOpen()) {
        // Stopped before onReadable(), which may start the timer again if the program has already
        // closed its end; the other order would cancel that restart and leave nobody watching.
        m_hangupPoll.stop();
        m_notifier->setEnabled(true);
        onReadable();
    }
}

} // namespace kalvix::sim
