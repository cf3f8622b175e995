/*
 * Shows the quick cash book as a form and turns keys, clicks and buttons into steps of the walk,
 * the balance run and the save, none of which know widgets. The grid's cells are the one store of
 * the rows: a step copies them out with walkState or rows, changes the copy and writes it back
 * with applyWalk or setRows. While m_applying is set, the handlers that such a write sets off do
 * not recalculate. The opening balance label's text is the start of the balance run, so it has to
 * be set before CalculateBalances. FillAccountTabs must run before the walk is used, and a stored
 * save becomes lasting by the commit in YesActionExecute.
 */
#include "ledger/quickbook/TQuickForm.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <utility>

#include "ledger/accounts/AccountTabs.h"
#include "ledger/accounts/TAccSelectForm.h"
#include "ledger/vouchers/ColumnWidths.h"
#include "ledger/vouchers/WalkGrid.h"
#include "ledger/vouchers/WalkTabsView.h"
#include "output/PrintRoads.h"
#include "output/GridExport.h"
#include "output/TPrintPreviewUForm.h"
#include "platform/ReportTable.h"
#include "platform/StringGrid.h"
#include "shell/AccountBox.h"
#include "shell/ALEdit.h"
#include "shell/FlowRow.h"
#include "core/Core.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "shell/Services.h"
#include "shell/WorkProgress.h"

using namespace lumora;

namespace {

// The loading in the constructor, storeWidthsOnClose and FormClose must all use the same value, or
// the widths would not be read from where they were stored.
constexpr int kWidthType = 24;

// The cast is unchecked; it holds because the constructor puts a WalkGrid into grid and nothing
// here replaces it.
WalkGrid* quickGrid(TStringGrid* g) { return static_cast<WalkGrid*>(g); }

} // namespace

QString TQuickForm::msg(QLatin1String key) { return MessageText(key, quickMessageDefault(key)); }

