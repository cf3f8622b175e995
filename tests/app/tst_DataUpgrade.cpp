// The data-version steps over small files written at data version 8 and 23.

#include <QTest>

#include "CompanyFixture.h"
#include "AppTestSupport.h"
#include "app/DataUpgrade.h"
#include "store/Store.h"

using namespace lumora;

namespace {
// Passed to the pass as its current time, so a date a step takes from "now" can be compared
// exactly.
const QDateTime kNow(QDate(2024, 6, 15), QTime(9, 0));

tavixTDateTime at(int y, int m, int d, int hh, int mm) { return tavixTDateTime(y, m, d, hh, mm, 0); }

// Each voucher is named after the links writeOldFile gives it: receipt has a Receive, both has a
// Receivable and a Pay, payable has a Payable, payment has a Pay, and plain has none. The expected
// type lists use this same order.
struct Fixture {
    dbReference<GeneralLedger> receipt, both, payable, payment, plain;
};

dbReference<GeneralLedger> voucher(int id, const tavixTDateTime& date)
{
    GeneralLedger g;
    g.id = id;
    g.type = 7; // no such type: shows whether the classification ran
    g.transDate = date;
    return insert(g);
}

// A file as an old build left it at the given data version.
Fixture writeOldFile(int version)
{
    Fixture f;
    Config c;
    c.version = int2(version);
    c.companyName = QStringLiteral("Old");
    insert(c);

    AccCat acc;
    acc.type = 3;
    acc.accCode = 3100;
    // A real account is stored so that closeCat starts out non-null; otherwise the later null
    // check would prove nothing.
    const dbReference<AccCat> equity = insert(acc);

    AccValue v;
    // These settings all differ from what the full pass must leave, so a skipped step shows:
    // dec_len 0 becomes 2, orderMethod 0 becomes 1, listCount 50 becomes 1000 and pageHeight 140
    // becomes 297.
    v.beginDate = at(2019, 7, 3, 15, 45);
    v.yearEnd = at(2020, 3, 31, 23, 59);
    v.closeCat = equity;
    v.dec_len = 0;
    v.orderMethod = 0;
    v.listCount = 50;
    v.pageHeight = 140;
    insert(v);

    // None of these times is midnight, so the test can tell whether the time of day was cut off.
    f.receipt = voucher(1, at(2024, 1, 2, 10, 30));
    f.both = voucher(2, at(2024, 1, 3, 11, 15));
    f.payable = voucher(3, at(2024, 1, 4, 12, 0));
    f.payment = voucher(4, at(2024, 1, 5, 13, 5));
    f.plain = voucher(5, at(2024, 1, 6, 14, 20));

    Receive r;
    r.gl = f.receipt;
    // Starts as false, as do the payable flags below, so that a true value after the pass can only
    // come from a step.
    r.receivable = false;
    insert(r);
    Receivable rv;
    rv.gl = f.both;
    insert(rv);
    // The second link to the same voucher. It makes the order in which the link tables are
    // consulted visible: the Receivable must win over this Pay.
    Pay p;
    p.gl = f.both;
    p.payable = false;
    insert(p);
    Payable pv;
    pv.gl = f.payable;
    insert(pv);
    Pay p2;
    p2.gl = f.payment;
    p2.payable = false;
    insert(p2);
    // Its gl is left null, so there is no voucher to take a date from.
    Pay orphan; // its voucher is gone
    orphan.payable = false;
    orphan.transDate = at(2023, 5, 5, 0, 0);
    insert(orphan);

    // Two of the four rows have type 2, so removing that type must leave exactly two rows, types 1
    // and 3.
    for (int type : {1, 2, 2, 3}) {
        ColumnWidth w;
        w.type = int1(type);
        w.width = 80;
        insert(w);
    }
    BackupRecord b;
    b.lastBackupDate = at(2020, 1, 1, 8, 0);
    insert(b);
    db.commit();
    return f;
}

int typeOf(const dbReference<GeneralLedger>& ref)
{
    GeneralLedger g;
    db.fetchRecord(GeneralLedger::dbDescriptor(), ref.getOid(), &g);
    return g.type;
}

// Everything the steps may touch, as text.
QString dump()
{
    // The result is compared as one string, so dates are printed with nine decimals to let a small
    // shift show. Column widths enter only as a count.
    QStringList out;
    dbCursor<Config> c;
    if (c.select() > 0) out << QStringLiteral("version %1").arg(c->version);
    dbCursor<AccValue> v;
    if (v.select() > 0)
        out << QStringLiteral("acc %1 %2 %3 %4 %5 %6 %7")
                   .arg(v->beginDate.stamp, 0, 'f', 9)
                   .arg(v->yearEnd.stamp, 0, 'f', 9)
                   .arg(v->closeCat.getOid())
                   .arg(v->dec_len)
                   .arg(v->orderMethod)
                   .arg(v->listCount)
                   .arg(v->pageHeight);
    dbCursor<GeneralLedger> g;
    // A successful select already stands on the first record, so the loop reads before it calls
    // next. The count test keeps an empty table away from the arrow, which raises an assertion
    // without a current record.
    if (g.select() > 0) do
            out << QStringLiteral("gl %1 %2 %3").arg(g->id).arg(int(g->type)).arg(g->transDate.stamp, 0, 'f', 9);
        while (g.next());
    dbCursor<Pay> p;
    if (p.select() > 0) do
            out << QStringLiteral("pay %1 %2").arg(p->payable).arg(p->transDate.stamp, 0, 'f', 9);
        while (p.next());
    dbCursor<Receive> r;
    if (r.select() > 0) do
            out << QStringLiteral("receive %1 %2").arg(r->receivable).arg(r->transDate.stamp, 0, 'f', 9);
        while (r.next());
    dbCursor<ColumnWidth> w;
    out << QStringLiteral("widths %1").arg(w.select());
    dbCursor<BackupRecord> b;
    if (b.select() > 0) out << QStringLiteral("backup %1").arg(b->lastBackupDate.stamp, 0, 'f', 9);
    return out.join(QLatin1Char('\n'));
}

void runPass(int edition)
{
    // The pass receives an update cursor that already stands on the one Config record, so select
    // must come before run.
    tavixCursor<Config> config(dbCursorForUpdate);
    QCOMPARE(config.select(), 1);
    DataUpgrade::run(config, edition, kNow);
}
} // namespace

