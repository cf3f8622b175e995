// The voucher grid's walk by table: Tab/Enter per column, look-ups, the description default, the
// balancing proposals, "+" sums, the follow while typing, a code left by a click, tab double clicks and the
// line menu.

#include <QtTest>
#include <map>

#include "CompanyFixture.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/VoucherRules.h"
#include "core/Amounts.h"
#include "shell/Services.h"
#include "RecordBuilders.h"
#include "ledger/vouchers/VoucherLineWalk.h"

using namespace lumora;

namespace {

// Look-ups answered from a table (search key -> account, code -> account).
struct TableLookup : AccountLookup {
    std::map<QString, AccountHit> keys;
    std::map<int, AccountHit> codes;
    std::optional<AccountHit> bySearchKey(const QString& t) override
    {
        for (const auto& [key, hit] : keys)
            if (key.contains(t)) return hit;
        return std::nullopt;
    }
    std::optional<AccountHit> byCode(const QString& t) override
    {
        bool ok = false;
        const int c = t.toInt(&ok);
        if (!ok || !codes.count(c)) return std::nullopt;
        return codes.at(c);
    }
};

WalkTabs builtinTabs()
{
    WalkTabs t;
    t.rows[0] = {{"1111", "辦公室設備成本"}, {"1112", "辦公室設備折舊"}, {"1210", "現金"}, {"1221", "銀行儲蓄"},
                 {"1222", "銀行支票"},       {"1230", "應收帳款"},       {"1240", "存貨"}};
    t.rows[1] = {{"2110", "長期借款"}, {"2210", "股東往來"}, {"2220", "短期借款"}, {"2230", "應付款項"}};
    t.rows[3] = {{"4100", "銷售收入"}, {"4200", "服務收入"}, {"4300", "其他收入"}};
    t.rows[5] = {{"6100", "租金"}, {"6200", "佣金及費用"}};
    t.rows[6] = {{"7100", "利息收入"}, {"7200", "其他收入"}};
    return t;
}

TableLookup builtinLookup()
{
    TableLookup l;
    l.keys["CASH"] = {1, 1210, "現金"};
    l.keys["CA"] = {1, 1210, "現金"};
    l.keys["BANKS"] = {1, 1220, "銀行"}; // a parent account: not on its tab
    l.codes[1210] = {1, 1210, "現金"};
    l.codes[1220] = {1, 1220, "銀行"};
    l.codes[4100] = {4, 4100, "銷售收入"};
    return l;
}

// A grid of nine rows with the given line rows from row 1, the cursor at (col, row).
WalkState state(std::vector<VoucherRow> lines, int col, int row, const QString& remark = QString())
{
    WalkState s;
    s.rows.resize(9);
    for (size_t i = 0; i < lines.size(); ++i) s.rows[i + 1] = lines[i];
    s.col = col;
    s.row = row;
    s.currentRow = row;
    s.remark = remark;
    s.tabs = builtinTabs();
    s.recalc();
    return s;
}

} // namespace

class VoucherLineWalkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { decimalPlaces = 2; }
    void keyWalk();
    void follow();
    void tabDoubleClickAndMenu();
    void codeLeftByAClick();
    void storeLookupBindsTheText();
};

