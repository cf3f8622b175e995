// The quick cash book's rules on a real company: the save (numbers, signs, every refusal undoing the
// whole save, rows after the end, a row of 0), the walk (date shorthand, "+" sums, the next row,
// look-ups) and the opening balance around closings.

#include <QtTest>

#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "ledger/closing/YearEndRules.h"
#include "ledger/quickbook/QuickBook.h"

using namespace lumora;

namespace {

QuickRow row(const QString& code, const QString& date, const QString& out, const QString& in,
             const QString& desc = QString(), const QString& name = QStringLiteral("x"))
{
    QuickRow r;
    r[qCode] = code;
    r[qName] = name;
    r[qDate] = date;
    r[qDesc] = desc;
    r[qOut] = out;
    r[qIn] = in;
    return r;
}

void setNextNumber(int n)
{
    dbCursor<AccValue> c(dbCursorForUpdate);
    c.select();
    c.first();
    c->generalLedger = n;
    c.update();
    db.commit();
}

int nextNumber() { return ledgerSettings().generalLedger; }

QuickSaveResult save(const QuickRows& rows, int mainCode = 1210)
{
    return QuickBookPosting::save(accountByCode(mainCode), QStringLiteral("備註"), rows);
}

// A fixed lookup for the walk: search key "rent" → 6100; codes of the chart.
class TableLookup : public AccountLookup {
public:
    std::optional<AccountHit> bySearchKey(const QString& text) override
    {
        if (QStringLiteral("rent").contains(text)) return AccountHit{6, 6100, QStringLiteral("租金")};
        return std::nullopt;
    }
    std::optional<AccountHit> byCode(const QString& text) override
    {
        if (text == QLatin1String("1000")) return AccountHit{1, 1000, QStringLiteral("資產")};
        if (text == QLatin1String("6100")) return AccountHit{6, 6100, QStringLiteral("租金")};
        return std::nullopt;
    }
};

QuickWalkState walk(QuickRows rows, int col, int r)
{
    QuickWalkState s;
    s.rows = std::move(rows);
    s.col = col;
    s.row = r;
    s.today = QDate(2024, 3, 20);
    s.tabs.rows[0] = {{QStringLiteral("1111"), QStringLiteral("辦公室設備成本")},
                      {QStringLiteral("1210"), QStringLiteral("現金")}};
    s.tabs.rows[5] = {{QStringLiteral("6100"), QStringLiteral("租金")}};
    return s;
}

} // namespace

class QuickBookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_f.open();
        setNextNumber(120);
    }
    void cleanup() { m_f.close(); }

    void threeRowsThreeVouchers();
    void refusals_data();
    void refusals();
    void noMainAccountOrFirstCode();
    void closingDay();
    void zeroAndTrailingCode();
    void shorthand_data();
    void shorthand();
    void walkSteps();
    void codeLookUps_data();
    void codeLookUps();
    void openingBalance();

private:
    CompanyFixture m_f{{.opened = false}};
};

