/*
 * Keeps the year-end closings in YearEnd and their per-account values in YearEndValue. Lookups run
 * SQL, turn each row into a Closing and compare raw stamps. A new closing builds on the one
 * before: its stored values plus the sums since its stamp give the new values. AccValue.closeCat
 * links the operations: closing sets it, the equity list reads it to lock the choice, and
 * cancelling the last remaining closing clears it.
 */
#include "ledger/closing/YearEndRules.h"

#include "ledger/closing/LedgerBalances.h"
#include "core/Amounts.h"

namespace lumora {

namespace {

// Reads columns by position, so every query passed here must select oid, transDate, profitLost in
// that order.
Closing closingOf(dbStatement& st)
{
    Closing c;
    c.ref = dbReference<YearEnd>(oid_t(st.integer(0)));
    c.stamp = tavixTDateTime(st.real(1));
    c.profitLost = st.real(2);
    return c;
}

std::optional<Closing> firstClosing(dbStatement& st)
{
    if (!st.next()) return std::nullopt;
    return closingOf(st);
}

// A leaf account of type 3.
bool isLeafEquity(const dbReference<AccCat>& account)
{
    // The null test comes first, so no fetch is tried without an oid, and the record's fields are
    // looked at only after a successful fetch.
    AccCat a;
    return !account.isNull() && db.fetchRecord(AccCat::dbDescriptor(), account.getOid(), &a) && a.type == 3 &&
           a.childs.length() == 0;
}

// The equity account a closing fixed (AccValue.closeCat).
void setCloseCat(const dbReference<AccCat>& account)
{
    dbCursor<AccValue> settings(dbCursorForUpdate);
    // Without a settings row nothing is fixed, and the equity list then stays unlocked.
    if (settings.select() == 0) return;
    settings.first()->closeCat = account;
    settings.update();
}

} // namespace

// ---- the closings -----------------------------------------------------------------------------------

std::optional<Closing> YearEndRules::latestClosing()
{
    // The oid breaks ties: of two closings with the same stamp the one with the higher oid counts
    // as the latest.
    dbStatement st(
        QStringLiteral("SELECT oid, transDate, profitLost FROM YearEnd ORDER BY transDate DESC, oid DESC LIMIT 1"));
    return firstClosing(st);
}

std::vector<Closing> YearEndRules::closings()
{
    dbStatement st(QStringLiteral("SELECT oid, transDate, profitLost FROM YearEnd ORDER BY transDate, oid"));
    std::vector<Closing> all;
    while (st.next()) all.push_back(closingOf(st));
    return all;
}

std::optional<Closing> YearEndRules::closingBefore(const tavixTDateTime& stamp)
{
    // The comparison is strict, so passing a closing's own stamp finds its predecessor and not the
    // closing itself.
    dbStatement st(QStringLiteral("SELECT oid, transDate, profitLost FROM YearEnd WHERE transDate < ?1 ORDER BY "
                                  "transDate DESC, oid DESC LIMIT 1"));
    st.bind(1, stamp.stamp);
    return firstClosing(st);
}

bool YearEndRules::isClosed(const tavixTDateTime& stamp) { return isClosed(stamp, latestClosing()); }

bool YearEndRules::isClosed(const tavixTDateTime& stamp, const std::optional<Closing>& latest)
{
    // With no closing the answer is false for every stamp. An equal stamp counts as closed, which
    // is why the same day cannot be closed twice.
    return latest && stamp.stamp <= latest->stamp.stamp;
}

// ---- what a closing holds -------------------------------------------------------------------------------

double YearEndRules::valueAt(const Closing& closing, const dbReference<AccCat>& account)
{
    // Ordering by oid with a limit of one picks the same row that valuesAt keeps when an account
    // has duplicates.
    dbStatement st(
        QStringLiteral("SELECT value FROM YearEndValue WHERE yearEnd = ?1 AND accCat = ?2 ORDER BY oid LIMIT 1"));
    st.bind(1, closing.ref).bind(2, account);
    return st.next() ? st.real(0) : 0.0;
}

std::map<oid_t, double> YearEndRules::valuesAt(const Closing& closing)
{
    dbStatement st(QStringLiteral("SELECT accCat, value FROM YearEndValue WHERE yearEnd = ?1 ORDER BY oid"));
    st.bind(1, closing.ref);
    std::map<oid_t, double> values;
    // Rows without an account are skipped, and emplace leaves an existing entry alone, so with the
    // oid order the lowest oid wins.
    while (st.next())
        if (!st.isNull(0)) values.emplace(oid_t(st.integer(0)), st.real(1)); // the first one stays
    return values;
}

double YearEndRules::openingValue(const Closing& closing, const dbReference<AccCat>& account, int type)
{
    // With a stored value of 500, an account of type 1 opens at 500 and one of type 4 at 0; the
    // stored row itself is not changed.
    return startsFromZero(type) ? 0.0 : valueAt(closing, account);
}

// ---- dates --------------------------------------------------------------------------------------------

tavixTDateTime YearEndRules::closingStamp(const QDate& day)
{
    tavixTDateTime stamp(day);
    stamp.setTime("23:59");
    return stamp;
}

QDate YearEndRules::oneYearLater(const QDate& day)
{
    const QDate sameDay(day.year() + 1, day.month(), day.day());
    // Only 29 February can fail to exist a year later, so taking one day off is enough: 2024-02-29
    // gives 2025-02-28.
    return sameDay.isValid() ? sameDay : QDate(day.year() + 1, day.month(), day.day() - 1);
}

QDate YearEndRules::proposedDay(const QDate& today)
{
    if (const std::optional<Closing> latest = latestClosing()) return oneYearLater(latest->stamp.asDate());
    // With no closing yet, 2025-02-10 proposes 2024-03-31 and 2025-04-01 proposes 2025-03-31.
    return QDate(today.month() >= 4 ? today.year() : today.year() - 1, 3, 31);
}

// ---- the equity account ---------------------------------------------------------------------------------

YearEndRules::EquityChoice YearEndRules::equityChoice()
{
    EquityChoice choice;
    dbReference<AccCat> fixed;
    {
        // The block ends the settings cursor before the accounts are walked; the reference is
        // copied out first.
        dbCursor<AccValue> settings;
        if (settings.select() > 0) fixed = settings.first()->closeCat;
    }
    dbCursor<AccCat> accounts;
    for (AccCat* a = accounts.select("type=3 and length(childs)=0") ? accounts.first() : nullptr; a;
         a = accounts.next()) {
        choice.accounts.push_back(accounts.currentId());
        choice.texts << a->text();
        const int index = int(choice.accounts.size()) - 1;
        // For accounts A, B and C where the names of B and C hold the character, the choice moves
        // from 0 to 1 to 2. If B is the fixed account, the walk stops at index 1 and C is not
        // listed at all.
        if (index == 0) choice.chosen = 0;
        if (a->chinese.contains(QStringLiteral("盈"))) choice.chosen = index;
        if (!fixed.isNull() && accounts.currentId() == fixed) {
            choice.chosen = index;
            choice.locked = true;
            break;
        }
    }
    return choice;
}

// ---- closing and cancelling --------------------------------------------------------------------------

QString YearEndRules::refusalText(const QString& key)
{
    if (key == closingKeys::NotAfterClosing) return QStringLiteral("結帳日期必須在上次結帳之後.");
    if (key == closingKeys::NoEquity)
        return QStringLiteral("沒有可收取淨損益的股本帳戶, 請先在科目表的股本之下加入帳戶.");
    return {};
}

QString YearEndRules::closeRefusal(const QDate& day, const dbReference<AccCat>& equity)
{
    // The date is tested before the account, so when both are wrong the caller gets the date
    // refusal.
    if (isClosed(closingStamp(day))) return closingKeys::NotAfterClosing;
    if (!isLeafEquity(equity)) return closingKeys::NoEquity;
    return {};
}

YearEndRules::CloseResult YearEndRules::close(const QDate& day, const dbReference<AccCat>& equity)
{
    CloseResult r;
    r.refusal = closeRefusal(day, equity);
    if (!r.refusal.isEmpty()) return r;
    const tavixTDateTime stamp = closingStamp(day);
    // Must be read before the new closing is inserted, since afterwards the new one would be the
    // latest and the period would start at its own end.
    const std::optional<Closing> latest = latestClosing();

    const std::optional<tavixTDateTime> after = latest ? std::optional(latest->stamp) : std::nullopt;
    const AccountSums sums = LedgerBalances::periodSums(after, stamp);
    const double profitLost = LedgerBalances::resultOf(sums);
    const std::map<oid_t, double> previous = latest ? valuesAt(*latest) : std::map<oid_t, double>();

    // Everything from here to the release stands or falls together: the closing, its values and
    // the fixed equity account.
    dbSavepoint savepoint;
    YearEnd closing;
    closing.transDate = stamp;
    closing.profitLost = profitLost;
    // The closing goes in first because each value row below needs its reference.
    r.closing.ref = insert(closing);
    r.closing.stamp = stamp;
    r.closing.profitLost = profitLost;

    std::vector<oid_t> leaves;
    {
        // The oids are collected up front, so no account cursor is open while the value rows are
        // inserted.
        dbCursor<AccCat> accounts;
        accounts.select("length(childs)=0");
        leaves = accounts.selection();
    }
    // Each leaf gets a row, even one with neither an earlier value nor lines, which stores 0. An
    // equity account that held -1000, has no lines and receives a profit of 300 (held as -300)
    // stores -1000 + -300 = -1300. Rounding comes once, after all parts are added.
    for (const oid_t account : leaves) {
        double value = 0;
        if (const auto p = previous.find(account); p != previous.end()) value += p->second;
        if (const auto s = sums.find(account); s != sums.end()) value += s->second;
        if (account == equity.getOid()) value += profitLost;
        YearEndValue v;
        v.accCat = dbReference<AccCat>(account);
        v.value = roundToLedger(value);
        v.yearEnd = r.closing.ref;
        insert(v);
    }

    setCloseCat(equity);
    savepoint.release();
    return r;
}

std::optional<Closing> YearEndRules::cancelLatest()
{
    // Read before the removal, because the caller gets back the closing that was cancelled.
    const std::optional<Closing> latest = latestClosing();
    if (!latest) return std::nullopt;
    dbSavepoint savepoint;
    db.removeRecord(YearEnd::dbDescriptor(), latest->ref.getOid()); // its values go with it
    // Asks again after the removal. While an older closing remains, the equity account stays
    // fixed; once none is left, the user may choose freely again.
    if (!latestClosing()) setCloseCat(nullptr);
    savepoint.release();
    return latest;
}

} // namespace lumora
