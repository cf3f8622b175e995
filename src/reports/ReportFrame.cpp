/*
 * Supplies the shared parts of the report screens: a grid that paints its own cells, a builder for
 * their widgets and actions, printing, and the questions asked before a comparison. SheetScreen
 * puts these together for reports shown as a Sheet. A query or comparison button leads to a
 * report, showSheet puts the result in the grid and enables printing, and printing takes the table
 * back from the grid with its current column widths. The print action therefore starts disabled,
 * and the leaf codes have to change together with the table.
 */
#include "reports/ReportFrame.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "ledger/vouchers/ColumnWidths.h"
#include "platform/GridCells.h"
#include "reports/PeriodEnds.h"
#include "core/Amounts.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "shell/FlowRow.h"
#include "shell/Fonts.h"
#include "output/TPrintPreviewUForm.h"
#include "core/Core.h"
#include "shell/TSForm.h"
#include "store/Store.h"

namespace {

// Paints a whole cell itself: background, colour and text position. Columns up to the grid's last
// text column are left-aligned, the others right-aligned.
class FrameDelegate : public GridCellDelegate {
public:
    FrameDelegate(ReportGrid* grid, bool highlight) : GridCellDelegate(grid), m_grid(grid), m_highlight(highlight) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool left = index.column() <= m_grid->lastTextCol();
        const bool figure = isFigureColumn(m_grid, index.column());
        // A left-aligned text starts 1 px in: it is elided that much shorter.
        const QString text = shownText(index.data().toString(), QFontMetrics(option.font),
                                       option.rect.width() - (left && !figure ? 1 : 0), figure);
        // A grid built without row highlighting still has a selected row, it just doesn't show it.
        const bool selected = m_highlight && (option.state & QStyle::State_Selected);
        p->save();
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        p->setPen(selected ? Qt::white : Qt::black);
        p->setFont(option.font);
        const QFontMetrics fm(option.font);
        const int w = fm.horizontalAdvance(text);
        const int y = option.rect.top() + (option.rect.height() - fm.height()) / 2;
        // Right-aligned text keeps a gap before the cell's edge: in a cell from 0 to 99 a text 40
        // px wide starts at 54 and ends at 93.
        const int x = left ? option.rect.left() + 1 : option.rect.right() - w - 5;
        // A text wider than its cell (elided to it) stays short of the next column.
        p->setClipRect(option.rect.adjusted(0, 0, 1 - margin, 0));
        // The width is at least 1 so that an empty text still gives a valid rectangle.
        p->drawText(QRect(x, y, qMax(w, 1), fm.height()), Qt::AlignLeft | Qt::AlignTop, text);
        p->restore();
    }

private:
    ReportGrid* m_grid;
    bool m_highlight;
};

} // namespace

ReportGrid::ReportGrid(QWidget* parent, int lastTextCol, bool highlightRows)
    : TReportGrid(parent), m_lastTextCol(lastTextCol)
{
    setObjectName(QStringLiteral("grid"));
    setItemDelegate(new FrameDelegate(this, highlightRows));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionsMovable(false);
    verticalHeader()->setDefaultSectionSize(20);
}

// The top row of the first selected range counts; without a selection the current row does. 0
// means that no body row is chosen, since a negative current row also gives 0.
int ReportGrid::selectedRow() const
{
    const auto ranges = selectedRanges();
    return ranges.isEmpty() ? (row() > 0 ? row() : 0) : ranges.first().topRow();
}

void ReportGrid::selectRow(int row)
{
    // Row 0 is refused like a row past the end, and the selection then stays as it was.
    if (row < 1 || row >= rowCount()) return;
    setCurrent(0, row);
    setRangeSelected(QTableWidgetSelectionRange(row, 0, row, colCount() - 1), true);
}

