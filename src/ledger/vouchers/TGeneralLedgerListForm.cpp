/*
 * Shows stored vouchers in a filtered, sorted list and starts work on them: creating, changing,
 * deleting, printing and importing. Search turns the filter boxes into a VoucherSearchFilter,
 * passes it to searchVouchers and fills the grid through listTable. The rows found are not kept
 * elsewhere: an action takes its row range from selectedRows, gets each voucher's oid from the
 * grid's hidden last column with rowVoucher, and reads the record afresh. Grid row 0 holds the
 * captions, so vouchers start at row 1. Closing goes through done, which stores the column widths
 * once.
 */
#include "ledger/vouchers/TGeneralLedgerListForm.h"

#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/VoucherDeletion.h"
#include "ledger/vouchers/VoucherImport.h"
#include "ledger/vouchers/VoucherPage.h"
#include "ledger/vouchers/VoucherRules.h"
#include "ledger/vouchers/VoucherSearch.h"
#include "output/TGLListPrintForm.h"
#include "output/TPrintPreviewUForm.h"
#include "platform/ReportGrid.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/DateField.h"
#include "shell/FlowRow.h"
#include "core/Amounts.h"
#include "shell/Dialogs.h"
#include "shell/Failures.h"
#include "shell/Fonts.h"
#include "shell/Services.h"
#include "shell/ScreenFactory.h"
#include "shell/WorkProgress.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Default wordings by message key, registered with MessageText by the constructor. The places that
// show a message pass the same default again, so a changed wording has to be changed in both. %1
// and %2 are filled with arg at the point of use and must stay in the text.
const QList<QPair<QLatin1String, const char*>> kMessages = {
    {voucherListKeys::ColDate, "日期"},
    {voucherListKeys::ColId, "傳票編號"},
    {voucherListKeys::ColRemark, "備註"},
    {voucherListKeys::ColAmount, "金額"},
    {voucherListKeys::ColOid, "ID"},
    {voucherListKeys::DeleteClosed, "這傳票已結帳, 不能刪除."},
    {voucherListKeys::DeleteNotLedger, "這不是總帳, 不能在此刪除."},
    {voucherListKeys::DeleteOne, "刪除傳票編號"},
    {voucherListKeys::DeleteMany, "刪除以下數量的傳票 "},
    {voucherListKeys::PrintPages, "列印傳票數量 "},
    {voucherListKeys::Preparing, "準備列印傳票中..."},
    {voucherListKeys::ClosedAmong, "傳票編號已結帳, 不能刪除: "},
    {voucherListKeys::ReverseOrder, "列印現在是倒序, 要改為順序嗎?"},
    {voucherListKeys::RangeFrom, "由"},
    {voucherListKeys::RangeTo, "至"},
    {voucherListKeys::Count, "數量: "},
    {voucherListKeys::PageId, "傳票編號:"},
    {voucherListKeys::PageDate, "傳票日期:"},
    {voucherListKeys::NotLedgerAmong, "傳票編號不是總帳, 不能在此刪除: "},
    {voucherListKeys::ChooseLayout, "請選擇列印方式."},
    {voucherListKeys::Portrait, "直印"},
    {voucherListKeys::Landscape, "橫印"},
    {voucherListKeys::PrintCode, "帳戶編號"},
    {voucherListKeys::PrintName, "帳戶名稱"},
    {voucherListKeys::PrintDesc, "摘要"},
    {voucherListKeys::PrintDebit, "借項"},
    {voucherListKeys::PrintCredit, "貸項"},
    {voucherListKeys::PrintTotal, "合計:"},
    {voucherListKeys::PrintDate, "日期"},
    {voucherListKeys::PrintRemark, "備註"},
    {voucherListKeys::PageRemark, "備註: "},
    {voucherListKeys::PrintCodeWide, "帳戶編號"},
    {voucherListKeys::PrintNameWide, "帳戶名稱"},
    {voucherListKeys::PrintId, "傳票編號"},
    {voucherListKeys::SampleId, "傳票編號:"},
    {voucherListKeys::SampleDate, "傳票日期:"},
    {voucherListKeys::SampleRuleTop, "----------------------------------------------------"},
    {voucherListKeys::SampleRuleBottom, "----------------------------------------------------"},
    {voucherListKeys::SampleTotal, "合計:"},
    {voucherImportKeys::RowProblem, "匯入到以下行數出問題, 那行後的資料無法匯入, 請修改後重新匯入: "},
    {voucherImportKeys::Imported, "成功匯入傳票數量 "},
    {voucherImportKeys::NotConnected, "無法連線"},
    {voucherImportKeys::StoppedAt, "匯入到以下發票編號停止了: "},
    {voucherImportKeys::NotConnectedAt, "無法連線, 匯入到以下發票編號停止了: "},
    {voucherImportKeys::NoVoucherRows, "找不到可匯入的傳票資料列. "},
    {voucherImportKeys::NoDataRows, "第 2 行起沒有資料 (第 1 行是標題, 不匯入)."},
    {voucherImportKeys::NoStartDate, "第 %1 行: A 欄沒有日期 (每張傳票的第一行要在 A 欄填日期)."},
    {voucherImportKeys::NotADate, "第 %1 行: A 欄不是日期: "},
    {voucherImportKeys::ErrorCell, "第 %1 行: %2 欄是錯誤值, 沒有可匯入的內容: "},
    {voucherImportKeys::FixAndRetry, "那行後的資料無法匯入, 請修改後重新匯入."},
    {voucherImportKeys::Reading, "讀取活頁簿中..."},
    {voucherImportKeys::Importing, "匯入傳票中..."},
    {voucherImportKeys::Stopped, "匯入已停止: 第 %1 行起的資料沒有匯入, 之前匯入的傳票已儲存."},
};