TQuickForm::TQuickForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("QuickForm"));
    setWindowTitle(QStringLiteral("快速加入表"));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    // Runs before the first caption is asked for, so that the messages are registered in the order
    // of quickBookMessages and not in the order the widgets happen to need them.
    for (const auto& m : quickBookMessages()) MessageText(m.first, m.second);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    accPageControl = new AccountTabs(this);
    accPageControl->setColumns({msg(quickBookKeys::PickCode), msg(quickBookKeys::PickName)}, {80, 600});
    setUpWalkTabs(*accPageControl, this, [this](TStringGrid* g, int row) { assetDblClick(g, row); });
    root->addWidget(accPageControl, 1);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("headerPanel"));
    // The account, the remark and the opening balance, each whole, on further lines where the window is too
    // narrow for them all; the edit boxes take the room a line leaves.
    auto* headerLayout = new FlowRow(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto* accountCaption = new QLabel(QStringLiteral("帳戶 "), header);
    account = new TALEdit(header);
    account->setObjectName(QStringLiteral("account"));
    account->setReadOnly(true);
    // Tab passes the read-only box by, while a click can still focus it; Enter then leads to the
    // grid through eventFilter.
    account->setFocusPolicy(Qt::ClickFocus);
    account->setStyleSheet(QStringLiteral("background: rgb(217, 232, 249)"));
    account->installEventFilter(this);
    showsAccount(account);
    searchCustomerButton = new QPushButton(QStringLiteral("選擇"), header);
    searchCustomerButton->setObjectName(QStringLiteral("searchCustomerButton"));
    // An auto-default button in a dialog is pressed by Enter, which this form uses to walk from
    // field to field.
    searchCustomerButton->setAutoDefault(false);
    connect(searchCustomerButton, &QPushButton::clicked, this,
            [this] { guard([this] { searchCustomerButtonClick(true); }); });
    headerLayout->addGroup({accountCaption, account, searchCustomerButton}, -1, {0, 1, 0});
    auto* remarkCaption = new QLabel(QStringLiteral("備註 "), header);
    remark = new TALEdit(header);
    remark->setObjectName(QStringLiteral("remark"));
    remark->installEventFilter(this);
    headerLayout->addGroup({remarkCaption, remark}, -1, {0, 2});
    const auto balanceLabel = [header](const char* name) {
        auto* l = new QLabel(QStringLiteral("0.00"), header);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setBold(true);
        f.setPixelSize(19);
        l->setFont(f);
        l->setMinimumWidth(130);
        return l;
    };
    // This text is data as well as display: CalculateBalances reads the opening balance back from
    // it. Until an account is chosen the run therefore starts at 0.00.
    openBalance = balanceLabel("openBalance");
    headerLayout->addGroup({new QLabel(QStringLiteral("期初結餘:"), header), openBalance});
    root->addWidget(header);

    auto* walkGrid = new WalkGrid(this);
    walkGrid->firstAmountColumn = qOut;
    // The same two columns from which gridSelectCell moves the cursor away.
    walkGrid->shownOnly = {qName, qBalance};
    walkGrid->hooks.walkKey = [this](int key) { gridKeyDown(key); };
    // The typed text goes into the cell first, because gridSetEditText builds its walk state from
    // the cells and would otherwise follow the code as it was before this keystroke.
    walkGrid->hooks.editText = [this](int col, int row, const QString& text) {
        grid->setCell(col, row, text);
        gridSetEditText(col, row);
    };
    walkGrid->hooks.currentChanged = [this](const QModelIndex& current, const QModelIndex&) {
        if (current.isValid()) gridSelectCell(current.column(), current.row());
    };
    // Returns the refusal's text to the grid, which says it; an empty text means that no code was
    // refused.
    walkGrid->hooks.codeLeft = [this](int r) {
        QString refused;
        guard([&] { refused = codeLeft(r); });
        return refused;
    };
    // The insert and delete commands work on currentRow, so a press must set it even where the
    // current cell does not change.
    walkGrid->hooks.mousePressed = [this, walkGrid](int row) {
        currentRow = row;
        walkGrid->viewport()->update();
    };
    walkGrid->setUpLines(quickColumns, 9);
    grid = walkGrid;
    // Every change of a cell (typed, corrected, cleared, left by a click or by a key) shows every row's
    // balance from the opening balance and the rows above it.
    connect(grid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // CalculateBalances writes the whole grid back, so without the m_applying test it would
        // set itself off again without end. Row 0 holds captions, and the balance column is the
        // result of the run, not its input.
        if (!m_applying && row >= 1 && col != qBalance) CalculateBalances();
    });
    grid->setObjectName(QStringLiteral("grid"));
    grid->setFixedHeight(231);
    // Indexed by column number, so the order must remain that of QuickColumn.
    static constexpr QLatin1String captions[quickColumns] = {
        quickBookKeys::ColCode, quickBookKeys::ColName, quickBookKeys::ColDate,   quickBookKeys::ColDesc,
        quickBookKeys::ColOut,  quickBookKeys::ColIn,   quickBookKeys::ColBalance};
    for (int c = 0; c < quickColumns; ++c) {
        grid->setCell(c, 0, msg(captions[c]));
        grid->setColWidth(c, quickGridDefaultWidths[size_t(c)]);
    }
    for (int c = qOut; c <= qBalance; ++c) {
        grid->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        grid->setFigureColumn(c);
    }
    grid->setFigureColumn(qDate);
    root->addWidget(grid);

    PopupMenu1 = new QMenu(this);
    insertLine = PopupMenu1->addAction(QStringLiteral("插入新行"), this, [this] { insertLineClick(); });
    removeLine = PopupMenu1->addAction(QStringLiteral("刪除一行"), this, [this] { removeLineClick(); });
    walkGrid->setLineMenu(PopupMenu1);

    // The final balance at the right, whole, on a line of its own where the window is too narrow.
    auto* middle = new FlowRow;
    addRowButton = new QPushButton(QStringLiteral("擴充行數"), this);
    addRowButton->setObjectName(QStringLiteral("addRowButton"));
    connect(addRowButton, &QPushButton::clicked, this, [this] { guard([this] { addRowButtonClick(); }); });
    middle->addWidget(addRowButton);
    middle->addStretch();
    closeBalance = balanceLabel("closeBalance");
    // balanceLabel creates its label inside the header; this one belongs to the line below the
    // grid and so has to move to the form.
    closeBalance->setParent(this);
    middle->addGroup({new QLabel(QStringLiteral("最終結餘:"), this), closeBalance});
    root->addLayout(middle);

    helpAction = addKeyAction(QStringLiteral("helpAction"), QStringLiteral("說明 F1"), Qt::Key_F1,
                              [this] { helpActionExecute(); });
    const EntryActions entry = addEntryActions(
        *this, [this] { YesActionExecute(); }, [this] { NoActionExecute(); }, [this] { printActionExecute(); });
    YesAction = entry.save;
    NoAction = entry.close;
    printAction = entry.print;
    // The buttons, each whole, on a further line where the window is too narrow for them all.
    auto* buttons = new FlowRow;
    // A button with an action is bound to it and gets no text of its own here; the export and
    // import buttons have no action and are connected by hand below.
    const auto button = [this, buttons](QPushButton*& b, const char* name, const QString& text, QAction* action) {
        b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        if (action) bindButton(b, action);
        buttons->addWidget(b);
    };
    button(helpButton, "helpButton", QString(), helpAction);
    button(exportButton, "exportButton", QStringLiteral("匯出"), nullptr);
    button(ImportButton, "ImportButton", QStringLiteral("匯入"), nullptr);
    // The focus stays in the cell being typed in when these two are clicked, so their handlers
    // commit the cell editor themselves before they touch the rows.
    exportButton->setFocusPolicy(Qt::NoFocus);
    ImportButton->setFocusPolicy(Qt::NoFocus);
    connect(exportButton, &QPushButton::clicked, this, [this] { guard([this] { exportButtonClick(); }); });
    connect(ImportButton, &QPushButton::clicked, this, [this] { guard([this] { ImportButtonClick(); }); });
    buttons->addStretch();
    button(printButton, "printButton", QString(), printAction);
    button(YesButton, "YesButton", QString(), YesAction);
    button(NoButton, "NoButton", QString(), NoAction);
    root->addLayout(buttons);

    guard([this] {
        // A stored list shorter than the grid leaves the remaining columns at their default
        // widths, and entries beyond the last column are ignored.
        const QVector<int> widths = loadColumnWidths(kWidthType, gridColumnWidths(*grid), true);
        for (int c = 0; c < widths.size() && c < quickColumns; ++c) grid->setColWidth(c, widths[c]);
    });
    storeWidthsOnClose(this, kWidthType, *grid);
    // Placed after the loading on purpose of order: the date column opens at 100 whatever width
    // was stored for it.
    grid->setColWidth(qDate, 100);
    setMaximised();

    // Rows typed from row 1 on: Esc and the close box ask whether to close; nothing is saved.
    setUnsavedWork({msg(quickBookKeys::CloseQuestion),
                    [this] {
                        quickGrid(grid)->commitTyped(); // the cell being typed in counts
                        // Row 1's code stands for the whole grid, the same test that printing
                        // uses.
                        return !grid->cell(qCode, 1).isEmpty();
                    },
                    {}});
}

