/*
 * Shows one filterable grid of customers or suppliers and runs the work started from it: adding,
 * changing, deleting, printing, and writing or reading workbooks. The filter boxes feed Search,
 * which refills the grid. Grid column 0 carries each party's identity, and update, delete and
 * export read the full record again by it instead of trusting the grid's texts. Rules and storage
 * lie in PartyRules, PartyBalance and PartyImport; the handlers here ask, show refusals, commit
 * and search again. The differing texts and the width type come from PartyListTraits, and accept
 * and reject both end in done, which stores the column widths.
 */
#include "parties/TPartyListForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "ledger/vouchers/ColumnWidths.h"
#include "output/GridExport.h"
#include "output/TPrintPreviewUForm.h"
#include "output/TTavExcel.h"
#include "parties/PartyBalance.h"
#include "parties/PartyCategories.h"
#include "parties/PartyImport.h"
#include "parties/PartyRules.h"
#include "parties/TPartyForm.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "shell/FlowRow.h"
#include "shell/Fonts.h"
#include "shell/Services.h"
#include "shell/WorkProgress.h"
#include "store/Store.h"

// The two tables are function statics, so the reference a form keeps in m_traits stays valid for
// the whole run. They are filled by position: a field added to or moved in the struct needs the
// same change in both.
const PartyListTraits& PartyListTraits::of(PartyKind kind)
{
    // The delete question ends in an opening quote on purpose; deleteActionExecute appends the
    // party's name and the closing quote.
    static const PartyListTraits customer{PartyKind::Customer,
                                          "客戶列表",
                                          13,
                                          "應收總額",
                                          "客戶編號已存在",
                                          "刪除客戶 '",
                                          "這客戶還有應收記載, 不能刪除.",
                                          "這客戶收款記載, 不能刪除.",
                                          "需要先建立最少一個客戶, 才可以使用這功能."};
    static const PartyListTraits supplier{PartyKind::Supplier,
                                          "供應商列表",
                                          14,
                                          "應付總額",
                                          "供應商編號已存在",
                                          "刪除供應商 '",
                                          "這供應商還有應付記載, 不能刪除.",
                                          "這供應商還有付款記載, 不能刪除.",
                                          "需要先建立最少一個供應商, 才可以使用這功能."};
    return kind == PartyKind::Customer ? customer : supplier;
}

namespace {
// One width for each grid column, so the count must match kColumns, by which the constructor
// indexes. Column 0 holds the identity that chosenParty reads back; a width of 1 keeps it present
// but practically out of sight.
const QVector<int> kDefaultWidths{1, 60, 60, 300, 80, 80, 100};
constexpr int kColumns = 7;

// Each pair is a message key and its default text, in workbook column order. The export writes
// cell c of partyWorkbookCells under caption c, so the two orders must agree.
const char* const kWorkbookCaptions[kPartyWorkbookColumns][2] = {
    {"15", "編號"}, {"16", "名稱"}, {"17", "地址一"}, {"18", "地址二"}, {"19", "地址三"}, {"20", "聯絡人"},
    {"21", "電話"}, {"22", "傳真"}, {"23", "電郵"},   {"24", "網站"},   {"25", "備註"}};
} // namespace

