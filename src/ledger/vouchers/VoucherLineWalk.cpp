/*
 * Turns a key press, a click or typed text in the voucher grid into changes of one WalkState,
 * which the form then shows. A key step clears the previous requests, branches on the current
 * column, and sends a code cell through takeCode and lookUpCode, which ask the database before
 * they fall back on the account tabs. While a code is typed, follow moves the tab selection, and
 * lookUpCode later prefers that row when it matches by name. Amount proposals read s.totals as
 * last calculated, so the place of each recalc decides what is offered.
 */
#include "ledger/vouchers/VoucherLineWalk.h"

#include "core/Amounts.h"
#include "core/FailureText.h"

namespace lumora {

// ------------------------------------------------------------------------------------------- tabs

const AccountTabRow* WalkTabs::selectedRow(int page) const
{
    if (page < 0 || page > 7) return nullptr;
    const int k = selected[size_t(page)];
    const auto& list = rows[size_t(page)];
    // The selection is a grid row counted from 1, so k = 1 is list[0]; 0 (the caption row) and a
    // number past the end of the list both give null.
    return k >= 1 && k <= int(list.size()) ? &list[size_t(k - 1)] : nullptr;
}

int WalkTabs::findCode(int page, const QString& code) const
{
    if (page < 0 || page > 7) return 0;
    const auto& list = rows[size_t(page)];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].code == code) return int(i) + 1;
    return 0;
}

int WalkTabs::followCode(const QString& t)
{
    if (t.isEmpty() || t.at(0) < QLatin1Char('1') || t.at(0) > QLatin1Char('8')) return 0;
    const int page = t.at(0).unicode() - '1';
    // The tab changes even when no row matches below, so a caller that gets 0 may still find
    // another tab active.
    activePage = page;
    const auto& list = rows[size_t(page)];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].code.startsWith(t)) return int(i) + 1;
    // With no prefix match the first code not below the text is taken, compared as text and not as
    // numbers: with 1101 and 1201 listed, "115" gives 1201. The list must be in text order for
    // this to be the nearest code.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].code.compare(t) >= 0) return int(i) + 1;
    return 0;
}

int WalkTabs::followName(const QString& t)
{
    if (t.isEmpty()) return 0;
    // One character starts a new name, so the search goes back to the first tab. Longer text goes
    // on from the tab where the shorter text was found, and tabs before it are not searched again.
    if (t.size() == 1) activePage = 0;
    for (int page = qBound(0, activePage, 7); page < 8; ++page) {
        activePage = page;
        const auto& list = rows[size_t(page)];
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name.contains(t)) return int(i) + 1;
    }
    return 0;
}

// ------------------------------------------------------------------------------------------ look-up

