#pragma once
// The one home of every balance of the ledger, without widgets. A period runs from strictly after
// `after` (a closing's stamp; none: from the first voucher) up to and including `upTo`, so a voucher
// stamped at a closing belongs to that closing and one stamped a millisecond later to the next period.
// Sums run as aggregate SQL over the voucher lines and are rounded to the ledger's decimals.

#include <QDate>
#include <map>
#include <optional>
#include <vector>

#include "store/Store.h"

namespace lumora {

// Per account (its oid): the signed sum of its lines in a period (debit positive).
using AccountSums = std::map<oid_t, double>;

class LedgerBalances {
public:
    // The sum of every account's lines in the period; accounts without lines are absent.
    static AccountSums periodSums(const std::optional<tavixTDateTime>& after, const tavixTDateTime& upTo);
    // The period's result: the sum over the accounts of types above 3 (a profit is negative).
    static double periodResult(const std::optional<tavixTDateTime>& after, const tavixTDateTime& upTo);
    // The same over sums already read.
    static double resultOf(const AccountSums& sums);

    // The account's balance at the stamp: its opening value at the latest closing strictly before the
    // stamp (YearEndRules::openingValue) plus its lines strictly after that closing up to and including
    // the stamp. At a closing's own stamp this is the figure before that closing.
    static double balanceAt(const dbReference<AccCat>& account, const tavixTDateTime& stamp);
    // The account's balance at the first moment of the day: as balanceAt, counting every line stamped
    // before 00:00:00.000 of the day, so a closing of the day before is the starting point and the
    // day's own lines (also those at 00:00) are left out.
    static double balanceAtStartOf(const dbReference<AccCat>& account, const QDate& day);

    // The account's voucher lines (Voucher oids) in the period.
    static std::vector<oid_t> linesOf(const dbReference<AccCat>& account, const std::optional<tavixTDateTime>& after,
                                      const tavixTDateTime& upTo);
    // The account's lines after the latest closing: the lines that may still change.
    static std::vector<oid_t> openLinesOf(const dbReference<AccCat>& account);

    // The type (1..8) of every account, by oid.
    static std::map<oid_t, int> accountTypes();
};

}  // namespace lumora
