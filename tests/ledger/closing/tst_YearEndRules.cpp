// The closed period and the closings: where a period ends (a voucher at a closing's stamp is closed,
// one a millisecond later is not), asked through every road that asks it; what a closing stores and
// refuses; cancelling; the proposals; the sums against the record-by-record rule.

#include <QtTest>
#include <random>

#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "ledger/accounts/ChartRules.h"
#include "ledger/closing/LedgerBalances.h"
#include "ledger/closing/YearEndRules.h"
#include "ledger/vouchers/VoucherDeletion.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "ledger/vouchers/VoucherSaver.h"
#include "core/Amounts.h"

using namespace lumora;

namespace {

// The stamp of exactly this moment (no 23:59 rule).
tavixTDateTime at(int y, int m, int d, int h, int mi, int s, int ms = 0)
{
    return tavixTDateTime(QDateTime(QDate(y, m, d), QTime(h, mi, s, ms)));
}

// A two-line voucher: debit `debit`, credit `credit`.
dbReference<GeneralLedger> voucher(int id, const tavixTDateTime& when, int debit, int credit, double amount)
{
    return storeVoucher(id, when, QStringLiteral("v%1").arg(id),
                        {{debit, amount, QStringLiteral("d")}, {credit, -amount, QStringLiteral("c")}});
}

double storedValue(const Closing& c, int code) { return YearEndRules::valueAt(c, accountByCode(code)); }

int rows(const char* table)
{
    dbStatement st(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    return st.next() ? int(st.integer(0)) : -1;
}

dbReference<AccCat> closeCat() { return ledgerSettings().closeCat; }

} // namespace

class YearEndRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boundary_data();
    void boundary();
    void closingValues();
    void refusals();
    void abortedClosingLeavesNothing();
    void cancelKeepsTheEarlierClosings();
    void proposals_data();
    void proposals();
    void equityChoice();
    void sumsFollowTheRecordRule();
};

void YearEndRulesTest::boundary_data()
{
    QTest::addColumn<tavixTDateTime>("when");
    QTest::addColumn<bool>("closed");
    QTest::newRow("at the stamp") << at(2023, 3, 31, 23, 59, 59, 999) << true;
    QTest::newRow("+1 ms: midnight") << at(2023, 4, 1, 0, 0, 0) << false;
    QTest::newRow("00:00:00.500") << at(2023, 4, 1, 0, 0, 0, 500) << false;
    QTest::newRow("+1 s") << at(2023, 4, 1, 0, 0, 0, 999) << false;
    QTest::newRow("a day before") << at(2023, 3, 30, 12, 0, 0) << true;
}

