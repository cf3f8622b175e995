/*
 * Builds the list window for one kind of party document, with the kind's traits and word table
 * choosing captions, messages, column count and stored widths. Opening it, changing a filter, or
 * saving or deleting a document leads to Search, which refills the grid from the filter boxes. The
 * link kept in column 0 ties a row to its document: opening, deleting and picking start from it.
 * When an opener hides the action panel the same window serves as a picker, where a double click
 * accepts the row and the editing and printing handlers return at once. Adding and changing run
 * the entry form modally, and work on the store is committed before such a form opens or the list
 * is refilled.
 */
#include "parties/TPartyDocumentListForm.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "ledger/vouchers/ColumnWidths.h"
#include "ledger/vouchers/LedgerSettings.h"
#include "output/GridReport.h"
#include "output/TPrintPreviewUForm.h"
#include "parties/PartyDocumentSearch.h"
#include "parties/PartyPosting.h"
#include "parties/TPartyDocumentForm.h"
#include "parties/TPartyListForm.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "core/Core.h"
#include "shell/DateField.h"
#include "shell/FlowRow.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "store/Store.h"

namespace {

// The grid's columns: link, number, party id and name, date, remark, (description,) amount.
constexpr int dateColumn = 4;
// The texts and the width key that differ by kind. The strings hold UTF-8 Chinese and have to be
// read with fromUtf8, since fromLatin1 would garble them. The question is only the front half: it
// ends in an open quote, and deleteActionExecute appends the voucher number and the closing words.
struct ListWords {
    const char* partyCaptions[2];
    const char* dateCaption;
    const char* amountCaption;
    const char* otherType;
    const char* question;
    int widthType;
};
// The kind's numeric value less one is the table index, so the rows must stand in the enum's
// order, with values 1 to 4: receivable, receipt, payable, payment. Value 3 reads words[2], the
// payable row. A new or renumbered kind needs the table changed with it, as the index has no range
// check.
const ListWords& wordsOf(PartyDocumentKind kind)
{
    // The last figure keys the stored column widths. It differs in each row, so resizing one list
    // leaves the widths of the other three alone.
    static const ListWords words[4] = {
        {{"客戶編號", "客戶名稱"}, "日期", "應收金額", "這不是應收帳, 不能在此刪除.", "刪除傳票編號 '", 16},
        {{"客戶編號", "客戶名稱"}, "收款日期", "收款金額", "這不是收款帳, 不能在此刪除.", "刪除傳票編號 '", 19},
        {{"供編號", "供應商名稱"}, "付款期日", "應付金額", "這不是應付帳, 不能在此刪除.", "刪除傳票編號 '", 17},
        {{"供編號", "供應商名稱"}, "付款日期", "付款金額", "這不是付款帳, 不能在此刪除.", "刪除 '", 18}};
    return words[int(kind) - 1];
}
} // namespace

