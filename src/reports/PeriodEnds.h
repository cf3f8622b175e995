#pragma once
// The period ends of the comparisons (balance sheet, profit and loss), without widgets. Every period
// ends at 23:59:59.999 of its last day, so a voucher typed at "23:59" lies inside it.
//   year:  the same month and day a year earlier (29 February: 28 February of a common year)
//   month: the last day of the previous month
//   day:   the previous day
// Proposals for the last end: the latest closing's day for years (even after today; without one 31
// December of this year), the last day of this month for months, today for days.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "store/Store.h"

namespace lumora {

class PeriodEnds {
public:
    enum Kind { Year, Month, Day };
    // "年", "月", "日".
    static QString word(Kind kind);
    static QDate proposal(Kind kind, const QDate& today, const std::optional<QDate>& latestClosingDay);
    // The ends of `count` periods, the last ending on `last`, oldest first.
    static std::vector<tavixTDateTime> ends(Kind kind, const QDate& last, int count);
    // The end stamp of a day: 23:59:59.999.
    static tavixTDateTime endOf(const QDate& day);
    static constexpr int maxCount = 1000;
};

} // namespace lumora
