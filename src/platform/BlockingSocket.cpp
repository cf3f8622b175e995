/*
 * Runs a non-blocking IPv4 socket behind calls that block up to a deadline. connect, readExact and
 * writeAll try the system call first and go to waitFor only when it cannot finish at once; waitFor
 * polls in short slices so that `waiting` gets its turns. They share m_fd, where -1 means no
 * connection, so connect() must succeed before anything is read or written. The calls run on the
 * caller's thread, and so does `waiting`.
 */
#include "platform/BlockingSocket.h"

#include <QDeadlineTimer>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// How long one wait lasts at most before `waiting` is called.
constexpr qint64 sliceMs = 40;

// A monotonic clock: setting the computer's time neither shortens nor stretches a deadline.
qint64 nowMs() { return QDeadlineTimer::current().deadline(); }
} // namespace

BlockingSocket::BlockingSocket(const QString& address, const SocketTimeouts& timeouts)
    : m_address(address), m_timeouts(timeouts)
{}

BlockingSocket::~BlockingSocket() { close(); }

bool BlockingSocket::parseAddress(const QString& address, QByteArray* ip, quint16* port)
{
    const qsizetype colon = address.lastIndexOf(u':');
    if (colon <= 0) return false;
    bool ok = false;
    const QString portText = address.mid(colon + 1);
    // toInt alone would accept a sign or spaces around the number. An empty port passes this loop
    // and fails in toInt.
    for (QChar c : portText)
        if (!c.isDigit()) return false;
    const int p = portText.toInt(&ok);
    if (!ok || p < 1 || p > 65535) return false;
    *ip = address.left(colon).trimmed().toLatin1();
    in_addr a{};
    if (inet_pton(AF_INET, ip->constData(), &a) != 1) return false;
    *port = quint16(p);
    return true;
}

void BlockingSocket::close()
{
    if (m_fd >= 0) ::close(m_fd);
    // Makes a second close() do nothing, which connect() and the destructor rely on.
    m_fd = -1;
}

void BlockingSocket::sleepUntil(qint64 deadlineMs)
{
    // The time left is measured anew each round, so time spent in `waiting` counts too. 100 ms go
    // as naps of about 40, 40 and 20.
    for (qint64 left = deadlineMs - nowMs(); left > 0; left = deadlineMs - nowMs()) {
        QThread::msleep(quint64(qMin(left, sliceMs)));
        if (waiting) waiting();
    }
}

BlockingSocket::Wait BlockingSocket::waitFor(short events, qint64 deadlineMs)
{
    for (;;) {
        const qint64 left = deadlineMs - nowMs();
        if (left <= 0) return Wait::TimedOut;
        pollfd p{m_fd, events, 0};
        // Without a callback nothing needs a turn, so one poll may last all the time left.
        const int n = ::poll(&p, 1, int(qMin(left, waiting ? sliceMs : left)));
        if (n < 0) {
            // A signal cut the poll short; the next round works out the remaining time again.
            if (errno == EINTR) continue;
            return Wait::Failed;
        }
        if (n > 0) {
            // A closed or failed connection also wakes the poll; the call that follows says which.
            return Wait::Ready;
        }
        if (waiting) waiting();
    }
}

bool BlockingSocket::connect()
{
    close();
    QByteArray ip;
    quint16 port = 0;
    if (!parseAddress(m_address, &ip, &port)) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, ip.constData(), &to.sin_addr);

    // At least one attempt is made, even for a count of 0. With the defaults, a silent peer costs
    // about 5 × 5 s of attempts plus 4 × 5 s of pauses, 45 s in all.
    for (int attempt = 0; attempt < qMax(1, m_timeouts.connectAttempts); ++attempt) {
        if (attempt > 0) sleepUntil(nowMs() + m_timeouts.retryIntervalMs);
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0) return false;
        int done = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (done != 0 && errno == EINPROGRESS) {
            if (waitFor(POLLOUT, nowMs() + m_timeouts.connectTimeoutMs) == Wait::Ready) {
                // Writable means only that the attempt has ended; SO_ERROR tells whether it
                // succeeded. After a time-out `done` keeps its -1 and the socket is dropped.
                int error = 0;
                socklen_t len = sizeof error;
                getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len);
                errno = error;
                done = error == 0 ? 0 : -1;
            } else {
                errno = ETIMEDOUT;
            }
        }
        if (done == 0) {
            const int one = 1;
            setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return true;
        }
        close();
    }
    return false;
}

bool BlockingSocket::readExact(void* data, qint64 n)
{
    if (m_fd < 0) return false;
    auto* at = static_cast<char*>(data);
    // One deadline covers all n bytes; pieces that arrive do not extend it.
    const qint64 deadline = nowMs() + m_timeouts.readTimeoutMs;
    while (n > 0) {
        const ssize_t got = ::recv(m_fd, at, size_t(n), 0);
        if (got > 0) {
            at += got;
            n -= got;
            continue;
        }
        // The peer closed before all n bytes came. As with the other failures, m_fd stays open
        // until close() or the next connect().
        if (got == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const Wait w = waitFor(POLLIN, deadline);
        if (w != Wait::Ready) return false;
    }
    return true;
}

bool BlockingSocket::writeAll(const void* data, qint64 n)
{
    if (m_fd < 0) return false;
    auto* at = static_cast<const char*>(data);
    const qint64 deadline = nowMs() + m_timeouts.writeTimeoutMs;
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE
        // would by default end the program.
        const ssize_t put = ::send(m_fd, at, size_t(n), MSG_NOSIGNAL);
        if (put > 0) {
            at += put;
            n -= put;
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        // The system's send buffer is full; wait for room, then go on from the first byte not yet
        // taken.
        const Wait w = waitFor(POLLOUT, deadline);
        if (w != Wait::Ready) return false;
    }
    return true;
}
