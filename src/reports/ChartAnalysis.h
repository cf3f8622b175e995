#pragma once
// The analyses of the chart screen, without widgets: how one quantity of the ledger moved period by
// period between two stamps: an account, every account of a type, the gross profit (types 4 and 5,
// negated), the net assets (types 1 and 2 as summed) or the profit (types 4 to 8, negated); accounts
// and types are shown by the sign rule of their type. Each period with lines of the quantity gives
// its total and the running total since the from-date (no opening is read). A period is a year, a
// year and month, or a date (LedgerBalances::sumsByPeriod), so equal month or day numbers of
// different periods never merge; its label is the key number (year, month or day of the month).
// The period buttons' proposals live here too.

#include <QDate>
#include <QString>
#include <utility>
#include <vector>

#include "ledger/closing/LedgerBalances.h"

namespace lumora {

struct ChartPoint {
    QDate period;
    int key = 0; // the year, the month or the day of the month
    double periodTotal = 0;
    double runningTotal = 0;
};

class ChartAnalysis {
public:
    enum Mode { Account, Type, GrossProfit, BalanceSheet, ProfitLoss };
    struct Request {
        Mode mode = Account;
        int code = 0; // Account
        int type = 0; // Account and Type: the tab's type (also the sign)
        tavixTDateTime from, to;
        LedgerBalances::Period period = LedgerBalances::Period::Year;
    };
    static std::vector<ChartPoint> run(const Request& request);
    // The heading of a run: "每年分析圖表" and the like after the account or type name.
    static QString heading(Mode mode, LedgerBalances::Period period, const QString& name);

    // The period buttons' ranges. Year: the first and the last voucher's stamps (none without
    // vouchers). Month: the 1st of the month before this one a year earlier, to today 23:59:59.999.
    // Day: the day after the same day of the month before (the month before's last day + 1 when it
    // is shorter), to today 23:59:59.999.
    static std::optional<std::pair<tavixTDateTime, tavixTDateTime>> yearRange();
    static std::pair<tavixTDateTime, tavixTDateTime> monthRange(const QDate& today);
    static std::pair<tavixTDateTime, tavixTDateTime> dayRange(const QDate& today);
};

} // namespace lumora