TPartyDocumentListForm::TPartyDocumentListForm(PartyDocumentKind kind, QWidget* owner)
    : TSForm(owner), m_traits(PartyDocumentTraits::of(kind))
{
    const ListWords& w = wordsOf(kind);
    const bool customer = m_traits.party == PartyKind::Customer;
    const bool receivables = kind == PartyDocumentKind::Receivable;
    // Derives the object name from the form class: a class name TPayForm loses its first letter
    // and becomes PayListForm.
    setObjectName(
        QString::fromLatin1(m_traits.formClass).mid(1).replace(QStringLiteral("Form"), QStringLiteral("ListForm")));
    setWindowTitle(QString::fromUtf8(m_traits.listCaption));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    setMaximised();

    // Messages: the captions, then the deletion's (the receivables list has one column more).
    QStringList captions{QStringLiteral("ID"),
                         QStringLiteral("傳票編號"),
                         QString::fromUtf8(w.partyCaptions[0]),
                         QString::fromUtf8(w.partyCaptions[1]),
                         QString::fromUtf8(w.dateCaption),
                         QStringLiteral("備註")};
    if (receivables) captions << QStringLiteral("摘要");
    captions << QString::fromUtf8(w.amountCaption);
    // Message keys are 1-based while columns are 0-based, so column c has its caption under key c
    // + 1.
    for (int i = 0; i < captions.size(); ++i) MessageText(QString::number(i + 1), captions[i]);
    // The deletion's keys follow the captions. With 7 columns they are 8 to 11, with the
    // receivables' 8 columns 9 to 12. deleteActionExecute works out the same start from the grid's
    // column count, so captions, columns and this order must change together.
    const int k = captions.size() + 1;
    MessageText(QString::number(k), QStringLiteral("沒有選擇資料."));
    MessageText(QString::number(k + 1), QStringLiteral("這傳票已年結, 不能刪除."));
    MessageText(QString::number(k + 2), QString::fromUtf8(w.otherType));
    MessageText(QString::number(k + 3), QString::fromUtf8(w.question));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    actionPanel = new QWidget(this);
    actionPanel->setObjectName(QStringLiteral("actionPanel"));
    // The action buttons, each whole, on a further line where the window is too narrow for them all.
    auto* actions = new FlowRow(actionPanel);
    actions->setContentsMargins(6, 6, 6, 0);
    // Makes an action with its shortcut and a button bound to it, so key and click run the same
    // handler. Passing nullptr as hint leaves the tool tip as it is.
    const auto action = [&](QAction*& a, const char* name, const char* caption, const QKeySequence& key,
                            const char* hint, std::function<void()> handler) {
        a = addKeyAction(QLatin1String(name), QString::fromUtf8(caption), key, std::move(handler));
        if (hint) a->setToolTip(QString::fromUtf8(hint));
        auto* b = new QPushButton(actionPanel);
        // Cuts the six letters of "Action" off the name, so insertAction gives insertButton. A
        // name passed in must therefore end in that word.
        b->setObjectName(QLatin1String(name).chopped(6) + QStringLiteral("Button"));
        // Inside a dialog an auto-default button can be pressed by Enter typed in another field.
        // Enter in the filter boxes is meant for the search, so this is turned off for the buttons
        // here.
        b->setAutoDefault(false);
        bindButton(b, a);
        actions->addWidget(b);
    };
    action(insertAction, "insertAction", "加入 F2", Qt::Key_F2, "加入資料", [this] { insertActionExecute(); });
    action(updateAction, "updateAction", "更改 F3", Qt::Key_F3, "更改資料", [this] { updateActionExecute(); });
    action(deleteAction, "deleteAction", "刪除 F4", Qt::Key_F4, "刪除資料", [this] { deleteActionExecute(); });
    action(printAction, "printAction", "列印 F11", Qt::Key_F11, "列印資料", [this] { printActionExecute(); });
    action(helpAction, "helpAction", "說明 F1", Qt::Key_F1, nullptr, [this] { helpActionExecute(); });
    action(closeAction, "closeAction", "關閉 Esc", Qt::Key_Escape, nullptr, [this] { reject(); });
    layout->addWidget(actionPanel);

    auto* filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("Panel2"));
    auto* rows = new QVBoxLayout(filters);
    rows->setContentsMargins(6, 4, 6, 4);
    // Each caption with its box, on further lines where the window is too narrow for the row; the count whole,
    // on a line of its own where the window is too narrow for the row under it.
    auto* first = new FlowRow;
    auto* second = new FlowRow;
    second->setSpacing(20);
    rows->addLayout(first);
    rows->addLayout(second);
    // Creates a filter box and routes its key events through eventFilter, which is what makes
    // Enter search. A width of 0 sets no fixed width, so that the remark box can stretch.
    const auto edit = [&](TALEdit*& e, const char* name, int width) {
        e = new TALEdit(filters);
        e->setObjectName(QLatin1String(name));
        if (width) e->setFixedWidth(width);
        e->installEventFilter(this);
    };
    edit(id, "id", 90);
    first->addGroup({new QLabel(QStringLiteral("傳票編號:"), filters), id});
    edit(partyId, customer ? "customer_id" : "supplier_id", 90);
    partyId->setCharCase(TALEdit::ecUpperCase);
    searchPartyButton = new QPushButton(QStringLiteral("..."), filters);
    searchPartyButton->setObjectName(customer ? QStringLiteral("searchCustomerButton")
                                              : QStringLiteral("searchSupplierButton"));
    searchPartyButton->setFixedWidth(30);
    searchPartyButton->setAutoDefault(false);
    connect(searchPartyButton, &QPushButton::clicked, this, [this] { guard([this] { searchPartyButtonClick(); }); });
    first->addGroup({new QLabel(customer ? QStringLiteral("客戶編號:") : QStringLiteral("供應商編號:"), filters), partyId,
                     searchPartyButton});
    edit(remark, "remark", 0);
    first->addGroup({new QLabel(QStringLiteral("備註:"), filters), remark}, -1, {0, 1});
    transDate = new DateField(filters);
    transDate->setObjectName(QLatin1String(m_traits.dateColumn));
    transDate->setFixedWidth(130);
    searchButton = new QPushButton(QStringLiteral("尋找"), filters);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchButton->setAutoDefault(false);
    connect(searchButton, &QPushButton::clicked, this, [this] { Search(); });
    first->addGroup({new QLabel(m_traits.settlement ? QStringLiteral("日期由:") : QStringLiteral("期日由:"), filters),
                     transDate, searchButton});
    listAmount = new QLabel(QStringLiteral("數量: 0"), filters);
    listAmount->setObjectName(QStringLiteral("listAmount"));
    second->addWidget(listAmount);
    auto* countCaption = new QLabel(QStringLiteral("列出數量:"), filters);
    edit(listCount, "listCount", 80);
    auto* orderCaption = new QLabel(QStringLiteral("排序方式:"), filters);
    orderMethod = new QComboBox(filters);
    orderMethod->setObjectName(QStringLiteral("orderMethod"));
    orderMethod->addItems({QStringLiteral("順序"), QStringLiteral("倒序")});
    second->addGroup({countCaption, listCount, orderCaption, orderMethod});
    layout->addWidget(filters);

    grid = new TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    // Must equal the number of captions, because the deletion's message keys are counted from it.
    grid->setColCount(captions.size());
    grid->setRowCount(1);
    grid->setFixedRows(0);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->setColAlignment(amountColumn(), Qt::AlignRight | Qt::AlignVCenter);
    grid->setTitleRows(1);
    grid->setFigureColumn(4);
    grid->setFigureColumn(amountColumn());
    grid->setFrozenCols(4); // the document's identity, voucher number, party id and name
    grid->verticalHeader()->setDefaultSectionSize(20);
    // In the picker a double click closes with OK only if the row holds a document, so a click on
    // the caption row does not accept. Otherwise it opens the row for a change, as F3 does.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (pickerMode()) {
            if (selectedLink()) accept();
        } else {
            updateActionExecute();
        }
    });
    layout->addWidget(grid, 1);

    // Default widths, used as the starting point for the stored ones. Column 0 is one pixel wide
    // rather than left out, because selectedLink reads the document's link from its cells.
    QVector<int> widths{1, 100, 70, 160, 90, 180};
    if (receivables) widths << 180;
    widths << 90;
    for (int c = 0; c < captions.size(); ++c) grid->setCell(c, 0, MessageText(QString::number(c + 1), captions[c]));
    widths = loadColumnWidths(widthType(), widths, true);
    // Bounded by both lengths, so a width list shorter or longer than the columns does no harm.
    for (int c = 0; c < widths.size() && c < captions.size(); ++c) grid->setColWidth(c, widths[c]);

    // The settings record supplies the starting date, order and row count. Without one the date
    // box and the order keep their initial state and the count starts at 1000.
    dbCursor<AccValue> settings;
    if (settings.select() > 0 && settings.first()) {
        transDate->setDateTime(settings->beginDate.asDateTime());
        orderMethod->setCurrentIndex(settings->orderMethod ? 1 : 0);
        listCount->setText(QString::number(settings->listCount));
    } else {
        listCount->setText(QStringLiteral("1000"));
    }
    // Connected only after the stored order has been set, since setting the index would otherwise
    // run a search before the row count is filled in. The one call below then loads the list.
    connect(orderMethod, &QComboBox::currentIndexChanged, this, [this] { Search(); });
    Search();
}