// Default widths in pixels of the four visible columns: date, number, remark, amount. listTable
// appends a fifth width of 0 for the oid column.
const QVector<int> kListWidths{85, 90, 400, 100};

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    return l;
}

// The width a date needs in the grid's font, with the cell's text margins: the date column is never
// narrower, so no date is cut short.
int readableDateWidth(const QWidget& grid)
{
    // Day and month both have two digits here, and the 8s are among the wider digits, so other
    // dates with a four-digit year should not need more room.
    const QString sample = tavixTDateTime(QDate(2088, 12, 28)).asShortDateText();
    // Qt's item views indent cell text by the focus frame margin plus one pixel on each side; 4
    // pixels are added on top. With a frame margin of 2 this gives 2 * (2 + 1) + 4 = 10.
    const int margin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 4;
    return QFontMetrics(grid.font()).horizontalAdvance(sample) + margin;
}
} // namespace

// The order of the steps matters: message texts first, because listTable asks for captions; then
// controls, actions and start values; then the signals of the two sort boxes; and the first search
// last, when the boxes it reads are filled.
TGeneralLedgerListForm::TGeneralLedgerListForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("GeneralLedgerListForm"));
    setWindowTitle(QStringLiteral("傳票列表"));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    setMaximised();
    for (const auto& [key, text] : kMessages) MessageText(key, QString::fromUtf8(text));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Filters.
    topPanel = new QWidget(this);
    topPanel->setObjectName(QStringLiteral("topPanel"));
    // Two rows, so that the filters fit a 1024-pixel screen with room to spare: what to look for,
    // then how to list it.
    auto* filterRows = new QVBoxLayout(topPanel);
    filterRows->setContentsMargins(6, 6, 6, 6);
    filterRows->setSpacing(4);
    // Each caption with its box, on further lines where the window is too narrow for the row.
    auto* top = new FlowRow;
    top->setSpacing(4);
    filterRows->addLayout(top);
    // The count whole, on a line of its own where the window is too narrow for the row.
    auto* listing = new FlowRow;
    listing->setSpacing(20);
    filterRows->addLayout(listing);
    fromDate = new DateField(topPanel);
    fromDate->setObjectName(QStringLiteral("fromDate"));
    toDate = new DateField(topPanel);
    toDate->setObjectName(QStringLiteral("toDate"));
    for (DateField* d : {fromDate, toDate}) {
        // DateError has no entry in kMessages; the date box's own message serves as its default
        // text.
        d->setInvalidMessage(MessageText(voucherListKeys::DateError, d->invalidMessage()));
        d->setFixedWidth(d->minimumWidth());
    }
    id = new TALEdit(topPanel);
    id->setObjectName(QStringLiteral("id"));
    id->setFixedWidth(80);
    remark = new TALEdit(topPanel);
    remark->setObjectName(QStringLiteral("remark"));
    remark->setMinimumWidth(90);
    sortBy = new QComboBox(topPanel);
    sortBy->setObjectName(QStringLiteral("sortBy"));
    sortBy->addItems({QStringLiteral("日期"), QStringLiteral("編號"), QStringLiteral("備註")});
    orderMethod = new QComboBox(topPanel);
    orderMethod->setObjectName(QStringLiteral("orderMethod"));
    orderMethod->addItems({QStringLiteral("順序"), QStringLiteral("倒序")});
    listCount = new TALEdit(topPanel);
    listCount->setObjectName(QStringLiteral("listCount"));
    listCount->setFixedWidth(60);
    listCount->setText(QStringLiteral("1000"));
    queryButton = new QPushButton(QStringLiteral("查詢"), topPanel);
    queryButton->setObjectName(QStringLiteral("queryButton"));
    listAmount = new QLabel(QStringLiteral("數量: 0"), topPanel);
    listAmount->setObjectName(QStringLiteral("listAmount"));
    // Room for a four-digit count, so a long list does not shift the filters.
    listAmount->setMinimumWidth(listAmount->fontMetrics().horizontalAdvance(QStringLiteral("數量: 0000")) + 2);
    top->addGroup({label(QStringLiteral("日期由 "), topPanel), fromDate}, 4);
    top->addGroup({label(QStringLiteral("至 "), topPanel), toDate}, 4);
    top->addGroup({label(QStringLiteral("編號 "), topPanel), id}, 4);
    top->addGroup({label(QStringLiteral("備註 "), topPanel), remark, queryButton}, 4, {0, 1, 0});
    listing->addGroup({sortBy, orderMethod}, 4);
    listing->addGroup({label(QStringLiteral("列出數量 "), topPanel), listCount}, 4);
    listing->addWidget(listAmount);
    layout->addWidget(topPanel);

    // The list.
    grid = new TReportGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setDefaultRowHeight(20);
    // An empty result still gives the caption row and all five columns, which must exist before
    // their widths are set and the last one is hidden.
    grid->setTable(listTable({}));
    const int dateWidth = readableDateWidth(*grid);
    QVector<int> defaults = kListWidths;
    // The minimum date width is applied twice: here to the default, and again below to the loaded
    // value, since a width stored earlier may be too small. With dateWidth 96, the default 85
    // becomes 96 and a stored 70 becomes 96 as well.
    defaults[0] = qMax(defaults[0], dateWidth);
    const QVector<int> widths = loadColumnWidths(1, defaults, true);
    for (int c = 0; c < 4; ++c) grid->setColWidth(c, widths[c]);
    grid->setColWidth(0, qMax(widths[0], dateWidth));
    grid->setColWidth(4, 0);
    // Column 4 carries each voucher's oid for rowVoucher. It is hidden from the user but must stay
    // in the table, or no action could tell which voucher a row stands for.
    grid->setColumnHidden(4, true);
    grid->setFrozenCols(2); // a voucher's date and number
    layout->addWidget(grid, 1);

    eGrid = new TStringGrid(this);
    eGrid->setObjectName(QStringLiteral("eGrid"));
    eGrid->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);

    // Buttons, each whole, on a further line where the window is too narrow for them all.
    bottomPanel = new QWidget(this);
    bottomPanel->setObjectName(QStringLiteral("bottomPanel"));
    auto* bottom = new FlowRow(bottomPanel);
    // Takes the member pointer by reference, so one call both creates the button and sets the
    // member. Buttons appear in the order of these calls.
    auto button = [&](QPushButton*& b, const char* name, const char* text) {
        b = new QPushButton(QString::fromUtf8(text), bottomPanel);
        b->setObjectName(QString::fromUtf8(name));
        bottom->addWidget(b);
    };
    button(insertCustomer, "insertCustomer", "建立 F2");
    button(updateCustomer, "updateCustomer", "更改 F4");
    button(deleteCustomer, "deleteCustomer", "刪除 F3");
    button(printButton, "printButton", "列印 F11");
    button(printSetupButton, "printSetupButton", "列印設定");
    button(ImportButton, "ImportButton", "匯入");
    button(onlineImportButton, "onlineImportButton", "線上匯入");
    bottom->addStretch();
    button(helpButton, "helpButton", "說明 F1");
    button(NoButton, "NoButton", "關閉 Esc");
    layout->addWidget(bottomPanel);

    insertAction = addKeyAction(QStringLiteral("insertAction"), QStringLiteral("建立 F2"), Qt::Key_F2,
                                [this] { insertActionExecute(); });
    deleteAction = addKeyAction(QStringLiteral("deleteAction"), QStringLiteral("刪除 F3"), Qt::Key_F3,
                                [this] { deleteActionExecute(); });
    updateAction = addKeyAction(QStringLiteral("updateAction"), QStringLiteral("更改 F4"), Qt::Key_F4,
                                [this] { updateActionExecute(); });
    printAction = addKeyAction(QStringLiteral("printAction"), QStringLiteral("列印 F11"), Qt::Key_F11,
                               [this] { printActionExecute(); });
    helpAction = addKeyAction(QStringLiteral("helpAction"), QStringLiteral("說明 F1"), Qt::Key_F1,
                              [this] { helpActionExecute(); });
    closeAction = addKeyAction(QStringLiteral("closeAction"), QStringLiteral("關閉 Esc"), Qt::Key_Escape,
                               [this] { closeActionExecute(); });
    bindButton(insertCustomer, insertAction);
    bindButton(deleteCustomer, deleteAction);
    bindButton(updateCustomer, updateAction);
    bindButton(printButton, printAction);
    bindButton(helpButton, helpAction);
    bindButton(NoButton, closeAction);
    // Nothing is listed yet; Search switches printing on when it finds rows and off again when it
    // finds none.
    printAction->setEnabled(false);
    // The online sales import is served by its own screens; without them the button stays off.
    onlineImportButton->setEnabled(lumora::ScreenFactory::instance().has(lumora::extensions::VoucherListOnlineImport));

    // queryButtonClick calls guard itself, so it is connected directly, while the three handlers
    // below have no guard of their own and get it here.
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonClick(); });
    connect(printSetupButton, &QPushButton::clicked, this, [this] { guard([this] { printSetupButtonClick(); }); });
    connect(ImportButton, &QPushButton::clicked, this, [this] { guard([this] { ImportButtonClick(); }); });
    connect(onlineImportButton, &QPushButton::clicked, this, [this] { guard([this] { onlineImportButtonClick(); }); });
    connect(grid, &TReportGrid::cellDoubleClicked, this, [this](int, int) { gridDblClick(); });
    auto enterSearches = [this](TALEdit*, QChar& key) {
        // 13 is the carriage return sent by Enter. The key is set to null before the search
        // starts, so it is no longer an Enter when the handler returns.
        if (key == QChar(13)) {
            key = QChar();
            queryButtonClick();
        }
    };
    id->setOnKeyPress(enterSearches);
    listCount->setOnKeyPress(enterSearches);
    remark->setOnKeyPress(enterSearches);

    // Start values.
    tavixTDateTime end(Clock::current().now());
    // The range ends at 23:59 today rather than at the present moment, so vouchers dated later
    // today are listed too.
    end.setTime("23:59");
    toDate->setDateTime(end.asDateTime());
    dbCursor<AccValue> settings;
    // Without a settings record the start date stays as DateField sets it, the order stays at the
    // first entry and the count at 1000.
    if (settings.select() > 0) {
        fromDate->setDateTime(settings->beginDate.asDateTime());
        // Forces a stored value into the two entries the box has: -1 becomes 0 and 5 becomes 1.
        orderMethod->setCurrentIndex(qBound(0, int(settings->orderMethod), 1));
        listCount->setText(QString::number(settings->listCount));
    }
    sortBy->setCurrentIndex(0);
    // Connected only after the start values are set, so that filling the boxes does not search.
    connect(sortBy, &QComboBox::currentIndexChanged, this, [this] { queryButtonClick(); });
    // Unlike currentIndexChanged, activated is raised only by the user's choice and not by
    // setCurrentIndex. listPrint relies on this: it changes the order in code and then searches
    // exactly once by itself.
    connect(orderMethod, &QComboBox::activated, this, [this] { queryButtonClick(); });

    guard([this] { Search(); });
}

