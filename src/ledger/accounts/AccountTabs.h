#pragma once
// The eight account tabs that every screen picking leaf accounts by category carries: a page
// control `accPageControl` with the pages `TabSheet1` to `TabSheet8` ("&1資產" ... "&8其他支出"),
// each holding one string grid that fills it: `asset`, `liability`, `stock`, `income`, `cost`,
// `expense`, `otherIncome`, `otherExpense` (category 1 to 8). Column 0 holds the account code,
// column 1 the name; further columns are the screen's own.
//
// A screen embeds it and keeps its own names for the grids:
//
//     accPageControl = new AccountTabs(this);
//     accPageControl->setColumns({MessageText("ID", "帳戶編號"), MessageText("NAME", "帳戶名稱")},
//                                {100, 600});
//     asset = accPageControl->AccountGrid(0);   // ... otherExpense = AccountGrid(7)
//     void FillAccountTabs() { accPageControl->FillAccountTabs(); }
//     TStringGrid* ActiveAccountGrid() { return accPageControl->ActiveAccountGrid(); }
//
// FillAccountTabs appends (as the screens' fillers always did: call it once per screen), or
// refill() cuts every grid to its caption row first.

#include <QTabWidget>
#include <functional>

#include "store/Store.h"

class TStringGrid;

class AccountTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit AccountTabs(QWidget* parent = nullptr);

    // The grid of tab index 0 to 7; none for any other index.
    TStringGrid* AccountGrid(int index) const;
    // The grid of the active tab; none when no tab is active.
    TStringGrid* ActiveAccountGrid() const { return AccountGrid(currentIndex()); }

    // Every grid gets these columns: caption row 0 := captions, widths in pixels.
    void setColumns(const QStringList& captions, const QList<int>& widths);
    // Tab height and (when above 0) width, in pixels.
    void setTabSize(int height, int width = 0);

    // For each tab in turn (made active): appends one row per leaf account of its category, in code
    // order ("type=" n "and length(childs)=0 order by accCode"), column 0 the code, column 1 the
    // name; a grid that got a row gets its caption row fixed. `each` (tab index, account) runs for
    // every account listed. Ends with tab `activeAfter` active. Returns the number of accounts.
    int FillAccountTabs(int activeAfter = 0, const std::function<void(int, const AccCat&)>& each = {});
    // Cuts every grid to its caption row (not fixed), then FillAccountTabs.
    int refill(int activeAfter = 0, const std::function<void(int, const AccCat&)>& each = {});

    // The account code in column 0 of a grid row; 0 for the caption row, an empty row or a text
    // that is no code.
    static int rowCode(const TStringGrid* grid, int row);
    // The code of the grid's current row (see rowCode).
    static int selectedCode(const TStringGrid* grid);
    // The tab of the grid (0 to 7), -1 for another grid.
    int indexOfGrid(const TStringGrid* grid) const;
    // Makes the account's tab active and its row current; false when no tab lists it.
    bool selectAccount(int code);

    static QString tabCaption(int index);   // "&1資產" ... "&8其他支出"
    static QString categoryName(int index); // "資產" ... "其他支出"; empty outside 0 to 7
    static QString gridName(int index);     // "asset" ... "otherExpense"
    // Adds category tab `index` to `tabs`: a page "TabSheet<index+1>" captioned tabCaption(index),
    // filled edge to edge by the widget `make` builds on it. Returns that widget.
    static QWidget* addCategoryPage(QTabWidget* tabs, int index, const std::function<QWidget*(QWidget* page)>& make);

Q_SIGNALS:
    // A double click on an account grid (also on its caption row).
    void accountDoubleClicked(TStringGrid* grid, int row);

private:
    TStringGrid* m_grids[8] = {};
};