// The order matters: the widgets come first, then the actions and their buttons, then the starting
// values of the filters, and the signals that search are connected only after these. One explicit
// search at the end fills the grid.
TPartyListForm::TPartyListForm(PartyKind kind, QWidget* owner) : TSForm(owner), m_traits(PartyListTraits::of(kind))
{
    setObjectName(kind == PartyKind::Customer ? QStringLiteral("CustomerListForm")
                                              : QStringLiteral("SupplierListForm"));
    setWindowTitle(QString::fromUtf8(m_traits.caption));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    setMaximised();

    const char* captions[kColumns] = {"ID", "類別", "編號", "名稱", "聯絡人", "電話", m_traits.balanceCaption};
    // The key is the column number plus one, so column 0 has key "1" and the balance in column 6
    // has key "7". The Latin-1 view points into a temporary byte array and is valid only within
    // this statement, so it must not be kept in a variable.
    for (int c = 0; c < kColumns; ++c) msg(QLatin1String(QByteArray::number(c + 1)), captions[c]);
    msg(partyListKeys::DuplicateId, m_traits.duplicateId);
    msg(partyListKeys::NothingChosen, "沒有選擇資料.");
    msg(partyListKeys::DeleteQuestion, m_traits.deleteQuestion);
    msg(partyListKeys::HasDocuments, m_traits.hasDocuments);
    msg(partyListKeys::HasSettlements, m_traits.hasSettlements);
    msg(partyListKeys::NoData, "沒有資料.");
    msg(partyListKeys::FileExists, "檔案存在, 取代它嗎?");
    for (const auto& caption : kWorkbookCaptions) msg(QLatin1String(caption[0]), caption[1]);
    msg(partyListKeys::ChooseCategory, "請先選擇類別.");
    msg(partyListKeys::NoParty, m_traits.noParty);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    actionPanel = new QWidget(this);
    actionPanel->setObjectName(QStringLiteral("actionPanel"));
    // The action buttons, each whole, on a further line where the window is too narrow for them all.
    auto* actions = new FlowRow(actionPanel);
    actions->setContentsMargins(6, 6, 6, 0);
    // Takes the member pointer by reference and sets it. The buttons get no caption here; they are
    // tied to their actions by bindButton further down, so both lists must cover the same buttons.
    auto button = [&](QPushButton*& b, const char* objectName) {
        b = new QPushButton(actionPanel);
        b->setObjectName(QString::fromLatin1(objectName));
        actions->addWidget(b);
    };
    button(insertButton, "insertButton");
    button(updateButton, "updateButton");
    button(deleteButton, "deleteButton");
    button(exportButton, "exportButton");
    button(importButton, "importButton");
    button(printButton, "printButton");
    button(helpButton, "helpButton");
    button(closeButton, "closeButton");
    layout->addWidget(actionPanel);

    auto* filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("filterPanel"));
    // Each caption with its box, on further lines where the window is too narrow for the row.
    auto* filterRow = new FlowRow(filters);
    filterRow->setContentsMargins(6, 6, 6, 0);
    filterRow->setSpacing(4);
    auto label = [&](const char* text) { return new QLabel(QString::fromUtf8(text), filters); };
    auto* categoryCaption = label("類別:");
    category = new QComboBox(filters);
    category->setObjectName(QStringLiteral("category"));
    category->setMinimumWidth(120);
    filterRow->addGroup({categoryCaption, category}, 4);
    auto* idCaption = label("編號:");
    id = new TALEdit(filters);
    id->setObjectName(QStringLiteral("id"));
    id->setCharCase(TALEdit::ecUpperCase);
    id->setFixedWidth(100);
    filterRow->addGroup({idCaption, id}, 4);
    auto* nameCaption = label("名稱:");
    name = new TALEdit(filters);
    name->setObjectName(QStringLiteral("name"));
    name->setMinimumWidth(120);
    filterRow->addGroup({nameCaption, name}, 4, {0, 1});
    auto* sortCaption = label("排序:");
    sortBy = new QComboBox(filters);
    sortBy->setObjectName(QStringLiteral("sortBy"));
    // Search passes the index of the chosen item on as filter.sortBy, so the order is fixed: 0 is
    // category, 1 is id, 2 is name.
    sortBy->addItems({QStringLiteral("類別"), QStringLiteral("編號"), QStringLiteral("名稱")});
    filterRow->addGroup({sortCaption, sortBy}, 4);
    auto* dateCaption = label("日期:");
    transDate = new DateField(filters);
    transDate->setObjectName(QStringLiteral("transDate"));
    transDate->setFixedWidth(transDate->minimumWidth());
    searchButton = new QPushButton(QStringLiteral("尋找"), filters);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    filterRow->addGroup({dateCaption, transDate, searchButton}, 4);
    layout->addWidget(filters);
    totalAmount = new QLabel(QStringLiteral("總金額: 0"), this);
    totalAmount->setObjectName(QStringLiteral("totalAmount"));
    totalAmount->setContentsMargins(10, 2, 6, 2);
    layout->addWidget(totalAmount);

    grid = new TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setColCount(kColumns);
    grid->setRowCount(1);
    // At this point the grid has only its caption row, which is not fixed while it stands alone;
    // Search fixes it once party rows follow.
    grid->setFixedRows(0);
    grid->setDefaultRowHeight(20);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several neighbouring rows can be selected, yet the actions on a party take only the top one,
    // through chosenParty.
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    for (int c = 0; c < kColumns; ++c) grid->setCell(c, 0, msg(QLatin1String(QByteArray::number(c + 1)), captions[c]));
    // Column 6, the last of the seven counted from 0, is the balance; the figure column below
    // names the same one.
    grid->setColAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
    grid->setTitleRows(1);
    grid->setFigureColumn(6);
    grid->setFrozenCols(4); // the party's identity, category, id and name
    // Lets eventFilter see Enter before the grid handles the key itself.
    grid->installEventFilter(this);
    layout->addWidget(grid, 1);

    insertAction = addKeyAction(QStringLiteral("insertAction"), QStringLiteral("加入 F2"), Qt::Key_F2,
                                [this] { insertActionExecute(); });
    updateAction = addKeyAction(QStringLiteral("updateAction"), QStringLiteral("更改 F3"), Qt::Key_F3,
                                [this] { updateActionExecute(); });
    deleteAction = addKeyAction(QStringLiteral("deleteAction"), QStringLiteral("刪除 F4"), Qt::Key_F4,
                                [this] { deleteActionExecute(); });
    exportAction = addKeyAction(QStringLiteral("exportAction"), QStringLiteral("輸出 F5"), Qt::Key_F5,
                                [this] { exportActionExecute(); });
    importAction = addKeyAction(QStringLiteral("importAction"), QStringLiteral("輸入 F6"), Qt::Key_F6,
                                [this] { importActionExecute(); });
    printAction = addKeyAction(QStringLiteral("printAction"), QStringLiteral("列印 F11"), Qt::Key_F11,
                               [this] { printActionExecute(); });
    helpAction = addKeyAction(QStringLiteral("helpAction"), QStringLiteral("說明 F1"), Qt::Key_F1,
                              [this] { helpActionExecute(); });
    closeAction = addKeyAction(QStringLiteral("closeAction"), QStringLiteral("關閉 Esc"), Qt::Key_Escape,
                               [this] { closeActionExecute(); });
    insertAction->setToolTip(QStringLiteral("加入資料"));
    updateAction->setToolTip(QStringLiteral("更改資料"));
    deleteAction->setToolTip(QStringLiteral("刪除資料"));
    exportAction->setToolTip(QStringLiteral("輸出資料"));
    printAction->setToolTip(QStringLiteral("列印資料"));
    bindButton(insertButton, insertAction);
    bindButton(updateButton, updateAction);
    bindButton(deleteButton, deleteAction);
    bindButton(exportButton, exportAction);
    bindButton(importButton, importAction);
    bindButton(printButton, printAction);
    bindButton(helpButton, helpAction);
    bindButton(closeButton, closeAction);

    // Set before the connection below, so giving the box its starting value does not set off a
    // search.
    sortBy->setCurrentIndex(0);
    fillCategoryFilter();
    // Search returns at once when the date check fails, so the field needs a value before the
    // first search.
    transDate->setDateTime(Clock::current().now());
    // FormClose stores the widths under the same type number. Customers and suppliers have
    // different numbers, so each list keeps its own widths.
    const QVector<int> widths = loadColumnWidths(m_traits.widthType, kDefaultWidths, true);
    for (int c = 0; c < kColumns; ++c) grid->setColWidth(c, widths[c]);

    auto search = [this] { guard([this] { Search(); }); };
    connect(searchButton, &QPushButton::clicked, this, search);
    connect(sortBy, &QComboBox::currentIndexChanged, this, search);
    // Qt emits activated only when the user picks an item. With currentIndexChanged, each refill
    // by fillCategoryFilter would start searches of its own while the box is half filled.
    connect(category, &QComboBox::activated, this, search);
    // Character 13 is Enter; other keys are left as they are. The key arrives by reference and is
    // replaced with the null character before the search starts.
    auto enterSearches = [this](TALEdit*, QChar& key) {
        if (key != QChar(13)) return;
        key = QChar();
        guard([this] { Search(); });
    };
    id->setOnKeyPress(enterSearches);
    name->setOnKeyPress(enterSearches);
    // The clicked cell is ignored; gridDblClick goes by the selected row.
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { gridDblClick(); });

    guard([this] { Search(); });
}

