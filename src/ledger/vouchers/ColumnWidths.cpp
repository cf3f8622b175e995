/*
 * Keeps a grid's column widths as ColumnWidth rows, one per column of a type. Loading lays the
 * stored rows over the caller's defaults and can create them; storing only updates rows already
 * there, so a type whose rows were never created keeps nothing. On closing, the widths are read
 * from the grid, written to the rows and committed in one go.
 */
#include "ledger/vouchers/ColumnWidths.h"

#include "platform/ColumnFit.h"
#include "platform/StringGrid.h"
#include "shell/TSForm.h"
#include "store/Store.h"

QVector<int> loadColumnWidths(int type, QVector<int> widths, bool createMissing)
{
    dbQuery q;
    q = "type=", int1(type);
    dbCursor<ColumnWidth> cursor;
    if (cursor.select(q) > 0) {
        do {
            const int col = cursor->col;
            if (col >= 0 && col < widths.size()) widths[col] = cursor->width;
        } while (cursor.next());
    } else if (createMissing && !db.isReadOnly()) { // a read-only company shows the defaults
        for (int c = 0; c < widths.size(); ++c) {
            ColumnWidth w;
            w.type = int1(type);
            w.col = int1(c);
            w.width = int2(widths[c]);
            insert(w);
        }
    }
    return widths;
}

void storeColumnWidths(int type, const QVector<int>& widths)
{
    dbQuery q;
    q = "type=", int1(type);
    dbCursor<ColumnWidth> cursor(dbCursorForUpdate);
    if (cursor.select(q) == 0) return;
    do {
        const int col = cursor->col;
        if (col >= 0 && col < widths.size()) {
            // int2 ends at 32767, so a width of 40000 is stored as 32767 and a negative one as 0
            // instead of wrapping.
            cursor->width = int2(qBound(0, widths[col], 32767));
            cursor.update();
        }
    } while (cursor.next());
}

QVector<int> gridColumnWidths(const QTableView& grid)
{
    QVector<int> widths;
    const int columns = grid.model() ? grid.model()->columnCount() : 0;
    const ColumnFit* fit = ColumnFit::of(&grid);
    for (int c = 0; c < columns; ++c)
        widths << (fit && !grid.isColumnHidden(c) ? fit->setWidth(c) : grid.columnWidth(c));
    return widths;
}

void commitColumnWidths(int type, const QTableView& grid)
{
    storeColumnWidths(type, gridColumnWidths(grid));
    db.commit();
}

void storeWidthsOnClose(TSForm* screen, int type, const QTableView& grid, std::function<void()> closing)
{
    // The connection fires once, so a second finished signal stores nothing. The grid is held by
    // reference and has to live until the screen has finished.
    QObject::connect(
        screen, &QDialog::finished, screen,
        [screen, type, &grid, closing = std::move(closing)] {
            screen->guard([&] {
                if (closing) closing();
                commitColumnWidths(type, grid);
            });
        },
        Qt::SingleShotConnection);
}
