#pragma once
// A customer or a supplier as the party screens and rules see it: one kind-neutral record over the
// two tables, and what tells the two kinds apart (tables, the documents that move the balance, the
// account category of the party's account).

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "store/PartyRecords.h"
#include "store/Types.h"

enum class PartyKind { Customer, Supplier };

struct PartyRecord : PartyFields {
    oid_t oid = 0; // 0 for a party not stored yet
    double amount = 0; // the running balance; never written by the editor
    oid_t category = 0;
    oid_t account = 0;
    double creditAmount = 0; // customers only; 0 = no limit
};

struct PartyCategory {
    oid_t oid = 0;
    QString name;
    QString initString; // the id prefix
    int count = 0;      // the number the next proposal starts from
};

// What the SQL of the party rules names for a kind.
struct PartyTables {
    const char* party;       // Customer / Supplier
    const char* category;    // CustomerCategory / SupplierCategory
    const char* document;    // Receivable / Payable: raises the balance, dated dueDate
    const char* settlement;  // Receive / Pay: lowers it when its flag is set, dated transDate
    const char* partyColumn; // customer / supplier
    const char* settledFlag; // receivable / payable
};
const PartyTables& partyTables(PartyKind kind);

// The account category of a party's account: 1 (receivable, an asset) or 2 (payable, a liability).
int partyAccountType(PartyKind kind);

// The stored party, or false when there is none with that identity.
bool readParty(PartyKind kind, oid_t oid, PartyRecord& out);
// What a posting needs of the party whose id is exactly the text (bound); none when there is none.
struct PartyFacts {
    oid_t oid = 0;
    oid_t account = 0;
    double amount = 0;
    double creditAmount = 0; // 0 for suppliers
};
std::optional<PartyFacts> findPartyById(PartyKind kind, const QString& id);
// Every party of the kind in stored order (identity order).
QVector<oid_t> partyOids(PartyKind kind);

// The leaf accounts a party of the kind may use, in code order: (identity, "code name").
struct PartyAccount {
    oid_t oid = 0;
    int code = 0;
    QString name;
    QString text() const { return QString::number(code) + QLatin1Char(' ') + name; }
};
QVector<PartyAccount> partyAccounts(PartyKind kind);
// The leaf accounts of an account category (1 assets ... 8), in code order.
QVector<PartyAccount> leafAccountsOfType(int type);
