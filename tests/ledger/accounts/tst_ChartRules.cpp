// The chart rules on the built-in chart: proposal, placement, changing, each refusal with its
// message, drag, deletion that makes a parent a leaf, moving voucher lines after a closing, and
// the print rows.

#include <QTest>

#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/accounts/ChartRules.h"

using lumora::ChartMessage;
using lumora::ChartRules;

namespace {
QString text(const ChartMessage& m) { return m.text(); }
int leafCount()
{
    dbCursor<AccCat> c;
    return c.select("length(childs)=0");
}
} // namespace

// The tests run on a company that holds the built-in chart, so the codes, child lists and the
// count of 52 refer to it. Rows that need vouchers, suppliers, customers or closings store them
// first. Expected values hold only if the changes of one row do not reach the next, which is why
// the company is opened and closed around each.
class ChartRulesTest : public QObject {
    Q_OBJECT
    CompanyFixture company{{.opened = false}};

private Q_SLOTS:
    void init() { QVERIFY(company.open()); }
    void cleanup() { company.close(); }

    void proposal_data()
    {
        // The proposal is the last child's code plus the step of the child level: 100 under a top
        // account, 10 under a hundred, 1 under a ten. So 1200 with last child 1240 gives 1250, and
        // 6000 with 6800 gives 6900. A leaf has no last child and its own code is the base: 1210
        // gives 1211.
        QTest::addColumn<int>("parent");
        QTest::addColumn<int>("proposed");
        QTest::newRow("last child 1240 under 1200") << 1200 << 1250;
        QTest::newRow("children 1221, 1222 under 1220") << 1220 << 1223;
        QTest::newRow("a leaf 1210") << 1210 << 1211;
        QTest::newRow("last child 6800 under 6000") << 6000 << 6900;
        QTest::newRow("top 1000 after 1200") << 1000 << 1300;
        QTest::newRow("6600 after 6620") << 6600 << 6630;
    }
    void proposal()
    {
        QFETCH(int, parent);
        QFETCH(int, proposed);
        QCOMPARE(ChartRules::proposeCode(parent), proposed);
    }

    void placement_data()
    {
        QTest::addColumn<int>("parent");
        QTest::addColumn<int>("code");
        // The position among the parent's children, counted from 0 and found by code order: 1215
        // comes after 1210 and before 1220, hence 1.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("children");
        QTest::newRow("1215 between 1210 and 1220") << 1200 << 1215 << 1 << "1210,1215,1220,1230,1240";
        QTest::newRow("1299 goes last") << 1200 << 1299 << 4 << "1210,1220,1230,1240,1299";
        QTest::newRow("1205 goes first") << 1200 << 1205 << 0 << "1205,1210,1220,1230,1240";
        QTest::newRow("first child of the leaf 1210") << 1210 << 1211 << 0 << "1211";
    }
    void placement()
    {
        QFETCH(int, parent);
        QFETCH(int, code);
        QFETCH(int, index);
        QFETCH(QString, children);
        // -1 is no valid position, so the comparison below fails if addAccount does not write it.
        int at = -1;
        QVERIFY(ChartRules::addAccount(parent, 1, code, QStringLiteral("新帳戶"), QStringLiteral("NEW"), &at).isNull());
        QCOMPARE(at, index);
        QCOMPARE(accountChildren(parent), children);
        AccCat stored;
        QVERIFY(ChartRules::find(code, &stored));
        QCOMPARE(int(stored.type), 1);
        QCOMPARE(stored.searchKey, QStringLiteral("NEW"));
        QVERIFY(stored.childs.empty());
    }

    // A parent that got its first child is no longer a leaf.
    void addingUnderALeafMakesItAParent()
    {
        const int before = leafCount();
        QVERIFY(!ChartRules::addAccount(1210, 1, 1211, QStringLiteral("零用金"), QString()));
        QCOMPARE(leafCount(), before); // 1210 left the leaves, 1211 joined them
        dbCursor<AccCat> leaf;
        // An equal leaf count could also mean that nothing changed; this shows that 1210 itself
        // stopped being a leaf.
        QCOMPARE(leaf.select("accCode=1210 and length(childs)=0"), 0);
    }