TPartyDocumentListForm::~TPartyDocumentListForm() = default;

QString TPartyDocumentListForm::msg(int key)
{
    return registeredText(QString::number(key)); // registered in the constructor
}
// The receivables list has the description in column 6, which moves the amount to column 7.
int TPartyDocumentListForm::amountColumn() const { return m_traits.kind == PartyDocumentKind::Receivable ? 7 : 6; }
int TPartyDocumentListForm::widthType() const { return wordsOf(m_traits.kind).widthType; }
// isHidden reports an explicit hide of the panel. Testing visibility instead would also give
// picker mode while the window itself has not been shown yet.
bool TPartyDocumentListForm::pickerMode() const { return actionPanel->isHidden(); }

// Returns 0 when no document row is chosen, including when the current row is the caption row 0.
// Callers treat 0 as nothing selected.
oid_t TPartyDocumentListForm::selectedLink() const
{
    const int row = grid->selectedOrCurrentRow();
    if (row < 1 || row >= grid->rowCount()) return 0;
    return oid_t(grid->cell(0, row).toLongLong());
}

void TPartyDocumentListForm::Search()
{
    guard([this] {
        PartyDocumentFilter f;
        f.from = tavixTDateTime(transDate->date());
        f.number = id->text();
        f.partyId = partyId->text();
        f.remark = remark->text();
        f.descending = orderMethod->currentIndex() != 0;
        f.count = listCount->text();
        // The rows are fetched before the grid is touched, so a failure here leaves the old list
        // and its count in place together.
        const QVector<PartyDocumentRow> rows =
            PartyDocumentSearch::rows(m_traits.kind, f); // a bad filter: the list stays
        const bool receivables = m_traits.kind == PartyDocumentKind::Receivable;
        grid->setRowCount(1 + rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const PartyDocumentRow& r = rows[i];
            // The cells must follow the caption order set up in the constructor, with the link
            // first and the description only for receivables.
            QStringList cells{QString::number(r.link), r.number, r.partyId, r.partyName, r.date, r.remark};
            if (receivables) cells << r.description;
            cells << formatAmount(r.amount, false, -1);
            for (int c = 0; c < cells.size(); ++c) grid->setCell(c, i + 1, cells[c]);
        }
        // The caption row is fixed only while there are document rows below it. An empty result
        // leaves the caption as the sole, unfixed row, as in the constructor.
        grid->setFixedRows(rows.isEmpty() ? 0 : 1);
        if (!rows.isEmpty()) grid->setCurrentCell(1, 1);
        listAmount->setText(QStringLiteral("數量: ") + QString::number(rows.size()));
        db.commit();
    });
}

