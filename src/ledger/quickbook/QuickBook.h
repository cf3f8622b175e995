#pragma once
// The quick cash book's rows and rules, without widgets: one main account, one movement per row
// (the other account, a date, a description, paid out or paid in), the opening balance at the start
// of today, the running balances, the keyboard walk of the grid and the save that turns every row
// into one two-line voucher.
//
// Rows are held as the grid holds them: row 0 the caption row, never read. Dates are "yyyy/MM/dd".
// When a row holds both amounts, only paid out counts (balances and save alike).

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "ledger/vouchers/VoucherLineWalk.h"
#include "store/Store.h"

namespace lumora {

enum QuickColumn { qCode = 0, qName = 1, qDate = 2, qDesc = 3, qOut = 4, qIn = 5, qBalance = 6, quickColumns = 7 };
using QuickRow = std::array<QString, quickColumns>;
using QuickRows = std::vector<QuickRow>;
inline constexpr std::array<int, quickColumns> quickGridDefaultWidths{80, 200, 100, 290, 90, 90, 90};

// The date text of a cell and back ("yyyy/MM/dd"; none for a text that is no such date).
QString quickDateText(const QDate& d);
std::optional<QDate> quickDate(const QString& text);

// The main account's balance at the start of `today` as the form shows it: credit balances (types 2,
// 3, 4 and 7) negated; none for an account of no known type (the label keeps its text).
std::optional<QString> quickOpeningBalanceText(const dbReference<AccCat>& mainAccount, const QDate& today);

// Rewrites the balance column of every row from the opening text and the rows above it (paid out
// subtracts, paid in adds, whatever the main account's type) and returns the final balance's text. A row
// without a code moves nothing and shows no balance; a row whose amount text the save would refuse
// moves nothing and shows no balance either, never one left from before.
QString calculateQuickBalances(QuickRows& rows, const QString& openingText);

// The grid's keyboard walk and its helpers.
struct QuickWalkState {
    QuickRows rows;
    int col = 0;
    int row = 1;
    QString remark;
    QDate today;
    WalkTabs tabs;
    QString mainCode; // the book's own account's code: no row may be on it
    int topRow = 1; // the first visible movement row and how many rows fit
    int visibleRows = 8;

    // What the last step asks of the screen.
    bool focusSave = false;
    bool openEditor = false;
    bool balances = false; // run the running balances
    int showTabPage = -1;
    int showTabRow = 0;
    QString error; // an amount part that is no number, in the user's words
    CodeRefusal refusal; // a code refused (the cell as typed, the cursor on it), which the screen words

