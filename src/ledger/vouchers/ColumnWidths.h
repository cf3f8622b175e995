#pragma once
// The stored column widths of the ledger's grids: one ColumnWidth row per column of a type (0 the
// voucher grid, 1 the voucher list, 11 and 12 the list's two printed layouts).

#include <QVector>
#include <functional>

class QTableView;
class TSForm;
class TStringGrid;

// The widths of `type`: each stored row sets its column; columns without a row keep `widths`.
// With createMissing and no row of the type at all, one row per column is inserted (not committed),
// unless the company is read-only.
QVector<int> loadColumnWidths(int type, QVector<int> widths, bool createMissing);
// Writes the widths back into the stored rows of `type` (rows of columns beyond `widths` are left).
void storeColumnWidths(int type, const QVector<int>& widths);
// The grid's column widths as set (by the screen or the user, not as widened to their figures), first
// column first.
QVector<int> gridColumnWidths(const QTableView& grid);
// Stores the grid's widths into the type's rows and commits them.
void commitColumnWidths(int type, const QTableView& grid);
// Does so once when the screen closes (its
// finished signal), inside the screen's guard; `closing` runs first.
void storeWidthsOnClose(TSForm* screen, int type, const QTableView& grid, std::function<void()> closing = {});
