/*
 * Runs the enquiry for one account: the filters become a request, AccountEnquiry answers with a
 * table, totals and the vouchers behind the rows, and the answer stays in m_result until the next
 * query that succeeds. Row 0 of the grid is the title row, so grid row r belongs to entry r - 1 of
 * the voucher and number lists; opening, deleting and moving rely on this. An action that has
 * changed a voucher commits and runs the query again, since the rows on screen no longer match the
 * store. Printing and export work from the kept result and do not query again.
 */
#include "reports/TCheckLedgerForm.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ledger/vouchers/LedgerSettings.h"
#include "ledger/accounts/TAccSelectForm.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/closing/LedgerBalances.h"
#include "output/GridExport.h"
#include "reports/EnquiryVoucherActions.h"
#include "reports/ReportFrame.h"
#include "shell/AccountBox.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "core/Core.h"
#include "shell/DateField.h"
#include "shell/FlowRow.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "shell/Services.h"
#include "store/Store.h"

using lumora::AccountEnquiry;
using lumora::EnquiryVoucherActions;

namespace {
// The key for this grid's column widths, used both for storing them on close and for loading them
// in the constructor; the two uses must stay the same for the widths to come back.
constexpr int widthType = 2;
}

// Looks for the default wording among the enquiry's messages first and among the voucher actions'
// messages only when that gives nothing, so a key found in both takes the enquiry's wording. The
// refusal keys that EnquiryVoucherActions returns are turned into sentences here as well.
QString TCheckLedgerForm::text(const QString& key)
{
    QString def = lumora::defaultText(AccountEnquiry::messages(), key);
    if (def.isEmpty()) def = lumora::defaultText(EnquiryVoucherActions::messages(), key);
    return MessageText(key, def);
}

