#pragma once
// A string grid in the manner of the classic desktop grids every screen of the program is built on:
// cells addressed (column, row), rows counted from 0 with the first `fixedRows` rows acting as the
// caption rows (bold, not editable), column widths in pixels, a current cell. The columns widen to
// their titles and a figure column to its figures (ColumnFit); a column's width set is its width
// stored.
// It stands for both the screens' wide-text grids and the report/export grids.

#include <QTableWidget>
#include <array>
#include <vector>

#include "platform/ReportTable.h"

class ColumnFit;
class FrozenPanes;

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    int colCount() const { return columnCount(); }
    void setColCount(int n) { setColumnCount(n); }
    // rowCount()/setRowCount() are QTableWidget's own.

    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int n);
    // The rows that hold the columns' titles (at least the fixed rows): their columns widen to them.
    void setTitleRows(int n);
    void setFixedCols(int n);

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);

    // The width set for a column (0 while hidden): what the grid widens from, what a screen stores and
    // prints; columnWidth() is the width shown.
    int colWidth(int col) const;
    void setColWidth(int col, int width) { setColumnWidth(col, width); }
    // Figure columns (amounts, percentages, dates): widened to their widest figure, "###" only where
    // narrowed by hand.
    bool isFigureColumn(int col) const;
    void setFigureColumn(int col, bool figure = true);
    // Off: every column as wide as set (a screen whose widths are what it edits).
    void setFitsColumns(bool on);
    int defaultRowHeight() const;
    void setDefaultRowHeight(int h);

    // Alignment of a whole column's non-fixed cells (left by default).
    Qt::Alignment colAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment a);

    // The current cell.
    int col() const { return currentColumn(); }
    int row() const { return currentRow(); }
    void setCurrent(int col, int row) { setCurrentCell(row, col); }

    // The first row of the selection (-1 without one), and the whole row selected as the only
    // selection with `col` its current cell (nothing for a row that is not there).
    int selectionTopRow() const;
    void selectWholeRow(int row, int col = 0);
    // The selection's top row, else the current row.
    int selectedOrCurrentRow() const { return selectionTopRow() < 0 ? row() : selectionTopRow(); }

    // The texts of rows 1 on as rows of N columns; row 0 (the caption row) left empty.
    template <size_t N> std::vector<std::array<QString, N>> lineRows() const
    {
        std::vector<std::array<QString, N>> rows(size_t(qMax(1, rowCount())));
        for (int r = 1; r < rowCount(); ++r)
            for (size_t c = 0; c < N; ++c) rows[size_t(r)][c] = cell(int(c), r);
        return rows;
    }
    // Puts rows back from row 1 (row 0 is not read): the grid resized to them (to at least `minRows` when
    // it changes size), rows beyond them emptied, only the cells whose text changes written.
    template <size_t N> void setLineRows(const std::vector<std::array<QString, N>>& rows, int minRows = 0)
    {
        if (rowCount() != int(rows.size())) setRowCount(qMax(minRows, int(rows.size())));
        for (int r = 1; r < rowCount(); ++r)
            for (size_t c = 0; c < N; ++c) {
                const QString t = r < int(rows.size()) ? rows[size_t(r)][c] : QString();
                if (cell(int(c), r) != t) setCell(int(c), r, t);
            }
    }

    // Empties every cell of the row (fixed rows too when asked for).
    void clearRow(int row);
    // Empties every non-fixed cell and leaves the row count as it is.
    void clearCells();
    void insertRowAt(int row)
    {
        insertRow(row);
        styleRow(row);
    }

    // Copies sizes, fixed rows and columns, column widths, alignments and every cell of another grid.
    void copyFrom(const TStringGrid& other);

    // Whether cells of non-fixed rows may be edited in place by the user.
    void setEditable(bool on);

    // The leading columns that name a row (date and number, code and account, party): they keep their
    // width where the figures beside them do not fit the window anyway, and stay in view while the others
    // scroll sideways (FrozenPanes), as the caption rows stay while the rows below them scroll. A grid
    // whose cells are edited in place freezes none.
    int frozenCols() const;
    void setFrozenCols(int n);

    // Scrolls a cell into view below the caption rows and beside the frozen columns.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:

    QTableWidgetItem* itemAt(int col, int row);
    // The room the cells' texts need: titles and figures.
    void measure(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void fitColumns();
    void styleRow(int row);
    void restyle();

    int m_fixedRows = 1;
    int m_titleRows = 0;
    int m_fixedCols = 0;
    bool m_editable = false;
    QVector<Qt::Alignment> m_colAlign;
    ColumnFit* m_fit = nullptr;
    FrozenPanes* m_panes = nullptr;
};

// The edge between the screens' grids and the report table: a screen that hands its grid to a print
// or an export converts it here, once. The table gets the grid's cells, column widths (a hidden
// column 0 wide), fixed rows, row heights, font and the alignment of its right-aligned columns.
ReportTable fromGrid(const TStringGrid& grid);
// Shows a table in a grid: sizes, column widths, figure columns (amounts and dates), fixed rows and
// every cell.
void toGrid(const ReportTable& table, TStringGrid& grid);
