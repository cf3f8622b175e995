/*
 * Runs the entry screen for four kinds of party document, with m_traits deciding the captions, the
 * controls and whether the settlement modes exist. A key in the grid is worked on by PartyLineWalk
 * in a WalkState snapshot, which applyWalk writes back to the screen. Saving gathers the screen
 * into a draft for PartyPosting and commits once it is stored. FillAccountTabs has to run before
 * loadDocument, which looks up the direct account in the list filled there. Unsaved work is judged
 * against the texts kept when the form is first shown.
 */
#include "parties/TPartyDocumentForm.h"

#include <utility>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "ledger/accounts/AccountTabs.h"
#include "ledger/closing/YearEndRules.h"
#include "ledger/vouchers/ColumnWidths.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "ledger/vouchers/WalkGrid.h"
#include "ledger/vouchers/WalkTabsView.h"
#include "output/GridReport.h"
#include "output/TPrintPreviewForm.h"
#include "output/TemplateScreens.h"
#include "parties/PartyLineWalk.h"
#include "parties/PartyPosting.h"
#include "parties/TPartyListForm.h"
#include "platform/StringGrid.h"
#include "shell/AccountBox.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "core/Core.h"
#include "shell/DateField.h"
#include "shell/FlowRow.h"
#include "shell/Dialogs.h"
#include "shell/Failures.h"
#include "shell/Fonts.h"
#include "store/Store.h"

using namespace lumora;

namespace {

constexpr int kWidthType = 3; // ColumnWidth: the four party document forms share their widths
const QVector<int> kDefaultWidths{80, 200, 290, 90};

// The cast holds because buildControls makes grid a WalkGrid; grid must never be pointed at
// another kind of TStringGrid.
WalkGrid* lineGrid(TStringGrid* g) { return static_cast<WalkGrid*>(g); }

} // namespace

// ------------------------------------------------------------------------------------ construction

TPartyDocumentForm* makePartyDocumentForm(PartyDocumentKind kind, QWidget* owner)
{
    switch (kind) {
    case PartyDocumentKind::Payable: return new TPayableForm(owner);
    case PartyDocumentKind::Receivable: return new TReceivableForm(owner);
    case PartyDocumentKind::Payment: return new TPayForm(owner);
    case PartyDocumentKind::Receipt: return new TReceiveForm(owner);
    }
    // Reached only by a value outside the four kinds; the caller then gets no form.
    return nullptr;
}

TPartyDocumentForm::TPartyDocumentForm(PartyDocumentKind kind, QWidget* owner)
    : TSForm(owner), m_traits(PartyDocumentTraits::of(kind))
{
    setObjectName(QLatin1String(m_traits.formClass).mid(1));
    setWindowTitle(QString::fromUtf8(m_traits.caption));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    // Registered before buildControls and the msg calls below, since msg looks its texts up by key
    // alone and passes no default to fall back on.
    for (const auto& m : PartyPosting::formMessages(kind)) MessageText(m.first, m.second);
    buildControls();

    for (int c = 0; c < partyColumns; ++c) {
        // Column c has its heading under key c + 1, so column 0 reads key 1.
        grid->setCell(c, 0, msg(QString::number(c + 1)));
        grid->setColWidth(c, kDefaultWidths[c]);
    }
    const QVector<int> widths = loadColumnWidths(kWidthType, kDefaultWidths, true);
    for (int c = 0; c < widths.size() && c < partyColumns; ++c) grid->setColWidth(c, widths[c]);
    storeWidthsOnClose(this, kWidthType, *grid, [this] { FormClose(); });
    accPageControl->setColumns({msg(partyDocumentKeys::AccountCodeCaption), msg(partyDocumentKeys::AccountNameCaption)},
                               {80, 600});
    // A new document starts at the present moment; loadDocument puts the voucher's own date over
    // it.
    transDate->setDateTime(Clock::current().now());
    CalculateTotals();
    grid->setCurrent(0, 1);

    setUnsavedWork({msg(partyDocumentKeys::Unsaved),
                    [this] {
                        lineGrid(grid)->commitTyped(); // the cell being typed in counts
                        // A document that can't be saved is never unsaved work, whatever was typed
                        // into it.
                        return YesAction->isEnabled() && typedTexts() != m_storedTexts;
                    },
                    [this] {
                        const bool change = editedLink != 0;
                        // A refused or failed store answers false. A stored new document answers
                        // true without accept; a stored change accepts first.
                        if (!storeDocument()) return false;
                        if (change) accept(); // the list shows the change
                        return true;
                    }});
}

TPartyDocumentForm::~TPartyDocumentForm() = default;

QString TPartyDocumentForm::msg(const QString& key)
{
    return registeredText(key); // the constructor registered the form's messages
}

QString TPartyDocumentForm::printKey(int line) const
{
    const int first = m_traits.kind == PartyDocumentKind::Receivable ? 18 : 17;
    return QString::number(first + line);
}