void QuickBookTest::threeRowsThreeVouchers()
{
    const QuickRows rows{{},
                         row("6100", "2024/03/01", "100", "", "房租"),
                         row("4100", "2024/03/02", "", "250"),
                         row("6300", "2024/03/03", "1,000.50", "20"),
                         {}};
    const QuickSaveResult r = save(rows);
    QVERIFY2(r.saved, qPrintable(r.message));
    QCOMPARE(r.vouchers, 3);
    QCOMPARE(nextNumber(), 123);
    const StoredVoucher v120 = storedVoucher(120);
    QCOMPARE(v120.header.transDate.asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    QCOMPARE(v120.header.remark, QStringLiteral("備註"));
    QCOMPARE(v120.lines, (QList<std::tuple<int, QString, double>>{{1210, "房租", -100}, {6100, "房租", 100}}));
    QCOMPARE(storedVoucher(121).lines, (QList<std::tuple<int, QString, double>>{{1210, "", 250}, {4100, "", -250}}));
    // Both amounts: paid out only.
    QCOMPARE(storedVoucher(122).lines,
             (QList<std::tuple<int, QString, double>>{{1210, "", -1000.5}, {6300, "", 1000.5}}));
}

void QuickBookTest::refusals_data()
{
    QTest::addColumn<QuickRows>("rows");
    QTest::addColumn<QString>("message");
    const QuickRow good = row("6100", "2024/03/01", "100", "");
    QTest::newRow("bad date") << QuickRows{{}, good, row("6100", "3月1日", "1", "")} << "第2行帳戶編號錯誤.";
    QTest::newRow("empty date with a name") << QuickRows{{}, good, row("6100", "", "1", "")} << "第2行帳戶編號錯誤.";
    QTest::newRow("code no number") << QuickRows{{}, good, row("61a", "2024/03/01", "1", "")} << "第2行帳戶編號錯誤.";
    QTest::newRow("no account") << QuickRows{{}, good, row("6199", "2024/03/01", "1", "")}
                                << "找不到第2行帳戶編號6199.";
    QTest::newRow("parent account") << QuickRows{{}, good, row("1200", "2024/03/01", "1", "")}
                                    << "找不到第2行帳戶編號1200.";
    // However it came into the grid (a workbook), a row on the book's own account would move nothing.
    QTest::newRow("the book's own account") << QuickRows{{}, good, row("1210", "2024/03/01", "50", "")}
                                            << "第2行: 帳戶編號 1210 是本表的帳戶, 請輸入另一個帳戶.";
    QTest::newRow("no amount") << QuickRows{{}, good, row("6100", "2024/03/01", "", "")} << "第2行必須填寫存支數值.";
    QTest::newRow("amount abc") << QuickRows{{}, good, row("6100", "2024/03/01", "abc", "")}
                                << "第2行金額必須是數值: abc";
    QTest::newRow("amount past the limit") << QuickRows{{}, good, row("6100", "2024/03/01", "", "1e15")}
                                           << "第2行金額超出上限 999,999,999,999.99: 1e15";
    QTest::newRow("filled row after the end")
        << QuickRows{{}, good, QuickRow{}, row("6100", "2024/03/01", "5", "")} << "第2行帳戶編號錯誤.";
    QTest::newRow("row without name or date, then a movement")
        << QuickRows{{}, good, row("6100", "", "", "", "", ""), row("4100", "2024/03/01", "", "5")}
        << "第2行帳戶編號錯誤.";
    // A code never looked up (no name, no date) beside an amount: the row is named, never dropped.
    QTest::newRow("row 1 without name or date, paid out")
        << QuickRows{{}, row("6100", "", "100", "", "", "")} << "第1行帳戶編號錯誤.";
    QTest::newRow("row without name or date, paid in, the last")
        << QuickRows{{}, good, row("4100", "", "", "250", "", ""), row("4100", "", "", "", "", "")}
        << "第2行帳戶編號錯誤.";
}

// Every refusal names its row and leaves nothing of the save: no voucher, the next number 120.
void QuickBookTest::refusals()
{
    QFETCH(QuickRows, rows);
    QFETCH(QString, message);
    const QuickSaveResult r = save(rows);
    QVERIFY(!r.saved);
    QCOMPARE(r.message, message);
    QCOMPARE(voucherCount(), 0);
    QCOMPARE(nextNumber(), 120);
}

void QuickBookTest::noMainAccountOrFirstCode()
{
    // No main account.
    QCOMPARE(QuickBookPosting::save(dbReference<AccCat>(), QString(), {{}, row("6100", "2024/03/01", "1", "")}).message,
             QStringLiteral("請選擇帳戶."));
    // Row 1 without a code: silent.
    QVERIFY(save({{}, QuickRow{}, row("6100", "2024/03/01", "1", "")}).message.isEmpty());
}

void QuickBookTest::closingDay()
{
    storeClosing(YearEndRules::closingStamp(QDate(2023, 3, 31)));
    storeClosing(YearEndRules::closingStamp(QDate(2022, 3, 31))); // stored last, yet earlier
    db.commit();
    QuickSaveResult r = save({{}, row("6100", "2023/03/31", "1", "")});
    QCOMPARE(r.message, QStringLiteral("傳票日期不能在年結之前."));
    r = save({{}, row("6100", "2023/04/01", "1", "")});
    QVERIFY(r.saved);
    // The days-back limit: the row and the voucher form's words.
    setDayLimit(5);
    const QuickSaveResult limited = save({{}, row("6100", "2023/04/02", "1", "")});
    QVERIFY(limited.message.startsWith(QStringLiteral("第1行: [科目表設定], 傳票日期不能在5")));
}

void QuickBookTest::zeroAndTrailingCode()
{
    // A row of 0 is two lines of 0; a trailing row holding only a carried code is ignored.
    const QuickSaveResult r = save({{}, row("6100", "2024/03/01", "", "0"), row("6100", "", "", "", "", "")});
    QVERIFY2(r.saved, qPrintable(r.message));
    QCOMPARE(storedVoucher(120).lines, (QList<std::tuple<int, QString, double>>{{1210, "", 0}, {6100, "", 0}}));
    QCOMPARE(voucherCount(), 1);
}

void QuickBookTest::shorthand_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("base");
    QTest::addColumn<QDate>("result"); // invalid: stays as typed
    const QDate today(2024, 3, 20);
    QTest::newRow("5") << "5" << today << QDate(2024, 3, 5);
    QTest::newRow("3.5") << "3.5" << today << QDate(2024, 3, 5);
    QTest::newRow("4.3.5") << "4.3.5" << QDate() << QDate(2014, 3, 5);
    QTest::newRow("23.3.5") << "23.3.5" << QDate() << QDate(2023, 3, 5);
    QTest::newRow("2023.3.5") << "2023.3.5" << QDate() << QDate(2023, 3, 5);
    QTest::newRow("0") << "0" << today << QDate();
    QTest::newRow("2.31") << "2.31" << today << QDate();
    QTest::newRow("5 under 2023-12-28") << "5" << QDate(2023, 12, 28) << QDate(2023, 12, 5);
    QTest::newRow("1.2 under 2023-12-28") << "1.2" << QDate(2023, 12, 28) << QDate(2023, 1, 2);
    QTest::newRow("5 under no date") << "5" << QDate() << QDate();
}

