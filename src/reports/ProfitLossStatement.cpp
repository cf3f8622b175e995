/*
 * Sums the ledger movements of a period into account sections and works the profit lines out of
 * the section totals. The build step checks that the section accounts exist, then a Builder
 * appends rows while the account tree calls back into it for labels, leaf amounts and group
 * totals. Table rows and leaf codes grow and shrink together. The comparison passes the same build
 * step to SheetComparison as the source of each period's sheet and works on the cell texts.
 */
#include "reports/ProfitLossStatement.h"

#include "ledger/closing/LedgerBalances.h"
#include "reports/AccountTree.h"
#include "reports/SheetComparison.h"
#include "core/Amounts.h"

namespace lumora {

const MessageList& ProfitLossStatement::messages()
{
    static const MessageList list = {
        {QStringLiteral("19"), QStringLiteral("毛利")},
        {QStringLiteral("35"), QStringLiteral("營業利益 (損失)")},
        {QStringLiteral("60"), QStringLiteral("淨損益")},
        {QStringLiteral("63"), QStringLiteral("淨損益")},
        {QStringLiteral("67"), QStringLiteral("     ")},
        {profitLossKeys::PeriodCount, QStringLiteral("請輸入")},
        {profitLossKeys::LastDay, QStringLiteral("請輸入最後日期: ")},
        {QStringLiteral("84"), QStringLiteral("差額")},
        {QStringLiteral("85"), QStringLiteral("改變(%)")},
        {QStringLiteral("86"), QStringLiteral("NA")},
        {reportKeys::MissingAccount, QStringLiteral("找不到會計帳戶編號 '")},
        {reportKeys::CountError, QStringLiteral("數目錯誤.")},
        {reportKeys::DateError, QStringLiteral("日期錯誤.")},
    };
    return list;
}

namespace {

constexpr int sectionCodes[] = {4000, 5000, 6000, 7000, 8000};

// Receives the tree's rows for one sheet. The movements are read once, in the constructor, so
// every section of the sheet rests on the same sums.
class Builder : public TreeRows {
public:
    Builder(const tavixTDateTime& from, const tavixTDateTime& to, ProfitLossStatement::Mode mode,
            const ReportTexts& texts)
        : m_mode(mode), m_texts(texts), m_sums(LedgerBalances::movements(from, to))
    {}

    QString t(const char* key) const
    {
        const QString k = QString::fromLatin1(key);
        return reportText(m_texts, k, defaultText(ProfitLossStatement::messages(), k));
    }
    void row(const QStringList& cells, int leafCode = 0)
    {
        QStringList four = cells;
        while (four.size() < 4) four << QString();
        sheet.table.appendRow(four);
        // One code per table row, 0 where the row is no leaf, so that a row number finds its
        // account in leafCodes.
        sheet.leafCodes.push_back(leafCode);
    }
    // Title, account rows and total row of a section; returns its total.
    double section(const AccountNode& account)
    {
        row({account.name});
        const double sum = tree.addRows(account, QStringLiteral("     "), t("67"), *this);
        row({account.name + QStringLiteral("總額"), {}, {}, formatAmount(sum)});
        return sum;
    }

    int rowCount() const override { return sheet.table.rowCount(); }
    void truncate(int rows) override
    {
        sheet.table.setRowCount(rows);
        // The codes must be cut with the rows, or later rows would be paired with the codes of
        // dropped ones.
        sheet.leafCodes.resize(size_t(rows));
    }
    void accountRow(const QString& label, int leafCode) override { row({label}, leafCode); }
    void setAmount(int col, int r, double amount) override { sheet.table.setCell(col, r, formatAmount(amount)); }
    void groupTotal(const QString& label, double amount, bool firstLevel) override
    {
        // Amounts move right as they sum up more: deeper groups total in column 1, first-level
        // groups in column 2, sections in column 3.
        if (firstLevel)
            row({label, {}, formatAmount(amount)});
        else
            row({label, formatAmount(amount)});
        row({});
    }
    std::optional<double> leafAmount(oid_t account, const AccountNode& n) override
    {
        // An account without movements has no entry and counts as zero. In statement mode no value
        // is returned for it, in column mode 0 is.
        const auto s = m_sums.find(account);
        const double a = s == m_sums.end() ? 0.0 : s->second;
        if (m_mode == ProfitLossStatement::Statement && amountsEqual(a, 0)) return std::nullopt;
        // A type 4 account summed to -500 is shown as 500; a type 5 account summed to 300 stays
        // 300.
        return n.type == 4 || n.type == 7 ? -a : a;
    }