void TPartyDocumentForm::buildControls()
{
    const bool customer = m_traits.party == PartyKind::Customer;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(2);

    accPageControl = new AccountTabs(this);
    accPageControl->setTabSize(28);
    setUpWalkTabs(*accPageControl, this, [this](TStringGrid* g, int row) { assetDblClick(g, row); });
    root->addWidget(accPageControl, 1);

    headerPanel = new QWidget(this);
    headerPanel->setObjectName(QStringLiteral("headerPanel"));
    auto* header = new QVBoxLayout(headerPanel);
    header->setContentsMargins(6, 4, 6, 4);
    header->setSpacing(2);
    const auto edit = [this](const char* name, bool readOnly = false) {
        auto* e = new TALEdit(headerPanel);
        e->setObjectName(QLatin1String(name));
        if (readOnly) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        return e;
    };
    const auto label = [this](const QString& text) { return new QLabel(text, headerPanel); };
    id = edit("id");
    id->setFixedWidth(100);
    transDate = new DateField(headerPanel);
    transDate->setObjectName(QStringLiteral("transDate"));
    transDate->setFixedWidth(130);
    remark = edit("remark");
    partyId = edit(customer ? "customer_id" : "supplier_id");
    partyId->setCharCase(TALEdit::ecUpperCase);
    partyId->setFixedWidth(100);
    searchPartyButton = new QPushButton(QStringLiteral("尋找"), headerPanel);
    searchPartyButton->setObjectName(customer ? QStringLiteral("searchCustomerButton")
                                              : QStringLiteral("searchSupplierButton"));
    searchPartyButton->setAutoDefault(false);
    connect(searchPartyButton, &QPushButton::clicked, this, [this] { guard([this] { searchPartyButtonClick(); }); });
    partyName = edit(customer ? "customer" : "supplier", true);
    amount = edit("amount", true);
    account = edit("account", true);
    showsAccount(account);
    description = edit("description");
    // Four rows, each caption with its box, on further lines where the window is too narrow for a row; the
    // captions that lead the rows as wide as one another, so their boxes line up.
    const QList<QLabel*> leading{label(QStringLiteral("傳票編號:")),
                                 label(customer ? QStringLiteral("客戶編號:") : QStringLiteral("供應商編號:")),
                                 label(QStringLiteral("摘要:"))};
    int leadingWidth = 0;
    for (QLabel* l : leading) leadingWidth = qMax(leadingWidth, l->sizeHint().width());
    for (QLabel* l : leading) l->setMinimumWidth(leadingWidth);
    auto* first = new FlowRow;
    first->addGroup({leading[0], id});
    first->addGroup({label(QStringLiteral("日期:")), transDate});
    first->addGroup({label(QStringLiteral("備註:")), remark}, -1, {0, 1});
    header->addLayout(first);
    auto* second = new FlowRow;
    second->addGroup({leading[1], partyId, searchPartyButton});
    second->addGroup({label(customer ? QStringLiteral("客戶名稱:") : QStringLiteral("供應商名稱:")), partyName}, -1,
                     {0, 1});
    header->addLayout(second);

    // The third row: the balance and account, or the modes with their two panels.
    auto* third = new FlowRow;
    againstPanel = new QWidget(headerPanel);
    againstPanel->setObjectName(customer ? QStringLiteral("receivablePanel") : QStringLiteral("payablePanel"));
    auto* againstRow = new FlowRow(againstPanel);
    againstRow->setContentsMargins(0, 0, 0, 0);
    // Created under headerPanel by the helper above, amount and account move into againstPanel so
    // that showMode hides them with it.
    amount->setParent(againstPanel);
    amount->setFixedWidth(130);
    againstRow->addGroup(
        {new QLabel(customer ? QStringLiteral("應收總金額:") : QStringLiteral("應付總金額:"), againstPanel), amount});
    const bool receipt = m_traits.kind == PartyDocumentKind::Receipt;
    account->setParent(againstPanel);
    againstRow->addGroup({new QLabel(receipt    ? QStringLiteral("帳戶:")
                                     : customer ? QStringLiteral("應收帳戶:")
                                                : QStringLiteral("應付帳戶:"),
                                     againstPanel),
                          account},
                         -1, {0, 1});
    // Only settlements get the mode buttons, directPanel and assetCat. For invoices these pointers
    // stay null, which chosenAsset, directMode and FillAccountTabs test for.
    if (m_traits.settlement) {
        against = new QRadioButton(customer ? QStringLiteral("應收") : QStringLiteral("應付"), headerPanel);
        against->setObjectName(customer ? QStringLiteral("receivable") : QStringLiteral("payable"));
        against->setChecked(true);
        direct = new QRadioButton(customer ? QStringLiteral("直收") : QStringLiteral("直付"), headerPanel);
        direct->setObjectName(QStringLiteral("direct"));
        // The clicked signal answers the user, not setChecked, so showMode can set the buttons
        // without calling itself again.
        connect(against, &QRadioButton::clicked, this, [this] { againstClick(); });
        connect(direct, &QRadioButton::clicked, this, [this] { directClick(); });
        third->addGroup({against, direct});
        directPanel = new QWidget(headerPanel);
        directPanel->setObjectName(QStringLiteral("directPanel"));
        auto* directRow = new FlowRow(directPanel);
        directRow->setContentsMargins(0, 0, 0, 0);
        assetCat = new QComboBox(directPanel);
        assetCat->setObjectName(QStringLiteral("assetCat"));
        assetCat->setMinimumWidth(200);
        showsAccount(assetCat);
        assetCat->installEventFilter(this);
        directRow->addGroup(
            {new QLabel(customer ? QStringLiteral("收款帳戶:") : QStringLiteral("付款帳戶:"), directPanel), assetCat},
            -1, {0, 1});
        directPanel->hide();
    }
    third->addGroup({againstPanel}, -1, {1});
    if (directPanel) third->addGroup({directPanel}, -1, {1});
    header->addLayout(third);
    auto* fourth = new FlowRow;
    fourth->addGroup({leading[2], description}, -1, {0, 1});
    header->addLayout(fourth);
    root->addWidget(headerPanel);

    // The entry grid: the name column is never current, a change of cell shows the total.
    auto* walkGrid = new WalkGrid(this);
    walkGrid->firstAmountColumn = pcAmount;
    walkGrid->shownOnly = {pcName};
    walkGrid->hooks.walkKey = [this](int key) { gridKeyDown(key); };
    walkGrid->hooks.editText = [this](int col, int row, const QString& text) { gridSetEditText(col, row, text); };
    walkGrid->hooks.currentChanged = [this, walkGrid](const QModelIndex& current, const QModelIndex&) {
        // A move onto the name column is sent to the code column of the same row. That raises a
        // second change, which updates the total unless the grid is holding.
        if (current.isValid() && current.column() == pcName)
            walkGrid->setCurrentCell(current.row(), pcCode);
        else if (!walkGrid->holding() && current.isValid())
            CalculateTotals();
    };
    walkGrid->hooks.codeLeft = [this](int row) {
        QString refused;
        guard([&] {
            WalkState s = walkState();
            PartyLineWalk::codeLeft(s, row, m_lookup, walkOptions());
            // The refusal is taken out of the state before applyWalk sees it; left in, applyWalk
            // would show the same message a second time.
            refused = codeRefusalText(std::exchange(s.refusal, {})); // the grid says it, back on the cell
            applyWalk(s);
        });
        return refused;
    };
    walkGrid->setUpLines(partyColumns, 6);
    grid = walkGrid;
    grid->setObjectName(QStringLiteral("grid"));
    grid->setColAlignment(pcAmount, Qt::AlignRight | Qt::AlignVCenter);
    grid->setFigureColumn(pcAmount);
    grid->setFixedHeight(170);
    root->addWidget(grid);

    // The total at the right, whole, on a line of its own where the window is too narrow.
    auto* under = new FlowRow;
    addRowButton = new QPushButton(QStringLiteral("擴充行數"), this);
    addRowButton->setObjectName(QStringLiteral("addRowButton"));
    addRowButton->setAutoDefault(false);
    connect(addRowButton, &QPushButton::clicked, this, [this] { guard([this] { addRowButtonClick(); }); });
    under->addWidget(addRowButton);
    under->addStretch();
    auto* totalCaption = new QLabel(QStringLiteral("總計:"), this);
    totalDebit = new QLabel(QStringLiteral("0.00"), this);
    totalDebit->setObjectName(QStringLiteral("totalDebit"));
    totalDebit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalDebit->setMinimumWidth(120);
    QFont bold = totalDebit->font();
    bold.setBold(true);
    totalDebit->setFont(bold);
    under->addGroup({totalCaption, totalDebit}, root->spacing());
    root->addLayout(under);
    // Never shown: printActionExecute puts the total text here before a template prints.
    debit = new TALEdit(this);
    debit->setObjectName(QStringLiteral("debit"));
    debit->hide();

    // Actions and the bottom bar.
    const EntryActions entry = addEntryActions(
        *this, [this] { YesActionExecute(); }, [this] { NoActionExecute(); }, [this] { printActionExecute(); });
    YesAction = entry.save;
    NoAction = entry.close;
    printAction = entry.print;
    helpAction = addKeyAction(QStringLiteral("helpAction"), QStringLiteral("說明 F1"), Qt::Key_F1,
                              [this] { helpActionExecute(); });
    frAction = addKeyAction(QStringLiteral("frAction"), QString(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F),
                            [this] { guard([this] { frActionExecute(); }); });
    // The buttons, each whole, on a further line where the window is too narrow for them all.
    auto* buttons = new FlowRow;
    const auto button = [this, buttons](QPushButton*& b, const char* name, QAction* action) {
        b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        // The receipt button passes no action, so its text and click are set where it is made.
        if (action) bindButton(b, action);
        buttons->addWidget(b);
    };
    button(helpButton, "helpButton", helpAction);
    const bool handOffs = LUMORA_EDITION >= 2;
    if (m_traits.kind == PartyDocumentKind::Payment) {
        button(printButton, "printButton", printAction);
        chequeAction = addKeyAction(QStringLiteral("chequeAction"), QStringLiteral("支票 F8"), Qt::Key_F8,
                                    [this] { chequeActionExecute(); });
        button(chequeButton, "chequeButton", chequeAction);
        // Disabled as well as hidden: the F8 key belongs to the action and would still work with
        // the button out of sight.
        chequeAction->setEnabled(handOffs && ScreenFactory::instance().has(extensions::PayCheque));
        chequeButton->setVisible(handOffs);
    } else if (m_traits.kind == PartyDocumentKind::Receipt) {
        button(receiptButton, "receiptButton", nullptr);
        receiptButton->setText(QStringLiteral("列印收據"));
        // This button has no action and no key, so hiding it is enough to keep the hand-off out of
        // the user's reach.
        receiptButton->setEnabled(ScreenFactory::instance().has(extensions::ReceiveReceipt));
        receiptButton->setVisible(handOffs);
        connect(receiptButton, &QPushButton::clicked, this, [this] { receiptButtonClick(); });
        button(printButton, "printButton", printAction);
    } else {
        button(printButton, "printButton", printAction);
    }
    buttons->addStretch();
    button(YesButton, "YesButton", YesAction);
    button(NoButton, "NoButton", NoAction);
    root->addLayout(buttons);

    // eventFilter turns Enter in these boxes into a lookup or a step onward; assetCat got its
    // filter where it was made.
    for (QWidget* w : {static_cast<QWidget*>(id), static_cast<QWidget*>(remark), static_cast<QWidget*>(partyId),
                       static_cast<QWidget*>(description)})
        w->installEventFilter(this);
    setTabOrder(id, transDate);
    setTabOrder(transDate, remark);
    setTabOrder(remark, partyId);
    setTabOrder(partyId, searchPartyButton);
    setTabOrder(searchPartyButton, description);
    setTabOrder(description, grid);
}

