#pragma once
// The account tabs of a screen with a keyboard walk (the voucher form, the quick cash book) as the
// walk sees them (WalkTabs), and the walk's requests carried back to the tabs.

#include "ledger/vouchers/VoucherLineWalk.h"

class AccountTabs;

namespace lumora {
// Fills the tabs with the leaf accounts, selects the first row of every tab that lists one and makes
// the first tab active; returns the rows as the walk reads them.
WalkTabs fillWalkTabs(AccountTabs& tabs);
// The active tab and each tab's selected row, read into `walk`.
void readWalkTabs(const AccountTabs& tabs, WalkTabs& walk);
// Selects row k of tab `page` and scrolls it into view (nothing for a row that is not there).
void showWalkTabRow(AccountTabs& tabs, int page, int k);
} // namespace lumora
