/*
 * Runs the voucher entry dialog: account tabs and a picture on top, header boxes, a line grid
 * whose row 0 holds the captions, and totals. Most grid events copy the screen into a WalkState,
 * let VoucherLineWalk change the copy, and write it back. While m_applying is set the form itself
 * is writing to the grid, so the selection and edit events this raises are not taken for the
 * user's. Text in an open cell editor is not yet in the grid, hence the commitCellEditor calls
 * before rows are read. Saving runs storeVoucher, SaveVoucher, the database commit and committed
 * in that order, and a failed commit puts the typed voucher back.
 */
#include "ledger/vouchers/TGeneralLedgerForm.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "ledger/accounts/AccountTabs.h"
#include "ledger/vouchers/ColumnWidths.h"
#include "ledger/vouchers/LedgerSettings.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/VoucherSamples.h"
#include "ledger/vouchers/VoucherSaver.h"
#include "ledger/vouchers/WalkGrid.h"
#include "ledger/vouchers/WalkTabsView.h"
#include "platform/PictureFile.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/DateField.h"
#include "shell/FlowRow.h"
#include "core/Amounts.h"
#include "shell/Dialogs.h"
#include "shell/Failures.h"
#include "shell/Services.h"

using namespace lumora;

// ------------------------------------------------------------------------------------ the picture

TVoucherImage::TVoucherImage(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    // An explicit minimum overrides the label's own size hint, so the layout may shrink the
    // picture area below the width of its prompt text.
    setMinimumSize(1, 1);
}

// Keeps a copy and asks for a repaint. A null picture is allowed: paintEvent then falls back to
// the label's own text.
void TVoucherImage::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void TVoucherImage::mousePressEvent(QMouseEvent* e)
{
    QLabel::mousePressEvent(e);
    Q_EMIT clicked();
}