// ------------------------------------------------------------------------------------ accounts

void TPartyDocumentForm::FillAccountTabs()
{
    // The page left open at the end: 0 for settlements, 5 for Payable, 3 for Receivable. For
    // direct settlements showMode later picks 5 or 3.
    const int activeAfter = m_traits.settlement ? 0 : m_traits.kind == PartyDocumentKind::Payable ? 5 : 3;
    m_tabs = fillWalkTabs(*accPageControl);
    if (assetCat) {
        // assetCat and m_assets grow in step, so item i of the box is account m_assets[i]; sorting
        // or filtering one alone would post to the wrong account.
        for (const PartyAccount& a : leafAccountsOfType(1)) {
            assetCat->addItem(a.text());
            m_assets << a.oid;
        }
        if (assetCat->count() > 0) assetCat->setCurrentIndex(0);
    }
    accPageControl->setCurrentIndex(activeAfter);
}

TStringGrid* TPartyDocumentForm::ActiveAccountGrid() const { return accPageControl->ActiveAccountGrid(); }

oid_t TPartyDocumentForm::chosenAsset() const
{
    if (!assetCat) return 0;
    const int i = assetCat->currentIndex();
    return i >= 0 && i < m_assets.size() ? m_assets[i] : 0;
}

bool TPartyDocumentForm::directMode() const { return direct && direct->isChecked(); }

