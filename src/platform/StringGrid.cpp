/*
 * Cells are addressed as (column, row) on top of QTableWidget and styled by their place: caption
 * row, fixed column or ordinary cell. Writes go through setCell to itemAt, which creates an item
 * on first use and styles it from the grid's current settings; setFixedRows, setFixedCols and
 * setEditable rebuild the existing items through restyle. Text changes come back through the
 * model's dataChanged signal to measure, which passes them to ColumnFit, while scrolling goes
 * through FrozenPanes. fromGrid and toGrid convert between a grid and a ReportTable.
 */
#include "platform/StringGrid.h"

#include "platform/ColumnFit.h"
#include "platform/FrozenPanes.h"
#include "platform/GridCells.h"
#include "platform/ReportGrid.h"

#include <QHeaderView>
#include <QScrollBar>

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setMinimumSectionSize(0); // a hidden identity column may be 0 or a few px wide
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setItemDelegate(new GridCellDelegate(this));
    // Has to exist before the connections below, since measure uses m_fit unchecked whenever
    // dataChanged arrives.
    m_fit = new ColumnFit(this);
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) { measure(topLeft, bottomRight); });
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        for (int r = first; r <= last; ++r) styleRow(r);
    });
    // The alignment list is brought to the column count before restyle, which reads it through
    // itemAt; entries added are left-aligned.
    connect(model(), &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex&, int, int) {
        m_colAlign.resize(columnCount(), Qt::AlignLeft);
        restyle();
    });

    m_panes = new FrozenPanes(this);
    m_panes->setRows(m_fixedRows);
}

void TStringGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // QTableWidget::scrollTo is named explicitly because the plain virtual call would re-enter
    // this override. The lambda captures by reference, so it is usable only while this call runs.
    m_panes->scrollTo(index, [&] { QTableWidget::scrollTo(index, hint); });
}

void TStringGrid::setFrozenCols(int n)
{
    // ColumnFit and FrozenPanes each hold this count and must be given the same one; frozenCols
    // reads it back from the panes.
    m_fit->setNameColumns(n);
    m_panes->setColumns(n);
}

int TStringGrid::frozenCols() const { return m_panes->columns(); }

// The count is stored before restyle runs, because itemAt reads it to tell captions from other
// cells. A negative count becomes 0; one beyond the row count is kept, so rows added later still
// become captions.
void TStringGrid::setFixedRows(int n)
{
    m_fixedRows = qMax(0, n);
    m_panes->setRows(m_fixedRows);
    restyle();
}

void TStringGrid::setTitleRows(int n)
{
    m_titleRows = qMax(0, n);
    // The title count decides how measure classes a cell, so all cells are measured anew.
    fitColumns();
}

void TStringGrid::setFixedCols(int n)
{
    m_fixedCols = qMax(0, n);
    restyle();
}

// Only a newly created item is styled; an existing one comes back as it is, which is why styleRow
// deletes items to restyle them. The position must lie within the grid, as setCell checks.
QTableWidgetItem* TStringGrid::itemAt(int col, int row)
{
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, col, it);
        const bool fixed = row < m_fixedRows || col < m_fixedCols;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!fixed && m_editable) f |= Qt::ItemIsEditable;
        it->setFlags(f);
        if (fixed) {
            QFont bold = font();
            // Fixed columns share the captions' background but are not bold below the caption
            // rows.
            bold.setBold(row < m_fixedRows);
            it->setFont(bold);
            it->setBackground(palette().button());
        }
        const Qt::Alignment a = col < m_colAlign.size() ? m_colAlign[col] : Qt::AlignLeft;
        it->setTextAlignment((fixed ? Qt::Alignment(Qt::AlignLeft) : a) | Qt::AlignVCenter);
    }
    return it;
}

