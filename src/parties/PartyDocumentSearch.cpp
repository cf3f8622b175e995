/*
 * Builds and runs one query for a document list, with the kind's traits supplying the table and
 * column names and the filter deciding which conditions are added. Typed values are bound as
 * parameters, not pasted into the text. Links are joined loosely to voucher and party, so a row
 * with either missing can still be listed.
 */
#include "parties/PartyDocumentSearch.h"

#include "core/Amounts.h"
#include "store/Store.h"

QVector<PartyDocumentRow> PartyDocumentSearch::rows(PartyDocumentKind kind, const PartyDocumentFilter& filter)
{
    const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
    // A count of 0 or less still asks for one row.
    const int limit = qMax(1, textToInt(filter.count));
    const bool byNumber = !filter.number.isEmpty();
    const int number = byNumber ? textToInt(filter.number) : 0;
    // A voucher number takes precedence: when one is given the party id is ignored, while the
    // remark filter still applies.
    const bool byParty = !byNumber && !filter.partyId.isEmpty();
    const bool byRemark = !filter.remark.isEmpty();

    // Only the receivables list shows the balancing line's description: the others skip its look-up.
    const QString description =
        kind == PartyDocumentKind::Receivable
            ? QStringLiteral(
                  "(SELECT v.description FROM Voucher v WHERE v.generalLedger = g.oid ORDER BY v.oid DESC LIMIT 1)")
            : QStringLiteral("''");
    QString sql = QStringLiteral("SELECT l.oid, g.id, p.id, p.name, l.%1, g.remark, %5, l.amount "
                                 "FROM %2 l LEFT JOIN GeneralLedger g ON g.oid = l.gl LEFT JOIN %3 p ON p.oid = l.%4 "
                                 "WHERE l.%1 >= ?1")
                      .arg(QLatin1String(t.dateColumn), QLatin1String(t.link),
                           QLatin1String(partyTables(t.party).party), QLatin1String(t.partyColumn), description);
    if (byNumber) sql += QStringLiteral(" AND g.id = ?2");
    if (byParty) sql += QStringLiteral(" AND p.id = ?3");
    if (byRemark) sql += QStringLiteral(" AND g.remark LIKE ?4 ESCAPE '\\'");
    // The NULL test keeps invoices whose voucher is gone, since a plain type comparison would drop
    // them. A number or remark filter still excludes them, as it compares against the missing
    // voucher's fields.
    if (!t.settlement) sql += QStringLiteral(" AND (g.oid IS NULL OR g.type = ?5)");
    // The sort comes before the limit, so descending keeps the latest rows and ascending the
    // earliest from the start date. The link's oid settles equal dates.
    sql += QStringLiteral(" ORDER BY l.%1 %2, l.oid %2 LIMIT ?6")
               .arg(QLatin1String(t.dateColumn), QLatin1String(filter.descending ? "DESC" : "ASC"));

    dbStatement st(sql);
    st.bind(1, filter.from);
    // Numbered parameters may have gaps, so each value is bound under the same condition that
    // added its clause.
    if (byNumber) st.bind(2, number);
    if (byParty) st.bind(3, filter.partyId);
    if (byRemark) st.bind(4, QStringLiteral("%") + dbEscapeLike(filter.remark) + QStringLiteral("%"));
    if (!t.settlement) st.bind(5, t.type);
    st.bind(6, limit);
    QVector<PartyDocumentRow> out;
    while (st.next()) {
        PartyDocumentRow r;
        r.link = oid_t(st.integer(0));
        // A missing voucher leaves the number blank instead of showing 0.
        if (!st.isNull(1)) r.number = QString::number(st.integer(1));
        r.partyId = st.text(2);
        r.partyName = st.text(3);
        tavixTDateTime when;
        when.stamp = st.real(4);
        r.date = when.asShortDateText();
        r.remark = st.text(5);
        r.description = st.text(6);
        r.amount = st.real(7);
        out << r;
    }
    return out;
}
