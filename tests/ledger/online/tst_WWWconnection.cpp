// The sales server's wire against a real peer on 127.0.0.1: frames, pieces and acknowledgements
// both ways, the growth rule, the failure record and replies that lie about their length.
#include <QTest>
#include <QtEndian>
#include <memory>

#include "FakeSalesServer.h"
#include "ledger/online/SalesServer.h"
#include "ledger/online/WWWconnection.h"
#include "platform/BlockingSocket.h"

namespace {
// A read gives up after one second, which keeps the failing cases short while leaving room for the
// 200 ms of silence that some scripts listen for before they reply.
SocketTimeouts quick()
{
    return {.connectAttempts = 2,
            .retryIntervalMs = 20,
            .connectTimeoutMs = 2000,
            .readTimeoutMs = 1000,
            .writeTimeoutMs = 1000};
}

// The connection only borrows the socket through a raw pointer. Members are destroyed in reverse
// order, so the socket, declared first, outlives the connection.
struct Client {
    BlockingSocket socket;
    WWWconnection connection;
    explicit Client(const QString& address) : socket(address, quick())
    {
        // The result is not checked here; a test that needs to know asks socket.isConnected().
        socket.connect();
        connection.sock = &socket;
    }
    // Takes the borrowed pointer back before either member is destroyed.
    ~Client() { connection.sock = nullptr; }
};

QByteArray pattern(qint64 n)
{
    QByteArray out(n, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes, so every 65,536-byte piece would look alike. Adding i /
    // 65536 shifts each piece by one: byte 0 is 0 and byte 65536 is 1. Lost, repeated or swapped
    // pieces therefore show up in the comparison.
    for (qint64 i = 0; i < n; ++i) out[i] = char((i * 7 + i / 65536) & 0xff);
    return out;
}
} // namespace

class tst_WWWconnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyPayloadSendsTheCommandAlone();
    void payloadsTravelInAcknowledgedPieces_data();
    void payloadsTravelInAcknowledgedPieces();
    void wireExamples();
    void growthRule();
    void stalledReplyLeavesTheFailureRecord();
    void lyingLengthsAllocateOnlyWhatArrived_data();
    void lyingLengthsAllocateOnlyWhatArrived();
    void missingAcknowledgementFailsTheSend();
    void nobodyListening();
};

void tst_WWWconnection::emptyPayloadSendsTheCommandAlone()
{
    // Owned jointly with the server's script, so the values outlive the block below and are read
    // only after server and client are gone.
    auto seen = std::make_shared<std::pair<qint32, bool>>(0, false);
    {
        FakeSalesServer server([seen](FakePeer& peer, FakeSalesServer&) {
            peer.readInt(&seen->first);
            seen->second = peer.quiet(200); // no length follows the command
            peer.writeReply(QByteArray());
        });
        Client client(server.address());
        QVERIFY(client.socket.isConnected());
        QVERIFY(client.connection.sendRequest(9));
        QVERIFY(client.connection.receiveReply());
        // A reply of length 0 counts as received: receiveReply succeeds and there is simply
        // nothing to read.
        QCOMPARE(client.connection.replyLength(), 0);
        QCOMPARE(client.connection.unread(), 0u);
    }
    QCOMPARE(seen->first, 9);
    QVERIFY(seen->second);
}

void tst_WWWconnection::payloadsTravelInAcknowledgedPieces_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pieces"); // acknowledged pieces
    // 65,536 bytes is the largest payload sent without acknowledgements. One byte more gives
    // pieces of 65,536 and 1, and 200,000 gives three full pieces, 196,608 bytes, plus one of
    // 3,392. The last piece is acknowledged too.
    QTest::newRow("65,536 in one write") << 65536 << 0;
    QTest::newRow("65,537 in two pieces") << 65537 << 2;
    QTest::newRow("200,000 in four pieces") << 200000 << 4;
}

