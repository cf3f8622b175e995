#pragma once
// A sales server for tests: listens on 127.0.0.1 at a port the system picks and serves each
// connection on a thread of its own with blocking sockets, so the client under test may block its
// caller. It speaks the wire byte for byte (pieces and acknowledgements included), records what it
// received, and runs a script per connection that may misbehave. A peer that stalls waits until the
// server is stopped (at the latest when it is destroyed), never for ever.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

class QTcpSocket;

// One connection, seen from the server's side. Every read waits at most waitMs.
class FakePeer {
public:
    FakePeer(QTcpSocket* socket, std::atomic<bool>& stop) : m_socket(socket), m_stop(stop) {}

    bool readExact(char* data, qint64 n, int waitMs = 5000);
    bool readInt(qint32* value, int waitMs = 5000);
    // A request payload of n bytes, acknowledging every piece when n is over 65,536.
    bool readPayload(qint64 n, QByteArray* payload);
    // True when no byte arrives within waitMs.
    bool quiet(int waitMs);
    void writeRaw(const QByteArray& bytes);
    void writeInt(qint32 value);
    // A reply: the length, then the payload, in acknowledged pieces when it is over 65,536 bytes
    // (the acknowledgement bytes read are recorded); false when an acknowledgement did not come.
    bool writeReply(const QByteArray& payload, bool readAcks = true);
    void close();
    // No bytes, no close, until the server stops.
    void stall();

    QByteArray acksSent;     // the acknowledgement bytes this side wrote
    QByteArray acksReceived; // the acknowledgement bytes this side read

private:
    QTcpSocket* m_socket;
    std::atomic<bool>& m_stop;
};

struct FakeRequest {
    qint32 command = 0;
    QByteArray payload;
};

class FakeSalesServer {
public:
    using Script = std::function<void(FakePeer& peer, FakeSalesServer& server)>;
    explicit FakeSalesServer(Script script);
    ~FakeSalesServer();

    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:") + QString::number(m_port); }

    // Reads one request (command, length, payload) and records it; false when the client went away.
    bool readRequest(FakePeer& peer, FakeRequest* request = nullptr);

    QList<FakeRequest> requests() const;
    QByteArray acksSent() const;
    QByteArray acksReceived() const;
    void stop();
    // Stops and waits for the serving thread: what it recorded is complete afterwards.
    void finish();

    // A port on 127.0.0.1 where nobody listens.
    static quint16 unusedPort();

private:
    void serve();
    Script m_script;
    std::atomic<bool> m_stop{false};
    std::atomic<quint16> m_port{0};
    std::thread m_thread;
    mutable QMutex m_mutex;
    QList<FakeRequest> m_requests;
    QByteArray m_acksSent;
    QByteArray m_acksReceived;
};

// ---- the usual sales server ---------------------------------------------------------------------
struct FakeSale {
    QString invoice;
    QString date;
    QString description;
    QString amount;
};

// How the usual server misbehaves.
enum class FetchFault {
    None,
    ShortLength,     // the length announces fewer bytes than follow
    LongLength,      // the length announces more bytes than follow (then the connection closes)
    MinusOne,        // length -1
    HugeLength,      // length 2,147,483,647, a few bytes, close
    CloseMidPayload, // half the payload, then close
    Garbage,         // bytes that are no list
    NoZero,          // the last text without its zero byte
    NoEnd,           // records without the ending empty invoice
    Stall,           // no reply at all, the connection open
    CloseAtOnce,     // the connection closed without a reply
};
enum class ConfirmFault { None, CloseBeforeReply, StallReply, WrongSize };

struct FakeSalesOptions {
    QList<FakeSale> sales;
    FetchFault fetchFault = FetchFault::None;
    QList<qint32> refused; // invoices answered 0
    ConfirmFault confirmFault = ConfirmFault::None;
    qint32 confirmFaultAt = 0; // the invoice whose confirm misbehaves (0: every)
};

// The fetch reply's payload of the sales (Big5 texts, ended by an empty invoice).
QByteArray salesPayload(const QList<FakeSale>& sales);
FakeSalesServer::Script salesServerScript(FakeSalesOptions options);
