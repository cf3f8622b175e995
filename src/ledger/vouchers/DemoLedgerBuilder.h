#pragma once
// Demonstration data, without widgets: a run adds a number of generated general vouchers beside the
// stored ones, each a balanced two-line voucher between a drawn debit-side and a drawn credit-side
// leaf account, dated at random within a range of days, with an amount of 100.00 to 1,099.98.
//
//   - Numbers continue after the ledger's next number or the highest stored number, whichever is
//     higher; the running number is raised before use (next number 1: the first voucher is 2).
//   - Dates: the from-date (with its time of day) plus 0 to the whole days of the range, both days
//     included.
//   - Debit side: a leaf account drawn at a uniform position; categories 1, 5 and 8 are taken, of
//     category 6 only every eighth drawn in the run, any other is drawn again. Credit side: drawn
//     again until of category 2, 4 or 7. Equity accounts are never used.
//   - Every voucher goes through VoucherPosting. The whole run is one savepoint: a stop asked for by
//     the progress callback, or any failure, leaves nothing of it. Nothing else is changed but
//     AccValue.generalLedger (the last number plus one) and AccValue.beginDate (the first day of the
//     to-date's month). The caller commits once, at the end.
//
// Refusals, before anything is written: "1" a from-date at or before the latest closing, "2" a
// to-date before the from-date, "CHART_ERROR" no debit-side or no credit-side leaf account,
// "ID_RANGE" a last number beyond 2147483646.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

#include "store/Store.h"

namespace lumora {

// The keys of the demo ledger's refusals: what a run returns and the screen shows and tests.
namespace demoLedgerKeys {
inline constexpr QLatin1String BeforeClosing("1"); // the range starts in a closed period
inline constexpr QLatin1String DateError("2");     // the range ends before it starts (also a date that is none)
inline constexpr QLatin1String CountError("COUNT_ERROR");
inline constexpr QLatin1String ChartError("CHART_ERROR"); // no leaf account on the debit or the credit side
inline constexpr QLatin1String IdRange("ID_RANGE");       // the numbers would run past the largest
inline constexpr QLatin1String Stopped("STOPPED");
inline constexpr QLatin1String Posting("POSTING");        // the posting refused: its words stand in detail
inline constexpr QLatin1String Added("3");                // the head of the added count
inline constexpr QLatin1String Remark("4");               // the head of a demo voucher's remark
inline constexpr QLatin1String DebitText("5");            // the head of a demo debit line's description
inline constexpr QLatin1String CreditText("6");           // the head of a demo credit line's description
} // namespace demoLedgerKeys

class DemoLedgerBuilder {
public:
    // A uniform draw from 0 to bound - 1 (bound > 0).
    using Draw = std::function<quint32(quint32 bound)>;
    // Without a draw the builder seeds its own generator from the clock.
    explicit DemoLedgerBuilder(Draw draw = Draw());

    // (key, default text) of the screen's messages, in registration order.
    static const QList<QPair<QString, QString>>& messages();
    static QString defaultText(const QString& key);

    // The proposed range: after a closing, the day after it to the same day a year after it (00:00);
    // otherwise 1 April four years back (five before April) to now.
    struct Range {
        QDateTime from;
        QDateTime to;
    };
    static Range proposedRange(const QDateTime& now);
    // The number of stored vouchers.
    static int voucherCount();
    // The count typed: a whole number of 0 or more; none otherwise.
    static std::optional<int> countOf(const QString& text);

    struct Result {
        QString refusal;      // a message key; empty when the run went through or was stopped
        QString detail;       // a posting's refusal, in the voucher form's words
        bool stopped = false; // stopped by the progress callback: nothing was added
        int added = 0;
        int firstNumber = 0; // the numbers given (0 when none)
        int lastNumber = 0;
    };
    // Called before voucher `done` (0 to count - 1) and once more with count at the end; false stops
    // the run.
    using Progress = std::function<bool(int done)>;
    Result run(int count, const tavixTDateTime& from, const tavixTDateTime& to, const Progress& progress = Progress());

private:
    Draw m_draw;
};

} // namespace lumora