namespace lumora::reportFrame {

QVector<int> loadWidths(int type, const QVector<int>& defaults) { return loadColumnWidths(type, defaults, true); }

QString dateLine(const QString& fromWord, const QDateTime& from, const QDateTime& to)
{
    return fromWord + tavixTDateTime(from).asShortDateText() + QStringLiteral(" 至 ") +
           tavixTDateTime(to).asShortDateText();
}

// Takes the table by value, so the caller's own keeps its widths. Only columns present in both are
// changed: with four table columns and three in the grid, the fourth keeps its width.
ReportTable withWidths(ReportTable table, const TReportGrid& grid)
{
    for (int c = 0; c < table.colCount() && c < grid.colCount(); ++c) table.setColWidth(c, grid.colWidth(c));
    return table;
}

// Shows the preview modally and returns when it is closed. The option, headers and table have to
// be set before exec.
void print(TSForm* screen, const QString& caption, const QString& dateLine, const ReportTable& table,
           bool exportHiddenColumns)
{
    TPrintPreviewUForm preview(screen);
    preview.exportsHiddenColumns = exportHiddenColumns;
    preview.SetHeaders(companyNameText(), caption, dateLine);
    ReportTable formatted = table; // the pages read every cell more than once: format the rows once
    formatted.formatRows();
    preview.SetTable(formatted);
    preview.exec();
}

} // namespace lumora::reportFrame

// The screen becomes the button's parent and deletes it. The object name is what lookups by name
// go by.
QPushButton* lumora::reportFrame::namedButton(QWidget* screen, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, screen);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Ties each button to an action, so that key and button run the same code and are enabled
// together. The print and close actions are returned for the caller to switch later.
lumora::reportFrame::FrameActions lumora::reportFrame::frameActions(TSForm* screen, QPushButton* printButton,
                                                                    QPushButton* closeButton, QPushButton* helpButton,
                                                                    const QString& helpTopic,
                                                                    const std::function<void()>& print,
                                                                    const QString& printCaption)
{
    FrameActions a;
    a.print = screen->addKeyAction(QStringLiteral("printAction"), printCaption, Qt::Key_F11, print);
    a.close = screen->addKeyAction(QStringLiteral("closeAction"), QStringLiteral("關閉 Esc"), Qt::Key_Escape,
                                   [screen] { screen->reject(); });
    TSForm::bindButton(printButton, a.print);
    TSForm::bindButton(closeButton, a.close);
    TSForm::bindButton(helpButton, screen->addHelpAction(helpTopic));
    return a;
}

