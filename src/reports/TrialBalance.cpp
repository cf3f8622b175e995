/*
 * Turns signed ledger balances into debit and credit cells and adds those cells up for the print.
 * balancesByCode() supplies one signed number for each account code, placement() makes a pair of
 * texts from it, and printTable() later parses such texts back into numbers. The totals therefore
 * belong to the figures as printed, not to the unformatted balances.
 */
#include "reports/TrialBalance.h"

#include "ledger/closing/LedgerBalances.h"
#include "core/Amounts.h"

namespace lumora {

const MessageList& TrialBalance::messages()
{
    static const MessageList list = {
        {trialBalanceKeys::AccountCode, QStringLiteral("帳戶編號")},
        {trialBalanceKeys::AccountName, QStringLiteral("帳戶名稱")},
        {trialBalanceKeys::Debit, QStringLiteral("借項")},
        {trialBalanceKeys::Credit, QStringLiteral("貸項")},
        {QStringLiteral("5"), QString()},
        {QStringLiteral("6"), QString()},
        {QStringLiteral("7"), QString()},
        {QStringLiteral("8"), QString()},
        {QStringLiteral("9"), QString()},
        {QStringLiteral("10"), QString()},
        {QStringLiteral("11"), QStringLiteral("總數:")},
        {trialBalanceKeys::DateLine, QStringLiteral("截至: ")},
    };
    return list;
}

namespace {
QString text(const ReportTexts& texts, const char* key)
{
    const QString k = QString::fromLatin1(key);
    return reportText(texts, k, defaultText(TrialBalance::messages(), k));
}
} // namespace

QPair<QString, QString> TrialBalance::placement(double balance, int tab, const ReportTexts& texts)
{
    // The sign alone picks the column, and the tab matters only for zero. A balance of -250 gives
    // the blank "8" as debit and 250 as credit on any tab.
    if (balance > 0) return {formatAmount(balance), text(texts, "7")};
    if (balance < 0) return {text(texts, "8"), formatAmount(-balance)};
    if (LedgerBalances::shownNegated(tab)) return {text(texts, "6"), formatAmount(0)};
    return {formatAmount(0), text(texts, "5")};
}

std::map<int, double> TrialBalance::balancesByCode(const tavixTDateTime& stamp)
{
    const AccountSums balances = LedgerBalances::balancesAt(stamp);
    std::map<int, double> byCode;
    dbStatement st(QStringLiteral("SELECT oid, accCode FROM AccCat ORDER BY oid"));
    while (st.next()) {
        // The sums are keyed by oid while the screen knows only codes. An account without a sum
        // gets 0. If two accounts share a code, the first in oid order is kept: with oids 3 and 9,
        // that of oid 3.
        const auto it = balances.find(oid_t(st.integer(0)));
        if (!byCode.count(int(st.integer(1)))) byCode[int(st.integer(1))] = it == balances.end() ? 0.0 : it->second;
    }
    return byCode;
}

ReportTable TrialBalance::printTable(const QStringList& titles, const QVector<int>& widths,
                                     const QList<QStringList>& rows, const ReportTexts& texts)
{
    ReportTable t(widths);
    t.setLastTextCol(1);
    t.setRowNameColumns(rowNameColumns);
    t.appendRow(titles);
    double debit = 0, credit = 0;
    for (const QStringList& row : rows) {
        t.appendRow(row);
        // Empty cells are skipped, so only text that is present is parsed as an amount.
        if (row.value(2).size()) debit += amountTextToNumber(row.value(2));
        if (row.value(3).size()) credit += amountTextToNumber(row.value(3));
    }
    t.appendRow(QStringList(t.colCount(), text(texts, "9")));
    // Rounding removes the residue of adding doubles, where 0.1 + 0.2 gives slightly more than
    // 0.3.
    t.appendRow({text(texts, "10"), text(texts, "11"), formatAmount(roundToLedger(debit)),
                 formatAmount(roundToLedger(credit))});
    t.setFixedRows(1);
    return t;
}

} // namespace lumora
