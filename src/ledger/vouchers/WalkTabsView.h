#pragma once
// The account tabs of a screen with a keyboard walk (the voucher form, the quick cash book, the party
// document forms) as the walk sees them (WalkTabs), and the walk's requests carried back to the tabs.

#include <functional>

#include "ledger/vouchers/VoucherLineWalk.h"

class AccountTabs;
class QObject;
class TStringGrid;

namespace lumora {
// The tabs as a walk's screen shows them: neither the tabs nor their grids take the focus from the
// keyboard (a click gives it to a grid), no cell is edited, and a double click on a grid's row goes
// to `picked` (while `receiver` lives).
void setUpWalkTabs(AccountTabs& tabs, QObject* receiver, const std::function<void(TStringGrid*, int row)>& picked);
// Fills the tabs with the leaf accounts, selects the first row of every tab that lists one and makes
// the first tab active; returns the rows as the walk reads them.
WalkTabs fillWalkTabs(AccountTabs& tabs);
// The active tab and each tab's selected row, read into `walk`.
void readWalkTabs(const AccountTabs& tabs, WalkTabs& walk);
// Selects row k of tab `page` and scrolls it into view (nothing for a row that is not there).
void showWalkTabRow(AccountTabs& tabs, int page, int k);
} // namespace lumora