// The closing of 2023-03-31 (whatever time the caller holds) and one voucher at `when` on 1210/4100:
// every road agrees on which side of the closing it lies.
void YearEndRulesTest::boundary()
{
    QFETCH(tavixTDateTime, when);
    QFETCH(bool, closed);
    CompanyFixture f;
    const auto gl = voucher(1, when, 1210, 4100, 250);
    const YearEndRules::CloseResult r = YearEndRules::close(QDate(2023, 3, 31), accountByCode(3100));
    QVERIFY(r.refusal.isEmpty());
    QCOMPARE(r.closing.stamp, at(2023, 3, 31, 23, 59, 59, 999));
    db.commit();

    QCOMPARE(YearEndRules::isClosed(when), closed);
    // The closing holds the voucher exactly when it is closed; the next period holds it otherwise.
    QCOMPARE(storedValue(r.closing, 1210), closed ? 250.0 : 0.0);
    QCOMPARE(r.closing.profitLost, closed ? -250.0 : 0.0);
    QCOMPARE(storedValue(r.closing, 3100), closed ? -250.0 : 0.0);
    const tavixTDateTime yearEnd = YearEndRules::closingStamp(QDate(2024, 3, 31));
    QCOMPARE(LedgerBalances::periodResult(r.closing.stamp, yearEnd), closed ? 0.0 : -250.0);
    QCOMPARE(LedgerBalances::balanceAt(accountByCode(1210), yearEnd), 250.0);
    QCOMPARE(LedgerBalances::balanceAt(accountByCode(4100), yearEnd), closed ? 0.0 : -250.0); // income restarts
    // At the closing's own stamp a balance shows the figures before that closing.
    QCOMPARE(LedgerBalances::balanceAt(accountByCode(1210), r.closing.stamp), closed ? 250.0 : 0.0);

    // Posting a new voucher at the stamp, changing and deleting the stored one.
    VoucherPosting p;
    p.number = 2;
    p.when = when;
    p.lines = {{accountByCode(1210), QString(), 10}, {accountByCode(4100), QString(), -10}};
    QCOMPARE(p.post().stored, !closed);
    db.rollback();
    if (when.millisecond() == 0 || when.millisecond() == 999) { // a time the voucher form can type
        VoucherDraft d;
        d.idText = QStringLiteral("3");
        d.date = when.asDate();
        d.timeText = when.asHourMinuteText();
        d.rows = {VoucherRow{}, VoucherRow{"1210", "", "", "10", ""}, VoucherRow{"4100", "", "", "", "10"}};
        if (d.timeText == QLatin1String("00:00") || d.timeText == QLatin1String("23:59")) {
            const VoucherSaveResult saved = VoucherSaver::save(d);
            QCOMPARE(saved.stored, !closed);
            if (closed) QCOMPARE(saved.refusal.key, QStringLiteral("4"));
            db.rollback();
        }
    }
    p.replaces = gl;
    p.number = 1;
    QCOMPARE(p.post().stored, !closed);
    db.rollback();
    // The list opens a closed voucher for viewing only and refuses to delete it.
    QCOMPARE(deletionRefusal(gl.getOid()), closed ? DeleteRefusal::Closed : DeleteRefusal::None);
    QCOMPARE(VoucherPosting::reverse(gl).refusal, closed ? DeleteRefusal::Closed : DeleteRefusal::None);
    db.rollback();

    // Moving the account's lines moves only the open ones; a closed voucher trades no place.
    QCOMPARE(VoucherPosting::openLinesOf(accountByCode(1210)).size(), closed ? size_t(0) : size_t(1));
    QCOMPARE(VoucherPosting::moveOpenLines(accountByCode(1210), accountByCode(1221)), closed ? 0 : 1);
    db.rollback();
    const auto later = voucher(9, at(2024, 5, 1, 9, 0, 0, 0), 1210, 4100, 5);
    QCOMPARE(VoucherPosting::exchange(gl, later).refusal,
             closed ? VoucherPosting::ExchangeRefusal::Closed : VoucherPosting::ExchangeRefusal::None);
    db.rollback();
    // A child under an account with a value at the closing is refused (its lines gone meanwhile).
    db.removeRecord(GeneralLedger::dbDescriptor(), gl.getOid());
    QCOMPARE(ChartRules::checkAddUnder(1210).key, closed ? QStringLiteral("CLOSE_VALUE") : QString());
    QCOMPARE(ChartRules::checkAddUnder(3100).key, QStringLiteral("CLOSE_ACCOUNT"));
}

void YearEndRulesTest::closingValues()
{
    CompanyFixture f;
    // An empty ledger: a zero for every leaf account, the result 0, the equity account fixed.
    const YearEndRules::CloseResult empty = YearEndRules::close(QDate(2022, 3, 31), accountByCode(3100));
    QVERIFY(empty.refusal.isEmpty());
    QCOMPARE(empty.closing.profitLost, 0.0);
    dbCursor<AccCat> leaves;
    const int leafCount = leaves.select("length(childs)=0");
    QCOMPARE(YearEndRules::valuesAt(empty.closing).size(), size_t(leafCount));
    for (const auto& [account, value] : YearEndRules::valuesAt(empty.closing)) QCOMPARE(value, 0.0);
    QCOMPARE(closeCat(), accountByCode(3100));

    // A year with a profit: sales 1,000.10 and rent 300.05 for cash, an owner's investment of 5,000.
    voucher(1, at(2022, 5, 1, 10, 0, 0), 1210, 4100, 1000.10);
    voucher(2, at(2022, 6, 1, 10, 0, 0), 6100, 1210, 300.05);
    voucher(3, at(2022, 7, 1, 10, 0, 0), 1220 + 1, 3210, 5000);
    voucher(4, at(2022, 8, 1, 10, 0, 0), 1210, 3100, 20); // the equity account's own line
    const YearEndRules::CloseResult first = YearEndRules::close(QDate(2023, 3, 31), accountByCode(3100));
    QVERIFY(first.refusal.isEmpty());
    QCOMPARE(first.closing.profitLost, -700.05);
    QCOMPARE(storedValue(first.closing, 3100), -20 - 700.05); // own sum + profitLost
    QCOMPARE(storedValue(first.closing, 1210), 720.05);
    QCOMPARE(storedValue(first.closing, 4100), -1000.10);
    QCOMPARE(storedValue(first.closing, 3210), -5000.0);

    // The next year carries every value, income and expense too; balances start those from 0.
    voucher(5, at(2023, 4, 1, 0, 0, 0), 1210, 4100, 100); // midnight after the closing
    const YearEndRules::CloseResult second = YearEndRules::close(QDate(2024, 3, 31), accountByCode(3100));
    QCOMPARE(second.closing.profitLost, -100.0);
    QCOMPARE(storedValue(second.closing, 4100), -1100.10);
    QCOMPARE(storedValue(second.closing, 1210), 820.05);
    QCOMPARE(storedValue(second.closing, 3100), -820.05);
    QCOMPARE(storedValue(second.closing, 3210), -5000.0);
    QCOMPARE(LedgerBalances::balanceAt(accountByCode(4100), at(2024, 4, 2, 0, 0, 0)), 0.0);
    QCOMPARE(LedgerBalances::balanceAt(accountByCode(1210), at(2024, 4, 2, 0, 0, 0)), 820.05);
    // The types' sum is zero at every closing: the books balance.
    double sum = 0;
    for (const auto& [account, value] : YearEndRules::valuesAt(second.closing)) {
        AccCat a;
        db.fetchRecord(AccCat::dbDescriptor(), account, &a);
        if (a.type <= 3) sum += value;
    }
    QVERIFY(std::fabs(sum) < 1e-6);

    // A result beyond what the result box can show is still stored from the number itself.
    voucher(6, at(2024, 5, 1, 0, 0, 0), 1210, 4100, 3e14);
    const YearEndRules::CloseResult huge = YearEndRules::close(QDate(2025, 3, 31), accountByCode(3100));
    QCOMPARE(huge.closing.profitLost, -3e14);
    QCOMPARE(storedValue(huge.closing, 3100), -820.05 - 3e14);
}