TCheckLedgerForm::TCheckLedgerForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("CheckLedgerForm"));
    setWindowTitle(QStringLiteral("帳戶交易查詢"));
    setMaximised();
    setFont(screenFont(QStringLiteral("細明體"), 16));
    for (const auto& [key, def] : AccountEnquiry::messages()) MessageText(key, def);
    for (const auto& [key, def] : EnquiryVoucherActions::messages()) MessageText(key, def);

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    account = new QLineEdit(this);
    named(account, "account");
    account->setReadOnly(true);
    showsAccount(account);
    selectAccButton = new QPushButton(QStringLiteral("選擇帳戶"), this);
    named(selectAccButton, "selectAccButton");
    fromDate = new DateField(this);
    named(fromDate, "fromDate");
    toDate = new DateField(this);
    named(toDate, "toDate");
    remark = new QLineEdit(this);
    named(remark, "remark");
    description = new QLineEdit(this);
    named(description, "description");
    amountSearch = new TALEdit(this);
    named(amountSearch, "amountSearch");
    sortBy = new QComboBox(this);
    named(sortBy, "sortBy");
    sortBy->addItems({QStringLiteral("日期"), QStringLiteral("編號")});
    queryButton = new QPushButton(QStringLiteral("查詢"), this);
    named(queryButton, "queryButton");
    previousBalance = new QLabel(this);
    named(previousBalance, "previousBalance");
    totalDebit = new QLabel(this);
    named(totalDebit, "totalDebit");
    totalCredit = new QLabel(this);
    named(totalCredit, "totalCredit");
    totalBalance = new QLabel(this);
    named(totalBalance, "totalBalance");
    grid = new ReportGrid(this, AccountEnquiry::lastTextCol, true);
    grid->setFrozenCols(AccountEnquiry::rowNameColumns);
    lumora::reportFrame::storeWidthsOnClose(this, widthType, *grid);

    const QVector<int> widths = lumora::reportFrame::loadWidths(widthType, AccountEnquiry::defaultWidths());
    // Until the first query the result is a title row alone, with no vouchers behind it. That
    // gives the grid its columns, and a row count of 1 is what the export reads as having no data.
    m_result.table = ReportTable(widths);
    m_result.table.setLastTextCol(AccountEnquiry::lastTextCol);
    m_result.table.setRowNameColumns(AccountEnquiry::rowNameColumns);
    QStringList titles;
    // The seven column titles are the messages whose keys are the digits "1" to "7".
    for (int c = 1; c <= 7; ++c) titles << text(QString::number(c));
    m_result.table.appendRow(titles);
    grid->setTable(m_result.table);

    detailButton = new QPushButton(QStringLiteral("傳票"), this);
    named(detailButton, "detailButton");
    createButton = new QPushButton(QStringLiteral("加入傳票"), this);
    named(createButton, "createButton");
    deleteCustomer = new QPushButton(QStringLiteral("刪除"), this);
    named(deleteCustomer, "deleteCustomer");
    upButton = new QPushButton(this);
    named(upButton, "upButton");
    downloadButton = new QPushButton(this);
    named(downloadButton, "downloadButton");
    printButton = new QPushButton(this);
    named(printButton, "printButton");
    closeButton = new QPushButton(this);
    named(closeButton, "closeButton");

    printAction = addKeyAction(QStringLiteral("printAction"), QStringLiteral("列印 F11"), Qt::Key_F11,
                               [this] { printActionExecute(); });
    exportAction = addKeyAction(QStringLiteral("exportAction"), QStringLiteral("輸出"),
                                QKeySequence(Qt::CTRL | Qt::Key_E), [this] { exportActionExecute(); });
    closeAction =
        addKeyAction(QStringLiteral("closeAction"), QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { reject(); });
    upAction =
        addKeyAction(QStringLiteral("upAction"), QStringLiteral("移上 F3"), Qt::Key_F3, [this] { upActionExecute(); });
    downAction = addKeyAction(QStringLiteral("downAction"), QStringLiteral("移下 F4"), Qt::Key_F4,
                              [this] { downActionExecute(); });
    QAction* help = addHelpAction(QStringLiteral("accDetail"));
    bindButton(printButton, printAction);
    bindButton(closeButton, closeAction);
    bindButton(upButton, upAction);
    bindButton(downloadButton, downAction);
    auto* helpButton = new QPushButton(this);
    named(helpButton, "helpButton");
    bindButton(helpButton, help);

    connect(selectAccButton, &QPushButton::clicked, this, [this] { selectAccButtonClick(); });
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonClick(); });
    // A new sort order queries at once. The connection is made after addItems, because filling an
    // empty combo box moves its index from -1 to 0 and would otherwise start a query while the
    // screen is still being built.
    connect(sortBy, &QComboBox::currentIndexChanged, this, [this] { queryButtonClick(); });
    connect(detailButton, &QPushButton::clicked, this, [this] { gridDblClick(); });
    connect(grid, &TReportGrid::cellDoubleClicked, this, [this] { gridDblClick(); });
    connect(createButton, &QPushButton::clicked, this, [this] { createButtonClick(); });
    connect(deleteCustomer, &QPushButton::clicked, this, [this] { deleteCustomerClick(); });
    // The braced list needs one element type, and amountSearch is declared as a TALEdit pointer,
    // hence the casts. The account box is read-only but gets the filter too, so Enter queries from
    // there as well.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(remark), static_cast<QLineEdit*>(description),
                            static_cast<QLineEdit*>(amountSearch), account})
        edit->installEventFilter(this);
    grid->installEventFilter(this);

    // The filters in two rows, each caption with its box, on further lines where the window is too narrow.
    auto* which = new FlowRow;
    auto* what = new FlowRow;
    const auto caption = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    which->addGroup({caption("帳 戶"), account, selectAccButton}, -1, {0, 1, 0});
    which->addGroup({caption("由 "), fromDate});
    which->addGroup({caption("至 "), toDate});
    which->addGroup({sortBy});
    what->addGroup({caption("備 註"), remark}, -1, {0, 1});
    what->addGroup({caption("摘 要"), description}, -1, {0, 1});
    what->addGroup({caption("金 額"), amountSearch}, -1, {0, 1});
    what->addGroup({queryButton});
    // Each total whole beside its caption, on further lines where the window is too narrow for them all.
    auto* totals = new FlowRow;
    totals->setSpread(true);
    for (auto [caption, label] : {std::pair{"期初結餘 :", previousBalance}, std::pair{"總借項 :", totalDebit},
                                  std::pair{"總貸項 :", totalCredit}, std::pair{"最後結餘:", totalBalance}})
        totals->addGroup({new QLabel(QString::fromUtf8(caption), this), label});
    // The buttons sharing the row's width, each whole, on a further line where the window is too narrow.
    auto* buttons = new FlowRow;
    for (QPushButton* b :
         {detailButton, createButton, deleteCustomer, upButton, downloadButton, printButton, helpButton, closeButton})
        buttons->addGroup({b}, -1, {1});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(which);
    layout->addLayout(what);
    layout->addWidget(grid, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);

    // The period starts at the ledger's beginning and ends with the last millisecond of today, so
    // a voucher stamped later today still falls inside it. No query runs here: an account has to
    // be chosen first, by the picker or by showAccount.
    guard([this] {
        fromDate->setDateTime(lumora::LedgerSettings::beginning().asDateTime());
        QDateTime to(Clock::current().now().date(), QTime(23, 59, 59, 999));
        toDate->setDateTime(to);
    });
}

