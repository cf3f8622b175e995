#pragma once
// The profit and loss statement as a table, without widgets: the movements over [from, to] (both
// stamps included; closings inside take no part) of the income (4000), cost (5000), expense (6000),
// other income (7000) and other expense (8000) sections as indented trees (AccountTree), each with its
// "總額" row; then "毛利" (I - C), "營業利益 (損失)" (I - C - E) and "淨損益" (+ OI - OE). Leaf sums of
// accounts of type 4 and 7 are negated, every other type is shown as summed.
//
// Statement mode drops leaves at zero (within amountsEqual) and the other sections whose totals are
// exactly zero (the operating result then reads "淨損益", key 63); column mode keeps every row, so the
// statements of different periods line up row for row.
//
// The comparison puts the statements of several periods (ProfitLossPeriods) side by side: row 0 "每"
// and the unit, then "至 " and each period's last day; the labels from row 1, each row's amount (from
// whichever column held it) per period; for two periods "差額" (later minus earlier) and "改變(%)"
// (SheetComparison::change: "NA" when an amount reads back as zero).

#include "reports/BalanceSheet.h"
#include "reports/ProfitLossPeriods.h"

namespace lumora {

// The keys of the profit and loss screen's comparison questions (its frame's: reportKeys).
namespace profitLossKeys {
inline constexpr QLatin1String PeriodCount("80"); // how many periods
inline constexpr QLatin1String LastDay("81");     // the last period's last day
} // namespace profitLossKeys

class ProfitLossStatement {
public:
    enum Mode { Statement, Columns };
    static const MessageList& messages();
    static QVector<int> defaultWidths() { return {330, 120, 120, 120}; }
    static constexpr int widthType = 9; // ColumnWidth type of the statement's columns

    // missingCode names a section account that is missing: then there is no table.
    static Sheet build(const tavixTDateTime& from, const tavixTDateTime& to, Mode mode, const ReportTexts& texts = {});
    static Sheet comparison(PeriodEnds::Kind kind, const std::vector<Period>& periods, const ReportTexts& texts = {});
};

} // namespace lumora