void TVoucherImage::paintEvent(QPaintEvent* e)
{
    if (m_picture.isNull()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    // The target is the whole widget, so the picture is stretched to fill it and its proportions
    // follow the panel, not the image.
    p.drawImage(rect(), m_picture);
}

// ------------------------------------------------------------------------------------ the line grid

namespace {

const QColor kCurrentRowColour(0xC1, 0xFC, 0xFF); // 16776385
const QColor kNameColumnColour(0xE6, 0xF7, 0xFF); // 16775142

// Paints the cells: the caption row, the current line and the name column in their colours.
class VoucherGridDelegate : public WalkGridDelegate {
public:
    VoucherGridDelegate(WalkGrid* grid, TGeneralLedgerForm* form) : WalkGridDelegate(grid), m_form(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const int col = index.column();
        QColor background = Qt::white;
        // The order of the tests sets the precedence: a name cell on the current line gets the
        // current line's colour, not the name column's. The line is taken from the form's
        // currentRow and not from the view's selection, so whoever changes currentRow has to
        // repaint the viewport.
        if (row == 0)
            background = option.palette.color(QPalette::Button);
        else if (row == m_form->currentRow)
            background = kCurrentRowColour;
        else if (col == colName)
            background = kNameColumnColour;
        painter->fillRect(option.rect, background);
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        // A text starts 2 px in: it is elided that much shorter.
        const QString text = shownText(index.data(Qt::DisplayRole).toString(), QFontMetrics(option.font),
                                       option.rect.width() - (col >= colDebit ? 0 : 2), isFigureColumn(option.widget, col));
        // The test leans on the column order, with debit and credit last: columns from colDebit on
        // are drawn right-aligned, 5 px short of the edge, and the others left-aligned.
        if (col >= colDebit) {
            painter->drawText(option.rect.adjusted(0, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        } else {
            // A text wider than its cell (elided to it) stays short of the next column.
            painter->drawText(option.rect.adjusted(2, 2, 2 - margin, 0), Qt::AlignLeft | Qt::AlignTop, text);
        }
        // Drawing just the bottom and right edges gives neighbouring cells one shared line instead
        // of a double one.
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    }

private:
    TGeneralLedgerForm* m_form;
};

// The cast is unchecked. It holds because buildControls stores a WalkGrid in grid, so grid must
// not be given another kind of TStringGrid.
WalkGrid* lineGrid(TStringGrid* g) { return static_cast<WalkGrid*>(g); }

} // namespace

// ------------------------------------------------------------------------------------ construction

TGeneralLedgerForm::TGeneralLedgerForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("GeneralLedgerForm"));
    registerScannerSetupTable();
    for (const auto& m : voucherFormMessages()) MessageText(m.first, m.second);
    setWindowTitle(voucherFormTitle());
    buildControls();
    accPageControl->setCurrentIndex(0);

    static constexpr QLatin1String keys[5] = {voucherKeys::ColCode, voucherKeys::ColName, voucherKeys::ColDesc,
                                              voucherKeys::ColDebit, voucherKeys::ColCredit};
    // Captions are ordinary cells of row 0, which is why voucher lines count from 1. The default
    // widths have to be in place before loadColumnWidths runs, because it passes the widths now in
    // the grid on to the lookup.
    for (int c = 0; c < 5; ++c) {
        grid->setCell(c, 0, MessageText(keys[c], voucherMessageDefault(keys[c])));
        grid->setColWidth(c, voucherGridDefaultWidths[size_t(c)]);
    }
    loadColumnWidths();
    accPageControl->setColumns({MessageText(voucherKeys::ColCode, QStringLiteral("帳戶編號")),
                                MessageText(voucherKeys::ColName, QStringLiteral("帳戶名稱"))},
                               {100, 600});
    accPageControl->setCurrentIndex(0);

    transDate->setInvalidMessage(
        MessageText(voucherKeys::DateError, voucherMessageDefault(voucherKeys::DateError)));
    currentRow = 1;
    const QDateTime now = Clock::current().now();
    transDate->setDateTime(now);
    transTime->setText(now.toString(QStringLiteral("HH:mm")));
    lastSample = 0;
    Image->clearPicture();
    closeAfterSave = false;
    CalculateTotals();
    // Column first, row second: this is the code cell of the first line, matching currentRow = 1.
    // setCurrentCell, used elsewhere, takes the row first.
    grid->setCurrent(0, 1);

    // Hands the base form a text, a test and a way to save. The test compares the present texts
    // with m_storedTexts, which FormShow and showStored renew, so a form just opened or just
    // stored does not count as changed. With saving disabled there is no unsaved work to report.
    setUnsavedWork({MessageText(voucherKeys::Unsaved, voucherMessageDefault(voucherKeys::Unsaved)),
                    [this] {
                        lineGrid(grid)->commitTyped(); // the cell being typed in counts
                        return saveAction->isEnabled() && typedTexts() != m_storedTexts;
                    },
                    [this] { return storeVoucher(); }});
}

TGeneralLedgerForm::~TGeneralLedgerForm() = default;

void TGeneralLedgerForm::buildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(2);

    // Account tabs beside the picture panel.
    auto* top = new QHBoxLayout;
    accPageControl = new AccountTabs(this);
    accPageControl->setTabSize(30);
    accPageControl->setFixedWidth(780);
    // The array order is the page order: asset becomes the grid of page 0 and otherExpense that of
    // page 7. The members merely point at grids obtained from accPageControl.
    TStringGrid** tabGrids[8] = {&asset, &liability, &stock, &income, &cost, &expense, &otherIncome, &otherExpense};
    for (int i = 0; i < 8; ++i) *tabGrids[i] = accPageControl->AccountGrid(i);
    setUpWalkTabs(*accPageControl, this, [this](TStringGrid* g, int row) { assetDblClick(g, row); });
    top->addWidget(accPageControl);
    imagePanel = new QWidget(this);
    imagePanel->setObjectName(QStringLiteral("imagePanel"));
    auto* imageLayout = new QVBoxLayout(imagePanel);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    Image = new TVoucherImage(imagePanel);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setText(QStringLiteral("按下選擇圖案"));
    Image->setFrameShape(QFrame::Panel);
    connect(Image, &TVoucherImage::clicked, this, [this] { ImageClick(); });
    imageLayout->addWidget(Image);
    top->addWidget(imagePanel, 1);
    root->addLayout(top, 1);

    // Header.
    headerPanel = new QWidget(this);
    headerPanel->setObjectName(QStringLiteral("headerPanel"));
    // Each caption with its boxes, on further lines where the window is too narrow for the row. On one line the
    // number's box stands at 90 px, the date's at 245 and the remark at 500 (430 without the time of day), the
    // remark taking the rest of the line.
    auto* headerRow = new FlowRow(headerPanel);
    headerRow->setContentsMargins(8, 10, 10, 10);
    headerRow->setSpacing(5);
    const auto label = [this](const QString& text, int width) {
        auto* l = new QLabel(text, headerPanel);
        // The given width is a minimum. A caption that needs more in the present font gets its
        // full size hint: with 82 asked for and a hint of 95, the label is 95 px wide.
        l->setFixedWidth(qMax(width, l->sizeHint().width()));
        return l;
    };
    id = new TALEdit(headerPanel);
    id->setObjectName(QStringLiteral("id"));
    id->setFixedWidth(100);
    transDate = new DateField(headerPanel);
    transDate->setObjectName(QStringLiteral("transDate"));
    transDate->setFixedWidth(130);
    transTime = new TALEdit(headerPanel);
    transTime->setObjectName(QStringLiteral("transTime"));
    transTime->setText(QStringLiteral("00:00"));
    transTime->setFixedWidth(60);
    remark = new TALEdit(headerPanel);
    remark->setObjectName(QStringLiteral("remark"));
    remark->setMinimumWidth(40);
    auto* dateCaption = label(QStringLiteral("日期 "), 50);
    dateCaption->setIndent(5);
    headerRow->addGroup({label(QStringLiteral("傳票編號 "), 82), id}, 0);
    headerRow->addGroup({dateCaption, transDate}, 0);
    headerRow->addGroup({transTime, label(QStringLiteral("備註 "), 40), remark}, 10, {0, 0, 1});
    root->addWidget(headerPanel);

    // The line grid.
    auto* walkGrid = new WalkGrid(this);
    walkGrid->firstAmountColumn = colDebit;
    walkGrid->shownOnly = {colName};
    walkGrid->notWalk = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    walkGrid->openOnFocus = true;
    walkGrid->hooks.walkKey = [this](int key) { gridKeyDown(key); };
    walkGrid->hooks.editText = [this](int col, int row, const QString& text) { gridSetEditText(col, row, text); };
    // An invalid previous index becomes row -1, which gridSelectCell reads as having left no line.
    // The whole viewport is repainted because the current line's colour spans cells that the view
    // itself would not redraw.
    walkGrid->hooks.currentChanged = [this, walkGrid](const QModelIndex& current, const QModelIndex& previous) {
        if (current.isValid())
            gridSelectCell(current.column(), current.row(), previous.isValid() ? previous.row() : -1);
        walkGrid->viewport()->update();
    };
    walkGrid->hooks.mousePressed = [this](int row) { gridMouseDown(row); };
    walkGrid->hooks.codeLeft = [this](int row) {
        QString refused;
        guard([&] {
            WalkState s = walkState();
            VoucherLineWalk::codeLeft(s, row, m_lookup);
            // std::exchange takes the refusal out of the state before applyWalk sees it. Left in,
            // applyWalk would also show it in a message box, and the user would be told twice.
            refused = codeRefusalText(std::exchange(s.refusal, {})); // the grid says it, back on the cell
            applyWalk(s, false);
        });
        return refused;
    };
    walkGrid->setItemDelegate(new VoucherGridDelegate(walkGrid, this));
    // Five columns and nine rows, the caption row and eight lines. showStored goes back to the
    // same nine rows after a new voucher is stored, so the two numbers belong together.
    walkGrid->setUpLines(5, 9);
    grid = walkGrid;
    grid->setObjectName(QStringLiteral("grid"));
    grid->setFixedHeight(240);
    grid->setFigureColumn(colDebit);
    grid->setFigureColumn(colCredit);
    root->addWidget(grid);

    // Line menu.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    insertLine = PopupMenu1->addAction(QStringLiteral("插入新行"), this, [this] { insertLineClick(); });
    removeLine = PopupMenu1->addAction(QStringLiteral("刪除一行"), this, [this] { removeLineClick(); });
    copyLine = PopupMenu1->addAction(QStringLiteral("複製一行"), this, [this] { copyLineClick(); });
    pasteLine = PopupMenu1->addAction(QStringLiteral("貼上一行"), this, [this] { pasteLineClick(); });
    copyOne = PopupMenu1->addAction(QStringLiteral("複製"), this, [this] { copyOneClick(); });
    pasteOne = PopupMenu1->addAction(QStringLiteral("貼上"), this, [this] { pasteOneClick(); });
    walkGrid->setLineMenu(PopupMenu1, [this] { PopupMenu1Popup(); });

    // Actions.
    helpAction = addKeyAction(QStringLiteral("helpAction"), QStringLiteral("說明 F1"), Qt::Key_F1,
                              [this] { helpActionExecute(); });
    // Actions served by other units: disabled while no unit serves them.
    namespace ext = lumora::extensions;
    // Whether a unit serves the name is asked once here, to enable or disable the action.
    // runExtension asks again when it is called, which also covers callers that come without an
    // action, such as ImageClick.
    const auto extensionAction = [this](const char* objectName, ext::Name name, const QString& caption,
                                        const QKeySequence& key) {
        QAction* a = addKeyAction(QLatin1String(objectName), caption, key, [this, name] { runExtension(name); });
        a->setEnabled(lumora::ScreenFactory::instance().has(name));
        return a;
    };
    descriptionAction =
        extensionAction("descriptionAction", ext::VoucherDescriptions, QStringLiteral("常用摘要 F2"), Qt::Key_F2);
    saveAction = addKeyAction(QStringLiteral("saveAction"), QStringLiteral("儲存 F4"), Qt::Key_F4,
                              [this] { saveActionExecute(); });
    saveSampleAction =
        extensionAction("saveSampleAction", ext::VoucherSaveSample, QStringLiteral("存範本 F5"), Qt::Key_F5);
    useSampleAction =
        extensionAction("useSampleAction", ext::VoucherUseSample, QStringLiteral("用範本 F6"), Qt::Key_F6);
    usePreviousSample = extensionAction("usePreviousSample", ext::VoucherPreviousSample, QString(), Qt::Key_F8);
    printAction = extensionAction("printAction", ext::VoucherPrint, QStringLiteral("列印 F11"), Qt::Key_F11);
    closeAction = addKeyAction(QStringLiteral("closeAction"), QStringLiteral("關閉 Esc"), Qt::Key_Escape,
                               [this] { closeActionExecute(); });
    scanAction = addKeyAction(QStringLiteral("scanAction"), QString(), QKeySequence(Qt::CTRL | Qt::Key_S),
                              [this] { scanActionExecute(); });
    frAction =
        extensionAction("frAction", ext::VoucherTemplate, QString(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));

    // Totals: at the right, each whole beside its caption, on further lines where the window is too narrow.
    auto* totals = new QWidget(this);
    totals->setMinimumHeight(54);
    auto* totalsLayout = new FlowRow(totals);
    // Between the totals, the style's spacing and 24 px more.
    totalsLayout->setSpacing(totals->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, totals) + 24);
    addRowButton = new QPushButton(QStringLiteral("擴充行數"), totals);
    addRowButton->setObjectName(QStringLiteral("addRowButton"));
    addRowButton->setAutoDefault(false);
    connect(addRowButton, &QPushButton::clicked, this, [this] { addRowButtonClick(); });
    BitBtn4 = new QPushButton(totals);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    bindButton(BitBtn4, descriptionAction);
    totalsLayout->addGroup({addRowButton, BitBtn4});
    totalsLayout->addStretch();
    auto totalLabel = [totals](const char* name) {
        auto* l = new QLabel(QStringLiteral("0.00"), totals);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setMinimumWidth(120);
        return l;
    };
    totalDebit = totalLabel("totalDebit");
    totalCredit = totalLabel("totalCredit");
    balance = totalLabel("balance");
    totalsLayout->addGroup({new QLabel(QStringLiteral("總計:"), totals), totalDebit, totalCredit});
    totalsLayout->addGroup({new QLabel(QStringLiteral("未平金額:"), totals), balance});
    root->addWidget(totals);

    // Buttons, each whole, on a further line where the window is too narrow for them all.
    auto* buttons = new QWidget(this);
    buttons->setMinimumHeight(58);
    auto* buttonLayout = new FlowRow(buttons);
    // Takes the member pointer by reference and fills it in. The action passed must exist by then,
    // so the buttons are made after the actions.
    auto button = [this, buttons, buttonLayout](QPushButton*& b, const char* name, QAction* action) {
        b = new QPushButton(buttons);
        b->setObjectName(QLatin1String(name));
        bindButton(b, action);
        buttonLayout->addWidget(b);
    };
    button(helpButton, "helpButton", helpAction);
    buttonLayout->addStretch();
    button(BitBtn1, "BitBtn1", saveSampleAction);
    button(BitBtn2, "BitBtn2", useSampleAction);
    button(printButton, "printButton", printAction);
    button(YesButton, "YesButton", saveAction);
    button(NoButton, "NoButton", closeAction);
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter could press one of
    // them. YesButton is left out of the list and keeps that role for saving.
    for (QPushButton* b : {helpButton, BitBtn1, BitBtn2, printButton, NoButton, BitBtn4}) b->setAutoDefault(false);
    root->addWidget(buttons);

    // Hidden work controls of the printed page and templates.
    debit = new TALEdit(this);
    debit->setObjectName(QStringLiteral("debit"));
    debit->hide();
    credit = new TALEdit(this);
    credit->setObjectName(QStringLiteral("credit"));
    credit->hide();

    // Each call places its second widget right after its first, so the chain has to be written
    // from front to back: number, date, time, remark, grid, save, close.
    setTabOrder(id, transDate);
    setTabOrder(transDate, transTime);
    setTabOrder(transTime, remark);
    setTabOrder(remark, grid);
    setTabOrder(grid, YesButton);
    setTabOrder(YesButton, NoButton);
}