void VoucherLineWalkTest::keyWalk()
{
    struct Case {
        const char* name;
        WalkState s;
        QStringList typed;   // follow steps before the key (the code cell's text)
        int col, row;        // where the cursor ends
        VoucherRow expected; // the row the key started on, afterwards
        bool focusSave = false;
        bool error = false;
        const char* refused = ""; // the code refused, kept as typed with its editor open
    };
    const VoucherRow balanced1{"1210", "現金", "d", "50.00", ""};
    const VoucherRow balanced2{"4100", "銷售收入", "d", "", "50.00"};
    QList<Case> cases = {
        {"code 11 takes the followed tab row",
         state({}, 0, 1, "開帳"),
         {"1", "11"},
         2,
         1,
         {"1111", "辦公室設備成本", "開帳", "", ""}},
        {"code found", state({{"1210", "", "old", "", ""}}, 0, 1), {}, 2, 1, {"1210", "現金", "old", "", ""}},
        {"search key", state({balanced1, {"CASH", "", "", "", ""}}, 0, 2), {}, 2, 2, {"1210", "現金", "d", "", ""}},
        {"search key of a parent fills nothing",
         state({{"BANKS", "", "", "", ""}}, 0, 1),
         {},
         0,
         1,
         {"BANKS", "", "", "", ""}},
        {"name letters take the followed account", state({}, 0, 1), {"現"}, 2, 1, {"1210", "現金", "", "", ""}},
        {"code 1215 takes the next code in order", state({}, 0, 1), {"1", "12", "121", "1215"}, 2, 1,
         {"1221", "銀行儲蓄", "", "", ""}},
        // Refused, never filled from the row a tab had selected: the code as typed, the cursor on it.
        {"code 13 past the tab's last code", state({}, 0, 1), {"1", "13"}, 0, 1, {"13", "", "", "", ""}, false, false,
         "13"},
        {"code 9999 no tab holds", state({}, 0, 1), {"9", "99", "999", "9999"}, 0, 1, {"9999", "", "", "", ""}, false,
         false, "9999"},
        {"code 0", state({}, 0, 1), {"0"}, 0, 1, {"0", "", "", "", ""}, false, false, "0"},
        {"text of no search key and no name", state({}, 0, 1), {"x", "x1"}, 0, 1, {"x1", "", "", "", ""}, false, false,
         "x1"},
        {"empty code of a balanced voucher",
         state({balanced1, balanced2, {"", "x", "y", "1", ""}}, 0, 3),
         {},
         0,
         3,
         {},
         true},
        {"empty code of an unbalanced voucher", state({balanced1, {"", "x", "y", "1", ""}}, 0, 2), {}, 0, 2, {}},
        {"description proposes the debit",
         state({balanced2, {"1210", "現金", "d", "", ""}}, 2, 2),
         {},
         3,
         2,
         {"1210", "現金", "d", "50.00", ""}},
        {"description of a balanced voucher",
         state({balanced1, balanced2, {"1210", "現金", "", "", ""}}, 2, 3),
         {},
         3,
         3,
         {"1210", "現金", "", "", ""}},
        {"debit sums",
         state({{"1210", "現金", "", "100+200.5", ""}}, 3, 1),
         {},
         0,
         2,
         {"1210", "現金", "", "300.50", ""}},
        {"debit not a number",
         state({{"1210", "現金", "", "1+x", ""}}, 3, 1),
         {},
         3,
         1,
         {"1210", "現金", "", "1+x", ""},
         false,
         true},
        {"empty debit proposes the credit",
         state({balanced1, {"4100", "銷售收入", "", "", ""}}, 3, 2),
         {},
         4,
         2,
         {"4100", "銷售收入", "", "", "50.00"}},
        {"empty debit and credit of a balanced voucher stay",
         state({balanced1, balanced2, {"4100", "銷售收入", "", "", ""}}, 4, 3),
         {},
         4,
         3,
         {"4100", "銷售收入", "", "", ""}},
        {"empty credit proposes the balance",
         state({balanced1, {"4100", "銷售收入", "", "", ""}}, 4, 2),
         {},
         4,
         2,
         {"4100", "銷售收入", "", "", "50.00"}},
        {"credit sums",
         state({{"4100", "銷售收入", "", "", "1,000+5"}}, 4, 1),
         {},
         0,
         2,
         {"4100", "銷售收入", "", "", "1,005.00"}},
        {"empty credit with a debit goes on", state({balanced1}, 4, 1), {}, 0, 2, balanced1},
    };
    TableLookup lookup = builtinLookup();
    for (Case& c : cases) {
        for (const QString& t : c.typed) {
            c.s.cell(colCode, c.s.row) = t;
            VoucherLineWalk::follow(c.s, t);
        }
        const int startRow = c.s.row;
        VoucherLineWalk::key(c.s, lookup);
        QVERIFY2(c.s.col == c.col && c.s.row == c.row, c.name);
        QVERIFY2(c.s.rows[size_t(startRow)] == c.expected,
                 qPrintable(QString(c.name) + ": " + c.s.rows[size_t(startRow)][0] + "|" +
                            c.s.rows[size_t(startRow)][1] + "|" + c.s.rows[size_t(startRow)][2] + "|" +
                            c.s.rows[size_t(startRow)][3] + "|" + c.s.rows[size_t(startRow)][4]));
        QVERIFY2(c.s.focusSave == c.focusSave, c.name);
        QVERIFY2(c.s.error.isEmpty() != c.error, c.name);
        QVERIFY2(c.s.refusal.code == QLatin1String(c.refused), c.name);
        QVERIFY2(!c.s.refusal || (c.s.openEditor && c.s.refusal.kind == CodeRefusal::Kind::NoAccount), c.name);
    }

    // Moving the cursor runs the totals: the proposed debit balances the labels at once.
    {
        WalkState moved = state({balanced2, {"1210", "現金", "d", "", ""}}, 2, 2);
        QCOMPARE(moved.totals.balanceText, QStringLiteral("-50.00"));
        VoucherLineWalk::key(moved, lookup);
        QCOMPARE(moved.totals.balanceText, QStringLiteral("0"));
    }
    // Where the cursor stays, its editor stays open; the Save button takes the focus without one.
    {
        WalkState stay = state({balanced1, {"", "x", "y", "1", ""}}, 0, 2);
        VoucherLineWalk::key(stay, lookup);
        QVERIFY(stay.openEditor && !stay.focusSave);
        stay = state({balanced1, balanced2, {"4100", "銷售收入", "", "", ""}}, 4, 3);
        VoucherLineWalk::key(stay, lookup);
        QVERIFY(stay.openEditor);
        stay = state({balanced1, balanced2, {}}, 0, 3);
        VoucherLineWalk::key(stay, lookup);
        QVERIFY(stay.focusSave && !stay.openEditor);
    }

    // The description default follows the line above; Enter on the last row appends a row.
    WalkState s = state({{"1210", "現金", "貨款", "10", ""}}, 0, 8);
    s.cell(colCode, 2) = "4100";
    s.row = 2;
    VoucherLineWalk::key(s, lookup);
    QCOMPARE(s.cell(colDesc, 2), QStringLiteral("貨款"));
    s.cell(colCode, 8) = "4100";
    s.cell(colCredit, 8) = "10";
    s.col = colCredit;
    s.row = 8;
    VoucherLineWalk::key(s, lookup);
    QCOMPARE(s.rowCount(), 10);
    QCOMPARE(s.row, 9);
    QCOMPARE(s.currentRow, 9);
    QVERIFY(s.openEditor);
    QCOMPARE(s.totals.balanceText, QStringLiteral("0"));
}

