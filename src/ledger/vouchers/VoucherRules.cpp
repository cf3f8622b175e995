/*
 * Turns the text cells of a voucher grid into totals. Each row with a code is first tidied to a
 * single amount side, then its amount is added up as an integer in ledger units, and the sums go
 * back out as doubles and label texts. The rows are changed on the way, so totalling also rewrites
 * the amount cells of the caller. The message table and its lookup stand apart and share no state
 * with the totals.
 */
#include "ledger/vouchers/VoucherRules.h"

#include <limits>

#include "core/Amounts.h"

namespace lumora {

// Parses the label text, so the result is only as exact as that text. NaN fails an ordered
// comparison, so the balance() < 0 test in descriptionActionExecute needs no extra check.
double VoucherTotals::balance() const
{
    // A balance too large to show ("NAN") is no number and never balances.
    return tryAmountTextToNumber(balanceText).value_or(std::numeric_limits<double>::quiet_NaN());
}

// Gaps are allowed: with codes in rows 1 and 4 the result is 4, so callers must still skip the
// rows between that have no code.
int lastLineRow(const VoucherRows& rows)
{
    // The signed cast matters for an empty vector: r starts at -1, the loop is skipped and the
    // result is 0.
    for (int r = int(rows.size()) - 1; r >= 1; --r)
        if (!rows[size_t(r)][colCode].isEmpty()) return r;
    return 0;
}

std::optional<double> tidyLineAmount(VoucherRow& row)
{
    const auto debit = tryTypedAmount(row[colDebit]);
    if (!row[colDebit].isEmpty() && !debit) return std::nullopt; // no number: skipped, cells kept
    // A non-zero debit wins before the credit is even parsed, so an unreadable credit text beside
    // it is cleared too.
    if (!row[colDebit].isEmpty() && *debit != 0) {
        row[colCredit].clear();
        return *debit;
    }
    // From here the debit is either empty or reads as 0. A lone "0" gives 0 rather than none, so
    // the row still counts as having an amount.
    if (row[colCredit].isEmpty()) return row[colDebit].isEmpty() ? std::nullopt : debit; // a debit of 0
    const auto credit = tryTypedAmount(row[colCredit]);
    if (!credit) return std::nullopt;
    // Cleared only after the credit has parsed; a bad credit text therefore leaves a debit of "0"
    // in place.
    row[colDebit].clear();
    return -*credit;
}

// Adds in qint64 so that decimal fractions cannot drift and the balance test is an exact
// comparison. A debit row of "100" and a credit row of "60" come back from the tidy as 100 and
// -60, are summed as 100 and 60, and leave a difference of 40.
VoucherTotals calculateTotals(VoucherRows& rows)
{
    VoucherTotals t;
    qint64 debit = 0;
    qint64 credit = 0;
    bool fits = true;
    const int last = lastLineRow(rows);
    for (int r = 1; r <= last; ++r) {
        VoucherRow& row = rows[size_t(r)];
        if (row[colCode].isEmpty()) continue;
        const std::optional<double> amount = tidyLineAmount(row);
        if (!amount) continue;
        // The sign cannot tell the side: a credit cell of "-5" comes back as +5 and must still
        // lower the credit sum by 5.
        const bool isDebit = row[colCredit].isEmpty(); // the side the tidy kept
        const std::optional<qint64> units = toLedgerUnits(isDebit ? *amount : -*amount);
        qint64& sum = isDebit ? debit : credit;
        // After an overflow the sum holds a wrapped value, so fits stays false to the end. The
        // loop goes on regardless, because the remaining rows still have to be tidied.
        if (!units || __builtin_add_overflow(sum, *units, &sum)) fits = false;
    }
    qint64 difference = 0;
    // Two sums that fit can still overflow here, as with a huge debit sum less a negative credit
    // sum.
    if (__builtin_sub_overflow(debit, credit, &difference)) fits = false;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    t.debit = fits ? fromLedgerUnits(debit) : nan;
    t.credit = fits ? fromLedgerUnits(credit) : nan;
    t.balanced = fits && difference == 0;
    t.debitText = formatAmount(t.debit, false, -1);
    t.creditText = formatAmount(t.credit, false, -1);
    t.balanceText = formatAmount(fits ? fromLedgerUnits(difference) : nan, false, -1);
    return t;
}

// Built once on the first call, so the reference stays valid afterwards. Some texts are only a
// head or hold %1, and the caller completes them: saveSampleActionExecute appends the name and the
// closing quote to SampleSaved.
const QList<QPair<QString, QString>>& voucherFormMessages()
{
    static const QList<QPair<QString, QString>> messages = {
        {voucherKeys::IdNotNumber, QStringLiteral("總帳編號必須是數值.")},
        {voucherKeys::IdExists, QStringLiteral("總帳編號已存在.")},
        {voucherKeys::BeforeClosing, QStringLiteral("傳票日期不能在結帳之前.")},
        {voucherKeys::LineFault, QStringLiteral("第")},
        {voucherKeys::AccountMissing, QStringLiteral("找不到第")},
        {voucherKeys::NoAmount, QStringLiteral("所有行數的借貸數值不可相等於 0.")},
        {voucherKeys::AfterToday, QStringLiteral("[科目表設定], 傳票日期不能在今天之後.")},
        {voucherKeys::TooEarly, QStringLiteral("[科目表設定], 傳票日期不能在")},
        {voucherKeys::Unbalanced, QStringLiteral("借貸未平.")},
        {voucherKeys::RuleDebit, QStringLiteral("---------------")},
        {voucherKeys::RuleCredit, QStringLiteral("---------------")},
        {voucherKeys::AddRowsHow, QStringLiteral("輸入加入多少行數: ")},
        {voucherKeys::SampleNoLines, QStringLiteral("沒有資料. 請先輸入傳票資料.")},
        {voucherKeys::SampleName, QStringLiteral("請輸入範本名稱:")},
        {voucherKeys::SampleReplace, QStringLiteral("範本名稱已存在, 取代嗎?")},
        {voucherKeys::SampleSaved, QStringLiteral("範本 '")},
        {voucherKeys::DropInput, QStringLiteral("取消現在的輸入嗎?")},
        {voucherKeys::InsertRowAt, QStringLiteral("在第")},
        {voucherKeys::DeleteRowAt, QStringLiteral("刪除在第")},
        {voucherKeys::ChooseDescRow, QStringLiteral("請選擇那一行的摘要.")},
        {voucherKeys::AskAmount, QStringLiteral("請輸入金額: ")},
        {voucherKeys::TimeError, QStringLiteral("時間格式錯誤.")},
        {voucherKeys::DateError, QStringLiteral("日期格式錯誤, 請以 年/月/日 輸入存在的日期.")},
        // Refusals of this program beyond the classic table.
        {voucherKeys::EditError, QStringLiteral("這張傳票由單據產生或已被刪除, 不能在這裡更改.")},
        {voucherKeys::PictureError, QStringLiteral("傳票圖案無法儲存: ")},
        {voucherKeys::Unsaved, QStringLiteral("傳票尚未儲存, 儲存嗎?")},
        {voucherKeys::SaveFound, QStringLiteral("傳票 %1 已儲存, 不必重新輸入.")},
        {voucherKeys::SaveNotFound, QStringLiteral("傳票 %1 沒有儲存, 請再按 F4 儲存.")},
        {voucherKeys::NoAccount, QStringLiteral("帳戶編號 %1 不存在.")},
        {voucherKeys::ColCode, QStringLiteral("帳戶編號")},
        {voucherKeys::ColName, QStringLiteral("帳戶名稱")},
        {voucherKeys::ColDesc, QStringLiteral("摘要")},
        {voucherKeys::ColDebit, QStringLiteral("借項")},
        {voucherKeys::ColCredit, QStringLiteral("貸項")},
    };
    return messages;
}

// Scans the table in order. A key that voucherKeys declares but the table lacks, such as
// PageCaption, gives an empty string as well.
QString voucherMessageDefault(const QString& key)
{
    for (const auto& m : voucherFormMessages())
        if (m.first == key) return m.second;
    return QString();
}

} // namespace lumora
