/*
 * Builds the sales server's two requests on a caller's WWWconnection and turns the replies into
 * records or a verdict. A fetch takes two calls in order: sendFetchSales, then, once the send
 * succeeded, receiveSalesList on the same connection. confirmInvoice does both halves itself.
 */
#include "ledger/online/SalesServer.h"

#include "ledger/online/WWWconnection.h"
#include "platform/Big5Text.h"

namespace lumora {

bool sendFetchSales(WWWconnection& connection, const QByteArray& id, const QByteArray& password)
{
    // A failed send keeps its payload in the connection, so without this the next request would go
    // out with the old bytes in front.
    connection.reset();
    connection.appendText(QByteArray(salesServerGreeting));
    connection.appendText(id);
    connection.appendText(password);
    return connection.sendRequest(fetchSalesCommand);
}

std::optional<QList<SalesRecord>> receiveSalesList(WWWconnection& connection)
{
    if (!connection.receiveReply()) return std::nullopt;
    QList<SalesRecord> records;
    const auto text = [&connection](QString* out) {
        QByteArray bytes;
        if (!connection.nextText(&bytes)) return false;
        const std::optional<QString> decoded = fromBig5(bytes);
        if (!decoded) return false;
        *out = *decoded;
        return true;
    };
    for (;;) {
        SalesRecord r;
        if (!text(&r.invoice)) return std::nullopt;
        if (r.invoice.isEmpty()) break;
        if (!text(&r.date) || !text(&r.description) || !text(&r.amount)) return std::nullopt;
        records.append(r);
    }
    if (connection.unread() != 0) return std::nullopt;
    return records;
}

ConfirmReply confirmInvoice(WWWconnection& connection, qint32 invoice, qint32* answer)
{
    connection.reset();
    connection.appendText(QByteArray(salesServerGreeting));
    connection.appendInt(invoice);
    if (!connection.sendRequest(confirmInvoiceCommand)) return ConfirmReply::NotSent;
    // -2 stands unless exactly four bytes arrived, so a failed receive or a 5-byte reply ends as
    // Refused.
    qint32 reply = -2;
    if (connection.receiveReply() && connection.unread() == 4) connection.nextInt(&reply);
    if (answer) *answer = reply;
    return reply == -1 ? ConfirmReply::Accepted : ConfirmReply::Refused;
}

} // namespace lumora
