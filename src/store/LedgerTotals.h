#pragma once
// Per-account totals of the voucher lines by day, kept by the file itself: triggers on Voucher and
// GeneralLedger move them in the same statement as the change of a line (new, deleted, new amount or
// account, another header) or of a header (new, deleted, another date or number), whoever writes the file
// (this program, the sqlite3 command line, another version of the program).
//
// The totals carry their version in their names (the table's and every trigger's). A file is rebuilt on
// opening (in the open's own transaction) unless it holds exactly the current set, each statement as this
// version writes it, and nothing of another version: a file without totals, with a trigger dropped or
// changed, or with an older version's set gets them built from its lines. An older program that opens
// the file builds its own set beside the current one, in a table of its own name, so while it has the
// file both stay right (the current triggers see its writes too). A read-only file without them goes on
// without (readers then sum the lines).
//
// Amounts are kept as whole units of 1/10,000 (the ledger shows at most two decimals; each line is
// rounded once), so totals are exact whatever order they were added in (up to 2^53 units, beyond
// which a figure shows as "NAN" anyway), and a range summed from totals equals the range summed from
// its lines unit for unit. Readers add them with total(), which never stops on an overflow.
//
//   LedgerDayTotal5(day, accCat, units)    day: the stamp rounded down to whole days (local days since
//                                          1899-12-30; a day before it is negative)
//
// Keyed by day, then account, without a rowid: a save (its lines share a day) moves totals on one page of
// one b-tree, and a period is one range of a table far smaller than the lines. (Month totals beside them
// cost every save a second set of writes for reads that stay fast without them; keyed by account first, a
// save wrote a page per account.)

#include <QtGlobal>
#include <functional>

class dbDatabase;

namespace ledgerTotals {

inline constexpr double unitsPerAmount = 1e4;
// The SQL expression that turns an amount column into units.
inline constexpr const char* unitsOf = "CAST(round(%1 * 10000.0) AS INTEGER)";

// The day of a stamp.
qint64 dayOf(double stamp);

// The version of the totals: a file with another version's gets them rebuilt.
inline constexpr int version = 5;
// The table of day totals, its name carrying the version.
inline constexpr const char* dayTable = "LedgerDayTotal5";

// Whether the file holds the table and the triggers of the current version.
bool present(dbDatabase& database);
// Whether it holds exactly them, each as this version writes it, and no totals of another version.
bool current(dbDatabase& database);
// Rebuilds the totals unless they are current (inside the caller's transaction). Nothing on a read-only
// file.
void ensure(dbDatabase& database);
// Drops every set of totals the file holds and builds the current one from the lines.
void rebuild(dbDatabase& database);
// Runs `change`, set-wise writes over many lines (the ledger emptied), without the triggers' work per row:
// every set of totals is dropped before it and the current one built from the lines after it, as rebuild
// does, in the caller's transaction: a failure the caller rolls back leaves the totals and their triggers
// as they were.
void rebuildAround(dbDatabase& database, const std::function<void()>& change);

} // namespace ledgerTotals
