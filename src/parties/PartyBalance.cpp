/*
 * Works out party balances backwards from the stored running amount, undoing in SQL whatever is
 * stamped after the asked moment. One shared SELECT serves single-party, whole-table and filtered
 * queries; the callers append their own WHERE and ORDER BY and read the balance from column 6.
 * Parameter ?1 is the stamp in every query, whereas the meaning of ?2 depends on the caller. Each
 * balance is rounded to the ledger's decimals as it is read.
 */
#include "parties/PartyBalance.h"

#include "core/Amounts.h"
#include "store/Store.h"

namespace {
// The balance as at ?1 (the end of the day's stamp) of the rows of `p`, with the category's name.
QString selectText(const PartyTables& t, bool oneParty = false)
{
    // One party (?2): its documents alone are read. The sums group by "+party" so that the date
    // index finds the few rows after the stamp, not the party index every row.
    const QString only = oneParty ? QStringLiteral(" AND %1 = ?2").arg(QLatin1String(t.partyColumn)) : QString();
    // Later settlements that lowered the balance are added back and later invoices taken off: a
    // stored 500 with a later invoice of 200 and a later settlement of 50 gives 500 + 50 - 200 =
    // 350. Invoices count by dueDate, settlements by transDate. The sums are grouped before
    // joining, so several documents never multiply a party's row, and coalesce turns the missing
    // sum of a party without later documents into 0 instead of a NULL balance.
    return QStringLiteral(
               "SELECT p.oid, c.name, p.id, p.name, p.person, p.telephone, "
               "p.amount + coalesce(s.total, 0) - coalesce(d.total, 0) "
               "FROM %1 p LEFT JOIN %2 c ON c.oid = p.category "
               "LEFT JOIN (SELECT %5 AS party, total(amount) AS total FROM %4 WHERE transDate > ?1 AND %6 <> 0%7 GROUP "
               "BY +%5) s "
               "ON s.party = p.oid "
               "LEFT JOIN (SELECT %5 AS party, total(amount) AS total FROM %3 WHERE dueDate > ?1%7 GROUP BY +%5) d "
               "ON d.party = p.oid ")
        .arg(QLatin1String(t.party), QLatin1String(t.category), QLatin1String(t.document), QLatin1String(t.settlement),
             QLatin1String(t.partyColumn), QLatin1String(t.settledFlag), only);
}

QString likePattern(const QString& typed) { return QStringLiteral("%") + dbEscapeLike(typed) + QStringLiteral("%"); }
} // namespace

tavixTDateTime PartyBalance::endOfDay(const QDate& day)
{
    return tavixTDateTime(day.year(), day.month(), day.day(), 23, 59, 0);
}

double PartyBalance::asAt(oid_t party, const QDate& day) const { return atStamp(party, endOfDay(day)); }

double PartyBalance::atStamp(oid_t party, const tavixTDateTime& stamp) const
{
    // ?2 serves twice: it narrows both inner sums and picks the party's own row. A party that is
    // not on file reads as 0.
    dbStatement st(selectText(partyTables(m_kind), true) + QStringLiteral("WHERE p.oid = ?2"));
    st.bind(1, stamp).bind(2, qint64(party));
    return st.next() ? roundToLedger(st.real(6)) : 0;
}

std::map<oid_t, double> PartyBalance::allAt(const tavixTDateTime& stamp) const
{
    dbStatement st(selectText(partyTables(m_kind)));
    st.bind(1, stamp);
    std::map<oid_t, double> out;
    while (st.next()) out[oid_t(st.integer(0))] = roundToLedger(st.real(6));
    return out;
}

QVector<PartyListRow> PartyBalance::list(const PartyListFilter& filter) const
{
    QStringList where;
    // Here ?2 is the category, which is free because the SELECT was built without its one-party
    // clause. Each condition keeps a fixed parameter number, so the bindings below must test the
    // same flags.
    if (filter.category != 0) where << QStringLiteral("p.category = ?2");
    const bool byId = !filter.id.trimmed().isEmpty();
    const bool byName = !filter.name.trimmed().isEmpty();
    if (byId) where << QStringLiteral("p.id LIKE ?3 ESCAPE '\\'");
    if (byName) where << QStringLiteral("p.name LIKE ?4 ESCAPE '\\'");
    QString sql = selectText(partyTables(m_kind));
    if (!where.isEmpty()) sql += QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "));
    static const char* const orders[] = {"p.category", "p.id", "p.name"};
    // The column name comes from the fixed array, with sortBy clamped to 0 to 2, so a stray value
    // cannot index outside it. The identity breaks ties and keeps the order stable.
    sql += QStringLiteral(" ORDER BY %1, p.oid").arg(QLatin1String(orders[qBound(0, filter.sortBy, 2)]));

    dbStatement st(sql);
    st.bind(1, endOfDay(filter.day));
    if (filter.category != 0) st.bind(2, qint64(filter.category));
    if (byId) st.bind(3, likePattern(filter.id));
    if (byName) st.bind(4, likePattern(filter.name));
    QVector<PartyListRow> rows;
    while (st.next()) {
        PartyListRow r;
        r.oid = oid_t(st.integer(0));
        r.category = st.text(1);
        r.id = st.text(2);
        r.name = st.text(3);
        r.person = st.text(4);
        r.telephone = st.text(5);
        r.balance = roundToLedger(st.real(6));
        rows << r;
    }
    return rows;
}

double partyListTotal(const QVector<PartyListRow>& rows)
{
    double total = 0;
    for (const PartyListRow& r : rows) total += r.balance;
    // Adding doubles can leave a tiny binary remainder even when every row is rounded, hence the
    // rounding of the sum.
    return roundToLedger(total);
}
