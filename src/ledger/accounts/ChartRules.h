#pragma once
// The rules of the chart of accounts as the chart screen applies them, without widgets: the code
// proposal for a new account and its place among its siblings, changing, deleting and dragging an
// account, moving voucher lines to another account, and the print rows of the chart.
//
// Every operation names accounts by code and works on the stored chart (AccCat): an account's
// parent is the account whose `childs` holds it; a top account is one that has no parent. A refusal
// is returned as a ChartMessage (a key of the chart screen's message table with the value and text
// that follow it) and writes nothing. Nothing here commits: the caller commits after a success.
// Writes that take several records run in a savepoint, so an error leaves the chart as it was.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "ledger/accounts/ChartText.h"
#include "platform/ReportTable.h"
#include "store/Store.h"

namespace lumora {

// The keys of the chart screen's messages that its rules return and the screen shows.
namespace chartKeys {
inline constexpr QLatin1String ChooseParent("1");        // no parent chosen to add under
inline constexpr QLatin1String ParentHasVouchers("2");   // the parent has voucher lines
inline constexpr QLatin1String ParentHasSuppliers("3");  // a supplier uses the parent
inline constexpr QLatin1String ParentHasCustomers("4");  // a customer uses the parent
inline constexpr QLatin1String CodeHead("5");            // an account code that is taken or missing
inline constexpr QLatin1String ParentMissing("6");       // no parent with the code
inline constexpr QLatin1String ChooseAccount("7");       // no account chosen
inline constexpr QLatin1String DeleteChildrenFirst("8"); // the account has children
inline constexpr QLatin1String DeleteQuestion("9");      // the question before a delete
inline constexpr QLatin1String DeleteTopAccount("10");   // a top account is never deleted
inline constexpr QLatin1String LastChild("11");          // a top account keeps one child
inline constexpr QLatin1String UsedByVoucher("12");      // voucher lines use the account
inline constexpr QLatin1String UsedBySample("13");       // a voucher sample uses the account
inline constexpr QLatin1String UsedByClosing("14");      // a closing uses the account
inline constexpr QLatin1String UsedBySupplier("15");     // a supplier uses the account
inline constexpr QLatin1String UsedByCustomer("16");     // a customer uses the account
inline constexpr QLatin1String UsedByItem("17");         // an item uses the account
inline constexpr QLatin1String ChangeTopAccount("18");   // a top account is never changed
inline constexpr QLatin1String NewCodeExists("19");      // the new code is taken
inline constexpr QLatin1String MoveHasChildren("20");    // an account with children is never moved
inline constexpr QLatin1String NoMoveTarget("21");       // no other leaf to move to
inline constexpr QLatin1String NothingToMove("22");      // no vouchers to move
inline constexpr QLatin1String Moved("23");              // the vouchers moved
inline constexpr QLatin1String OpeningDesc("24");        // the opening balance lines' description
inline constexpr QLatin1String OpeningAssetDebit("25");  // an asset's opening debit
inline constexpr QLatin1String OpeningAssetCredit("26"); // an asset's opening credit
inline constexpr QLatin1String OpeningOtherDebit("27");  // a liability's or equity's opening debit
inline constexpr QLatin1String OpeningOtherCredit("28"); // a liability's or equity's opening credit
inline constexpr QLatin1String PrintHeader("29");        // the printed chart's level header
inline constexpr QLatin1String DecimalsConflict("30");   // the head of "a voucher's amount has more decimals"
inline constexpr QLatin1String VouchersExist("31");      // vouchers stand in the way of an import
inline constexpr QLatin1String ClosingAccount("CLOSE_ACCOUNT"); // the parent is the closing's equity account
inline constexpr QLatin1String ClosingValue("CLOSE_VALUE"); // the parent had a value at the latest closing
inline constexpr QLatin1String ImportNoCode("IMPORT_NO_CODE");
inline constexpr QLatin1String ImportLevel("IMPORT_LEVEL");
inline constexpr QLatin1String ImportDuplicate("IMPORT_DUPLICATE");
inline constexpr QLatin1String ImportTop("IMPORT_TOP");
inline constexpr QLatin1String ImportDigit("IMPORT_DIGIT");
inline constexpr QLatin1String ImportEmpty("IMPORT_EMPTY");
inline constexpr QLatin1String ImportCustomer("IMPORT_CUSTOMER");
inline constexpr QLatin1String ImportSupplier("IMPORT_SUPPLIER");
inline constexpr QLatin1String ImportSample("IMPORT_SAMPLE");
inline constexpr QLatin1String ImportClosing("IMPORT_CLOSING");
inline constexpr QLatin1String ImportNotText("IMPORT_NOT_TEXT"); // the file is no chart text
inline constexpr QLatin1String ImportLongLine("IMPORT_LONG_LINE");     // a line longer than any account's
inline constexpr QLatin1String ImportManyAccounts("IMPORT_MANY");   // more accounts than a chart file holds
inline constexpr QLatin1String ImportLargeFile("IMPORT_LARGE");     // more bytes than a chart file holds
inline constexpr QLatin1String ImportLongName("IMPORT_LONG_NAME");     // a name beyond the account dialog's
inline constexpr QLatin1String ImportUndecoded("IMPORT_UNDECODED");    // bytes the encoding does not decode
inline constexpr QLatin1String ImportCodeTooLarge("IMPORT_CODE_LARGE"); // a code beyond an account code's
inline constexpr QLatin1String ImportNoName("IMPORT_NO_NAME");         // a code without a name
inline constexpr QLatin1String ImportMissingTop("IMPORT_MISSING_TOP"); // a category without its top account
inline constexpr QLatin1String FileRead("FILE_READ");
inline constexpr QLatin1String FileWrite("FILE_WRITE");
inline constexpr QLatin1String DateError("DATE_ERROR"); // the ledger settings' start date is no date
inline constexpr QLatin1String FileExists("FILE_EXIST"); // the export's file exists: replace it?
} // namespace chartKeys

// A message of the chart screen: the text registered under `key`, then `value`, then `tail`.
// A null message (no key) means "no refusal".
struct ChartMessage {
    QString key;
    QString value;
    QString tail;

