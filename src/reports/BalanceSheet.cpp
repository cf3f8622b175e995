/*
 * Lays out the balance sheet at one date, or at several dates over a single reading of the chart.
 * Balances and the result come from LedgerBalances; sheetOf then writes assets, liabilities, net
 * assets and equity in that order through a Builder, which receives the rows of AccountTree's walk
 * and adds the section rows itself. Column 0 holds the labels, column 1 the deeper amounts, column
 * 2 those of the first level and column 3 the section totals. A chart lacking one of the three
 * sections gives a sheet that carries only the missing code.
 */
#include "reports/BalanceSheet.h"

#include <map>

#include "ledger/closing/LedgerBalances.h"
#include "reports/AccountTree.h"
#include "core/Amounts.h"

namespace lumora {

const MessageList& BalanceSheet::messages()
{
    static const MessageList list = [] {
        MessageList m;
        for (int k = 1; k <= 58; ++k) {
            QString text;
            switch (k) {
            case 19: text = QStringLiteral("淨資產"); break;
            case 29: text = QStringLiteral("損益"); break;
            // The indent step handed to the tree walk. Its length decides the level there: five
            // characters put the second level at 10, still within the limit for second-level
            // totals.
            case 37: text = QStringLiteral("     "); break;
            case 50: text = QStringLiteral("請輸入"); break;
            case 51: text = QStringLiteral("請輸入最後日期: "); break;
            case 54: text = QStringLiteral("差額"); break;
            case 55: text = QStringLiteral("改變(%)"); break;
            case 56: text = QStringLiteral("NA"); break;
            default: break;
            }
            m.append({QString::number(k), text});
        }
        m.append({reportKeys::MissingAccount, QStringLiteral("找不到會計帳戶編號 '")});
        return m;
    }();
    return list;
}

namespace {

// Keeps only references to the tree, the balances and the texts, so it must not outlive them; the
// finished sheet is copied out.
class Builder : public TreeRows {
public:
    Builder(const AccountTree& tree, const AccountSums& balances, double result, const ReportTexts& texts)
        : tree(tree), m_result(result), m_texts(texts), m_balances(balances)
    {}

    QString t(int key) const
    {
        const QString k = QString::number(key);
        return reportText(m_texts, k, defaultText(BalanceSheet::messages(), k));
    }
    const AccountNode* section(int code) const { return tree.byCode(code); }
    // Table rows and leafCodes grow and shrink together, here and in truncate; a row that is not a
    // leaf account's carries 0.
    void row(const QStringList& cells, int leafCode = 0)
    {
        sheet.table.appendRow(cells);
        sheet.leafCodes.push_back(leafCode);
    }
    // Uses four consecutive keys, one per column: blank(6) takes 6 to 9, and the next section's
    // row starts at 10.
    void blank(int first) { row({t(first), t(first + 1), t(first + 2), t(first + 3)}); }
    double addAccountRows(const AccountNode& parent, const QString& indent)
    {
        return tree.addRows(parent, indent, t(37), *this);
    }

    int rowCount() const override { return sheet.table.rowCount(); }
    void truncate(int rows) override
    {
        sheet.table.setRowCount(rows);
        sheet.leafCodes.resize(size_t(rows));
    }
    void accountRow(const QString& label, int leafCode) override { row({label, t(34), t(35), t(36)}, leafCode); }
    void setAmount(int col, int r, double amount) override { sheet.table.setCell(col, r, formatAmount(amount)); }
    void groupTotal(const QString& label, double amount, bool firstLevel) override
    {
        if (firstLevel) {
            row({label, t(38), formatAmount(amount), t(39)});
            blank(40);
        } else {
            row({label, formatAmount(amount), t(44), t(45)});
            blank(46);
        }
    }
    std::optional<double> leafAmount(oid_t account, const AccountNode& n) override
    {
        // An account without a balance counts as 0 and still goes through shown, which decides
        // whether its row stays.
        const auto b = m_balances.find(account);
        return LedgerBalances::shown(b == m_balances.end() ? 0.0 : b->second, n.type == 1 ? 1 : 2);
    }

    const AccountTree& tree;
    Sheet sheet;
    double m_result = 0;

private:
    const ReportTexts& m_texts;
    const AccountSums& m_balances;
};

// The sheet of the balances and the result (since the latest closing) at one stamp.
Sheet sheetOf(const AccountTree& tree, const AccountSums& balances, double result, const ReportTexts& texts)
{
    Builder b(tree, balances, result, texts);
    // Checked before any row is written, as the sections are dereferenced below without a further
    // test; the first code missing is the one reported.
    for (int code : {1000, 2000, 3000})
        if (!b.section(code)) {
            Sheet missing;
            missing.missingCode = code;
            return missing;
        }
    // Replaces the table but not leafCodes, so it has to come before the first row.
    b.sheet.table = ReportTable(BalanceSheet::defaultWidths());
    b.sheet.table.setLastTextCol(0);
    b.sheet.table.setRowNameColumns(1);
    const QString indent(5, QLatin1Char(' '));

    const AccountNode& assets = *b.section(1000);
    b.row({assets.name, b.t(1), b.t(2), b.t(3)});
    const double a = b.addAccountRows(assets, indent);
    b.row({assets.name + QStringLiteral("總額"), b.t(4), b.t(5), formatAmount(a)});
    b.blank(6);

    const AccountNode& liabilities = *b.section(2000);
    b.row({liabilities.name, b.t(10), b.t(11), b.t(12)});
    const double l = b.addAccountRows(liabilities, indent);
    b.row({liabilities.name + QStringLiteral("總額"), b.t(13), b.t(14), formatAmount(l)});
    b.blank(15);

    // Net assets are worked out from the two rounded section totals: 1000 less 380 gives 620.
    b.row({b.t(19), b.t(20), b.t(21), formatAmount(roundToLedger(a - l))});
    b.blank(22);

    const AccountNode& equity = *b.section(3000);
    b.row({equity.name, b.t(26), b.t(27), b.t(28)});
    const double e = b.addAccountRows(equity, indent);
    const double p = b.m_result;
    // The result is shown with its sign turned and enters the equity total the same way: with
    // accounts of 500 and a result of -120, the row reads 120 and the total 620.
    b.row({b.t(29), b.t(30), formatAmount(-p), b.t(31)});
    b.row({equity.name + QStringLiteral("總額"), b.t(32), b.t(33), formatAmount(roundToLedger(e - p))});
    b.sheet.table.setFixedRows(1);
    return b.sheet;
}

} // namespace

Sheet BalanceSheet::build(const tavixTDateTime& stamp, const ReportTexts& texts)
{
    const AccountSums balances = LedgerBalances::balancesAt(stamp);
    const double result = LedgerBalances::resultAt(stamp);
    return sheetOf(AccountTree(), balances, result, texts);
}

// The sheets follow the order of the standings and share one tree, which saves reading the chart
// again for each date.
std::vector<Sheet> BalanceSheet::buildEach(const std::vector<tavixTDateTime>& stamps, const ReportTexts& texts)
{
    const AccountTree tree;
    std::vector<Sheet> sheets;
    for (const LedgerBalances::Standing& s : LedgerBalances::standingsAt(stamps)) {
        sheets.push_back(sheetOf(tree, s.balances, s.result, texts));
        // A missing section leaves a single sheet whatever the number of stamps, so look at
        // missingCode before matching sheets to stamps.
        if (sheets.back().missingCode) return {sheets.back()};
    }
    return sheets;
}

} // namespace lumora
