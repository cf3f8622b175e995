#pragma once
// The aging of what suppliers are owed and customers owe, without widgets; one report for both twins
// from a table of their differences (AgingReport::Twin). Per party, by id: what was settled between
// F and T (both stamps included), the balance at T (PartyBalance), and that balance spread over the
// party's documents dated up to T (as the balance dates them), newest due date first, into five
// buckets counted back from F in 30-day steps: "未過期" due at or after F, "1-30 日" from F - 30 days,
// "31-60 日" from F - 60, "61-90 日" from F - 90, "90 日後" before that. The buckets add up to the
// balance at T wherever the documents cover it; what is left after the last document shows nowhere.
// Rows reading "0" from column 2 to 8 are left out; a party without documents up to T shows message
// "10" in its buckets.

#include <QString>
#include <vector>

#include "parties/PartyRecord.h"
#include "platform/ReportTable.h"
#include "reports/ReportTexts.h"
#include "store/Store.h"

namespace lumora {

// The key of the aging report screen's date line (the other keys fill the cells by number).
namespace agingReportKeys {
inline constexpr QLatin1String DateLine("11"); // the printed date line's first word
} // namespace agingReportKeys

struct AgingTable {
    ReportTable table;          // row 0 the titles
    std::vector<oid_t> parties; // per row: the party's identity (0 for row 0)
};

class AgingReport {
public:
    struct Twin {
        PartyKind kind;
        const char* caption;
        int widthType;
        const char* helpTopic;
        MessageList messages;
    };
    static const Twin& of(PartyKind kind);
    static QVector<int> defaultWidths() { return {80, 200, 100, 100, 100, 100, 100, 100, 100}; }
    static constexpr int lastTextCol = 1;
    static constexpr int rowNameColumns = 2; // the party's code and name

    static AgingTable build(PartyKind kind, const tavixTDateTime& from, const tavixTDateTime& to,
                            const ReportTexts& texts = {});
};

} // namespace lumora