void TGeneralLedgerForm::loadColumnWidths()
{
    // The leading :: picks the free function. Without it the name would resolve to this
    // parameterless method and the call would not compile.
    const QVector<int> widths = ::loadColumnWidths(0, gridColumnWidths(*grid), true);
    for (int c = 0; c < widths.size(); ++c) grid->setColWidth(c, widths[c]);
}

// The form lives on the stack and exec blocks until it closes, so one call serves a whole run of
// new vouchers. The account tabs are filled first because the walk works from m_tabs. Without a
// proposed number the number box stays as built.
void TGeneralLedgerForm::openNewVouchers(QWidget* owner)
{
    TGeneralLedgerForm form(owner);
    form.FillAccountTabs();
    if (const std::optional<int> number = LedgerSettings::proposedNewNumber())
        form.id->setText(QString::number(*number));
    db.commit();
    form.exec();
}

void TGeneralLedgerForm::runExtension(lumora::extensions::Name name)
{
    if (!lumora::ScreenFactory::instance().has(name)) return;
    guard([&] {
        // Puts the cell being typed in into the grid first, so that the unit called, which
        // receives this form, finds the text there.
        commitCellEditor();
        lumora::ScreenFactory::instance().run(name, this);
    });
}

// ------------------------------------------------------------------------------------ accounts