namespace {
std::optional<AccountHit> hitOf(dbCursor<AccCat>& c)
{
    AccCat* a = c.first();
    if (!a) return std::nullopt;
    return AccountHit{a->type, a->accCode, a->chinese};
}

// The credit a line is offered: the balance, grouped in thousands; none when its text is no amount.
std::optional<QString> creditProposal(const WalkState& s)
{
    try {
        // The text form of the balance is regrouped here, and a text that cannot be converted
        // means no proposal instead of an exception out of the key step.
        return groupThousandsText(s.totals.balanceText);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}
} // namespace

std::optional<AccountHit> StoreAccountLookup::bySearchKey(const QString& text)
{
    dbCursor<AccCat> c;
    dbQuery q;
    // The typed text is escaped before the wildcards are put around it, so a % or _ in it matches
    // itself.
    q = "searchKey like", QStringLiteral("%") + dbEscapeLike(text) + QStringLiteral("%"), "escape '\\'";
    if (c.select(q) == 0) return std::nullopt;
    return hitOf(c);
}

std::optional<AccountHit> StoreAccountLookup::byCode(const QString& text)
{
    // The text must convert to a whole number before the query is built, since accCode is compared
    // as an int4.
    const std::optional<int> code = tryTextToInt(text);
    if (!code) return std::nullopt;
    dbCursor<AccCat> c;
    dbQuery q;
    q = "accCode=", int4(*code);
    if (c.select(q) == 0) return std::nullopt;
    return hitOf(c);
}

// --------------------------------------------------------------------------------------------- walk

void WalkState::clearRequests()
{
    focusSave = false;
    openEditor = false;
    focusGrid = false;
    showTabPage = -1;
    showTabRow = 0;
    error.clear();
    refusal = {};
}

int VoucherLineWalk::tabTopRow(int k, int visible, int top)
{
    // A row beyond the first screenful is put about mid-screen: k = 12 with 8 visible gives top 8.
    // A nearer row moves the view only when it lies above the top: k = 6 with top 9 gives 2, and k
    // = 3 with top 9 gives 1, the lowest line row.
    const int half = visible / 2;
    if (visible < k) top = k - half;
    if (top > k) top = k - half >= 1 ? k - half : 1;
    return top;
}

void VoucherLineWalk::selectTabRow(WalkState& s, int page, int k)
{
    s.tabs.selected[size_t(page)] = k;
    s.showTabPage = page;
    s.showTabRow = k;
}

void VoucherLineWalk::descriptionDefault(WalkState& s, int r)
{
    // When the source text is empty the cell keeps what it has; otherwise it is overwritten, so a
    // caller that must spare a typed description checks for that first, as codeLeft does.
    if (r == 1 && !s.remark.isEmpty())
        s.cell(colDesc, 1) = s.remark;
    else if (r > 1 && !s.cell(colDesc, r - 1).isEmpty())
        s.cell(colDesc, r) = s.cell(colDesc, r - 1);
}

void VoucherLineWalk::nextLine(WalkState& s, int r)
{
    // Leaving the last row adds an empty one, so row r + 1 exists for the accesses below. The push
    // may move the rows in memory, which makes any reference to a cell taken earlier invalid.
    if (r == s.rowCount() - 1) s.rows.push_back(VoucherRow{});
    // With 8 rows visible and top row 1, leaving row 7 does not scroll, while leaving row 8 moves
    // the top to 2 and brings row 9 into view.
    if (s.visibleRows < s.topRow + r) s.topRow += 1;
    s.col = colCode;
    s.row = r + 1;
    s.currentRow = r + 1;
    s.openEditor = true;
    // s.row must already be the new row, because follow writes a matched name into the row it
    // finds there.
    follow(s, s.cell(colCode, r + 1));
}

void VoucherLineWalk::codeCell(WalkState& s, AccountLookup& lookup)
{
    const int r = s.row;
    const QString t = s.cell(colCode, r);
    if (t.isEmpty()) {
        // An emptied code discards the whole line, amounts included; the recalc below then takes
        // them out of the totals. A balance of 0 is read as a finished voucher and leads to Save.
        s.rows[size_t(r)] = VoucherRow{};
        if (s.totals.balance() == 0)
            s.focusSave = true;
        else
            s.openEditor = true; // the cursor stays in the emptied code cell
        s.recalc();
        return;
    }
    if (!takeCode(s, r, lookup, false, true)) {
        s.openEditor = bool(s.refusal); // refused: the code stays as typed, its editor open
        return;                         // not a leaf: nothing is filled in
    }
    descriptionDefault(s, r);
    s.col = colDesc;
    s.openEditor = true;
}

std::optional<VoucherLineWalk::CodeHit> VoucherLineWalk::takeCode(WalkState& s, int r, AccountLookup& lookup,
                                                                  bool upperSearchKey, bool byName)
{
    const QString t = s.cell(colCode, r);
    const CodeHit hit = lookUpCode(upperSearchKey ? t.toUpper() : t, s.tabs, lookup, byName);
    if (hit.refused) {
        s.refusal = {CodeRefusal::Kind::NoAccount, t};
        s.cell(colName, r).clear(); // no name of an account the code is not
    }
    // Neither found nor refused is the case of a search key whose account its tab does not list:
    // the row stays as typed and no refusal is set.
    if (!hit.found) return std::nullopt;
    // An account found directly by its number has k = 0 and page -1, so the tab selection is left
    // alone and the array is not indexed with -1.
    if (hit.k > 0) selectTabRow(s, hit.page, hit.k);
    s.cell(colCode, r) = hit.account.code;
    s.cell(colName, r) = hit.account.name;
    return hit;
}

void VoucherLineWalk::codeLeft(WalkState& s, int r, AccountLookup& lookup)
{
    s.clearRequests();
    if (r < 1 || r >= s.rowCount() || s.cell(colCode, r).isEmpty()) return;
    // takeCode replaces a search key or partial code with the full code, so leaving the cell has
    // the same effect on it as Enter. The totals are recalculated even when the code is refused.
    if (takeCode(s, r, lookup, false, true) && s.cell(colDesc, r).isEmpty()) descriptionDefault(s, r);
    s.recalc();
}

VoucherLineWalk::CodeHit VoucherLineWalk::lookUpCode(const QString& t, WalkTabs& tabs, AccountLookup& lookup,
                                                     bool byName)
{
    CodeHit out;
    // Fills the result from a tab row; k counts from 1, so it must not be 0 here.
    const auto tabRow = [&](int page, int k) {
        out.found = true;
        out.page = page;
        out.k = k;
        out.account = tabs.rows[size_t(page)][size_t(k - 1)];
        return out;
    };
    if (!tryTextToInt(t)) {
        if (const auto hit = lookup.bySearchKey(t)) {
            out.bySearchKey = true;
            out.page = hit->type - 1;
            // Account types 1 to 8 map to pages 0 to 7. For any other type the result goes back
            // with bySearchKey set but neither found nor refused.
            if (out.page < 0 || out.page > 7) return out;
            tabs.activePage = out.page;
            const int k = tabs.findCode(out.page, QString::number(hit->code));
            return k == 0 ? out : tabRow(out.page, k);
        }
        if (byName) {
            // The account the follow showed while the name was typed, else the first whose name holds it.
            const AccountTabRow* shown = tabs.selectedRow(tabs.activePage);
            if (shown && shown->name.contains(t))
                return tabRow(tabs.activePage, tabs.selected[size_t(tabs.activePage)]);
            // followName starts at the active tab for text longer than one character, so the reset
            // is needed to search all eight tabs.
            tabs.activePage = 0;
            if (const int k = tabs.followName(t)) return tabRow(tabs.activePage, k);
        }
        out.refused = true;
        return out;
    }
    // An exact code wins over the type-ahead and need not be listed in a tab. Only when it is
    // missing can a partial code such as "11" stand for the first tab row that begins with it.
    if (const auto hit = lookup.byCode(t)) {
        out.found = true;
        out.account = {QString::number(hit->code), hit->name};
        return out;
    }
    // The type-ahead, from the text itself: a code no tab can hold, or past its tab's last code, is none.
    if (const int k = tabs.followCode(t)) return tabRow(tabs.activePage, k);
    out.refused = true;
    return out;
}

bool VoucherLineWalk::sumCellAndGoOn(WalkState& s, int col, int r)
{
    // On failure the cell does not change and s.error holds the reason; the cursor stays because
    // nextLine is not reached.
    if (!sumAmountCell(s.cell(col, r), r, &s.error)) return false;
    nextLine(s, r);
    return true;
}

void VoucherLineWalk::key(WalkState& s, AccountLookup& lookup)
{
    s.clearRequests();
    const int r = s.row;
    // Row 0 is the caption row and takes no input.
    if (r < 1 || r >= s.rowCount()) return;
    const int c = s.col;
    keyStep(s, lookup);
    // Selecting a cell runs the totals, so the labels show what the step just proposed.
    if (s.col != c || s.row != r) s.recalc();
}

void VoucherLineWalk::keyStep(WalkState& s, AccountLookup& lookup)
{
    const int r = s.row;
    switch (s.col) {
    case colCode: codeCell(s, lookup); return;
    case colName: return;
    case colDesc: {
        const double balance = s.totals.balance();
        // A negative balance is offered as a positive debit that would level it: -150 proposes
        // 150. A positive one waits for the credit column.
        if (balance < 0) s.cell(colDebit, r) = formatAmount(-balance, false, -1);
        s.col = colDebit;
        s.openEditor = true;
        return;
    }
    case colDebit: {
        // This reference must not be used after sumCellAndGoOn, which may add a row and move the
        // cells.
        QString& debit = s.cell(colDebit, r);
        if (debit.isEmpty()) {
            if (s.totals.balance() > 0) {
                if (const auto proposal = creditProposal(s)) s.cell(colCredit, r) = *proposal;
            }
            s.col = colCredit;
            s.openEditor = true;
            s.recalc();
            return;
        }
        // A filled debit completes the line, so the credit column is skipped.
        if (sumCellAndGoOn(s, colDebit, r)) s.recalc();
        return;
    }
    case colCredit: {
        QString& credit = s.cell(colCredit, r);
        if (credit.isEmpty()) {
            if (s.cell(colDebit, r).isEmpty()) {
                // Both amounts are empty, so the totals are refreshed before the balance is
                // offered. The cursor stays either way; if a proposal was put in, the next Enter
                // finds the cell filled, sums it and goes on.
                s.recalc();
                if (s.totals.balance() > 0) {
                    if (const auto proposal = creditProposal(s)) credit = *proposal;
                }
                s.openEditor = true; // the cursor stays in the credit cell
                return;
            }
            nextLine(s, r);
            s.recalc();
            return;
        }
        if (sumCellAndGoOn(s, colCredit, r)) s.recalc();
        return;
    }
    default: return;
    }
}

void VoucherLineWalk::follow(WalkState& s, const QString& t)
{
    if (t.isEmpty()) return;
    const QChar first = t.at(0);
    // Codes begin with 1 to 8; any other first character, 0 and 9 included, is looked for in the
    // account names.
    if (first >= QLatin1Char('1') && first <= QLatin1Char('8')) {
        const int k = s.tabs.followCode(t);
        if (k > 0) selectTabRow(s, s.tabs.activePage, k);
        return;
    }
    if (const int k = s.tabs.followName(t)) {
        selectTabRow(s, s.tabs.activePage, k);
        // The name cell shows the match while the code cell keeps the typed text; the code itself
        // is filled in later by takeCode.
        if (s.row >= 1 && s.row < s.rowCount())
            s.cell(colName, s.row) = s.tabs.rows[size_t(s.tabs.activePage)][size_t(k - 1)].name;
    }
}

void VoucherLineWalk::tabDoubleClick(WalkState& s, int page)
{
    s.clearRequests();
    const AccountTabRow* acc = s.tabs.selectedRow(page);
    if (!acc) return;
    int k = 0;
    // The first line without a code receives the account, wherever the cursor is. If every line
    // has one, nothing happens, as no row is added here.
    for (int r = 1; r < s.rowCount(); ++r)
        if (s.cell(colCode, r).isEmpty()) {
            k = r;
            break;
        }
    if (k == 0) return;
    s.recalc();
    s.cell(colCode, k) = acc->code;
    s.cell(colName, k) = acc->name;
    if (k > 1 && !s.cell(colDesc, k - 1).isEmpty()) s.cell(colDesc, k) = s.cell(colDesc, k - 1);
    s.col = colDesc;
    s.row = k;
    s.currentRow = k;
    s.focusGrid = true;
    s.openEditor = true;
}

void VoucherLineWalk::selectCell(WalkState& s, int col, int row)
{
    s.recalc();
    s.currentRow = row;
    s.currentCol = col;
    // A click on the name in row 5 while row 2 is selected sets currentRow to 5 but leaves s.row
    // at 2, so the line menu and the editor can refer to different rows.
    if (col == colName) {
        s.col = colCode; // the name is never selected: column 0 of the row already selected
        return;
    }
    s.col = col;
    s.row = row;
}

int VoucherLineWalk::addedRowCount(const QString& answer)
{
    const std::optional<int> n = tryTextToInt(answer);
    if (!n) throw ConversionError(answer, ConversionError::Integer);
    // "1500" gives 1000 and "-3" gives 0; text that is no whole number throws before this.
    return qBound(0, *n, maxAddedRows);
}

void VoucherLineWalk::addRows(WalkState& s, int n)
{
    for (int i = 0; i < n; ++i) s.rows.push_back(VoucherRow{});
}

void VoucherLineWalk::insertLine(WalkState& s)
{
    if (!lineMenuApplies(s)) return;
    // The shift below overwrites the last row, so one that holds a code gets an empty row after it
    // first. Otherwise the row count stays the same.
    if (!s.rows.back()[colCode].isEmpty()) s.rows.push_back(VoucherRow{});
    // Copying runs from the bottom up so that each row is read before it is overwritten; with
    // currentRow 2 and last row 4, row 3 goes to 4, then 2 to 3.
    for (int i = s.rowCount() - 1; i > s.currentRow; --i) s.rows[size_t(i)] = s.rows[size_t(i - 1)];
    s.rows[size_t(s.currentRow)] = VoucherRow{};
}

void VoucherLineWalk::removeLine(WalkState& s)
{
    if (!lineMenuApplies(s)) return;
    for (int i = s.currentRow; i < s.rowCount() - 1; ++i) s.rows[size_t(i)] = s.rows[size_t(i + 1)];
    // The row count does not shrink: the lines below move up by one and the last row, now a
    // duplicate, is blanked.
    s.rows.back() = VoucherRow{};
    s.recalc();
}

void VoucherLineWalk::pasteLine(WalkState& s, const VoucherRow& clipboard)
{
    // A clipboard row without a code is ignored, so it cannot wipe the current line; one with a
    // code replaces that line and does not push it down.
    if (!lineMenuApplies(s) || clipboard[colCode].isEmpty()) return;
    s.rows[size_t(s.currentRow)] = clipboard;
    s.recalc();
}

bool VoucherLineWalk::cellMenuApplies(const WalkState& s)
{
    // Stricter than lineMenuApplies: the highlighted column must be a real one as well.
    return s.currentRow >= 1 && s.currentRow < s.rowCount() && s.currentCol >= 0 && s.currentCol < voucherColumns;
}

} // namespace lumora
