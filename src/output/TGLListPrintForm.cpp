/*
 * Shows one grid full screen so that its column borders can be dragged, then hands the same grid
 * to a print preview. Row 0 serves twice: its captions are copied to the header and the row is
 * hidden, yet it stays in the grid passed to the preview. The grid and lastTextCol need to be
 * filled before the form is shown, since captions are read at that moment. Painting and printing
 * both use lastTextCol to divide text columns from figure columns, and the delegate asks the form
 * where each text goes.
 */
#include "output/TGLListPrintForm.h"

#include "output/TPrintPreviewUForm.h"
#include "platform/GridCells.h"
#include "platform/StringGrid.h"
#include "shell/Fonts.h"
#include "shell/Services.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// Draws the cells as the setup screen shows them: whole selected rows highlighted, amounts
// right-aligned.
class ListPrintCellDelegate : public GridCellDelegate {
public:
    explicit ListPrintCellDelegate(TGLListPrintForm* form) : GridCellDelegate(form), m_form(form) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect cell = option.rect;
        QColor text = Qt::black;
        // A selected row gets white text whatever the palette says; only its background follows
        // the palette.
        if (option.state & QStyle::State_Selected) {
            p->fillRect(cell, option.palette.highlight());
            text = Qt::white;
        }
        const QFontMetrics fm(option.font);
        // The string to show is settled before it is measured, so a right-aligned text is placed
        // by the width of what is drawn, not of the raw cell value.
        const QString s = shownText(index.data().toString(), fm, cell.width(), isFigureColumn(option.widget, index.column()));
        const QPoint at = m_form->textPosition(index.column(), cell, QSize(fm.horizontalAdvance(s), fm.height()));
        p->save();
        // Without the clip a text wider than its cell would run into the neighbour: 120 px of
        // figures in a 100 px cell start 25 px left of it.
        p->setClipRect(cell);
        p->setPen(text);
        p->setFont(option.font);
        // textPosition gives the top of the text while drawText wants the baseline, hence the
        // added ascent.
        p->drawText(at.x(), at.y() + fm.ascent(), s);
        p->restore();
    }

private:
    TGLListPrintForm* m_form;
};
} // namespace

TGLListPrintForm::TGLListPrintForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("GLListPrintForm"));
    setWindowTitle(QStringLiteral("總帳列表列印闊度設定"));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    setMaximised();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(49);
    Panel2->setAutoFillBackground(true);
    QPalette pal = Panel2->palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x79, 0xB5)); // 11893248 as BGR
    Panel2->setPalette(pal);
    auto* top = new QHBoxLayout(Panel2);
    title = new QLabel(QStringLiteral("請設定列印表格的闊度, 用滑鼠拖拉列表標題來更改."), Panel2);
    title->setObjectName(QStringLiteral("title"));
    top->addWidget(title, 1);
    Panel1 = new QWidget(Panel2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    printButton = new QPushButton(Panel1);
    printButton->setObjectName(QStringLiteral("printButton"));
    helpButton = new QPushButton(Panel1);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    closeButton = new QPushButton(Panel1);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    for (QPushButton* b : {printButton, helpButton, closeButton}) {
        // In a dialog, Enter would otherwise press one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addWidget(Panel1);
    layout->addWidget(Panel2);

    grid = new TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setFont(screenFont(QStringLiteral("細明體"), 13));
    grid->setDefaultRowHeight(20);
    grid->setFixedCols(0);
    grid->setShowGrid(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setStyleSheet(QStringLiteral("QTableWidget { background: white; }"));
    // The column borders are dragged on the captions above the rows.
    grid->horizontalHeader()->show();
    // With a minimum of 0 a column can be dragged until it disappears.
    grid->horizontalHeader()->setMinimumSectionSize(0);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->setItemDelegate(new ListPrintCellDelegate(this));
    // The widths are the printed columns' being set: a figure too wide for one shows "###".
    grid->setFitsColumns(false);
    layout->addWidget(grid, 1);

    printAction = addKeyAction(QStringLiteral("printAction"), QStringLiteral("列印 F11"), QKeySequence(Qt::Key_F11),
                               [this] { printActionExecute(); });
    printAction->setToolTip(QStringLiteral("列印資料"));
    helpAction = addKeyAction(QStringLiteral("helpAction"), QStringLiteral("說明 F1"), QKeySequence(Qt::Key_F1),
                              [this] { helpActionExecute(); });
    closeAction = addKeyAction(QStringLiteral("closeAction"), QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape),
                               [this] { closeActionExecute(); });
    // Binding has to wait until both the buttons and the actions exist, because the member
    // pointers hold nothing usable before they are assigned.
    bindButton(printButton, printAction);
    bindButton(helpButton, helpAction);
    bindButton(closeButton, closeAction);
}

// QRect::right() is the last pixel inside the cell, so 1 is added to get the edge. A cell from x
// 10, 100 px wide, has its edge at 110; a 30 px text starts at 75 and ends at 105. With
// lastTextCol at -1 every column is right-aligned.
QPoint TGLListPrintForm::textPosition(int col, const QRect& cell, const QSize& text) const
{
    const int y = cell.top() + (cell.height() - text.height()) / 2;
    if (col > lastTextCol) return {cell.right() + 1 - text.width() - 5, y};
    return {cell.left() + 1, y};
}

// Run at each show event, so captions put in the grid after construction still reach the header.
void TGLListPrintForm::syncCaptions()
{
    // Row 0 holds the captions; they are shown on the draggable header instead of as a row.
    QStringList captions;
    for (int c = 0; c < grid->colCount(); ++c) captions << grid->cell(c, 0);
    grid->setHorizontalHeaderLabels(captions);
    if (grid->rowCount() > 0) grid->setRowHidden(0, true);
}

void TGLListPrintForm::showEvent(QShowEvent* e)
{
    syncCaptions();
    TSForm::showEvent(e);
}

void TGLListPrintForm::printActionExecute()
{
    // The preview lives on the stack and is gone when exec returns, so the grid has to be copied
    // into it first.
    TPrintPreviewUForm preview(this);
    preview.SetHeaders(companyNameText(), windowTitle(), QString());
    preview.CopyGrid(0, 0, *grid, lastTextCol);
    grid->setFixedRows(1);
    preview.exec();
}

void TGLListPrintForm::helpActionExecute() { openHelp(QStringLiteral("listing")); }

void TGLListPrintForm::closeActionExecute() { close(); }
