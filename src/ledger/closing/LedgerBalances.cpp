#include "ledger/closing/LedgerBalances.h"

#include <algorithm>
#include <limits>

#include "ledger/closing/YearEndRules.h"
#include "core/Amounts.h"
#include "store/LedgerTotals.h"

namespace lumora {

namespace {

// Whole units, added as doubles: exact up to 2^53.
using Units = std::map<oid_t, double>;

// The lower bound of a period: strictly after the closing's stamp; without one, every stamp.
double lowerBound(const std::optional<tavixTDateTime>& after)
{
    return after ? after->stamp : -std::numeric_limits<double>::max();
}

QString unitsOf(const QString& column) { return QString::fromLatin1(ledgerTotals::unitsOf).arg(column); }

// Adds the lines stamped between the bounds. Within one day (`withinDay`) the day's lines are found by
// their date and the account only filters them: by the account's own lines, a busy account would read
// all its years to keep one day.
void addLines(Units& units, double low, bool lowIncluded, double high, bool highIncluded,
              const dbReference<AccCat>& account, bool withinDay = false)
{
    QString sql =
        QStringLiteral("SELECT v.accCat, total(%1) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
                       "WHERE g.transDate %2 ?1 AND g.transDate %3 ?2 AND v.accCat IS NOT NULL")
            .arg(unitsOf(QStringLiteral("v.value")), lowIncluded ? QStringLiteral(">=") : QStringLiteral(">"),
                 highIncluded ? QStringLiteral("<=") : QStringLiteral("<"));
    if (!account.isNull())
        sql += withinDay ? QStringLiteral(" AND +v.accCat = ?3") : QStringLiteral(" AND v.accCat = ?3");
    sql += QStringLiteral(" GROUP BY v.accCat");
    dbStatement st(sql);
    st.bind(1, low).bind(2, high);
    if (!account.isNull()) st.bind(3, account);
    while (st.next()) units[oid_t(st.integer(0))] += st.real(1);
}

// Adds the kept day totals of the whole days first..last.
void addDays(Units& units, qint64 first, qint64 last, const dbReference<AccCat>& account)
{
    if (first > last) return;
    if (!account.isNull()) {
        dbStatement st(QStringLiteral("SELECT total(units) FROM %1 WHERE accCat = ?3 AND day BETWEEN ?1 AND ?2")
                           .arg(QLatin1String(ledgerTotals::dayTable)));
        st.bind(1, first).bind(2, last).bind(3, account);
        if (st.next()) units[account.getOid()] += st.real(0);
        return;
    }
    dbStatement st(QStringLiteral("SELECT accCat, total(units) FROM %1 WHERE day BETWEEN ?1 AND ?2 GROUP BY accCat")
                       .arg(QLatin1String(ledgerTotals::dayTable)));
    st.bind(1, first).bind(2, last);
    while (st.next()) units[oid_t(st.integer(0))] += st.real(1);
}

AccountSums toAmounts(const Units& units)
{
    AccountSums sums;
    for (const auto& [account, u] : units) sums[account] = roundToLedger(u / ledgerTotals::unitsPerAmount);
    return sums;
}

} // namespace

AccountSums LedgerBalances::sums(const Range& range, const dbReference<AccCat>& account)
{
    Units units;
    const double low = lowerBound(range.low);
    const double high = range.high.stamp;
    if (!ledgerTotals::present(db)) {
        addLines(units, low, range.lowIncluded, high, range.highIncluded, account);
        return toAmounts(units);
    }
    constexpr qint64 noDay = std::numeric_limits<qint32>::min();
    const qint64 lowDay = range.low ? ledgerTotals::dayOf(low) : noDay;
    const qint64 highDay = ledgerTotals::dayOf(high);
    if (range.low && lowDay >= highDay) {
        addLines(units, low, range.lowIncluded, high, range.highIncluded, account, true);
        return toAmounts(units);
    }
    // The first and the last day from their lines, the days between from the kept totals.
    if (range.low) addLines(units, low, range.lowIncluded, double(lowDay + 1), false, account, true);
    addLines(units, double(highDay), true, high, range.highIncluded, account, true);
    addDays(units, range.low ? lowDay + 1 : noDay, highDay - 1, account);
    return toAmounts(units);
}

AccountSums LedgerBalances::periodSums(const std::optional<tavixTDateTime>& after, const tavixTDateTime& upTo)
{
    return sums(Range{after, false, upTo, true});
}

AccountSums LedgerBalances::movements(const tavixTDateTime& from, const tavixTDateTime& to)
{
    return sums(Range{from, true, to, true});
}

std::map<QDate, AccountSums> LedgerBalances::sumsByPeriod(const tavixTDateTime& from, const tavixTDateTime& to,
                                                          Period period)
{
    const QDate origin(1899, 12, 30);
    auto periodOf = [period](const QDate& d) {
        return period == Period::Year    ? QDate(d.year(), 1, 1)
               : period == Period::Month ? QDate(d.year(), d.month(), 1)
                                         : d;
    };
    std::map<QDate, Units> units;
    if (from.stamp > to.stamp) return {};
    auto add = [&](const QDate& day, const Units& u) {
        Units& into = units[periodOf(day)];
        for (const auto& [account, value] : u) into[account] += value;
    };
    // Whole days from the kept day totals.
    auto addWholeDays = [&](qint64 first, qint64 last) {
        if (first > last) return;
        dbStatement st(QStringLiteral("SELECT day, accCat, units FROM %1 WHERE day BETWEEN ?1 AND ?2")
                           .arg(QLatin1String(ledgerTotals::dayTable)));
        st.bind(1, first).bind(2, last);
        while (st.next()) units[periodOf(origin.addDays(st.integer(0)))][oid_t(st.integer(1))] += st.real(2);
    };
    const qint64 lowDay = ledgerTotals::dayOf(from.stamp), highDay = ledgerTotals::dayOf(to.stamp);
    if (!ledgerTotals::present(db)) {
        // No totals: the lines grouped by their day.
        dbStatement st(
            QStringLiteral(
                "SELECT CAST(floor(g.transDate) AS INTEGER) AS day, v.accCat, total(%1) "
                "FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
                "WHERE g.transDate >= ?1 AND g.transDate <= ?2 AND v.accCat IS NOT NULL GROUP BY day, v.accCat")
                .arg(unitsOf(QStringLiteral("v.value"))));
        st.bind(1, from).bind(2, to);
        while (st.next()) units[periodOf(origin.addDays(st.integer(0)))][oid_t(st.integer(1))] += st.real(2);
    } else if (lowDay == highDay) {
        Units u;
        addLines(u, from.stamp, true, to.stamp, true, dbReference<AccCat>());
        if (!u.empty()) add(origin.addDays(lowDay), u);
    } else {
        // The first and the last day from their lines, the days between from the kept totals.
        Units first, last;
        addLines(first, from.stamp, true, double(lowDay + 1), false, dbReference<AccCat>());
        addLines(last, double(highDay), true, to.stamp, true, dbReference<AccCat>());
        if (!first.empty()) add(origin.addDays(lowDay), first);
        if (!last.empty()) add(origin.addDays(highDay), last);
        addWholeDays(lowDay + 1, highDay - 1);
    }
    std::map<QDate, AccountSums> out;
    for (const auto& [p, u] : units) out[p] = toAmounts(u);
    return out;
}

std::map<oid_t, int> LedgerBalances::accountTypes()
{
    dbStatement st(QStringLiteral("SELECT oid, type FROM AccCat"));
    std::map<oid_t, int> types;
    while (st.next()) types[oid_t(st.integer(0))] = int(st.integer(1));
    return types;
}

namespace {

// The result of the sums: the accounts of the types that start from 0 after a closing.
double resultWith(const AccountSums& sums, const std::map<oid_t, int>& types)
{
    double result = 0;
    for (const auto& [account, sum] : sums) {
        const auto t = types.find(account);
        if (t != types.end() && YearEndRules::startsFromZero(t->second)) result += sum;
    }
    return roundToLedger(result);
}

} // namespace

double LedgerBalances::resultOf(const AccountSums& sums) { return resultWith(sums, accountTypes()); }

double LedgerBalances::periodResult(const std::optional<tavixTDateTime>& after, const tavixTDateTime& upTo)
{
    return resultOf(periodSums(after, upTo));
}

double LedgerBalances::resultAt(const tavixTDateTime& stamp)
{
    const std::optional<Closing> before = YearEndRules::closingBefore(stamp);
    return periodResult(before ? std::optional(before->stamp) : std::nullopt, stamp);
}

namespace {

// The lines after `closing` (every line without one) up to `stamp`, the stamp itself included or not.
LedgerBalances::Range sinceClosing(const std::optional<Closing>& closing, const tavixTDateTime& stamp, bool included)
{
    return LedgerBalances::Range{closing ? std::optional(closing->stamp) : std::nullopt, false, stamp, included};
}

// An account's balance up to `stamp` (included or not): its value at the latest closing before it plus
// its lines since.
double balanceUpTo(const dbReference<AccCat>& account, const tavixTDateTime& stamp, bool included)
{
    AccCat a;
    if (account.isNull() || !db.fetchRecord(AccCat::dbDescriptor(), account.getOid(), &a)) return 0;
    const std::optional<Closing> before = YearEndRules::closingBefore(stamp);
    const double opening = before ? YearEndRules::openingValue(*before, account, a.type) : 0;
    const AccountSums s = LedgerBalances::sums(sinceClosing(before, stamp, included), account);
    const auto it = s.find(account.getOid());
    return roundToLedger(opening + (it == s.end() ? 0.0 : it->second));
}

// Every account's value at the closing that the next period starts from (types above 3 start from 0).
AccountSums carriedFrom(const Closing& closing, const std::map<oid_t, int>& types)
{
    AccountSums carried;
    for (const auto& [account, value] : YearEndRules::valuesAt(closing)) {
        const auto t = types.find(account);
        if (t != types.end() && !YearEndRules::startsFromZero(t->second)) carried[account] = value;
    }
    return carried;
}

// The values carried from a closing plus the lines since.
AccountSums valuesPlus(AccountSums balances, const AccountSums& sums)
{
    for (const auto& [account, sum] : sums) balances[account] += sum;
    for (auto& [account, value] : balances) value = roundToLedger(value);
    return balances;
}

// Every account's balance up to `stamp`, the stamp itself included or not.
AccountSums balancesUpTo(const tavixTDateTime& stamp, bool included)
{
    const std::optional<Closing> before = YearEndRules::closingBefore(stamp);
    return valuesPlus(before ? carriedFrom(*before, LedgerBalances::accountTypes()) : AccountSums(),
                      LedgerBalances::sums(sinceClosing(before, stamp, included)));
}

// The kept day totals of a range of days, read once in day order as stamps reach them.
class DayTotals {
public:
    DayTotals(qint64 after, qint64 last)
        : m_st(QStringLiteral("SELECT day, accCat, units FROM %1 WHERE day > ?1 AND day <= ?2 ORDER BY day")
                   .arg(QLatin1String(ledgerTotals::dayTable)))
    {
        m_st.bind(1, after).bind(2, last);
        m_more = m_st.next();
    }
    // Adds the days after `from` up to `to`; the days up to `from` not read yet are passed over.
    void add(Units& units, qint64 from, qint64 to)
    {
        for (; m_more && m_st.integer(0) <= to; m_more = m_st.next())
            if (m_st.integer(0) > from) units[oid_t(m_st.integer(1))] += m_st.real(2);
    }

private:
    dbStatement m_st;
    bool m_more = false;
};

} // namespace

std::vector<LedgerBalances::Standing> LedgerBalances::standingsAt(const std::vector<tavixTDateTime>& stamps)
{
    std::vector<Standing> out(stamps.size());
    if (stamps.empty()) return out;
    std::vector<size_t> order(stamps.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return stamps[a].stamp < stamps[b].stamp; });
    const std::map<oid_t, int> types = accountTypes();
    const bool kept = ledgerTotals::present(db);
    constexpr qint64 noDay = std::numeric_limits<qint32>::min();
    auto dayAfter = [](double stamp) { return double(ledgerTotals::dayOf(stamp) + 1); };
    // The lines of a stamp's own day after it.
    auto laterOnItsDay = [&](Units& units, double stamp) {
        addLines(units, stamp, false, dayAfter(stamp), false, dbReference<AccCat>(), true);
    };

