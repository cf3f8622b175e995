/*
 * Stores, changes and deletes parties through the Customer or Supplier class that m_kind selects.
 * Checks come before the write they guard, and a refusal is answered with an outcome or a negative
 * number. The editor's fields pass through copyIn, which leaves the balance alone. Inserts run in
 * a savepoint that undoes its work unless it is released.
 */
#include "parties/PartyRules.h"

#include "parties/PartyCategories.h"
#include "store/Store.h"

namespace {
// The fields the editor writes: everything but the balance (and the supplier's cheque text).
template <class P> void copyIn(const PartyRecord& r, P& p)
{
    static_cast<PartyFields&>(p) = r;
    p.category = decltype(p.category)(r.category);
    p.account = dbReference<AccCat>(r.account);
    if constexpr (std::is_same_v<P, Customer>) p.creditAmount = r.creditAmount;
}

template <class P> oid_t insertAs(const PartyRecord& r)
{
    P p;
    copyIn(r, p);
    // A new party starts at 0 even when the record passed in carries an amount.
    p.amount = 0;
    return insert(p).getOid();
}

template <class P> bool updateAs(oid_t oid, const PartyRecord& r)
{
    P p;
    // The stored row is read first so that what copyIn leaves alone, such as amount, is written
    // back unchanged.
    if (!db.fetchRecord(P::dbDescriptor(), oid, &p)) return false;
    copyIn(r, p);
    db.updateRecord(P::dbDescriptor(), oid, &p);
    return true;
}

bool referenced(const char* table, const char* column, oid_t oid)
{
    dbStatement st(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 LIMIT 1").arg(QLatin1String(table), QLatin1String(column)));
    st.bind(1, qint64(oid));
    return st.next();
}
} // namespace

bool PartyRules::idTaken(const QString& id, oid_t except) const
{
    dbStatement st(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?1 AND oid <> ?2 LIMIT 1")
                       .arg(QLatin1String(partyTables(m_kind).party)));
    st.bind(1, id).bind(2, qint64(except));
    return st.next();
}

PartyRules::Outcome PartyRules::insert(const PartyRecord& party, oid_t* stored)
{
    // The party and its category's counter stand or fall together: leaving before the release
    // undoes both.
    dbSavepoint sp;
    if (idTaken(party.id)) return Outcome::DuplicateId;
    const oid_t oid = m_kind == PartyKind::Customer ? insertAs<Customer>(party) : insertAs<Supplier>(party);
    PartyCategories(m_kind).advance(party.category);
    sp.release();
    if (stored) *stored = oid;
    return Outcome::Done;
}

int PartyRules::insertImported(const QVector<PartyRecord>& parties, const std::function<bool(int, int)>& progress)
{
    dbSavepoint sp;
    for (qsizetype i = 0; i < parties.size(); ++i) {
        const PartyRecord& p = parties[i];
        if (progress && !progress(int(i), int(parties.size()))) return -2;
        // Rows already inserted in this run are seen too: for ids A, B, A the third finds the
        // first, -1 is returned and both rows are undone.
        if (idTaken(p.id)) return -1;
        if (m_kind == PartyKind::Customer)
            insertAs<Customer>(p);
        else
            insertAs<Supplier>(p);
    }
    sp.release();
    return int(parties.size());
}

PartyRules::Outcome PartyRules::update(oid_t oid, const PartyRecord& party)
{
    PartyRecord before;
    if (!readParty(m_kind, oid, before)) return Outcome::Missing;
    // An unchanged id isn't checked, so a party that shares its id with another in older data can
    // still be edited.
    if (party.id != before.id && idTaken(party.id, oid)) return Outcome::DuplicateId;
    if (m_kind == PartyKind::Customer)
        updateAs<Customer>(oid, party);
    else
        updateAs<Supplier>(oid, party);
    return Outcome::Done;
}

PartyRules::Outcome PartyRules::remove(oid_t oid)
{
    const PartyTables& t = partyTables(m_kind);
    PartyRecord stored;
    if (!readParty(m_kind, oid, stored)) return Outcome::Missing;
    if (referenced(t.document, t.partyColumn, oid)) return Outcome::HasDocuments;
    if (referenced(t.settlement, t.partyColumn, oid)) return Outcome::HasSettlements;
    db.removeRecord(m_kind == PartyKind::Customer ? Customer::dbDescriptor() : Supplier::dbDescriptor(), oid);
    return Outcome::Done;
}
