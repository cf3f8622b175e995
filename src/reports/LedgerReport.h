#pragma once
// The ledger report as a table, without widgets: for every leaf account in code order a block of a
// heading, a rule, the opening at `from` (everything strictly before it), the account's lines over
// [from, to] with the running balance (AccountWalk: at a closing inside the period it continues from
// the closing's value), a closing rule, the totals with the final balance, and a blank row between
// blocks (none after the last). Messages "1".."33" fill every cell. Each block is a group of rows led by
// its heading (ReportTable::addRowGroup): a printed page that starts inside it repeats the heading.
//
//   columns: 0 date, 1 number, 2 description, 3 debit, 4 credit, 5 balance (3 to 5 amounts)

#include "platform/ReportTable.h"
#include "reports/ReportTexts.h"
#include "store/Store.h"

namespace lumora {

// The key of the ledger report screen's date line (the other keys fill the cells by number).
namespace ledgerReportKeys {
inline constexpr QLatin1String DateLine("33"); // the printed date line's first word
} // namespace ledgerReportKeys

class LedgerReport {
public:
    static const MessageList& messages();
    static QVector<int> defaultWidths() { return {80, 70, 240, 100, 100, 100}; }
    static constexpr int lastTextCol = 2;
    static constexpr int rowNameColumns = 2; // a line's date and voucher number
    // The default period: from the day after the latest closing at 00:00 (else the ledger's start
    // date), to today at 23:59:59.999.
    static tavixTDateTime defaultFrom();

    static ReportTable build(const tavixTDateTime& from, const tavixTDateTime& to, const ReportTexts& texts = {});
};

} // namespace lumora
