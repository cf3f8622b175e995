/*
 * Reads, checks and stores the ledger's settings row, and derives voucher numbers and opening
 * rows. load hands the numbers out as text, and store parses them back, refusing fewer decimals
 * than the stored amounts need before it changes a field. Messages are looked up through a
 * function the caller can pass, with built-in wording as the fallback.
 */
#include "ledger/vouchers/LedgerSettings.h"

#include <limits>

#include "core/Amounts.h"
#include "core/Core.h"
#include "core/FailureText.h"
#include "ledger/accounts/ChartRules.h"

namespace lumora {

namespace {
QString messageOf(const LedgerSettings::MessageFn& text, QLatin1String key, const QString& def)
{
    return text ? text(key, def) : def;
}
} // namespace

tavixTDateTime LedgerSettings::beginning()
{
    // Takes the row with the lowest oid; without a row, today stands in for the beginning.
    dbStatement st(QStringLiteral("SELECT beginDate FROM AccValue ORDER BY oid LIMIT 1"));
    return st.next() ? tavixTDateTime(st.real(0)) : tavixTDateTime(Clock::current().today());
}

std::optional<LedgerSettingsValues> LedgerSettings::load()
{
    dbCursor<AccValue> c;
    if (c.select() == 0 || !c.first()) return std::nullopt;
    LedgerSettingsValues v;
    v.beginDate = c->beginDate.asDate();
    v.generalLedger = QString::number(c->generalLedger);
    v.signature = c->signature;
    v.showTime = c->showTime;
    v.pageHeight = QString::number(c->pageHeight);
    v.day = QString::number(c->day);
    v.decLen = c->dec_len;
    v.orderMethod = c->orderMethod;
    v.listCount = QString::number(c->listCount);
    return v;
}

bool LedgerSettings::fitsDecimals(double v, int decimals)
{
    if (decimals >= 2) return true;
    // Rounded to `decimals` it shows the same at two decimals, the most the ledger keeps.
    const std::optional<qint64> atTwo = toLedgerUnits(v, 2);
    std::optional<qint64> atFewer = toLedgerUnits(v, decimals);
    if (!atTwo || !atFewer) return false;
    // Scales the rounded amount back to hundredths for the comparison. With one decimal 12.50
    // gives 125, then 1250, equal to 1250, and fits; with none 12.25 gives 12, then 1200 against
    // 1225, and does not.
    for (int d = decimals; d < 2; ++d) *atFewer *= 10;
    return *atFewer == *atTwo;
}

std::optional<DecimalsConflict> LedgerSettings::decimalsConflict(int decimals)
{
    // Every line of every voucher: read through one statement rather than a cursor per line.
    dbStatement lines(
        QStringLiteral("SELECT v.value, g.id FROM Voucher v LEFT JOIN GeneralLedger g ON g.oid = v.generalLedger "
                       "ORDER BY v.oid"));
    // Stops at the first amount that needs more decimals, in the order of the lines' oids. The
    // left join keeps a line in the check even when it has no voucher.
    while (lines.next()) {
        const double value = lines.real(0);
        if (!fitsDecimals(value, decimals)) return DecimalsConflict{int(lines.integer(1)), value};
    }
    return std::nullopt;
}

QString LedgerSettings::conflictMessage(const DecimalsConflict& c, int decimals, const MessageFn& text)
{
    return messageOf(text, chartKeys::DecimalsConflict, QStringLiteral("傳票編號'")) + QString::number(c.voucherId) +
           QStringLiteral("' 有金額 '") + QString::number(c.value, 'g', 15) +
           QStringLiteral("' 資料, 不能更改金額小數位為 '") + QString::number(decimals) + QStringLiteral("'");
}

LedgerSettings::StoreResult LedgerSettings::store(const LedgerSettingsValues& values, const MessageFn& text)
{
    dbCursor<AccValue> c(dbCursorForUpdate);
    if (c.select() == 0 || !c.first()) return {Outcome::NoRow, QString()};
    // Keeping or raising the decimals loses nothing, so the scan over the voucher lines runs only
    // when they are lowered.
    if (values.decLen < c->dec_len) {
        if (const auto conflict = decimalsConflict(values.decLen))
            return {Outcome::Refused, conflictMessage(*conflict, values.decLen, text)};
    }
    // Every number is read before anything is written.
    int numbers[4] = {};
    // The order here fixes the indexes used below: 0 is the voucher number, 1 the page height, 2
    // the day and 3 the list count.
    const QString* texts[4] = {&values.generalLedger, &values.pageHeight, &values.day, &values.listCount};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> n = tryTextToInt(*texts[i]);
        // The page height goes into an int2, so 40000 is refused here just like text that is no
        // number; the others may use the full int range.
        if (!n || (i == 1 && (*n < -32768 || *n > 32767))) {
            return {Outcome::NotANumber, failureMessage(ConversionError(*texts[i], ConversionError::Integer), text)};
        }
        numbers[i] = *n;
    }
    c->beginDate = tavixTDateTime(values.beginDate);
    c->generalLedger = numbers[0];
    c->signature = values.signature;
    c->showTime = values.showTime;
    c->pageHeight = int2(numbers[1]);
    c->day = numbers[2];
    c->purchaseTax = nullptr;
    c->saleTax = nullptr;
    c->dec_len = int1(values.decLen);
    c->orderMethod = int1(values.orderMethod);
    c->listCount = numbers[3];
    decimalPlaces = values.decLen;
    c.update();
    return {Outcome::Stored, QString()};
}