// Each case starts from an empty company opened by init, fills it through writeOldFile, runs one
// pass and reads the outcome back through new cursors.
class UpgradeTest : public QObject {
    Q_OBJECT
    CompanyFixture files{{.contents = CompanyFixture::Empty, .opened = false, .name = QStringLiteral("Old")}};

private Q_SLOTS:
    void init() { QVERIFY(files.open(CompanyFixture::Empty)); }
    void cleanup()
    {
        // The hook is static state of DataUpgrade, so it is cleared here to keep it from reaching
        // the next case.
        DataUpgrade::setAfterStepHook(nullptr);
        files.close();
    }

    // Every step above the stored version runs; the classification of old
    // vouchers (step 8) only for files below version 8.
    void olderFilesRunTheStepsAboveTheirVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("edition");
        QTest::addColumn<QList<int>>("types");
        // The placeholder 7 has to survive at version 8, because only steps above the stored
        // version run and step 8 is not above 8.
        const QList<int> unchanged{7, 7, 7, 7, 7};
        QTest::newRow("version 8, edition 2") << 8 << 2 << unchanged;
        QTest::newRow("version 8, edition 0") << 8 << 0 << unchanged;
        // In voucher order: Receive gives 2, Receivable gives 1 although a Pay names the voucher
        // too, Payable gives 3, Pay gives 4 and no link gives 0. With edition 0 the step still
        // replaces every 7, but with 0.
        QTest::newRow("version 7, edition 2") << 7 << 2 << QList<int>{2, 1, 3, 4, 0};
        QTest::newRow("version 7, edition 0") << 7 << 0 << QList<int>{0, 0, 0, 0, 0};
        QTest::newRow("version 0, edition 2") << 0 << 2 << QList<int>{2, 1, 3, 4, 0};
    }
    void olderFilesRunTheStepsAboveTheirVersion()
    {
        QFETCH(int, version);
        QFETCH(int, edition);
        QFETCH(QList<int>, types);
        const Fixture f = writeOldFile(version);
        runPass(edition);

        dbCursor<Config> c;
        c.select();
        QCOMPARE(int(c->version), 23);

        // Step 8: the first link table that names the voucher gives its type.
        QCOMPARE((QList<int>{typeOf(f.receipt), typeOf(f.both), typeOf(f.payable), typeOf(f.payment), typeOf(f.plain)}),
                 types);

        // Step 13: every voucher at midnight of its own day.
        dbCursor<GeneralLedger> g;
        g.select();
        do {
            QCOMPARE(g->transDate.hour(), 0);
            QCOMPARE(g->transDate.minute(), 0);
        } while (g.next());
        // Written as 14:20 on 6 January, this voucher must keep its day and not move to a
        // neighbouring one.
        g.at(f.plain);
        QCOMPARE(g->transDate.asDate(), QDate(2024, 1, 6));

        // Steps 9 and 10: documents against payables/receivables, dated as their voucher.
        dbCursor<Pay> p;
        // The rows are checked by position, in the order they were inserted: the Pay of both, the
        // Pay of payment, then the one without a voucher.
        QCOMPARE(p.select(), 3);
        QVERIFY(p->payable);
        QCOMPARE(p->transDate.asDate(), QDate(2024, 1, 3));
        p.next();
        QCOMPARE(p->transDate.asDate(), QDate(2024, 1, 5));
        p.next();
        QVERIFY(p->payable);
        QCOMPARE(p->transDate.asDate(), QDate(2023, 5, 5)); // no voucher: keeps its date
        dbCursor<Receive> r;
        QCOMPARE(r.select(), 1);
        QVERIFY(r->receivable);
        QCOMPARE(r->transDate.asDate(), QDate(2024, 1, 2));

        // Steps 4, 7, 12, 15, 17, 19, 23 on the ledger settings.
        dbCursor<AccValue> v;
        QCOMPARE(v.select(), 1);
        QCOMPARE(v->beginDate.asDateTime(), QDateTime(QDate(2023, 4, 1), QTime(0, 0)));
        QCOMPARE(v->yearEnd.stamp, 0.0);
        QVERIFY(v->closeCat.isNull());
        QCOMPARE(int(v->dec_len), 2);
        QCOMPARE(int(v->orderMethod), 1);
        QCOMPARE(int(v->listCount), 1000);
        QCOMPARE(int(v->pageHeight), 297);

        // Step 11 and step 23.
        dbCursor<ColumnWidth> w;
        QCOMPARE(w.select(), 2);
        QCOMPARE(w.select("type=2"), 0);
        dbCursor<BackupRecord> b;
        b.select();
        // The stored date was 1 January 2020. The new one must equal the time handed to run, not
        // the machine's clock.
        QCOMPARE(b->lastBackupDate.asDateTime(), kNow);
    }

    void version23RunsNothing()
    {
        writeOldFile(23);
        const QString before = dump();
        runPass(2);
        QCOMPARE(dump(), before);
    }

    void laterVersionsRunOnlyTheLaterSteps()
    {
        // At 17 only steps 18, 19 and 23 run: the list settings stay as they were.
        writeOldFile(17);
        runPass(2);
        dbCursor<AccValue> v;
        v.select();
        // 50 and 0 are still the values from writeOldFile, while pageHeight and yearEnd below have
        // changed. Together they mark the boundary: a file at 17 does not repeat step 17.
        QCOMPARE(int(v->listCount), 50);
        QCOMPARE(int(v->orderMethod), 0);
        QCOMPARE(int(v->pageHeight), 297);
        QCOMPARE(v->yearEnd.stamp, 0.0);
        dbCursor<GeneralLedger> g;
        g.select();
        // The first voucher was written at 10:30, so hour 10 means its time was left alone.
        QCOMPARE(g->transDate.hour(), 10); // step 13 did not run
    }

    void stepsExistAsNumbered()
    {
        // Pins the order and the gaps as well as the numbers. There is no step 20, 21 or 22, for
        // example, so a file at version 20 has only step 23 left to run.
        QCOMPARE(DataUpgrade::steps(), (std::vector<int>{4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 23}));
        QCOMPARE(kCurrentDataVersion, 23);
    }
};

QTEST_GUILESS_MAIN(UpgradeTest)
#include "tst_DataUpgrade.moc"
