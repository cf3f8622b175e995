/*
 * Turns a table of quick entries against one main account into vouchers, and drives the typing of
 * that table. The steps of QuickBookWalk change the cells and the current row and column of a
 * QuickWalkState and set flags such as openEditor, focusSave and balances for the caller to act
 * on. calculateQuickBalances fills the running balance column. QuickBookPosting::save posts a
 * voucher for each finished row inside one savepoint, so one refusal takes all of them back.
 * Entries start at row 1; row 0 is skipped throughout.
 */
#include "ledger/quickbook/QuickBook.h"

#include <QStringList>

#include "ledger/closing/LedgerBalances.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "ledger/vouchers/VoucherRules.h"
#include "core/Amounts.h"
#include "core/FailureText.h"

namespace lumora {

// ------------------------------------------------------------------------------------ messages

const std::vector<std::pair<QString, QString>>& quickBookMessages()
{
    static const std::vector<std::pair<QString, QString>> messages = {
        {quickBookKeys::ColCode, QStringLiteral("帳戶編號")},
        {quickBookKeys::ColName, QStringLiteral("帳戶名稱")},
        {quickBookKeys::ColDate, QStringLiteral("日期")},
        {quickBookKeys::ColDesc, QStringLiteral("摘要")},
        {quickBookKeys::ColOut, QStringLiteral("支出")},
        {quickBookKeys::ColIn, QStringLiteral("存入")},
        {quickBookKeys::ColBalance, QStringLiteral("結餘")},
        {quickBookKeys::PickCode, QStringLiteral("帳戶編號")},
        {quickBookKeys::PickName, QStringLiteral("帳戶名稱")},
        {quickBookKeys::NoMainAccount, QStringLiteral("請選擇帳戶.")},
        {quickBookKeys::IdExists, QStringLiteral("傳票編號已存在.")},
        {quickBookKeys::BeforeClosing, QStringLiteral("傳票日期不能在年結之前.")},
        {quickBookKeys::RowHead, QStringLiteral("第")},
        {quickBookKeys::AccountMissing, QStringLiteral("找不到第")},
        {quickBookKeys::CloseQuestion, QStringLiteral("是否關閉?")},
        {quickBookKeys::PrintAccount, QStringLiteral("帳戶: ")},
        {quickBookKeys::PrintRemark, QStringLiteral("備註: ")},
        {quickBookKeys::PrintOpening, QStringLiteral("期初結餘: ")},
        {quickBookKeys::AddRowsHow, QStringLiteral("輸入加入多少行數: ")},
        {quickBookKeys::NoData, QStringLiteral("沒有資料.")},
        {quickBookKeys::FileExists, QStringLiteral("檔案存在, 取代它嗎?")},
        {quickBookKeys::InsertRowAt, QStringLiteral("在第")},
        {quickBookKeys::DeleteRowAt, QStringLiteral("刪除在第")},
        {quickBookKeys::ImportFail, QStringLiteral("表格保持不變.")},
        {quickBookKeys::Reading, QStringLiteral("讀取活頁簿中...")},
        {quickBookKeys::NoAccount, QStringLiteral("帳戶編號 %1 不存在.")},
        {quickBookKeys::OwnAccount, QStringLiteral("帳戶編號 %1 是本表的帳戶, 請輸入另一個帳戶.")},
    };
    return messages;
}

QString quickMessageDefault(const QString& key)
{
    for (const auto& m : quickBookMessages())
        if (m.first == key) return m.second;
    return QString();
}

// ------------------------------------------------------------------------------------ dates, balances

QString quickDateText(const QDate& d) { return tavixTDateTime(d).asShortDateText(); }

std::optional<QDate> quickDate(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<QString> quickOpeningBalanceText(const dbReference<AccCat>& mainAccount, const QDate& today)
{
    AccCat a;
    if (mainAccount.isNull() || !db.fetchRecord(AccCat::dbDescriptor(), mainAccount.getOid(), &a)) return std::nullopt;
    if (a.type < 1 || a.type > 8) return std::nullopt;
    return formatAmount(LedgerBalances::shown(LedgerBalances::balanceAtStartOf(mainAccount, today), a.type), false, -1);
}

namespace {
// The row's movement: minus paid out when it is filled, else plus paid in; none when neither.
std::optional<double> movementOf(const QuickRow& row)
{
    // Paid out wins when both cells are filled: out 50 and in 80 move -50. save picks its amount
    // in the same order, so the balance shown and the voucher agree. typedAmount throws
    // ConversionError on a text it cannot read.
    if (!row[qOut].isEmpty()) return -typedAmount(row[qOut]);
    if (!row[qIn].isEmpty()) return typedAmount(row[qIn]);
    return std::nullopt;
}
} // namespace

// Opening 1000, out 200, then in 50 give 800 and 850. A row with a code but no amount repeats the
// balance before it, a row without a code shows none, and an unreadable opening text counts as 0.
// The balance after the last row is returned.
QString calculateQuickBalances(QuickRows& rows, const QString& openingText)
{
    double b = tryAmountTextToNumber(openingText).value_or(0);
    for (size_t r = 1; r < rows.size(); ++r) {
        QuickRow& row = rows[r];
        row[qBalance].clear();
        if (row[qCode].isEmpty()) continue;
        try {
            // b changes only when the whole right side succeeded, so an unreadable amount leaves
            // the running balance as it was for the next row.
            b = roundToLedger(b + movementOf(row).value_or(0));
            row[qBalance] = formatAmount(b, false, -1);
        } catch (const ConversionError&) {
            // the row moves nothing: no balance is known for it
        }
    }
    return formatAmount(b, false, -1);
}

// ------------------------------------------------------------------------------------ the walk

std::optional<QDate> QuickBookWalk::shorthandDate(const QString& t, const std::optional<QDate>& base)
{
    // One part is a day in the base's month, two are month and day in the base's year, three carry
    // their own year and need no base. From base 2024/03/10, "15" gives 2024/03/15 and "4.2" gives
    // 2024/04/02. A day the month does not have gives nothing.
    const QStringList parts = t.split(QLatin1Char('.'));
    if (parts.size() == 1) {
        const std::optional<int> n = tryTextToInt(t);
        if (!n || *n <= 0 || !base) return std::nullopt;
        const QDate d(base->year(), base->month(), *n);
        return d.isValid() ? std::optional(d) : std::nullopt;
    }
    if (parts.size() == 2) {
        const std::optional<int> m = tryTextToInt(parts[0]);
        const std::optional<int> d = tryTextToInt(parts[1]);
        if (!m || !d || !base) return std::nullopt;
        const QDate date(base->year(), *m, *d);
        return date.isValid() ? std::optional(date) : std::nullopt;
    }
    const std::optional<int> y = tryTextToInt(parts[0]);
    const std::optional<int> m = tryTextToInt(parts[1]);
    const std::optional<int> d = tryTextToInt(parts.mid(2).join(QLatin1Char('.')));
    if (!y || !m || !d || *y < 0) return std::nullopt;
    // Year 5 becomes 2015, 24 becomes 2024, and 113 stays 113.
    const int year = *y < 10 ? 2010 + *y : *y < 100 ? 2000 + *y : *y;
    const QDate date(year, *m, *d);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<int> QuickBookWalk::rowsToAdd(const QString& answer)
{
    const QString t = answer.trimmed();
    // Five characters are enough for 10000 and keep toInt below clear of overflow. isDigit also
    // accepts digits of other scripts, hence the test against 127.
    if (t.isEmpty() || t.size() > 5) return std::nullopt;
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
    const int n = t.toInt();
    if (n < 1 || n > 10000) return std::nullopt;
    return n;
}

void QuickBookWalk::selectTabRow(QuickWalkState& s, int page, int k)
{
    s.tabs.selected[size_t(page)] = k;
    s.showTabPage = page;
    s.showTabRow = k;
}

// Row 1 takes today, and only into an empty cell; replace has no effect there. Later rows copy the
// date above, over a filled cell when replace is set, unless the date above is empty.
void QuickBookWalk::dateDefault(QuickWalkState& s, int r, bool replace)
{
    if (r == 1) {
        if (s.cell(qDate, 1).isEmpty()) s.cell(qDate, 1) = quickDateText(s.today);
        return;
    }
    if (r > 1 && !s.cell(qDate, r - 1).isEmpty() && (replace || s.cell(qDate, r).isEmpty()))
        s.cell(qDate, r) = s.cell(qDate, r - 1);
}

void QuickBookWalk::follow(QuickWalkState& s)
{
    if (s.row < 1 || s.row >= s.rowCount()) return;
    const int k = s.tabs.followCode(s.cell(qCode, s.row));
    if (k > 0) selectTabRow(s, s.tabs.activePage, k);
}

// s.refusal must be empty on entry, as key and codeLeft leave it; an old one would make a found
// code count as refused. True means the row took the account. False without a refusal means the
// look-up neither found nor refused the code, and the row stays as it was.
bool QuickBookWalk::lookUpCode(QuickWalkState& s, int r, AccountLookup& lookup)
{
    const QString typed = s.cell(qCode, r);
    const VoucherLineWalk::CodeHit hit = VoucherLineWalk::lookUpCode(typed, s.tabs, lookup);
    if (hit.refused)
        s.refusal = {CodeRefusal::Kind::NoAccount, typed};
    else if (hit.found && !s.mainCode.isEmpty() && hit.account.code == s.mainCode)
        s.refusal = {CodeRefusal::Kind::OwnAccount, s.mainCode};
    if (s.refusal) s.cell(qName, r).clear(); // no name of an account the row is not on
    if (!hit.found || s.refusal) return false;
    if (hit.k > 0) selectTabRow(s, hit.page, hit.k);
    s.cell(qCode, r) = hit.account.code;
    s.cell(qName, r) = hit.account.name;
    dateDefault(s, r, hit.bySearchKey);
    return true;
}

void QuickBookWalk::codeCell(QuickWalkState& s, AccountLookup& lookup)
{
    const int r = s.row;
    // An empty code ends the entry: the row is cleared up to its description and the focus is
    // asked for the save. The amount cells are not cleared, but a row without a code counts in
    // neither the balances nor the save.
    if (s.cell(qCode, r).isEmpty()) {
        for (int c : {qCode, qName, qDate, qDesc}) s.cell(c, r).clear();
        s.balances = true;
        s.focusSave = true;
        return;
    }
    if (!lookUpCode(s, r, lookup)) {
        s.openEditor = bool(s.refusal); // refused: the code stays as typed, its editor open
        return;
    }
    s.col = qDate;
    s.openEditor = true;
}

// Looks up the code of row r without moving s.row or s.col or opening an editor; a refusal is
// reported through s.refusal. The balances are marked as due even then.
void QuickBookWalk::codeLeft(QuickWalkState& s, int r, AccountLookup& lookup)
{
    s.focusSave = s.openEditor = false;
    s.showTabPage = -1;
    s.showTabRow = 0;
    s.refusal = {};
    if (r < 1 || r >= s.rowCount() || s.cell(qCode, r).isEmpty()) return;
    lookUpCode(s, r, lookup);
    s.balances = true;
}

void QuickBookWalk::dateCell(QuickWalkState& s)
{
    const int r = s.row;
    // From row 2 on the base is the date of the row above. If that cannot be read there is no
    // base, and only a three-part shorthand still turns into a date.
    std::optional<QDate> base;
    if (r == 1)
        base = s.today;
    else
        base = quickDate(s.cell(qDate, r - 1));
    // A text that is no shorthand stays as typed and the walk goes on; save is where an unreadable
    // date is refused.
    if (const std::optional<QDate> d = shorthandDate(s.cell(qDate, r), base)) s.cell(qDate, r) = quickDateText(*d);
    if (s.cell(qDesc, r).isEmpty()) {
        if (r == 1 && !s.remark.isEmpty())
            s.cell(qDesc, 1) = s.remark;
        else if (r > 1 && !s.cell(qDesc, r - 1).isEmpty())
            s.cell(qDesc, r) = s.cell(qDesc, r - 1);
    }
    s.col = qDesc;
    s.openEditor = true;
}

void QuickBookWalk::amountCell(QuickWalkState& s, int col)
{
    const int r = s.row;
    // A reference into s.rows: the push_back below may move the rows, so text must not be used
    // after it.
    QString& text = s.cell(col, r);
    if (col == qOut && text.isEmpty()) {
        s.col = qIn;
        s.openEditor = true;
        return;
    }
    if (!sumAmountCell(text, r, &s.error)) {
        s.openEditor = true;
        return;
    }
    if (r == s.rowCount() - 1) s.rows.push_back(QuickRow{});
    if (s.visibleRows < s.topRow + r) s.topRow += 1;
    // The code is carried down into the next row, whose name stays empty until that code is looked
    // up.
    if (s.cell(qCode, r + 1).isEmpty()) s.cell(qCode, r + 1) = s.cell(qCode, r);
    s.col = qCode;
    s.row = r + 1;
    s.openEditor = true;
    // Reads s.row, so it must come after the move to the next row.
    follow(s);
    s.balances = true;
}

void QuickBookWalk::key(QuickWalkState& s, AccountLookup& lookup)
{
    // The outcomes of the previous key are wiped first, so what is set on return belongs to this
    // key alone.
    s.focusSave = s.openEditor = s.balances = false;
    s.showTabPage = -1;
    s.showTabRow = 0;
    s.error.clear();
    s.refusal = {};
    if (s.row < 1 || s.row >= s.rowCount()) return;
    switch (s.col) {
    case qCode: codeCell(s, lookup); return;
    case qDate: dateCell(s); return;
    case qDesc:
        // With tab page 3 active the walk skips the paid-out cell; on the other pages an empty
        // paid-out cell leads on to paid in.
        s.col = s.tabs.activePage == 3 ? qIn : qOut;
        s.openEditor = true;
        return;
    case qOut:
    case qIn: amountCell(s, s.col); return;
    default: return;
    }
}

void QuickBookWalk::tabDoubleClick(QuickWalkState& s, int page)
{
    s.refusal = {};
    const AccountTabRow* acc = s.tabs.selectedRow(page);
    if (!acc) return;
    if (!s.mainCode.isEmpty() && acc->code == s.mainCode) {
        s.refusal = {CodeRefusal::Kind::OwnAccount, s.mainCode};
        return;
    }
    // The first row without a name is taken, even when it holds a code that was never looked up;
    // that code is overwritten. 0 means none was free, since row 0 is no candidate.
    int i = 0;
    for (int r = 1; r < s.rowCount(); ++r)
        if (s.cell(qName, r).isEmpty()) {
            i = r;
            break;
        }
    if (i == 0) {
        s.rows.push_back(QuickRow{});
        i = s.rowCount() - 1;
    }
    s.cell(qCode, i) = acc->code;
    s.cell(qName, i) = acc->name;
    dateDefault(s, i, true);
    s.row = i;
    s.col = qDate;
    s.openEditor = true;
}

void QuickBookWalk::insertLine(QuickRows& rows, int currentRow)
{
    if (currentRow < 1 || currentRow >= int(rows.size())) return;
    // The table grows only when its last row has a code; otherwise that row's place is reused.
    // Rows A, B, blank with an insert at 1 become blank, A, B. The copy runs from the bottom up,
    // because downwards each row would be overwritten before it was copied.
    if (!rows.back()[qCode].isEmpty()) rows.push_back(QuickRow{});
    for (int r = int(rows.size()) - 1; r > currentRow; --r) rows[size_t(r)] = rows[size_t(r - 1)];
    rows[size_t(currentRow)] = QuickRow{};
}

void QuickBookWalk::removeLine(QuickRows& rows, int currentRow)
{
    if (currentRow < 1 || currentRow >= int(rows.size())) return;
    // The number of rows stays: A, B, C without row 2 become A, C, blank. For the last row the
    // loop does nothing and the row is only blanked.
    for (int r = currentRow; r < int(rows.size()) - 1; ++r) rows[size_t(r)] = rows[size_t(r + 1)];
    rows.back() = QuickRow{};
}

// ------------------------------------------------------------------------------------ the save

namespace {
bool endsTheSave(const QuickRow& row) { return row[qCode].isEmpty() || (row[qName].isEmpty() && row[qDate].isEmpty()); }
bool holdsMovement(const QuickRow& row)
{
    // A code alone is no movement: amountCell carries the code into the next row, so a finished
    // table can end in such a row and must still save.
    return !row[qCode].isEmpty() &&
           (!row[qName].isEmpty() || !row[qDate].isEmpty() || !row[qOut].isEmpty() || !row[qIn].isEmpty());
}
} // namespace

QuickSaveResult QuickBookPosting::save(const dbReference<AccCat>& mainAccount, const QString& remark,
                                       const QuickRows& rows, const MessageFn& text)
{
    const auto msg = [&text](QLatin1String key) {
        return text ? text(key, quickMessageDefault(key)) : quickMessageDefault(key);
    };
    QuickSaveResult result;
    const auto refuse = [&](int row, const QString& message) {
        result.row = row;
        result.message = message;
        return result;
    };
    const auto rowText = [&](int r, const QString& tail) { return msg(quickBookKeys::RowHead) + QString::number(r) + tail; };
    if (rows.size() < 2 || rows[1][qCode].isEmpty()) return result;
    if (mainAccount.isNull()) {
        result.noMainAccount = true;
        return refuse(0, msg(quickBookKeys::NoMainAccount));
    }
    {
        dbCursor<AccValue> settings;
        if (settings.select() == 0) return result;
    }

    // The rows saved end at the first row without a code or with neither name nor date; that row or a
    // later one that still holds a movement (a code never looked up beside an amount) is no silent loss.
    int end = int(rows.size());
    for (int r = 1; r < int(rows.size()); ++r)
        if (endsTheSave(rows[size_t(r)])) {
            end = r;
            break;
        }
    // The refusal names the row where the save would stop, not the later one: with row 3 blank and
    // row 4 filled it points at 3.
    for (int r = end; r < int(rows.size()); ++r)
        if (holdsMovement(rows[size_t(r)])) return refuse(end, rowText(end, QStringLiteral("行帳戶編號錯誤.")));
    // Every date reads before anything is written.
    for (int r = 1; r < end; ++r)
        if (!quickDate(rows[size_t(r)][qDate])) return refuse(r, rowText(r, QStringLiteral("行帳戶編號錯誤.")));

    dbSavepoint savepoint;
    // Refusing row 5 also takes back the vouchers of rows 1 to 4, so the count returns to 0.
    const auto undo = [&](int row, const QString& message) {
        savepoint.rollback();
        result.vouchers = 0;
        return refuse(row, message);
    };
    for (int r = 1; r < end; ++r) {
        const QuickRow& row = rows[size_t(r)];
        const std::optional<int> code = tryTextToInt(row[qCode]);
        if (!code) return undo(r, rowText(r, QStringLiteral("行帳戶編號錯誤.")));
        if (row[qOut].isEmpty() && row[qIn].isEmpty())
            return undo(r, rowText(r, QStringLiteral("行必須填寫存支數值.")));
        double amount = 0;
        try {
            amount = typedAmount(row[qOut].isEmpty() ? row[qIn] : row[qOut]);
        } catch (const ConversionError& e) {
            return undo(r, lineFailureMessage(r, e)); // as the walk said it
        }
        // Paid out 200 gives -200 on the main account and 200 on the other, so the two lines of
        // the voucher cancel out.
        const double v = row[qOut].isEmpty() ? amount : -amount;

        // A code of no leaf account leaves the line without one: the posting refuses its row 2.
        const std::optional<dbReference<AccCat>> account = VoucherPosting::leafAccountByCode(*code);
        // The book's own account against itself would move nothing while the running balance counted it.
        if (account && account->getOid() == mainAccount.getOid())
            return undo(r, rowText(r, QStringLiteral("行: ")) + msg(quickBookKeys::OwnAccount).arg(*code));
        // No number: the posting takes the ledger's proposal, the number F3 offers, and moves the
        // next number past it.
        VoucherPosting posting;
        posting.when = tavixTDateTime(*quickDate(row[qDate]));
        posting.remark = remark;
        posting.type = 0;
        posting.keepZeroLines = true;
        posting.keepZeroVoucher = true;
        posting.lines = {PostingLine{mainAccount, row[qDesc], v, std::nullopt},
                         PostingLine{account.value_or(dbReference<AccCat>()), row[qDesc], -v,
                                     account ? std::optional<int>(*code) : std::nullopt}};
        const VoucherSaveResult stored = posting.post();
        if (!stored.stored) {
            const QString& key = stored.refusal.key;
            if (key == voucherKeys::IdExists) return undo(r, msg(quickBookKeys::IdExists));
            if (key == voucherKeys::BeforeClosing) return undo(r, msg(quickBookKeys::BeforeClosing));
            // Row 2 is the posting's second line, the typed account; the message names the table's
            // row r instead.
            if (key == voucherKeys::AccountMissing && stored.refusal.row == 2)
                return undo(r, msg(quickBookKeys::AccountMissing) + QString::number(r) + QStringLiteral("行帳戶編號") + QString::number(*code) +
                                   QStringLiteral("."));
            // Whatever else the posting refuses (the days-back limit, a main account no longer a
            // leaf): the row and the voucher form's words.
            return undo(r, rowText(r, QStringLiteral("行: ")) + VoucherPosting::message(stored.refusal));
        }
        ++result.vouchers;
    }
    savepoint.release();
    result.saved = true;
    return result;
}

} // namespace lumora
