#pragma once
// The running balance of one account over a period, as the account enquiry and the ledger report
// show it: from the opening at `from` (everything strictly before it), each line added; after the
// lines up to a closing inside the period the balance continues from that closing's value for the
// account (0 for types 4 to 8), so every balance shown equals the balance as at that line's date
// (LedgerBalances), and the final one the balance as at `to`.

#include <map>
#include <vector>

#include "ledger/closing/YearEndRules.h"

namespace lumora {

class AccountWalk {
public:
    // The closings the period passes with their values for the account, oldest first.
    struct Step {
        double stamp;
        double value;
    };
    AccountWalk(double opening, std::vector<Step> steps);
    // The steps of one account over [from, to].
    static std::vector<Step> stepsOf(const dbReference<AccCat>& account, int type, const tavixTDateTime& from,
                                     const tavixTDateTime& to);
    // The closings over [from, to] with every account's stored value, read once for a walk of many
    // accounts; stepsOf(account, type) then reads nothing.
    struct ClosingValues {
        double stamp;
        std::map<oid_t, double> values;
    };
    static std::vector<ClosingValues> closingValues(const tavixTDateTime& from, const tavixTDateTime& to);
    static std::vector<Step> stepsOf(oid_t account, int type, const std::vector<ClosingValues>& closings);

    // The same balances walking back from the balance at the end of the period (`final`): the balance
    // after each of the period's last lines, given in listing order by date (`stamps`, `values`, the
    // period's last line last). `atClosings` holds each closing of the period with the account's balance
    // as at its stamp (the figures before the closing), oldest first.
    static std::vector<double> backFrom(double final, const std::vector<Step>& atClosings,
                                        const std::vector<double>& stamps, const std::vector<double>& values);

    // Adds a line stamped at `stamp`; returns the balance after it (signed, debit positive).
    double add(double stamp, double value);
    // The balance at the end of the period: every closing left passed.
    double finish();
    double balance() const;
    // The debits and the credits (as a positive figure) added so far, totalled in the same whole units.
    double debits() const;
    double credits() const;

private:
    void passUpTo(double stamp, bool including);
    double m_units; // whole units of the kept totals: exact whatever the number of lines
    double m_debitUnits = 0, m_creditUnits = 0;
    std::vector<Step> m_steps;
    size_t m_next = 0;
};

} // namespace lumora