TPartyListForm::~TPartyListForm() = default;

QString TPartyListForm::msg(QLatin1String key, const char* defaultText)
{
    return MessageText(key, QString::fromUtf8(defaultText));
}

// isHidden reports that the panel itself was hidden, not whether it is on the screen now. The
// answer is therefore already right before exec shows the list, where a test of isVisible would
// take every list for a picker.
bool TPartyListForm::pickerMode() const { return actionPanel->isHidden(); }

void TPartyListForm::fillCategoryFilter()
{
    // Must be read before clear, which drops the items and with them the chosen identity.
    const oid_t kept = categoryFilter();
    category->clear();
    // The first item carries identity 0, which stands for no category filter. Qt makes the first
    // item added to an empty box the current one, so when the kept category is gone the filter
    // falls back to this item.
    category->addItem(QStringLiteral("所有"), QVariant::fromValue(qint64(0)));
    for (const PartyCategory& c : PartyCategories(kind()).list()) {
        category->addItem(c.name, QVariant::fromValue(qint64(c.oid)));
        if (c.oid == kept) category->setCurrentIndex(category->count() - 1);
    }
    if (category->currentIndex() < 0) category->setCurrentIndex(0);
}

oid_t TPartyListForm::categoryFilter() const
{
    const int i = category->currentIndex();
    // Index 0 is the entry for all categories and -1 means nothing is chosen; both give 0.
    return i <= 0 ? 0 : oid_t(category->itemData(i).toLongLong());
}

