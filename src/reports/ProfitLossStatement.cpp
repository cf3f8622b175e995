#include "reports/ProfitLossStatement.h"

#include "ledger/closing/LedgerBalances.h"
#include "reports/AccountTree.h"
#include "reports/SheetComparison.h"
#include "shell/Amounts.h"

namespace lumora {

const MessageList& ProfitLossStatement::messages()
{
    static const MessageList list = {
        {QStringLiteral("19"), QStringLiteral("毛利")},
        {QStringLiteral("35"), QStringLiteral("營業利益 (損失)")},
        {QStringLiteral("60"), QStringLiteral("淨損益")},
        {QStringLiteral("63"), QStringLiteral("淨損益")},
        {QStringLiteral("67"), QStringLiteral("     ")},
        {QStringLiteral("80"), QStringLiteral("請輸入")},
        {QStringLiteral("81"), QStringLiteral("請輸入最後日期: ")},
        {QStringLiteral("84"), QStringLiteral("差額")},
        {QStringLiteral("85"), QStringLiteral("改變(%)")},
        {QStringLiteral("86"), QStringLiteral("NA")},
        {QStringLiteral("NOACC"), QStringLiteral("找不到會計帳戶編號 '")},
        {QStringLiteral("COUNT"), QStringLiteral("數目錯誤.")},
        {QStringLiteral("BADDATE"), QStringLiteral("日期錯誤.")},
    };
    return list;
}

namespace {

constexpr int sectionCodes[] = {4000, 5000, 6000, 7000, 8000};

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
        sheet.leafCodes.resize(size_t(rows));
    }
    void accountRow(const QString& label, int leafCode) override { row({label}, leafCode); }
    void setAmount(int col, int r, double amount) override { sheet.table.setCell(col, r, formatAmount(amount)); }
    void groupTotal(const QString& label, double amount, bool firstLevel) override
    {
        if (firstLevel)
            row({label, {}, formatAmount(amount)});
        else
            row({label, formatAmount(amount)});
        row({});
    }
    std::optional<double> leafAmount(oid_t account, const AccountNode& n) override
    {
        const auto s = m_sums.find(account);
        const double a = s == m_sums.end() ? 0.0 : s->second;
        if (m_mode == ProfitLossStatement::Statement && amountsEqual(a, 0)) return std::nullopt;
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
    for (int code : sectionCodes)
        if (!b.tree.byCode(code)) {
            Sheet missing;
            missing.missingCode = code;
            return missing;
        }
    b.sheet.table = ReportTable(defaultWidths());
    b.sheet.table.setLastTextCol(0);
    const double i = b.section(*b.tree.byCode(4000));
    b.row({});
    const double c = b.section(*b.tree.byCode(5000));
    b.row({});
    b.row({b.t("19"), {}, {}, formatAmount(roundToLedger(i - c))});
    b.row({});
    const double e = b.section(*b.tree.byCode(6000));
    b.row({});
    const double operating = roundToLedger(i - c - e);
    const int operatingRow = b.rowCount();
    b.row({b.t("35"), {}, {}, formatAmount(operating)});
    bool shown = false;
    double other = 0;
    for (int code : {7000, 8000}) {
        const int mark = b.rowCount();
        b.row({});
        const double s = b.section(*b.tree.byCode(code));
        if (mode == Statement && s == 0) {
            b.truncate(mark);
            continue;
        }
        shown = true;
        other += code == 7000 ? s : -s;
    }
    if (shown) {
        b.row({});
        b.row({b.t("60"), {}, {}, formatAmount(roundToLedger(operating + other))});
    } else {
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
    const int n = int(periods.size());
    Sheet out;
    std::vector<Sheet> sheets;
    for (const Period& p : periods) {
        sheets.push_back(build(p.from, p.to, Columns, texts));
        if (sheets.back().missingCode) {
            out.missingCode = sheets.back().missingCode;
            return out;
        }
    }
    if (sheets.empty()) return out;
    QVector<int> widths(n + 1, 120);
    widths[0] = n == 2 ? 280 : 300;
    if (n == 2) widths << 100 << 60;
    out.table = ReportTable(widths);
    out.table.setLastTextCol(0);
    QStringList titles{QStringLiteral("每") + PeriodEnds::word(kind)};
    for (const Period& p : periods) titles << QStringLiteral("至 ") + p.to.asShortDateText();
    if (n == 2) titles << t("84") << t("85");
    out.table.appendRow(titles);
    out.leafCodes.push_back(0);
    const Sheet& first = sheets.front();
    for (int r = 0; r < first.table.rowCount(); ++r) {
        QStringList cells{first.table.cell(0, r)};
        for (const Sheet& s : sheets) {
            QString amount;
            for (int c = 1; c < 4 && amount.isEmpty(); ++c) amount = s.table.cell(c, r);
            cells << amount;
        }
        if (n == 2) {
            const std::optional<double> a = tryAmountTextToNumber(cells[1]), b = tryAmountTextToNumber(cells[2]);
            if (cells[1].isEmpty() || cells[2].isEmpty() || !a || !b)
                cells << QString() << QString();
            else
                cells << formatAmount(roundToLedger(*b - *a)) << SheetComparison::change(cells[1], cells[2], t("86"));
        }
        out.table.appendRow(cells);
        out.leafCodes.push_back(first.leafCodes[size_t(r)]);
    }
    out.table.setFixedRows(1);
    return out;
}

} // namespace lumora