// Handles both Enter keys for the filter boxes and the grid. Returning true ends the key press
// here; passed on, it could reach the dialog, where Enter presses the default button. Other events
// go to the base class.
bool TCheckLedgerForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress &&
        (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return || static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter)) {
        if (watched == grid) { // Enter on a row opens its voucher, as a double click does
            gridDblClick();
            return true;
        }
        queryButtonClick();
        // The text just searched for is left selected, so that typing replaces it for the next
        // search. This happens whether or not the query succeeded.
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->selectAll();
        return true;
    }
    return TSForm::eventFilter(watched, e);
}

// Queries with the filters as they stand and returns true only when the new answer is on screen. A
// date that fails its check or a refused request returns false before m_result, the grid or the
// totals are touched, so the rows and their voucher list still agree. There is no guard in here;
// each caller in this class wraps the call in one.
bool TCheckLedgerForm::runQuery()
{
    if (!fromDate->checkDate() || !toDate->checkDate()) return false;
    lumora::EnquiryRequest request;
    request.code = selectedAccCode;
    request.from = tavixTDateTime(fromDate->dateTime());
    request.to = tavixTDateTime(toDate->dateTime());
    request.remark = remark->text();
    request.description = description->text();
    request.amount = amountSearch->text();
    request.sortBy = sortBy->currentIndex();
    const auto texts = [this](const QString& key, const QString& def) { return MessageText(key, def); };
    lumora::EnquiryResult result = AccountEnquiry::run(request, texts);
    // The commit comes before the refusal message, so the transaction of the reading is not kept
    // open while the message waits for the user.
    db.commit();
    if (result.refused()) {
        showInfo(AccountEnquiry::refusalText(result, selectedAccCode, texts), this);
        return false;
    }
    // The table, the voucher list and the totals are replaced together. The local result is moved
    // from at this point, so the lines below must read m_result.
    m_result = std::move(result);
    account->setText(m_result.accountText);
    grid->setTable(m_result.table);
    // The opening and final balances pass through LedgerBalances::shown with the account's type,
    // while the debit and credit totals are shown as they come.
    previousBalance->setText(formatAmount(lumora::LedgerBalances::shown(m_result.opening, m_result.type)));
    totalDebit->setText(formatAmount(m_result.debit));
    totalCredit->setText(formatAmount(m_result.credit));
    totalBalance->setText(formatAmount(lumora::LedgerBalances::shown(m_result.balance, m_result.type)));
    return true;
}

// The query runs before exec, so the screen opens already filled. The account code is set
// directly, without the picker. The form lives on the stack, and the call returns when the user
// closes it.
void TCheckLedgerForm::showAccount(QWidget* owner, int code, const QDateTime& to, const std::optional<QDateTime>& from)
{
    TCheckLedgerForm enquiry(owner);
    enquiry.selectedAccCode = code;
    if (from) enquiry.fromDate->setDateTime(*from);
    enquiry.toDate->setDateTime(to);
    enquiry.queryButtonClick();
    enquiry.exec();
}

void TCheckLedgerForm::queryButtonClick()
{
    guard([this] { runQuery(); });
}