// Keeps the tabs' content in m_tabs, which walkState copies for each step and then brings up to
// date with readWalkTabs.
void TQuickForm::FillAccountTabs() { m_tabs = fillWalkTabs(*accPageControl); }

TStringGrid* TQuickForm::ActiveAccountGrid() const { return accPageControl->ActiveAccountGrid(); }

// The result is a copy; a change to it reaches the screen through setRows.
QuickRows TQuickForm::rows() const { return grid->lineRows<quickColumns>(); }

void TQuickForm::setRows(const QuickRows& rows)
{
    // The former value is put back instead of false, so that a call made while another write is
    // under way does not wake the handlers too early.
    const bool was = m_applying;
    m_applying = true;
    grid->setLineRows(rows, 2);
    grid->setFixedRows(1);
    m_applying = was;
}

// False means that the typed cell could not be left; the save stops on it, while the other callers
// go on with the cells as they are.
bool TQuickForm::commitCellEditor() { return quickGrid(grid)->commitAndClose(); }

QString TQuickForm::refusalText(const CodeRefusal& refusal)
{
    if (!refusal) return QString();
    return msg(refusal.kind == CodeRefusal::Kind::OwnAccount ? quickBookKeys::OwnAccount : quickBookKeys::NoAccount)
        .arg(refusal.code);
}

QString TQuickForm::codeLeft(int r)
{
    QuickWalkState s = walkState();
    QuickBookWalk::codeLeft(s, r, m_lookup);
    // Taken out of the state before applyWalk, which would otherwise show the same refusal in a
    // box of its own.
    const QString refused = refusalText(std::exchange(s.refusal, {})); // the grid says it, back on the cell
    applyWalk(s);
    return refused;
}

// Works on a copy and writes all rows back. With an opening balance of 100, a row paying out 30
// shows 70, a next row paying in 50 shows 120, and 120 is also the closing balance.
void TQuickForm::CalculateBalances()
{
    QuickRows r = rows();
    closeBalance->setText(calculateQuickBalances(r, openBalance->text()));
    setRows(r);
}

