#include "reports/AccountWalk.h"

#include "ledger/closing/LedgerBalances.h"
#include <limits>

#include "shell/Amounts.h"

namespace lumora {

std::vector<AccountWalk::Step> AccountWalk::stepsOf(const dbReference<AccCat>& account, int type,
                                                    const tavixTDateTime& from, const tavixTDateTime& to) {
    std::vector<Step> steps;
    for (const Closing& c : LedgerBalances::closingsWithin(from, to))
        steps.push_back({c.stamp.stamp, YearEndRules::openingValue(c, account, type)});
    return steps;
}

void AccountWalk::passUpTo(double stamp, bool including) {
    while (m_next < m_steps.size() && (including ? m_steps[m_next].stamp <= stamp : m_steps[m_next].stamp < stamp))
        m_balance = m_steps[m_next++].value;
}

double AccountWalk::add(double stamp, double value) {
    passUpTo(stamp, false);   // a line at a closing's own stamp belongs to that closing
    m_balance = roundToLedger(m_balance + value);
    return m_balance;
}

double AccountWalk::finish() {
    passUpTo(std::numeric_limits<double>::max(), true);
    return m_balance;
}

}  // namespace lumora