// ------------------------------------------------------------------------------------ grid texts

PartyRows TPartyDocumentForm::gridRows() const { return grid->lineRows<partyColumns>(); }

void TPartyDocumentForm::setGridRows(const PartyRows& rows)
{
    // gridSetEditText ignores changes while m_applying is set, so rows written by code aren't
    // followed as if they were typed.
    m_applying = true;
    grid->setLineRows(rows);
    m_applying = false;
}

QString TPartyDocumentForm::CalculateTotals()
{
    // The total is worked out from the cell texts and kept as text. walkOptions, chequeHandOff and
    // printFallback read it back from the label, so it must be refreshed before they run.
    const QString text = PartyLineWalk::totalText(PartyLineWalk::toWalkRows(gridRows()));
    totalDebit->setText(text);
    return text;
}

// ------------------------------------------------------------------------------------ the walk

bool TPartyDocumentForm::commitCellEditor() { return lineGrid(grid)->commitAndClose(); }

QString TPartyDocumentForm::codeRefusalText(const CodeRefusal& refusal)
{
    return refusal ? msg(partyDocumentKeys::NoAccount).arg(refusal.code) : QString();
}

WalkState TPartyDocumentForm::walkState() const
{
    WalkState s;
    s.rows = PartyLineWalk::toWalkRows(gridRows());
    // With no current cell, col may be -1 and is raised to 0; row keeps its value, which is why
    // gridKeyDown turns away rows below 1.
    s.col = qMax(0, grid->col());
    s.row = grid->row();
    s.currentRow = s.row;
    s.remark = remark->text();
    s.tabs = m_tabs;
    readWalkTabs(*accPageControl, s.tabs);
    return s;
}

