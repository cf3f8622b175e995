// Demonstration data: balanced two-line vouchers on the drawn sides, numbering after the stored
// vouchers, dates inside the range, the refusals before anything is written, and a stopped run that
// leaves nothing.

#include <QtTest>
#include <random>

#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "ledger/closing/YearEndRules.h"
#include "ledger/vouchers/DemoLedgerBuilder.h"

using namespace lumora;

namespace {

tavixTDateTime day(int y, int m, int d) { return tavixTDateTime(QDate(y, m, d)); }

DemoLedgerBuilder seeded(unsigned seed = 11)
{
    auto gen = std::make_shared<std::mt19937>(seed);
    return DemoLedgerBuilder([gen](quint32 bound) { return quint32((*gen)() % bound); });
}

int typeOf(int code) { return code / 1000; }

void setNextNumber(int n)
{
    dbCursor<AccValue> c(dbCursorForUpdate);
    c.select();
    c.first()->generalLedger = n;
    c.update();
}

} // namespace

class DemoLedgerBuilderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void balancedVouchersOnTheDrawnSides();
    void numbering_data();
    void numbering();
    void sameDayAndCountZero();
    void refusals();
    void stoppedRunLeavesNothing();
};

void DemoLedgerBuilderTest::balancedVouchersOnTheDrawnSides()
{
    CompanyFixture f;
    DemoLedgerBuilder builder = seeded();
    const tavixTDateTime from(QDateTime(QDate(2023, 4, 1), QTime(8, 30)));
    const tavixTDateTime to = day(2024, 3, 31);
    const DemoLedgerBuilder::Result r = builder.run(400, from, to);
    QVERIFY(r.refusal.isEmpty());
    QCOMPARE(r.added, 400);
    QCOMPARE(voucherCount(), 400);
    QSet<int> dayOffsets;
    for (int id = 2; id <= 401; ++id) {
        const StoredVoucher v = storedVoucher(id);
        QVERIFY(v.found);
        QCOMPARE(v.header.remark, QStringLiteral("示範傳票 %1").arg(id));
        QCOMPARE(v.lines.size(), 2);
        const auto& [debitCode, debitText, debit] = v.lines[0];
        const auto& [creditCode, creditText, credit] = v.lines[1];
        QCOMPARE(debit + credit, 0.0);
        QVERIFY(debit >= 100 && debit <= 1099.98);
        QVERIFY(QList<int>({1, 5, 6, 8}).contains(typeOf(debitCode)));
        QVERIFY(QList<int>({2, 4, 7}).contains(typeOf(creditCode)));
        QCOMPARE(debitText, QStringLiteral("示範借項 %1").arg(id));
        QCOMPARE(creditText, QStringLiteral("示範貸項 %1").arg(id));
        QVERIFY(v.header.transDate >= from && v.header.transDate <= tavixTDateTime(to.stamp + 1));
        QCOMPARE(v.header.transDate.asHourMinuteText(), QStringLiteral("08:30"));
        dayOffsets.insert(int(v.header.transDate.stamp - from.stamp));
    }
    QVERIFY(dayOffsets.size() > 200); // spread over the year
    QCOMPARE(ledgerSettings().generalLedger, 402);
    QCOMPARE(ledgerSettings().beginDate, day(2024, 3, 1));
}

void DemoLedgerBuilderTest::numbering_data()
{
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("stored"); // a stored voucher's number; 0: none
    QTest::addColumn<int>("first");
    QTest::newRow("next number 1, empty ledger") << 1 << 0 << 2;
    QTest::newRow("stored numbers above the next number") << 10 << 50 << 51;
    QTest::newRow("next number above the stored ones") << 80 << 50 << 81;
}

void DemoLedgerBuilderTest::numbering()
{
    QFETCH(int, next);
    QFETCH(int, stored);
    QFETCH(int, first);
    CompanyFixture f;
    setNextNumber(next);
    if (stored) storeVoucher(stored, day(2023, 5, 1), {{1210, 5}, {4100, -5}});
    const DemoLedgerBuilder::Result r = seeded().run(3, day(2023, 4, 1), day(2023, 4, 30));
    QCOMPARE(r.firstNumber, first);
    QCOMPARE(r.lastNumber, first + 2);
    QVERIFY(storedVoucher(first + 2).found);
    QCOMPARE(ledgerSettings().generalLedger, first + 3);
}

