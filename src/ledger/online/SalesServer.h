#pragma once
// The two requests of the sales server, over a WWWconnection: the fetch of the sales records and the
// confirmation of one invoice. Texts travel as Big5.
//
//   fetch (9):   "VezAZ", id, password  ->  records of four texts (invoice, date, description, amount),
//                                           ended by an empty invoice and followed by nothing
//   confirm (7): "VezAZ", invoice as an integer  ->  one integer; -1 accepted, anything else refused

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class WWWconnection;

namespace lumora {

inline constexpr qint32 fetchSalesCommand = 9;
inline constexpr qint32 confirmInvoiceCommand = 7;
inline constexpr char salesServerGreeting[] = "VezAZ";

struct SalesRecord {
    QString invoice;
    QString date;
    QString description;
    QString amount;
};

// Sends the fetch request with the id and password already in Big5.
bool sendFetchSales(WWWconnection& connection, const QByteArray& id, const QByteArray& password);
// Receives the fetch reply and reads the whole list; nothing for a failed receive or a reply that is
// not such a list (a text cut short, no ending empty invoice, bytes after it, a text that is not Big5).
std::optional<QList<SalesRecord>> receiveSalesList(WWWconnection& connection);

enum class ConfirmReply { Accepted, Refused, NotSent };
// Sends the confirm request and reads its reply; a reply that is not one integer counts as a failed
// receive, whose -2 is a refusal.
ConfirmReply confirmInvoice(WWWconnection& connection, qint32 invoice, qint32* answer = nullptr);

} // namespace lumora
