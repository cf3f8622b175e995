// Balances against a plain cursor walk over generated ledgers with two closings (lines at a closing's
// stamp, at 00:00:00.000 after it, exactly at T, on F's day before F's time; an account a closing
// holds no value for; income accounts across a closing), and the kept totals after every writer.

#include <QRandomGenerator>
#include <QtTest>

#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "ledger/closing/LedgerBalances.h"
#include "ledger/closing/YearEndRules.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "core/Amounts.h"
#include "store/LedgerTotals.h"

using namespace lumora;

namespace {

std::vector<int> leafCodes()
{
    std::vector<int> codes;
    dbStatement st(QStringLiteral("SELECT accCode FROM AccCat a WHERE NOT EXISTS (SELECT 1 FROM AccCat_childs c "
                                  "WHERE c.owner = a.oid) ORDER BY accCode"));
    while (st.next()) codes.push_back(int(st.integer(0)));
    return codes;
}

// The reference: every line and closing walked through cursors, nothing shared with the rules.
double walkedBalance(int code, double stamp, bool included)
{
    dbCursor<YearEnd> closings;
    double latest = -1e300;
    dbReference<YearEnd> kept;
    for (int n = closings.select(), i = 0; i < n; ++i, closings.next())
        if (closings->transDate.stamp < stamp && closings->transDate.stamp > latest) {
            latest = closings->transDate.stamp;
            kept = closings.currentId();
        }
    AccCat account;
    dbCursor<AccCat> acc;
    int4 c = code;
    dbQuery q;
    q = "accCode=", c;
    acc.select(q);
    const int type = acc->type;
    const oid_t accountOid = acc.currentId().getOid();
    double value = 0;
    if (!kept.isNull() && type <= 3) {
        dbCursor<YearEndValue> values;
        for (int n = values.select(), i = 0; i < n; ++i, values.next())
            if (values->yearEnd == kept && values->accCat.getOid() == accountOid) {
                value = values->value;
                break;
            }
    }
    dbCursor<Voucher> lines;
    for (int n = lines.select(), i = 0; i < n; ++i, lines.next()) {
        if (lines->accCat.getOid() != accountOid) continue;
        GeneralLedger g;
        db.fetchRecord(GeneralLedger::dbDescriptor(), lines->generalLedger.getOid(), &g);
        const double t = g.transDate.stamp;
        if (t > latest && (included ? t <= stamp : t < stamp)) value += lines->value;
    }
    return roundToLedger(value);
}

// What the day totals must hold: the lines with an account summed straight.
QList<QList<qint64>> expectedTotals(const char* keyExpr)
{
    QList<QList<qint64>> rows;
    dbStatement st(
        QStringLiteral("SELECT %1 AS k, v.accCat, total(CAST(round(v.value * 10000.0) AS INTEGER)) FROM Voucher v "
                       "JOIN GeneralLedger g ON g.oid = v.generalLedger WHERE v.accCat IS NOT NULL GROUP BY 1, 2 "
                       "HAVING total(CAST(round(v.value "
                       "* 10000.0) AS INTEGER)) <> 0 ORDER BY 1, 2")
            .arg(QLatin1String(keyExpr)));
    while (st.next()) rows.append({st.integer(0), st.integer(1), qint64(st.real(2))});
    return rows;
}

QList<QList<qint64>> keptTotals(const char* table, const char* key)
{
    QList<QList<qint64>> rows;
    dbStatement st(QStringLiteral("SELECT %1, accCat, units FROM %2 WHERE units <> 0 ORDER BY 1, 2")
                       .arg(QLatin1String(key), QLatin1String(table)));
    while (st.next()) rows.append({st.integer(0), st.integer(1), st.integer(2)});
    return rows;
}

void checkKeptTotals()
{
    QCOMPARE(keptTotals("LedgerDayTotal5", "day"), expectedTotals("CAST(floor(g.transDate) AS INTEGER)"));
}

} // namespace

class LedgerBalancesTest : public QObject {
    Q_OBJECT
    CompanyFixture f;

private slots:
    void init() { QVERIFY(f.open()); }
    void cleanup() { f.close(); }