void DemoLedgerBuilderTest::sameDayAndCountZero()
{
    CompanyFixture f;
    const tavixTDateTime at(QDateTime(QDate(2023, 6, 1), QTime(10, 15)));
    QCOMPARE(seeded().run(20, at, at).added, 20);
    dbCursor<GeneralLedger> c;
    for (GeneralLedger* g = c.select() ? c.first() : nullptr; g; g = c.next()) QCOMPARE(g->transDate, at);

    // A count of 0 adds nothing but still moves the next number and the begin date.
    QCOMPARE(seeded().run(0, day(2023, 7, 1), day(2023, 9, 15)).added, 0);
    QCOMPARE(voucherCount(), 20);
    QCOMPARE(ledgerSettings().generalLedger, 23);
    QCOMPARE(ledgerSettings().beginDate, day(2023, 9, 1));
}

void DemoLedgerBuilderTest::refusals()
{
    CompanyFixture f;
    QVERIFY(YearEndRules::close(QDate(2023, 3, 31), accountByCode(3100)).refusal.isEmpty());
    db.commit();
    const AccValue before = ledgerSettings();
    QCOMPARE(seeded().run(5, day(2023, 3, 31), day(2023, 12, 31)).refusal, QStringLiteral("1")); // the closing's day
    QCOMPARE(seeded().run(5, day(2023, 5, 1), day(2023, 4, 30)).refusal, QStringLiteral("2"));
    setNextNumber(2147483640);
    QCOMPARE(seeded().run(7, day(2023, 4, 1), day(2023, 4, 30)).refusal, QStringLiteral("ID_RANGE"));
    QCOMPARE(seeded().run(6, day(2023, 4, 1), day(2023, 4, 30)).lastNumber, 2147483646);
    db.rollback();
    QCOMPARE(voucherCount(), 0);
    QCOMPARE(ledgerSettings().generalLedger, before.generalLedger);
    QCOMPARE(seeded().run(5, day(2023, 4, 1), day(2023, 4, 30)).added, 5); // the day after the closing
    db.rollback();

    // A chart without a credit-side leaf account (its draw would never end).
    dbCursor<AccCat> accounts(dbCursorForUpdate);
    for (AccCat* a = accounts.select("length(childs)=0") ? accounts.first() : nullptr; a; a = accounts.next())
        if (a->type == 2 || a->type == 4 || a->type == 7) {
            a->type = 1;
            accounts.update();
        }
    QCOMPARE(seeded().run(5, day(2023, 4, 1), day(2023, 4, 30)).refusal, QStringLiteral("CHART_ERROR"));
    QCOMPARE(voucherCount(), 0);
    QCOMPARE(DemoLedgerBuilder::countOf("12"), std::optional<int>(12));
    for (const char* bad : {"-1", "1.5", "abc", "", "2147483648", "0x10"}) QVERIFY(!DemoLedgerBuilder::countOf(bad));
}

void DemoLedgerBuilderTest::stoppedRunLeavesNothing()
{
    CompanyFixture f;
    storeVoucher(7, day(2023, 5, 1), {{1210, 5}, {4100, -5}});
    db.commit();
    const AccValue before = ledgerSettings();
    QList<int> seen;
    const DemoLedgerBuilder::Result r = seeded().run(300, day(2023, 4, 1), day(2024, 3, 31), [&seen](int done) {
        seen << done;
        return done < 150;
    });
    QVERIFY(r.stopped);
    QCOMPARE(seen.size(), 151);
    QCOMPARE(seen.last(), 150);
    QCOMPARE(voucherCount(), 1);
    QCOMPARE(ledgerSettings().generalLedger, before.generalLedger);
    QCOMPARE(ledgerSettings().beginDate, before.beginDate);
}

QTEST_MAIN(DemoLedgerBuilderTest)
#include "tst_DemoLedgerBuilder.moc"