void TCheckLedgerForm::selectAccButtonClick()
{
    guard([this] {
        TAccSelectForm picker(this);
        // Accepting the picker without a chosen account counts as a cancel.
        if (picker.exec() != QDialog::Accepted || picker.selectedAccount.isNull()) return;
        AccCat a;
        // The picker gives a reference to a record while the enquiry works by account code, so the
        // record is read for its code. If it cannot be read, the current account stays.
        if (!db.fetchRecord(AccCat::dbDescriptor(), picker.selectedAccount.getOid(), &a)) return;
        selectedAccCode = a.accCode;
        runQuery();
    });
}

void TCheckLedgerForm::printActionExecute()
{
    guard([this] {
        // The rows come from the kept result with the column widths of the grid as it stands. The
        // four figures are taken from the labels, already formatted, so the paper shows the same
        // text as the screen.
        const ReportTable table = AccountEnquiry::printTable(
            m_result, lumora::reportFrame::withWidths(m_result.table, *grid),
            DateField::format(fromDate->date()), previousBalance->text(), totalDebit->text(),
            totalCredit->text(), totalBalance->text(),
            [this](const QString& key, const QString& def) { return MessageText(key, def); });
        lumora::reportFrame::print(this, windowTitle(),
                                   lumora::reportFrame::dateLine(text(lumora::enquiryKeys::DateFrom),
                                                                 fromDate->dateTime(), toDate->dateTime()),
                                   table);
    });
}

void TCheckLedgerForm::exportActionExecute()
{
    guard([this] {
        // One row is the title row alone.
        if (m_result.table.rowCount() <= 1) {
            showInfo(text(lumora::enquiryKeys::NoData), this);
            return;
        }
        const QString target = FileChooser::current().saveTarget(
            this, windowTitle(), QString(), QStringLiteral("Excel File (*.xlsx *.xls)"),
            replaceQuestion(text(lumora::enquiryKeys::FileExists)), gridExportTargetPath);
        // An empty path means that no target was chosen, and nothing is written.
        if (target.isEmpty()) return;
        // AccountEnquiry::exportTable only builds the table; the unqualified exportTable below
        // writes the file. The commit stands between them, so no transaction is held while the
        // file is written.
        const ReportTable table = AccountEnquiry::exportTable(
            m_result, m_result.table,
            [this](const QString& key, const QString& def) { return MessageText(key, def); });
        db.commit();
        GridExportOptions options;
        options.hiddenColWidth = -1;
        const GridExportResult written = exportTable(table, target, options);
        if (!written.ok) {
            showInfo(written.error, this);
            return;
        }
        // The count leaves out the title row: a table of 13 rows is reported as 12.
        if (askYesNo(QString::number(m_result.table.rowCount() - 1) + QStringLiteral("資料已成功輸出到") +
                         written.path + QStringLiteral(", 開啟嗎?"),
                     this))
            DesktopService::current().openFile(written.path);
    });
}

// Gives the voucher behind the selected row, or 0 when there is none: no selection, the title row,
// or a row past the end of the list. With 5 vouchers, row 5 gives entry 4 and row 6 gives 0.
// Callers must test for 0 before using the result.
oid_t TCheckLedgerForm::selectedVoucher() const
{
    const int row = grid->selectedRow();
    if (row < 1 || size_t(row - 1) >= m_result.vouchers.size()) return 0;
    return m_result.vouchers[size_t(row - 1)];
}

void TCheckLedgerForm::gridDblClick()
{
    guard([this] {
        const oid_t voucher = selectedVoucher();
        // The voucher may have been deleted since the query ran; then there is nothing to open.
        if (!voucher || !db.exists(GeneralLedger::dbDescriptor(), voucher)) return;
        const int row = grid->selectedRow();
        TGeneralLedgerForm form(this);
        form.FillAccountTabs();
        form.loadVoucher(dbReference<GeneralLedger>(voucher));
        // A voucher that may not be changed still opens for reading, with saving switched off.
        form.saveAction->setEnabled(EnquiryVoucherActions::savesAllowed(voucher));
        // Ends the transaction of the loading before the form waits for the user. The commit after
        // exec does the same for whatever the form left open, before the query runs again.
        db.commit();
        const bool saved = form.exec() == QDialog::Accepted;
        db.commit();
        if (!saved) return;
        // The change is saved under a new header: the query runs again, the selection on that voucher.
        const oid_t changed = form.editedVoucher.getOid();
        if (!runQuery()) return;
        for (size_t i = 0; i < m_result.vouchers.size(); ++i)
            if (m_result.vouchers[i] == changed) {
                grid->selectRow(int(i) + 1);
                return;
            }
        // The saved voucher is no longer among the rows, for example because its new date lies
        // outside the period. The selection then stays at the old position, held to the last row:
        // from row 9, with 8 rows left including the titles, it goes to row 7.
        grid->selectRow(qMin(row, grid->rowCount() - 1));
    });
}