// Keeps offering a fresh form after each document closed with OK and stops at the first other
// result. The date of the last stored document carries over to the next form, so a run of entries
// for one day needs it typed once.
void TPartyDocumentListForm::insertActionExecute()
{
    if (pickerMode()) return;
    guard([this] {
        QDateTime carried;
        for (;;) {
            std::unique_ptr<TPartyDocumentForm> form(makePartyDocumentForm(m_traits.kind, this));
            form->FillAccountTabs();
            // When no number is proposed, the number box stays as the form created it.
            if (const std::optional<int> number = lumora::LedgerSettings::proposedNewNumber())
                form->id->setText(QString::number(*number));
            // Ends the unit of work used for filling the form, so it does not stay open while the
            // user types.
            db.commit();
            if (carried.isValid()) form->transDate->setDateTime(carried);
            if (form->exec() != QDialog::Accepted) break;
            carried = form->transDate->dateTime();
        }
    });
    // Runs whatever the last form returned: earlier rounds may have stored documents, and a new
    // document saved from the closing question also ends with Cancel.
    Search();
}

void TPartyDocumentListForm::updateActionExecute()
{
    if (pickerMode()) return;
    const oid_t link = selectedLink();
    if (!link) return;
    bool saved = false;
    guard([&] {
        std::unique_ptr<TPartyDocumentForm> form(makePartyDocumentForm(m_traits.kind, this));
        form->FillAccountTabs();
        // Needs the account tabs filled first. The form itself disables its save when the document
        // may only be viewed, so no check is made here.
        form->loadDocument(link);
        db.commit();
        saved = form->exec() == QDialog::Accepted;
    });
    // The list is read again only after a save, so a cancelled change keeps the rows and the
    // selection as they were.
    if (saved) Search();
}

