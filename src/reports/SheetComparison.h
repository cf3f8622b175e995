#pragma once
// The balance sheet side by side at several period ends (PeriodEnds), without widgets: column 0 the
// labels of one sheet, then one column per period end (oldest first) holding each row's amount
// (whichever of the sheet's three amount columns held it; message "52" otherwise); row 0 "每" and the
// period word, then "至 " and each end's date. For two periods "差額" (later minus earlier) and
// "改變(%)" (the difference over the earlier amount, times 100; "NA" when an amount reads back as zero).

#include <functional>
#include <vector>

#include "reports/BalanceSheet.h"
#include "reports/PeriodEnds.h"

namespace lumora {

class SheetComparison {
public:
    static Sheet build(PeriodEnds::Kind kind, const std::vector<tavixTDateTime>& ends, const ReportTexts& texts = {});
    // The change in percent of two amount texts ("NA" text when it has none).
    static QString change(const QString& earlier, const QString& later, const QString& na);

    // What a comparison of sheets of one layout fills in beside its labels.
    struct Columns {
        QString emptyAmount;            // a row a sheet has no amount in
        int amountColumns = 0;          // the sheet's columns after the labels that may hold a row's amount
        QString diffTitle, changeTitle; // two periods: the captions of the two last columns
        // Two periods: those two columns of a row from its earlier and later amounts.
        std::function<QStringList(const QString& earlier, const QString& later)> difference;
    };
    // The sheets at `ends` (sheetAt(i) for ends[i], oldest first) side by side: column 0 the labels of the
    // first, then each sheet's amount of the row; row 0 "每" and the period word, then "至 " and each end's
    // date. A sheet missing an account gives its missing code and nothing else.
    static Sheet sideBySide(PeriodEnds::Kind kind, const std::vector<tavixTDateTime>& ends,
                            const std::function<Sheet(size_t)>& sheetAt, const Columns& columns);
};

} // namespace lumora
