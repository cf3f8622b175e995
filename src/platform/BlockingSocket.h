#pragma once
// A TCP client socket whose calls block their caller until they are done or their deadline passed:
// connect to "ip:port" with a number of attempts some time apart, read exactly n bytes, write all
// bytes. Every time-out is a value of SocketTimeouts, so tests wait fractions of a second. While a
// call waits, `waiting` (when set) is called every few dozen milliseconds, so that a screen can keep
// painting itself.

#include <QByteArray>
#include <QString>
#include <functional>

struct SocketTimeouts {
    int connectAttempts = 5;
    int retryIntervalMs = 5000;  // between two connect attempts
    int connectTimeoutMs = 5000; // one attempt
    int readTimeoutMs = 180000;  // one readExact
    int writeTimeoutMs = 180000; // one writeAll
};

class BlockingSocket {
public:
    // address: an IPv4 address in dotted form, ":" and a port 1 to 65535.
    explicit BlockingSocket(const QString& address, const SocketTimeouts& timeouts = {});
    ~BlockingSocket();
    BlockingSocket(const BlockingSocket&) = delete;
    BlockingSocket& operator=(const BlockingSocket&) = delete;

    // Tries to connect up to connectAttempts times; false when no attempt succeeded (or the address
    // is not usable).
    bool connect();
    bool isConnected() const { return m_fd >= 0; }
    // True when n bytes arrived before the read time-out; false when the time ran out, the peer
    // closed or the connection failed (the bytes read so far are in data).
    bool readExact(void* data, qint64 n);
    // True when all n bytes were handed to the system before the write time-out.
    bool writeAll(const void* data, qint64 n);
    void close();

    std::function<void()> waiting;

    // "ip:port" parts; false for an address that is no IPv4 address or a port outside 1 to 65535.
    static bool parseAddress(const QString& address, QByteArray* ip, quint16* port);

private:
    enum class Wait { Ready, TimedOut, Failed };
    Wait waitFor(short events, qint64 deadlineMs);
    void sleepUntil(qint64 deadlineMs);

    QString m_address;
    SocketTimeouts m_timeouts;
    int m_fd = -1;
};
