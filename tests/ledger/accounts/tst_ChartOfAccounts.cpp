/*
 * Runs the import, export and completion of a chart against company books and compares the stored
 * accounts, and in part the trees in memory, with the expected result. Text or bytes go through an
 * import into the account table, and storedAccounts reads them back as one string per account:
 * code, name, type and child codes. The books are opened empty before each test and closed after
 * it, so a test must store what it relies on. Refusals are checked by comparing the state before
 * and after the call.
 */
#include <QRegularExpression>
#include <QTest>

#include "ChartRows.h"
#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "ledger/accounts/ChartOfAccounts.h"

using namespace lumora;

namespace {
// A leaf is a stored account whose child list has length 0; select returns the number of matching
// records.
int leafCount()
{
    dbCursor<AccCat> c;
    return c.select("length(childs)=0");
}

// One line on account 1210 is enough, since the refusal needs only that a voucher exists.
void addVoucher() { storeVoucher(1, tavixTDateTime(), QString(), {{1210, 10, QString()}}); }
} // namespace

class ChartOfAccountsTest : public QObject {
    Q_OBJECT
    CompanyFixture files{{.opened = false, .name = QStringLiteral("chart")}};

private Q_SLOTS:
    // The books must be empty: a count such as 4 accounts after the partial import holds only if
    // no chart is stored yet.
    void init() { QVERIFY(files.open(CompanyFixture::Empty)); }
    void cleanup() { files.close(); }

    void builtinImportStores52AccountsInLineOrder()
    {
        ChartOfAccounts chart;
        QVERIFY(chart.importBuiltin().ok());
        const QStringList rows = storedAccounts();
        QCOMPARE(rows.size(), 52);
        QCOMPARE(leafCount(), 35);
        QCOMPARE(rows.first(), QStringLiteral("1000:資產:1:1100,1200"));
        // Index 5, because the 1100 branch comes first in line order: 1000, 1100, 1110, 1111,
        // 1112, then 1200. The last field lists direct children only, so 1221 is not in it.
        QCOMPARE(rows.at(5), QStringLiteral("1200:流動資產:1:1210,1220,1230,1240"));
        QCOMPARE(rows.last(), QStringLiteral("8200:其他支出:8:"));
        // The trees now show the stored chart.
        for (int n = 0; n < 8; ++n) QCOMPARE(chart.trees[n].front().code, (n + 1) * 1000);
        // Index 5 is category 6000, and count() includes the top account itself.
        QCOMPARE(chart.trees[5].front().count(), 14);
    }

    void exportedChartImportsBackAlike()
    {
        ChartOfAccounts chart;
        QVERIFY(chart.importBuiltin().ok());
        const QStringList before = storedAccounts();
        const QByteArray file = chart.exportBytes();

        ChartOfAccounts other;
        QVERIFY(other.importText(wholeChart(QStringLiteral("1000 資產\n\t1100 x\n"))).ok());
        // The 12 built-in accounts of category 1000 give way to the 2 lines above, which leaves
        // 42: an import replaces the stored chart and does not add to it.
        QCOMPARE(storedAccounts().size(), 2 + 52 - 12);
        QVERIFY(other.importBytes(file).ok());
        QCOMPARE(storedAccounts(), before);
    }