void TPartyDocumentForm::applyWalk(const WalkState& s)
{
    // The order matters: cells first, then the tab page and row, then the current cell, so that
    // the total, the focus and the editor below all work on finished rows.
    setGridRows(PartyLineWalk::fromWalkRows(s.rows));
    if (accPageControl->currentIndex() != s.tabs.activePage) accPageControl->setCurrentIndex(s.tabs.activePage);
    showWalkTabRow(*accPageControl, s.showTabPage, s.showTabRow);
    m_applying = true;
    if (grid->col() != s.col || grid->row() != s.row) grid->setCurrentCell(s.row, s.col);
    m_applying = false;
    CalculateTotals();
    if (s.focusSave && isVisible()) {
        // Focus on saving wins over the grid and keeps the editor closed. With saving disabled it
        // goes to the close button, as a disabled button can't take the focus.
        if (YesButton->isEnabled())
            YesButton->setFocus();
        else
            NoButton->setFocus();
    } else if (s.focusGrid && isVisible()) {
        grid->setFocus();
    }
    if (s.openEditor && !s.focusSave) lineGrid(grid)->openEditor();
    if (!s.error.isEmpty()) showInfo(s.error, this);
    // After the message the editor opens again on the refused code, so it can be typed over at
    // once.
    if (s.refusal) {
        showInfo(codeRefusalText(s.refusal), this);
        lineGrid(grid)->openEditor();
    }
}

bool TPartyDocumentForm::gridKeyDown(int key)
{
    return runWalkKey(*this, *lineGrid(grid), key, [&] {
        WalkState s = walkState();
        // Row 0 holds the headings and a missing current row is below 0; neither has a line to
        // walk.
        if (s.row < 1) return;
        PartyLineWalk::key(s, m_lookup, walkOptions());
        applyWalk(s);
    });
}

PartyWalkOptions TPartyDocumentForm::walkOptions() const
{
    PartyWalkOptions o;
    o.upperSearchKey = m_traits.kind == PartyDocumentKind::Receivable || m_traits.kind == PartyDocumentKind::Payment;
    // Only a settlement against the balance has an amount to suggest; invoices and direct
    // settlements get none.
    o.suggestAmount = m_traits.settlement && !directMode();
    o.balanceText = amount->text();
    o.totalText = totalDebit->text();
    return o;
}

void TPartyDocumentForm::gridSetEditText(int col, int row, const QString& text)
{
    if (col != pcCode || m_applying) return;
    try {
        WalkState s = walkState();
        // The row being typed in is given by the grid and need not be the current one.
        s.row = row;
        PartyLineWalk::follow(s, text);
        // Only the tab page and its row are moved. applyWalk isn't used because it would rewrite
        // the grid's cells while one is being typed in.
        if (accPageControl->currentIndex() != s.tabs.activePage) accPageControl->setCurrentIndex(s.tabs.activePage);
        if (TStringGrid* g = accPageControl->AccountGrid(s.showTabPage); g && s.showTabRow >= 1)
            g->setCurrentCell(s.showTabRow, 0);
    } catch (...) {
        // the follow never interrupts typing
    }
}

void TPartyDocumentForm::assetDblClick(TStringGrid* tabGrid, int row)
{
    const int page = accPageControl->indexOfGrid(tabGrid);
    if (page < 0 || row < 1) return;
    // Taken in first so that a code still in the editor counts as filled and its row isn't picked.
    commitCellEditor();
    WalkState s = walkState();
    s.tabs.selected[size_t(page)] = row;
    const AccountTabRow* acc = s.tabs.selectedRow(page);
    if (!acc) return;
    for (int r = 1; r < s.rowCount(); ++r) {
        // The first row with an empty code gets the account: with codes in rows 1 and 2 it goes to
        // row 3 and the cursor to that row's description. With no such row nothing is entered.
        if (!s.cell(colCode, r).isEmpty()) continue;
        s.cell(colCode, r) = acc->code;
        s.cell(colName, r) = acc->name;
        s.col = colDesc;
        s.row = r;
        s.focusGrid = true;
        s.openEditor = true;
        applyWalk(s);
        return;
    }
}

void TPartyDocumentForm::addRowButtonClick()
{
    QString answer = QStringLiteral("2");
    if (!inputWideText(msg(m_traits.kind == PartyDocumentKind::Payable ? partyDocumentKeys::PayableAddRows
                                                                       : partyDocumentKeys::AddRows),
                       answer, this))
        return;
    const int n = VoucherLineWalk::addedRowCount(answer); // a conversion error is shown by the guard
    // Done only after the answer has been converted, so a bad number leaves the grid and the open
    // cell as they were.
    commitCellEditor();
    m_applying = true;
    grid->setRowCount(grid->rowCount() + n);
    m_applying = false;
}

