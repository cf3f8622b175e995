/*
 * Shows a report table in a Qt view while callers keep counting rows as the table does. The model
 * leaves out the fixed rows and joins them into column captions, so model row 0 is table row
 * fixedRows(), and the grid's methods convert in both directions. TReportGrid::setTable() replaces
 * the model's table, then gives ColumnFit the room each column needs, restores widths and hidden
 * columns, and measures the held rows. Rows still in a row source are not measured; the source's
 * widest figure stands for them.
 */
#include "platform/ReportGrid.h"

#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include "platform/ColumnFit.h"
#include "platform/FrozenPanes.h"
#include "platform/GridCells.h"

void setTableFont(ReportTable& table, const QFont& font)
{
    // pixelSize() is -1 for a font set in points; the size is then converted at 96 pixels to 72
    // points, so 9 points become 12 pixels.
    table.setFont(font.family(), font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0);
}

ReportTableModel::ReportTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportTableModel::setTable(ReportTable table)
{
    // The reset makes attached views drop the indexes they hold, which would otherwise point into
    // the old table.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

void ReportTableModel::setRowCells(int tableRow, const QStringList& cells)
{
    const int row = tableRow - m_table.fixedRows();
    if (row < 0 || tableRow >= m_table.rowCount()) return;
    // value(c) gives an empty text past the end of the list, so a short list blanks the remaining
    // cells. Writing to a row still in the row source makes the table take over all the source's
    // rows first.
    for (int c = 0; c < m_table.colCount(); ++c) m_table.setCell(c, tableRow, cells.value(c));
    Q_EMIT dataChanged(index(row, 0), index(row, m_table.colCount() - 1));
}

int ReportTableModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent has no rows; views of flat tables rely on this.
    return parent.isValid() ? 0 : m_table.rowCount() - m_table.fixedRows();
}

int ReportTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_table.colCount(); }

QVariant ReportTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int row = index.row() + m_table.fixedRows();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return m_table.cell(index.column(), row);
    // The table keeps horizontal alignment only, so the vertical part is added here.
    case Qt::TextAlignmentRole: return QVariant::fromValue(m_table.alignment(index.column(), row) | Qt::AlignVCenter);
    case Qt::FontRole:
        if (m_table.isBold(row)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default: return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole) return section + m_table.fixedRows();
        return {};
    }
    if (role == Qt::DisplayRole) {
        QStringList lines;
        // Several fixed rows become one caption of several lines: "Amount" above "Net" gives
        // "Amount\nNet".
        for (int r = 0; r < m_table.fixedRows(); ++r) lines << m_table.cell(section, r);
        return lines.join(QLatin1Char('\n'));
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

TReportGrid::TReportGrid(QWidget* parent)
    : QTableView(parent), m_model(new ReportTableModel(this)), m_fit(new ColumnFit(this))
{
    setModel(m_model);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setMinimumSectionSize(0); // a hidden identity column may be 0 wide
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setItemDelegate(new GridCellDelegate(this));
    m_panes = new FrozenPanes(this);
    // The signal counts in table rows: with one caption row, a double click on model row 0 is told
    // as row 1.
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { Q_EMIT cellDoubleClicked(index.row() + fixedRows(), index.column()); });
}

void TReportGrid::setTable(ReportTable t)
{
    // Widths and hidden columns are read before the model gets the new table, while the header
    // still describes the old one.
    const int had = m_model->columnCount();
    QVector<int> widths;
    QVector<bool> hidden;
    for (int c = 0; c < had; ++c) {
        widths << colWidth(c);
        hidden << isColumnHidden(c);
    }
    // Read before the table is moved into the model; after the move t can no longer be asked.
    const bool captions = t.fixedRows() > 0;
    m_model->setTable(std::move(t));
    horizontalHeader()->setVisible(captions);
    const ReportTable& shown = table();
    const QFont normal = font();
    QVector<int> needs(shown.colCount(), 0);
    for (int c = 0; c < shown.colCount(); ++c) {
        m_fit->setFigure(c, shown.isAmount(c) || shown.isDate(c));
        // The header reads its captions from the model, so the size hint is right only once the
        // new table is in place.
        if (captions) needs[c] = horizontalHeader()->sectionSizeHint(c);
        const QString widest = shown.widestSourceFigure(c);
        if (m_fit->isFigure(c) && !widest.isEmpty()) needs[c] = qMax(needs[c], m_fit->cellWidth(widest, normal));
    }
    m_fit->setNeeds(needs);
    for (int c = 0; c < shown.colCount(); ++c) {
        // With 3 columns before and 5 now, columns 0 to 2 keep their widths and hidden state,
        // while 3 and 4 take the table's widths and are shown.
        setColumnWidth(c, c < had ? widths[c] : shown.colWidth(c));
        setColumnHidden(c, c < had && hidden[c]);
    }
    // Runs after the hidden columns are set, because measureRows() skips those.
    measureRows(shown.fixedRows(), shown.heldRowCount());
    // A table shown anew opens at its first columns and its top row, wherever the one before was scrolled.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    m_panes->update();
}