void TGeneralLedgerForm::FillAccountTabs() { m_tabs = fillWalkTabs(*accPageControl); }

TStringGrid* TGeneralLedgerForm::ActiveAccountGrid() const { return accPageControl->ActiveAccountGrid(); }

// ------------------------------------------------------------------------------------ grid texts

VoucherRows TGeneralLedgerForm::gridRows() const { return grid->lineRows<voucherColumns>(); }

void TGeneralLedgerForm::setGridRows(const VoucherRows& rows) { grid->setLineRows(rows); }

void TGeneralLedgerForm::showTotals(const VoucherTotals& t)
{
    totalDebit->setText(t.debitText);
    totalCredit->setText(t.creditText);
    balance->setText(t.balanceText);
}

// Works on a copy of the rows that calculateTotals may change, and writes the copy back, so the
// amount cells can look different afterwards. The former value of m_applying is restored rather
// than cleared, which lets this run inside a stretch that has already set it.
VoucherTotals TGeneralLedgerForm::CalculateTotals()
{
    VoucherRows rows = gridRows();
    const VoucherTotals t = calculateTotals(rows);
    const bool wasApplying = m_applying;
    m_applying = true;
    setGridRows(rows);
    m_applying = wasApplying;
    showTotals(t);
    return t;
}

// Fills the grid from the sample numbered lastSample. Zero means no sample is wanted and counts as
// success. A number whose sample cannot be loaded is reset to 0 and gives false, so a second call
// returns true without doing anything.
bool TGeneralLedgerForm::LoadSample()
{
    if (lastSample == 0) return true;
    const std::optional<StoredSample> sample = VoucherSamples::load(lastSample);
    if (!sample) {
        lastSample = 0;
        return false;
    }
    commitCellEditor();
    sampleName = sample->name;
    remark->setText(sample->remark);
    // fillRows starts from the rows now in the grid, so the cell editor had to be committed before
    // this copy was made.
    VoucherRows rows = gridRows();
    VoucherSamples::fillRows(*sample, rows);
    m_applying = true;
    setGridRows(rows);
    grid->setFixedRows(1);
    m_applying = false;
    db.commit();
    CalculateTotals();
    return true;
}

// Moves to a cell and opens its editor. Row 0 and rows past the end are ignored. The old editor is
// committed before the move, so its text goes to the cell it was typed in. Asking for the name
// column ends on the code cell, because gridSelectCell redirects it.
void TGeneralLedgerForm::editCell(int col, int row)
{
    if (row < 1 || row >= grid->rowCount()) return;
    commitCellEditor();
    grid->setFocus();
    grid->setCurrentCell(row, col);
    openCellEditor();
    grid->viewport()->update();
}

// ------------------------------------------------------------------------------------ the walk

bool TGeneralLedgerForm::commitCellEditor() { return lineGrid(grid)->commitAndClose(); }

// An empty result stands for no refusal, and the codeLeft hook passes it on to the grid in that
// sense. Otherwise the refused code is put into the message's placeholder.
QString TGeneralLedgerForm::codeRefusalText(const CodeRefusal& refusal)
{
    if (!refusal) return QString();
    return MessageText(voucherKeys::NoAccount, voucherMessageDefault(voucherKeys::NoAccount)).arg(refusal.code);
}

void TGeneralLedgerForm::openCellEditor() { lineGrid(grid)->openEditor(); }

void TGeneralLedgerForm::bringTabRowIntoView(int page, int k) { showWalkTabRow(*accPageControl, page, k); }

