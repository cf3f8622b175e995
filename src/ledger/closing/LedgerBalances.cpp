#include "ledger/closing/LedgerBalances.h"

#include <limits>

#include "ledger/closing/YearEndRules.h"
#include "shell/Amounts.h"

namespace lumora {

namespace {

// The lower bound of a period: strictly after the closing's stamp; without one, every stamp.
double lowerBound(const std::optional<tavixTDateTime>& after) {
    return after ? after->stamp : -std::numeric_limits<double>::max();
}

}  // namespace

AccountSums LedgerBalances::periodSums(const std::optional<tavixTDateTime>& after, const tavixTDateTime& upTo) {
    dbStatement st(QStringLiteral(
        "SELECT v.accCat, total(v.value) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
        "WHERE g.transDate > ?1 AND g.transDate <= ?2 GROUP BY v.accCat"));
    st.bind(1, lowerBound(after)).bind(2, upTo.stamp);
    AccountSums sums;
    while (st.next())
        if (!st.isNull(0)) sums[oid_t(st.integer(0))] = roundToLedger(st.real(1));
    return sums;
}

std::map<oid_t, int> LedgerBalances::accountTypes() {
    dbStatement st(QStringLiteral("SELECT oid, type FROM AccCat"));
    std::map<oid_t, int> types;
    while (st.next()) types[oid_t(st.integer(0))] = int(st.integer(1));
    return types;
}

double LedgerBalances::resultOf(const AccountSums& sums) {
    const std::map<oid_t, int> types = accountTypes();
    double result = 0;
    for (const auto& [account, sum] : sums) {
        const auto t = types.find(account);
        if (t != types.end() && YearEndRules::startsFromZero(t->second)) result += sum;
    }
    return roundToLedger(result);
}

double LedgerBalances::periodResult(const std::optional<tavixTDateTime>& after, const tavixTDateTime& upTo) {
    return resultOf(periodSums(after, upTo));
}

namespace {
// The opening value at the latest closing strictly before the stamp plus the lines after that closing
// up to the stamp, the stamp itself included or not.
double balanceUpTo(const dbReference<AccCat>& account, const tavixTDateTime& stamp, bool includingStamp) {
    AccCat a;
    if (account.isNull() || !db.fetchRecord(AccCat::dbDescriptor(), account.getOid(), &a)) return 0;
    const std::optional<Closing> before = YearEndRules::closingBefore(stamp);
    double value = before ? YearEndRules::openingValue(*before, account, a.type) : 0;
    dbStatement st(includingStamp ? QStringLiteral(
        "SELECT total(v.value) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
        "WHERE v.accCat = ?1 AND g.transDate > ?2 AND g.transDate <= ?3") : QStringLiteral(
        "SELECT total(v.value) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
        "WHERE v.accCat = ?1 AND g.transDate > ?2 AND g.transDate < ?3"));
    st.bind(1, account).bind(2, lowerBound(before ? std::optional(before->stamp) : std::nullopt)).bind(3, stamp.stamp);
    if (st.next()) value += st.real(0);
    return roundToLedger(value);
}
}  // namespace

double LedgerBalances::balanceAt(const dbReference<AccCat>& account, const tavixTDateTime& stamp) {
    return balanceUpTo(account, stamp, true);
}

double LedgerBalances::balanceAtStartOf(const dbReference<AccCat>& account, const QDate& day) {
    return balanceUpTo(account, tavixTDateTime(day), false);
}

std::vector<oid_t> LedgerBalances::linesOf(const dbReference<AccCat>& account, const std::optional<tavixTDateTime>& after,
                                           const tavixTDateTime& upTo) {
    dbStatement st(QStringLiteral(
        "SELECT v.oid FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
        "WHERE v.accCat = ?1 AND g.transDate > ?2 AND g.transDate <= ?3 ORDER BY v.oid"));
    st.bind(1, account).bind(2, lowerBound(after)).bind(3, upTo.stamp);
    std::vector<oid_t> lines;
    while (st.next()) lines.push_back(oid_t(st.integer(0)));
    return lines;
}

std::vector<oid_t> LedgerBalances::openLinesOf(const dbReference<AccCat>& account) {
    const std::optional<Closing> latest = YearEndRules::latestClosing();
    return linesOf(account, latest ? std::optional(latest->stamp) : std::nullopt,
                   tavixTDateTime(std::numeric_limits<double>::max()));
}

}  // namespace lumora
