#include "reports/AccountEnquiry.h"

#include <cmath>

#include "ledger/closing/LedgerBalances.h"
#include "reports/AccountWalk.h"
#include "shell/Amounts.h"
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
        {QStringLiteral("8"), QStringLiteral("請按 [選擇帳戶] 鈕選擇一個會計帳戶.")},
        {QStringLiteral("9"), QStringLiteral("找不到會計帳戶編號 '")},
        {QStringLiteral("13"), QStringLiteral("期初結餘")},
        {QStringLiteral("14"), QString(64, QLatin1Char('-'))},
        {QStringLiteral("16"), QStringLiteral("最後結餘")},
        {QStringLiteral("17"), QStringLiteral("由 ")},
        {QStringLiteral("18"), QStringLiteral("沒有資料.")},
        {QStringLiteral("19"), QStringLiteral("檔案存在, 取代它嗎?")},
        {QStringLiteral("20"), QString()},
        {QStringLiteral("AMOUNT"), QStringLiteral("金額錯誤.")},
    };
    return list;
}

namespace {

QString text(const ReportTexts& texts, const char* key)
{
    const QString k = QString::fromLatin1(key);
    return reportText(texts, k, defaultText(AccountEnquiry::messages(), k));
}

// The listed lines as their numbers, the remarks and descriptions as their stored UTF-8 bytes one
// after another; a row's texts are made when it is read (drawn, printed, exported).
class EnquiryRows : public ReportRowSource {
public:
    struct Line {
        double stamp, value, shownBalance;
        int number;
        qsizetype remarkAt, descriptionAt, end; // in utf8
    };
    std::vector<Line> lines;
    QByteArray utf8;

    void add(double stamp, double value, double shownBalance, int number, QByteArrayView remark,
             QByteArrayView description)
    {
        const qsizetype remarkAt = utf8.size();
        utf8.append(remark);
        const qsizetype descriptionAt = utf8.size();
        utf8.append(description);
        lines.push_back({stamp, value, shownBalance, number, remarkAt, descriptionAt, utf8.size()});
    }
    QString text(qsizetype at, qsizetype end) const { return QString::fromUtf8(utf8.constData() + at, end - at); }

    int rowCount() const override { return int(lines.size()); }
    QString cell(int col, int row) const override
    {
        const Line& l = lines[size_t(row)];
        switch (col) {
        case 0: return tavixTDateTime(l.stamp).asYearMonthDayText();
        case 1: return QString::number(l.number);
        case 2: return text(l.remarkAt, l.descriptionAt);
        case 3: return text(l.descriptionAt, l.end);
        case 4: return l.value > 0 ? formatAmount(l.value) : QString();
        case 5: return l.value > 0 ? QString() : formatAmount(-l.value);
        case 6: return formatAmount(l.shownBalance);
        default: return {};
        }
    }
};

} // namespace

QString AccountEnquiry::refusalText(const EnquiryResult& result, int code, const ReportTexts& texts)
{
    if (result.refusal == QLatin1String("9")) return text(texts, "9") + QString::number(code) + QStringLiteral("'.");
    return reportText(texts, result.refusal, defaultText(messages(), result.refusal));
}

