#pragma once
// The closing history as a table, without widgets: for each of the last five closings (oldest on the
// left) one column with the closing's day, its result and the value it stored for every leaf account.
//
//   column 0 (1 px): from row 2 the account's oid; column 1 (160 px): row 1 message "4" (損益), from
//   row 2 "<code> <name>"; columns 2 onward (100 px): row 0 the closing's day, row 1 the result shown
//   as a profit positive (-profitLost), from row 2 the value: negated for types 2, 3, 4 and 7, as
//   stored for 1, 5, 6 and 8; an account the closing stored no value for shows message "5" ("0").
//
// Rows 2 onward are the leaf accounts by code: an account that became a group after a closing has no
// row. Row 0 is the one caption row. Without closings the table has four columns and one row.

#include <functional>

#include "platform/ReportTable.h"
#include "reports/ReportTexts.h"

namespace lumora {

class YearEndHistory {
public:
    // A report's text by key (key, default) -> text; empty: the defaults.
    using Texts = ReportTexts;
    // The messages "1" to "5" with their defaults, in registration order.
    static const QList<QPair<QString, QString>>& messages();
    // How many closings the history shows at most.
    static constexpr int shownClosings = 5;

    static ReportTable build(const Texts& texts = Texts());
};

} // namespace lumora