// Reads the filter boxes, gets the rows from PartyBalance and rebuilds the grid from them.
// Handlers call it again after each change, so the selection returns to the first party.
void TPartyListForm::Search()
{
    // With a date that fails the check, the old rows and total stay as they are.
    if (!transDate->checkDate()) return;
    PartyListFilter filter;
    filter.category = categoryFilter();
    filter.id = id->text();
    filter.name = name->text();
    filter.sortBy = sortBy->currentIndex();
    filter.day = transDate->date();
    // The rows are fetched before the grid is touched, so if the query throws, the previous list
    // is still whole.
    const QVector<PartyListRow> rows = PartyBalance(kind()).list(filter);

    // The caption row is released before the row count changes, because an empty result leaves
    // that row alone in the grid. Three parties make four rows, with the parties on rows 1 to 3.
    grid->setFixedRows(0);
    grid->setRowCount(1 + int(rows.size()));
    int r = 1;
    for (const PartyListRow& row : rows) {
        // The order follows the captions set in the constructor, and the identity must stay first,
        // where chosenParty and the export look for it.
        const QStringList cells{QString::number(row.oid), row.category, row.id, row.name, row.person, row.telephone,
                                formatAmount(row.balance)};
        for (int c = 0; c < kColumns; ++c) grid->setCell(c, r, cells[c]);
        ++r;
    }
    if (!rows.isEmpty()) {
        grid->setFixedRows(1);
        grid->setCurrent(1, 1);
    }
    // The sum covers just the rows listed, so it follows the filters. The print also uses this
    // label's text as a header.
    totalAmount->setText(QStringLiteral("總金額: ") + formatAmount(partyListTotal(rows)));
}

oid_t TPartyListForm::chosenParty() const
{
    // Row 0 is the caption, so an empty list gives 0 here. A cell that does not hold a number
    // gives 0 as well.
    const int top = grid->selectedOrCurrentRow();
    if (top < 1 || top >= grid->rowCount()) return 0;
    bool ok = false;
    const qlonglong oid = grid->cell(0, top).toLongLong(&ok);
    return ok ? oid_t(oid) : 0;
}

bool TPartyListForm::chosenStored(PartyRecord& stored)
{
    const oid_t oid = chosenParty();
    if (oid == 0) {
        showInfo(msg(partyListKeys::NothingChosen, "沒有選擇資料."), this);
        return false;
    }
    // The record is read again from the store, so the caller works with its present state and with
    // fields the grid does not show.
    if (readParty(kind(), oid, stored)) return true;
    Search(); // the row named a party that is gone
    return false;
}

void TPartyListForm::afterEditor(const TPartyForm& editor)
{
    // Asked after each showing of the editor, even a cancelled one, because category changes are
    // committed on their own. The search is needed too: the rows show category names, and the
    // refill may have fallen back to all categories.
    if (!editor.categoriesChanged) return;
    fillCategoryFilter();
    Search();
}

