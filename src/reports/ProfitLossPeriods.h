#pragma once
// The periods of the profit and loss comparisons, without widgets. Every period runs from 00:00:00.000
// of its first day to 23:59:59.999 of its last day and the next one starts right after it, so no stamp
// falls between two columns. Counting back from the last day E:
//   year:  from the first day of the month of E + 1 day, one year earlier (31 Dec: 1 Jan of the same
//          year; 30 June: 1 July a year before; 15 June: 1 June a year before)
//   month: from the first day of E's month
//   day:   E's day alone
// Proposals for the last day: for years 31 December from April on, 31 March from January to March;
// for months and days those of the balance sheet (PeriodEnds).

#include <QDate>
#include <vector>

#include "reports/PeriodEnds.h"

namespace lumora {

struct Period {
    tavixTDateTime from, to;
};

class ProfitLossPeriods {
public:
    static QDate proposal(PeriodEnds::Kind kind, const QDate& today);
    // `count` periods, the last ending on `last`, oldest first.
    static std::vector<Period> periods(PeriodEnds::Kind kind, const QDate& last, int count);
};

} // namespace lumora