void QuickBookTest::shorthand()
{
    QFETCH(QString, typed);
    QFETCH(QDate, base);
    QFETCH(QDate, result);
    const auto d = QuickBookWalk::shorthandDate(typed, base.isValid() ? std::optional(base) : std::nullopt);
    QCOMPARE(d.value_or(QDate()), result);
}

void QuickBookTest::walkSteps()
{
    TableLookup lookup;
    // Sums: 100+50.5 and 1,000+2; 10+abc stays with the error and the cursor.
    QuickWalkState s = walk({{}, row("6100", "2024/03/01", "100+50.5", "")}, qOut, 1);
    QuickBookWalk::key(s, lookup);
    QCOMPARE(s.cell(qOut, 1), QStringLiteral("150.50"));
    // The last row appends a row and carries the code down.
    QCOMPARE(s.rowCount(), 3);
    QCOMPARE(s.cell(qCode, 2), QStringLiteral("6100"));
    QCOMPARE((QList<int>{s.row, s.col}), (QList<int>{2, qCode}));
    s = walk({{}, row("6100", "2024/03/01", "1,000+2", "")}, qOut, 1);
    QuickBookWalk::key(s, lookup);
    QCOMPARE(s.cell(qOut, 1), QStringLiteral("1,002.00"));
    s = walk({{}, row("6100", "2024/03/01", "10+abc", ""), {}}, qOut, 1);
    QuickBookWalk::key(s, lookup);
    QCOMPARE(s.cell(qOut, 1), QStringLiteral("10+abc"));
    QVERIFY(!s.error.isEmpty());
    QCOMPARE(s.row, 1);
    // Enter in an empty paid-in cell writes 0 and goes on.
    s = walk({{}, row("6100", "2024/03/01", "", ""), {}}, qIn, 1);
    QuickBookWalk::key(s, lookup);
    QCOMPARE(s.cell(qIn, 1), QStringLiteral("0"));
    QCOMPARE(s.row, 2);
    // Empty paid out goes to paid in; the income tab sends the description to paid in.
    s = walk({{}, row("6100", "2024/03/01", "", ""), {}}, qOut, 1);
    QuickBookWalk::key(s, lookup);
    QCOMPARE(s.col, int(qIn));
    s = walk({{}, row("4100", "2024/03/01", "", ""), {}}, qDesc, 1);
    s.tabs.activePage = 3;
    QuickBookWalk::key(s, lookup);
    QCOMPARE(s.col, int(qIn));
    // Description default: row 1 takes the remark, row 2 the row above; the date: row 1 today.
    s = walk({{}, row("6100", "5", "", "", "", "租金"), row("6100", "6", "", "", "", "租金")}, qDate, 1);
    s.remark = QStringLiteral("三月");
    QuickBookWalk::key(s, lookup);
    QCOMPARE(s.cell(qDate, 1), QStringLiteral("2024/03/05"));
    QCOMPARE(s.cell(qDesc, 1), QStringLiteral("三月"));
    s.row = 2;
    s.col = qDate;
    QuickBookWalk::key(s, lookup);
    QCOMPARE(s.cell(qDate, 2), QStringLiteral("2024/03/06"));
    QCOMPARE(s.cell(qDesc, 2), QStringLiteral("三月"));
    // Code: a search key fills the row from its tab, the date from the row above; a top account is
    // taken by its code; a code that is no account takes its tab's type-ahead row (codeLookUps).
    s = walk({{}, row("6100", "2024/03/01", "1", ""), row("ren", "", "", "", "", "")}, qCode, 2);
    QuickBookWalk::key(s, lookup);
    QCOMPARE((QStringList{s.cell(qCode, 2), s.cell(qName, 2), s.cell(qDate, 2)}),
             (QStringList{"6100", "租金", "2024/03/01"}));
    QCOMPARE((QList<int>{s.tabs.activePage, s.col}), (QList<int>{5, qDate}));
    s = walk({{}, row("1000", "", "", "", "", "")}, qCode, 1);
    QuickBookWalk::key(s, lookup);
    QCOMPARE((QStringList{s.cell(qName, 1), s.cell(qDate, 1)}), (QStringList{"資產", "2024/03/20"}));
    // Enter on an empty code clears cells 0 to 3 and hands over to the save.
    s = walk({{}, row("", "2024/03/01", "9", "", "d", "n")}, qCode, 1);
    QuickBookWalk::key(s, lookup);
    QCOMPARE(s.rows[1], (QuickRow{"", "", "", "", "9", "", ""}));
    QVERIFY(s.focusSave);
    // Add rows: whole numbers 1 to 10,000 only.
    for (const char* bad : {"0", "-3", "abc", "10001", "2.5", "１"})
        QVERIFY2(!QuickBookWalk::rowsToAdd(QLatin1String(bad)), bad);
    QCOMPARE(QuickBookWalk::rowsToAdd(QStringLiteral("3")), std::optional<int>(3));
    // Running balances: paid out wins; a row without a code moves nothing and shows no balance, nor does
    // "abc", whatever balance they held; a code without an amount shows the balance above it.
    QuickRows rows{{},
                   row("6100", "", "100", "50"),
                   row("", "", "5", "", "", ""),
                   row("6100", "", "abc", ""),
                   row("4100", "", "", "20"),
                   row("6100", "", "", "")};
    for (size_t r = 1; r < rows.size(); ++r) rows[r][qBalance] = QStringLiteral("7,726.00");
    QCOMPARE(calculateQuickBalances(rows, QStringLiteral("1,000.00")), QStringLiteral("920.00"));
    QStringList shown;
    for (size_t r = 1; r < rows.size(); ++r) shown << rows[r][qBalance];
    QCOMPARE(shown, (QStringList{"900.00", "", "", "920.00", "920.00"}));
}