// Gathers lines, position, tabs and totals into one copy that VoucherLineWalk can change without
// touching a widget. Text still in an open editor is not in it. A grid without a current cell
// gives column 0 but leaves the row at -1, which gridKeyDown turns away.
WalkState TGeneralLedgerForm::walkState() const
{
    WalkState s;
    s.rows = gridRows();
    s.col = qMax(0, grid->col());
    s.row = grid->row();
    s.currentRow = currentRow;
    s.currentCol = currentCol;
    const int rowHeight = qMax(1, grid->rowHeight(0));
    // One row is taken off for the captions, and the result is at least 1. A viewport 240 px high
    // with rows of 24 px gives 240 / 24 - 1 = 9.
    s.visibleRows = qMax(1, grid->viewport()->height() / rowHeight - 1);
    // One more than the row at the top edge: row 0 there gives 1, row 3 gives 4. applyWalk takes
    // the one off again when it sets the scroll bar.
    s.topRow = qMax(1, grid->rowAt(0) + 1);
    s.remark = remark->text();
    s.tabs = m_tabs;
    // m_tabs supplies the stored tab data, and this call then reads the tabs as they stand on
    // screen over that copy. m_tabs itself is unchanged.
    readWalkTabs(*accPageControl, s.tabs);
    s.totals.balanceText = balance->text();
    s.totals.debitText = totalDebit->text();
    s.totals.creditText = totalCredit->text();
    return s;
}

// Writes a changed state back to the widgets. Grid and position are set under m_applying, focus
// and editor follow once it is cleared, and messages come last, when the screen already shows the
// result. selectCell is false where the walk must not move the cursor, as after a line is inserted
// or removed.
void TGeneralLedgerForm::applyWalk(const WalkState& s, bool selectCell)
{
    m_applying = true;
    setGridRows(s.rows);
    showTotals(s.totals);
    currentRow = s.currentRow;
    currentCol = s.currentCol;
    if (accPageControl->currentIndex() != s.tabs.activePage) accPageControl->setCurrentIndex(s.tabs.activePage);
    bringTabRowIntoView(s.showTabPage, s.showTabRow);
    // Scrolls down to topRow but not back up: with row 2 at the top edge and topRow 6 the bar goes
    // to 5, while a topRow of 2 changes nothing.
    if (s.topRow > 1 && grid->rowAt(0) + 1 < s.topRow) grid->verticalScrollBar()->setValue(s.topRow - 1);
    // The move raises gridSelectCell, which under m_applying just records the new cell. After a
    // real move currentRow and currentCol are therefore s.row and s.col, whatever was assigned a
    // few lines above.
    if (selectCell && (grid->col() != s.col || grid->row() != s.row)) grid->setCurrentCell(s.row, s.col);
    m_applying = false;
    grid->viewport()->update();
    if (s.focusSave && isVisible())
        YesButton->setFocus();
    else if (s.focusGrid && isVisible())
        grid->setFocus();
    // The save button takes precedence over the grid, and no editor is opened then, since it would
    // draw the focus back to the cell.
    if (s.openEditor && !s.focusSave) openCellEditor();
    if (!s.error.isEmpty()) showInfo(s.error, this);
    if (s.refusal) showInfo(codeRefusalText(s.refusal), this);
}

bool TGeneralLedgerForm::gridKeyDown(int key)
{
    return runWalkKey(*this, *lineGrid(grid), key, [&] {
        WalkState s = walkState();
        // The caption row, or no current cell at all, has nothing to walk from.
        if (s.row < 1) return;
        VoucherLineWalk::key(s, m_lookup);
        applyWalk(s, true);
        // A refused amount or code keeps the cell as typed, with its editor open again.
        if (!s.error.isEmpty() || s.refusal) openCellEditor();
    });
}

// Follows a code while it is typed, before it is committed. Other columns need no lookup, and
// texts the form writes itself are skipped.
void TGeneralLedgerForm::gridSetEditText(int col, int row, const QString& text)
{
    if (col != colCode || m_applying) return;
    try {
        WalkState s = walkState();
        s.row = row;
        // The typed text is still in the editor, so the snapshot holds the old code. It is put in
        // here for the lookup, and the row is checked because the editor may name one outside the
        // lines.
        if (row >= 1 && row < s.rowCount()) s.cell(colCode, row) = text;
        VoucherLineWalk::follow(s, text);
        // Only the name cell and the tabs follow; the code cell stays with its editor.
        m_applying = true;
        if (row >= 1 && row < grid->rowCount() && grid->cell(colName, row) != s.cell(colName, row))
            grid->setCell(colName, row, s.cell(colName, row));
        m_applying = false;
        if (accPageControl->currentIndex() != s.tabs.activePage) accPageControl->setCurrentIndex(s.tabs.activePage);
        bringTabRowIntoView(s.showTabPage, s.showTabRow);
    } catch (...) {
        m_applying = false; // the follow never interrupts typing
    }
}

// Handles a move of the current cell. Under m_applying it just notes the place. Otherwise the walk
// starts from the line being left: going from row 3 to row 5 sets s.row to 3 and passes 5 as the
// target. With no valid line left behind (-1, the captions or a row since gone) the target row
// stands in for it.
void TGeneralLedgerForm::gridSelectCell(int col, int row, int fromRow)
{
    if (m_applying) {
        currentRow = row;
        currentCol = col;
        return;
    }
    WalkState s = walkState();
    s.row = fromRow >= 1 && fromRow < grid->rowCount() ? fromRow : row;
    VoucherLineWalk::selectCell(s, col, row);
    m_applying = true;
    setGridRows(s.rows);
    showTotals(s.totals);
    // The name column is not for typing, so the cursor is sent to the code cell. This raises
    // gridSelectCell once more, which records its own position, and that is why currentRow and
    // currentCol are assigned after this line.
    if (col == colName) grid->setCurrentCell(s.row, colCode);
    currentRow = s.currentRow;
    currentCol = s.currentCol;
    m_applying = false;
    // Opening an editor while another control has the focus would pull the user out of it, for
    // example when code moves the cell.
    if (grid->hasFocus()) openCellEditor();
}

