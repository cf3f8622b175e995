/*
 * Carries one account's balance through a period, restarting it at each closing passed. The static
 * readers turn the period's closings into steps, either for one account or from values read once
 * for many. A walk is built from the opening and those steps, takes its lines through add in date
 * order, and ends with finish, which passes the closings left over. backFrom reaches the same
 * balances from the other end.
 */
#include "reports/AccountWalk.h"

#include "ledger/closing/LedgerBalances.h"
#include <cmath>
#include <limits>

#include "core/Amounts.h"
#include "store/LedgerTotals.h"

namespace lumora {

std::vector<AccountWalk::Step> AccountWalk::stepsOf(const dbReference<AccCat>& account, int type,
                                                    const tavixTDateTime& from, const tavixTDateTime& to)
{
    std::vector<Step> steps;
    for (const Closing& c : LedgerBalances::closingsWithin(from, to))
        steps.push_back({c.stamp.stamp, YearEndRules::openingValue(c, account, type)});
    return steps;
}

std::vector<AccountWalk::ClosingValues> AccountWalk::closingValues(const tavixTDateTime& from, const tavixTDateTime& to)
{
    std::vector<ClosingValues> closings;
    for (const Closing& c : LedgerBalances::closingsWithin(from, to))
        closings.push_back({c.stamp.stamp, YearEndRules::valuesAt(c)});
    return closings;
}

std::vector<AccountWalk::Step> AccountWalk::stepsOf(oid_t account, int type, const std::vector<ClosingValues>& closings)
{
    std::vector<Step> steps;
    for (const ClosingValues& c : closings) {
        // An account with no stored value at a closing continues from 0, as do the types that
        // start from zero whatever is stored.
        const auto v = c.values.find(account);
        steps.push_back({c.stamp, YearEndRules::startsFromZero(type) || v == c.values.end() ? 0.0 : v->second});
    }
    return steps;
}

namespace {
// Rounding to whole units before adding keeps fractions of binary doubles from piling up over many
// lines.
double toUnits(double amount) { return std::round(amount * ledgerTotals::unitsPerAmount); }
} // namespace

AccountWalk::AccountWalk(double opening, std::vector<Step> steps) : m_units(toUnits(opening)), m_steps(std::move(steps))
{}

double AccountWalk::debits() const { return m_debitUnits / ledgerTotals::unitsPerAmount; }

double AccountWalk::credits() const { return m_creditUnits / ledgerTotals::unitsPerAmount; }

double AccountWalk::balance() const { return roundToLedger(m_units / ledgerTotals::unitsPerAmount); }

// m_next only moves forward and the loop stops at the first later step, so the steps must be
// sorted oldest first. A closing replaces the balance but leaves the debit and credit totals
// alone.
void AccountWalk::passUpTo(double stamp, bool including)
{
    while (m_next < m_steps.size() && (including ? m_steps[m_next].stamp <= stamp : m_steps[m_next].stamp < stamp))
        m_units = toUnits(m_steps[m_next++].value);
}

double AccountWalk::add(double stamp, double value)
{
    // Opening 100, a line of 50 at stamp 10, a closing at 10 worth 0, then a line of 20 at stamp
    // 12 give 150 and 20.
    passUpTo(stamp, false); // a line at a closing's own stamp belongs to that closing
    const double units = toUnits(value);
    m_units += units;
    if (value > 0)
        m_debitUnits += units;
    else
        m_creditUnits -= units;
    return m_units / ledgerTotals::unitsPerAmount;
}

std::vector<double> AccountWalk::backFrom(double final, const std::vector<Step>& atClosings,
                                          const std::vector<double>& stamps, const std::vector<double>& values)
{
    // The balance after a line stamped at `low` when the next is stamped at `high`: where closings lie
    // in [low, high), the balance as at the first of them.
    auto closingIn = [&](double low, double high) -> const Step* {
        for (const Step& c : atClosings)
            if (c.stamp >= low && c.stamp < high) return &c;
        return nullptr;
    };
    const size_t n = stamps.size();
    std::vector<double> balances(n);
    if (n == 0) return balances;
    // A closing after the last line has already changed the final balance, so that line takes the
    // figure from before the closing.
    const Step* last = closingIn(stamps[n - 1], std::numeric_limits<double>::max());
    double units = toUnits(last ? last->value : final);
    for (size_t i = n; i-- > 0;) {
        balances[i] = units / ledgerTotals::unitsPerAmount;
        if (i == 0) break;
        // Between lines at 10 and 12 a closing at 10 counts, one at 12 does not; two lines with
        // equal stamps have none between them.
        if (const Step* c = closingIn(stamps[i - 1], stamps[i]))
            units = toUnits(c->value);
        else
            units -= toUnits(values[i]);
    }
    return balances;
}

double AccountWalk::finish()
{
    passUpTo(std::numeric_limits<double>::max(), true);
    return balance();
}

} // namespace lumora
