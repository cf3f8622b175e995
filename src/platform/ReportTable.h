#pragma once
// The table every report, print and export hands over: cells of text addressed (column, row),
// column widths in screen pixels of 96 per inch, caption rows at the top ("fixed" rows, which
// head every printed page), amount columns (right-aligned, written as numbers in a workbook), date
// columns (written as dates in a workbook), alignments of whole columns or single cells, bold rows,
// the leading columns that name a row (repeated on every page of a print wider than the paper), the
// groups of rows led by a heading row (repeated at the top of a page that starts inside the group), and
// the font the table is shown in.
// It knows nothing of widgets: rules build it, and the page layouts, the exports and the screens'
// table model read it. Cells are held row after row in one block, so a table of a million lines
// costs its texts and little more. A table may also end in rows that a ReportRowSource formats only
// when they are read (a list of a million lines then opens at once: the screen's model reads just
// the rows in sight); changing a cell or adding a row formats them all first.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// Rows kept as their numbers and formatted on reading; shared, never changed once handed over.
class ReportRowSource {
public:
    virtual ~ReportRowSource() = default;
    virtual int rowCount() const = 0;
    // The text of one cell, `row` counted from the source's first row.
    virtual QString cell(int col, int row) const = 0;
    // A figure at least as wide as every figure of the column, known without reading the rows (a grid
    // sizes its columns by it); empty for none.
    virtual QString widestFigure(int col) const
    {
        Q_UNUSED(col);
        return {};
    }
};

// Column widths between `lo` and `hi` that share `room`: the widest are held back (or the narrowest
// widened) first, each by as much as the others, never past its bounds. Where the bounds leave no
// choice, they hold. The grids share a view's width so, and the pages the paper's.
QVector<int> shareColumnRoom(const QVector<int>& lo, const QVector<int>& hi, int room);

class ReportTable {
public:
    ReportTable() = default;
    // A table with columns of these widths and no rows.
    explicit ReportTable(const QVector<int>& widths);

    int colCount() const { return int(m_cols.size()); }
    int rowCount() const { return m_rows + sourceRows(); }
    bool isEmpty() const { return rowCount() == 0; }

    // Columns. Changing the count keeps every cell of the columns that stay; new columns are
    // 64 px wide text columns.
    void setColCount(int n);
    int colWidth(int col) const { return col >= 0 && col < colCount() ? m_cols[col].width : 0; }
    void setColWidth(int col, int widthPx);
    QVector<int> colWidths() const;
    int totalWidth() const;
    // Amount columns: their body cells are right-aligned, and a workbook gets them as numbers.
    bool isAmount(int col) const { return col >= 0 && col < colCount() && m_cols[col].amount; }
    void setAmount(int col, bool amount = true);
    // The columns after `lastTextCol` become amount columns and those up to it text; -1 makes
    // every column text.
    void setLastTextCol(int lastTextCol);
    // Date columns: a workbook gets their body cells ("yyyy/MM/dd", with a time of day or not) as dates.
    bool isDate(int col) const { return col >= 0 && col < colCount() && m_cols[col].date; }
    void setDate(int col, bool date = true);

    // Rows. Shrinking to the rows held drops the source's rows unformatted.
    void setRowCount(int n);
    // The source's rows follow the rows held (replacing an earlier source).
    void setRowSource(std::shared_ptr<const ReportRowSource> source);
    bool hasRowSource() const { return m_source != nullptr; }
    // The rows held (the source's rows follow them), and the source's widest figure of a column.
    int heldRowCount() const { return m_rows; }
    QString widestSourceFigure(int col) const { return m_source ? m_source->widestFigure(col) : QString(); }
    // Formats the source's rows into held cells (for readers that pass over every cell more than once).
    void formatRows();
    // Appends a row; cells past the column count are dropped, missing ones are empty.
    int appendRow(const QStringList& cells);
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    QStringList row(int r) const;
    // The first `n` rows are caption rows (at most the row count when read).
    int fixedRows() const { return qMin(m_fixedRows, rowCount()); }
    void setFixedRows(int n) { m_fixedRows = qMax(0, n); }
    // The first `n` columns name a row (an account's code and name, a line's date and number): a print
    // wider than the paper repeats them beside the figures on every page (at most the column count
    // when read). The report that builds the table says how many; none unless it does.
    int rowNameColumns() const { return qMin(m_rowNameCols, colCount()); }
    void setRowNameColumns(int n) { m_rowNameCols = qMax(0, n); }
    bool isBold(int row) const { return m_bold.contains(row); }
    void setBold(int row, bool bold = true);
    // Groups of rows led by a heading row (an account's heading over its lines and totals), rows `head`
    // to `last`: a printed page that starts inside a group, below its heading, repeats the heading
    // first, so every page of a group's rows says whose they are. Groups do not overlap.
    void addRowGroup(int head, int last);
    // The heading row of the group that holds `row` (the heading itself too); -1 where none does.
    int groupHeadOf(int row) const;

    // Horizontal alignment: a cell's own, else its column's own, else right for amount columns
    // (their captions too, above the figures) and left for text columns.
    Qt::Alignment alignment(int col, int row) const;
    void setColAlignment(int col, Qt::Alignment horizontal);
    void setCellAlignment(int col, int row, Qt::Alignment horizontal);

    // Row heights in pixels: every row the default unless given its own.
    int rowHeight(int row) const { return m_rowHeights.value(row, m_defaultRowHeight); }
    void setRowHeight(int row, int heightPx);
    int defaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(int heightPx) { m_defaultRowHeight = qMax(1, heightPx); }

    // The font the table is shown and printed in: a family as the screens name it and a size in
    // pixels; an empty family leaves the choice to the layout.
    QString fontFamily() const { return m_fontFamily; }
    double fontPx() const { return m_fontPx; }
    void setFont(const QString& family, double px);

    bool operator==(const ReportTable& other) const;

    // A figure as the grids and the pages show one: a number (digits with thousands separators, a
    // decimal point, a sign or parentheses), a percentage (a number and "%"), a date (yyyy/MM/dd, with a
    // time of day or not). A figure is never cut or broken over lines; a text may be.
    static bool isFigureText(const QString& text);

private:
    struct Column {
        int width = 64;
        bool amount = false;
        bool date = false;
        Qt::Alignment align; // none: by kind
    };
    static qint64 key(int col, int row) { return (qint64(row) << 20) | qint64(col); }
    int sourceRows() const { return m_source ? m_source->rowCount() : 0; }

    QVector<Column> m_cols;
    QVector<QString> m_cells;                        // row after row, colCount() cells each
    int m_rows = 0;                                  // rows held
    std::shared_ptr<const ReportRowSource> m_source; // rows after them
    int m_fixedRows = 0;
    int m_rowNameCols = 0;
    QHash<int, bool> m_bold;
    QVector<QPair<int, int>> m_groups; // (head, last), by head
    QHash<qint64, Qt::Alignment> m_cellAlign;
    QHash<int, int> m_rowHeights;
    int m_defaultRowHeight = 24;
    QString m_fontFamily;
    double m_fontPx = 0;
};