    void refusedImportsChangeNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withVoucher");
        QTest::addColumn<int>("status");
        // Lines count from 1 and blank ones are included, so a fault after an empty second line is
        // reported as 3. A 0 means that the refusal belongs to no single line.
        QTest::addColumn<int>("line");
        QTest::newRow("voucher exists") << wholeChart("1000 a\n\t1100 b\n") << true
                                        << int(ChartOfAccounts::ImportStatus::VouchersExist) << 0;
        // The indent goes from one tab to three, which skips a level.
        QTest::newRow("line too deep") << "1000 a\n\t1100 b\n\t\t\t1111 c\n"
                                       << false << int(ChartOfAccounts::ImportStatus::BadLevel) << 3;
        QTest::newRow("line without a code") << "1000 a\n\n\tabc d\n"
                                             << false << int(ChartOfAccounts::ImportStatus::BadLine) << 3;
        QTest::newRow("line without a name") << "1000 a\n\t1100\n"
                                             << false << int(ChartOfAccounts::ImportStatus::BadLine) << 2;
        QTest::newRow("duplicate code") << "1000 a\n\t1100 b\n\t1100 c\n"
                                        << false << int(ChartOfAccounts::ImportStatus::Duplicate) << 3;
        // 2100 under 1000 is refused because a child must share the first digit of its category.
        QTest::newRow("child of another category") << "1000 a\n\t2100 b\n"
                                                   << false << int(ChartOfAccounts::ImportStatus::BadDigit) << 2;
        QTest::newRow("top account 1500") << "1500 a\n" << false << int(ChartOfAccounts::ImportStatus::BadTop) << 1;
        // A chart without a category would leave its tab empty.
        QTest::newRow("no top account 5000")
            << wholeChart("1000 a\n\t1100 b\n").remove(QRegularExpression("5000 [^\n]*\n(\t[^\n]*\n)*")) << false
            << int(ChartOfAccounts::ImportStatus::MissingTop) << 0;
    }
    void refusedImportsChangeNothing()
    {
        QFETCH(QString, text);
        QFETCH(bool, withVoucher);
        QFETCH(int, status);
        QFETCH(int, line);
        ChartOfAccounts chart;
        QVERIFY(chart.importBuiltin().ok());
        if (withVoucher) addVoucher();
        const QStringList before = storedAccounts();
        const QString treeBefore = ChartText::toText(chart.trees[0]);
        const ChartOfAccounts::ImportResult r = chart.importText(text);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.line, line);
        QCOMPARE(storedAccounts(), before);
        QCOMPARE(ChartText::toText(chart.trees[0]), treeBefore);
    }

    void missingTopAccountsComeFromTheTrees()
    {
        // Books of an earlier import that stored some categories only.
        ChartOfAccounts partial;
        // roots is a data member of the result, so the loop keeps the whole temporary alive while
        // it runs.
        for (const ChartNode& root : ChartText::load(QStringLiteral("1000 資產\n\t1100 固定資產\n3000 股本\n\t3100 y\n")).roots)
            partial.InsertSubtree(root);
        QCOMPARE(storedAccounts().size(), 4);

        // A screen built afresh holds the built-in chart for the missing categories.
        ChartOfAccounts fresh;
        fresh.LoadChart();
        // 2 nodes and not the built-in 12: a stored category wins over the built-in one.
        QCOMPARE(fresh.trees[0].front().count(), 2);
        fresh.InsertMissingTopAccounts();
        const QStringList rows = storedAccounts();
        // The six missing categories bring the built-in 52 less the 12 accounts of category 1000
        // and the 5 of category 3000: 35 new rows, 39 in all.
        QCOMPARE(rows.size(), 4 + (52 - 12 - 5));
        // The stored categories kept their own accounts, nothing doubled.
        dbCursor<AccCat> c;
        QCOMPARE(c.select("accCode=1000"), 1);
        QCOMPARE(c.select("accCode=3000"), 1);
        QCOMPARE(c.select("accCode=2000"), 1);
        // A subtree is stored children first; each account's type is its first digit.
        const int i6410 = rows.indexOf(QStringLiteral("6410:工資薪金:6:"));
        const int i6400 = rows.indexOf(QStringLiteral("6400:聘用支出:6:6410,6420,6430"));
        // The built-in import stores a parent before its children, so row order depends on which
        // way the chart was stored.
        QVERIFY(i6410 >= 0 && i6400 > i6410);
        // The second call finds the top accounts stored and must add nothing.
        fresh.InsertMissingTopAccounts();
        QCOMPARE(storedAccounts().size(), rows.size());
    }
};

QTEST_GUILESS_MAIN(ChartOfAccountsTest)
#include "tst_ChartOfAccounts.moc"
