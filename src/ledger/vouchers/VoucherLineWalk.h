#pragma once
// The voucher grid's keyboard walk and its helpers, without widgets: what Tab and Enter do in each
// column, the account look-up by search key or code, the description default, the balancing
// proposals, "+"-joined amounts, the follow of the account tabs while a code or name is typed, the
// double click on an account tab, cell selection, added rows and the line menu.
//
// The voucher form copies its grid, tabs and totals into a WalkState, calls one step, and copies the
// state back (cells, selection, active tab, tab selection, the row to bring into view, focus).

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "ledger/vouchers/VoucherRules.h"

namespace lumora {

struct AccountTabRow {
    QString code; // decimal text
    QString name;
};

// A typed account code the walk refuses, the cell kept as typed and the cursor on it: no account tab can
// hold it (its first character is no digit 1 to 8) or it finds no account (no account of that code and
// none from it on in its tab; a text that no search key, nor on the voucher form a name, holds); in the
// quick cash book, also a row on the book's own account.
struct CodeRefusal {
    enum class Kind { None, NoAccount, OwnAccount };
    Kind kind = Kind::None;
    QString code; // NoAccount: the text as typed; OwnAccount: the book's account code
    explicit operator bool() const { return kind != Kind::None; }
};

// The eight account tabs as the walk sees them. Row indexes are grid rows: row 0 is the caption row,
// rows[page][k - 1] is grid row k.
struct WalkTabs {
    std::array<std::vector<AccountTabRow>, 8> rows;
    int activePage = 0;
    std::array<int, 8> selected{}; // the selected grid row of each tab (0: the caption row / none)
    const AccountTabRow* selectedRow(int page) const;
    int findCode(int page, const QString& code) const; // grid row, 0 when none
    // A typed code starting with a digit 1 to 8 makes that tab active and gives its first row whose
    // code begins with the text, else its first row not below it in text order; 0 when none (or
    // for another first character, the tabs unchanged).
    int followCode(const QString& typed);
    // A typed name part: from the active tab on (from the first tab for one character), tab by tab, each
    // made active in turn, the first row whose name holds the text; 0 when none (the last tab active).
    int followName(const QString& typed);
};

// One account found by a look-up.
struct AccountHit {
    int type = 0;
    int code = 0;
    QString name;
};

// The database side of the walk (a test may answer from a table).
class AccountLookup {
public:
    virtual ~AccountLookup() = default;
    // The first account whose search key contains the text (case-sensitive; the text is literal).
    virtual std::optional<AccountHit> bySearchKey(const QString& text) = 0;
    // The account whose code is the text, any account (no leaf condition); none for a text that is
    // no number.
    virtual std::optional<AccountHit> byCode(const QString& text) = 0;
};

// Look-ups on AccCat, every typed text bound as a parameter.
class StoreAccountLookup : public AccountLookup {
public:
    std::optional<AccountHit> bySearchKey(const QString& text) override;
    std::optional<AccountHit> byCode(const QString& text) override;
};

struct WalkState {
    VoucherRows rows; // the grid, row 0 the caption row
    int col = 0;      // the current cell
    int row = 1;
    int currentRow = 1; // the highlighted row the line menu works on
    int currentCol = 0;
    int topRow = 1; // the grid's first visible line row and how many rows fit
    int visibleRows = 8;
    QString remark;
    WalkTabs tabs;
    VoucherTotals totals; // as the total labels last showed them

    // What the last step asks of the screen.
    bool focusSave = false;  // the focus goes to the Save button
    bool openEditor = false; // the current cell's editor opens
    bool focusGrid = false;
    int showTabPage = -1; // bring this tab's row showTabRow into view
    int showTabRow = 0;
    QString error; // a refused amount, in the user's words (the cell keeps its text)
    CodeRefusal refusal; // a refused code, which the screen words (the cell keeps its text)

    void clearRequests();
    void recalc() { totals = calculateTotals(rows); }
    QString& cell(int c, int r) { return rows[size_t(r)][size_t(c)]; }
    int rowCount() const { return int(rows.size()); }
};

class VoucherLineWalk {
public:
    // Tab or Enter in the current cell.
    static void key(WalkState& s, AccountLookup& lookup);
    // The text of cell (0, row) changed while typing: the tabs follow.
    static void follow(WalkState& s, const QString& text);
    // Double click on a row of tab `page` (its selected row).
    static void tabDoubleClick(WalkState& s, int page);
    // A cell is about to be selected (s.row: the row selected so far); column 1 is refused in favour
    // of column 0 of the row selected so far. The highlighted row follows the target either way.
    static void selectCell(WalkState& s, int col, int row);
    // n more empty rows (nothing for n <= 0).
    static void addRows(WalkState& s, int n);

    // The line menu (each does nothing unless 1 <= currentRow < row count).
    static bool lineMenuApplies(const WalkState& s) { return s.currentRow >= 1 && s.currentRow < s.rowCount(); }
    static void insertLine(WalkState& s);
    static void removeLine(WalkState& s);
    static void pasteLine(WalkState& s, const VoucherRow& clipboard);
    static bool cellMenuApplies(const WalkState& s);

    // What a typed code cell names, for every grid with the walk: a text that is no number, the account
    // whose search key holds it (its tab made active; `found` false when the tab lists no such leaf), else
    // where names are followed (`byName`) the account whose name holds it; a number, the account with that
    // code, else the type-ahead: in the tab its first digit names, the first code that begins with it, else
    // the next code in order. Anything else is `refused`: a code no tab can hold, a text that finds no
    // account; never the tab's row picked before.
    struct CodeHit {
        bool found = false;
        bool refused = false;
        AccountTabRow account;
        bool bySearchKey = false;
        int page = -1; // the tab and row to select (0: none)
        int k = 0;
    };
    static CodeHit lookUpCode(const QString& typed, WalkTabs& tabs, AccountLookup& lookup, bool byName = false);
    // Row r's code looked up (a search key upper-cased first when asked) and taken: the account's code and
    // name put in the row, its tab row selected; none, the row as typed, for a search key that names no leaf
    // of its tab, and for a code refused (s.refusal set, the name cell emptied).
    static std::optional<CodeHit> takeCode(WalkState& s, int r, AccountLookup& lookup, bool upperSearchKey = false,
                                           bool byName = false);
    // Row r's typed code left other than by Tab or Enter (a click on another cell, a save): taken as Enter
    // takes it, the description default put only into an empty description; the current cell stays. A
    // refused code is left in s.refusal for the screen to say.
    static void codeLeft(WalkState& s, int r, AccountLookup& lookup);

    // The top row that brings row k of a tab grid into view.
    static int tabTopRow(int k, int visible, int top);

    // The description default of a line row whose account was just found by search key: row 1 takes
    // the remark (when there is one), a later row the description of the row above (when it has one).
    static void descriptionDefault(WalkState& s, int r);
    // Selects row k of tab `page` and asks the screen to bring it into view.
    static void selectTabRow(WalkState& s, int page, int k);
    // How many rows "擴充行數" adds for the answer: a whole number (else ConversionError), nothing
    // for 0 or less, at most maxAddedRows at once.
    static constexpr int maxAddedRows = 1000;
    static int addedRowCount(const QString& answer);

private:
    static void nextLine(WalkState& s, int r);
    // Sums the amount cell's "+"-joined parts into it and goes to the next line; false (the error
    // set, the cell as typed) when a part is no number.
    static bool sumCellAndGoOn(WalkState& s, int col, int r);
    static void codeCell(WalkState& s, AccountLookup& lookup);
    static void keyStep(WalkState& s, AccountLookup& lookup);
};

} // namespace lumora