void QuickBookTest::codeLookUps_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code"); // the code and name cells after Enter
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refused"); // the code the refusal names; empty: taken, on to the date
    QTest::addColumn<bool>("own");        // refused as the book's own account
    QTest::newRow("a code") << "6100" << "6100" << "租金" << "" << false;
    QTest::newRow("a prefix") << "11" << "1111" << "辦公室設備成本" << "" << false;
    QTest::newRow("the next code in order") << "1150" << "1210" << "現金" << "" << false;
    QTest::newRow("a search key") << "ren" << "6100" << "租金" << "" << false;
    QTest::newRow("120 on main account 1210") << "120" << "120" << "" << "1210" << true;
    QTest::newRow("1210 itself") << "1210" << "1210" << "" << "1210" << true;
    QTest::newRow("no tab holds it") << "9999" << "9999" << "" << "9999" << false;
    QTest::newRow("past the tab's last code") << "1999" << "1999" << "" << "1999" << false;
    QTest::newRow("no search key holds it") << "x1" << "x1" << "" << "x1" << false;
}

// Enter on a typed code: taken by code, type-ahead or search key; refused, the code as typed and the cursor
// on it, when it finds no account or the book's own account, whatever row a tab had selected before. A
// click that leaves it refuses the same; a tab double click on the book's own account is refused too.
void QuickBookTest::codeLookUps()
{
    QFETCH(QString, typed);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, refused);
    QFETCH(bool, own);
    TableLookup lookup;
    const auto typedRow = [&] {
        QuickWalkState s = walk({{}, row(typed, "", "", "", "", ""), {}}, qCode, 1);
        s.mainCode = QStringLiteral("1110"); // another than 1210, 1111 or 6100 below
        if (own) s.mainCode = QStringLiteral("1210");
        s.tabs.activePage = 5;
        s.tabs.selected[5] = 1; // a stale pick: 6100
        return s;
    };
    QuickWalkState s = typedRow();
    QuickBookWalk::follow(s);
    QuickBookWalk::key(s, lookup);
    QCOMPARE((QStringList{s.cell(qCode, 1), s.cell(qName, 1)}), (QStringList{code, name}));
    QCOMPARE(s.refusal.code, refused);
    QCOMPARE(s.refusal.kind == CodeRefusal::Kind::OwnAccount, own);
    QCOMPARE(s.col, refused.isEmpty() ? int(qDate) : int(qCode));
    QVERIFY(s.openEditor);
    QCOMPARE(s.cell(qDate, 1), refused.isEmpty() ? QStringLiteral("2024/03/20") : QString());

    s = typedRow();
    s.col = qOut;
    QuickBookWalk::codeLeft(s, 1, lookup);
    QCOMPARE((QStringList{s.cell(qCode, 1), s.cell(qName, 1)}), (QStringList{code, name}));
    QCOMPARE(s.refusal.code, refused);
    QCOMPARE(s.col, int(qOut));

    if (own) {
        s = typedRow();
        s.tabs.selected[0] = 2; // 1210 on the asset tab
        QuickBookWalk::tabDoubleClick(s, 0);
        QCOMPARE(s.refusal.code, QStringLiteral("1210"));
        QCOMPARE(s.cell(qName, 1), QString());
    }
}