    std::optional<DayTotals> days;
    Units running;                // the lines since the closing, to the last day read (kept totals) or the last stamp
    qint64 dayRead = noDay;       // the last whole day in `running`
    double reached = 0;           // without kept totals: the stamp `running` reaches
    std::optional<qint64> period; // the oid of the period's closing (0: none), unset before the first stamp
    AccountSums carried;
    for (size_t i : order) {
        const tavixTDateTime& at = stamps[i];
        const std::optional<Closing> before = YearEndRules::closingBefore(at);
        const qint64 closing = before ? qint64(before->ref.getOid()) : 0;
        if (period != closing) {
            period = closing;
            running.clear();
            carried = before ? carriedFrom(*before, types) : AccountSums();
            reached = lowerBound(before ? std::optional(before->stamp) : std::nullopt);
            dayRead = before ? ledgerTotals::dayOf(reached) : noDay;
            if (kept && before) laterOnItsDay(running, reached);
            if (kept && !days) days.emplace(dayRead, ledgerTotals::dayOf(stamps[order.back()].stamp));
        }
        Units units;
        if (kept) {
            const qint64 day = ledgerTotals::dayOf(at.stamp);
            days->add(running, dayRead, day);
            dayRead = std::max(dayRead, day);
            units = running;
            Units later;
            laterOnItsDay(later, at.stamp);
            for (const auto& [account, u] : later) units[account] -= u;
        } else {
            addLines(running, reached, false, at.stamp, true, dbReference<AccCat>());
            reached = at.stamp;
            units = running;
        }
        const AccountSums sums = toAmounts(units);
        out[i] = Standing{valuesPlus(carried, sums), resultWith(sums, types)};
    }
    return out;
}