void tst_WWWconnection::payloadsTravelInAcknowledgedPieces()
{
    QFETCH(int, size);
    QFETCH(int, pieces);
    const QByteArray bytes = pattern(size);
    auto noAckAfterSmallReply = std::make_shared<bool>(false);
    QList<FakeRequest> requests;
    // Copies are taken because the server that records these bytes ends with the inner block.
    QByteArray acksSent, acksReceived;
    {
        FakeSalesServer server([noAckAfterSmallReply](FakePeer& peer, FakeSalesServer& s) {
            FakeRequest r;
            if (!s.readRequest(peer, &r)) return;
            peer.writeReply(r.payload); // the same bytes back
            // The client must not acknowledge a reply that fits in one piece; such a byte would
            // arrive during this pause.
            if (r.payload.size() <= 65536) *noAckAfterSmallReply = peer.quiet(200);
        });
        Client client(server.address());
        client.connection.appendBytes(bytes.constData(), quint32(bytes.size()));
        QVERIFY(client.connection.sendRequest(7));
        // A successful send empties the send buffer, so the next request starts clean.
        QCOMPARE(client.connection.sendUsed(), 0u);
        // Unread acknowledgements would be read here as the reply's length.
        QVERIFY(client.connection.receiveReply());
        QCOMPARE(client.connection.replyLength(), size);
        QByteArray back(size, Qt::Uninitialized);
        QVERIFY(client.connection.nextBytes(back.data(), quint32(size)));
        QVERIFY(back == bytes);
        // The whole reply has been read, so asking for even one more byte must fail.
        QVERIFY(!client.connection.nextBytes(back.data(), 1));
        // The client hangs up first, then the server is finished, and only then are its records
        // copied.
        client.socket.close();
        server.finish();
        requests = server.requests();
        acksSent = server.acksSent();
        acksReceived = server.acksReceived();
    }
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].command, 7);
    QVERIFY(requests[0].payload == bytes);
    // Each acknowledgement is a single byte of value 1, one per piece in both directions.
    QCOMPARE(acksSent, QByteArray(pieces, '\1'));
    QCOMPARE(acksReceived, QByteArray(pieces, '\1'));
    if (pieces == 0) QVERIFY(*noAckAfterSmallReply);
}

void tst_WWWconnection::wireExamples()
{
    auto raw = std::make_shared<QByteArray>();
    {
        FakeSalesServer server([raw](FakePeer& peer, FakeSalesServer&) {
            // Command, length and payload. The payload is "VezAZ", "ID" and "PW", each with its
            // closing zero: 6 + 3 + 3 = 12 bytes.
            QByteArray fetch(4 + 4 + 12, Qt::Uninitialized);
            if (!peer.readExact(fetch.data(), fetch.size())) return;
            // The first four bytes are the length, 1 with the lowest byte first, followed by that
            // one zero byte.
            peer.writeRaw(QByteArray::fromHex("0100000000")); // a list without records
            // Again 8 bytes of command and length, then 10 of payload: "VezAZ" with its zero and
            // the four-byte invoice number.
            QByteArray confirm(18, Qt::Uninitialized);
            if (!peer.readExact(confirm.data(), confirm.size())) return;
            *raw = fetch + confirm;
            // Length 4, then the number -1, which confirmInvoice passes on through answer.
            peer.writeRaw(QByteArray::fromHex("04000000FFFFFFFF")); // accepted
        });
        Client client(server.address());
        QVERIFY(lumora::sendFetchSales(client.connection, "ID", "PW"));
        const auto list = lumora::receiveSalesList(client.connection);
        QVERIFY(list);
        QVERIFY(list->isEmpty());
        qint32 answer = 0;
        QCOMPARE(lumora::confirmInvoice(client.connection, 1001, &answer), lumora::ConfirmReply::Accepted);
        QCOMPARE(answer, -1);
    }
    // The numbers go out lowest byte first: 1001 is 0x3E9 and appears as e9 03 00 00. The fetch is
    // command 9 with length 0c, or 12, and the confirmation is command 7 with length 0a, or 10.
    QCOMPARE(raw->toHex(' '), QByteArray("09 00 00 00 0c 00 00 00 56 65 7a 41 5a 00 49 44 00 50 57 00 "
                                         "07 00 00 00 0a 00 00 00 56 65 7a 41 5a 00 e9 03 00 00"));
}

void tst_WWWconnection::growthRule()
{
    // The capacity is doubled when that is enough and otherwise set to the size needed. 5000 fits
    // in 2 × 4096 = 8192, but 10000 does not and gives exactly 10000.
    QCOMPARE(WWWconnection::grownCapacity(4096, 0, 5000), 8192u);
    QCOMPARE(WWWconnection::grownCapacity(4096, 0, 10000), 10000u);
    QCOMPARE(WWWconnection::grownCapacity(4096, 0, 4095), 4096u);
    QCOMPARE(WWWconnection::grownCapacity(4096, 0, 4096), 8192u); // reaching the capacity grows it

    WWWconnection a;
    QCOMPARE(a.sendCapacity(), 4096u);
    const QByteArray five(5000, 'x');
    a.appendBytes(five.constData(), 5000);
    QCOMPARE(a.sendCapacity(), 8192u);
    a.appendText("VezAZ");
    // Text is stored with its closing zero, so "VezAZ" adds 6 bytes to the 5000.
    QCOMPARE(a.sendUsed(), 5006u);
    WWWconnection b;
    const QByteArray ten(10000, 'y');
    b.appendBytes(ten.constData(), 10000);
    QCOMPARE(b.sendCapacity(), 10000u);
    b.reset();
    QCOMPARE(b.sendUsed(), 0u);
}

