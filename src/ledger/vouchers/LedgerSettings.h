#pragma once
// The ledger settings (the AccValue row) as the chart screen edits them, without widgets: loading,
// the check that refuses fewer decimal places than stored amounts need, storing, and the lines of
// the opening-balance voucher.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "ledger/vouchers/VoucherRules.h"

namespace lumora {

// What the settings controls show; numbers as the user typed them.
struct LedgerSettingsValues {
    QDate beginDate;
    QString generalLedger = QStringLiteral("1");
    int decLen = 2;      // 0, 1 or 2
    int orderMethod = 1; // 0 "順序", 1 "倒序"
    QString listCount = QStringLiteral("1000");
    QString day = QStringLiteral("0");
    bool showTime = true;
    bool signature = true; // carried through unchanged
    QString pageHeight = QStringLiteral("297");
};

// A stored voucher line whose amount does not fit the new number of decimal places.
struct DecimalsConflict {
    int voucherId = 0;
    double value = 0;
};

class LedgerSettings {
public:
    using MessageFn = std::function<QString(const QString& key, const QString& defaultText)>;

    // The stored settings; none without an AccValue row.
    static std::optional<LedgerSettingsValues> load();
    // The ledger's begin date as stored (the reports' first day), or today at 00:00 without a settings row.
    static tavixTDateTime beginning();

    // Whether a line's amount fits `decimals` places: rounded to them (roundToLedger) it shows the
    // same at two decimals (0 or 1; 2 always fits).
    static bool fitsDecimals(double value, int decimals);
    // The first stored line (in storage order) that does not fit.
    static std::optional<DecimalsConflict> decimalsConflict(int decimals);
    // "傳票編號'<id>' 有金額 '<value>' 資料, 不能更改金額小數位為 '<decimals>'".
    static QString conflictMessage(const DecimalsConflict& c, int decimals, const MessageFn& text = MessageFn());

    enum class Outcome {
        Stored,     // stored (not committed); the decimal-places setting follows
        NoRow,      // no AccValue row: nothing checked or stored
        Refused,    // fewer decimals than stored amounts need: nothing stored, the screen closes
        NotANumber, // a number field that is no integer: nothing stored, the screen stays open
    };
    struct StoreResult {
        Outcome outcome = Outcome::Stored;
        QString message; // for Refused and NotANumber
    };
    // Checks and stores the values in the AccValue row; the caller commits.
    static StoreResult store(const LedgerSettingsValues& values, const MessageFn& text = MessageFn());

    // The opening-balance voucher's lines for the accounts of tabs 1 to 3 (assets, liabilities,
    // equity) in tab and row order: code, name, the description, and debit "0" for an asset, credit
    // "0" for the others (the texts of the chart screen's messages "24" to "28").
    static VoucherRows openingBalanceRows(const std::array<std::vector<std::pair<QString, QString>>, 3>& tabs,
                                          const MessageFn& text = MessageFn());
    // The highest voucher number + 1; none while no voucher exists.
    static std::optional<int> nextNumberAfterVouchers();
    // The number a new voucher is offered, from `from` on: the first number no voucher carries (a
    // voucher changed to a number above the next one leaves it taken). `from` itself when every number
    // up to 2147483646 (the last with a successor) is taken.
    static int proposedNumber(int from);
    // The number offered to a new voucher: proposedNumber from the settings' next number; none when the
    // ledger has no settings row.
    static std::optional<int> proposedNewNumber();
};

} // namespace lumora