// ---- insert, update, delete ---------------------------------------------------------------------
bool TPartyListForm::runEditor(TPartyForm& editor, const PartyRecord* stored)
{
    const PartyRules rules(kind());
    for (;;) {
        const int result = editor.exec();
        afterEditor(editor);
        if (result != QDialog::Accepted) return false;
        // The id is judged first, as typed; a stored party's only when it changed.
        const QString typed = editor.id->text();
        // An unchanged id is not asked about: with "A01" stored and "A01" typed the test is
        // skipped, while "B02" is looked up with the party's own identity passed along. A new
        // party passes identity 0.
        if ((!stored || typed != stored->id) && rules.idTaken(typed, stored ? stored->oid : 0)) {
            showInfo(msg(partyListKeys::DuplicateId, m_traits.duplicateId), this);
            continue;
        }
        PartyRecord party;
        // GetParty has already shown the message for the failed field, so the editor is simply
        // opened again.
        if (!editor.GetParty(party)) continue;
        const PartyRules::Outcome outcome =
            stored ? PartyRules(kind()).update(stored->oid, party) : PartyRules(kind()).insert(party);
        // Storing can still report the id as taken although the earlier test passed, so this
        // answer is handled the same way.
        if (outcome == PartyRules::Outcome::DuplicateId) {
            showInfo(msg(partyListKeys::DuplicateId, m_traits.duplicateId), this);
            continue;
        }
        // The list is read again before the commit; if the search throws, the commit below is not
        // reached.
        Search();
        db.commit();
        return true;
    }
}

void TPartyListForm::insertActionExecute()
{
    // Hiding the panel hides only the buttons, while the key actions belong to the form. Each
    // handler that must rest in picker mode therefore tests for it itself.
    if (pickerMode()) return;
    guard([this] {
        // The list is the editor's Qt parent, but the unique_ptr destroys the editor when the
        // handler ends instead of keeping it until the list goes.
        std::unique_ptr<TPartyForm> editor(newPartyForm(kind(), this));
        runEditor(*editor, nullptr);
    });
}

void TPartyListForm::updateActionExecute()
{
    if (pickerMode()) return;
    guard([this] {
        PartyRecord stored;
        if (!chosenStored(stored)) return;
        std::unique_ptr<TPartyForm> editor(newPartyForm(kind(), this));
        editor->SetParty(stored);
        // Ends the transaction used for reading before the editor waits for the user, so none is
        // held open while they type.
        db.commit();
        runEditor(*editor, &stored);
    });
}

void TPartyListForm::deleteActionExecute()
{
    if (pickerMode()) return;
    guard([this] {
        PartyRecord stored;
        if (!chosenStored(stored)) return;
        // The question is joined from three parts: for a customer named ABC the default text reads
        // 刪除客戶 'ABC' 嗎?
        if (!askYesNo(msg(partyListKeys::DeleteQuestion, m_traits.deleteQuestion) + stored.name +
                          QStringLiteral("' 嗎?"),
                      this))
            return;
        // Both refusals return before the search and the commit, leaving the list as it was.
        switch (PartyRules(kind()).remove(stored.oid)) {
        case PartyRules::Outcome::HasDocuments:
            showInfo(msg(partyListKeys::HasDocuments, m_traits.hasDocuments), this);
            return;
        case PartyRules::Outcome::HasSettlements:
            showInfo(msg(partyListKeys::HasSettlements, m_traits.hasSettlements), this);
            return;
        default: break;
        }
        Search();
        db.commit();
    });
}

// ---- print --------------------------------------------------------------------------------------
void TPartyListForm::printActionExecute()
{
    if (pickerMode()) return;
    guard([this] {
        TPrintPreviewUForm preview(this);
        preview.SetHeaders(companyNameText(), windowTitle(), totalAmount->text());
        preview.CopyGrid(50, 150, *grid, 5);
        preview.exec();
    });
}