    bool isNull() const { return key.isEmpty(); }
    explicit operator bool() const { return !key.isEmpty(); }
    // The text with the default of the key; `lookup` (key, default) -> text lets a screen put its
    // message table in between.
    QString text(const std::function<QString(const QString&, const QString&)>& lookup = {}) const;
};

class ChartRules {
public:
    // (key, default text) of every message of the chart screen, in registration order: "1" to "31",
    // then the keys of the checks this program adds (words).
    static const QList<QPair<QString, QString>>& messages();
    static QString defaultText(const QString& key);

    // ---- the stored chart ---------------------------------------------------------------------
    // The first account with this code; false when there is none.
    static bool find(int code, AccCat* record = nullptr, dbReference<AccCat>* ref = nullptr);
    // The parent of the account with this code (the account whose childs holds it); false for a top
    // account or a missing one.
    static bool findParent(int code, AccCat* parent = nullptr, dbReference<AccCat>* ref = nullptr);
    // code + " " + name, as a tree node shows an account.
    static QString nodeText(int code, const QString& name);
    // The codes of the account's children in display order.
    static std::vector<int> childCodes(int code);

    // ---- adding -------------------------------------------------------------------------------
    // Why no child may be added under the account: voucher lines (2), a supplier (3) or a customer
    // (4) use it, it receives the closing result, or it has a non-zero value at the latest closing.
    static ChartMessage checkAddUnder(int parentCode);
    // The proposed code of a new child: the last child's code (or the parent's) plus the step, 100
    // under a multiple of 1000, 10 under a multiple of 100, else 1.
    static int proposeCode(int parentCode);
    // Adds the account under the parent, before the first child whose code is greater; refuses a
    // code that exists (5) and a missing parent (6). *index: its place among the children.
    static ChartMessage addAccount(int parentCode, int type, int code, const QString& name, const QString& searchKey,
                                   int* index = nullptr);

    // ---- changing -----------------------------------------------------------------------------
    // Refuses a top account (18) and a missing account (5).
    static ChartMessage checkChange(int code);
    // Writes code, name and search key; a new code that another account has is refused (19). The
    // account moves among its siblings to before the first one whose code is greater.
    static ChartMessage changeAccount(int oldCode, int newCode, const QString& name, const QString& searchKey);

    // ---- deleting -----------------------------------------------------------------------------
    // Deletes a leaf account that nothing uses. `confirm` (the node text) is asked after the check
    // for children (8) and before the others; false stops with no message. Refusals in order: 5 (no
    // such account), 8, 10 (top account), 11 (a top account's only child), 12 (voucher line), 13
    // (voucher sample), 14 (closing value), 15 (supplier), 16 (customer).
    // *deleted tells whether the account was removed.
    static ChartMessage deleteAccount(int code, const std::function<bool(const QString&)>& confirm,
                                      bool* deleted = nullptr);

    // ---- dragging -----------------------------------------------------------------------------
    static bool canDrag(int code); // not a top account
    // The drop target must exist, not be a top account, not be the dragged account nor lie in its
    // subtree, and be of the same category.
    static bool canDrop(int dragCode, int targetCode);
    // Moves the dragged account (with its subtree) to just before the target among the target's
    // siblings. False (nothing written) when canDrop refuses.
    static bool drop(int dragCode, int targetCode);

    // ---- moving voucher lines -----------------------------------------------------------------
    // What the transfer dialog offers; the lines themselves are moved by VoucherPosting::moveOpenLines.
    struct TransferPlan {
        int code = 0;
        dbReference<AccCat> account;              // the account whose lines move
        QString fromText;                         // the account's node text
        std::vector<dbReference<AccCat>> targets; // every other leaf account, in code order
        QStringList targetTexts;                  // their node texts, same order
        bool hasClosing = false;
        tavixTDateTime closingDate; // the latest closing's stamp
    };
    // Refusals: 18 (top account), 20 (has children), 5 (missing), 21 (no other leaf). Whether there
    // is a line to move (22) is the posting's question (VoucherPosting::openLinesOf).
    static ChartMessage planTransfer(int code, TransferPlan* plan);

    // ---- printing -----------------------------------------------------------------------------
    // One row per node of the eight trees in pre-order: 12 blanks per level below the top account,
    // "--- ", the node text. A tree without nodes adds nothing.
    static QStringList printRows(const ChartTrees& trees);
    // The chart's print: one column 680 pixels wide in "Courier New" 13 px, the caption row, then
    // the rows above.
    static ReportTable printTable(const ChartTrees& trees, const QString& caption);
};

} // namespace lumora
