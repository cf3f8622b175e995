/*
 * Turns the ledger's sums per period into chart points and proposes the date ranges to chart.
 * run() first settles which accounts belong to the requested quantity and in which sign, then
 * walks the periods once with a running total that starts at zero at the request's from-stamp. The
 * range functions do not depend on run(); each returns a from and to stamp.
 */
#include "reports/ChartAnalysis.h"

#include "ledger/closing/YearEndRules.h"
#include "core/Amounts.h"

namespace lumora {

QString ChartAnalysis::heading(Mode mode, LedgerBalances::Period period, const QString& name)
{
    // Indexed by the number of the Period value, so the order here must follow that enum.
    static const char* const words[] = {"每年", "每月", "每日"};
    const QString every = QString::fromUtf8(words[int(period)]);
    switch (mode) {
    case Account:
    case Type: return name + every + QStringLiteral("分析圖表");
    case GrossProfit: return QStringLiteral("毛利") + every + QStringLiteral("分析圖表");
    case BalanceSheet: return every + QStringLiteral("資產負債分析圖表");
    case ProfitLoss: return every + QStringLiteral("損益分析圖表");
    }
    return QString();
}

std::vector<ChartPoint> ChartAnalysis::run(const Request& r)
{
    // Which accounts count, and the sign they are plotted in.
    std::map<oid_t, int> types = LedgerBalances::accountTypes();
    oid_t account = 0;
    if (r.mode == Account) {
        dbStatement st(QStringLiteral("SELECT oid FROM AccCat WHERE accCode = ?1 ORDER BY oid LIMIT 1"));
        st.bind(1, r.code);
        // An unknown account code gives an empty chart.
        if (!st.next()) return {};
        account = oid_t(st.integer(0));
    }
    auto counts = [&](oid_t a, int type) {
        switch (r.mode) {
        case Account: return a == account;
        case Type: return type == r.type;
        case GrossProfit: return type == 4 || type == 5;
        case BalanceSheet: return type < 3;
        case ProfitLoss: return type > 3;
        }
        return false;
    };
    // Both profit modes are negated outright, accounts and types ask shownNegated, and the net
    // assets stay as summed. Sums of -500 and 300 in types 4 and 5 make -200, plotted as 200.
    const bool negated = r.mode == GrossProfit || r.mode == ProfitLoss ||
                         ((r.mode == Account || r.mode == Type) && LedgerBalances::shownNegated(r.type));
    std::vector<ChartPoint> points;
    double running = 0;
    for (const auto& [period, sums] : LedgerBalances::sumsByPeriod(r.from, r.to, r.period)) {
        bool any = false;
        double total = 0;
        for (const auto& [a, sum] : sums) {
            const auto t = types.find(a);
            if (t == types.end() || !counts(a, t->second)) continue;
            any = true;
            total += sum;
        }
        // A period without a counted line gives no point; one whose lines cancel out still gives a
        // point at zero.
        if (!any) continue;
        running += total;
        const int key = r.period == LedgerBalances::Period::Year    ? period.year()
                        : r.period == LedgerBalances::Period::Month ? period.month()
                                                                    : period.day();
        // Rounding touches only the plotted values; running keeps the unrounded sum, so rounding
        // differences do not build up from point to point.
        points.push_back(
            {period, key, roundToLedger(negated ? -total : total), roundToLedger(negated ? -running : running)});
    }
    return points;
}

std::optional<std::pair<tavixTDateTime, tavixTDateTime>> ChartAnalysis::yearRange()
{
    dbStatement st(QStringLiteral("SELECT min(transDate), max(transDate), count(*) FROM GeneralLedger"));
    // An aggregate query returns a row even for an empty table, so the count tells whether there
    // are vouchers.
    if (!st.next() || st.integer(2) == 0) return std::nullopt;
    return std::pair{tavixTDateTime(st.real(0)), tavixTDateTime(st.real(1))};
}

std::pair<tavixTDateTime, tavixTDateTime> ChartAnalysis::monthRange(const QDate& today)
{
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1).addYears(-1);
    // 15 May 2024 starts at 1 April 2023, but 10 January 2024 at 1 December 2023.
    const QDate start = today.month() == 1 ? QDate(today.year() - 1, 12, 1) : first;
    return {tavixTDateTime(start), YearEndRules::closingStamp(today)};
}

std::pair<tavixTDateTime, tavixTDateTime> ChartAnalysis::dayRange(const QDate& today)
{
    const QDate monthBefore = QDate(today.year(), today.month(), 1).addMonths(-1);
    // 31 March 2023 is cut to 28 February, and the day added below makes the start 1 March.
    const int day = qMin(today.day(), monthBefore.daysInMonth());
    return {tavixTDateTime(QDate(monthBefore.year(), monthBefore.month(), day).addDays(1)),
            YearEndRules::closingStamp(today)};
}

} // namespace lumora