// ---- workbook -----------------------------------------------------------------------------------
void TPartyListForm::exportActionExecute()
{
    if (pickerMode()) return;
    guard([this] {
        // One row means that only the caption is there.
        if (grid->rowCount() <= 1) {
            showInfo(msg(partyListKeys::NoData, "沒有資料."), this);
            return;
        }
        // The file really written: a name typed ".xls" is written ".xlsx". It is replaced only once
        // the new one is complete.
        const QString target = FileChooser::current().saveTarget(
            this, windowTitle(), dataFolder(), QStringLiteral("Excel File (*.xlsx *.xls)"),
            replaceQuestion(msg(partyListKeys::FileExists, "檔案存在, 取代它嗎?")), [](const QString& chosen) {
                return gridExportTargetPath(withDefaultExtension(chosen, QStringLiteral("xlsx")));
            });
        // An empty target means no file was settled on, so the export ends without a message.
        if (target.isEmpty()) return;
        // The braces matter: with QString() in their place, C++ would read this line as the
        // declaration of a function.
        TTavExcel excel(QString{});
        excel.SetVisible(false);
        excel.NewWorkbook();
        // Workbook cells count from 1, so caption c goes to column c + 1 of row 1.
        for (int c = 0; c < kPartyWorkbookColumns; ++c)
            excel.SetCell(c + 1, 1, msg(QLatin1String(kWorkbookCaptions[c][0]), kWorkbookCaptions[c][1]));
        // Counts the parties really written and also gives the row. If the second of three parties
        // is gone from the store, the others land on workbook rows 2 and 3 without a gap, and the
        // closing message says 2.
        int written = 0;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (int r = 1; r < grid->rowCount(); ++r) {
            PartyRecord party;
            // The workbook has fields the grid lacks, such as the addresses and the remark, so
            // each party is read in full by its identity.
            if (!readParty(kind(), oid_t(grid->cell(0, r).toLongLong()), party)) continue;
            ++written;
            const QStringList cells = partyWorkbookCells(party);
            for (int c = 0; c < cells.size(); ++c) excel.SetCell(c + 1, written + 1, cells[c]);
        }
        // The result is kept so that the cursor is restored and the workbook let go before any
        // message box opens.
        const bool saved = excel.SaveAs(target);
        QApplication::restoreOverrideCursor();
        excel.Disconnect();
        if (!saved) {
            // The reason says whether an old file stayed as it was.
            showInfo(msg(partyListKeys::ExportFailed, "輸出失敗: ") + excel.lastError(), this);
            return;
        }
        // The message and the opening use the path the writer reports, not the name the user
        // typed.
        const QString path = excel.savedPath();
        if (askYesNo(QString::number(written) + QStringLiteral("資料已成功輸出到") + path + QStringLiteral(", 開啟嗎?"),
                     this))
            DesktopService::current().openFile(path);
    });
}

// Works in picker mode too, so it has no test for it. It goes from the cheap checks to the costly
// ones: category, account, file choice, reading, checking the rows, storing.
void TPartyListForm::importActionExecute()
{
    guard([this] {
        // The import is built for one category, so the entry for all categories is refused and the
        // focus goes to the box.
        const oid_t chosenCategory = categoryFilter();
        if (chosenCategory == 0) {
            showInfo(msg(partyListKeys::ChooseCategory, "請先選擇類別."), this);
            category->setFocus();
            return;
        }
        const PartyImport import(kind(), chosenCategory);
        // Asked before the file dialog, so the user does not pick a workbook that could not be
        // imported anyway.
        const PartyImportProblem before = import.account();
        if (before.kind != PartyImportProblem::None) {
            showInfo(importProblemText(before), this);
            return;
        }
        const QString path = FileChooser::current().openFileName(this, windowTitle(), dataFolder(),
                                                                 QStringLiteral("Excel File (*.xls *.xlsx)"));
        if (path.isEmpty()) return;
        WorkProgress reading(this, msg(partyListKeys::Reading, "讀取活頁簿中..."));
        // Reads one sheet and as many columns as the export writes. The callback ties the reading
        // to the progress display and its stop.
        TTavExcel excel(path, {.sheets = 1, .columns = kPartyWorkbookColumns, .progress = reading.callback()});
        reading.finish();
        if (reading.stopped()) return; // stopped by the user: nothing read, nothing stored
        excel.SetVisible(false);
        // A missing file gets its own message, ahead of whatever reason the reader gives.
        if (!QFileInfo::exists(path)) {
            showInfo(msg(partyListKeys::ReadFailed, "無法讀取活頁簿 ") + path + QStringLiteral(": ") +
                         msg(partyListKeys::NoFile, "找不到檔案."),
                     this);
            return;
        }
        // The reader's reason names the workbook and why it cannot be read.
        if (!excel.openError().isEmpty()) {
            showInfo(excel.openError(), this);
            return;
        }
        // Every row is checked, then all are stored or none: a stop at either stores nothing.
        WorkProgress importing(this, msg(partyListKeys::Importing, "匯入資料中..."));
        const PartyImportPlan plan = import.check(excel.Sheet(), importing.callback());
        if (!plan.ok()) {
            importing.finish();
            showInfo(importProblemText(plan.problem), this);
            return;
        }
        // A negative count means the user stopped the storing; otherwise it is the number of
        // parties stored.
        const int stored = import.store(plan, importing.callback());
        importing.finish();
        if (stored < 0) {
            // A problem is built by hand here so that this stop gets its text from
            // importProblemText, like the problems found by the check.
            PartyImportProblem stopped;
            stopped.kind = PartyImportProblem::Stopped;
            showInfo(importProblemText(stopped), this);
            return;
        }
        // Committed before the search, so the imported parties are kept even if refreshing the
        // list fails.
        db.commit();
        Search();
        showInfo(QString::number(stored) + QStringLiteral("資料已成功由") + path + QStringLiteral("輸入."), this);
    });
}

