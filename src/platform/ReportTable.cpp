/*
 * Keeps a report's cells in one flat array, row after row, and may be followed by a row source
 * whose rows are fetched when read. The held rows come first and the source's rows continue their
 * numbering. Changes that need the source's rows in the array, such as writing one of them,
 * appending a row or changing the number of columns, first copy them in through formatRows(). Bold
 * rows, cell alignments and row heights are stored apart, for just the rows or cells that have
 * them. shareColumnRoom() stands alone and divides a width among columns.
 */
#include "platform/ReportTable.h"

#include <QRegularExpression>

#include <algorithm>

ReportTable::ReportTable(const QVector<int>& widths)
{
    // The columns must exist before their widths can be written.
    setColCount(int(widths.size()));
    for (int c = 0; c < widths.size(); ++c) m_cols[c].width = widths[c];
}

void ReportTable::setColCount(int n)
{
    n = qMax(0, n);
    // The source's rows are copied in while the old column count still holds, so they are carried
    // over like the held ones.
    if (n != colCount()) formatRows();
    const int old = colCount();
    if (n == old) return;
    if (m_rows > 0) {
        // A cell lies at row * columns + column, so a new column count moves nearly all of them:
        // from 3 to 4 columns, cell (column 2, row 1) goes from place 5 to 6. The widening to
        // qsizetype comes before the multiplication, which could overflow an int.
        QVector<QString> cells(qsizetype(m_rows) * n);
        const int keep = qMin(old, n);
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < keep; ++c) cells[qsizetype(r) * n + c] = std::move(m_cells[qsizetype(r) * old + c]);
        m_cells = std::move(cells);
    }
    m_cols.resize(n);
}

void ReportTable::setColWidth(int col, int widthPx)
{
    if (col >= 0 && col < colCount()) m_cols[col].width = qMax(0, widthPx);
}

QVector<int> ReportTable::colWidths() const
{
    QVector<int> out;
    out.reserve(colCount());
    for (const Column& c : m_cols) out.append(c.width);
    return out;
}

int ReportTable::totalWidth() const
{
    int w = 0;
    for (const Column& c : m_cols) w += c.width;
    return w;
}

void ReportTable::setAmount(int col, bool amount)
{
    if (col >= 0 && col < colCount()) m_cols[col].amount = amount;
}

void ReportTable::setDate(int col, bool date)
{
    if (col >= 0 && col < colCount()) m_cols[col].date = date;
}

void ReportTable::setLastTextCol(int lastTextCol)
{
    // Overwrites the mark of each column: with 4 columns and lastTextCol 1, columns 2 and 3 become
    // amounts. A negative value clears all marks.
    for (int c = 0; c < colCount(); ++c) m_cols[c].amount = lastTextCol >= 0 && c > lastTextCol;
}

void ReportTable::setRowCount(int n)
{
    // Cutting within the held rows makes the source needless. Growing past them brings its rows in
    // first: with 5 held and 10 in the source, setRowCount(8) takes in all 15 and then keeps the
    // first 8.
    if (n <= m_rows)
        m_source.reset();
    else
        formatRows();
    // A group whose heading goes goes with it.
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                  [n](const QPair<int, int>& g) { return g.first >= n; }),
                   m_groups.end());
    m_rows = qMax(0, n);
    m_cells.resize(qsizetype(m_rows) * colCount());
}

void ReportTable::setRowSource(std::shared_ptr<const ReportRowSource> source) { m_source = std::move(source); }

void ReportTable::formatRows()
{
    if (!m_source) return;
    // The source is taken out of the member first, because setRowCount() below calls formatRows()
    // again and must find none there.
    const auto source = std::move(m_source);
    m_source.reset();
    const int held = m_rows;
    const int n = source->rowCount();
    setRowCount(held + n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < colCount(); ++c) m_cells[qsizetype(held + r) * colCount() + c] = source->cell(c, r);
}

