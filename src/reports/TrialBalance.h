#pragma once
// The trial balance's figures, without widgets: every leaf account's balance as at a stamp
// (LedgerBalances::balancesAt) placed in the debit or the credit column, and the printed list of the
// eight tabs with a blank row and the totals of the printed cells.
//
// Placement (an exact comparison with zero): above zero debit, below zero credit (negated); a zero
// balance shows "0" on the tab's own side (debit on tabs 1, 5, 6, 8; credit on 2, 3, 4, 7). The
// blank cells are messages "5" to "8".

#include <map>

#include "platform/ReportTable.h"
#include "reports/ReportTexts.h"
#include "store/Store.h"

namespace lumora {

// The keys of the trial balance screen's captions and date line that the screen asks for by name.
namespace trialBalanceKeys {
inline constexpr QLatin1String AccountCode("1");
inline constexpr QLatin1String AccountName("2");
inline constexpr QLatin1String Debit("3");
inline constexpr QLatin1String Credit("4");
inline constexpr QLatin1String DateLine("12"); // the printed date line's first word
} // namespace trialBalanceKeys

class TrialBalance {
public:
    static const MessageList& messages();
    static constexpr int rowNameColumns = 2; // the account's code and name
    // The (debit, credit) cells of a signed balance on tab 1..8.
    static QPair<QString, QString> placement(double balance, int tab, const ReportTexts& texts = {});
    // Every leaf account's signed balance at the stamp, by account code.
    static std::map<int, double> balancesByCode(const tavixTDateTime& stamp);
    // The print: the titles of the first tab, the account rows of every tab, a blank row ("9") and
    // the totals row ("10", "11", the sums of the printed debit and credit cells).
    static ReportTable printTable(const QStringList& titles, const QVector<int>& widths, const QList<QStringList>& rows,
                                  const ReportTexts& texts = {});
};

} // namespace lumora