TGeneralLedgerListForm::~TGeneralLedgerListForm() = default;

// The Chinese defaults are narrow string literals in UTF-8, so they must be converted with
// fromUtf8; a Latin-1 conversion would garble them.
QString TGeneralLedgerListForm::msg(QLatin1String key, const char* defaultText)
{
    return MessageText(key, QString::fromUtf8(defaultText));
}

// Gives the print builders access to this form's message texts. The returned function holds a
// pointer to the form and must not be called after the form is destroyed.
ListMessages TGeneralLedgerListForm::messages()
{
    return [this](const QString& key, const QString& text) { return MessageText(key, text); };
}

void TGeneralLedgerListForm::queryButtonClick()
{
    guard([this] { Search(); });
}

// Reads the filter boxes, runs the search and replaces the list. Everything that can stop it comes
// before setTable, so an abandoned search leaves rows, count and print action as they were. It
// ends with a commit, so a caller must not have writes pending that it may still want to roll
// back.
void TGeneralLedgerListForm::Search()
{
    // A search asked for while another is still running is dropped, not queued.
    if (m_searching) return;
    m_searching = true;
    // The destructor clears the flag on every way out, including the early return and an
    // exception; otherwise one failed search would block all later ones.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_searching};

    // A date that is not a date is said and searched for by nobody: the list stays as it was.
    if (!fromDate->checkDate() || !toDate->checkDate()) return;

    VoucherSearchFilter filter;
    filter.from = tavixTDateTime(fromDate->dateTime());
    const QDateTime to = toDate->dateTime();
    // A picker at 23:59 means the whole last minute.
    filter.to = tavixTDateTime(to.date().year(), to.date().month(), to.date().day(), to.time().hour(),
                               to.time().minute(), to.time().second());
    filter.remark = remark->text();
    filter.idText = id->text();
    filter.sortBy = sortBy->currentIndex();
    filter.order = orderMethod->currentIndex();
    filter.listCountText = listCount->text();
    // A bad number or count stops here and leaves the list as it was.
    const QVector<VoucherListRow> rows = searchVouchers(filter);

    grid->setTable(listTable(rows));
    printAction->setEnabled(!rows.isEmpty());
    // Selects the first voucher, column 0 of row 1, so that change, delete and print have a row to
    // work on straight away.
    if (!rows.isEmpty()) grid->setCurrent(0, 1);
    listAmount->setText(msg(voucherListKeys::Count, "數量: ") + QString::number(rows.size()));
    db.commit();
}

