/*
 * Cross-checks stored figures against the records they came from and returns one text line per
 * mismatch, changing nothing. The party pass rewinds each balance to a day before the documents,
 * where it should be zero. The link pass walks every link record of a document kind and tests its
 * voucher's type, its sum and its last line. An empty list means no check found a difference.
 */
#include "parties/PartyBalanceCheck.h"

#include "parties/PartyBalance.h"
#include "parties/PartyDocument.h"
#include "core/Amounts.h"
#include "store/Store.h"

namespace {

// A party's balance as at a day before every document is its stored balance less all its
// documents did: 0 when they agree.
QStringList partyProblems(PartyKind kind)
{
    PartyListFilter everyone;
    // With so early a day the balance query undoes every later document: a stored 300 with
    // invoices of 500 and settlements of 200 gives 300 + 200 - 500 = 0. Any remainder is the
    // difference reported.
    everyone.day = QDate(1800, 1, 1);
    QStringList out;
    for (const PartyListRow& row : PartyBalance(kind).list(everyone))
        if (!amountsEqual(row.balance, 0))
            out << QStringLiteral("%1 %2: balance and documents differ by %3")
                       .arg(QLatin1String(partyTables(kind).party), row.id)
                       .arg(row.balance);
    return out;
}

QStringList linkProblems(PartyDocumentKind kind)
{
    const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
    const QLatin1String partyTable(partyTables(t.party).party);
    // The balancing line is taken to be the voucher's line with the highest oid. The left joins
    // keep links whose voucher or party is gone, so that they can be reported. Invoices have no
    // flag column and select the constant 1 instead.
    dbStatement st(
        QStringLiteral("SELECT l.oid, l.amount, %1, g.oid, g.type, p.account, "
                       "(SELECT v.accCat FROM Voucher v WHERE v.generalLedger = g.oid ORDER BY v.oid DESC LIMIT 1), "
                       "(SELECT v.value FROM Voucher v WHERE v.generalLedger = g.oid ORDER BY v.oid DESC LIMIT 1) "
                       "FROM %2 l LEFT JOIN GeneralLedger g ON g.oid = l.gl "
                       "LEFT JOIN %3 p ON p.oid = l.%4 ORDER BY l.oid")
            .arg(QLatin1String(t.flagColumn ? t.flagColumn : "1"), QLatin1String(t.link), partyTable,
                 QLatin1String(t.partyColumn)));
    QStringList out;
    while (st.next()) {
        const QString name = QStringLiteral("%1 %2").arg(QLatin1String(t.link)).arg(st.integer(0));
        const double amount = st.real(1);
        const bool flag = st.integer(2) != 0;
        // Without a voucher the remaining checks have nothing to compare, so the link gets this
        // one message.
        if (st.isNull(3)) {
            out << name + QStringLiteral(": voucher missing");
            continue;
        }
        if (st.integer(4) != t.type) out << name + QStringLiteral(": voucher type %1").arg(st.integer(4));
        // Balanced in ledger units.
        dbStatement lines(QStringLiteral("SELECT value FROM Voucher WHERE generalLedger = ?1"));
        lines.bind(1, st.integer(3));
        qint64 sum = 0;
        while (lines.next()) sum += toLedgerUnits(lines.real(0)).value_or(0);
        if (sum != 0) out << name + QStringLiteral(": voucher not balanced");
        // The balancing line.
        const bool direct = t.settlement && !flag;
        // A direct settlement posts with the opposite sign. For an amount of 100, a receipt
        // against the balance (lineSign +1) expects -100 on the balancing line, and a direct
        // receipt expects +100.
        const int sign = direct ? -t.lineSign : t.lineSign;
        const double expected = -sign * amount;
        // Compared in ledger units, so binary noise in the doubles does not count as a difference.
        if (toLedgerUnits(st.real(7)) != toLedgerUnits(expected))
            out << name + QStringLiteral(": balancing line %1, expected %2").arg(st.real(7)).arg(expected);
        const qint64 account = st.isNull(6) ? 0 : st.integer(6);
        if (direct) {
            // A direct settlement bypasses the party's account, so the line's account must itself
            // exist, have type 1 and have no child accounts.
            AccCat a;
            if (!db.fetchRecord(AccCat::dbDescriptor(), oid_t(account), &a) || a.type != 1 || a.childs.length() != 0)
                out << name + QStringLiteral(": balancing line not on a leaf asset account");
        } else if (st.isNull(5) || account != st.integer(5)) {
            out << name + QStringLiteral(": balancing line not on the party's account");
        }
    }
    return out;
}

} // namespace

QStringList PartyBalanceCheck::problems()
{
    QStringList out = partyProblems(PartyKind::Supplier) + partyProblems(PartyKind::Customer);
    for (int k = 1; k <= 4; ++k) out += linkProblems(PartyDocumentKind(k));
    return out;
}