void tst_WWWconnection::stalledReplyLeavesTheFailureRecord()
{
    FakeSalesServer server([](FakePeer& peer, FakeSalesServer& s) {
        if (s.readRequest(peer)) peer.stall();
    });
    Client client(server.address());
    client.connection.appendText("VezAZ");
    QVERIFY(client.connection.sendRequest(9));
    // Returns only when the read limit runs out, as the server keeps silent after taking the
    // request.
    QVERIFY(!client.connection.receiveReply());
    qint32 value = 0;
    // After a failure the receive side holds a record that is read like an ordinary reply: the
    // number -2, then a text, then nothing more.
    QVERIFY(client.connection.nextInt(&value));
    QCOMPARE(value, -2);
    QByteArray text;
    QVERIFY(client.connection.nextText(&text));
    QCOMPARE(text, QByteArray("Server disconnected."));
    QCOMPARE(client.connection.unread(), 0u);
}

void tst_WWWconnection::lyingLengthsAllocateOnlyWhatArrived_data()
{
    QTest::addColumn<qint32>("length");
    QTest::addColumn<int>("sent");
    // In every row the reply must fail. The lengths range from a negative number and the largest
    // 32-bit value to a plausible 60,000 of which only 3,000 bytes arrive.
    QTest::newRow("-1") << -1 << 100;
    QTest::newRow("2,147,483,647") << 2147483647 << 100;
    QTest::newRow("above the bound") << WWWconnection::replyLimit + 1 << 100;
    QTest::newRow("50 MB announced, 100 bytes sent") << 50 * 1000 * 1000 << 100;
    QTest::newRow("60,000 announced, 3,000 sent") << 60000 << 3000;
}

void tst_WWWconnection::lyingLengthsAllocateOnlyWhatArrived()
{
    QFETCH(qint32, length);
    QFETCH(int, sent);
    FakeSalesServer server([length, sent](FakePeer& peer, FakeSalesServer& s) {
        if (!s.readRequest(peer)) return;
        peer.writeInt(length);
        peer.writeRaw(QByteArray(sent, 'a'));
    });
    Client client(server.address());
    client.connection.appendText("VezAZ");
    QVERIFY(client.connection.sendRequest(9));
    QVERIFY(!client.connection.receiveReply());
    // The announced length alone must not enlarge the buffer: after 50 MB announced and 100 bytes
    // sent it still has its initial size.
    QCOMPARE(client.connection.receiveCapacity(), WWWconnection::initialCapacity);
    qint32 value = 0;
    QVERIFY(client.connection.nextInt(&value));
    // The same failure code as after a stalled reply, so callers need not tell the two apart.
    QCOMPARE(value, -2);
}

void tst_WWWconnection::missingAcknowledgementFailsTheSend()
{
    FakeSalesServer server([](FakePeer& peer, FakeSalesServer&) {
        // Eight bytes of command and length, then the first full piece. Of the 70,000 bytes 4,464
        // remain, which the client may send only after an acknowledgement.
        QByteArray head(8 + 65536, Qt::Uninitialized);
        if (peer.readExact(head.data(), head.size())) peer.stall(); // the first piece, never acknowledged
    });
    Client client(server.address());
    const QByteArray bytes = pattern(70000);
    client.connection.appendBytes(bytes.constData(), quint32(bytes.size()));
    // Fails when the wait for the acknowledgement times out. Unlike a successful send, it does not
    // empty the buffer.
    QVERIFY(!client.connection.sendRequest(9));
    QCOMPARE(client.connection.sendUsed(), 70000u); // the payload is kept
}

void tst_WWWconnection::nobodyListening()
{
    BlockingSocket socket(QStringLiteral("127.0.0.1:") + QString::number(FakeSalesServer::unusedPort()), quick());
    QVERIFY(!socket.connect());
    QVERIFY(!socket.isConnected());
    WWWconnection connection;
    connection.sock = &socket;
    // A socket is assigned but not connected; sending and receiving must then report failure by
    // returning false.
    QVERIFY(!connection.sendRequest(9));
    QVERIFY(!connection.receiveReply());
    // Done by hand because no Client owns the pair here.
    connection.sock = nullptr;
    // A port of 0, one above 65535, one with a letter, a name in place of a numeric address, and
    // no port at all. Each must make connect return false, and the address is printed if one does
    // not.
    for (const char* bad : {"127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:80a", "host:80", "127.0.0.1"})
        QVERIFY2(!BlockingSocket(QString::fromLatin1(bad), quick()).connect(), bad);
}

// Only sockets are used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(tst_WWWconnection)
#include "tst_WWWconnection.moc"