// Checks for a selection, then for a reason to refuse, and only then asks the user. The returns
// inside the guarded block leave just that block, with deleted still false, so a refusal or a "no"
// skips the new search.
void TPartyDocumentListForm::deleteActionExecute()
{
    if (pickerMode()) return;
    const int k = grid->colCount() + 1; // the first of the deletion's keys
    const oid_t link = selectedLink();
    if (!link) {
        showInfo(msg(k), this);
        return;
    }
    bool deleted = false;
    guard([&] {
        switch (PartyPosting::deleteRefusal(m_traits.kind, link)) {
        case PartyPosting::DeleteRefusal::Closed: showInfo(msg(k + 1), this); return;
        case PartyPosting::DeleteRefusal::OtherType: showInfo(msg(k + 2), this); return;
        // A document that has gone since the list was read gets the same message as an empty
        // selection.
        case PartyPosting::DeleteRefusal::Missing: showInfo(msg(k), this); return;
        case PartyPosting::DeleteRefusal::None: break;
        }
        const int row = grid->selectedOrCurrentRow();
        // Joins the kind's opening words, the voucher number from column 1 and the closing words.
        // For a receivable numbered 123 the question reads 刪除傳票編號 '123' 嗎?
        if (!askYesNo(msg(k + 3) + grid->cell(1, row) + QStringLiteral("' 嗎?"), this, false)) return;
        PartyPosting::remove(m_traits.kind, link);
        db.commit(); // the deletion is one unit, whatever the Search meets
        deleted = true;
    });
    if (deleted) Search();
}

void TPartyDocumentListForm::printActionExecute()
{
    if (pickerMode()) return;
    guard([this] {
        TPrintPreviewUForm preview(this);
        // The page orientation follows the widths currently on screen, so columns the user has
        // dragged wider or narrower can change it.
        preview.GmPreview1->setOrientation(GridReportLayout::orientationFor(gridColumnWidths(*grid)));
        preview.SetHeaders(companyNameText(), windowTitle(), QString());
        preview.dateColumns = {dateColumn};
        preview.CopyGrid(50, 150, *grid, amountColumn() - 1);
        preview.exec();
    });
}

void TPartyDocumentListForm::helpActionExecute() { openHelp(QLatin1String(m_traits.helpTopic)); }

// Lets the user pick the customer or supplier from the party list, then searches with that party's
// id. Cancelling, or a party that cannot be read, leaves filter and list unchanged.
void TPartyDocumentListForm::searchPartyButtonClick()
{
    TPartyListForm picker(m_traits.party, this);
    picker.actionPanel->hide();
    if (picker.exec() != QDialog::Accepted) return;
    PartyRecord p;
    if (!readParty(m_traits.party, picker.chosenParty(), p)) return;
    partyId->setText(p.id);
    Search();
}

void TPartyDocumentListForm::FormClose()
{
    // Saves the widths as the user left them, under the same key the constructor loads them from.
    storeColumnWidths(widthType(), gridColumnWidths(*grid));
    db.commit();
}

// Accepting and rejecting a dialog both end in done, so the widths are stored here for either way
// out. The flag is set before the call, so a repeated done does not store them again.
void TPartyDocumentListForm::done(int r)
{
    if (!m_closed) {
        m_closed = true;
        guard([this] { FormClose(); });
    }
    TSForm::done(r);
}

// Enter, on the main keys or the number pad, searches from the four text filters. Returning true
// ends the key there, so the dialog does not act on it as well. The date box is not among them; a
// changed date takes effect with the next search.
bool TPartyDocumentListForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (watched == id || watched == partyId || watched == remark || watched == listCount)) {
            Search();
            return true;
        }
    }
    return TSForm::eventFilter(watched, e);
}
