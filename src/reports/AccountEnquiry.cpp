/*
 * Answers an account enquiry and lays its result out for the screen, paper and a workbook.
 * AccountEnquiry::run checks the request, finds the account, takes the opening balance and lets
 * AccountLines read either the whole listing or just its two ends; a failed check returns early
 * with only the refusal set. EnquiryRows formats the rows on demand, and its lines are shared by
 * the result's table, vouchers and numbers. printTable and exportTable build new tables from a
 * listed table and that result.
 */
#include "reports/AccountEnquiry.h"

#include <cmath>

#include "ledger/closing/LedgerBalances.h"
#include "core/Amounts.h"
#include "store/LedgerTotals.h"

namespace lumora {

const MessageList& AccountEnquiry::messages()
{
    static const MessageList list = {
        {QStringLiteral("1"), QStringLiteral("日期")},
        {QStringLiteral("2"), QStringLiteral("傳票編號")},
        {QStringLiteral("3"), QStringLiteral("備註")},
        {QStringLiteral("4"), QStringLiteral("摘要")},
        {QStringLiteral("5"), QStringLiteral("借項")},
        {QStringLiteral("6"), QStringLiteral("貸項")},
        {QStringLiteral("7"), QStringLiteral("結餘")},
        {enquiryKeys::NoAccountChosen, QStringLiteral("請按 [選擇帳戶] 鈕選擇一個會計帳戶.")},
        {enquiryKeys::AccountMissing, QStringLiteral("找不到會計帳戶編號 '")},
        {QStringLiteral("13"), QStringLiteral("期初結餘")},
        {QStringLiteral("14"), QString(64, QLatin1Char('-'))},
        {QStringLiteral("16"), QStringLiteral("最後結餘")},
        {enquiryKeys::DateFrom, QStringLiteral("由 ")},
        {enquiryKeys::NoData, QStringLiteral("沒有資料.")},
        {enquiryKeys::FileExists, QStringLiteral("檔案存在, 取代它嗎?")},
        {QStringLiteral("20"), QString()},
        {enquiryKeys::AmountError, QStringLiteral("金額錯誤.")},
        {enquiryKeys::Account, QStringLiteral("帳戶:")},
    };
    return list;
}

namespace {

QString text(const ReportTexts& texts, const QString& key)
{
    return reportText(texts, key, defaultText(AccountEnquiry::messages(), key));
}

// The listed lines, formatted when read.
class EnquiryRows : public ReportRowSource {
public:
    EnquiryRows(int type, AccountLines::Request request, double opening)
        : lines(std::move(request), opening), m_type(type)
    {}

    AccountLines lines;

    int rowCount() const override { return int(lines.count()); }
    QString cell(int col, int row) const override
    {
        // Rows count the listed lines from 0, without the titles: table row 1 is row 0 here.
        if (row < 0 || size_t(row) >= lines.count()) return {};
        const AccountLines::Line& l = lines.line(size_t(row));
        switch (col) {
        case 0: return tavixTDateTime(l.stamp).asYearMonthDayText();
        case 1: return QString::number(l.number);
        case 2: return lines.texts(size_t(row)).remark;
        case 3: return lines.texts(size_t(row)).description;
        // The sign picks the column: 250 shows as 250 under debit, -250 as 250 under credit.
        case 4: return l.value > 0 ? formatAmount(l.value) : QString();
        case 5: return l.value > 0 ? QString() : formatAmount(-l.value);
        case 6: return formatAmount(LedgerBalances::shown(l.balance, m_type));
        default: return {};
        }
    }
    // Every line and every running balance lies within the opening and the listed debits and credits
    // (or the final balance), signs either way; dates are of one length.
    QString widestFigure(int col) const override
    {
        if (col == 0) return tavixTDateTime(dateBound).asYearMonthDayText();
        return col >= 4 && col <= 6 ? formatAmount(-amountBound) : QString();
    }

