/*
 * Accepts one client at a time on a thread started by the constructor, hands each connection to
 * the script as a FakePeer, and keeps what was received for the test to read. In FakePeer,
 * readExact carries the counted reads and writeRaw the writes. A script calls readRequest, which
 * records under the mutex at once, while the acknowledgement bytes join the server's totals only
 * after the script returns. A test therefore calls finish() before it compares records.
 * salesServerScript is the ready-made script: one list request, then confirmations until the
 * client leaves.
 */
#include "FakeSalesServer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <future>

namespace {
// The limit is inclusive: 65,536 bytes travel whole and unacknowledged, 65,537 travel as pieces of
// 65,536 and 1 with two acknowledgements.
constexpr qint64 piece = 65536;

// Little-endian whatever the host: 1001 (0x3E9) becomes E9 03 00 00.
QByteArray intBytes(qint32 v)
{
    const qint32 le = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&le), 4);
}
} // namespace

// ---- FakePeer ---------------------------------------------------------------------------------------
bool FakePeer::readExact(char* data, qint64 n, int waitMs)
{
    QElapsedTimer t;
    t.start();
    while (n > 0) {
        // Waiting bytes are taken before the state is looked at, so what a client sent just before
        // closing is still read. The 20 ms slices let a stop be noticed soon.
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(20)) {
            if (m_socket->state() != QAbstractSocket::ConnectedState || t.elapsed() > waitMs || m_stop) return false;
            continue;
        }
        // A read may give fewer bytes than asked; the pointer and the remainder move on by what
        // came.
        const qint64 got = m_socket->read(data, n);
        if (got < 0) return false;
        data += got;
        n -= got;
    }
    return true;
}

bool FakePeer::readInt(qint32* value, int waitMs)
{
    qint32 le = 0;
    if (!readExact(reinterpret_cast<char*>(&le), 4, waitMs)) return false;
    *value = qFromLittleEndian(le);
    return true;
}

bool FakePeer::readPayload(qint64 n, QByteArray* payload)
{
    payload->resize(n);
    if (n <= piece) return readExact(payload->data(), n);
    for (qint64 at = 0; at < n; at += piece) {
        // The acknowledgement goes out only after its piece is complete, the short last one
        // included: 70,000 bytes are read as 65,536 and 4,464, with two acknowledgements.
        if (!readExact(payload->data() + at, qMin(piece, n - at))) return false;
        writeRaw(QByteArray(1, '\1'));
        acksSent.append('\1');
    }
    return true;
}

bool FakePeer::quiet(int waitMs)
{
    if (m_socket->bytesAvailable() > 0) return false;
    // A connection that closes without sending also counts as quiet, possibly before waitMs is
    // over.
    return !m_socket->waitForReadyRead(waitMs) && m_socket->bytesAvailable() == 0;
}

