/*
 * Steps back from a last day one year, month or day at a time, then turns each day into the stamp
 * that closes its period.
 */
#include "reports/PeriodEnds.h"

#include "ledger/closing/YearEndRules.h"

namespace lumora {

QString PeriodEnds::word(Kind kind)
{
    switch (kind) {
    case Year: return QStringLiteral("年");
    case Month: return QStringLiteral("月");
    case Day: return QStringLiteral("日");
    }
    return QString();
}

QDate PeriodEnds::proposal(Kind kind, const QDate& today, const std::optional<QDate>& latestClosingDay)
{
    switch (kind) {
    case Year: return latestClosingDay ? *latestClosingDay : QDate(today.year(), 12, 31);
    // Starting from the 1st keeps the month step exact: 31 January goes to 1 January, 1 February,
    // 31 January.
    case Month: return QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
    case Day: return today;
    }
    return today;
}

tavixTDateTime PeriodEnds::endOf(const QDate& day) { return YearEndRules::closingStamp(day); }

std::vector<tavixTDateTime> PeriodEnds::ends(Kind kind, const QDate& last, int count)
{
    std::vector<QDate> days;
    QDate d = last;
    // An invalid day or a count of zero or less gives an empty list.
    for (int k = 0; k < count && d.isValid(); ++k) {
        days.insert(days.begin(), d);
        switch (kind) {
        case Year: d = d.addYears(-1); break; // Qt keeps the day inside the month: 29 Feb -> 28 Feb
        // The 1st less one day fits every month length: 31 March gives 28 or 29 February.
        case Month: d = QDate(d.year(), d.month(), 1).addDays(-1); break;
        case Day: d = d.addDays(-1); break;
        }
    }
    std::vector<tavixTDateTime> stamps;
    for (const QDate& day : days) stamps.push_back(endOf(day));
    return stamps;
}

} // namespace lumora