    void addRefusals_data()
    {
        // setup picks the case in addRefusals that stores the records for the row. An empty
        // message means that the account may take a child.
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("parent");
        QTest::addColumn<QString>("message");
        QTest::newRow("voucher lines") << 1 << 1210 << "帳戶1210已有一些傳票, 不能在此加入子帳戶.";
        QTest::newRow("supplier") << 2 << 2230 << "還有供應商使用這帳戶, 不能在此加入子帳戶.";
        QTest::newRow("customer") << 3 << 1230 << "還有客戶使用這帳戶, 不能在此加入子帳戶.";
        // The account that receives the net profit or loss at a closing has to stay a leaf.
        QTest::newRow("closing account") << 4 << 3100 << "帳戶3100是結帳時收取淨損益的帳戶, 不能在此加入子帳戶.";
        QTest::newRow("value at the latest closing") << 5 << 1240 << "帳戶1240在上次結帳時有結餘, 不能在此加入子帳戶.";
        // This uses the same closing as the row above, but the amount for 1222 is 0, and a zero
        // does not block a new child.
        QTest::newRow("zero at the latest closing") << 5 << 1222 << "";
        // 1240 had 500 in 2023 but 0 in 2024. The latest closing decides, so the older value does
        // not block.
        QTest::newRow("value only at an older closing") << 6 << 1240 << "";
        QTest::newRow("voucher wins over customer") << 7 << 1230 << "帳戶1230已有一些傳票, 不能在此加入子帳戶.";
    }
    void addRefusals()
    {
        QFETCH(int, setup);
        QFETCH(int, parent);
        QFETCH(QString, message);
        switch (setup) {
        case 1: storeVoucher(1, tavixTDateTime(2024, 5, 1, 10, 0, 0), {{1210, 10}, {4100, -10}}); break;
        case 2: storeSupplierOn(2230); break;
        case 3: storeCustomerOn(1230); break;
        case 4: setClosingAccount(3100); break;
        case 5: storeClosing(tavixTDateTime(2024, 3, 31, 23, 59, 0), {{1240, 500}, {1222, 0}}); break;
        case 6:
            storeClosing(tavixTDateTime(2023, 3, 31, 23, 59, 0), {{1240, 500}});
            storeClosing(tavixTDateTime(2024, 3, 31, 23, 59, 0), {{1240, 0}});
            break;
        // The customer is stored first, so the voucher message reflects the order of the checks
        // and not the order of storing.
        case 7:
            storeCustomerOn(1230);
            storeVoucher(1, tavixTDateTime(2024, 5, 1, 10, 0, 0), {{1230, 10}, {4100, -10}});
            break;
        }
        // The check is called without an add, so the row tests the rules for the parent alone,
        // with no new code involved.
        QCOMPARE(text(ChartRules::checkAddUnder(parent)), message);
    }

    void addWritesNothingOnRefusal()
    {
        // A code already taken and a missing parent are both refused. The second message names
        // 1999, the parent, not the new code 1998.
        QCOMPARE(text(ChartRules::addAccount(1200, 1, 1220, QStringLiteral("x"), QString())),
                 QStringLiteral("帳戶編號'1220'已存在."));
        QCOMPARE(text(ChartRules::addAccount(1999, 1, 1998, QStringLiteral("x"), QString())),
                 QStringLiteral("找不到帳戶編號:1999"));
        QCOMPARE(ChartOfAccountsCount(), 52);
        // The count alone would miss a second link to 1220 under 1200, as that needs no new
        // record.
        QCOMPARE(accountChildren(1200), QStringLiteral("1210,1220,1230,1240"));
    }