// ------------------------------------------------------------------------------------ party and mode

void TPartyDocumentForm::showParty(oid_t oid)
{
    PartyRecord p;
    if (!readParty(m_traits.party, oid, p)) return;
    partyId->setText(p.id);
    partyName->setText(p.name);
    amount->setText(formatAmount(p.amount, false, -1));
    AccCat a;
    // No account, or one that can't be fetched, empties the box instead of leaving the last
    // party's account in it.
    account->setText(p.account && db.fetchRecord(AccCat::dbDescriptor(), p.account, &a) ? a.text() : QString());
    if (isVisible()) description->setFocus();
    // With a balance of 0 there is nothing to settle, so the form goes to direct mode. setChecked
    // raises no click, hence the call; a party with a balance leaves the mode alone.
    if (m_traits.settlement && amountsEqual(p.amount, 0)) {
        direct->setChecked(true);
        directClick();
    }
}

void TPartyDocumentForm::partyIdKeyPress()
{
    const QString typed = partyId->text();
    // Blanks count as empty except for payments: two spaces there are looked up as an id,
    // elsewhere they open the list.
    const bool empty = m_traits.kind == PartyDocumentKind::Payment ? typed.isEmpty() : typed.trimmed().isEmpty();
    if (empty) searchPartyButtonClick();
    // The text is read again because the search may have filled it. After a cancelled search an
    // empty text goes to the lookup like any other.
    if (const std::optional<PartyFacts> party = findPartyById(m_traits.party, partyId->text())) {
        showParty(party->oid);
        return;
    }
    partyId->selectAll();
    showInfo(msg(partyDocumentKeys::PartyMissing), this);
}

void TPartyDocumentForm::searchPartyButtonClick()
{
    TPartyListForm list(m_traits.party, this);
    list.actionPanel->hide();
    if (list.exec() != QDialog::Accepted) return;
    if (const oid_t oid = list.chosenParty()) showParty(oid);
}

void TPartyDocumentForm::showMode(bool directMode, bool focus)
{
    // Invoices have no mode controls; going on would reach null pointers.
    if (!m_traits.settlement) return;
    against->setChecked(!directMode);
    direct->setChecked(directMode);
    againstPanel->setVisible(!directMode);
    directPanel->setVisible(directMode);
    // Direct payments open page 5 and direct receipts page 3; against the balance it is page 0 for
    // both.
    accPageControl->setCurrentIndex(directMode ? (m_traits.kind == PartyDocumentKind::Payment ? 5 : 3) : 0);
    // loadDocument passes false to keep the focus where it is. Against the balance only a receipt
    // moves it, to the description; a payment leaves it.
    if (focus && isVisible()) {
        if (directMode)
            assetCat->setFocus();
        else if (m_traits.kind == PartyDocumentKind::Receipt)
            description->setFocus();
    }
}

void TPartyDocumentForm::againstClick() { showMode(false, true); }
void TPartyDocumentForm::directClick() { showMode(true, true); }

// ------------------------------------------------------------------------------------ save

void TPartyDocumentForm::YesActionExecute()
{
    // The form closes only on a stored document; a refusal keeps everything typed.
    if (storeDocument()) accept();
}

QStringList TPartyDocumentForm::typedTexts() const
{
    QStringList t;
    // The number and date count only for a document being changed; altering them alone on a new
    // one isn't unsaved work.
    if (editedLink != 0) t << id->text() << transDate->date().toString(Qt::ISODate);
    t << remark->text() << partyId->text() << description->text() << QString::number(directMode())
      << QString::number(chosenAsset());
    // The name column is never the current one and can't be typed in, so it is left out.
    return t + typedLines(*grid, {pcCode, pcDesc, pcAmount});
}

bool TPartyDocumentForm::storeDocument()
{
    // The unsaved-work handler calls this too, so the action's state is tested here and not only
    // on its button.
    if (!YesAction->isEnabled()) return false;
    // Stays false when nothing is stored, also when guard catches an error from the save.
    bool stored = false;
    guard([&] {
        // The open cell must be taken in before the rows are read, or the last thing typed would
        // be missing from the check, the total and the draft.
        if (!commitCellEditor() || saidNothingToStore(*this, *grid)) return;
        CalculateTotals();
        PartyDocumentDraft d;
        d.kind = m_traits.kind;
        d.idText = id->text();
        d.when = tavixTDateTime(transDate->dateTime());
        d.remark = remark->text();
        d.partyId = partyId->text();
        d.description = description->text();
        d.rows = gridRows();
        d.direct = directMode();
        d.assetAccount = chosenAsset();
        d.edited = editedLink;
        const auto text = [this](const QString& k, const QString& def) { return MessageText(k, def); };
        const PartyPostResult r = PartyPosting::save(
            d, [this](const QString& question) { return askYesNo(question, this, false); }, text);
        if (r.stored()) {
            db.commit();
            // A changed voucher's picture steps, if any, now that the change is committed; one that
            // fails stays recorded for the next start.
            VoucherPosting::finishPictureMoves();
            stored = true;
            return;
        }
        if (r.outcome != PartyPostResult::Outcome::Refused) return;
        showInfo(PartyPosting::message(m_traits.kind, r.refusal, text), this);
        if (!isVisible()) return;
        // The refusal names the control to go to; the voucher number is also selected so that
        // typing replaces it.
        switch (r.refusal.focus) {
        case PartyRefusal::Focus::Id:
            id->selectAll();
            id->setFocus();
            break;
        case PartyRefusal::Focus::TransDate: transDate->setFocus(); break;
        case PartyRefusal::Focus::PartySearch: searchPartyButton->setFocus(); break;
        case PartyRefusal::Focus::None: break;
        }
    });
    return stored;
}

