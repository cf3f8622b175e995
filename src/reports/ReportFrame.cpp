#include "reports/ReportFrame.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>

#include "ledger/vouchers/ColumnWidths.h"
#include "output/TPrintPreviewUForm.h"
#include "shell/Core.h"
#include "shell/TSForm.h"
#include "store/Store.h"

namespace {

class FrameDelegate : public QStyledItemDelegate {
public:
    FrameDelegate(ReportGrid* grid, bool highlight) : QStyledItemDelegate(grid), m_grid(grid), m_highlight(highlight) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        const bool selected = m_highlight && (option.state & QStyle::State_Selected);
        p->save();
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        p->setPen(selected ? Qt::white : Qt::black);
        p->setFont(option.font);
        const QFontMetrics fm(option.font);
        const int w = fm.horizontalAdvance(text);
        const int y = option.rect.top() + (option.rect.height() - fm.height()) / 2;
        const int x = index.column() <= m_grid->lastTextCol() ? option.rect.left() + 1 : option.rect.right() - w - 5;
        p->setClipRect(option.rect);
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

int ReportGrid::selectedRow() const
{
    const auto ranges = selectedRanges();
    return ranges.isEmpty() ? (row() > 0 ? row() : 0) : ranges.first().topRow();
}

void ReportGrid::selectRow(int row)
{
    if (row < 1 || row >= rowCount()) return;
    setCurrent(0, row);
    setRangeSelected(QTableWidgetSelectionRange(row, 0, row, colCount() - 1), true);
}

namespace lumora::reportFrame {

QVector<int> loadWidths(int type, const QVector<int>& defaults) { return loadColumnWidths(type, defaults, true); }

void storeWidths(int type, const TReportGrid& grid)
{
    QVector<int> widths;
    for (int c = 0; c < grid.colCount(); ++c) widths << grid.colWidth(c);
    storeColumnWidths(type, widths);
    db.commit();
}

QString dateLine(const QString& fromWord, const QDateTime& from, const QDateTime& to)
{
    return fromWord + tavixTDateTime(from).asShortDateText() + QStringLiteral(" 至 ") +
           tavixTDateTime(to).asShortDateText();
}

ReportTable withWidths(ReportTable table, const TReportGrid& grid)
{
    for (int c = 0; c < table.colCount() && c < grid.colCount(); ++c) table.setColWidth(c, grid.colWidth(c));
    return table;
}

void print(TSForm* screen, const QString& caption, const QString& dateLine, const ReportTable& table)
{
    TPrintPreviewUForm preview(screen);
    preview.SetHeaders(companyNameText(), caption, dateLine);
    ReportTable formatted = table; // the pages read every cell more than once: format the rows once
    formatted.formatRows();
    preview.SetTable(formatted);
    preview.exec();
}

} // namespace lumora::reportFrame

QPushButton* lumora::reportFrame::namedButton(QWidget* screen, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, screen);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
