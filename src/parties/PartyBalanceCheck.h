#pragma once
// Whether the party documents and the balances agree, without widgets:
//   - every party's stored balance equals the sum of its documents (invoices add, settlements
//     against the balance subtract: PartyBalance as at the last day any of them carries) within
//     amountsEqual;
//   - every link's voucher exists, has its kind's type, balances in ledger units, and ends with the
//     balancing line of the link's amount on the party's account (a direct settlement: on a leaf
//     asset account), signed as the document posts it.
// Each disagreement is one line of text naming the record.

#include <QStringList>

class PartyBalanceCheck {
public:
    static QStringList problems();
};