void TGeneralLedgerForm::gridMouseDown(int row)
{
    // A press on the cell that is already current changes no index and so raises no selection
    // event. Setting the row here keeps the coloured line, and the line the menu works on, at the
    // place pressed.
    currentRow = row;
    grid->viewport()->update();
}

// Takes the account double-clicked in a tab into the voucher. A grid that belongs to no page and
// the caption row are ignored. The row from the event is written into the snapshot: row 3 on page
// 2 gives selected[2] = 3.
void TGeneralLedgerForm::assetDblClick(TStringGrid* tabGrid, int row)
{
    const int page = accPageControl->indexOfGrid(tabGrid);
    if (page < 0 || row < 1) return;
    commitCellEditor();
    WalkState s = walkState();
    s.tabs.selected[size_t(page)] = row;
    VoucherLineWalk::tabDoubleClick(s, page);
    if (!s.focusGrid) return; // every line row holds an account
    applyWalk(s, true);
}

void TGeneralLedgerForm::addRowButtonClick()
{
    QString answer = QStringLiteral("2");
    if (!inputWideText(MessageText(voucherKeys::AddRowsHow, QStringLiteral("輸入加入多少行數: ")), answer, this))
        return;
    int n = 0;
    try {
        // The answer is converted before the editor is closed or the grid read, so a text that is
        // no number leaves the form as it was, apart from the message.
        n = VoucherLineWalk::addedRowCount(answer);
    } catch (const ConversionError& e) {
        showFailure(e, this);
        return;
    }
    commitCellEditor();
    WalkState s = walkState();
    VoucherLineWalk::addRows(s, n);
    m_applying = true;
    setGridRows(s.rows);
    m_applying = false;
}

// ------------------------------------------------------------------------------------ line menu

void TGeneralLedgerForm::PopupMenu1Popup()
{
    // A copied line counts as present by its code alone: one copied with a description but no code
    // leaves the paste item disabled.
    pasteLine->setEnabled(!lineClipboard[colCode].isEmpty());
    pasteOne->setEnabled(!cellClipboard.isEmpty());
}

void TGeneralLedgerForm::insertLineClick()
{
    commitCellEditor();
    // The snapshot is taken before the question and changed after a yes, so a no simply drops it.
    // removeLineClick keeps the same order. currentRow in the question is the grid row, which
    // equals the line number because the captions use row 0.
    WalkState s = walkState();
    if (!VoucherLineWalk::lineMenuApplies(s)) return;
    if (!askYesNo(MessageText(voucherKeys::InsertRowAt, QStringLiteral("在第")) + QString::number(currentRow) +
                      QStringLiteral("行插入新一行嗎?"),
                  this, false))
        return;
    VoucherLineWalk::insertLine(s);
    applyWalk(s, false);
}

void TGeneralLedgerForm::removeLineClick()
{
    commitCellEditor();
    WalkState s = walkState();
    if (!VoucherLineWalk::lineMenuApplies(s)) return;
    if (!askYesNo(MessageText(voucherKeys::DeleteRowAt, QStringLiteral("刪除在第")) + QString::number(currentRow) +
                      QStringLiteral("行嗎?"),
                  this, false))
        return;
    VoucherLineWalk::removeLine(s);
    applyWalk(s, false);
}

void TGeneralLedgerForm::copyLineClick()
{
    commitCellEditor();
    const WalkState s = walkState();
    if (!VoucherLineWalk::lineMenuApplies(s)) return;
    // The rows are indexed like the grid, with index 0 for the caption row, so currentRow needs no
    // shift. The check above has to come first, as the index itself is not tested.
    lineClipboard = s.rows[size_t(currentRow)];
}

void TGeneralLedgerForm::pasteLineClick()
{
    commitCellEditor();
    WalkState s = walkState();
    VoucherLineWalk::pasteLine(s, lineClipboard);
    applyWalk(s, false);
}

void TGeneralLedgerForm::copyOneClick()
{
    commitCellEditor();
    if (!VoucherLineWalk::cellMenuApplies(walkState())) return;
    cellClipboard = grid->cell(currentCol, currentRow);
    // The system clipboard gets the text for use elsewhere. pasteOneClick reads cellClipboard
    // instead, so text copied in another program is not what it pastes.
    QApplication::clipboard()->setText(cellClipboard);
}

void TGeneralLedgerForm::pasteOneClick()
{
    commitCellEditor();
    if (!VoucherLineWalk::cellMenuApplies(walkState())) return;
    grid->setCell(currentCol, currentRow, cellClipboard);
}

// ------------------------------------------------------------------------------------ saving

bool TGeneralLedgerForm::SaveVoucher()
{
    commitCellEditor();
    // Without a first line there is nothing to save. The row count is tested first, so row 1 is
    // not read from a grid holding just its captions. No message appears here, since storeVoucher
    // has already called saidNothingToStore.
    if (grid->rowCount() < 2 || grid->cell(colCode, 1).isEmpty()) return false;
    VoucherDraft draft;
    draft.idText = id->text();
    draft.date = transDate->date();
    draft.timeText = transTime->text();
    draft.remark = remark->text();
    // A null reference makes this a new voucher; otherwise the draft carries the stored one it
    // changes. showStored tells the two cases apart in the same way.
    draft.editedVoucher = editedVoucher;
    draft.picture = Image->picture();
    draft.rows = gridRows();

    const VoucherSaveResult r = VoucherSaver::save(draft);
    if (!r.stored) {
        CalculateTotals(); // the amount cells as the save read them
        showInfo(VoucherPosting::message(r.refusal, formTexts()), this);
        // Drops the result of an earlier save, so m_saved does not name a voucher that this
        // attempt did not store.
        m_saved = {};
        if (isVisible()) {
            switch (r.refusal.focus) {
            case VoucherField::Id:
                id->selectAll();
                id->setFocus();
                break;
            case VoucherField::TransTime:
                transTime->selectAll();
                transTime->setFocus();
                break;
            case VoucherField::TransDate: transDate->setFocus(); break;
            case VoucherField::None: break;
            }
        }
        return false;
    }
    // At this point the save is not yet committed. The form is nevertheless moved on to its next
    // state, which is why storeVoucher holds copies of what was typed.
    m_saved = r;
    showStored(r);
    return true;
}