// Builds the caption row and one row per voucher. cells() has to supply its texts in the caption
// order with the oid last, because rowVoucher reads the oid by position. The voucher at index i of
// rows lands in grid row i + 1.
ReportTable TGeneralLedgerListForm::listTable(const QVector<VoucherListRow>& rows)
{
    ReportTable t(kListWidths + QVector<int>{0});
    // Column 3 holds the amount and is marked as such for the grid.
    t.setAmount(3);
    t.appendRow({msg(voucherListKeys::ColDate, "日期"), msg(voucherListKeys::ColId, "傳票編號"),
                 msg(voucherListKeys::ColRemark, "備註"), msg(voucherListKeys::ColAmount, "金額"),
                 msg(voucherListKeys::ColOid, "ID")});
    t.setFixedRows(1);
    for (const VoucherListRow& v : rows) t.appendRow(v.cells());
    return t;
}

// Returns the outermost selected rows, both inclusive. Ranges 3 to 5 and 7 to 7 would give 3 and
// 7; the grid's contiguous selection mode keeps such gaps from arising. With nothing selected both
// are the current row, which need not be a voucher row, so callers check it with rowVoucher or
// against 1.
void TGeneralLedgerListForm::selectedRows(int& first, int& last) const
{
    first = last = -1;
    const auto ranges = grid->selectedRanges();
    for (const auto& r : ranges) {
        first = first < 0 ? r.topRow() : qMin(first, r.topRow());
        last = qMax(last, r.bottomRow());
    }
    if (first < 0) first = last = grid->row();
}

