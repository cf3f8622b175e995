/*
 * Reads customers and suppliers from their two tables into kind-neutral records, and looks up the
 * accounts they may use. The kind picks the table names through partyTables, or the stored class
 * through readAs, which fetches by identity and hands the row to copyOut. Nothing is written here.
 */
#include "parties/PartyRecord.h"

#include "store/Store.h"

namespace {
template <class P> void copyOut(const P& p, oid_t oid, PartyRecord& r)
{
    r.oid = oid;
    static_cast<PartyFields&>(r) = p;
    r.amount = p.amount;
    r.category = p.category.getOid();
    r.account = p.account.getOid();
    // A supplier has no such field, so r.creditAmount keeps what the caller passed in; a fresh
    // record gives 0.
    if constexpr (std::is_same_v<P, Customer>) r.creditAmount = p.creditAmount;
}

template <class P> bool readAs(oid_t oid, PartyRecord& out)
{
    P p;
    // Identity 0 means no party and never reaches the store; on false, out is untouched.
    if (oid == 0 || !db.fetchRecord(P::dbDescriptor(), oid, &p)) return false;
    copyOut(p, oid, out);
    return true;
}
} // namespace

const PartyTables& partyTables(PartyKind kind)
{
    static const PartyTables customer{"Customer", "CustomerCategory", "Receivable",
                                      "Receive",  "customer",         "receivable"};
    static const PartyTables supplier{"Supplier", "SupplierCategory", "Payable", "Pay", "supplier", "payable"};
    return kind == PartyKind::Customer ? customer : supplier;
}

int partyAccountType(PartyKind kind) { return kind == PartyKind::Customer ? 1 : 2; }

std::optional<PartyFacts> findPartyById(PartyKind kind, const QString& id)
{
    const bool customer = kind == PartyKind::Customer;
    // Ids may be duplicated in older data, so the lowest oid wins. Table names can't be bound and
    // are spliced in; suppliers select a literal 0 as their credit amount.
    dbStatement st(QStringLiteral("SELECT oid, account, amount, %1 FROM %2 WHERE id = ?1 ORDER BY oid LIMIT 1")
                       .arg(QLatin1String(customer ? "creditAmount" : "0"), QLatin1String(partyTables(kind).party)));
    st.bind(1, id);
    if (!st.next()) return std::nullopt;
    return PartyFacts{oid_t(st.integer(0)), st.isNull(1) ? 0 : oid_t(st.integer(1)), st.real(2), st.real(3)};
}

bool readParty(PartyKind kind, oid_t oid, PartyRecord& out)
{
    return kind == PartyKind::Customer ? readAs<Customer>(oid, out) : readAs<Supplier>(oid, out);
}

QVector<oid_t> partyOids(PartyKind kind)
{
    dbStatement st(QStringLiteral("SELECT oid FROM %1 ORDER BY oid").arg(QLatin1String(partyTables(kind).party)));
    QVector<oid_t> out;
    while (st.next()) out << oid_t(st.integer(0));
    return out;
}

QVector<PartyAccount> partyAccounts(PartyKind kind) { return leafAccountsOfType(partyAccountType(kind)); }

QVector<PartyAccount> leafAccountsOfType(int type)
{
    dbQuery q;
    q = "type=", int4(type), "and length(childs)=0 order by accCode";
    dbCursor<AccCat> c;
    QVector<PartyAccount> out;
    // A select that finds nothing gives an empty list.
    for (AccCat* a = c.select(q) ? c.first() : nullptr; a; a = c.next())
        out.append({c.currentOid(), a->accCode, a->chinese});
    return out;
}