VoucherRows LedgerSettings::openingBalanceRows(const std::array<std::vector<std::pair<QString, QString>>, 3>& tabs,
                                               const MessageFn& text)
{
    // Starts with one blank row, so the accounts begin at index 1.
    VoucherRows rows(1);
    const QString desc = messageOf(text, chartKeys::OpeningDesc, QStringLiteral("開始值"));
    const QString assetDebit = messageOf(text, chartKeys::OpeningAssetDebit, QStringLiteral("0"));
    const QString assetCredit = messageOf(text, chartKeys::OpeningAssetCredit, QString());
    const QString otherDebit = messageOf(text, chartKeys::OpeningOtherDebit, QString());
    const QString otherCredit = messageOf(text, chartKeys::OpeningOtherCredit, QStringLiteral("0"));
    // By default the first tab's rows get 0 as debit and an empty credit, the other two tabs' rows
    // the reverse.
    for (size_t tab = 0; tab < tabs.size(); ++tab)
        for (const auto& [code, name] : tabs[tab])
            rows.push_back(tab == 0 ? VoucherRow{code, name, desc, assetDebit, assetCredit}
                                    : VoucherRow{code, name, desc, otherDebit, otherCredit});
    return rows;
}

int LedgerSettings::proposedNumber(int from)
{
    // The numbers on file from `from` on, in order: the first one missing is free.
    dbStatement st(QStringLiteral("SELECT DISTINCT id FROM GeneralLedger WHERE id >= ?1 ORDER BY id"));
    st.bind(1, qint64(from));
    // n climbs while the numbers follow on: from 5, with 5, 6 and 8 on file, it ends at 7.
    // DISTINCT matters, as a repeated 5 would end the climb at 6.
    qint64 n = from;
    while (st.next() && st.integer(0) == n) ++n;
    return n < std::numeric_limits<int>::max() ? int(n) : from;
}

std::optional<int> LedgerSettings::proposedNewNumber()
{
    dbStatement st(QStringLiteral("SELECT generalLedger FROM AccValue ORDER BY oid LIMIT 1"));
    if (!st.next()) return std::nullopt;
    return proposedNumber(int(st.integer(0)));
}

std::optional<int> LedgerSettings::nextNumberAfterVouchers()
{
    dbCursor<GeneralLedger> c;
    // The highest number comes first, so gaps are ignored: 3 and 7 on file give 8. An empty ledger
    // gives none.
    if (c.select("order by id desc") == 0 || !c.first()) return std::nullopt;
    return c->id + 1;
}

} // namespace lumora