void TStringGrid::measure(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
        for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
            const QTableWidgetItem* it = item(r, c);
            if (!it || it->text().isEmpty()) continue;
            // Titles, and figure texts in a figure column, are reported as a width through need,
            // all other texts through wantText. With 1 fixed row and 2 title rows, rows 0 and 1
            // count as titles.
            if (r < qMax(m_fixedRows, m_titleRows) || (m_fit->isFigure(c) && ReportTable::isFigureText(it->text())))
                m_fit->need(c, m_fit->cellWidth(it->text(), it->font().resolve(font())));
            else
                m_fit->wantText(c, it->text(), it->font().resolve(font()));
        }
}

// Emptying a cell takes back nothing by itself, since measure skips empty texts; clearing the
// needs and measuring the whole grid does.
void TStringGrid::fitColumns()
{
    m_fit->clearNeeds();
    if (rowCount() > 0 && columnCount() > 0) measure(model()->index(0, 0), model()->index(rowCount() - 1, columnCount() - 1));
}

int TStringGrid::colWidth(int col) const { return isColumnHidden(col) ? 0 : m_fit->setWidth(col); }

bool TStringGrid::isFigureColumn(int col) const { return m_fit->isFigure(col); }

void TStringGrid::setFigureColumn(int col, bool figure)
{
    if (m_fit->isFigure(col) == figure) return;
    m_fit->setFigure(col, figure);
    // A new figure column measures its own cells; one that is no longer a figure column gives up
    // what its figures needed.
    if (!figure)
        fitColumns();
    else if (rowCount() > 0 && col < columnCount())
        measure(model()->index(0, col), model()->index(rowCount() - 1, col));
}

void TStringGrid::setFitsColumns(bool on) { m_fit->setEnabled(on); }

QString TStringGrid::cell(int col, int row) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void TStringGrid::setCell(int col, int row, const QString& text)
{
    // Positions outside the grid are ignored. An empty text still creates an item, which copyFrom
    // and toGrid avoid by passing only non-empty texts.
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return;
    itemAt(col, row)->setText(text);
}

int TStringGrid::defaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void TStringGrid::setDefaultRowHeight(int h) { verticalHeader()->setDefaultSectionSize(h); }

Qt::Alignment TStringGrid::colAlignment(int col) const
{
    return col >= 0 && col < m_colAlign.size() ? m_colAlign[col] : Qt::AlignLeft;
}

void TStringGrid::setColAlignment(int col, Qt::Alignment a)
{
    if (col < 0) return;
    // Columns skipped over become left-aligned: setting column 3 when only column 0 has an entry
    // adds left for 1 and 2.
    if (m_colAlign.size() <= col) m_colAlign.resize(col + 1, Qt::AlignLeft);
    m_colAlign[col] = a;
    for (int r = m_fixedRows; r < rowCount(); ++r)
        if (QTableWidgetItem* it = item(r, col)) it->setTextAlignment(a | Qt::AlignVCenter);
}

void TStringGrid::clearRow(int row)
{
    for (int c = 0; c < columnCount(); ++c)
        if (QTableWidgetItem* it = item(row, c)) it->setText(QString());
}

void TStringGrid::clearCells()
{
    for (int r = m_fixedRows; r < rowCount(); ++r) clearRow(r);
    fitColumns();
}

// Fixed counts and alignments are assigned directly, without restyle: the grid has just been
// cleared, so itemAt styles each cell from them as it is written. Title rows and the editable
// setting stay this grid's own.
void TStringGrid::copyFrom(const TStringGrid& other)
{
    clear();
    setColumnCount(other.colCount());
    setRowCount(other.rowCount());
    m_fixedRows = other.m_fixedRows;
    m_panes->setRows(m_fixedRows);
    m_fixedCols = other.m_fixedCols;
    m_colAlign = other.m_colAlign;
    setFont(other.font());
    setDefaultRowHeight(other.defaultRowHeight());
    m_fit->clearNeeds();
    for (int c = 0; c < other.colCount(); ++c) {
        // Set before the cells are written, so that measure classes each text correctly as it
        // arrives.
        m_fit->setFigure(c, other.isFigureColumn(c));
        setColumnWidth(c, other.colWidth(c));
    }
    for (int r = 0; r < other.rowCount(); ++r)
        for (int c = 0; c < other.colCount(); ++c) {
            const QString t = other.cell(c, r);
            if (!t.isEmpty()) setCell(c, r, t);
        }
}

