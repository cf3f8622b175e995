#pragma once
// The parts of a grid that stay in view while the rest of it scrolls, as a spreadsheet's frozen panes:
// the leading rows (a string grid's caption rows) while the rows below them scroll, and the leading
// columns that name a row (its date and number, code and account, party) while the columns beside them
// scroll sideways. Each pane is a second view of the grid's model lying over the grid, shown only while
// the grid is scrolled that way, so an unscrolled grid shows its own cells: the same widths as shown, row
// heights, font and delegate (figures whole or "###", texts elided with their whole text as tooltip). The
// columns' pane shares the grid's selection, and the grid takes its clicks, double clicks and drags as its
// own on the cell clicked (and the focus): one grid, so a shift-click extends the selection from the row
// last clicked wherever either click was, as do the shift and arrow keys. A wheel over a pane scrolls the grid. The grid keeps the cell it scrolls to
// out from under the panes, so keys reach every cell in sight; a move to a frozen column (a click on a name,
// a key up or down along them) scrolls nothing sideways, Home (and Ctrl+Home) brings the first columns back
// beside them. The panes only show: a grid
// whose cells are edited in place freezes no columns.
//
// Beside the frozen columns only whole columns are shown: however the grid is scrolled sideways (keys,
// wheel, scroll bar, a resize, a column widened), it comes to rest with a column right beside them, never
// one half under them (a right-aligned figure would show only its last digits, a smaller number). The
// scroll bar's steps, pages and drags move by whole columns, and its end lies where the last column is
// whole in view.
//
// Both grids (TStringGrid, TReportGrid) own one; the widths set, stored and printed are the grid's.

#include <QObject>
#include <functional>

class QModelIndex;
class QMouseEvent;
class QRect;
class QTableView;

class FrozenPanes : public QObject {
    Q_OBJECT
public:
    explicit FrozenPanes(QTableView* grid);
    // The grid a pane lies over; none for any other widget.
    static QTableView* gridOf(const QObject* pane);

    int rows() const { return m_rows; }
    void setRows(int n);
    int columns() const { return m_columns; }
    // Freezing columns scrolls the grid sideways by the pixel, each place one where a column lies right
    // beside them.
    void setColumns(int n);

    // The height of the frozen rows and the width of the frozen columns as the grid shows them.
    int rowsHeight() const;
    int columnsWidth() const;

    // The grid scrolls to show `index`, `scroll` being the view's own scrolling to it: see the top.
    void scrollTo(const QModelIndex& index, const std::function<void()>& scroll);

    // Lays the panes over the grid as it stands now.
    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the grid scrolls sideways by whole columns beside the frozen ones (some columns frozen,
    // room beside them).
    bool wholeColumns() const;
    // The scroll places with a column right beside the frozen ones, ascending (0 the first).
    QList<int> columnPlaces() const;
    // The scroll bar moved by the user (`action`, its position not yet taken): on to a column place.
    void stepAcross(int action);
    QTableView* makePane(const char* name, bool selects);
    // A click, double click or drag on the frozen columns' pane, given to the grid at the same cell: what
    // it selects, from where a shift-click extends (the row last clicked in either), and what it means.
    void passToGrid(QMouseEvent* event);
    void place(QTableView* pane, const QRect& area, int rows, int columns, bool captions);

    QTableView* m_grid;
    int m_rows = 0;
    int m_columns = 0;
    QTableView* m_rowsPane = nullptr;    // the leading rows, across
    QTableView* m_columnsPane = nullptr; // the leading columns, down
    QTableView* m_corner = nullptr;      // where both meet
};