// Turns a problem into the text for the user. The kind None leaves the switch and gives an empty
// string.
QString TPartyListForm::importProblemText(const PartyImportProblem& p)
{
    // Columns count from 1 and are shown as letters: 1 gives A, 2 gives B. This holds for a single
    // letter, up to column 26.
    const QString column = QChar(u'A' + p.column - 1);
    switch (p.kind) {
    case PartyImportProblem::None: break;
    case PartyImportProblem::NoParty: return msg(partyListKeys::NoParty, m_traits.noParty);
    case PartyImportProblem::AccountGone:
        // The text is the record editor's own message for a missing account, so both screens word
        // it alike for the same kind.
        return MessageText(partyListKeys::AccountGone, QString::fromUtf8(PartyEditorTraits::of(kind()).accountMessage));
    case PartyImportProblem::IdOnFile:
        // The column and the value are filled in by one call, so a percent sign followed by a
        // digit inside the value is not taken for a place marker. Row 5, column 1 and id A01 give
        // 第 5 行 A 欄的編號已存在: A01.
        return msg(partyListKeys::ImportIdOnFile, "第 %1 行 %2 欄的編號已存在: %3. 沒有資料輸入.")
            .arg(p.row)
            .arg(column, p.value);
    case PartyImportProblem::IdRepeated:
        // Markers are filled by number, not by position: row, column and value take %1 to %3, and
        // the earlier row takes %4 although it stands before %3 in the text.
        return msg(partyListKeys::ImportIdRepeated, "第 %1 行 %2 欄的編號與第 %4 行相同: %3. 沒有資料輸入.")
            .arg(p.row)
            .arg(column, p.value)
            .arg(p.firstRow);
    case PartyImportProblem::BlankName:
        return msg(partyListKeys::ImportBlankName, "第 %1 行 %2 欄: 名稱錯誤. 沒有資料輸入.").arg(p.row).arg(column);
    case PartyImportProblem::Stopped: return msg(partyListKeys::ImportStopped, "匯入已停止. 沒有資料輸入.");
    }
    return QString();
}

// ---- help, close, picking -----------------------------------------------------------------------
void TPartyListForm::helpActionExecute()
{
    openHelp(kind() == PartyKind::Customer ? QStringLiteral("customer") : QStringLiteral("supplier"));
}

void TPartyListForm::closeActionExecute() { reject(); }

// Double click and Enter both arrive here, so they behave alike in each mode.
void TPartyListForm::gridDblClick()
{
    if (!pickerMode()) {
        updateActionExecute();
        return;
    }
    // Without a party row, as in an empty list, the picker stays open, so an accepted picker had a
    // party chosen.
    if (chosenParty() != 0) accept();
}

bool TPartyListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt has separate codes for the main Enter key and the one on the number pad. Returning
        // true keeps the key from the grid.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            gridDblClick();
            return true;
        }
    }
    return TSForm::eventFilter(watched, event);
}

void TPartyListForm::FormClose()
{
    // The widths reach the file with the next commit.
    storeColumnWidths(m_traits.widthType, gridColumnWidths(*grid));
}

void TPartyListForm::done(int r)
{
    // accept, reject and closing the window all pass through here. The flag is set before
    // FormClose runs, so the widths are stored at the first closing only, even if done is called
    // again.
    if (!m_closed) {
        m_closed = true;
        guard([this] { FormClose(); });
    }
    TSForm::done(r);
}