// Returns 0 for the caption row, a row outside the grid or a cell that is not a number. Callers
// take 0 as no voucher here.
oid_t TGeneralLedgerListForm::rowVoucher(int row) const
{
    if (row < 1 || row >= grid->rowCount()) return 0;
    bool ok = false;
    const qlonglong oid = grid->cell(4, row).toLongLong(&ok);
    return ok ? oid_t(oid) : 0;
}

// ---- insert and change ------------------------------------------------------------------------
void TGeneralLedgerListForm::insertActionExecute()
{
    guard([this] {
        TGeneralLedgerForm::openNewVouchers(this);
        // Reloads however the entry form was closed, since several vouchers may have been stored
        // before the user left it.
        Search();
    });
}

void TGeneralLedgerListForm::gridDblClick() { updateActionExecute(); }

void TGeneralLedgerListForm::updateActionExecute()
{
    guard([this] {
        int first, last;
        selectedRows(first, last);
        // With several rows selected only the topmost is opened.
        const int row = first;
        const oid_t oid = rowVoucher(row);
        if (oid == 0) return;
        GeneralLedger gl;
        // The list may be older than the database, so the record is read again before its state is
        // judged or the form is opened.
        if (!db.fetchRecord(GeneralLedger::dbDescriptor(), oid, &gl)) {
            Search(); // the row named a voucher that is gone
            return;
        }
        TGeneralLedgerForm form(this);
        // A closed voucher, or one another document posted, is shown but cannot be saved.
        if (deletionRefusal(gl) != DeleteRefusal::None) form.saveAction->setEnabled(false);
        form.FillAccountTabs();
        form.loadVoucher(dbReference<GeneralLedger>(oid));
        const int result = form.exec();
        if (result == QDialog::Accepted) {
            // A saved change can leave the voucher under a new header record, so the oid is taken
            // from the form and not from the variable above. Only this row is rewritten, its
            // hidden oid included, so the next action on it finds the new record. The list is not
            // searched again: the row keeps its place even if its new date or number would sort
            // elsewhere.
            const VoucherListRow changed = VoucherListRow::read(form.editedVoucher.getOid());
            if (changed.oid != 0 && row < grid->rowCount()) grid->setRowCells(row, changed.cells());
        }
        db.commit();
    });
}