void VoucherLineWalkTest::follow()
{
    struct Case {
        const char* text;
        int page, selected;
        QString name; // the line's name cell afterwards
    };
    const QList<Case> cases = {
        {"1", 0, 1, ""},          {"11", 0, 1, ""},     {"12", 0, 3, ""},
        {"122", 0, 4, ""},        {"13", 0, 0, ""},     {"2", 1, 1, ""},
        {"41", 3, 1, ""},         {"現", 0, 3, "現金"}, {"其他", 3, 3, "其他收入"},
        {"息", 6, 1, "利息收入"}, {"無此", 7, 0, ""},
    };
    for (const Case& c : cases) {
        WalkState s = state({}, 0, 1);
        s.cell(colCode, 1) = c.text;
        VoucherLineWalk::follow(s, c.text);
        QVERIFY2(s.tabs.activePage == c.page, c.text);
        QVERIFY2(s.tabs.selected[size_t(c.page)] == c.selected, c.text);
        QVERIFY2(s.cell(colName, 1) == c.name, c.text);
    }
    // A name search goes on from the active page.
    WalkState s = state({}, 0, 1);
    s.tabs.activePage = 5;
    VoucherLineWalk::follow(s, "其他");
    QCOMPARE(s.tabs.activePage, 6);
    QCOMPARE(s.tabs.selected[6], 2);
    QCOMPARE(VoucherLineWalk::tabTopRow(30, 10, 1), 25);
    QCOMPARE(VoucherLineWalk::tabTopRow(3, 10, 20), 1);
    QCOMPARE(VoucherLineWalk::tabTopRow(5, 10, 3), 3);
}

