#pragma once
// The four party documents and what tells them apart, without widgets: a payable (supplier
// invoice), a receivable (customer invoice), a payment and a receipt. Each posts one voucher of its
// type, one link record (Payable, Receivable, Pay, Receive) naming that voucher, and moves its
// party's running balance by the link's effect.

#include <QString>
#include <array>
#include <vector>

#include "parties/PartyRecord.h"

enum class PartyDocumentKind { Receivable = 1, Receipt = 2, Payable = 3, Payment = 4 };

struct PartyDocumentTraits {
    PartyDocumentKind kind;
    int type; // the voucher type: 1 receivable, 2 receipt, 3 payable, 4 payment
    PartyKind party;
    bool settlement;         // Pay / Receive: has the against-balance and the direct mode
    const char* link;        // the link table
    const char* dateColumn;  // dueDate / transDate
    const char* partyColumn; // supplier / customer
    const char* flagColumn;  // payable / receivable on a settlement; nullptr on an invoice
    int lineSign;            // the sign of a grid line's value (against-balance mode for settlements)
    const char* caption;     // the entry form's caption
    const char* listCaption;
    const char* formClass; // the entry form's class: report name and template
    const char* helpTopic;
    static const PartyDocumentTraits& of(PartyDocumentKind kind);
};

// One row of the party voucher-entry grid: account code, account name, description, amount text.
enum PartyColumn { pcCode = 0, pcName = 1, pcDesc = 2, pcAmount = 3, partyColumns = 4 };
using PartyRow = std::array<QString, partyColumns>;
using PartyRows = std::vector<PartyRow>; // row 0 the caption row, never read

// What a stored link record says.
struct PartyLink {
    bool found = false;
    oid_t oid = 0;
    oid_t party = 0;   // 0 when the link names none
    oid_t voucher = 0; // the GeneralLedger it names (may be gone in older files)
    double amount = 0;
    bool flag = true; // settlements: lowered the balance; invoices: always true
};
PartyLink readPartyLink(PartyDocumentKind kind, oid_t link);

// What a link did to its party's balance when it was posted: an invoice added its amount, a
// settlement against the balance took it off, a direct settlement did nothing.
double partyLinkEffect(PartyDocumentKind kind, double amount, bool flag);
