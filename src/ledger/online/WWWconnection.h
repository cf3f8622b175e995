#pragma once
// The client side of the sales server's wire, without widgets: one request built in the send buffer
// and sent, one reply received into the receive buffer and read front to back.
//
// On the wire every integer is a signed 32-bit little-endian number and a text is its bytes and one
// zero byte. A request is the command, then, only when the payload is not empty, its length and the
// payload; a reply is a length and the payload. A payload over 65,536 bytes travels in pieces of
// 65,536 bytes (the last the remainder); after each piece the receiver sends one byte 1, which the
// sender reads before it goes on. Command and length are never split or acknowledged.
//
// A reply's announced length is never trusted: a length below 0 or above replyLimit fails the receive
// before anything is allocated, and below it the receive buffer grows with the bytes that arrive.
// Every read of a reply stays inside the bytes received. A failed receive leaves the failure record in
// the receive buffer: the integer -2, then "Server disconnected." and its zero byte, so a caller that
// reads an integer reply reads -2.
//
// The socket is the caller's: it sets it, and deletes it after the last request; the connection
// never deletes it. Payloads travel in clear.

#include <QByteArray>
#include <memory>

class BlockingSocket;

class WWWconnection {
public:
    static constexpr quint32 initialCapacity = 4096;
    static constexpr qint64 pieceSize = 65536;
    static constexpr qint32 replyLimit = 64 * 1024 * 1024;

    WWWconnection();
    ~WWWconnection();
    WWWconnection(const WWWconnection&) = delete;
    WWWconnection& operator=(const WWWconnection&) = delete;

    BlockingSocket* sock = nullptr;

    // Adds the text's bytes and a zero byte to the request being built.
    void appendText(const QByteArray& text);
    void appendBytes(const void* data, quint32 n);
    // appendBytes of a 32-bit integer in the wire's order.
    void appendInt(qint32 value);

    // Sends the command and the payload built so far; true when every write (and every piece's
    // acknowledgement) went through, and the payload is then emptied. False keeps the payload.
    bool sendRequest(qint32 command);
    // Reads one reply; false after storing the failure record.
    bool receiveReply();

    // The zero-terminated text at the read position (without its zero byte), the position moved past
    // it; false when the reply holds no zero byte before its end.
    bool nextText(QByteArray* text);
    // n bytes from the read position; false when fewer are left.
    bool nextBytes(void* dest, quint32 n);
    bool nextInt(qint32* value);
    // Bytes of the reply not read yet.
    quint32 unread() const { return m_received - m_position; }

    // Empties the request being built and rewinds the reply.
    void reset();

    quint32 sendCapacity() const { return m_sendCapacity; }
    quint32 sendUsed() const { return m_sendUsed; }
    quint32 receiveCapacity() const { return m_receiveCapacity; }
    qint32 replyLength() const { return m_replyLength; }

    // The growth rule of both buffers: adding n bytes to `used` of `capacity` needs a new capacity
    // when used + n reaches it: twice the old one, or used + n when that is not more.
    static quint32 grownCapacity(quint32 capacity, quint32 used, quint32 n);

private:
    struct WireFailure {};
    char* extendSendBuffer(quint32 n);
    char* extendReceiveBuffer(quint32 n);
    void writeBlock(const char* data, qint64 n);
    void readBlock(qint64 n);
    void readExact(char* data, qint64 n);
    void storeFailureRecord();

    std::unique_ptr<char[]> m_send;
    quint32 m_sendCapacity = initialCapacity;
    quint32 m_sendUsed = 0;
    std::unique_ptr<char[]> m_receive;
    quint32 m_receiveCapacity = initialCapacity;
    quint32 m_received = 0; // bytes of the last reply in the buffer
    quint32 m_position = 0; // read position
    qint32 m_replyLength = 0;
};