void TQuickForm::setMainAccount(const dbReference<AccCat>& acc)
{
    AccCat a;
    // A null reference or an account that cannot be fetched changes nothing: the former account,
    // its code and its balance stay together.
    if (acc.isNull() || !db.fetchRecord(AccCat::dbDescriptor(), acc.getOid(), &a)) return;
    mainAccount = acc;
    m_mainCode = QString::number(a.accCode);
    account->setText(a.text());
    // Must come before CalculateBalances, which reads this label. For an account of no known type
    // there is no text, and the label keeps the one it had.
    if (const auto text = quickOpeningBalanceText(mainAccount, Clock::current().today())) openBalance->setText(*text);
    CalculateBalances();
    remark->setFocus();
    remark->selectAll();
}

void TQuickForm::searchCustomerButtonClick(bool fromButton)
{
    // Without the button, an account already chosen is just loaded again, which refreshes its
    // opening balance; the picker opens when there is none yet. Cancelling the picker leaves
    // everything as it was.
    if (!fromButton && !mainAccount.isNull()) {
        setMainAccount(mainAccount);
        return;
    }
    TAccSelectForm picker(this);
    if (picker.exec() != QDialog::Accepted) return;
    setMainAccount(picker.selectedAccount);
}

// ------------------------------------------------------------------------------------ the walk

QuickWalkState TQuickForm::walkState() const
{
    QuickWalkState s;
    s.rows = rows();
    // A grid without a current cell reports column -1, which would index outside a row.
    s.col = qMax(0, grid->col());
    s.row = grid->row();
    s.remark = remark->text();
    s.today = Clock::current().today();
    s.tabs = m_tabs;
    readWalkTabs(*accPageControl, s.tabs);
    s.mainCode = m_mainCode;
    const int rowHeight = qMax(1, grid->rowHeight(0));
    // One row is taken off for the caption row: a viewport 225 high with rows of 25 gives 9 - 1 =
    // 8. Row 0's height stands for all rows, and both lower limits keep the division and the
    // result at 1 or more.
    s.visibleRows = qMax(1, grid->viewport()->height() / rowHeight - 1);
    // Unscrolled, rowAt gives 0 and the first movement row is 1; at 4 it is 5. No row at the top
    // gives -1, which ends at 1 too.
    s.topRow = qMax(1, grid->rowAt(0) + 1);
    return s;
}

void TQuickForm::bringTabRowIntoView(int page, int k) { showWalkTabRow(*accPageControl, page, k); }

void TQuickForm::applyWalk(const QuickWalkState& s)
{
    // The rows go in first, because the walk may have appended the row on which the cursor is
    // placed further down.
    setRows(s.rows);
    if (accPageControl->currentIndex() != s.tabs.activePage) accPageControl->setCurrentIndex(s.tabs.activePage);
    bringTabRowIntoView(s.showTabPage, s.showTabRow);
    // With the flag set, gridSelectCell merely notes the row: it neither moves the cursor off the
    // cell the walk chose nor runs the balances, which follow below when the walk asks for them.
    m_applying = true;
    if (grid->col() != s.col || grid->row() != s.row) grid->setCurrentCell(s.row, s.col);
    currentRow = s.row;
    m_applying = false;
    if (s.balances) CalculateBalances();
    if (s.focusSave && isVisible())
        YesButton->setFocus();
    else if (s.openEditor)
        quickGrid(grid)->openEditor();
    grid->viewport()->update();
    if (!s.error.isEmpty()) showInfo(s.error, this);
    if (s.refusal) {
        showInfo(refusalText(s.refusal), this);
        // The message box took the focus from the editor opened above, so it is opened again for
        // the refused code to be corrected.
        if (s.openEditor) quickGrid(grid)->openEditor();
    }
}

bool TQuickForm::gridKeyDown(int key)
{
    // Tab and Enter do the same step: the walk is given the state but not the key.
    return runWalkKey(*this, *quickGrid(grid), key, [&] {
        QuickWalkState s = walkState();
        QuickBookWalk::key(s, m_lookup);
        applyWalk(s);
    });
}

// Runs while a code is being typed, so it applies just the tab page and the tab row from the
// state. Writing rows or cursor back, as applyWalk does, would disturb the open editor.
void TQuickForm::gridSetEditText(int col, int row)
{
    if (col != qCode || m_applying) return;
    try {
        QuickWalkState s = walkState();
        // The row asked for need not be the grid's current one, which walkState has filled in.
        s.row = row;
        QuickBookWalk::follow(s);
        if (accPageControl->currentIndex() != s.tabs.activePage) accPageControl->setCurrentIndex(s.tabs.activePage);
        bringTabRowIntoView(s.showTabPage, s.showTabRow);
    } catch (...) {
        // the follow never interrupts typing
    }
}