// After a new voucher the form is emptied for the next one, keeping date and time as they are.
// After a changed voucher the texts stay and the form is marked to close with OK, which committed
// carries out.
void TGeneralLedgerForm::showStored(const VoucherSaveResult& r)
{
    if (editedVoucher.isNull()) {
        // The search for the next number starts one above the number just stored: after 120 it
        // asks for a proposal from 121.
        id->setText(QString::number(LedgerSettings::proposedNumber(r.number + 1)));
        remark->setText(QString());
        m_applying = true;
        grid->setRowCount(9);
        for (int row = 1; row < 9; ++row) grid->clearRow(row);
        m_applying = false;
        showTotals(VoucherTotals{});
        if (isVisible()) transDate->setFocus();
        m_applying = true;
        grid->setCurrentCell(1, 0);
        grid->verticalScrollBar()->setValue(0);
        m_applying = false;
        currentRow = 1;
    } else {
        setResult(QDialog::Accepted);
        editedVoucher = r.header;
        m_closeWithOk = true;
    }
    Image->clearPicture();
    // Taken after the clearing, so the emptied form compares as unchanged.
    m_storedTexts = typedTexts();
}

void TGeneralLedgerForm::committed()
{
    // A changed voucher's picture takes its place now that the change is committed.
    VoucherRefusal picture;
    picture.key = voucherKeys::PictureError;
    if (!VoucherPosting::finishPictureMoves(&picture.detail))
        showInfo(VoucherPosting::message(picture, formTexts()), this);
    // m_closeWithOk comes from a changed voucher, closeAfterSave from outside and so also applies
    // to a new one. A failed picture move is reported but does not stop the closing, because the
    // voucher itself is already committed.
    if (m_closeWithOk || closeAfterSave) accept();
}

void TGeneralLedgerForm::findWhenReopened(const VoucherSaveResult& saved)
{
    const QStringList typed = typedTexts();
    // The check runs later, so it must not rely on the form: QPointer turns null if the form has
    // gone, and the save result and texts are held by value.
    db.whenReopened([form = QPointer<TGeneralLedgerForm>(this), saved, typed] {
        // The save's transaction made its header; its oid is never used again, so the header standing
        // with the voucher's number is the save stored.
        bool stored = false;
        if (db.isLive(saved.header)) {
            dbCursor<GeneralLedger> header;
            header.at(saved.header);
            stored = header->id == saved.number;
        }
        // The form is cleared just when it still holds what it held at the failed commit. If the
        // user has typed on meanwhile, the message still reports the save, but the new typing
        // stays.
        if (stored && form && form->typedTexts() == typed) {
            form->showStored(saved);
            form->committed();
        }
        return voucherMessageDefault(stored ? voucherKeys::SaveFound : voucherKeys::SaveNotFound)
            .arg(saved.number);
    });
}

// Returns true once the commit has gone through. Refused input, nothing to store and a failed
// commit give false, and after a failed commit the form again shows what was typed.
bool TGeneralLedgerForm::storeVoucher()
{
    if (!saveAction->isEnabled()) return false;
    bool stored = false;
    guard([&] {
        m_closeWithOk = false;
        // The editor is committed first, so that the test for an empty voucher counts the cell
        // being typed in. A cell that refuses its text stops the save.
        if (!commitCellEditor() || saidNothingToStore(*this, *grid, formTexts())) return;
        // What the form holds, the cell being typed in included, put back when the commit fails: the typed
        // voucher is not lost with the books' rollback (the save has cleared the form for the next voucher already).
        const QString heldId = id->text(), heldRemark = remark->text();
        const VoucherRows heldRows = gridRows();
        const QImage heldPicture = Image->picture();
        const dbReference<GeneralLedger> heldEdited = editedVoucher;
        const QStringList heldStored = m_storedTexts;
        if (!SaveVoucher()) return;
        // Undoes what showStored changed. Date and time are not among it, because showStored
        // leaves them alone. The totals are worked out again from the rows put back, and the
        // dialog result is reset since a changed voucher had already set it to Accepted.
        const auto restore = [&] {
            id->setText(heldId);
            remark->setText(heldRemark);
            m_applying = true;
            setGridRows(heldRows);
            m_applying = false;
            CalculateTotals();
            Image->setPicture(heldPicture);
            editedVoucher = heldEdited;
            m_storedTexts = heldStored;
            m_closeWithOk = false;
            setResult(QDialog::Rejected);
        };
        try {
            db.commit();
        } catch (const dbException& e) {
            restore();
            // restore has to run before this, because findWhenReopened notes the form's texts at
            // once and later compares against them.
            if (e.code() == dbCommitOutcomeUnknown) findWhenReopened(m_saved);
            throw;
        } catch (...) {
            restore();
            throw;
        }
        // Set before committed is called, so trouble with the picture or the closing does not make
        // a committed voucher look unsaved.
        stored = true;
        committed();
    });
    return stored;
}

void TGeneralLedgerForm::saveActionExecute() { storeVoucher(); }

// Gives VoucherPosting::message access to this form's texts. The function holds a bare pointer to
// the form and must not outlive it.
std::function<QString(const QString&, const QString&)> TGeneralLedgerForm::formTexts()
{
    return [this](const QString& key, const QString& text) { return MessageText(key, text); };
}

