#pragma once
// The balance sheet as a table, without widgets: as at a stamp, the asset, liability and equity
// sections (accounts 1000, 2000, 3000) as indented trees in `childs` order with the balances of
// LedgerBalances::balancesAt, totals of the first two group levels, the section totals, the net
// assets, the result since the latest closing ("損益") and the equity total. The rows depend only on
// the account tree, so sheets of different dates line up row for row.
//
//   column 0 label; 1 balances two or more levels below a section and second-level totals; 2 balances
//   directly below a section, first-level totals and the result; 3 section totals and net assets.

#include <vector>

#include "platform/ReportTable.h"
#include "reports/ReportTexts.h"
#include "store/Store.h"

namespace lumora {

// The keys of the balance sheet screen's comparison questions and date line (its frame's: reportKeys).
namespace balanceSheetKeys {
inline constexpr QLatin1String PeriodCount("50"); // how many periods
inline constexpr QLatin1String LastDay("51");     // the last period's last day
inline constexpr QLatin1String DateLine("DATE");  // the printed date line's first words
} // namespace balanceSheetKeys

struct Sheet {
    ReportTable table;
    std::vector<int> leafCodes; // per row: the code of the leaf account it shows, 0 for any other row
    int missingCode = 0;        // a section account (1000, 2000, 3000) that is missing: no table
};

class BalanceSheet {
public:
    static const MessageList& messages();
    static QVector<int> defaultWidths() { return {330, 120, 120, 120}; }
    static constexpr int widthType = 10; // ColumnWidth type of the sheet's columns

    static Sheet build(const tavixTDateTime& stamp, const ReportTexts& texts = {});
    // The sheets at each of the stamps, each as build gives it alone: the chart read once, every balance
    // from one pass over the ledger (LedgerBalances::standingsAt). A missing section account: that one
    // sheet, naming it.
    static std::vector<Sheet> buildEach(const std::vector<tavixTDateTime>& stamps, const ReportTexts& texts = {});
};

} // namespace lumora