void FakePeer::writeRaw(const QByteArray& bytes)
{
    m_socket->write(bytes);
    // write() only queues, and no event loop runs here to send the bytes. A lost connection ends
    // the loop without a report; the next read shows it.
    while (m_socket->bytesToWrite() > 0 && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->waitForBytesWritten(50);
}

void FakePeer::writeInt(qint32 value) { writeRaw(intBytes(value)); }

bool FakePeer::writeReply(const QByteArray& payload, bool readAcks)
{
    writeInt(qint32(payload.size()));
    if (payload.size() <= piece) {
        writeRaw(payload);
        return true;
    }
    for (qint64 at = 0; at < payload.size(); at += piece) {
        writeRaw(payload.mid(at, qMin(piece, payload.size() - at)));
        // Without readAcks the pieces follow one another and false is never returned.
        if (!readAcks) continue;
        char ack = 0;
        if (!readExact(&ack, 1)) return false;
        acksReceived.append(ack);
    }
    return true;
}

void FakePeer::close()
{
    m_socket->disconnectFromHost();
    // The state is asked first because a socket with nothing left to send may already be
    // disconnected, and then there is nothing to wait for.
    if (m_socket->state() != QAbstractSocket::UnconnectedState) m_socket->waitForDisconnected(1000);
}

void FakePeer::stall()
{
    while (!m_stop) QThread::msleep(10);
}

// ---- FakeSalesServer --------------------------------------------------------------------------------
FakeSalesServer::FakeSalesServer(Script script) : m_script(std::move(script))
{
    // The listening socket is created on the thread that uses it, so the port comes back through a
    // promise. The constructor waits for it, and port() is valid once the object exists.
    std::promise<quint16> listening;
    std::future<quint16> port = listening.get_future();
    m_thread = std::thread([this, &listening] {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        listening.set_value(server.serverPort());
        while (!m_stop) {
            if (!server.waitForNewConnection(20)) continue;
            QTcpSocket* socket = server.nextPendingConnection();
            FakePeer peer(socket, m_stop);
            m_script(peer, *this);
            {
                // The test's thread may be reading these totals meanwhile.
                QMutexLocker lock(&m_mutex);
                m_acksSent += peer.acksSent;
                m_acksReceived += peer.acksReceived;
            }
            peer.close();
            delete socket;
        }
    });
    m_port = port.get();
}

FakeSalesServer::~FakeSalesServer() { finish(); }

void FakeSalesServer::finish()
{
    // Stopping comes before joining, or a stalled script would hold the join for ever. A second
    // call, such as the destructor's, finds nothing to join.
    stop();
    if (m_thread.joinable()) m_thread.join();
}

void FakeSalesServer::stop() { m_stop = true; }

bool FakeSalesServer::readRequest(FakePeer& peer, FakeRequest* out)
{
    FakeRequest r;
    qint32 length = 0;
    // The order of the tests is the wire order, and a negative length is refused before the
    // payload is sized. A request cut short is not recorded.
    if (!peer.readInt(&r.command) || !peer.readInt(&length) || length < 0 || !peer.readPayload(length, &r.payload))
        return false;
    QMutexLocker lock(&m_mutex);
    m_requests.append(r);
    if (out) *out = r;
    return true;
}

QList<FakeRequest> FakeSalesServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QByteArray FakeSalesServer::acksSent() const
{
    QMutexLocker lock(&m_mutex);
    return m_acksSent;
}

QByteArray FakeSalesServer::acksReceived() const
{
    QMutexLocker lock(&m_mutex);
    return m_acksReceived;
}

quint16 FakeSalesServer::unusedPort()
{
    // Port 0 makes the system choose a free port; closing the probe leaves it without a listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// ---- the usual server -------------------------------------------------------------------------------
QByteArray salesPayload(const QList<FakeSale>& sales)
{
    QStringEncoder big5("Big5");
    QByteArray out;
    const auto text = [&](const QString& s) {
        out += QByteArray(big5(s));
        out += '\0';
    };
    for (const FakeSale& s : sales) {
        text(s.invoice);
        text(s.date);
        text(s.description);
        text(s.amount);
    }
    // An empty invoice is just its zero byte. The sale 1001, 2024/03/05, sale, 100 takes 5 + 11 +
    // 5 + 4 = 25 bytes, 26 with this one; no sales give a single byte.
    out += '\0';
    return out;
}

FakeSalesServer::Script salesServerScript(FakeSalesOptions o)
{
    return [o](FakePeer& peer, FakeSalesServer& server) {
        if (!server.readRequest(peer)) return;
        const QByteArray payload = salesPayload(o.sales);
        // Cases that break go on to the confirmations; cases that return end the script, and the
        // server then closes the connection.
        switch (o.fetchFault) {
        case FetchFault::None: peer.writeReply(payload); break;
        case FetchFault::ShortLength:
            peer.writeInt(qint32(payload.size() - 3));
            peer.writeRaw(payload);
            break;
        case FetchFault::LongLength:
            peer.writeInt(qint32(payload.size() + 10));
            peer.writeRaw(payload);
            return;
        case FetchFault::MinusOne:
            peer.writeInt(-1);
            peer.writeRaw(payload);
            return;
        case FetchFault::HugeLength:
            peer.writeInt(2147483647);
            peer.writeRaw(payload);
            return;
        case FetchFault::CloseMidPayload:
            peer.writeInt(qint32(payload.size()));
            peer.writeRaw(payload.left(payload.size() / 2));
            return;
        case FetchFault::Garbage: peer.writeRaw(QByteArray("\x07\x00\x00\x00garbage\xff\xfe", 15)); return;
        // NoZero drops the ending zero and the last text's own, NoEnd only the ending one.
        // writeReply announces the shortened size, so the length is right and only the content is
        // at fault.
        case FetchFault::NoZero: peer.writeReply(payload.left(payload.size() - 2)); break;
        case FetchFault::NoEnd: peer.writeReply(payload.left(payload.size() - 1)); break;
        case FetchFault::Stall: peer.stall(); return;
        case FetchFault::CloseAtOnce: return;
        }
        for (;;) {
            FakeRequest confirm;
            if (!server.readRequest(peer, &confirm)) return;
            // The invoice is the last four bytes of the payload, whatever stands before it.
            const qint32 invoice = qFromLittleEndian<qint32>(confirm.payload.constData() + confirm.payload.size() - 4);
            if (o.confirmFault != ConfirmFault::None && (o.confirmFaultAt == 0 || o.confirmFaultAt == invoice)) {
                if (o.confirmFault == ConfirmFault::CloseBeforeReply) return;
                if (o.confirmFault == ConfirmFault::StallReply) return peer.stall();
                peer.writeReply(QByteArray(8, '\xff')); // WrongSize: two integers of -1
                continue;
            }
            // 0 refuses the invoice, -1 accepts it.
            peer.writeReply(intBytes(o.refused.contains(invoice) ? 0 : -1));
        }
    };
}