int ReportTable::appendRow(const QStringList& cells)
{
    // Brings the source's rows in first, so that the new row lands after them. Surplus texts are
    // dropped and missing ones leave empty cells.
    formatRows();
    const int r = m_rows;
    setRowCount(r + 1);
    const int n = qMin(int(cells.size()), colCount());
    for (int c = 0; c < n; ++c) m_cells[qsizetype(r) * colCount() + c] = cells[c];
    return r;
}

QString ReportTable::cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= colCount()) return {};
    // With 3 held rows, row 5 is the source's row 2. Reading does not store the text, so each call
    // asks the source again.
    if (row >= m_rows)
        return m_source && row - m_rows < m_source->rowCount() ? m_source->cell(col, row - m_rows) : QString();
    return m_cells[qsizetype(row) * colCount() + col];
}

void ReportTable::setCell(int col, int row, const QString& text)
{
    // Source rows cannot be changed in place, so writing to one makes all of them held; a row
    // still outside after that is ignored.
    if (row >= m_rows) formatRows();
    if (col < 0 || row < 0 || col >= colCount() || row >= m_rows) return;
    m_cells[qsizetype(row) * colCount() + col] = text;
}

QStringList ReportTable::row(int r) const
{
    QStringList out;
    if (r < 0 || r >= rowCount()) return out;
    out.reserve(colCount());
    for (int c = 0; c < colCount(); ++c) out.append(cell(c, r));
    return out;
}

void ReportTable::setBold(int row, bool bold)
{
    // Only bold rows have an entry. Storing false instead would make two tables that look alike
    // differ in operator==.
    if (bold)
        m_bold.insert(row, true);
    else
        m_bold.remove(row);
}

void ReportTable::addRowGroup(int head, int last)
{
    // A group needs at least one row below its heading. The list stays sorted by heading, which
    // the binary search in groupHeadOf() depends on.
    if (head < 0 || last <= head) return;
    const auto at = std::lower_bound(m_groups.begin(), m_groups.end(), head,
                                     [](const QPair<int, int>& g, int h) { return g.first < h; });
    m_groups.insert(at, {head, last});
}

int ReportTable::groupHeadOf(int row) const
{
    // The last group whose heading lies at or above the row.
    const auto after = std::upper_bound(m_groups.begin(), m_groups.end(), row,
                                        [](int r, const QPair<int, int>& g) { return r < g.first; });
    if (after == m_groups.begin()) return -1;
    const QPair<int, int>& g = *(after - 1);
    // With groups 2-5 and 8-9, row 4 gives 2, while row 6 lies past the end of the nearest group
    // and gives -1. Only that nearest group is asked, so groups must not overlap.
    return row <= g.second ? g.first : -1;
}

