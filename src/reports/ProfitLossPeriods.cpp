/*
 * Cuts the time before a last day into adjoining periods by finding each period's first day and
 * ending the earlier period on the day before.
 */
#include "reports/ProfitLossPeriods.h"

namespace lumora {

QDate ProfitLossPeriods::proposal(PeriodEnds::Kind kind, const QDate& today)
{
    if (kind == PeriodEnds::Year) return today.month() >= 4 ? QDate(today.year(), 12, 31) : QDate(today.year(), 3, 31);
    return PeriodEnds::proposal(kind, today, std::nullopt);
}

std::vector<Period> ProfitLossPeriods::periods(PeriodEnds::Kind kind, const QDate& last, int count)
{
    std::vector<Period> out;
    QDate end = last;
    for (int k = 0; k < count && end.isValid(); ++k) {
        QDate start;
        switch (kind) {
        case PeriodEnds::Year: {
            const QDate next = end.addDays(1);
            start = QDate(next.year() - 1, next.month(), 1);
            break;
        }
        case PeriodEnds::Month: start = QDate(end.year(), end.month(), 1); break;
        case PeriodEnds::Day: start = end; break;
        }
        if (!start.isValid()) break;
        out.insert(out.begin(), Period{tavixTDateTime(start), PeriodEnds::endOf(end)});
        // Only the newest year can end inside a month: one ending 15 June 2024 starts on 1 June
        // 2023, so the one before ends on 31 May 2023.
        end = start.addDays(-1);
    }
    return out;
}

} // namespace lumora