void VoucherLineWalkTest::tabDoubleClickAndMenu()
{
    WalkState s = state({{"1210", "現金", "貨款", "10", ""}}, 3, 1);
    s.tabs.selected[3] = 1;
    VoucherLineWalk::tabDoubleClick(s, 3);
    QCOMPARE(s.rows[2], (VoucherRow{"4100", "銷售收入", "貨款", "", ""}));
    QCOMPARE(s.col, 2);
    QCOMPARE(s.currentRow, 2);

    // Insert at row 2 while the last row holds a line grows the grid; remove never shrinks it.
    s.rows[8] = {"6100", "租金", "", "1", ""};
    s.currentRow = 2;
    VoucherLineWalk::insertLine(s);
    QCOMPARE(s.rowCount(), 10);
    QCOMPARE(s.rows[2], VoucherRow{});
    QCOMPARE(s.rows[3][colCode], QStringLiteral("4100"));
    QCOMPARE(s.rows[9][colCode], QStringLiteral("6100"));
    VoucherLineWalk::removeLine(s);
    QCOMPARE(s.rowCount(), 10);
    QCOMPARE(s.rows[2][colCode], QStringLiteral("4100"));
    QCOMPARE(s.rows[9], VoucherRow{});
    // Pasting a line needs a copied account code; the caption row takes no line.
    VoucherLineWalk::pasteLine(s, VoucherRow{"", "x", "y", "", ""});
    QCOMPARE(s.rows[2][colCode], QStringLiteral("4100"));
    VoucherLineWalk::pasteLine(s, s.rows[1]);
    QCOMPARE(s.rows[2], s.rows[1]);
    s.currentRow = 0;
    VoucherLineWalk::insertLine(s);
    QCOMPARE(s.rowCount(), 10);
    VoucherLineWalk::addRows(s, -1);
    VoucherLineWalk::addRows(s, 2);
    QCOMPARE(s.rowCount(), 12);
    // Column 1 is refused for column 0 of the row selected so far; the highlight follows the target.
    QCOMPARE(s.row, 2);
    VoucherLineWalk::selectCell(s, 1, 4);
    QCOMPARE(s.col, 0);
    QCOMPARE(s.row, 2);
    QCOMPARE(s.currentCol, 1);
    QCOMPARE(s.currentRow, 4);
    VoucherLineWalk::selectCell(s, 3, 5);
    QCOMPARE(s.col, 3);
    QCOMPARE(s.row, 5);
    QCOMPARE(s.currentRow, 5);
}

// A code left other than by Enter is taken as Enter takes it, the cursor staying where it went; the
// description default fills only an empty description, never one typed.
void VoucherLineWalkTest::codeLeftByAClick()
{
    TableLookup lookup = builtinLookup();
    WalkState s = state({VoucherRow{"CASH", "", "", "", ""}, VoucherRow{"4100", "", "rent", "", ""}}, colDebit, 1,
                        QStringLiteral("Remark"));
    VoucherLineWalk::codeLeft(s, 1, lookup);
    QCOMPARE(s.rows[1], (VoucherRow{"1210", "現金", "Remark", "", ""}));
    QCOMPARE((std::pair{s.col, s.row}), (std::pair{int(colDebit), 1}));
    QVERIFY(!s.openEditor && !s.focusSave);
    VoucherLineWalk::codeLeft(s, 2, lookup);
    QCOMPARE(s.rows[2], (VoucherRow{"4100", "銷售收入", "rent", "", ""}));
    // A search key of no leaf: the row as typed.
    s.rows[3] = VoucherRow{"BANKS", "", "", "", ""};
    VoucherLineWalk::codeLeft(s, 3, lookup);
    QCOMPARE(s.rows[3], (VoucherRow{"BANKS", "", "", "", ""}));
    QVERIFY(!s.refusal);
    // A code no tab holds, with a tab row selected before: refused for the screen to say, the row as typed.
    s.tabs.activePage = 6;
    s.tabs.selected[6] = 1;
    s.rows[4] = VoucherRow{"9999", "", "", "", ""};
    VoucherLineWalk::codeLeft(s, 4, lookup);
    QCOMPARE(s.rows[4], (VoucherRow{"9999", "", "", "", ""}));
    QCOMPARE(s.refusal.code, QStringLiteral("9999"));
    QCOMPARE((std::pair{s.col, s.row}), (std::pair{int(colDebit), 1}));
}

void VoucherLineWalkTest::storeLookupBindsTheText()
{
    CompanyFixture f;
    setSearchKey(1210, "CASH");
    setSearchKey(2210, "O'NEIL%");
    StoreAccountLookup lookup;
    QCOMPARE(lookup.bySearchKey("AS")->code, 1210);
    QVERIFY(!lookup.bySearchKey("cash")); // case-sensitive
    QCOMPARE(lookup.bySearchKey("'NEIL%")->code, 2210);
    QVERIFY(!lookup.bySearchKey("N%L")); // a % is plain text, not "anything"
    QVERIFY(!lookup.bySearchKey("_"));
    QVERIFY(!lookup.bySearchKey("' or '1'='1"));
    QCOMPARE(lookup.byCode("1220")->name, QStringLiteral("銀行"));
    QVERIFY(!lookup.byCode("12x"));
    QCOMPARE(dbDatabase::queryFailures(), 0);
}

QTEST_GUILESS_MAIN(VoucherLineWalkTest)
#include "tst_VoucherLineWalk.moc"
