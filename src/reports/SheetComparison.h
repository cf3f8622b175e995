#pragma once
// The balance sheet side by side at several period ends (PeriodEnds), without widgets: column 0 the
// labels of one sheet, then one column per period end (oldest first) holding each row's amount
// (whichever of the sheet's three amount columns held it; message "52" otherwise); row 0 "每" and the
// period word, then "至 " and each end's date. For two periods "差額" (later minus earlier) and
// "改變(%)" (the difference over the earlier amount, times 100; "NA" when an amount reads back as zero).

#include <vector>

#include "reports/BalanceSheet.h"
#include "reports/PeriodEnds.h"

namespace lumora {

class SheetComparison {
public:
    static Sheet build(PeriodEnds::Kind kind, const std::vector<tavixTDateTime>& ends, const ReportTexts& texts = {});
    // The change in percent of two amount texts ("NA" text when it has none).
    static QString change(const QString& earlier, const QString& later, const QString& na);
};

} // namespace lumora