namespace lumora::reportFrame {

// The builder keeps just the screen pointer, and the widgets it makes become the screen's
// children. It can therefore be a local variable that ends with the screen's constructor.
ScreenBuilder::ScreenBuilder(TSForm* screen, const QString& name, const QString& caption, const MessageList& messages)
    : m_screen(screen)
{
    screen->setObjectName(name);
    screen->setWindowTitle(caption);
    screen->setMaximised();
    screen->setFont(screenFont(QStringLiteral("細明體"), 16));
    for (const auto& [key, def] : messages) screen->MessageText(key, def);
}

DateField* ScreenBuilder::date(const char* name)
{
    auto* field = new DateField(m_screen);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

QPushButton* ScreenBuilder::button(const char* name, const QString& caption) const
{
    return namedButton(m_screen, name, caption);
}

ReportGrid* ScreenBuilder::grid(int lastTextCol, bool highlightRows, std::optional<int> widthType) const
{
    auto* g = new ReportGrid(m_screen, lastTextCol, highlightRows);
    // Without a width type the grid's column widths are not stored when the screen closes.
    if (widthType) storeWidthsOnClose(m_screen, *widthType, *g);
    g->setShowGrid(false);
    return g;
}

FrameActions ScreenBuilder::actions(QPushButton* printButton, QPushButton* closeButton, QPushButton* helpButton,
                                    const QString& helpTopic, const std::function<void()>& print) const
{
    const FrameActions a = frameActions(m_screen, printButton, closeButton, helpButton, helpTopic, print);
    // There is nothing to print yet; SheetScreen::showSheet enables the action with the first
    // sheet.
    a.print->setEnabled(false);
    return a;
}

QLabel* ScreenBuilder::label(const char* name, const QString& text) const
{
    auto* l = new QLabel(text, m_screen);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

ReportGrid* ScreenBuilder::sheetGrid(int widthType, const QVector<int>& defaultWidths) const
{
    ReportGrid* g = grid(0, true, widthType);
    g->horizontalHeader()->hide();
    // An empty table with the stored widths gives the grid its columns before the first query.
    // Column titles, where a sheet has them, are rows of the table, hence the hidden header.
    g->setTable(ReportTable(loadWidths(widthType, defaultWidths)));
    return g;
}

void ScreenBuilder::comparisons(QPushButton* year, QPushButton* month, QPushButton* day,
                                const std::function<void(PeriodEnds::Kind)>& build) const
{
    // The callback is captured by value because the reference ends with this call, while the
    // clicks come later. With the screen as context the connections end when it is destroyed.
    QObject::connect(year, &QPushButton::clicked, m_screen, [build] { build(PeriodEnds::Year); });
    QObject::connect(month, &QPushButton::clicked, m_screen, [build] { build(PeriodEnds::Month); });
    QObject::connect(day, &QPushButton::clicked, m_screen, [build] { build(PeriodEnds::Day); });
}

void ScreenBuilder::lay(FlowRow* top, ReportGrid* grid, const QList<QPushButton*>& bottom) const
{
    auto* layout = new QVBoxLayout(m_screen);
    layout->addLayout(top);
    // The stretch of 1 gives the grid all the spare height, so the button rows keep their own.
    layout->addWidget(grid, 1);
    if (bottom.isEmpty()) return;
    auto* buttons = new FlowRow;
    for (QPushButton* b : bottom) buttons->addWidget(b);
    layout->addLayout(buttons);
}

FlowRow* ScreenBuilder::dateRow(const QString& fromWord, DateField* from, const QString& toWord, DateField* to) const
{
    auto* row = new FlowRow;
    // A null from field leaves out its label as well, and the row then asks for a single date.
    if (from) row->addGroup({new QLabel(fromWord, m_screen), from});
    row->addGroup({new QLabel(toWord, m_screen), to});
    return row;
}

// Qt's default tab order follows the order in which widgets are created, so the layout's flags
// decide when the analyse and close buttons are made. The visible order is set separately at the
// end: analyseFirst changes both, while closeBeforeHelp changes the tab order alone.
SheetScreen::SheetScreen(QWidget* owner, const Layout& layout) : TSForm(owner)
{
    ScreenBuilder make(this, layout.name, layout.caption, layout.messages);
    // Screens without a from word report at one date; dateRow below then leaves the field out.
    if (!layout.fromWord.isEmpty()) fromDate = make.date("fromDate");
    toDate = make.date("toDate");
    queryButton = make.button("queryButton", QStringLiteral("查詢"));
    if (layout.analyseFirst) analyseButton = make.button("analyseButton", layout.analyseCaption);
    yearButton = make.button("yearButton", layout.yearCaption);
    monthButton = make.button("monthButton", layout.monthCaption);
    dayButton = make.button("dayButton", layout.dayCaption);
    if (!layout.analyseFirst) analyseButton = make.button("analyseButton", layout.analyseCaption);
    printButton = make.button("printButton");
    if (layout.closeBeforeHelp) BitBtn1 = make.button("BitBtn1");
    helpButton = make.button("helpButton");
    if (!layout.closeBeforeHelp) BitBtn1 = make.button("BitBtn1");
    Label3 = make.label("Label3", layout.hint);
    Label3->setWordWrap(true); // the hint on further lines where the window is too narrow for it
    grid = make.sheetGrid(layout.widthType, layout.defaultWidths);
    grid->setFrozenCols(1); // the account beside its figures of every period

    const auto actions =
        make.actions(printButton, BitBtn1, helpButton, layout.helpTopic, [this] { printActionExecute(); });
    printAction = actions.print;
    closeAction = actions.close;
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonClick(); });
    connect(analyseButton, &QPushButton::clicked, this, [this] { analyseButtonClick(); });
    make.comparisons(yearButton, monthButton, dayButton, [this](PeriodEnds::Kind k) { BuildComparison(k); });
    connect(grid, &TReportGrid::cellDoubleClicked, this, [this] { gridDblClick(); });

    auto* top = make.dateRow(layout.fromWord, fromDate, layout.toWord, toDate);
    top->addWidget(queryButton);
    top->addWidget(Label3);
    top->addStretch();
    // The comparison buttons stay together, with the analyse button before or after them; print,
    // help and close always end the row.
    QList<QPushButton*> bottom{yearButton, monthButton, dayButton};
    if (layout.analyseFirst)
        bottom.prepend(analyseButton);
    else
        bottom.append(analyseButton);
    make.lay(top, grid, bottom + QList<QPushButton*>{printButton, helpButton, BitBtn1});
}

void SheetScreen::queryButtonClick()
{
    guard([this] { showReport(); });
}

// The way for a finished sheet to reach the screen. Table and leaf codes are replaced in one go,
// because a row of the grid is looked up in m_leafCodes by its number.
void SheetScreen::showSheet(const Sheet& sheet)
{
    grid->setTable(sheet.table);
    m_leafCodes = sheet.leafCodes;
    printAction->setEnabled(true);
}

void SheetScreen::printActionExecute()
{
    guard([this] {
        // A plain sheet's row 0 is a body row, a comparison's the titles: the shown table says which.
        reportFrame::print(this, windowTitle(), dateLine, withWidths(grid->table(), *grid));
    });
}
} // namespace lumora::reportFrame