void TStringGrid::setEditable(bool on)
{
    m_editable = on;
    setEditTriggers(
        on ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed)
           : QAbstractItemView::NoEditTriggers);
    // Edit triggers alone are not enough: each item also needs its editable flag, which itemAt
    // sets from m_editable.
    restyle();
}

// Rebuilds the row's items under the current settings, keeping only their text; anything else set
// on an item is dropped. The text is copied before the item is deleted, and cells without an item
// stay without one.
void TStringGrid::styleRow(int row)
{
    for (int c = 0; c < columnCount(); ++c) {
        QTableWidgetItem* it = item(row, c);
        if (!it) continue;
        const QString text = it->text();
        delete takeItem(row, c);
        setCell(c, row, text);
    }
}

void TStringGrid::restyle()
{
    for (int r = 0; r < rowCount(); ++r) styleRow(r);
}

ReportTable fromGrid(const TStringGrid& grid)
{
    const int cols = grid.colCount();
    const int rows = grid.rowCount();
    ReportTable t;
    t.setColCount(cols);
    t.setRowCount(rows);
    // The grid's count starts at 1 even with no rows, hence the limit to the rows present.
    t.setFixedRows(qMin(grid.fixedRows(), rows));
    t.setRowNameColumns(grid.frozenCols()); // the names kept in view on screen lead every printed strip
    setTableFont(t, grid.font());
    t.setDefaultRowHeight(grid.defaultRowHeight());
    for (int c = 0; c < cols; ++c) {
        t.setColWidth(c, grid.isColumnHidden(c) ? 0 : grid.colWidth(c));
        const Qt::Alignment a = grid.colAlignment(c) & Qt::AlignHorizontal_Mask;
        if (a && a != Qt::AlignLeft) t.setColAlignment(c, a);
    }
    for (int r = 0; r < rows; ++r) {
        // Hidden rows report height 0 and are left, like default ones, to the table's default
        // height.
        if (grid.rowHeight(r) > 0 && grid.rowHeight(r) != grid.defaultRowHeight()) t.setRowHeight(r, grid.rowHeight(r));
        for (int c = 0; c < cols; ++c) t.setCell(c, r, grid.cell(c, r));
    }
    return t;
}

void toGrid(const ReportTable& table, TStringGrid& grid)
{
    // No row is a caption while the cells are filled in. The closing setFixedRows rebuilds the
    // items, which styles the captions and has their texts measured as titles.
    grid.setFixedRows(0);
    grid.clear();
    grid.setColCount(table.colCount());
    grid.setRowCount(table.rowCount());
    for (int c = 0; c < table.colCount(); ++c) {
        grid.setFigureColumn(c, table.isAmount(c) || table.isDate(c));
        grid.setColWidth(c, table.colWidth(c));
    }
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.colCount(); ++c) {
            const QString text = table.cell(c, r);
            if (!text.isEmpty()) grid.setCell(c, r, text);
        }
    grid.setFixedRows(table.fixedRows());
}

int TStringGrid::selectionTopRow() const
{
    int top = -1;
    // The ranges come in no promised order, so the smallest top row is sought: ranges starting at
    // 7 and 3 give 3.
    for (const QTableWidgetSelectionRange& r : selectedRanges())
        if (top < 0 || r.topRow() < top) top = r.topRow();
    return top;
}

void TStringGrid::selectWholeRow(int row, int col)
{
    clearSelection();
    if (row < 0 || row >= rowCount()) return;
    // The current cell is set first because setting it replaces the selection with that one cell;
    // the range then extends it to the whole row.
    setCurrent(col, row);
    setRangeSelected(QTableWidgetSelectionRange(row, 0, row, colCount() - 1), true);
}
