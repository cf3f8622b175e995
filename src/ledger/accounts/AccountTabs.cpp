/*
 * Builds a tab widget with one string grid per account category and fills the grids from the
 * stored leaf accounts. The constructor makes the pages and keeps the grid pointers by tab index,
 * where index i stands for account type i + 1. Screens call setColumns for the captions first,
 * then FillAccountTabs, which appends below whatever rows exist, or refill, which cuts the grids
 * first. The lookups go the other way, from a grid row to an account code or from a code to its
 * tab and row.
 */
#include "ledger/accounts/AccountTabs.h"

#include <QTabBar>
#include <QVBoxLayout>

#include "platform/StringGrid.h"

namespace {
// Object names of the grids, in the same order as kCategories; both arrays are indexed by tab, so
// an entry moved in one must move in the other.
const char* const kGridNames[8] = {"asset", "liability", "stock",       "income",
                                   "cost",  "expense",   "otherIncome", "otherExpense"};
const char* const kCategories[8] = {"資產", "負債", "股本", "收入", "成本", "支出", "其他收入", "其他支出"};
} // namespace

AccountTabs::AccountTabs(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("accPageControl"));
    for (int i = 0; i < 8; ++i) {
        addCategoryPage(this, i, [this, i](QWidget* page) {
            auto* grid = new TStringGrid(page);
            grid->setObjectName(gridName(i));
            grid->setColCount(2);
            grid->setRowCount(1);
            grid->setFixedRows(0);
            grid->setSelectionBehavior(QAbstractItemView::SelectRows);
            grid->setShowGrid(true);
            connect(grid, &QTableWidget::cellDoubleClicked, this,
                    [this, grid](int row, int) { Q_EMIT accountDoubleClicked(grid, row); });
            // Stored before addCategoryPage adds the tab, so the pointer is already there when the
            // tab widget makes its first page current.
            m_grids[i] = grid;
            return grid;
        });
    }
    setTabSize(30);
}

TStringGrid* AccountTabs::AccountGrid(int index) const { return index >= 0 && index < 8 ? m_grids[index] : nullptr; }

void AccountTabs::setColumns(const QStringList& captions, const QList<int>& widths)
{
    for (TStringGrid* grid : m_grids) {
        grid->setColCount(int(captions.size()));
        if (grid->rowCount() < 1) grid->setRowCount(1);
        for (int c = 0; c < captions.size(); ++c) {
            grid->setCell(c, 0, captions.at(c));
            // A widths list shorter than the captions leaves the remaining columns at the width
            // they had.
            if (c < widths.size()) grid->setColWidth(c, widths.at(c));
        }
    }
}

void AccountTabs::setTabSize(int height, int width)
{
    QString style = QStringLiteral("QTabBar::tab { height: %1px; }").arg(height);
    if (width > 0) style = QStringLiteral("QTabBar::tab { height: %1px; width: %2px; }").arg(height).arg(width);
    tabBar()->setStyleSheet(style);
}

int AccountTabs::FillAccountTabs(int activeAfter, const std::function<void(int, const AccCat&)>& each)
{
    dbCursor<AccCat> accounts;
    int4 type = 0;
    dbQuery q;
    // Built once while type is still 0 and run again for each tab: the query refers to the
    // variable, so the value assigned in the loop is the one select uses.
    q = "type=", type, "and length(childs)=0 order by accCode";
    int total = 0;
    for (int i = 0; i < 8; ++i) {
        // ActiveAccountGrid below depends on this, and a callback can rely on the tab it is told
        // about being the active one.
        setCurrentIndex(i);
        TStringGrid* grid = ActiveAccountGrid();
        type = i + 1;
        int added = 0;
        if (accounts.select(q) > 0) {
            do {
                const int row = grid->rowCount();
                grid->setRowCount(row + 1);
                grid->setCell(0, row, QString::number(accounts->accCode));
                grid->setCell(1, row, accounts->chinese);
                // Runs once the row holds code and name, so the callback can fill further columns
                // of the grid's last row.
                if (each) each(i, *accounts);
                ++added;
            } while (accounts.next());
        }
        if (added > 0) grid->setFixedRows(1);
        total += added;
    }
    setCurrentIndex(activeAfter);
    return total;
}

int AccountTabs::refill(int activeAfter, const std::function<void(int, const AccCat&)>& each)
{
    for (TStringGrid* grid : m_grids) {
        // Without the cut the new rows would be appended below the old ones and each account would
        // be listed twice.
        grid->setRowCount(1);
        grid->setFixedRows(0);
    }
    return FillAccountTabs(activeAfter, each);
}

int AccountTabs::rowCode(const TStringGrid* grid, int row)
{
    // With one fixed row, row 0 gives 0 here; while the caption row is not fixed, its text fails
    // the number conversion below and gives 0 as well.
    if (!grid || row < 0 || row >= grid->rowCount() || row < grid->fixedRows()) return 0;
    bool ok = false;
    const int code = grid->cell(0, row).trimmed().toInt(&ok);
    return ok ? code : 0;
}

int AccountTabs::selectedCode(const TStringGrid* grid) { return grid ? rowCode(grid, grid->row()) : 0; }

int AccountTabs::indexOfGrid(const TStringGrid* grid) const
{
    for (int i = 0; i < 8; ++i)
        if (m_grids[i] == grid) return i;
    return -1;
}

bool AccountTabs::selectAccount(int code)
{
    const QString text = QString::number(code);
    for (int i = 0; i < 8; ++i) {
        TStringGrid* grid = m_grids[i];
        for (int r = grid->fixedRows(); r < grid->rowCount(); ++r) {
            // Compares text with text: FillAccountTabs wrote the code with the same
            // QString::number.
            if (grid->cell(0, r) == text) {
                setCurrentIndex(i);
                grid->setCurrent(0, r);
                grid->scrollToItem(grid->item(r, 0));
                return true;
            }
        }
    }
    return false;
}

QString AccountTabs::tabCaption(int index)
{
    // The ampersand makes the digit the tab's shortcut key: index 0 gives "&1資產".
    return index >= 0 && index < 8 ? QStringLiteral("&%1").arg(index + 1) + QString::fromUtf8(kCategories[index])
                                   : QString();
}

QString AccountTabs::categoryName(int index)
{
    return index >= 0 && index < 8 ? QString::fromUtf8(kCategories[index]) : QString();
}

QString AccountTabs::gridName(int index)
{
    return index >= 0 && index < 8 ? QString::fromLatin1(kGridNames[index]) : QString();
}

QWidget* AccountTabs::addCategoryPage(QTabWidget* tabs, int index, const std::function<QWidget*(QWidget* page)>& make)
{
    // Created without a parent, because addTab takes ownership of the page.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet%1").arg(index + 1));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* content = make(page);
    layout->addWidget(content);
    tabs->addTab(page, tabCaption(index));
    return content;
}