void TReportGrid::setFrozenCols(int n)
{
    m_fit->setNameColumns(n);
    m_panes->setColumns(n);
}

int TReportGrid::frozenCols() const { return m_panes->columns(); }

void TReportGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The base class is named explicitly: a plain scrollTo() in the callback would come back to
    // this override.
    m_panes->scrollTo(index, [&] { QTableView::scrollTo(index, hint); });
}

// Text columns report each cell to ColumnFit, figure columns one width, the widest found. Bold
// rows are measured in the bold font, since the same text takes more room there.
void TReportGrid::measureRows(int first, int end)
{
    const ReportTable& shown = table();
    QFont bold = font();
    bold.setBold(true);
    for (int c = 0; c < shown.colCount(); ++c) {
        if (isColumnHidden(c)) continue;
        if (!m_fit->isFigure(c)) {
            for (int r = first; r < end; ++r) m_fit->wantText(c, shown.cell(c, r), shown.isBold(r) ? bold : font());
            continue;
        }
        // Figures of a column differ in width as they differ in length: only the longest few are measured.
        qsizetype longest = 0;
        int widest = 0;
        for (int r = first; r < end; ++r) {
            const QString text = shown.cell(c, r);
            // Once a text of 9 characters was seen, one of 8 is still measured, as its glyphs or a
            // bold row may make it wider, but one of 7 is skipped. Texts that are no figures do
            // not widen the column.
            if (text.isEmpty() || text.size() + 1 < longest || !ReportTable::isFigureText(text)) continue;
            longest = qMax(longest, text.size());
            widest = qMax(widest, m_fit->cellWidth(text, shown.isBold(r) ? bold : font()));
        }
        m_fit->need(c, widest);
    }
}

void TReportGrid::setRowCells(int row, const QStringList& cells)
{
    m_model->setRowCells(row, cells);
    // Asked after the model's change, since writing a source row turns it into a held one. A row
    // beyond the table is neither written nor measured.
    if (row < table().heldRowCount()) measureRows(row, row + 1);
}

int TReportGrid::colWidth(int col) const { return isColumnHidden(col) ? 0 : m_fit->setWidth(col); }

int TReportGrid::defaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void TReportGrid::setDefaultRowHeight(int h) { verticalHeader()->setDefaultSectionSize(h); }

int TReportGrid::col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

int TReportGrid::row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + fixedRows() : -1;
}

// A caption row or a cell outside the table gives an invalid index; there is then no current cell,
// and col() and row() return -1.
void TReportGrid::setCurrent(int col, int row) { setCurrentIndex(m_model->index(row - fixedRows(), col)); }

QList<QTableWidgetSelectionRange> TReportGrid::selectedRanges() const
{
    QList<QTableWidgetSelectionRange> out;
    const int f = fixedRows();
    // With one caption row, a selection of model rows 0 to 2 is returned as table rows 1 to 3.
    for (const QItemSelectionRange& r : selectionModel()->selection())
        out << QTableWidgetSelectionRange(r.top() + f, r.left(), r.bottom() + f, r.right());
    return out;
}

void TReportGrid::setRangeSelected(const QTableWidgetSelectionRange& range, bool select)
{
    const int f = fixedRows();
    const QItemSelection sel(m_model->index(range.topRow() - f, range.leftColumn()),
                             m_model->index(range.bottomRow() - f, range.rightColumn()));
    // Goes straight to the selection model, so the view's single selection mode does not limit it,
    // and Select adds to what is already selected.
    selectionModel()->select(sel, select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}
