#pragma once
// The one home of every balance of the ledger, without widgets. A period runs from strictly after
// `after` (a closing's stamp; none: from the first voucher) up to and including `upTo`, so a voucher
// stamped at a closing belongs to that closing and one stamped a millisecond later to the next period.
//
// Every sum is taken in one place (`sums`): whole months and whole days inside a range come from the
// totals the file keeps (store/LedgerTotals.h), the stamps of the range's first and last day from
// the lines themselves, all in whole units, so the same lines always give the same figure and a
// report costs what the number of accounts and periods costs, not the number of lines. Figures are
// rounded to the ledger's decimals. The figures at many stamps at once (`standingsAt`) add the same
// totals and lines, in whole units, in one pass, so each equals its figure asked alone.
//
// A balance as at T starts from the latest closing strictly before T, for the whole ledger as the
// closing itself does: the value the closing stored for the account (0 when it stored none, 0 for
// types 4 to 8), then every line stamped after that closing up to and including T. Dated at a
// closing's own stamp, a balance shows the figures before that closing.
// The opening at F is everything strictly before F, from the latest closing strictly before F.

#include <QDate>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "store/Store.h"

namespace lumora {

struct Closing;

// Per account (its oid): the signed sum of its lines in a period (debit positive).
using AccountSums = std::map<oid_t, double>;

class LedgerBalances {
public:
    // A range of stamps: after `low` (none: from the first voucher), `low` itself included when
    // lowIncluded, up to `high`, included when highIncluded.
    struct Range {
        std::optional<tavixTDateTime> low;
        bool lowIncluded = false;
        tavixTDateTime high;
        bool highIncluded = true;
    };
    // The sum of the lines in the range per account (one account when `account` is set); accounts
    // without lines are absent.
    static AccountSums sums(const Range& range, const dbReference<AccCat>& account = dbReference<AccCat>());

    // The sum of every account's lines in the period; accounts without lines are absent.
    static AccountSums periodSums(const std::optional<tavixTDateTime>& after, const tavixTDateTime& upTo);
    // Movements per account over [from, to], both stamps included.
    static AccountSums movements(const tavixTDateTime& from, const tavixTDateTime& to);
    // The period's result: the sum over the accounts of types above 3 (a profit is negative).
    static double periodResult(const std::optional<tavixTDateTime>& after, const tavixTDateTime& upTo);
    // The same over sums already read.
    static double resultOf(const AccountSums& sums);
    // The result since the latest closing strictly before the stamp, up to and including it.
    static double resultAt(const tavixTDateTime& stamp);

    // The account's balance at the stamp (signed, debit positive), as above.
    static double balanceAt(const dbReference<AccCat>& account, const tavixTDateTime& stamp);
    // Every account's balance at the stamp; accounts at 0 without a stored value may be absent.
    static AccountSums balancesAt(const tavixTDateTime& stamp);
    // Every account's balance (as balancesAt) and the result since the latest closing strictly before
    // the stamp (as resultAt), at each of the stamps (any order, one answer per stamp in their order).
    // The figures are carried forward from one stamp to the next in one pass over the kept day totals,
    // started afresh from each closing the stamps pass: a stamp's figures are the closing's values, the
    // lines of the closing's day after it, the whole days since and its own day less the lines after it.
    struct Standing {
        AccountSums balances;
        double result = 0;
    };
    static std::vector<Standing> standingsAt(const std::vector<tavixTDateTime>& stamps);
    // The account's opening at `from`: everything strictly before it.
    static AccountSums openingsBefore(const tavixTDateTime& from);
    static double openingBefore(const dbReference<AccCat>& account, const tavixTDateTime& from);

    // The closings a running balance over [from, to] passes: stamped at or after `from` and strictly
    // before `to`, oldest first. After the lines up to such a closing's stamp the balance continues
    // from the closing's value for the account (YearEndRules::openingValue).
    static std::vector<Closing> closingsWithin(const tavixTDateTime& from, const tavixTDateTime& to);

    // The sign rule of shown balances: types 1, 5, 6 and 8 as summed, 2, 3, 4 and 7 negated.
    static bool shownNegated(int type) { return type == 2 || type == 3 || type == 4 || type == 7; }
    static double shown(double signedSum, int type) { return shownNegated(type) ? -signedSum : signedSum; }
    // The account's balance at the first moment of the day: as balanceAt, counting every line stamped
    // before 00:00:00.000 of the day, so a closing of the day before is the starting point and the
    // day's own lines (also those at 00:00) are left out.
    static double balanceAtStartOf(const dbReference<AccCat>& account, const QDate& day);

    // The vouchers stamped in [from, to] as runs of voucher oids with no other voucher between, oldest
    // first, and their number. Vouchers entered in date order make one run, found from the first and
    // the last voucher by date and two counts; any other order reads the range's oids once.
    struct VoucherRuns {
        std::vector<std::pair<qint64, qint64>> runs;
        qint64 vouchers = 0;
    };
    static VoucherRuns vouchersOf(const tavixTDateTime& from, const tavixTDateTime& to);
    // The count of one account's lines on those vouchers and their debits and credits (as positive
    // figures; a line of 0 counts as a credit), read from the account's index alone: the cost is the
    // account's lines in the range, whatever the size of the book.
    struct LineTotals {
        qint64 lines = 0;
        double debits = 0, credits = 0;
    };
    static LineTotals lineTotals(const dbReference<AccCat>& account, const VoucherRuns& vouchers);
    // The same over [from, to] for one account, and the number of the range's vouchers: where the
    // vouchers outside the range are the fewer, every line of the account less its lines on them, so
    // the cost is the account's lines and the smaller side of the book.
    static LineTotals lineTotals(const dbReference<AccCat>& account, const tavixTDateTime& from,
                                 const tavixTDateTime& to, qint64* vouchers);
    // The count, debits and credits of every account's lines on those vouchers (accounts without lines
    // absent), each account's from its index alone.
    static std::map<oid_t, LineTotals> lineTotalsByAccount(const VoucherRuns& vouchers);

    // The account's voucher lines (Voucher oids) in the period.
    static std::vector<oid_t> linesOf(const dbReference<AccCat>& account, const std::optional<tavixTDateTime>& after,
                                      const tavixTDateTime& upTo);

    // Sums by calendar period of the lines stamped in [from, to]: per period (the first day of its
    // year, month or day, so months and days of different years stay apart) and account, one grouped
    // statement. Periods without lines are absent.
    enum class Period { Year, Month, Day };
    static std::map<QDate, AccountSums> sumsByPeriod(const tavixTDateTime& from, const tavixTDateTime& to,
                                                     Period period);

    // The type (1..8) of every account, by oid.
    static std::map<oid_t, int> accountTypes();
};

} // namespace lumora