// The fingerprint used to detect unsaved work. For a new voucher number, date and time are left
// out, as the form fills them in itself, so changing just the date there does not count. The name
// column is left out because it follows the code.
QStringList TGeneralLedgerForm::typedTexts() const
{
    QStringList t;
    if (!editedVoucher.isNull())
        t << id->text() << transDate->date().toString(Qt::ISODate) << transTime->text();
    // The cache key stands in for the pixels. Copies of one QImage share it, so a picture put back
    // by storeVoucher compares as equal, while the same file read again gets another key.
    t << remark->text() << QString::number(Image->picture().cacheKey());
    return t + typedLines(*grid, {colCode, colDesc, colDebit, colCredit});
}

void TGeneralLedgerForm::closeActionExecute() { reject(); }

void TGeneralLedgerForm::loadVoucher(const dbReference<GeneralLedger>& voucher)
{
    dbCursor<GeneralLedger> header;
    header.at(voucher);
    editedVoucher = voucher;
    id->setText(QString::number(header->id));
    transDate->setDateTime(header->transDate.asDateTime());
    transTime->setText(header->transDate.asHourMinuteText());
    remark->setText(header->remark);
    dbCursor<Voucher> lines;
    dbQuery q;
    // The assignment binds first; the comma is dbQuery's own operator and appends the reference as
    // a query parameter.
    q = "generalLedger=", voucher;
    const int n = lines.select(q);
    m_applying = true;
    // Room is needed for the captions and n lines. Ten lines in a grid of 9 rows make it 10 + 3 =
    // 13, leaving two blank lines below. Eight lines just fit, and the grid stays as it is.
    if (grid->rowCount() < n + 1) grid->setRowCount(n + 3);
    for (int r = 1; r < grid->rowCount(); ++r) grid->clearRow(r); // nothing left of an earlier voucher
    int row = 1;
    dbCursor<AccCat> account;
    for (Voucher* v = n ? lines.first() : nullptr; v; v = lines.next(), ++row) {
        account.at(v->accCat);
        grid->setCell(colCode, row, QString::number(account->accCode));
        grid->setCell(colName, row, account->chinese);
        grid->setCell(colDesc, row, v->description);
        // The sign decides the column: 150 is shown as a debit of 150 and -150 as a credit of 150,
        // the other cell staying empty. Zero falls on the credit side.
        grid->setCell(colDebit, row, v->value > 0 ? formatAmount(v->value, false, -1) : QString());
        grid->setCell(colCredit, row, v->value > 0 ? QString() : formatAmount(-v->value, false, -1));
    }
    grid->setFixedRows(1);
    // The cursor goes to the first blank line, or to the last row where none is free: 8 lines in 9
    // rows give qMin(9, 8) = 8.
    grid->setCurrentCell(qMin(n + 1, grid->rowCount() - 1), 0);
    m_applying = false;
    CalculateTotals();
}

// ------------------------------------------------------------------------------------ show and close

void TGeneralLedgerForm::showEvent(QShowEvent* e)
{
    TSForm::showEvent(e);
    // A window gets a show event each time it reappears. Running FormShow again would take texts
    // typed since as the starting state and hide them from the unsaved-work test.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TGeneralLedgerForm::FormShow()
{
    // Maximised; where no window manager does it, the form fills the screen's free area.
    setMaximised();
    if (const QScreen* s = screen()) move(s->availableGeometry().topLeft());
    transDate->setFocus();
    showTimeAsSet();
    showPicturePanel(picturePanelShown());
    if (!editedVoucher.isNull()) {
        const std::optional<int> number = tryTextToInt(id->text());
        const QImage picture =
            number ? PictureFile::read(VoucherPosting::picturePath(*number), "JPG") : QImage();
        // A picture found on disk opens the panel even where the remembered setting keeps it
        // closed. It has to be loaded before m_storedTexts is taken, or its cache key would make
        // an untouched voucher look changed.
        if (!picture.isNull()) {
            Image->setPicture(picture);
            showPicturePanel(true);
        }
    }
    m_storedTexts = typedTexts(); // what the opener put in is no typed work
}

// With the picture hidden, the tabs may use the full width. setFixedWidth sets both the minimum
// and the maximum, so both have to be released.
void TGeneralLedgerForm::showPicturePanel(bool shown)
{
    imagePanel->setVisible(shown);
    if (shown)
        accPageControl->setFixedWidth(780);
    else {
        accPageControl->setMinimumWidth(0);
        accPageControl->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

// The time beside the date where the ledger's settings show it.
void TGeneralLedgerForm::showTimeAsSet()
{
    dbCursor<AccValue> settings;
    // Without a settings record the time box keeps the visibility it has.
    if (settings.select() > 0 && settings.first()) transTime->setVisible(settings->showTime);
    headerPanel->layout()->activate(); // the remark where it stands now, not at the next layout pass
}

void TGeneralLedgerForm::scanActionExecute()
{
    guard([&] {
        showPicturePanel(!imagePanel->isVisible());
        // Reads the panel's state after the switch, so what is remembered is the new state.
        rememberPicturePanel(imagePanel->isVisible());
    });
}

void TGeneralLedgerForm::helpActionExecute() { openHelp(QStringLiteral("journal")); }

void TGeneralLedgerForm::ImageClick() { runExtension(lumora::extensions::VoucherPicture); }

void TGeneralLedgerForm::FormClose()
{
    storeColumnWidths(0, gridColumnWidths(*grid));
    db.commit();
}

// The dialog's closing work, done once and just for a form on screen, so one closed without being
// shown stores no widths. m_closed is set before the work starts: a second call, or one raised by
// a failure message, does not repeat it. The base class ends the dialog afterwards.
void TGeneralLedgerForm::done(int r)
{
    if (isVisible() && !m_closed) {
        m_closed = true;
        guard([&] {
            lineGrid(grid)->commitTyped();
            FormClose();
        });
    }
    TSForm::done(r);
}