// A code of 0 means that nothing is missing. Otherwise the user is told, for 6000 with '6000'
// inside the message, and true tells the caller to stop.
bool lumora::reportFrame::refusedMissingAccount(TSForm* screen, int missingCode)
{
    if (!missingCode) return false;
    showInfo(screen->MessageText(reportKeys::MissingAccount, QStringLiteral("找不到會計帳戶編號 '")) +
                 QString::number(missingCode) + QStringLiteral("'."),
             screen);
    return true;
}

// Asks for the number of periods, then for the last day. No value comes back when a question is
// cancelled or an answer is refused, and a refusal has already been shown to the user.
std::optional<lumora::reportFrame::PeriodAnswer> lumora::reportFrame::askPeriods(TSForm* screen, const QString& word,
                                                                                 const QString& countKey,
                                                                                 const QString& dayKey,
                                                                                 const std::function<QDate()>& proposal)
{
    QString count = QStringLiteral("2");
    // The question is put together around the unit: for years it reads "請輸入年數: ".
    if (!inputWideText(screen->MessageText(countKey, QStringLiteral("請輸入")) + word + QStringLiteral("數: "), count,
                       screen))
        return std::nullopt;
    const std::optional<int> n = tryTextToInt(count);
    // 1000 periods are still accepted, 1001 are not. Numbers below 1 pass here and are handled
    // next.
    if (!n || *n > PeriodEnds::maxCount) {
        showInfo(screen->MessageText(reportKeys::CountError, QStringLiteral("數目錯誤.")), screen);
        return std::nullopt;
    }
    // One period or fewer needs no last day, so the second question is skipped and the date
    // returned is invalid. Callers have to check the count before they use the date.
    if (*n <= 1) return PeriodAnswer{*n, QDate()};
    // The proposal is worked out only now, so a cancelled or short answer never calls it.
    QString last = DateField::format(proposal());
    if (!inputWideText(screen->MessageText(dayKey, QStringLiteral("請輸入最後日期: ")), last, screen))
        return std::nullopt;
    const std::optional<QDate> end = DateField::parse(last);
    if (!end) {
        showInfo(screen->MessageText(reportKeys::DateError, QStringLiteral("日期錯誤.")), screen);
        return std::nullopt;
    }
    return PeriodAnswer{*n, *end};
}