void TCheckLedgerForm::createButtonClick()
{
    guard([this] {
        TGeneralLedgerForm form(this);
        form.FillAccountTabs();
        // The number offered comes from the first AccValue record, or is 1 when that table is
        // empty.
        dbStatement st(QStringLiteral("SELECT generalLedger FROM AccValue ORDER BY oid LIMIT 1"));
        form.id->setText(QString::number(st.next() ? st.integer(0) : 1));
        // With a row selected, the new voucher starts from that voucher's date and its time to the
        // minute; otherwise the form keeps its own date and time.
        if (const oid_t voucher = selectedVoucher()) {
            const QDateTime when = EnquiryVoucherActions::stampOf(voucher).asDateTime();
            form.transDate->setDateTime(when);
            form.transTime->setText(when.time().toString(QStringLiteral("HH:mm")));
        }
        db.commit();
        form.closeAfterSave = true;
        form.exec();
        db.commit();
        // The result of exec is not looked at, so the query runs after a cancelled entry too.
        runQuery();
    });
}

void TCheckLedgerForm::deleteCustomerClick()
{
    guard([this] {
        const oid_t voucher = selectedVoucher();
        if (!voucher) return;
        // Asked before the question, so the user is not made to confirm a deletion that would be
        // refused anyway.
        const QString refusal = EnquiryVoucherActions::deleteRefusal(voucher);
        if (!refusal.isEmpty()) {
            showInfo(text(refusal), this);
            return;
        }
        // A voucher other than 0 means that the selected row is at least 1, so the index cannot
        // fall below 0. The number list must run parallel to the voucher list.
        const int number = m_result.numbers[size_t(grid->selectedRow() - 1)];
        if (!askYesNo(text(lumora::enquiryActionKeys::DeleteQuestion) + QString::number(number) + QStringLiteral(" ?"),
                      this))
            return;
        VoucherDeletionResult deletion;
        const QString refused = EnquiryVoucherActions::remove(voucher, &deletion);
        db.commit();
        // Pictures are removed only after the commit. Removed earlier, they would be gone even if
        // the commit failed and the voucher remained.
        removeDeletedPictures(deletion);
        // remove can still refuse after the first check has passed. The query below runs in either
        // case, so the rows show the present state of the store.
        if (!refused.isEmpty()) showInfo(text(refused), this);
        runQuery();
    });
}

// Trades the selected voucher with the one a row above (step -1) or below (step 1). The neighbour
// is the one on screen, so the current filters and sort order decide which voucher that is.
void TCheckLedgerForm::move(int step)
{
    guard([this, step] {
        const int row = grid->selectedRow();
        const int other = row + step;
        // Nothing moves without a selection or past either end. With 5 lines the grid has 6 rows
        // including the titles, so row 5 with step 1 gives 6 and stops here, as does row 1 with
        // step -1, which gives 0.
        if (row < 1 || other < 1 || other >= grid->rowCount()) return;
        EnquiryVoucherActions::Move move =
            EnquiryVoucherActions::exchange(m_result.vouchers[size_t(row - 1)], m_result.vouchers[size_t(other - 1)]);
        if (!move.refusal.isEmpty()) {
            showInfo(text(move.refusal) + move.detail, this);
            return;
        }
        db.commit(); // the trade with the record of its picture renames; the pictures follow
        QString detail;
        // The trade is already committed, so a failed rename does not undo it. The failure is kept
        // and reported only after the rows have been refreshed.
        const bool renamed = EnquiryVoucherActions::finishMove(&detail);
        // The selection goes to the row the voucher was moved to, so a repeated F3 or F4 carries
        // on from there.
        if (runQuery()) grid->selectRow(other);
        if (!renamed) showInfo(text(lumora::enquiryKeys::MovedPictureLate) + detail, this);
    });
}