    void balancesAgainstWalk()
    {
        const std::vector<int> codes = leafCodes();
        QVERIFY(codes.size() > 8);
        QRandomGenerator rng(17);
        const QDate first(2023, 1, 1);
        const tavixTDateTime c1 = YearEndRules::closingStamp(QDate(2023, 6, 30));
        const tavixTDateTime c2 = YearEndRules::closingStamp(QDate(2023, 12, 31));
        auto lineSet = [&]() {
            std::vector<std::pair<int, double>> lines;
            const int a = codes[rng.bounded(int(codes.size()))], b = codes[rng.bounded(int(codes.size()))];
            const double v = double(rng.bounded(1, 100000)) / 100.0;
            lines.push_back({a, v});
            lines.push_back({b, -v});
            return lines;
        };
        int id = 1;
        for (int k = 0; k < 240; ++k)
            storeVoucher(
                id++,
                tavixTDateTime(QDateTime(first.addDays(rng.bounded(600)), QTime(rng.bounded(24), rng.bounded(60)))),
                lineSet());
        // The boundary stamps: at each closing, a millisecond after it (00:00:00.000 next day).
        for (const tavixTDateTime& c : {c1, c2}) {
            storeVoucher(id++, c, lineSet());
            storeVoucher(id++, tavixTDateTime(c.asDateTime().addMSecs(1)), lineSet());
        }
        // Half a millisecond after the first closing, on its day (a stamp another program may write).
        storeVoucher(id++, tavixTDateTime(c1.stamp + 0.5 / 86400000.0), lineSet());
        const tavixTDateTime t(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
        storeVoucher(id++, t, lineSet());                                                         // exactly at T
        storeVoucher(id++, tavixTDateTime(QDateTime(QDate(2024, 3, 5), QTime(8, 0))), lineSet()); // T's day, before
        storeVoucher(id++, tavixTDateTime(QDateTime(QDate(2024, 3, 5), QTime(20, 0))), lineSet()); // T's day, after
        const auto equity = YearEndRules::equityChoice();
        QVERIFY(YearEndRules::close(QDate(2023, 6, 30), equity.accounts[size_t(equity.chosen)]).refusal.isEmpty());
        QVERIFY(YearEndRules::close(QDate(2023, 12, 31), equity.accounts[size_t(equity.chosen)]).refusal.isEmpty());
        dbStatement drop(
            QStringLiteral("DELETE FROM YearEndValue WHERE oid = (SELECT min(oid) FROM YearEndValue WHERE yearEnd = "
                           "(SELECT max(oid) FROM YearEnd) AND value <> 0)"));
        drop.execute(); // an account the latest closing holds no value for

        const std::vector<tavixTDateTime> stamps = {c1,
                                                    tavixTDateTime(c1.asDateTime().addMSecs(1)),
                                                    c2,
                                                    tavixTDateTime(c2.asDateTime().addMSecs(1)),
                                                    t,
                                                    tavixTDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0))),
                                                    tavixTDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)))};
        for (const tavixTDateTime& at : stamps) {
            const AccountSums all = LedgerBalances::balancesAt(at);
            const AccountSums openings = LedgerBalances::openingsBefore(at);
            for (int code : codes) {
                const auto ref = accountByCode(code);
                const double walked = walkedBalance(code, at.stamp, true);
                const auto it = all.find(ref.getOid());
                QCOMPARE(it == all.end() ? 0.0 : it->second, walked);
                QCOMPARE(LedgerBalances::balanceAt(ref, at), walked);
                const double before = walkedBalance(code, at.stamp, false);
                const auto o = openings.find(ref.getOid());
                QCOMPARE(o == openings.end() ? 0.0 : o->second, before);
                QCOMPARE(LedgerBalances::openingBefore(ref, at), before);
            }
        }
        checkKeptTotals();

        // All the stamps at once (out of order, one twice, one before the first line), from the kept
        // totals and, on a file without them, from the lines: each as the walk and resultAt give it.
        std::vector<tavixTDateTime> all = stamps;
        std::reverse(all.begin(), all.end());
        all.push_back(t);
        all.push_back(tavixTDateTime(QDateTime(first.addDays(-1), QTime(12, 0))));
        const std::map<oid_t, int> types = LedgerBalances::accountTypes();
        for (const bool kept : {true, false}) {
            if (!kept) db.exec("DROP TRIGGER lumora_totals5_line_delete");
            QCOMPARE(ledgerTotals::present(db), kept);
            const std::vector<LedgerBalances::Standing> standings = LedgerBalances::standingsAt(all);
            QCOMPARE(standings.size(), all.size());
            for (size_t i = 0; i < all.size(); ++i) {
                double result = 0;
                for (int code : codes) {
                    const double walked = walkedBalance(code, all[i].stamp, true);
                    const oid_t account = accountByCode(code).getOid();
                    const auto it = standings[i].balances.find(account);
                    QCOMPARE(it == standings[i].balances.end() ? 0.0 : it->second, walked);
                    if (types.at(account) > 3) result += walked;
                }
                QCOMPARE(standings[i].result, roundToLedger(result));
                QCOMPARE(standings[i].result, LedgerBalances::resultAt(all[i]));
            }
        }
    }

    void keptTotalsFollowEveryWriter()
    {
        storeVoucher(1, tavixTDateTime(2024, 1, 31, 23, 59, 0), {{1210, 10.25}, {4100, -10.25}});
        const auto second = storeVoucher(2, tavixTDateTime(2024, 2, 1, 9, 0, 0), {{1210, 5}, {2230, -5}});
        db.commit();
        checkKeptTotals();
        // A day before 1899-12-30 (negative stamps) is kept under its own day, not the next one.
        storeVoucher(9, tavixTDateTime(1899, 12, 29, 12, 0, 0), {{1210, 4}, {4100, -4}});
        checkKeptTotals();
        QCOMPARE(LedgerBalances::balanceAt(accountByCode(1210), tavixTDateTime(1899, 12, 30, 10, 0, 0)), 4.0);
        { // lines inserted together: two on one account, one without an account
            std::vector<Voucher> lines(3);
            lines[0].accCat = accountByCode(1210);
            lines[0].value = 1.00005;
            lines[1].accCat = accountByCode(1210);
            lines[1].value = -2.5;
            lines[2].value = 9;
            for (Voucher& line : lines) line.generalLedger = second;
            insertAll(lines);
        }
        checkKeptTotals();
        { // a header moved to another month
            dbCursor<GeneralLedger> c(dbCursorForUpdate);
            c.at(second);
            c->transDate = tavixTDateTime(2024, 3, 15, 10, 0, 0);
            c.update();
        }
        checkKeptTotals();
        { // a line's amount and account changed
            dbCursor<Voucher> v(dbCursorForUpdate);
            v.select();
            v->value = 7.5;
            v->accCat = accountByCode(1221);
            v.update();
        }
        checkKeptTotals();
        QCOMPARE(VoucherPosting::reverse(second).refusal, VoucherPosting::ReversalRefusal::None);
        checkKeptTotals();
        db.rollback(); // a rollback takes the totals back with the lines
        checkKeptTotals();
        // A file opened without them gets them rebuilt from the lines.
        db.exec("DROP TRIGGER lumora_totals5_line_delete");
        db.exec("DELETE FROM LedgerDayTotal5");
        db.commit();
        QVERIFY(!ledgerTotals::present(db));
        QVERIFY(f.reopen());
        QVERIFY(ledgerTotals::present(db));
        checkKeptTotals();
        // A file with the current set is opened as it is (a stray total stays).
        const auto kept = keptTotals("LedgerDayTotal5", "day").size();
        db.exec("INSERT INTO LedgerDayTotal5 VALUES (-100, 1, 5)");
        db.commit();
        QVERIFY(f.reopen());
        QVERIFY(ledgerTotals::current(db));
        QCOMPARE(keptTotals("LedgerDayTotal5", "day").size(), kept + 1);
        db.exec("DELETE FROM LedgerDayTotal5 WHERE day = -100");
        // A trigger of the current name with another text (a line counted twice) is caught on opening.
        db.exec("DROP TRIGGER lumora_totals5_line_insert");
        db.exec("CREATE TRIGGER lumora_totals5_line_insert AFTER INSERT ON Voucher BEGIN INSERT INTO LedgerDayTotal5 "
                "SELECT CAST(g.transDate AS INTEGER), NEW.accCat, 2 * CAST(round(NEW.value * 10000.0) AS INTEGER) "
                "FROM GeneralLedger g WHERE g.oid = NEW.generalLedger ON CONFLICT DO UPDATE SET units = units + "
                "excluded.units; END");
        storeVoucher(4, tavixTDateTime(2024, 4, 2, 9, 0, 0), {{1210, 2}, {4100, -2}});
        db.commit();
        QVERIFY(ledgerTotals::present(db));
        QVERIFY(!ledgerTotals::current(db));
        QVERIFY(f.reopen());
        QVERIFY(ledgerTotals::current(db));
        checkKeptTotals();
        // What an older program leaves when it opens the file: its own totals beside the current ones
        // (days by account first, months, its triggers, among them insert triggers), kept apart from the
        // current table; lines it stores meanwhile reach the current totals through their triggers. The
        // next opening drops the older set.
        db.exec("CREATE TABLE LedgerDayTotal (accCat INTEGER NOT NULL, day INTEGER NOT NULL, units INTEGER NOT NULL, "
                "PRIMARY KEY (accCat, day)) WITHOUT ROWID");
        db.exec("CREATE TABLE LedgerMonthTotal (month INTEGER NOT NULL, accCat INTEGER NOT NULL, units INTEGER NOT "
                "NULL, PRIMARY KEY (month, accCat)) WITHOUT ROWID");
        db.exec("CREATE TRIGGER lumora_totals2_line_insert AFTER INSERT ON Voucher BEGIN INSERT INTO LedgerDayTotal "
                "VALUES (NEW.accCat, 0, 1) ON CONFLICT DO UPDATE SET units = units + 1; END");
        db.exec("CREATE TRIGGER lumora_totals1_line_insert AFTER INSERT ON Voucher BEGIN INSERT INTO LedgerMonthTotal "
                "VALUES (0, NEW.accCat, 1) ON CONFLICT DO UPDATE SET units = units + 1; END");
        db.exec("CREATE TRIGGER lumora_totals4_line_delete AFTER DELETE ON Voucher BEGIN INSERT INTO LedgerDayTotal "
                "VALUES (OLD.accCat, 0, -1) ON CONFLICT DO UPDATE SET units = units - 1; END");
        storeVoucher(5, tavixTDateTime(2024, 4, 3, 9, 0, 0), {{1210, 3}, {4100, -3}});
        QVERIFY(!ledgerTotals::current(db));
        checkKeptTotals();
        db.commit();
        QVERIFY(f.reopen());
        QVERIFY(ledgerTotals::current(db));
        checkKeptTotals();
        {
            dbStatement older(
                QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('LedgerDayTotal', "
                               "'LedgerMonthTotal', 'lumora_totals1_line_insert', 'lumora_totals2_line_insert', "
                               "'lumora_totals4_line_delete')"));
            QVERIFY(older.next());
            QCOMPARE(older.integer(0), 0);
        }
        storeVoucher(3, tavixTDateTime(2024, 4, 1, 9, 0, 0), {{1210, 1}, {4100, -1}});
        checkKeptTotals();
        QCOMPARE(LedgerBalances::balanceAt(accountByCode(1210), tavixTDateTime(2024, 12, 31, 23, 59, 0)), 21.25);
    }

    // An account's lines counted and totalled over a period from the account's index: the period's
    // vouchers as runs of oids, or every voucher but those outside it, however they were entered.
    void lineTotalsOverRuns()
    {
        const tavixTDateTime from(2024, 3, 1, 0, 0, 0), to(2024, 3, 31, 23, 59, 0);
        struct Case {
            const char* name;
            QList<QPair<int, double>> vouchers; // day of March (0: outside, in April) and the amount on 1210
            qint64 lines;
            double debits, credits;
        };
        const QList<Case> cases = {
            {"in date order", {{0, 1}, {2, 10}, {3, -20}, {0, 2}}, 2, 10, 20},
            // The first and the last by date enclose one outside and leave one inside out.
            {"out of order", {{1, 10}, {0, 1000}, {5, -20}, {3, 40}}, 3, 50, 20},
            {"out of order, most outside", {{1, 10}, {0, 1000}, {5, -20}, {3, 40}, {0, 1}, {0, 2}, {0, 3}, {0, 4}},
             3, 50, 20},
            {"every one inside", {{4, 5}, {1, 0}}, 2, 5, 0},
            {"none inside", {{0, 5}}, 0, 0, 0},
        };
        for (const Case& c : cases) {
            QVERIFY(f.open());
            int id = 1;
            for (const auto& [day, amount] : c.vouchers)
                storeVoucher(id++, day ? tavixTDateTime(2024, 3, day, 9, 0, 0) : tavixTDateTime(2024, 4, 2, 9, 0, 0),
                             {{1210, amount}, {4100, -amount}});
            const LedgerBalances::VoucherRuns runs = LedgerBalances::vouchersOf(from, to);
            qint64 vouchers = -1;
            for (const auto& totals : {LedgerBalances::lineTotals(accountByCode(1210), runs),
                                       LedgerBalances::lineTotals(accountByCode(1210), from, to, &vouchers)})
                QVERIFY2(totals.lines == c.lines && totals.debits == c.debits && totals.credits == c.credits, c.name);
            const auto every = LedgerBalances::lineTotalsByAccount(runs);
            const auto income = every.find(accountByCode(4100).getOid());
            const LedgerBalances::LineTotals other = income == every.end() ? LedgerBalances::LineTotals() : income->second;
            QVERIFY2(other.lines == c.lines && other.debits == c.credits && other.credits == c.debits, c.name);
            qint64 inside = 0;
            for (const auto& [day, amount] : c.vouchers) inside += day ? 1 : 0;
            QCOMPARE(runs.vouchers, inside);
            QCOMPARE(vouchers, inside);
        }
    }
};

QTEST_MAIN(LedgerBalancesTest)
#include "tst_LedgerBalances.moc"
