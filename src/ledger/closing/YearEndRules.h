#pragma once
// The year-end closings, without widgets: the one home of the closed period and of what a closing
// holds. A closing (`YearEnd`) is stamped at 23:59:59.999 of its day; every stamp at or before the
// latest closing's stamp lies in a closed period, the next period starts strictly after it. Closings
// are stored in date order (a new one must lie after the latest, only the latest can be cancelled).
//
// A closing stores, for every leaf account, its value at the closing (`YearEndValue`): the value at
// the previous closing plus the account's lines of the period, and for the equity account that
// receives the result also the period's result (`profitLost`, a profit negative). Income and expense
// accounts (types above 3) carry their values too; balances after a closing start them from 0.
//
// close() and cancelLatest() write in one savepoint: a failure half-way leaves nothing of them. They
// never commit; the caller does.

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "store/Store.h"

namespace lumora {

struct Closing {
    dbReference<YearEnd> ref;
    tavixTDateTime stamp;
    double profitLost = 0; // the period's result as stored (a profit negative)
};

// The keys of the closing screen's messages; "2" and "NO_EQUITY" are the refusals closeRefusal returns.
namespace closingKeys {
inline constexpr QLatin1String CloseQuestion("1");   // the head of "close every account before ...?"
inline constexpr QLatin1String NotAfterClosing("2"); // the day is not after the latest closing
inline constexpr QLatin1String Closed("3");          // the head of "the closing is done"
inline constexpr QLatin1String NoClosings("4");      // there is no closing to cancel
inline constexpr QLatin1String CancelQuestion("5");  // the head of "cancel the closing of ...?"
inline constexpr QLatin1String NoEquity("NO_EQUITY"); // no leaf equity account to close into
inline constexpr QLatin1String DateError("DATE_ERROR"); // the closing day is no date
} // namespace closingKeys

class YearEndRules {
public:
    // ---- the closings ----------------------------------------------------------------------------
    // The latest closing (the highest stamp); none when the ledger was never closed.
    static std::optional<Closing> latestClosing();
    // Every closing, oldest first.
    static std::vector<Closing> closings();
    // The latest closing strictly before the stamp.
    static std::optional<Closing> closingBefore(const tavixTDateTime& stamp);

    // Whether the stamp lies in a closed period: at or before the latest closing's stamp.
    static bool isClosed(const tavixTDateTime& stamp);
    // The same against a latest closing the caller read once (a run of many checks).
    static bool isClosed(const tavixTDateTime& stamp, const std::optional<Closing>& latest);

    // ---- what a closing holds ----------------------------------------------------------------------
    // The value the closing stored for the account; 0 when it stored none.
    static double valueAt(const Closing& closing, const dbReference<AccCat>& account);
    // Every value the closing stored, by account oid (the first stored for an account).
    static std::map<oid_t, double> valuesAt(const Closing& closing);
    // Whether an account of this type starts from 0 after a closing (income and expense: above 3).
    static bool startsFromZero(int type) { return type > 3; }
    // The account's value at the start of the period after the closing.
    static double openingValue(const Closing& closing, const dbReference<AccCat>& account, int type);

    // ---- dates -------------------------------------------------------------------------------------
    // The closing stamp of a day: 23:59:59.999.
    static tavixTDateTime closingStamp(const QDate& day);
    // The same month and day a year later; 29 February gives 28 February of a common year.
    static QDate oneYearLater(const QDate& day);
    // The proposed closing day: a year after the latest closing; without one 31 March of this year
    // from April on, of last year before.
    static QDate proposedDay(const QDate& today);

    // ---- the equity account ------------------------------------------------------------------------
    struct EquityChoice {
        std::vector<dbReference<AccCat>> accounts; // the leaf equity accounts, as listed
        QStringList texts;                         // "<code> <name>", same order
        int chosen = -1;                           // the preselected item; -1 when the list is empty
        bool locked = false;                       // a closing fixed the account (AccValue.closeCat)
    };
    // The leaf equity accounts in stored order: the first is chosen, an account whose name holds
    // "盈" takes the choice (the last one wins), and the account a closing fixed takes it, locks the
    // list and ends it.
    static EquityChoice equityChoice();

    // ---- closing and cancelling --------------------------------------------------------------------
    struct CloseResult {
        QString refusal; // "2" not after the latest closing; "NO_EQUITY" no leaf equity account
        Closing closing; // the stored closing
    };
    // Why the day may not be closed into the account: "2" the day's stamp is not after the latest
    // closing (an equal stamp neither), "NO_EQUITY" the account is no leaf account of type 3; empty
    // when it may.
    static QString closeRefusal(const QDate& day, const dbReference<AccCat>& equity);
    // Closes the day (stamp 23:59:59.999) into the equity account unless closeRefusal refuses.
    static CloseResult close(const QDate& day, const dbReference<AccCat>& equity);
    // Removes the latest closing with its values (and AccValue.closeCat when it was the only one);
    // none when there is no closing.
    static std::optional<Closing> cancelLatest();

    // The default texts of the refusals.
    static QString refusalText(const QString& key);
};

} // namespace lumora