void QuickBookTest::openingBalance()
{
    const QDate today(2024, 3, 20);
    // No closing: every line before today; today's lines (also at 00:00) left out.
    storeVoucher(1, tavixTDateTime(QDate(2024, 3, 19)), {{1210, 300}, {4100, -300}});
    storeVoucher(2, tavixTDateTime(today), {{1210, 200}, {4100, -200}});
    QCOMPARE(quickOpeningBalanceText(accountByCode(1210), today), std::optional<QString>(QStringLiteral("300.00")));
    QCOMPARE(quickOpeningBalanceText(accountByCode(4100), today), std::optional<QString>(QStringLiteral("300.00")));
    // A closing yesterday: its value, income from 0; a voucher at 00:00 of the day after an earlier
    // closing counts.
    storeClosing(YearEndRules::closingStamp(QDate(2024, 3, 18)), {{1210, 1000}, {4100, -800}});
    storeVoucher(3, tavixTDateTime(QDate(2024, 3, 19)), {{2210, -50}, {4100, 50}});
    QCOMPARE(quickOpeningBalanceText(accountByCode(1210), today), std::optional<QString>(QStringLiteral("1,300.00")));
    QCOMPARE(quickOpeningBalanceText(accountByCode(4100), today), std::optional<QString>(QStringLiteral("250.00")));
    QCOMPARE(quickOpeningBalanceText(accountByCode(2210), today), std::optional<QString>(QStringLiteral("50.00")));
    storeClosing(YearEndRules::closingStamp(QDate(2024, 3, 19)), {{1210, 1300}, {4100, -250}});
    QCOMPARE(quickOpeningBalanceText(accountByCode(4100), today), std::optional<QString>(QStringLiteral("0")));
    QCOMPARE(quickOpeningBalanceText(accountByCode(1210), today), std::optional<QString>(QStringLiteral("1,300.00")));
    // A closing dated today is not used.
    storeClosing(YearEndRules::closingStamp(today), {{1210, 99999}});
    QCOMPARE(quickOpeningBalanceText(accountByCode(1210), today), std::optional<QString>(QStringLiteral("1,300.00")));
}

QTEST_MAIN(QuickBookTest)
#include "tst_QuickBook.moc"