void TPartyDocumentForm::NoActionExecute() { reject(); }

void TPartyDocumentForm::loadDocument(oid_t link)
{
    const PartyLink l = readPartyLink(m_traits.kind, link);
    // With no such link the form stays as it was, and editedLink isn't set.
    if (!l.found) return;
    editedLink = link;
    GeneralLedger gl;
    const bool hasVoucher = l.voucher && db.fetchRecord(GeneralLedger::dbDescriptor(), l.voucher, &gl);
    PartyRecord party;
    const bool hasParty = readParty(m_traits.party, l.party, party);
    if (hasParty) {
        partyId->setText(party.id);
        partyName->setText(party.name);
        AccCat a;
        if (party.account && db.fetchRecord(AccCat::dbDescriptor(), party.account, &a)) account->setText(a.text());
    }
    // Against the balance: the balance before this document; invoices and direct ones: as it stands.
    const double before = party.amount - partyLinkEffect(m_traits.kind, l.amount, l.flag);
    amount->setText(formatAmount(m_traits.settlement && l.flag ? before : party.amount, false, -1));
    if (!hasVoucher) {
        YesAction->setEnabled(false); // viewed only: the voucher is gone
        return;
    }
    id->setText(QString::number(gl.id));
    transDate->setDateTime(gl.transDate.asDateTime());
    remark->setText(gl.remark);
    // A voucher that may not be reversed can be looked at but not saved; its lines still load
    // below.
    if (VoucherPosting::reversalRefusal(gl, m_traits.type, YearEndRules::latestClosing()) !=
        VoucherPosting::ReversalRefusal::None)
        YesAction->setEnabled(false);

    // The LEFT JOIN keeps a line whose account is gone, with an empty code. The oid order matters,
    // as the last line is taken for the balancing one.
    dbStatement lines(
        QStringLiteral("SELECT a.accCode, a.chinese, v.description, v.value, v.accCat FROM Voucher v "
                       "LEFT JOIN AccCat a ON a.oid = v.accCat WHERE v.generalLedger = ?1 ORDER BY v.oid"));
    lines.bind(1, qint64(l.voucher));
    PartyRows rows;
    // An empty row 0 stands for the headings, so rows[1] is the first line.
    rows.emplace_back();
    const bool directDoc = m_traits.settlement && !l.flag;
    // Direct documents show their lines with the opposite sign: with lineSign 1, a stored -500 is
    // shown as 500.
    const int sign = directDoc ? -m_traits.lineSign : m_traits.lineSign;
    oid_t lastAccount = 0;
    QString lastDescription;
    while (lines.next()) {
        PartyRow r{lines.isNull(0) ? QString() : QString::number(lines.integer(0)), lines.text(1), lines.text(2),
                   formatAmount(sign * lines.real(3), false, -1)};
        rows.push_back(r);
        // After the loop these two hold the balancing line's account and description, which go to
        // assetCat (direct documents only) and the description box.
        lastAccount = lines.isNull(4) ? 0 : oid_t(lines.integer(4));
        lastDescription = lines.text(2);
    }
    // Three voucher lines make four rows and n = 3; dropping the last leaves two entries. A grid
    // of fewer than 4 rows is then grown to 6, which leaves empty lines to type in.
    const int n = int(rows.size()) - 1; // the last line is the balancing line
    if (n >= 1) rows.pop_back();
    if (grid->rowCount() < n + 1) grid->setRowCount(n + 3);
    // Sized to the whole grid so that rows beyond the entries are written empty.
    PartyRows full(size_t(grid->rowCount()));
    for (size_t r = 1; r < rows.size(); ++r) full[r] = rows[r];
    setGridRows(full);
    description->setText(lastDescription);
    if (directDoc) {
        // The list must have been filled by FillAccountTabs beforehand, or nothing is found and no
        // item is chosen.
        const int index = m_assets.indexOf(lastAccount);
        assetCat->setCurrentIndex(index); // -1: no item chosen when the account is no longer a leaf asset
        showMode(true, false);
    }
    // Lands on the first row after the entries: with two entries n is 3. qBound gives row 1 when
    // the voucher had no lines.
    grid->setCurrentCell(qBound(1, n, grid->rowCount() - 1), 0);
    CalculateTotals();
}