// ---- delete -----------------------------------------------------------------------------------
void TGeneralLedgerListForm::deleteActionExecute()
{
    guard([this] {
        int first, last;
        selectedRows(first, last);
        if (rowVoucher(first) == 0) return;
        if (first == last) {
            const oid_t oid = rowVoucher(first);
            GeneralLedger gl;
            if (!db.fetchRecord(GeneralLedger::dbDescriptor(), oid, &gl)) {
                Search();
                return;
            }
            switch (deletionRefusal(gl)) {
            case DeleteRefusal::Closed:
                showInfo(msg(voucherListKeys::DeleteClosed, "這傳票已結帳, 不能刪除."), this);
                return;
            case DeleteRefusal::OtherType:
                showInfo(msg(voucherListKeys::DeleteNotLedger, "這不是總帳, 不能在此刪除."), this);
                return;
            default: break;
            }
            if (!askYesNo(msg(voucherListKeys::DeleteOne, "刪除傳票編號") + QString::number(gl.id) +
                              QStringLiteral(" ?"),
                          this))
                return;
            const VoucherDeletionResult result = deleteVouchers({oid});
            // The commit comes before the pictures are removed: if deleting or committing throws,
            // the pictures of the vouchers still stored are not touched.
            db.commit();
            removeDeletedPictures(result);
            Search();
            return;
        }
        // Both ends count: rows 3 to 7 are five vouchers.
        const int n = last - first + 1;
        if (!askYesNo(msg(voucherListKeys::DeleteMany, "刪除以下數量的傳票 ") + QString::number(n) +
                          QStringLiteral(" ?"),
                      this))
            return;
        QVector<oid_t> oids;
        for (int r = first; r <= last; ++r) oids << rowVoucher(r);
        const VoucherDeletionResult result = deleteVouchers(oids);
        // The removals made so far are stored; the list shows what the file holds.
        db.commit();
        removeDeletedPictures(result);
        Search();
        // The refusal is told after the commit and the new search, so no transaction waits behind
        // the message box and the list already shows what is left. refusedId is put into the
        // message as the voucher number.
        if (result.refusal == DeleteRefusal::Closed)
            showInfo(msg(voucherListKeys::ClosedAmong, "傳票編號已結帳, 不能刪除: ") +
                         QString::number(result.refusedId),
                     this);
        else if (result.refusal == DeleteRefusal::OtherType)
            showInfo(msg(voucherListKeys::NotLedgerAmong, "傳票編號不是總帳, 不能在此刪除: ") +
                         QString::number(result.refusedId),
                     this);
    });
}

// ---- printing ---------------------------------------------------------------------------------
void TGeneralLedgerListForm::printActionExecute()
{
    if (!printAction->isEnabled()) return;
    guard([this] {
        int first, last;
        selectedRows(first, last);
        // A single selected row does not print that voucher but the whole list; printing the
        // vouchers themselves takes at least two rows. Row 4 alone gives the list, rows 4 to 6
        // give three vouchers. A range that touches the caption row also gives the list.
        if (last - first + 1 < 2 || first < 1)
            listPrint();
        else
            voucherPages(first, last);
    });
}

// Gives the user's choice twice: as the layout, which is set in either case, and as the return
// value, true for portrait. The callers here use only the layout.
bool TGeneralLedgerListForm::askLayout(ListPrintLayout& layout)
{
    const bool portrait =
        askChoice(msg(voucherListKeys::ChooseLayout, "請選擇列印方式."), msg(voucherListKeys::Portrait, "直印"),
                  msg(voucherListKeys::Landscape, "橫印"), this, true);
    layout = portrait ? ListPrintLayout::Portrait : ListPrintLayout::Landscape;
    return portrait;
}