double LedgerBalances::balanceAt(const dbReference<AccCat>& account, const tavixTDateTime& stamp)
{
    return balanceUpTo(account, stamp, true);
}

double LedgerBalances::openingBefore(const dbReference<AccCat>& account, const tavixTDateTime& from)
{
    return balanceUpTo(account, from, false);
}

AccountSums LedgerBalances::balancesAt(const tavixTDateTime& stamp) { return balancesUpTo(stamp, true); }

AccountSums LedgerBalances::openingsBefore(const tavixTDateTime& from) { return balancesUpTo(from, false); }

std::vector<Closing> LedgerBalances::closingsWithin(const tavixTDateTime& from, const tavixTDateTime& to)
{
    std::vector<Closing> within;
    for (const Closing& c : YearEndRules::closings())
        if (c.stamp.stamp >= from.stamp && c.stamp.stamp < to.stamp) within.push_back(c);
    return within;
}

double LedgerBalances::balanceAtStartOf(const dbReference<AccCat>& account, const QDate& day)
{
    return openingBefore(account, tavixTDateTime(day));
}

LedgerBalances::VoucherRuns LedgerBalances::vouchersOf(const tavixTDateTime& from, const tavixTDateTime& to)
{
    VoucherRuns result;
    qint64& vouchers = result.vouchers;
    auto& runs = result.runs;
    if (from.stamp > to.stamp) return result;
    auto oidAt = [&](bool last) {
        dbStatement st(QStringLiteral("SELECT oid FROM GeneralLedger WHERE transDate >= ?1 AND transDate <= ?2 "
                                      "ORDER BY transDate%1, oid%1 LIMIT 1")
                           .arg(last ? QStringLiteral(" DESC") : QString()));
        st.bind(1, from.stamp).bind(2, to.stamp);
        return st.next() ? std::optional<qint64>(st.integer(0)) : std::nullopt;
    };
    const std::optional<qint64> first = oidAt(false), last = oidAt(true);
    if (!first || !last) return result;
    const qint64 low = qMin(*first, *last), high = qMax(*first, *last);
    dbStatement inside(QStringLiteral("SELECT count(*), total(oid BETWEEN ?3 AND ?4) FROM GeneralLedger "
                                      "WHERE transDate >= ?1 AND transDate <= ?2"));
    inside.bind(1, from.stamp).bind(2, to.stamp).bind(3, low).bind(4, high);
    if (!inside.next()) return result;
    vouchers = inside.integer(0);
    dbStatement between(QStringLiteral("SELECT count(*) FROM GeneralLedger WHERE oid BETWEEN ?1 AND ?2"));
    between.bind(1, low).bind(2, high);
    if (qint64(inside.real(1)) == vouchers && between.next() && between.integer(0) == vouchers) {
        runs.emplace_back(low, high);
        return result;
    }
    std::vector<qint64> oids;
    dbStatement in(QStringLiteral("SELECT oid FROM GeneralLedger WHERE transDate >= ?1 AND transDate <= ?2"));
    in.bind(1, from.stamp).bind(2, to.stamp);
    while (in.next()) oids.push_back(in.integer(0));
    std::sort(oids.begin(), oids.end());
    // The other vouchers between the first and the last of the range split it.
    dbStatement others(QStringLiteral("SELECT oid FROM GeneralLedger WHERE oid BETWEEN ?1 AND ?2 AND NOT "
                                      "coalesce(transDate >= ?3 AND transDate <= ?4, 0) ORDER BY oid"));
    others.bind(1, oids.front()).bind(2, oids.back()).bind(3, from.stamp).bind(4, to.stamp);
    bool more = others.next();
    size_t k = 0;
    while (k < oids.size()) {
        const qint64 start = oids[k];
        while (more && others.integer(0) < start) more = others.next();
        const qint64 limit = more ? others.integer(0) : std::numeric_limits<qint64>::max();
        while (k + 1 < oids.size() && oids[k + 1] < limit) ++k;
        runs.emplace_back(start, oids[k]);
        ++k;
    }
    return result;
}

