#include "reports/LedgerReport.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ledger/vouchers/LedgerSettings.h"
#include "ledger/closing/LedgerBalances.h"
#include "ledger/closing/YearEndRules.h"
#include "reports/AccountLines.h"
#include "core/Amounts.h"
#include "store/LedgerTotals.h"

namespace lumora {

namespace {

// The report's rows: every account's block laid out from the count of its lines, its lines read as
// they are drawn (AccountLines), every other row made from its texts when read.
class LedgerRows : public ReportRowSource {
public:
    struct Block {
        oid_t account = 0;
        int type = 0;
        qint64 code = 0;
        QString name;
        double opening = 0, final = 0;
        LedgerBalances::LineTotals totals; // the count, debits and credits of its lines
        qint64 lines = 0;
        int first = 0; // its first row
        // Read when first read: the lines.
        mutable std::unique_ptr<AccountLines> read;
    };
    std::vector<Block> blocks;
    LedgerBalances::VoucherRuns vouchers; // of the period
    std::vector<AccountWalk::ClosingValues> closings; // the period's, read once for every account
    QStringList messages; // "1".."33"
    tavixTDateTime from, to;
    int rows = 0;
    double amountBound = 0; // no figure is wider than it, signed

    QString t(int key) const { return messages.value(key - 1); }
    int rowCount() const override { return rows; }
    QString cell(int col, int row) const override
    {
        if (row < 0 || row >= rows) return {};
        const auto next = std::upper_bound(blocks.begin(), blocks.end(), row,
                                           [](int r, const Block& b) { return r < b.first; });
        const Block& b = *(next - 1);
        const int n = int(b.lines);
        const int at = row - b.first;
        const bool listed = n > 0;
        QStringList texts;
        if (at == 0)
            texts = {t(7), QString::number(b.code), b.name, t(8), t(9), t(10)};
        else if (at == 1)
            texts = QStringList(6, t(11));
        else if (at == 2)
            texts = {from.asYearMonthDayText(), t(12), t(13), t(14), t(15),
                     formatAmount(LedgerBalances::shown(b.opening, b.type))};
        else if (at < 3 + n)
            return lineCell(b, size_t(at - 3), col);
        else if (at == 3 + n)
            texts = listed ? QStringList{t(18), t(18), t(18), t(19), t(20), t(21)}
                           : QStringList{t(25), t(25), t(25), t(26), t(27), t(28)};
        else if (at == 4 + n) {
            texts = {listed ? t(22) : t(29),
                     listed ? t(23) : t(30),
                     listed ? t(24) : t(31),
                     formatAmount(b.totals.debits),
                     formatAmount(b.totals.credits),
                     formatAmount(LedgerBalances::shown(b.final, b.type))};
        } else
            texts = QStringList(6, t(32));
        return texts.value(col);
    }
    // An account's lines and running balances lie within its opening, debits and credits (and its final
    // balance, where a closing in the period sets it anew); dates are of one length.
    QString widestFigure(int col) const override
    {
        if (col == 0) return to.asShortDateText();
        return col >= 3 ? formatAmount(-amountBound) : QString();
    }

private:
    QString lineCell(const Block& b, size_t i, int col) const
    {
        if (!b.read) {
            AccountLines::Request q;
            q.account = dbReference<AccCat>(b.account);
            q.type = b.type;
            q.from = from;
            q.to = to;
            q.steps = AccountWalk::stepsOf(b.account, b.type, closings);
            b.read = std::make_unique<AccountLines>(q, b.opening);
            if (AccountLines::readByEnds(q, b.lines, vouchers.vouchers))
                b.read->readEnds(b.lines, b.final);
            else
                b.read->readAll();
        }
        const AccountLines::Line& l = b.read->line(i);
        switch (col) {
        case 0: return tavixTDateTime(l.stamp).asShortDateText();
        case 1: return QString::number(l.number);
        case 2: return b.read->texts(i).description;
        case 3: return l.value > 0 ? formatAmount(l.value) : t(17);
        case 4: return l.value > 0 ? t(16) : formatAmount(-l.value);
        case 5: return formatAmount(LedgerBalances::shown(l.balance, b.type));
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
    table.setRowNameColumns(rowNameColumns);
    table.setDate(0);
    table.appendRow({t(1), t(2), t(3), t(4), t(5), t(6)});

    // Each account's block laid out from the count of its lines (with their debits and credits, from the
    // account's index) and its balances from the kept totals; the lines are read when drawn, printed or
    // exported.
    auto rows = std::make_shared<LedgerRows>();
    for (int key = 1; key <= 33; ++key) rows->messages << t(key);
    rows->from = from;
    rows->to = to;
    rows->vouchers = LedgerBalances::vouchersOf(from, to);
    rows->closings = AccountWalk::closingValues(from, to);
    const AccountSums openings = LedgerBalances::openingsBefore(from);
    const AccountSums finals = from.stamp <= to.stamp ? LedgerBalances::balancesAt(to) : openings;
    const std::map<oid_t, LedgerBalances::LineTotals> totals = LedgerBalances::lineTotalsByAccount(rows->vouchers);
    auto find = [](const auto& map, oid_t account) {
        const auto it = map.find(account);
        return it == map.end() ? typename std::decay_t<decltype(map)>::mapped_type() : it->second;
    };
    dbStatement leaves(QStringLiteral(
        "SELECT a.oid, a.accCode, a.chinese, a.type FROM AccCat a "
        "WHERE NOT EXISTS (SELECT 1 FROM AccCat_childs c WHERE c.owner = a.oid) ORDER BY a.accCode, a.oid"));
    int row = 0;
    while (leaves.next()) {
        LedgerRows::Block b;
        b.account = oid_t(leaves.integer(0));
        b.code = leaves.integer(1);
        b.name = leaves.text(2);
        b.type = int(leaves.integer(3));
        b.opening = find(openings, b.account);
        b.final = find(finals, b.account);
        b.totals = find(totals, b.account);
        b.lines = b.totals.lines;
        b.first = row;
        rows->amountBound = std::max({rows->amountBound, std::abs(b.opening) + b.totals.debits + b.totals.credits,
                                      std::abs(b.final)});
        row += 6 + int(b.lines);
        rows->blocks.push_back(std::move(b));
    }
    if (!rows->blocks.empty()) {
        rows->rows = row - 1; // no blank row after the last block
        // Each block's heading names the account on every page its rows reach; the blank row after it is
        // no part of it.
        const int held = table.heldRowCount();
        for (const LedgerRows::Block& b : rows->blocks)
            table.addRowGroup(held + b.first, held + b.first + 4 + int(b.lines));
        table.setRowSource(std::move(rows));
        table.setFixedRows(1);
    }
    return table;
}

} // namespace lumora