    void change_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("message");
        // The child list of 1200 after the call. A changed code moves the account to its place in
        // code order: 1210 changed to 1225 lands between 1220 and 1230.
        QTest::addColumn<QString>("siblings");
        // Old and new code are equal, which must not count as a duplicate.
        QTest::newRow("name only keeps the order") << 1210 << 1210 << ""
                                                   << "1210,1220,1230,1240";
        QTest::newRow("1210 to 1225") << 1210 << 1225 << ""
                                      << "1220,1225,1230,1240";
        QTest::newRow("1240 to 1205") << 1240 << 1205 << ""
                                      << "1205,1210,1220,1230";
        // The blanks around the quoted code belong to this text; the message for adding an
        // existing code has none. Both are compared exactly.
        QTest::newRow("to a code that exists") << 1210 << 1220 << "帳戶編號 '1220' 已存在."
                                               << "1210,1220,1230,1240";
        // 1001 is free, so the refusal comes from 1000 being a top account.
        QTest::newRow("a top account") << 1000 << 1001 << "不能更改主帳戶."
                                       << "1210,1220,1230,1240";
        QTest::newRow("a missing account") << 1299 << 1298 << "帳戶編號'1299'不存在."
                                           << "1210,1220,1230,1240";
    }
    void change()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, message);
        QFETCH(QString, siblings);
        QCOMPARE(text(ChartRules::changeAccount(from, to, QStringLiteral("新名"), QStringLiteral("KEY"))), message);
        QCOMPARE(accountChildren(1200), siblings);
        // The account is looked up under the new code, so an accepted change must have stored
        // code, name and key together.
        if (message.isEmpty()) {
            AccCat stored;
            QVERIFY(ChartRules::find(to, &stored));
            QCOMPARE(stored.chinese, QStringLiteral("新名"));
            QCOMPARE(stored.searchKey, QStringLiteral("KEY"));
        }
    }

    void deleteRefusals_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Tells whether the confirmation callback ran before the refusal. Existing children and a
        // missing account are refused without a question; the rule on a top account's last child
        // and the checks for use come after the yes.
        QTest::addColumn<bool>("asked");
        QTest::newRow("has children") << 0 << 1200 << "請先刪除'1200 流動資產'的子帳戶." << false;
        QTest::newRow("top account with children") << 0 << 1000 << "請先刪除'1000 資產'的子帳戶." << false;
        QTest::newRow("missing") << 0 << 1299 << "帳戶編號'1299'不存在." << false;
        // Setup 1 deletes 7100 first, which leaves 7200 as the only child of 7000.
        QTest::newRow("only child of a top account") << 1 << 7200 << "主帳戶最少要有一個子帳戶." << true;
        QTest::newRow("voucher line names the voucher")
            << 2 << 1210 << "還有傳票 (編號:7) 使用這帳戶, 不能刪除." << true;
        QTest::newRow("sample names the sample") << 3 << 6100 << "還有傳票範本'月租' 使用這帳戶, 不能刪除." << true;
        // The closing stored for this row holds 0 for 1240 and still blocks the deletion, whereas
        // a zero does not block adding a child. Here it matters that a closing names the account,
        // not the amount.
        QTest::newRow("closing value") << 4 << 1240 << "還有結帳使用這帳戶, 不能刪除." << true;
        QTest::newRow("supplier") << 5 << 2230 << "還有供應商使用這帳戶, 不能刪除." << true;
        QTest::newRow("customer") << 6 << 1230 << "還有客戶使用這帳戶, 不能刪除." << true;
        QTest::newRow("voucher before sample") << 7 << 6100 << "還有傳票 (編號:8) 使用這帳戶, 不能刪除." << true;
    }
    void deleteRefusals()
    {
        QFETCH(int, setup);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(bool, asked);
        switch (setup) {
        // With an empty callback nothing is asked and the deletion goes ahead.
        case 1: QVERIFY(ChartRules::deleteAccount(7100, {}).isNull()); break;
        case 2: storeVoucher(7, tavixTDateTime(2024, 5, 1, 10, 0, 0), {{1210, 10}, {4100, -10}}); break;
        case 3: storeSampleOn(6100, QStringLiteral("月租")); break;
        case 4: storeClosing(tavixTDateTime(2024, 3, 31, 23, 59, 0), {{1240, 0}}); break;
        case 5: storeSupplierOn(2230); break;
        case 6: storeCustomerOn(1230); break;
        case 7:
            storeSampleOn(6100, QStringLiteral("月租"));
            storeVoucher(8, tavixTDateTime(2024, 5, 1, 10, 0, 0), {{6100, 10}, {1210, -10}});
            break;
        }
        // Counted after the setup, because case 1 has already removed an account.
        int before = ChartOfAccountsCount();
        bool wasAsked = false;
        // Starts as true, so the check below passes only if the refusal sets it to false.
        bool deleted = true;
        // The assignment yields true, so the callback records the question and answers yes in one
        // step. A refusal after that comes from the rules, not from the answer.
        const ChartMessage m = ChartRules::deleteAccount(
            code, [&](const QString&) { return wasAsked = true; }, &deleted);
        QCOMPARE(text(m), message);
        QCOMPARE(wasAsked, asked);
        QVERIFY(!deleted);
        QCOMPARE(ChartOfAccountsCount(), before);
    }

    // Answering no is not an error: the message stays null, and deleted tells the caller that the
    // account is still there.
    void deleteAskedAndAnsweredNoKeepsTheAccount()
    {
        QString question;
        bool deleted = true;
        QVERIFY(ChartRules::deleteAccount(
                    1240,
                    [&](const QString& t) {
                        question = t;
                        return false;
                    },
                    &deleted)
                    .isNull());
        QCOMPARE(question, QStringLiteral("1240 存貨"));
        QVERIFY(!deleted);
        QVERIFY(ChartRules::find(1240));
    }

    // 1110 starts with 1111 and 1112. The first deletion leaves one child and the second an empty
    // list, which makes 1110 a leaf. Directly under a top account the last deletion would be
    // refused, as the row for 7200 shows.
    void deletingTheOnlyChildMakesTheParentALeaf()
    {
        bool deleted = false;
        QVERIFY(ChartRules::deleteAccount(1111, {}, &deleted).isNull());
        QVERIFY(deleted);
        QCOMPARE(accountChildren(1110), QStringLiteral("1112"));
        QVERIFY(ChartRules::deleteAccount(1112, {}, &deleted).isNull());
        QCOMPARE(accountChildren(1110), QString());
        dbCursor<AccCat> leaf;
        QCOMPARE(leaf.select("accCode=1110 and length(childs)=0"), 1);
        QVERIFY(!ChartRules::find(1111) && !ChartRules::find(1112));
        QCOMPARE(ChartOfAccountsCount(), 50);
    }

    void drag_data()
    {
        QTest::addColumn<int>("drag");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("allowed");
        // A drop puts the dragged account in front of the target, under the target's parent. This
        // column and the next are the child lists of 1200 and 1110 afterwards. Codes stay as they
        // are, so a list may leave code order, as in 1210,1112,1220.
        QTest::addColumn<QString>("under1200");
        QTest::addColumn<QString>("under1110");
        const QString same = QStringLiteral("1210,1220,1230,1240");
        QTest::newRow("1240 before 1210") << 1240 << 1210 << true << "1240,1210,1220,1230"
                                          << "1111,1112";
        QTest::newRow("1112 into 1200 before 1220") << 1112 << 1220 << true << "1210,1112,1220,1230,1240"
                                                    << "1111";
        QTest::newRow("1210 onto itself") << 1210 << 1210 << false << same << "1111,1112";
        QTest::newRow("a top account") << 1000 << 2110 << false << same << "1111,1112";
        QTest::newRow("onto a top account") << 1240 << 1000 << false << same << "1111,1112";
        // 1221 lies under 1220, so this move would make 1220 its own child and cut the branch off
        // from 1200.
        QTest::newRow("inside its own subtree") << 1220 << 1221 << false << same << "1111,1112";
        QTest::newRow("deep inside its own subtree") << 1100 << 1111 << false << same << "1111,1112";
        QTest::newRow("into another category") << 1240 << 2210 << false << same << "1111,1112";
    }
    void drag()
    {
        QFETCH(int, drag);
        QFETCH(int, target);
        QFETCH(bool, allowed);
        QFETCH(QString, under1200);
        QFETCH(QString, under1110);
        // canDrop is asked first because a successful drop changes the chart. Both must give the
        // same answer.
        QCOMPARE(ChartRules::canDrop(drag, target), allowed);
        QCOMPARE(ChartRules::drop(drag, target), allowed);
        QCOMPARE(accountChildren(1200), under1200);
        QCOMPARE(accountChildren(1110), under1110);
        QCOMPARE(ChartOfAccountsCount(), 52);
    }

    // The transfer's offer: every other leaf account and the latest closing (the latest by date, not
    // the last one stored). The lines themselves are the posting's (tst_VoucherPosting).
    void transferPlan()
    {
        storeClosing(tavixTDateTime(2024, 3, 31, 23, 59, 0), {{1210, 10}});
        storeClosing(tavixTDateTime(2023, 3, 31, 23, 59, 0), {});
        ChartRules::TransferPlan plan;
        QVERIFY(ChartRules::planTransfer(1210, &plan).isNull());
        QVERIFY(plan.hasClosing);
        // Stored as 23:59:00, the closing comes back as the last millisecond of that minute.
        QCOMPARE(plan.closingDate.asDateTime(), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999)));
        QCOMPARE(plan.account, accountByCode(1210));
        QCOMPARE(plan.fromText, QStringLiteral("1210 現金"));
        // The 35 leaves of the built-in chart less 1210 itself.
        QCOMPARE(int(plan.targets.size()), 34);
        QCOMPARE(plan.targetTexts.first(), QStringLiteral("1111 辦公室設備成本"));
        QVERIFY(!plan.targetTexts.contains(QStringLiteral("1210 現金")));
    }

    void transferRefusals_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // 1000 also has children, so this message shows that the rule for top accounts is applied
        // first.
        QTest::newRow("top account") << 1000 << "不能更改主帳戶.";
        QTest::newRow("has children") << 1200 << "不可以轉移有子帳戶的帳戶.";
        QTest::newRow("missing") << 1299 << "帳戶編號'1299'不存在.";
    }
    void transferRefusals()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        ChartRules::TransferPlan plan;
        QCOMPARE(text(ChartRules::planTransfer(code, &plan)), message);
    }

    void transferWithNoOtherLeaf()
    {
        // init has already opened the company with the built-in chart; it is reopened empty to
        // build a chart with a single leaf.
        company.close();
        QVERIFY(company.open(CompanyFixture::Empty));
        AccCat leaf;
        leaf.type = 1;
        leaf.accCode = 1100;
        leaf.chinese = QStringLiteral("現金");
        AccCat top;
        top.type = 1;
        top.accCode = 1000;
        top.chinese = QStringLiteral("資產");
        // The leaf has to be inserted first, because the child list takes what insert returns for
        // it.
        top.childs.append(insert(leaf));
        insert(top);
        // 1100 is a leaf and may be a source, but without it no target is left. No plan is wanted,
        // so a null pointer is passed.
        QCOMPARE(text(ChartRules::planTransfer(1100, nullptr)), QStringLiteral("沒有可轉移的帳戶."));
    }

    void printRows()
    {
        lumora::ChartOfAccounts chart;
        chart.LoadChart();
        const QStringList rows = ChartRules::printRows(chart.trees);
        QCOMPARE(rows.size(), 52);
        QCOMPARE(rows.first(), QStringLiteral("--- 1000 資產"));
        // Each level adds 12 blanks: 1100 at level 1 has 12, and 1111 at level 3 has 36.
        QCOMPARE(rows.at(1), QString(12, QLatin1Char(' ')) + QStringLiteral("--- 1100 固定資產"));
        QCOMPARE(rows.at(3), QString(36, QLatin1Char(' ')) + QStringLiteral("--- 1111 辦公室設備成本"));
        QCOMPARE(rows.last(), QString(12, QLatin1Char(' ')) + QStringLiteral("--- 8200 其他支出"));
        // A tree without nodes adds nothing.
        chart.trees[7].clear();
        // Category 8000 has 3 accounts, so 52 rows become 49.
        QCOMPARE(ChartRules::printRows(chart.trees).size(), 49);
    }

    void messageTableKeepsTheScreenTexts()
    {
        // Texts are compared character by character, runs of blanks included, so even a change of
        // spacing fails here.
        QCOMPARE(ChartRules::defaultText(QStringLiteral("29")),
                 QStringLiteral("第一層        第二層        第三層      第四層"));
        QCOMPARE(ChartRules::defaultText(QStringLiteral("23")), QStringLiteral("己成功轉移"));
        // Keys are strings, and key 31 sits at index 30. An entry put in or taken out before it
        // shows up here.
        QCOMPARE(ChartRules::messages().at(30).first, QStringLiteral("31"));
    }

private:
    // It stands in a plain private section, not among the slots, so Qt Test does not run it as a
    // test.
    static int ChartOfAccountsCount() { return lumora::ChartOfAccounts::accountCount(); }
};

QTEST_GUILESS_MAIN(ChartRulesTest)
#include "tst_ChartRules.moc"