EnquiryResult AccountEnquiry::run(const EnquiryRequest& request, const ReportTexts& texts)
{
    EnquiryResult r;
    if (request.code == 0) {
        r.refusal = QStringLiteral("8");
        return r;
    }
    std::optional<double> amount;
    if (!request.amount.trimmed().isEmpty()) {
        amount = tryAmountTextToNumber(request.amount);
        if (!amount) {
            r.refusal = QStringLiteral("AMOUNT");
            return r;
        }
    }
    dbStatement acc(
        QStringLiteral("SELECT oid, accCode, chinese, type FROM AccCat WHERE accCode = ?1 ORDER BY oid LIMIT 1"));
    acc.bind(1, request.code);
    if (!acc.next()) {
        r.refusal = QStringLiteral("9");
        return r;
    }
    const dbReference<AccCat> account(oid_t(acc.integer(0)));
    r.accountText = QString::number(acc.integer(1)) + QLatin1Char(' ') + acc.text(2);
    r.type = int(acc.integer(3));

    r.opening = LedgerBalances::openingBefore(account, request.from);
    AccountWalk walk(r.opening, AccountWalk::stepsOf(account, r.type, request.from, request.to));

    QVector<int> widths = defaultWidths();
    r.table = ReportTable(widths);
    r.table.setLastTextCol(lastTextCol);
    r.table.setDate(0);
    QStringList titles;
    for (int c = 1; c <= 7; ++c) titles << text(texts, QByteArray::number(c).constData());
    r.table.appendRow(titles);

    QString sql = QStringLiteral("SELECT g.oid, g.id, g.transDate, g.remark, v.description, v.value FROM Voucher v "
                                 "JOIN GeneralLedger g ON g.oid = v.generalLedger WHERE v.accCat = ?1 AND g.transDate "
                                 ">= ?2 AND g.transDate <= ?3");
    if (!request.remark.isEmpty()) sql += QStringLiteral(" AND g.remark LIKE ?4 ESCAPE '\\'");
    sql += request.sortBy == 1 ? QStringLiteral(" ORDER BY g.id, g.transDate, g.oid, v.oid")
                               : QStringLiteral(" ORDER BY g.transDate, g.id, g.oid, v.oid");
    dbStatement st(sql);
    st.bind(1, account).bind(2, request.from.stamp).bind(3, request.to.stamp);
    if (!request.remark.isEmpty()) st.bind(4, QLatin1Char('%') + dbEscapeLike(request.remark) + QLatin1Char('%'));
    auto rows = std::make_shared<EnquiryRows>();
    while (st.next()) {
        const double value = st.real(5);
        if (!request.description.isEmpty() && !st.text(4).contains(request.description)) continue;
        if (amount && !amountsEqual(std::fabs(value), *amount)) continue;
        const double stamp = st.real(2);
        const int number = int(st.integer(1));
        const double balance = walk.add(stamp, value);
        rows->add(stamp, value, LedgerBalances::shown(balance, r.type), number, st.utf8(3), st.utf8(4));
        r.vouchers.push_back(oid_t(st.integer(0)));
        r.numbers.push_back(number);
    }
    r.balance = walk.finish();
    r.debit = roundToLedger(walk.debits());
    r.credit = roundToLedger(walk.credits());
    r.table.setRowSource(std::move(rows));
    if (r.table.rowCount() > 1) r.table.setFixedRows(1);
    return r;
}

ReportTable AccountEnquiry::printTable(const ReportTable& listed, const QString& fromText, const QString& opening,
                                       const QString& debit, const QString& credit, const QString& balance,
                                       const ReportTexts& texts)
{
    ReportTable t = listed;
    t.setRowCount(1);
    t.appendRow({fromText, QString(), QString(), text(texts, "13"), QString(), QString(), opening});
    for (int r = 1; r < listed.rowCount(); ++r) t.appendRow(listed.row(r));
    const QString rule = text(texts, "14");
    t.appendRow(QStringList(t.colCount(), rule));
    t.appendRow({QString(), QString(), QString(), text(texts, "16"), debit, credit, balance});
    t.setFixedRows(1);
    return t;
}

ReportTable AccountEnquiry::exportTable(const ReportTable& listed, const std::vector<oid_t>& vouchers,
                                        const ReportTexts& texts)
{
    ReportTable t({250, 64, 80, 250, 100, 100});
    t.setLastTextCol(3);
    t.setDate(2);
    const QString second = text(texts, "20");
    for (int r = 0; r < listed.rowCount(); ++r) {
        QString description = listed.cell(3, r);
        if (r > 0 && size_t(r - 1) < vouchers.size()) {
            dbStatement st(QStringLiteral(
                "SELECT description FROM Voucher WHERE generalLedger = ?1 ORDER BY oid LIMIT 1 OFFSET 1"));
            st.bind(1, qint64(vouchers[size_t(r - 1)]));
            if (st.next()) description += QLatin1Char(' ') + st.text(0);
        }
        t.appendRow({listed.cell(2, r), second, listed.cell(0, r), description, listed.cell(4, r), listed.cell(5, r)});
    }
    t.setFixedRows(1);
    return t;
}

} // namespace lumora