    AccountTree tree;
    Sheet sheet;

private:
    ProfitLossStatement::Mode m_mode;
    ReportTexts m_texts;
    AccountSums m_sums;
};

} // namespace

Sheet ProfitLossStatement::build(const tavixTDateTime& from, const tavixTDateTime& to, Mode mode,
                                 const ReportTexts& texts)
{
    Builder b(from, to, mode, texts);
    // All sections are checked before the first row is built, because the code below dereferences
    // byCode without asking again. The first missing code in list order is the one reported.
    for (int code : sectionCodes)
        if (!b.tree.byCode(code)) {
            Sheet missing;
            missing.missingCode = code;
            return missing;
        }
    b.sheet.table = ReportTable(defaultWidths());
    b.sheet.table.setLastTextCol(0);
    b.sheet.table.setRowNameColumns(1);
    const double i = b.section(*b.tree.byCode(4000));
    b.row({});
    const double c = b.section(*b.tree.byCode(5000));
    b.row({});
    b.row({b.t("19"), {}, {}, formatAmount(roundToLedger(i - c))});
    b.row({});
    const double e = b.section(*b.tree.byCode(6000));
    b.row({});
    // With income 1000, cost 600 and expense 250 the gross line shows 400 and this one 150.
    const double operating = roundToLedger(i - c - e);
    // Kept because the label of this row may change once the other sections are known.
    const int operatingRow = b.rowCount();
    b.row({b.t("35"), {}, {}, formatAmount(operating)});
    bool shown = false;
    double other = 0;
    for (int code : {7000, 8000}) {
        // Taken before the blank row, so dropping an empty section drops its spacing too.
        const int mark = b.rowCount();
        b.row({});
        const double s = b.section(*b.tree.byCode(code));
        if (mode == Statement && s == 0) {
            b.truncate(mark);
            continue;
        }
        shown = true;
        // Both totals come as positive figures in the usual case, so other expense is subtracted:
        // 80 of income and 30 of expense add 50, and an operating 150 becomes 200.
        other += code == 7000 ? s : -s;
    }
    if (shown) {
        b.row({});
        b.row({b.t("60"), {}, {}, formatAmount(roundToLedger(operating + other))});
    } else {
        // Without other sections the operating result is already the net result, so its row is
        // relabelled and no second total follows.
        b.sheet.table.setCell(0, operatingRow, b.t("63"));
    }
    b.sheet.table.setFixedRows(1);
    return b.sheet;
}

Sheet ProfitLossStatement::comparison(PeriodEnds::Kind kind, const std::vector<Period>& periods,
                                      const ReportTexts& texts)
{
    auto t = [&](const char* key) {
        const QString k = QString::fromLatin1(key);
        return reportText(texts, k, defaultText(messages(), k));
    };
    std::vector<tavixTDateTime> ends;
    for (const Period& p : periods) ends.push_back(p.to);
    SheetComparison::Columns columns;
    columns.amountColumns = 3;
    columns.diffTitle = t("84");
    columns.changeTitle = t("85");
    // Works on the cell texts of two periods. An empty or unreadable amount leaves both cells
    // empty, yet still returns two, one for each title. 100 and then 150 give a difference of 50.
    columns.difference = [&t](const QString& earlier, const QString& later) {
        const std::optional<double> a = tryAmountTextToNumber(earlier), b = tryAmountTextToNumber(later);
        if (earlier.isEmpty() || later.isEmpty() || !a || !b) return QStringList{QString(), QString()};
        return QStringList{formatAmount(roundToLedger(*b - *a)), SheetComparison::change(earlier, later, t("86"))};
    };
    return SheetComparison::sideBySide(
        kind, ends, [&](size_t i) { return build(periods[i].from, periods[i].to, Columns, texts); }, columns);
}

} // namespace lumora