void TQuickForm::gridSelectCell(int col, int row)
{
    // Noted even while m_applying is set, since the line menu's commands need the row in either
    // case.
    currentRow = row;
    if (m_applying) return;
    // A cursor landing on the name goes back to the code, one on the balance goes back to paid in.
    // The flag keeps this second move from being handled as a new one.
    if (col == qName || col == qBalance) {
        m_applying = true;
        grid->setCurrentCell(row, col == qName ? qCode : qIn);
        m_applying = false;
    }
    CalculateBalances();
}

void TQuickForm::assetDblClick(TStringGrid* tabGrid, int row)
{
    const int page = accPageControl->indexOfGrid(tabGrid);
    // A grid that is none of the tabs gives a negative page, and row 0 is the caption row.
    if (page < 0 || row < 1) return;
    guard([&] {
        quickGrid(grid)->commitAndClose(false); // the account double-clicked is the one for the code begun
        // As long as no main account is chosen, the double click chooses it and fills no row; from
        // then on it fills rows.
        if (mainAccount.isNull()) {
            dbCursor<AccCat> c;
            dbQuery q;
            q = "accCode=", int4(AccountTabs::rowCode(tabGrid, row));
            if (c.select(q) > 0) setMainAccount(c.currentId());
            return;
        }
        QuickWalkState s = walkState();
        // tabDoubleClick reads the account from the page's selected row, so the clicked row is set
        // there explicitly.
        s.tabs.selected[size_t(page)] = row;
        QuickBookWalk::tabDoubleClick(s, page);
        applyWalk(s);
        grid->setFocus();
    });
}

void TQuickForm::remarkKeyPress()
{
    // Has to precede the move to row 1, so that text still in an editor is stored in the cell it
    // was typed for.
    commitCellEditor();
    m_applying = true;
    grid->setCurrentCell(1, qCode);
    m_applying = false;
    // Moving the cursor does not make the tabs follow a code, so this is called by hand for the
    // code already in row 1.
    gridSetEditText(qCode, 1);
    CalculateBalances();
    grid->setFocus();
    quickGrid(grid)->openEditor();
}

// ------------------------------------------------------------------------------------ rows

void TQuickForm::addRowButtonClick()
{
    QString answer = QStringLiteral("2");
    if (!inputWideText(msg(quickBookKeys::AddRowsHow), answer, this)) return;
    const std::optional<int> n = QuickBookWalk::rowsToAdd(answer);
    // An answer that is no whole number from 1 to 10,000 adds nothing and says nothing.
    if (!n) return;
    commitCellEditor();
    QuickRows r = rows();
    // The new rows are empty and stand at the end; without a code they move no balance, so none is
    // recalculated.
    r.resize(r.size() + size_t(*n));
    setRows(r);
}

void TQuickForm::insertLineClick()
{
    commitCellEditor();
    if (currentRow < 1 || currentRow >= grid->rowCount()) return;
    if (!askYesNo(msg(quickBookKeys::InsertRowAt) + QString::number(currentRow) + QStringLiteral("行插入新一行嗎?"),
                  this))
        return;
    QuickRows r = rows();
    QuickBookWalk::insertLine(r, currentRow);
    setRows(r);
}

void TQuickForm::removeLineClick()
{
    commitCellEditor();
    if (currentRow < 1 || currentRow >= grid->rowCount()) return;
    if (!askYesNo(msg(quickBookKeys::DeleteRowAt) + QString::number(currentRow) + QStringLiteral("行嗎?"), this))
        return;
    QuickRows r = rows();
    QuickBookWalk::removeLine(r, currentRow);
    setRows(r);
    // The rows below still show balances that include the deleted one. With an opening 100, 30
    // paid out in row 1 and 50 paid in in row 2, deleting row 1 turns the remaining balance from
    // 120 into 150.
    CalculateBalances();
}

// ------------------------------------------------------------------------------------ save, close