void YearEndRulesTest::refusals()
{
    CompanyFixture f;
    QVERIFY(YearEndRules::close(QDate(2023, 3, 31), accountByCode(3100)).refusal.isEmpty());
    db.commit();
    const int before = rows("YearEndValue");
    // Equal and earlier days, whatever time they hold; a parent or a non-equity account.
    QCOMPARE(YearEndRules::close(QDate(2023, 3, 31), accountByCode(3100)).refusal, QStringLiteral("2"));
    QCOMPARE(YearEndRules::close(QDate(2022, 12, 31), accountByCode(3100)).refusal, QStringLiteral("2"));
    QCOMPARE(YearEndRules::close(QDate(2024, 3, 31), accountByCode(3200)).refusal, QStringLiteral("NO_EQUITY"));
    QCOMPARE(YearEndRules::close(QDate(2024, 3, 31), accountByCode(1210)).refusal, QStringLiteral("NO_EQUITY"));
    QCOMPARE(YearEndRules::close(QDate(2024, 3, 31), dbReference<AccCat>()).refusal, QStringLiteral("NO_EQUITY"));
    QCOMPARE(rows("YearEnd"), 1);
    QCOMPARE(rows("YearEndValue"), before);
}

// A database failure at the tenth value: nothing of the closing stays.
void YearEndRulesTest::abortedClosingLeavesNothing()
{
    CompanyFixture f;
    voucher(1, at(2023, 1, 5, 9, 0, 0), 1210, 4100, 80);
    db.commit();
    db.exec("CREATE TEMP TRIGGER tenth_value BEFORE INSERT ON YearEndValue "
            "WHEN (SELECT count(*) FROM YearEndValue WHERE yearEnd = NEW.yearEnd) >= 9 "
            "BEGIN SELECT RAISE(ABORT, 'tenth value'); END");
    QVERIFY_THROWS_EXCEPTION(dbException, YearEndRules::close(QDate(2023, 3, 31), accountByCode(3100)));
    QCOMPARE(rows("YearEnd"), 0);
    QCOMPARE(rows("YearEndValue"), 0);
    QVERIFY(closeCat().isNull());
    db.exec("DROP TRIGGER tenth_value");
}

void YearEndRulesTest::cancelKeepsTheEarlierClosings()
{
    CompanyFixture f;
    QVERIFY(!YearEndRules::cancelLatest());
    for (int year : {2021, 2022, 2023})
        QVERIFY(YearEndRules::close(QDate(year, 3, 31), accountByCode(3100)).refusal.isEmpty());
    QCOMPARE(YearEndRules::cancelLatest()->stamp.asDate(), QDate(2023, 3, 31));
    QCOMPARE(YearEndRules::cancelLatest()->stamp.asDate(), QDate(2022, 3, 31));
    QCOMPARE(closeCat(), accountByCode(3100));
    QCOMPARE(YearEndRules::closings().size(), size_t(1));
    QCOMPARE(YearEndRules::cancelLatest()->stamp.asDate(), QDate(2021, 3, 31));
    QVERIFY(closeCat().isNull());
    QCOMPARE(rows("YearEndValue"), 0);
}

void YearEndRulesTest::proposals_data()
{
    QTest::addColumn<QDate>("closing"); // invalid: none
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("proposed");
    QTest::newRow("none, March") << QDate() << QDate(2024, 3, 15) << QDate(2023, 3, 31);
    QTest::newRow("none, April") << QDate() << QDate(2024, 4, 1) << QDate(2024, 3, 31);
    QTest::newRow("after a closing") << QDate(2022, 12, 31) << QDate(2024, 4, 1) << QDate(2023, 12, 31);
    QTest::newRow("after 29 February") << QDate(2024, 2, 29) << QDate(2024, 4, 1) << QDate(2025, 2, 28);
}

