/*
 * Keeps the eight account grids of an AccountTabs and the WalkTabs record of them in step.
 * fillWalkTabs loads both from one pass over the accounts, readWalkTabs later copies the page and
 * selection from the widgets into the record, and showWalkTabRow moves a grid to a row the walk
 * asks for. Selectable rows count from 1.
 */
#include "ledger/vouchers/WalkTabsView.h"

#include <QScrollBar>

#include "ledger/accounts/AccountTabs.h"
#include "platform/StringGrid.h"

namespace lumora {

void setUpWalkTabs(AccountTabs& tabs, QObject* receiver, const std::function<void(TStringGrid*, int row)>& picked)
{
    tabs.setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < 8; ++i) {
        tabs.AccountGrid(i)->setFocusPolicy(Qt::ClickFocus);
        tabs.AccountGrid(i)->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    QObject::connect(&tabs, &AccountTabs::accountDoubleClicked, receiver, picked);
}

WalkTabs fillWalkTabs(AccountTabs& tabs)
{
    WalkTabs walk;
    tabs.FillAccountTabs(0, [&walk](int tab, const AccCat& a) {
        walk.rows[size_t(tab)].push_back({QString::number(a.accCode), a.chinese});
    });
    // A tab that lists accounts always has one selected, the first until the user or the follow
    // moves it: a code that matches nothing takes the selected account.
    for (int p = 0; p < 8; ++p) {
        TStringGrid* g = tabs.AccountGrid(p);
        if (g && g->rowCount() > 1 && g->row() < 1) g->setCurrentCell(1, 0);
    }
    tabs.setCurrentIndex(0);
    return walk;
}

void readWalkTabs(const AccountTabs& tabs, WalkTabs& walk)
{
    walk.activePage = qMax(0, tabs.currentIndex());
    for (int p = 0; p < 8; ++p) {
        const TStringGrid* g = tabs.AccountGrid(p);
        // A missing grid, no current cell (-1) and row 0 all become 0, meaning no selection.
        walk.selected[size_t(p)] = g && g->row() >= 1 ? g->row() : 0;
    }
}

void showWalkTabRow(AccountTabs& tabs, int page, int k)
{
    TStringGrid* g = tabs.AccountGrid(page);
    if (!g || k < 1 || k >= g->rowCount()) return;
    g->setCurrentCell(k, 0);
    // Assumes every row is as tall as row k: a 200 pixel viewport with 24 pixel rows counts 8.
    const int visible = qMax(1, g->viewport()->height() / qMax(1, g->rowHeight(k)));
    g->verticalScrollBar()->setValue(VoucherLineWalk::tabTopRow(k, visible, qMax(0, g->rowAt(0))));
}

} // namespace lumora
