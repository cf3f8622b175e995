#pragma once
// Per-account totals of the voucher lines by day, kept by the file itself: triggers on
// Voucher and GeneralLedger move them in the same statement as the change of a line (delete, new
// amount or account, another header) or of a header's date (a move, an exchange, a deletion with its
// lines), whatever road the change takes. New lines are added by the store's insert of Voucher records
// (linesInserted, in the insert's transaction), the one road lines are inserted by: a trigger run for
// every inserted line cost a save's lines a third of their work. A file opened without them (older
// files, a damaged set, an older set with an insert trigger) gets them built from the lines in the
// open's own transaction; a read-only file without them goes on without (readers then sum the lines).
//
// Amounts are kept as whole units of 1/10,000 (the ledger shows at most two decimals; each line is
// rounded once), so totals are exact whatever order they were added in (up to 2^53 units, beyond
// which a figure shows as "NAN" anyway), and a range summed from totals equals the range summed from
// its lines unit for unit. Readers add them with total(), which never stops on an overflow.
//
//   LedgerDayTotal(day, accCat, units)     day: the stamp rounded down to whole days (local days since
//                                          1899-12-30; a day before it is negative)
//
// Keyed by day, then account: a save (its lines share a day) moves totals on one page, and a period is
// one range of a table far smaller than the lines. (Month totals beside them cost every save a second
// set of writes for reads that stay fast without them; keyed by account first, a save wrote a page per
// account.)

#include <QtGlobal>
#include <vector>

class dbDatabase;

namespace ledgerTotals {

inline constexpr double unitsPerAmount = 1e4;
// The SQL expression that turns an amount column into units.
inline constexpr const char* unitsOf = "CAST(round(%1 * 10000.0) AS INTEGER)";

// The day of a stamp.
qint64 dayOf(double stamp);

// Whether the file holds the tables and their triggers.
bool present(dbDatabase& database);
// Creates what is missing and fills the totals from the lines (inside the caller's transaction).
// Nothing on a read-only file.
void ensure(dbDatabase& database);
// Drops and rebuilds the totals from the lines.
void rebuild(dbDatabase& database);
// Adds lines (Voucher records) the store has just inserted to their days' totals.
void linesInserted(dbDatabase& database, const std::vector<const void*>& lines);

} // namespace ledgerTotals