void YearEndRulesTest::proposals()
{
    QFETCH(QDate, closing);
    QFETCH(QDate, today);
    QFETCH(QDate, proposed);
    CompanyFixture f;
    if (closing.isValid()) QVERIFY(YearEndRules::close(closing, accountByCode(3100)).refusal.isEmpty());
    QCOMPARE(YearEndRules::proposedDay(today), proposed);
}

void YearEndRulesTest::equityChoice()
{
    CompanyFixture f;
    YearEndRules::EquityChoice c = YearEndRules::equityChoice();
    QCOMPARE(c.texts, (QStringList{"3100 累積盈餘", "3210 投資金額", "3220 提取金額"}));
    QCOMPARE(c.chosen, 0); // "盈"
    QVERIFY(!c.locked);
    QVERIFY(YearEndRules::close(QDate(2023, 3, 31), accountByCode(3210)).refusal.isEmpty());
    c = YearEndRules::equityChoice();
    QCOMPARE(c.chosen, 1);
    QVERIFY(c.locked);
    QCOMPARE(c.accounts.at(1), accountByCode(3210));
    QCOMPARE(c.texts.size(), 2); // the list ends at the fixed account
}

// periodSums, periodResult and balanceAt give what adding the records one by one gives.
void YearEndRulesTest::sumsFollowTheRecordRule()
{
    CompanyFixture f;
    std::mt19937 gen(7);
    const QList<int> codes{1210, 1221, 2230, 3210, 4100, 4200, 5100, 6100, 7100, 8100};
    const tavixTDateTime start = at(2022, 1, 1, 0, 0, 0);
    for (int id = 1; id <= 300; ++id) {
        tavixTDateTime when = start;
        when.addMilliseconds(qint64(gen() % (3ull * 365 * 86400)) * 1000 + (id % 3 == 0 ? 0 : 999));
        const int a = codes[int(gen() % codes.size())];
        const int b = codes[int(gen() % codes.size())];
        voucher(id, when, a, b, double(gen() % 100000) / 100);
    }
    QVERIFY(YearEndRules::close(QDate(2022, 12, 31), accountByCode(3100)).refusal.isEmpty());
    QVERIFY(YearEndRules::close(QDate(2023, 12, 31), accountByCode(3100)).refusal.isEmpty());
    const std::vector<Closing> closings = YearEndRules::closings();
    const std::optional<tavixTDateTime> after = closings[0].stamp;
    const tavixTDateTime upTo = closings[1].stamp;

    std::map<oid_t, double> expected;
    double expectedResult = 0;
    dbCursor<Voucher> lines;
    for (Voucher* v = lines.select() ? lines.first() : nullptr; v; v = lines.next()) {
        GeneralLedger g;
        db.fetchRecord(GeneralLedger::dbDescriptor(), v->generalLedger.getOid(), &g);
        if (!(g.transDate > *after) || g.transDate > upTo) continue;
        expected[v->accCat.getOid()] += v->value;
        AccCat acc;
        db.fetchRecord(AccCat::dbDescriptor(), v->accCat.getOid(), &acc);
        if (acc.type > 3) expectedResult += v->value;
    }
    const AccountSums sums = LedgerBalances::periodSums(after, upTo);
    QCOMPARE(sums.size(), expected.size());
    for (const auto& [account, sum] : expected) QCOMPARE(sums.at(account), roundToLedger(sum));
    QCOMPARE(LedgerBalances::periodResult(after, upTo), roundToLedger(expectedResult));

    // A balance in the third year: the value at the second closing plus the later lines (0 for income).
    const tavixTDateTime day = at(2024, 7, 1, 0, 0, 0);
    for (int code : codes) {
        AccCat acc;
        const dbReference<AccCat> ref = accountByCode(code);
        db.fetchRecord(AccCat::dbDescriptor(), ref.getOid(), &acc);
        double value = acc.type > 3 ? 0.0 : YearEndRules::valueAt(closings[1], ref);
        for (Voucher* v = lines.select() ? lines.first() : nullptr; v; v = lines.next()) {
            GeneralLedger g;
            db.fetchRecord(GeneralLedger::dbDescriptor(), v->generalLedger.getOid(), &g);
            if (v->accCat == ref && g.transDate > closings[1].stamp && g.transDate <= day) value += v->value;
        }
        QCOMPARE(LedgerBalances::balanceAt(ref, day), roundToLedger(value));
    }
}

QTEST_MAIN(YearEndRulesTest)
#include "tst_YearEndRules.moc"