namespace {
// An account's lines counted and summed (debits, credits in ledger units) over a condition that follows.
QString lineSumsOf(const QString& condition)
{
    return QStringLiteral("SELECT count(*), total(CASE WHEN value > 0 THEN %1 END), "
                          "total(CASE WHEN value > 0 THEN 0 ELSE %1 END) FROM Voucher WHERE accCat = ?1 ")
               .arg(unitsOf(QStringLiteral("value"))) +
           condition;
}

// Adds (sign 1) or takes away (sign -1) one row of lineSumsOf.
void addLineSums(LedgerBalances::LineTotals& totals, dbStatement& st, int sign)
{
    if (!st.next()) return;
    totals.lines += sign * st.integer(0);
    totals.debits += sign * st.real(1);
    totals.credits -= sign * st.real(2);
}

// The sums from ledger units to amounts at the ledger's decimals.
LedgerBalances::LineTotals toAmounts(LedgerBalances::LineTotals totals)
{
    totals.debits = roundToLedger(totals.debits / ledgerTotals::unitsPerAmount);
    totals.credits = roundToLedger(totals.credits / ledgerTotals::unitsPerAmount);
    return totals;
}
} // namespace

LedgerBalances::LineTotals LedgerBalances::lineTotals(const dbReference<AccCat>& account, const VoucherRuns& vouchers)
{
    LineTotals totals;
    if (account.isNull()) return totals;
    dbStatement st(lineSumsOf(QStringLiteral("AND generalLedger BETWEEN ?2 AND ?3")));
    for (const auto& [first, last] : vouchers.runs) {
        st.reset();
        st.bind(1, account).bind(2, first).bind(3, last);
        addLineSums(totals, st, 1);
    }
    return toAmounts(totals);
}