void TGeneralLedgerListForm::listPrint()
{
    // Index 1 is descending order. Answering no prints the list in that order.
    if (orderMethod->currentIndex() == 1 &&
        askYesNo(msg(voucherListKeys::ReverseOrder, "列印現在是倒序, 要改為順序嗎?"), this)) {
        orderMethod->setCurrentIndex(0);
        // Setting the index in code does not raise activated, so the list has to be fetched again
        // here before its rows are read for printing.
        Search();
    }
    TPrintPreviewUForm preview(this);
    ListPrintLayout layout;
    askLayout(layout);
    const QVector<int> widths = loadListPrintWidths(layout, false);
    QVector<ListPrintVoucher> vouchers;
    for (int r = 1; r < grid->rowCount(); ++r) {
        // The grid holds only the summary of a voucher, so each one is read in full by its oid.
        // One that can no longer be read comes back with oid 0 and is left out of the print.
        const ListPrintVoucher v = ListPrintVoucher::read(rowVoucher(r));
        if (v.oid != 0) vouchers << v;
    }
    const ReportTable table = buildListPrint(layout, vouchers, widths, dashWidthPx(font()), messages());
    const QString range = msg(voucherListKeys::RangeFrom, "由") +
                          tavixTDateTime(fromDate->dateTime()).asShortDateText() + msg(voucherListKeys::RangeTo, "至") +
                          tavixTDateTime(toDate->dateTime()).asShortDateText();
    preview.SetHeaders(companyNameText(), windowTitle(), range);
    preview.lastTextCol = listPrintLastTextCol(layout);
    preview.SetTable(table);
    preview.exec();
}

void TGeneralLedgerListForm::voucherPages(int first, int last)
{
    const int n = last - first + 1;
    if (!askYesNo(msg(voucherListKeys::PrintPages, "列印傳票數量 ") + QString::number(n) + QStringLiteral(" ?"), this))
        return;
    QVector<oid_t> vouchers;
    vouchers.reserve(n);
    for (int r = first; r <= last; ++r) vouchers << rowVoucher(r);
    TPrintPreviewUForm preview(this);
    {
        WorkProgress progress(this, msg(voucherListKeys::Preparing, "準備列印傳票中..."), n);
        if (!DrawVoucherPages(preview, vouchers, progress.callback())) return; // stopped: nothing shown
    }
    preview.exec();
}

// Lets the user set the print column widths on a grid filled with vouchers from the present list.
// The widths are taken from the grid after the dialog ends, whatever way it was closed, and stored
// under the width type of the chosen layout.
void TGeneralLedgerListForm::printSetupButtonClick()
{
    TGLListPrintForm setup(this);
    ListPrintLayout layout;
    askLayout(layout);
    setup.lastTextCol = listPrintLastTextCol(layout);
    const int type = listPrintWidthType(layout);
    const QVector<int> widths = loadListPrintWidths(layout, true);

    // Only as many vouchers as the sample can take are read.
    QVector<ListPrintVoucher> vouchers;
    int rows = 1;
    const int limit = listPrintSampleLimit(layout);
    for (int r = 1; r < grid->rowCount() && rows <= limit; ++r) {
        const ListPrintVoucher v = ListPrintVoucher::read(rowVoucher(r));
        if (v.oid == 0) continue;
        vouchers << v;
        // Estimates the sample rows used: the lines plus 5 for a portrait voucher or plus 1 for a
        // landscape one. With a limit of 20 and portrait vouchers of three lines, rows goes 1, 9,
        // 17, 25, so three vouchers are read. The last one may pass the limit.
        rows += int(v.lines.size()) + (layout == ListPrintLayout::Portrait ? 5 : 1);
    }
    toGrid(buildListPrintSample(layout, vouchers, widths, messages()), *setup.grid);
    setup.exec();
    storeColumnWidths(type, gridColumnWidths(*setup.grid));
    db.commit();
}

