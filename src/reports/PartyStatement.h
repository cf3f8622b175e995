#pragma once
// A party's statement over [F, T], without widgets; one statement for the supplier and the customer
// twins from a table of their differences (PartyStatement::Twin).
//
// Statement mode: the balance at T (PartyBalance), less the period's documents and plus its
// settlements, is the opening; then the period's settlements with the balance running down, the
// period's documents in due-date order with the balance running up, and the total, which is always the
// balance at T: every document taken out of the opening is listed (one stamped exactly at T too).
// The supplier's documents of the period are chosen by their voucher's date, the customer's by due date.
//
// Detail mode ("借貸詳表"): one row per settlement and document whose voucher lies in [F, T], by the
// voucher's full stamp, then its number; settlements on the twin's debit or credit side, documents on
// the other; balances from the balance at T upwards; the opening row on top. Column 7 ("T") holds the
// stamp as "%g" text; the order comes from the stamps themselves. A voucher without lines has an
// empty description.

#include <QString>
#include <vector>

#include "parties/PartyRecord.h"
#include "platform/ReportTable.h"
#include "reports/ReportTexts.h"
#include "store/Store.h"

namespace lumora {

// The keys of the party statement screen's printed heading (the other keys fill the cells by number).
namespace partyStatementKeys {
inline constexpr QLatin1String DateFrom("1");  // before the period
inline constexpr QLatin1String PartyId("2");   // before the party's id
inline constexpr QLatin1String PartyName("3"); // before the party's name
} // namespace partyStatementKeys

class PartyStatement {
public:
    struct Twin {
        PartyKind kind;
        const char* caption;
        const char* queryCaption; // the statement mode's button
        const char* helpTopic;
        int columns;             // statement mode: 4 or 5 (the customer's remark column)
        int lastTextCol;         // statement mode
        bool documentsByDueDate; // the statement's period documents
        bool settlementsDebit;   // detail mode: settlements in the debit column
        // First keys of the row groups (each group's later cells take the following keys).
        int payHeading, payOpening, separator1, docHeading, docOpening, separator2, total, detailTitles, detailOpening,
            detailSettlementBlank, detailDocumentBlank;
        MessageList messages;
    };
    static const Twin& of(PartyKind kind);
    static constexpr int detailWidthType = 2; // shared with the account enquiry
    static QVector<int> detailWidths() { return {80, 80, 250, 250, 100, 100, 100, 0}; }
    static constexpr int detailLastTextCol = 3;

    static ReportTable statement(PartyKind kind, oid_t party, const tavixTDateTime& from, const tavixTDateTime& to,
                                 const ReportTexts& texts = {});
    static ReportTable detail(PartyKind kind, oid_t party, const tavixTDateTime& from, const tavixTDateTime& to,
                              const ReportTexts& texts = {});
};

} // namespace lumora