LedgerBalances::LineTotals LedgerBalances::lineTotals(const dbReference<AccCat>& account, const tavixTDateTime& from,
                                                      const tavixTDateTime& to, qint64* vouchers)
{
    qint64 all = 0;
    dbStatement count(QStringLiteral("SELECT count(*) FROM GeneralLedger"));
    if (count.next()) all = count.integer(0);
    // The vouchers outside the range, read up to half the book.
    std::vector<qint64> outside;
    if (from.stamp <= to.stamp) {
        dbStatement st(QStringLiteral("SELECT oid FROM GeneralLedger WHERE transDate < ?1 UNION ALL SELECT oid FROM "
                                      "GeneralLedger WHERE transDate > ?2 UNION ALL SELECT oid FROM GeneralLedger "
                                      "WHERE transDate IS NULL LIMIT ?3"));
        st.bind(1, from.stamp).bind(2, to.stamp).bind(3, all / 2 + 1);
        while (st.next()) outside.push_back(st.integer(0));
    }
    if (from.stamp > to.stamp || qint64(outside.size()) > all / 2) {
        const VoucherRuns runs = vouchersOf(from, to);
        if (vouchers) *vouchers = runs.vouchers;
        return lineTotals(account, runs);
    }
    if (vouchers) *vouchers = all - qint64(outside.size());
    LineTotals totals;
    if (account.isNull()) return totals;
    dbStatement every(lineSumsOf(QStringLiteral("AND generalLedger IS NOT NULL")));
    every.bind(1, account);
    addLineSums(totals, every, 1);
    dbStatement on(lineSumsOf(QStringLiteral("AND generalLedger = ?2")));
    for (qint64 voucher : outside) {
        on.reset();
        on.bind(1, account).bind(2, voucher);
        addLineSums(totals, on, -1);
    }
    return toAmounts(totals);
}

std::map<oid_t, LedgerBalances::LineTotals> LedgerBalances::lineTotalsByAccount(const VoucherRuns& vouchers)
{
    std::map<oid_t, LineTotals> totals;
    if (vouchers.runs.empty()) return totals;
    dbStatement accounts(QStringLiteral("SELECT oid FROM AccCat ORDER BY oid"));
    while (accounts.next()) {
        const oid_t account = oid_t(accounts.integer(0));
        const LineTotals t = lineTotals(dbReference<AccCat>(account), vouchers);
        if (t.lines > 0) totals[account] = t;
    }
    return totals;
}

std::vector<oid_t> LedgerBalances::linesOf(const dbReference<AccCat>& account,
                                           const std::optional<tavixTDateTime>& after, const tavixTDateTime& upTo)
{
    dbStatement st(QStringLiteral("SELECT v.oid FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
                                  "WHERE v.accCat = ?1 AND g.transDate > ?2 AND g.transDate <= ?3 ORDER BY v.oid"));
    st.bind(1, account).bind(2, lowerBound(after)).bind(3, upTo.stamp);
    std::vector<oid_t> lines;
    while (st.next()) lines.push_back(oid_t(st.integer(0)));
    return lines;
}

} // namespace lumora
