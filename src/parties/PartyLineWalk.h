#pragma once
// The party voucher-entry grid's keyboard walk, without widgets: four columns (code, name,
// description, amount). Tab or Enter in the code cell looks the account up by search key or code,
// in the description cell moves to the amount (a payment or receipt against the balance suggests
// the balance less the lines so far), in the amount cell sums its "+"-joined parts and goes to the
// next line. It reuses the voucher walk's state, look-ups and tab follow: the amount is the state's
// debit column.

#include "ledger/vouchers/VoucherLineWalk.h"
#include "parties/PartyDocument.h"

struct PartyWalkOptions {
    bool upperSearchKey = false; // a search key is upper-cased before it is looked up
    bool suggestAmount = false;  // against-balance settlements: the amount is suggested
    QString balanceText;         // the party's balance as shown ("" before a look-up)
    QString totalText;           // the total label as it stands
};

class PartyLineWalk {
public:
    // Tab or Enter in the current cell.
    static void key(lumora::WalkState& s, lumora::AccountLookup& lookup, const PartyWalkOptions& options);
    // Row r's typed code left other than by Tab or Enter (a click on another cell, a save): looked up as
    // Enter looks it up, a search key's description default put only into an empty description; the
    // current cell stays.
    static void codeLeft(lumora::WalkState& s, int r, lumora::AccountLookup& lookup, const PartyWalkOptions& options);
    // The code cell's text changed: the tabs follow a text beginning with 1 to 8.
    static void follow(lumora::WalkState& s, const QString& text);
    // The sum of the amount cells of the rows with a code (a cell that is no amount counts nothing).
    static double total(const lumora::VoucherRows& rows);
    static QString totalText(const lumora::VoucherRows& rows) { return formatTotal(total(rows)); }
    static QString formatTotal(double total);

    // Grid rows and walk rows.
    static lumora::VoucherRows toWalkRows(const PartyRows& rows);
    static PartyRows fromWalkRows(const lumora::VoucherRows& rows);
};
