/*
 * Frames requests and replies over a blocking socket and keeps one growing buffer for each
 * direction. The append calls fill the send buffer until sendRequest writes it; receiveReply fills
 * the receive buffer, and the next calls move one read position through it. Below them writeBlock,
 * readBlock and readExact signal trouble by throwing WireFailure, which sendRequest and
 * receiveReply catch and turn into false.
 */
#include "ledger/online/WWWconnection.h"

#include "platform/BlockingSocket.h"

#include <QtEndian>
#include <cstring>

namespace {
// A reply is stored as it arrives, this many bytes at a time at most.
constexpr qint64 arrivalStep = 4096;
// An array and not a pointer, so sizeof counts the 20 characters and the zero byte: 21.
const char failureText[] = "Server disconnected.";
} // namespace

WWWconnection::WWWconnection() : m_send(new char[initialCapacity + 1]), m_receive(new char[initialCapacity + 1]) {}

WWWconnection::~WWWconnection() { reset(); }

quint32 WWWconnection::grownCapacity(quint32 capacity, quint32 used, quint32 n)
{
    // With capacity 4096 and 4000 used, 95 more bytes fit, 96 reach the capacity and double it to
    // 8192, and 5000 need 9000, which is more than twice and is taken as it is.
    const quint64 need = quint64(used) + n;
    if (need < capacity) return capacity;
    const quint64 twice = quint64(capacity) * 2;
    return quint32(twice > need ? twice : need);
}

namespace {
// Counts the n bytes as used and returns the block's start, not the place to write. Callers note
// the old end first, as an offset, because growth moves the block. The allocation comes before any
// change, so if it throws, the old block and the counts still match.
char* grow(std::unique_ptr<char[]>& block, quint32& capacity, quint32& used, quint32 n)
{
    const quint32 wanted = WWWconnection::grownCapacity(capacity, used, n);
    if (wanted != capacity) {
        std::unique_ptr<char[]> bigger(new char[size_t(wanted) + 1]);
        std::memcpy(bigger.get(), block.get(), used);
        block = std::move(bigger);
        capacity = wanted;
    }
    used += n;
    return block.get();
}
} // namespace

char* WWWconnection::extendSendBuffer(quint32 n) { return grow(m_send, m_sendCapacity, m_sendUsed, n); }

char* WWWconnection::extendReceiveBuffer(quint32 n) { return grow(m_receive, m_receiveCapacity, m_received, n); }

void WWWconnection::appendText(const QByteArray& text)
{
    const quint32 at = m_sendUsed;
    char* buffer = extendSendBuffer(quint32(text.size()) + 1);
    std::memcpy(buffer + at, text.constData(), size_t(text.size()));
    buffer[at + quint32(text.size())] = 0;
}

void WWWconnection::appendBytes(const void* data, quint32 n)
{
    const quint32 at = m_sendUsed;
    char* buffer = extendSendBuffer(n);
    std::memcpy(buffer + at, data, n);
}

void WWWconnection::appendInt(qint32 value)
{
    const qint32 wire = qToLittleEndian(value);
    appendBytes(&wire, sizeof wire);
}

void WWWconnection::reset()
{
    // Only the counts go back: the capacity stays, and so does m_received, so the last reply can
    // be read again from its start.
    m_sendUsed = 0;
    m_position = 0;
}

// ---- the socket under the frames ------------------------------------------------------------------
void WWWconnection::readExact(char* data, qint64 n)
{
    if (!sock || !sock->readExact(data, n)) throw WireFailure{};
}

void WWWconnection::writeBlock(const char* data, qint64 n)
{
    if (!sock) throw WireFailure{};
    if (n <= pieceSize) {
        if (!sock->writeAll(data, n)) throw WireFailure{};
        return;
    }
    // 70,000 bytes go as 65,536 and 4,464, each followed by an acknowledgement; exactly 65,536 go
    // in one write with none.
    for (qint64 at = 0; at < n; at += pieceSize) {
        if (!sock->writeAll(data + at, qMin(pieceSize, n - at))) throw WireFailure{};
        char ack = 0;
        readExact(&ack, 1); // its value is not examined
    }
}

// Reads n payload bytes at the end of the receive buffer, which grows with every step that arrived.
void WWWconnection::readBlock(qint64 n)
{
    const auto readArriving = [this](qint64 count) {
        char step[arrivalStep];
        while (count > 0) {
            const qint64 k = qMin(count, arrivalStep);
            readExact(step, k);
            const quint32 at = m_received;
            std::memcpy(extendReceiveBuffer(quint32(k)) + at, step, size_t(k));
            count -= k;
        }
    };
    if (n <= pieceSize) {
        readArriving(n);
        return;
    }
    for (qint64 at = 0; at < n; at += pieceSize) {
        readArriving(qMin(pieceSize, n - at));
        const char ack = 1;
        if (!sock->writeAll(&ack, 1)) throw WireFailure{};
    }
}

bool WWWconnection::sendRequest(qint32 command)
{
    try {
        const qint32 wireCommand = qToLittleEndian(command);
        writeBlock(reinterpret_cast<const char*>(&wireCommand), 4);
        if (m_sendUsed == 0) return true;
        // For a confirm request the payload is 6 bytes of greeting and 4 of invoice, so the length
        // is 10 and 18 bytes go out in all.
        const qint32 wireLength = qToLittleEndian(qint32(m_sendUsed));
        writeBlock(reinterpret_cast<const char*>(&wireLength), 4);
        writeBlock(m_send.get(), m_sendUsed);
        m_sendUsed = 0;
        return true;
    } catch (const WireFailure&) {
        return false;
    }
}

bool WWWconnection::receiveReply()
{
    m_received = 0;
    m_position = 0;
    m_replyLength = 0;
    try {
        qint32 wireLength = 0;
        readExact(reinterpret_cast<char*>(&wireLength), 4);
        m_replyLength = qFromLittleEndian(wireLength);
        if (m_replyLength < 0 || m_replyLength > replyLimit) throw WireFailure{};
        readBlock(m_replyLength);
        m_position = 0;
        return true;
    } catch (const WireFailure&) {
        storeFailureRecord();
        return false;
    }
}

void WWWconnection::storeFailureRecord()
{
    // Drops whatever part of the reply arrived. The record is 25 bytes long, so unread() is not 0
    // after a failure.
    m_received = 0;
    m_position = 0;
    const qint32 minusTwo = qToLittleEndian(qint32(-2));
    char* buffer = extendReceiveBuffer(4 + sizeof failureText);
    std::memcpy(buffer, &minusTwo, 4);
    std::memcpy(buffer + 4, failureText, sizeof failureText);
}

// ---- reading a reply --------------------------------------------------------------------------------
bool WWWconnection::nextText(QByteArray* text)
{
    const char* start = m_receive.get() + m_position;
    // The search stops at the end of the received bytes, since the buffer beyond them may hold
    // leftovers of an earlier reply.
    const void* zero = std::memchr(start, 0, unread());
    if (!zero) return false;
    const quint32 n = quint32(static_cast<const char*>(zero) - start);
    *text = QByteArray(start, n);
    m_position += n + 1;
    return true;
}

bool WWWconnection::nextBytes(void* dest, quint32 n)
{
    // A short reply leaves dest and the position untouched, and nextInt then leaves its value as
    // the caller set it.
    if (n > unread()) return false;
    std::memcpy(dest, m_receive.get() + m_position, n);
    m_position += n;
    return true;
}

bool WWWconnection::nextInt(qint32* value)
{
    qint32 wire = 0;
    if (!nextBytes(&wire, 4)) return false;
    *value = qFromLittleEndian(wire);
    return true;
}