    QString& cell(int c, int r) { return rows[size_t(r)][size_t(c)]; }
    int rowCount() const { return int(rows.size()); }
};

class QuickBookWalk {
public:
    // Tab or Enter in the current cell.
    static void key(QuickWalkState& s, AccountLookup& lookup);
    // The code cell of s.row changed while typing: the tabs follow.
    static void follow(QuickWalkState& s);
    // Row r's typed code left other than by Tab or Enter (a click on another cell, the save): looked up as
    // Enter looks it up, the account's code and name and the date default filled in, the current cell
    // left where it went; a refused code is left in s.refusal for the screen to say.
    static void codeLeft(QuickWalkState& s, int r, AccountLookup& lookup);
    // Double click on tab `page`'s selected row (with a main account chosen): fills the first row
    // without a name (a row appended when every row has one); the book's own account is refused.
    static void tabDoubleClick(QuickWalkState& s, int page);
    // The date a typed text stands for: "d", "m.d" or "y.m.d" (y below 10: 2010 + y; 10 to 99:
    // 2000 + y), day and month from `base` where the text leaves them out; none when it does not read.
    static std::optional<QDate> shorthandDate(const QString& text, const std::optional<QDate>& base);
    // The number of rows the add-rows answer asks for: a whole number from 1 to 10,000, else none.
    static std::optional<int> rowsToAdd(const QString& answer);
    static void insertLine(QuickRows& rows, int currentRow);
    static void removeLine(QuickRows& rows, int currentRow);

private:
    static void codeCell(QuickWalkState& s, AccountLookup& lookup);
    // Row r's code looked up as every walk looks it up; false, the row as typed, when a search key names no
    // row of its tab or the code is refused (no account, or the book's own account: s.refusal).
    static bool lookUpCode(QuickWalkState& s, int r, AccountLookup& lookup);
    static void dateCell(QuickWalkState& s);
    static void amountCell(QuickWalkState& s, int col);
    static void dateDefault(QuickWalkState& s, int r, bool replace);
    static void selectTabRow(QuickWalkState& s, int page, int k);
};

// The save: one general voucher per row through VoucherPosting (the main account's line first, the
// row's account second, the row's date at 00:00, numbers from the ledger's next number on), all rows
// in one savepoint; a refusal undoes every voucher of the save (also a row on the main account itself,
// however it came into the grid). Never commits.
struct QuickSaveResult {
    bool saved = false;
    QString message;  // the refusal in the quick book's words; empty when silent or saved
    int row = 0;      // the refused row
    int vouchers = 0; // vouchers stored
    bool noMainAccount = false;
};

class QuickBookPosting {
public:
    using MessageFn = std::function<QString(const QString& key, const QString& defaultText)>;
    // Row 1 without a code, or no ledger settings row: nothing happens (silent; the form says the first).
    static QuickSaveResult save(const dbReference<AccCat>& mainAccount, const QString& remark, const QuickRows& rows,
                                const MessageFn& text = MessageFn());
};

// The keys of the quick book's refusals, as the save words them.
namespace quickBookKeys {
inline constexpr QLatin1String NoMainAccount("10");  // no account chosen above the grid
inline constexpr QLatin1String IdExists("12");       // the next voucher number is taken
inline constexpr QLatin1String BeforeClosing("13");  // a row's date lies in a closed period
inline constexpr QLatin1String RowHead("14");        // the head of a row's refusal
inline constexpr QLatin1String AccountMissing("15"); // a row's code names no leaf account
inline constexpr QLatin1String ColCode("1");         // the grid's column captions, column by column
inline constexpr QLatin1String ColName("2");
inline constexpr QLatin1String ColDate("3");
inline constexpr QLatin1String ColDesc("4");
inline constexpr QLatin1String ColOut("5");
inline constexpr QLatin1String ColIn("6");
inline constexpr QLatin1String ColBalance("7");
inline constexpr QLatin1String PickCode("8"); // the account tabs' column captions
inline constexpr QLatin1String PickName("9");
inline constexpr QLatin1String CloseQuestion("16");       // close with rows unsaved?
inline constexpr QLatin1String PrintAccount("23");        // the printed header's account caption
inline constexpr QLatin1String PrintRemark("24");         // the printed header's remark caption
inline constexpr QLatin1String PrintOpening("25");        // the printed header's opening balance caption
inline constexpr QLatin1String AddRowsHow("26");          // how many rows to add
inline constexpr QLatin1String NoData("27");              // nothing to export
inline constexpr QLatin1String FileExists("28");          // the export's file exists: replace it?
inline constexpr QLatin1String InsertRowAt("29");         // the head of "insert a row at ..."
inline constexpr QLatin1String DeleteRowAt("30");         // the head of "delete the row at ..."
inline constexpr QLatin1String ImportFail("IMPORT_FAIL"); // after the reason a workbook is not read: the grid stays
inline constexpr QLatin1String Reading("IMPORT_READING");  // the progress of reading a large workbook
inline constexpr QLatin1String NoAccount("NO_ACCOUNT");    // a typed code that finds no account
inline constexpr QLatin1String OwnAccount("OWN_ACCOUNT");  // a row on the book's own account
} // namespace quickBookKeys

// The quick book's messages, (key, default text) in the order the form registers them.
const std::vector<std::pair<QString, QString>>& quickBookMessages();
QString quickMessageDefault(const QString& key);

} // namespace lumora