// ---- import -----------------------------------------------------------------------------------
void TGeneralLedgerListForm::ImportButtonClick()
{
    const QString path = FileChooser::current().openFileName(this, ImportButton->text(), dataFolder(),
                                                             QStringLiteral("Excel File (*.xls *.xlsx)"));
    if (path.isEmpty()) return;
    WorkbookSheet sheet;
    QString error;
    {
        WorkProgress reading(this, msg(voucherImportKeys::Reading, "讀取活頁簿中..."));
        if (!readImportSheet(path, sheet, &error, reading.callback())) {
            // Ends the progress display first, so that it does not stand in front of the error
            // message.
            reading.finish();
            if (!reading.stopped()) showInfo(error, this); // a read the user stopped imported nothing
            return;
        }
    }
    VoucherImportResult result;
    {
        // Every voucher takes the time of day at which the import started.
        const QString timeText = Clock::current().now().toString(QStringLiteral("HH:mm"));
        // Closes whatever is open before the first voucher. The rollback passed to the import
        // below can then undo only the import's own work.
        db.commit();
        // Each voucher is committed as it is stored, so a stop loses nothing.
        WorkProgress importing(this, msg(voucherImportKeys::Importing, "匯入傳票中..."));
        result = runVoucherImport(
            sheet,
            [&](const ImportVoucher& v, const QDate& date) {
                const lumora::VoucherSaveResult saved = postImportVoucher(v, date, timeText);
                // A voucher can also fail without a refusal key; then no message is shown here.
                // The returned flag tells runVoucherImport whether the voucher was stored.
                if (!saved.stored && !saved.refusal.key.isEmpty())
                    showInfo(lumora::VoucherPosting::message(saved.refusal), this);
                return saved.stored;
            },
            [] { db.commit(); }, [] { db.rollback(); }, importing.callback());
    }
    // Stopped and Refused say where the import ended and then carry on to the success count and
    // the new search, because earlier vouchers may already be stored. After 12 stored vouchers and
    // a refused one, the user sees the row of the refusal and then the count 12.
    if (result.stop == VoucherImportResult::Stopped)
        showInfo(msg(voucherImportKeys::Stopped, "匯入已停止: 第 %1 行起的資料沒有匯入, 之前匯入的傳票已儲存.")
                     .arg(result.row),
                 this);
    if (result.stop == VoucherImportResult::Refused)
        showInfo(msg(voucherImportKeys::RowProblem, "匯入到以下行數出問題, 那行後的資料無法匯入, 請修改後重新匯入: ") +
                     QString::number(result.row),
                 this);
    // When nothing was imported, one message gives the reason and the method ends without a
    // success count of 0 and without a new search. An unreadable row after at least one stored
    // voucher is handled below instead.
    if (result.stop == VoucherImportResult::NothingFound ||
        (result.stop == VoucherImportResult::Unreadable && result.saved == 0)) {
        db.commit();
        showInfo(msg(voucherImportKeys::NoVoucherRows, "找不到可匯入的傳票資料列. ") +
                     importProblemText(result.problem),
                 this);
        return;
    }
    if (result.stop == VoucherImportResult::Unreadable)
        showInfo(importProblemText(result.problem) + QStringLiteral("\n") +
                     msg(voucherImportKeys::FixAndRetry, "那行後的資料無法匯入, 請修改後重新匯入."),
                 this);
    db.commit();
    showInfo(msg(voucherImportKeys::Imported, "成功匯入傳票數量 ") + QString::number(result.saved), this);
    Search();
}

void TGeneralLedgerListForm::onlineImportButtonClick()
{
    lumora::ScreenFactory::instance().run(lumora::extensions::VoucherListOnlineImport, this);
}

// Puts the row, and for an error value also the column, into the message for a sheet problem. None
// gives an empty text.
QString TGeneralLedgerListForm::importProblemText(const ImportProblem& p)
{
    switch (p.kind) {
    case ImportProblem::None: break;
    case ImportProblem::NoDataRows:
        return msg(voucherImportKeys::NoDataRows, "第 2 行起沒有資料 (第 1 行是標題, 不匯入).");
    case ImportProblem::NoDate:
        return msg(voucherImportKeys::NoStartDate, "第 %1 行: A 欄沒有日期 (每張傳票的第一行要在 A 欄填日期).")
            .arg(p.row);
    case ImportProblem::NotADate:
        // The cell's own text is appended after arg has run. Were it part of the text beforehand,
        // a value such as 50%1 would have its %1 taken for a placeholder.
        return msg(voucherImportKeys::NotADate, "第 %1 行: A 欄不是日期: ").arg(p.row) + p.value;
    case ImportProblem::ErrorValue:
        return msg(voucherImportKeys::ErrorCell, "第 %1 行: %2 欄是錯誤值, 沒有可匯入的內容: ")
                   .arg(p.row)
                   .arg(p.column) +
               p.value;
    }
    return QString();
}

// ---- help and close ---------------------------------------------------------------------------
void TGeneralLedgerListForm::helpActionExecute() { openHelp(QStringLiteral("listing")); }

// QDialog's reject ends in done, so Esc and the close button store the column widths as any other
// way of closing does.
void TGeneralLedgerListForm::closeActionExecute() { reject(); }

// Stores the widths of the four visible columns under the same number, 1, with which the
// constructor loads them. The hidden oid column is left out.
void TGeneralLedgerListForm::FormClose()
{
    QVector<int> widths;
    for (int c = 0; c < 4; ++c) widths << grid->colWidth(c);
    storeColumnWidths(1, widths);
    db.commit();
}

void TGeneralLedgerListForm::done(int r)
{
    // done can be called more than once for the same form. The flag is set before FormClose runs,
    // so even a call arriving during FormClose does not store the widths a second time.
    if (!m_closed) {
        m_closed = true;
        guard([this] { FormClose(); });
    }
    TSForm::done(r);
}
