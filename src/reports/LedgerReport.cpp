#include "reports/LedgerReport.h"

#include <cmath>

#include "ledger/vouchers/LedgerSettings.h"
#include "ledger/closing/LedgerBalances.h"
#include "ledger/closing/YearEndRules.h"
#include "reports/AccountWalk.h"
#include "shell/Amounts.h"
#include "store/LedgerTotals.h"

namespace lumora {

namespace {

// The report's rows: an account line kept as its numbers (formatted when read), every other row as
// its texts (a few per account).
class LedgerRows : public ReportRowSource {
public:
    struct Line {
        double stamp, value, shownBalance;
        int number;
        QString description;
    };
    std::vector<Line> lines;
    std::vector<QStringList> texts;
    std::vector<qint32> rows;        // >= 0: a line; < 0: texts[-1 - n]
    QString debitBlank, creditBlank; // messages "16" and "17"

    void addTexts(QStringList cells)
    {
        rows.push_back(-1 - qint32(texts.size()));
        texts.push_back(std::move(cells));
    }
    void addLine(Line line)
    {
        rows.push_back(qint32(lines.size()));
        lines.push_back(std::move(line));
    }
    int rowCount() const override { return int(rows.size()); }
    QString cell(int col, int row) const override
    {
        const qint32 n = rows[size_t(row)];
        if (n < 0) return texts[size_t(-1 - n)].value(col);
        const Line& l = lines[size_t(n)];
        switch (col) {
        case 0: return tavixTDateTime(l.stamp).asShortDateText();
        case 1: return QString::number(l.number);
        case 2: return l.description;
        case 3: return l.value > 0 ? formatAmount(l.value) : creditBlank;
        case 4: return l.value > 0 ? debitBlank : formatAmount(-l.value);
        case 5: return formatAmount(l.shownBalance);
        default: return {};
        }
    }
};

} // namespace

const MessageList& LedgerReport::messages()
{
    static const MessageList list = [] {
        MessageList m = {
            {QStringLiteral("1"), QStringLiteral("日期")},  {QStringLiteral("2"), QStringLiteral("傳票編號")},
            {QStringLiteral("3"), QStringLiteral("摘要")},  {QStringLiteral("4"), QStringLiteral("借項")},
            {QStringLiteral("5"), QStringLiteral("貸項")},  {QStringLiteral("6"), QStringLiteral("結餘")},
            {QStringLiteral("7"), QStringLiteral("帳戶:")},
        };
        const QString rule69(69, QLatin1Char('-')), rule35(35, QLatin1Char('-'));
        for (int k = 8; k <= 33; ++k) {
            QString text;
            if (k == 11)
                text = rule69;
            else if (k == 13)
                text = QStringLiteral("期初結餘:");
            else if ((k >= 19 && k <= 21) || (k >= 26 && k <= 28))
                text = rule35;
            else if (k == 24 || k == 31)
                text = QStringLiteral("最後結餘:");
            else if (k == 33)
                text = QStringLiteral("由 ");
            m.append({QString::number(k), text});
        }
        return m;
    }();
    return list;
}

tavixTDateTime LedgerReport::defaultFrom()
{
    if (const auto latest = YearEndRules::latestClosing()) {
        tavixTDateTime day(latest->stamp.stamp + 1.0);
        day.setTime(QStringLiteral("00:00"));
        return day;
    }
    return LedgerSettings::beginning();
}

ReportTable LedgerReport::build(const tavixTDateTime& from, const tavixTDateTime& to, const ReportTexts& texts)
{
    auto t = [&](int key) {
        const QString k = QString::number(key);
        return reportText(texts, k, defaultText(messages(), k));
    };
    ReportTable table(defaultWidths());
    table.setLastTextCol(lastTextCol);
    table.setDate(0);
    table.appendRow({t(1), t(2), t(3), t(4), t(5), t(6)});

    // Every line of the period at once, by account code, then date and number.
    dbStatement lines(QStringLiteral(
        "SELECT v.accCat, g.transDate, g.id, v.description, v.value FROM Voucher v "
        "JOIN GeneralLedger g ON g.oid = v.generalLedger JOIN AccCat a ON a.oid = v.accCat "
        "WHERE g.transDate >= ?1 AND g.transDate <= ?2 ORDER BY a.accCode, a.oid, g.transDate, g.id, g.oid, v.oid"));
    lines.bind(1, from.stamp).bind(2, to.stamp);
    bool more = lines.next();

    const AccountSums openings = LedgerBalances::openingsBefore(from);

    dbStatement leaves(QStringLiteral(
        "SELECT a.oid, a.accCode, a.chinese, a.type FROM AccCat a "
        "WHERE NOT EXISTS (SELECT 1 FROM AccCat_childs c WHERE c.owner = a.oid) ORDER BY a.accCode, a.oid"));
    const QString rule = t(11);
    auto rows = std::make_shared<LedgerRows>();
    rows->debitBlank = t(16);
    rows->creditBlank = t(17);
    const std::vector<AccountWalk::ClosingValues> closings = AccountWalk::closingValues(from, to);
    while (leaves.next()) {
        const oid_t account = oid_t(leaves.integer(0));
        const int type = int(leaves.integer(3));
        const auto found = openings.find(account);
        const double opening = found == openings.end() ? 0.0 : found->second;
        AccountWalk walk(opening, AccountWalk::stepsOf(account, type, closings));

        rows->addTexts({t(7), QString::number(leaves.integer(1)), leaves.text(2), t(8), t(9), t(10)});
        rows->addTexts(QStringList(6, rule));
        rows->addTexts({from.asYearMonthDayText(), t(12), t(13), t(14), t(15),
                        formatAmount(LedgerBalances::shown(opening, type))});
        bool listed = false;
        // Lines of accounts without a row here (groups) are passed over.
        while (more && oid_t(lines.integer(0)) != account) {
            dbStatement code(QStringLiteral("SELECT accCode FROM AccCat WHERE oid = ?1"));
            code.bind(1, lines.integer(0));
            if (!code.next() || code.integer(0) > leaves.integer(1)) break;
            more = lines.next();
        }
        while (more && oid_t(lines.integer(0)) == account) {
            const double value = lines.real(4);
            const double balance = walk.add(lines.real(1), value);
            rows->addLine(
                {lines.real(1), value, LedgerBalances::shown(balance, type), int(lines.integer(2)), lines.text(3)});
            listed = true;
            more = lines.next();
        }
        const double balance = walk.finish();
        if (listed)
            rows->addTexts({t(18), t(18), t(18), t(19), t(20), t(21)});
        else
            rows->addTexts({t(25), t(25), t(25), t(26), t(27), t(28)});
        rows->addTexts({listed ? t(22) : t(29), listed ? t(23) : t(30), listed ? t(24) : t(31),
                        formatAmount(walk.debits()), formatAmount(walk.credits()),
                        formatAmount(LedgerBalances::shown(balance, type))});
        rows->addTexts(QStringList(6, t(32)));
    }
    if (!rows->rows.empty()) {
        rows->rows.pop_back(); // no blank row after the last block
        table.setRowSource(std::move(rows));
        table.setFixedRows(1);
    }
    return table;
}

} // namespace lumora