// The cell's own alignment wins, then the column's, then right for amounts, and left for the rest.
// A column alignment of 0 counts as not set.
Qt::Alignment ReportTable::alignment(int col, int row) const
{
    const auto own = m_cellAlign.constFind(key(col, row));
    if (own != m_cellAlign.constEnd()) return own.value();
    if (col >= 0 && col < colCount()) {
        if (m_cols[col].align) return m_cols[col].align;
        if (m_cols[col].amount) return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

void ReportTable::setColAlignment(int col, Qt::Alignment horizontal)
{
    if (col >= 0 && col < colCount()) m_cols[col].align = horizontal & Qt::AlignHorizontal_Mask;
}

void ReportTable::setCellAlignment(int col, int row, Qt::Alignment horizontal)
{
    m_cellAlign.insert(key(col, row), horizontal & Qt::AlignHorizontal_Mask);
}

void ReportTable::setRowHeight(int row, int heightPx)
{
    // The height is at least 1 pixel, so no row can vanish or count backwards.
    if (row >= 0) m_rowHeights.insert(row, qMax(1, heightPx));
}

void ReportTable::setFont(const QString& family, double px)
{
    m_fontFamily = family;
    m_fontPx = px;
}

bool ReportTable::operator==(const ReportTable& o) const
{
    auto sameCols = [&] {
        for (int c = 0; c < colCount(); ++c)
            if (m_cols[c].width != o.m_cols[c].width || m_cols[c].amount != o.m_cols[c].amount ||
                m_cols[c].date != o.m_cols[c].date || m_cols[c].align != o.m_cols[c].align)
                return false;
        return true;
    };
    auto sameCells = [&] {
        // With a source on either side the texts are compared one by one, so a table equals
        // another that already holds the same rows.
        if (!m_source && !o.m_source) return m_cells == o.m_cells;
        for (int r = 0; r < rowCount(); ++r)
            for (int c = 0; c < colCount(); ++c)
                if (cell(c, r) != o.cell(c, r)) return false;
        return true;
    };
    // The order matters: sameCols() indexes the other table's columns and is reached only once the
    // counts agree, and the costly comparison of cells waits for equal row counts.
    return colCount() == o.colCount() && sameCols() && rowCount() == o.rowCount() && sameCells() &&
           fixedRows() == o.fixedRows() && rowNameColumns() == o.rowNameColumns() && m_bold == o.m_bold &&
           m_groups == o.m_groups &&
           m_cellAlign == o.m_cellAlign && m_rowHeights == o.m_rowHeights &&
           m_defaultRowHeight == o.m_defaultRowHeight && m_fontFamily == o.m_fontFamily && m_fontPx == o.m_fontPx;
}

// Accepts a date with an optional time, or a number with an optional sign, parentheses, commas and
// a closing percent sign: "-1,234.50", "(1,234)" and "12%" pass. "1.2,3" fails because a comma may
// not follow the point, and "-" fails for want of a digit. The places of the commas are not
// checked.
bool ReportTable::isFigureText(const QString& text)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2}( \\d{1,2}:\\d{2}(:\\d{2})?)?$"));
    if (date.match(text).hasMatch()) return true;
    int i = 0;
    const int n = int(text.size()) - (text.endsWith(QLatin1Char('%')) ? 1 : 0);
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
    const bool parenthesis = i < n && text[i] == QLatin1Char('(');
    if (parenthesis) ++i;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        // isDigit() also accepts digits of other scripts; the limit of 128 leaves 0 to 9.
        if (c.isDigit() && c.unicode() < 128)
            digits = true;
        else if (c == QLatin1Char(',') && !point)
            continue;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    if (parenthesis) {
        if (i >= n || text[i] != QLatin1Char(')')) return false;
        ++i;
    }
    return digits && i == n;
}

// Finds one common level and gives each column that width, held within its own bounds. With lower
// bounds of 10 each, upper bounds 20, 50 and 100 and a room of 111, level 45 takes 110, and the
// pixel left makes the widths 20, 46 and 45. Both lists must have the same length, and no lower
// bound may exceed its upper one.
QVector<int> shareColumnRoom(const QVector<int>& lo, const QVector<int>& hi, int room)
{
    // The sum does not fall as the level rises, which is what lets the loop below search by
    // halving.
    auto total = [&](int level) {
        long long sum = 0;
        for (int i = 0; i < lo.size(); ++i) sum += qBound(lo[i], level, hi[i]);
        return sum;
    };
    int low = 0, high = 0;
    for (int h : hi) high = qMax(high, h);
    // The highest level whose widths fit the room.
    while (low < high) {
        // Rounded up, since with high just one above low a mid rounded down would equal low and
        // the loop would not end.
        const int mid = low + (high - low + 1) / 2;
        if (total(mid) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    QVector<int> widths(lo.size());
    // Negative when even the lower bounds exceed the room; the columns then get those bounds and
    // overrun it.
    long long left = room - total(low);
    for (int i = 0; i < lo.size(); ++i) {
        widths[i] = qBound(lo[i], low, hi[i]);
        // The pixels left over go one each to the columns still short of their bound.
        if (left > 0 && widths[i] < hi[i] && widths[i] == low) {
            // Columns resting on a lower bound above the level get nothing extra. One pixel each
            // is enough, because raising all the columns at the level by one would already exceed
            // the room.
            ++widths[i];
            --left;
        }
    }
    return widths;
}