void TQuickForm::YesActionExecute()
{
    guard([this] {
        if (!commitCellEditor() || saidNothingToStore(*this, *grid)) return;
        CalculateBalances();
        const QuickSaveResult r =
            QuickBookPosting::save(mainAccount, remark->text(), rows(),
                                   [this](const QString& k, const QString& d) { return MessageText(k, d); });
        if (!r.saved) {
            // An empty message is the save's silent outcome, such as no code in row 1: nothing was
            // stored and the form stays open.
            if (r.message.isEmpty()) return;
            showInfo(r.message, this);
            if (r.noMainAccount && isVisible()) searchCustomerButton->setFocus();
            return;
        }
        // The save itself never commits, so without this the vouchers would stay in an open
        // transaction. If the commit throws, accept is not reached and the form keeps its rows.
        db.commit();
        accept();
    });
}

void TQuickForm::NoActionExecute() { reject(); }

void TQuickForm::helpActionExecute() { openHelp(QStringLiteral("quick")); }

void TQuickForm::FormClose() { commitColumnWidths(kWidthType, *grid); }

bool TQuickForm::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == remark || watched == account) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            remarkKeyPress();
            // The key is used up here; passed on, Enter could also press the dialog's default
            // button.
            return true;
        }
    }
    return TSForm::eventFilter(watched, e);
}

// ------------------------------------------------------------------------------------ print, workbook

void TQuickForm::printActionExecute()
{
    commitCellEditor();
    if (grid->cell(qCode, 1).isEmpty()) return;
    // The preview copies the grid's cells, so the balances have to be right before CopyGrid.
    CalculateBalances();
    TPrintPreviewUForm preview(this);
    // The account, the remark and the opening balance reach the page as its third header line.
    preview.SetHeaders(companyNameText(), windowTitle(),
                       msg(quickBookKeys::PrintAccount) + account->text() + QStringLiteral("    ") +
                           msg(quickBookKeys::PrintRemark) + remark->text() + QStringLiteral("    ") +
                           msg(quickBookKeys::PrintOpening) + openBalance->text());
    preview.dateColumns = {qDate};
    preview.rowNameColumns = qName + 1; // the account's code and name
    preview.CopyGrid(60, 200, *grid, qDesc);
    preview.exec();
}

void TQuickForm::exportButtonClick()
{
    commitCellEditor();
    if (grid->rowCount() < 1) {
        showInfo(msg(quickBookKeys::NoData), this);
        return;
    }
    PrintRoads::GridExportRoad road;
    road.filter = QStringLiteral("Excel File (*.xlsx *.xls)");
    road.fileExistsKey = quickBookKeys::FileExists;
    road.fileExistsText = quickMessageDefault(quickBookKeys::FileExists);
    road.question = [](int rowCount, const QString& path) {
        return QString::number(rowCount) + QStringLiteral("資料已成功輸出到") + path + QStringLiteral(", 開啟嗎?");
    };
    ReportTable table = fromGrid(*grid);
    table.setDate(qDate);
    table.setLastTextCol(qDesc);
    PrintRoads::exportTable(*this, table, road);
}

void TQuickForm::ImportButtonClick()
{
    commitCellEditor();
    const QString path = FileChooser::current().openFileName(this, windowTitle(), dataFolder(),
                                                             QStringLiteral("Excel File (*.xlsx *.xls)"));
    if (path.isEmpty()) return;
    ReportTable sheet;
    QString error;
    WorkProgress reading(this, msg(quickBookKeys::Reading));
    // Reads into a table of its own, so that a failed or stopped reading leaves the grid
    // untouched.
    if (!loadTableFromWorkbook(path, sheet, &error, {.columns = quickColumns, .progress = reading.callback()})) {
        reading.finish();
        // The reader's reason names the workbook and why; the screen adds what became of the grid.
        if (!reading.stopped()) showInfo(error + QLatin1Char('\n') + msg(quickBookKeys::ImportFail), this);
        return;
    }
    reading.finish();
    // The workbook's first row is its caption row: the grid keeps its own.
    QuickRows r(size_t(qMax(2, sheet.rowCount())));
    // Sheet row i becomes grid row i: a sheet of 5 rows fills rows 1 to 4, and one with just a
    // caption row leaves a single empty movement row. Missing columns become empty and further
    // ones are dropped.
    for (int i = 1; i < sheet.rowCount(); ++i)
        for (int c = 0; c < quickColumns; ++c)
            r[size_t(i)][size_t(c)] = c < sheet.colCount() ? sheet.cell(c, i) : QString();
    setRows(r);
    // Replaces whatever the workbook held in the balance column with balances run from this form's
    // opening balance.
    CalculateBalances();
}