    double amountBound = 0;
    double dateBound = 0;

private:
    int m_type;
};

} // namespace

// Message 9 stops at an opening quote, so the code and the closing quote are added here. The code
// is a parameter because a refused result still has accountCode 0.
QString AccountEnquiry::refusalText(const EnquiryResult& result, int code, const ReportTexts& texts)
{
    if (result.refusal == enquiryKeys::AccountMissing) return text(texts, enquiryKeys::AccountMissing) + QString::number(code) + QStringLiteral("'.");
    return reportText(texts, result.refusal, defaultText(messages(), result.refusal));
}

EnquiryResult AccountEnquiry::run(const EnquiryRequest& request, const ReportTexts& texts)
{
    EnquiryResult r;
    if (request.code == 0) {
        r.refusal = enquiryKeys::NoAccountChosen;
        return r;
    }
    // Unset means no filter, which differs from a typed 0: that one keeps only lines of amount
    // zero.
    std::optional<double> amount;
    if (!request.amount.trimmed().isEmpty()) {
        amount = tryAmountTextToNumber(request.amount);
        if (!amount) {
            r.refusal = enquiryKeys::AmountError;
            return r;
        }
    }
    // Should several accounts carry the code, the lowest oid is taken, so the choice does not
    // vary.
    dbStatement acc(
        QStringLiteral("SELECT oid, accCode, chinese, type FROM AccCat WHERE accCode = ?1 ORDER BY oid LIMIT 1"));
    acc.bind(1, request.code);
    if (!acc.next()) {
        r.refusal = enquiryKeys::AccountMissing;
        return r;
    }
    const dbReference<AccCat> account(oid_t(acc.integer(0)));
    r.accountCode = acc.integer(1);
    r.accountName = acc.text(2);
    r.accountText = QString::number(r.accountCode) + QLatin1Char(' ') + r.accountName;
    r.type = int(acc.integer(3));

    r.opening = LedgerBalances::openingBefore(account, request.from);

    QVector<int> widths = defaultWidths();
    r.table = ReportTable(widths);
    r.table.setLastTextCol(lastTextCol);
    r.table.setRowNameColumns(rowNameColumns);
    r.table.setDate(0);
    QStringList titles;
    for (int c = 1; c <= 7; ++c) titles << text(texts, QByteArray::number(c).constData());
    r.table.appendRow(titles);

    // The window is raised to at least 1 before the cast, as a negative int would become a huge
    // size_t.
    AccountLines::Request lines{account,        r.type,          request.from,   request.to, request.sortBy,
                                request.remark, request.description, amount, size_t(qMax(1, request.window)),
                                std::nullopt};
    // Totals stay set exactly when the listing is read by its ends. They are fetched first because
    // the choice depends on how many lines and vouchers the period holds; when readByEnds
    // declines, they are dropped and everything is read.
    std::optional<LedgerBalances::LineTotals> totals;
    if (AccountLines::unfilteredByDate(lines)) {
        qint64 vouchers = 0;
        totals = LedgerBalances::lineTotals(account, request.from, request.to, &vouchers);
        if (!AccountLines::readByEnds(lines, totals->lines, vouchers)) totals.reset();
    }
    auto rows = std::make_shared<EnquiryRows>(r.type, std::move(lines), r.opening);
    if (totals) {
        // The lines between the ends are not read here, so the balance and totals come from
        // LedgerBalances. The balance must be known before readEnds, which works the tail's
        // balances back from it.
        r.balance = LedgerBalances::balanceAt(account, request.to);
        r.debit = totals->debits;
        r.credit = totals->credits;
        rows->lines.readEnds(totals->lines, r.balance);
    } else {
        AccountWalk walk = rows->lines.readAll();
        r.balance = walk.finish();
        r.debit = roundToLedger(walk.debits());
        r.credit = roundToLedger(walk.credits());
    }
    // With an opening of -1000, debits of 300 and credits of 500 the first term is 1800.
    rows->amountBound = qMax(std::abs(r.opening) + r.debit + r.credit, std::abs(r.balance));
    rows->dateBound = request.to.stamp;
    // An aliasing pointer: it points at the lines but keeps the whole EnquiryRows alive, so
    // vouchers and numbers stay valid after the table is gone. It must be made before rows is
    // moved away below.
    r.vouchers.lines = std::shared_ptr<const AccountLines>(rows, &rows->lines);
    r.numbers.lines = r.vouchers.lines;
    r.table.setRowSource(std::move(rows));
    if (r.table.rowCount() > 1) r.table.setFixedRows(1);
    return r;
}

// The copy keeps the columns of the listed table, is cut back to the titles and refilled. With 3
// listed lines the rows are 0 titles, 1 heading, 2 opening, 3 to 5 lines, 6 rule and 7 closing, so
// the group runs from 1 to 7.
ReportTable AccountEnquiry::printTable(const EnquiryResult& result, const ReportTable& listed,
                                       const QString& fromText, const QString& opening, const QString& debit,
                                       const QString& credit, const QString& balance, const ReportTexts& texts)
{
    ReportTable t = listed;
    t.setRowCount(1);
    const int heading =
        t.appendRow({text(texts, enquiryKeys::Account), QString::number(result.accountCode), result.accountName});
    t.appendRow({fromText, QString(), QString(), text(texts, "13"), QString(), QString(), opening});
    for (int r = 1; r < listed.rowCount(); ++r) t.appendRow(listed.row(r));
    const QString rule = text(texts, "14");
    t.appendRow(QStringList(t.colCount(), rule));
    const int last = t.appendRow({QString(), QString(), QString(), text(texts, "16"), debit, credit, balance});
    t.addRowGroup(heading, last);
    t.setFixedRows(1);
    return t;
}

ReportTable AccountEnquiry::exportTable(const EnquiryResult& result, const ReportTable& listed,
                                        const ReportTexts& texts)
{
    const EnquiryVouchers& vouchers = result.vouchers;
    ReportTable t({250, 64, 80, 250, 100, 100});
    t.setLastTextCol(3);
    t.setDate(2);
    t.appendRow({text(texts, enquiryKeys::Account) + QLatin1Char(' ') + result.accountText});
    const int above = t.rowCount();
    const QString second = text(texts, "20");
    // Row 0 carries the titles through the same column order and has no voucher; row r belongs to
    // vouchers[r - 1].
    for (int r = 0; r < listed.rowCount(); ++r) {
        QString description = listed.cell(3, r);
        if (r > 0 && size_t(r - 1) < vouchers.size()) {
            // OFFSET 1 skips the voucher's first line by oid; a voucher with one line gives no row
            // and the description stays as listed.
            dbStatement st(QStringLiteral(
                "SELECT description FROM Voucher WHERE generalLedger = ?1 ORDER BY oid LIMIT 1 OFFSET 1"));
            st.bind(1, qint64(vouchers[size_t(r - 1)]));
            if (st.next()) description += QLatin1Char(' ') + st.text(0);
        }
        t.appendRow({listed.cell(2, r), second, listed.cell(0, r), description, listed.cell(4, r), listed.cell(5, r)});
    }
    // With above at 1, the account row and the titles both stay fixed.
    t.setFixedRows(above + 1);
    return t;
}

} // namespace lumora