// ------------------------------------------------------------------------------------ print

void TPartyDocumentForm::printActionExecute()
{
    commitCellEditor();
    // Without a code in row 1 nothing is printed, even if later rows are filled.
    if (grid->cell(pcCode, 1).isEmpty()) return;
    debit->setText(CalculateTotals());
    if (TemplateScreens::templateExists(*this))
        TemplateScreens::print(*this, grid);
    else
        printFallback();
}

void TPartyDocumentForm::printFallback()
{
    TPrintPreviewForm preview(this);
    preview.GmPreview1->setOrientation(GridReportLayout::orientationFor(gridColumnWidths(*grid)));
    preview.SetTitles(companyNameText(), windowTitle(), QString());
    preview.GmPreview1->setFont(grid->font());
    const bool customer = m_traits.party == PartyKind::Customer;
    const QString accountLine =
        directMode() ? msg(printKey(5)) + assetCat->currentText() : msg(printKey(4)) + account->text();
    const QString totalGap =
        m_traits.kind == PartyDocumentKind::Payable ? QStringLiteral("   總額: ") : QStringLiteral("      總額: ");
    const QString lines[5] = {msg(printKey(0)) + id->text() + QStringLiteral("      日期: ") +
                                  DateField::format(transDate->date()),
                              msg(printKey(1)) + partyId->text() +
                                  (customer ? QStringLiteral("   客戶名稱: ") : QStringLiteral("   供應商名稱: ")) +
                                  partyName->text(),
                              msg(printKey(2)) + remark->text(), msg(printKey(3)) + description->text(),
                              accountLine + totalGap + totalDebit->text()};
    // One y for each text: the account line stands 40 below the description instead of 20, and the
    // grid starts beneath it at 280.
    const int ys[5] = {150, 170, 190, 210, 250};
    for (int i = 0; i < 5; ++i) preview.GmPreview1->textOut(60, ys[i], lines[i]);
    preview.PrintGrid(60, 280, grid, 2);
    preview.exec();
}

void TPartyDocumentForm::frActionExecute()
{
    commitCellEditor();
    TemplateScreens::design(*this, grid);
}

void TPartyDocumentForm::helpActionExecute() { openHelp(QLatin1String(m_traits.helpTopic)); }

// ------------------------------------------------------------------------------------ hand-offs

ChequeHandOff chequeHandOff(const TPartyDocumentForm& f)
{
    return {f.description->text(), f.partyName->text(), reformatAmountText(f.totalDebit->text())};
}

ReceiptHandOff receiptHandOff(const TPartyDocumentForm& f)
{
    // Only the first line is handed over. Its amount becomes plain digits without trailing zeros,
    // so 1234.50 goes out as 1234.5.
    const double value = amountTextToNumber(f.grid->cell(pcAmount, 1));
    return {f.partyName->text(),
            tavixTDateTime(f.transDate->dateTime()).asYearMonthDayText(),
            f.grid->cell(pcName, 1),
            f.grid->cell(pcDesc, 1),
            QString::number(value, 'g', 15),
            f.description->text()};
}

void TPartyDocumentForm::chequeActionExecute()
{
    // The action is made for Payment alone; on the other forms the pointer is null.
    if (!chequeAction || !chequeAction->isEnabled()) return;
    guard([&] {
        commitCellEditor();
        CalculateTotals();
        ScreenFactory::instance().run(extensions::PayCheque, this);
    });
}

void TPartyDocumentForm::receiptButtonClick()
{
    if (!receiptButton || !receiptButton->isEnabled()) return;
    guard([&] {
        commitCellEditor();
        receiptHandOff(*this); // a row 1 amount that is no number stops here, said in the screen's words
        ScreenFactory::instance().run(extensions::ReceiveReceipt, this);
    });
}

// ------------------------------------------------------------------------------------ show and close

// Closing: the cell being typed in is taken in before the widths are stored.
void TPartyDocumentForm::FormClose() { lineGrid(grid)->commitTyped(); }

void TPartyDocumentForm::showEvent(QShowEvent* e)
{
    TSForm::showEvent(e);
    // Later shows must not take a new baseline: typing done so far would then pass as already
    // stored.
    if (m_shownOnce) return;
    m_shownOnce = true;
    setMaximised();
    transDate->setFocus();
    m_storedTexts = typedTexts(); // what the opener put in is no typed work
}

bool TPartyDocumentForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // partyId is tested apart because Enter there looks the party up instead of moving on.
        // Returning true uses the key up, so it doesn't press a button of the dialog.
        if (enter && watched == partyId) {
            guard([this] { partyIdKeyPress(); });
            return true;
        }
        // Enter steps onward like Tab; on an invoice assetCat is null and matches nothing.
        if (enter && (watched == id || watched == remark || watched == description || watched == assetCat)) {
            focusNextChild();
            return true;
        }
    }
    return TSForm::eventFilter(watched, e);
}
