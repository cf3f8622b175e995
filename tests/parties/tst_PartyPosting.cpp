// The party documents' rules on a real company file: posting the four kinds in both modes, changes
// and deletions with the balance moves, the refusals (each leaving the file as it was), the credit
// question, the balance check, the lists' search and the grid's walk.

#include <QtTest>

#include "PartyFixture.h"
#include "parties/PartyBalanceCheck.h"
#include "parties/PartyDocumentSearch.h"
#include "parties/PartyLineWalk.h"
#include "parties/PartyPosting.h"
#include "core/Amounts.h"

// Drives party document posting against a database that init() rebuilds for every test run and
// data row. A test builds a draft with draft(), stores it through post() or PartyPosting::save,
// then reads back the voucher, the link row and the party's balance. Refusal tests instead compare
// snapshot() text taken before and after the call. nextNumber ties the steps together: it moves
// only when post() stores something, so the literal numbers 100 and 101 in the tests depend on the
// order of posts. The walk and row count tests at the end post nothing. The metatype declaration
// lets the data tables carry a document kind as a column.
Q_DECLARE_METATYPE(PartyDocumentKind)
using Lines = QList<std::pair<QString, QString>>;

namespace {

// Builds grid rows from code and amount pairs. Index 0 stays blank and the first pair lands in row
// 1, so the row numbers in refusal messages match positions in the list counted from 1. Blank
// pairs still take a row and get a description.
PartyRows rowsOf(const QList<std::pair<QString, QString>>& lines)
{
    PartyRows rows(6);
    int r = 1;
    for (const auto& [code, amount] : lines) {
        // Six rows hold five lines; a sixth line has r = 6, which equals the size, so the grid
        // grows to 7 before the write.
        if (size_t(r) >= rows.size()) rows.resize(size_t(r) + 1);
        rows[size_t(r)][pcCode] = code;
        rows[size_t(r)][pcDesc] = QStringLiteral("line %1").arg(r);
        rows[size_t(r)][pcAmount] = amount;
        ++r;
    }
    return rows;
}

// Every row of the tables a posting touches, as text: equal before and after a refusal.
QString snapshot()
{
    // Tests take this text without a rollback after the refused call, so a write that a refusal
    // left behind would show up. Ordering by oid keeps row order from causing a difference.
    QString out;
    const char* queries[] = {"SELECT oid, id, transDate, remark, type FROM GeneralLedger ORDER BY oid",
                             "SELECT oid, accCat, description, value, generalLedger FROM Voucher ORDER BY oid",
                             "SELECT oid, supplier, amount, gl, dueDate FROM Payable ORDER BY oid",
                             "SELECT oid, customer, amount, gl, dueDate FROM Receivable ORDER BY oid",
                             "SELECT oid, supplier, amount, gl, payable FROM Pay ORDER BY oid",
                             "SELECT oid, customer, amount, gl, receivable FROM Receive ORDER BY oid",
                             "SELECT oid, amount FROM Supplier ORDER BY oid",
                             "SELECT oid, amount FROM Customer ORDER BY oid",
                             "SELECT generalLedger FROM AccValue"};
    for (const char* q : queries) {
        dbStatement st(QString::fromLatin1(q));
        while (st.next()) {
            // Five cells are read for each query, also for those selecting two columns or one, so
            // the comparison relies on st.text giving the same text both times for a column past
            // the last.
            for (int c = 0; c < 5; ++c) out += st.text(c) + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

double balanceOf(PartyKind kind, oid_t oid) { return PartyFixture::party(kind, oid).amount; }

} // namespace

class tst_PartyPosting : public QObject {
    Q_OBJECT

    std::unique_ptr<PartyFixture> f;
    // Set by init() for each run. supplierB is the party coded B'X, whose quote makes posting and
    // searching prove that codes containing one work.
    oid_t supplierA = 0, supplierB = 0, customerC = 0;
    // Number the next draft gets. After a stored post the number just used is nextNumber - 1,
    // unless the draft's idText was overwritten. init() puts it back to 100.
    int nextNumber = 100;

    // Gives a complete draft for a new document. Callers overwrite what they test: edited to make
    // it a change, direct and assetAccount for a direct settlement, idText for a chosen number.
    // The stamp, 10 June 2024 09:00, matters because the closing tests place their closings around
    // it.
    PartyDocumentDraft draft(PartyDocumentKind kind, const QString& party,
                             const QList<std::pair<QString, QString>>& lines)
    {
        PartyDocumentDraft d;
        d.kind = kind;
        d.idText = QString::number(nextNumber);
        d.when = tavixTDateTime(2024, 6, 10, 9, 0, 0);
        d.remark = QStringLiteral("remark");
        d.partyId = party;
        d.description = QStringLiteral("balancing");
        d.rows = rowsOf(lines);
        return d;
    }
    // Saves, answers any question with the given fixed answer, and commits only when the document
    // was stored. A refused or declined draft does not use up its number, so the next draft gets
    // the same one. A stored change does advance nextNumber although it keeps its own number,
    // which leaves gaps.
    PartyPostResult post(const PartyDocumentDraft& d, bool answer = true)
    {
        const PartyPostResult r = PartyPosting::save(d, [answer](const QString&) { return answer; });
        if (r.stored()) {
            db.commit();
            ++nextNumber;
        }
        return r;
    }
    // QVERIFY2 returns from this helper only: a failure marks the test as failed, but the calling
    // test runs on. The problems are joined so that the failure shows all of them at once.
    void checkBooks()
    {
        const QStringList problems = PartyBalanceCheck::problems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
    // Finds a document's link row from its voucher number, or gives 0 when there is none. The join
    // needs the voucher to exist, so a link whose voucher was deleted cannot be found this way.
    // The table name comes from the kind's traits because SQL cannot bind a name; the number is
    // bound.
    oid_t linkOf(PartyDocumentKind kind, int number)
    {
        const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
        dbStatement st(QStringLiteral("SELECT l.oid FROM %1 l JOIN GeneralLedger g ON g.oid = l.gl WHERE g.id = ?1")
                           .arg(QLatin1String(t.link)));
        st.bind(1, number);
        return st.next() ? oid_t(st.integer(0)) : 0;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PartyFixture>();
        const oid_t sc = PartyFixture::addCategory(PartyKind::Supplier, QStringLiteral("S"));
        const oid_t cc = PartyFixture::addCategory(PartyKind::Customer, QStringLiteral("C"));
        supplierA = PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("A"), QStringLiteral("甲"));
        supplierB = PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("B'X"), QStringLiteral("乙"));
        customerC = PartyFixture::addParty(PartyKind::Customer, cc, QStringLiteral("C"), QStringLiteral("丙"));
        // The credit tests depend on this limit of 1000: a receivable of 1,200 must ask, one of
        // exactly 1000 must not.
        dbStatement limit(QStringLiteral("UPDATE Customer SET creditAmount = 1000 WHERE oid = ?1"));
        limit.bind(1, qint64(customerC));
        limit.execute();
        // Committed so that a rollback inside a test returns to this state and keeps the parties.
        db.commit();
        nextNumber = 100;
    }
    // QtTest calls this after every run, failed ones included, so the old fixture is gone before
    // init() builds the next.
    void cleanup() { f.reset(); }

    // The examples: every kind and mode writes its lines, the balancing line last, the link and the
    // balance move.
    void postsEachKind_data()
    {
        QTest::addColumn<PartyDocumentKind>("kind");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QList<double>>("values"); // the stored lines, balancing line last
        QTest::addColumn<int>("lastCode");
        QTest::addColumn<double>("balance"); // the party's balance from 150 (settlements) or 0
        // Payable lines are stored with the sign entered and the balancing line takes the opposite
        // of their sum: 100 + 50 gives -150 on 2230, and the balance goes from 0 to 150.
        QTest::newRow("payable") << PartyDocumentKind::Payable << false << QList<double>{100, 50, -150} << 2230
                                 << 150.0;
        // The customer side mirrors the signs: the lines are stored as -100 and -50, the balancing
        // line as 150 on 1230, yet the balance still rises to 150.
        QTest::newRow("receivable") << PartyDocumentKind::Receivable << false << QList<double>{-100, -50, 150} << 1230
                                    << 150.0;
        // Starts from an invoice of 150, so a payment of 150 brings the balance to 0.
        QTest::newRow("payment") << PartyDocumentKind::Payment << false << QList<double>{-100, -50, 150} << 2230 << 0.0;
        // A direct payment balances on the asset account 1221 and leaves the party's balance
        // alone, so the 150 from the invoice stays. Its signs are the reverse of the ordinary
        // payment's.
        QTest::newRow("payment direct") << PartyDocumentKind::Payment << true << QList<double>{100, 50, -150} << 1221
                                        << 150.0;
        QTest::newRow("receipt") << PartyDocumentKind::Receipt << false << QList<double>{100, 50, -150} << 1230 << 0.0;
        QTest::newRow("receipt direct") << PartyDocumentKind::Receipt << true << QList<double>{-100, -50, 150} << 1221
                                        << 150.0;
    }
    void postsEachKind()
    {
        QFETCH(PartyDocumentKind, kind);
        QFETCH(bool, direct);
        QFETCH(QList<double>, values);
        QFETCH(int, lastCode);
        QFETCH(double, balance);
        const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
        const bool customer = t.party == PartyKind::Customer;
        const oid_t party = customer ? customerC : supplierA;
        if (t.settlement) {
            // The party owes or is owed 150 through an invoice of its own.
            post(draft(customer ? PartyDocumentKind::Receivable : PartyDocumentKind::Payable, customer ? "C" : "A",
                       {{"4100", "150"}}));
        }
        // Built after the invoice above, so a settlement gets number 101 while a payable or
        // receivable gets 100.
        PartyDocumentDraft d =
            draft(kind, customer ? "C" : "A", {{customer ? "4100" : "6100", "100.00"}, {"6200", "50"}});
        d.direct = direct;
        // Set in the rows that are not direct too; their expected last code of 2230 or 1230 shows
        // that the asset account is then not used.
        d.assetAccount = accountByCode(1221).getOid();
        // Read before post(), which advances the counter once the document is stored.
        const int number = nextNumber;
        QVERIFY(post(d).stored());

        const StoredVoucher v = storedVoucher(number);
        QVERIFY(v.found);
        QCOMPARE(int(v.header.type), t.type);
        // The sizes are compared first because the loop below indexes v.lines by the expected
        // count; a mismatch ends the test here.
        QCOMPARE(v.lines.size(), values.size());
        // Each stored line is a tuple of account code, description and value, in that order.
        for (int i = 0; i < values.size(); ++i) QCOMPARE(std::get<2>(v.lines[i]), values[i]);
        QCOMPARE(std::get<0>(v.lines.last()), lastCode);
        QCOMPARE(std::get<1>(v.lines.last()), QStringLiteral("balancing"));
        const PartyLink link = readPartyLink(kind, linkOf(kind, number));
        // The link holds the positive total for every kind, whatever signs the voucher lines have.
        QCOMPARE(link.amount, 150.0);
        // The flag is true when the document moved the party's balance, so it is false for direct
        // settlements.
        QCOMPARE(link.flag, !direct);
        QCOMPARE(balanceOf(t.party, party), balance);
        checkBooks();
    }

    // The sequence of changes and deletions across parties, with the check after every step.
    void sequence()
    {
        using K = PartyDocumentKind;
        // These lambdas read the stored balance again on each call, so every comparison sees the
        // latest post.
        const auto A = [this] { return balanceOf(PartyKind::Supplier, supplierA); };
        const auto B = [this] { return balanceOf(PartyKind::Supplier, supplierB); };
        const auto C = [this] { return balanceOf(PartyKind::Customer, customerC); };

        QVERIFY(post(draft(K::Payable, "A", {{"6100", "100"}, {"6200", "50"}})).stored()); // 100
        QCOMPARE(A(), 150.0);
        checkBooks();
        const oid_t payable = linkOf(K::Payable, 100);
        // A change is a full draft that names the link being edited and repeats the document's own
        // number; a number belonging to another document would be refused, as tried further down.
        PartyDocumentDraft change = draft(K::Payable, "A", {{"6100", "120"}});
        change.idText = QStringLiteral("100");
        change.edited = payable;
        QVERIFY(post(change).stored());
        // The old effect is taken back before the new one counts: 150 - 150 + 120 = 120, not 270.
        QCOMPARE(A(), 120.0);
        // The change replaces its voucher; a count of 2 would mean the old one was left behind.
        QCOMPARE(voucherCount(), 1);
        checkBooks();
        change.partyId = QStringLiteral("B'X");
        // Looked up again instead of reusing payable, so the test does not depend on a change
        // keeping the link's oid.
        change.edited = linkOf(K::Payable, 100);
        QVERIFY(post(change).stored());
        // Moving the document to another party takes the 120 from A and gives it to B.
        QCOMPARE(A(), 0.0);
        QCOMPARE(B(), 120.0);
        checkBooks();

        QVERIFY(post(draft(K::Payment, "B'X", {{"1210", "120"}})).stored());
        // This is 103, not 101: the two changes above each advanced the counter.
        const int payment = nextNumber - 1;
        QCOMPARE(B(), 0.0);
        checkBooks();
        // Turning an ordinary payment into a direct one gives its effect back, so B goes from 0 to
        // 120 while the payable is still there.
        PartyDocumentDraft direct = draft(K::Payment, "B'X", {{"6100", "120"}});
        direct.idText = QString::number(payment);
        direct.edited = linkOf(K::Payment, payment);
        direct.direct = true;
        direct.assetAccount = accountByCode(1210).getOid();
        QVERIFY(post(direct).stored());
        QCOMPARE(B(), 120.0);
        checkBooks();
        // Removing the payable takes its 120 off B. The direct payment stays, and the books must
        // still agree, since it never counted towards the balance.
        QCOMPARE(PartyPosting::remove(K::Payable, linkOf(K::Payable, 100)), PartyPosting::DeleteRefusal::None);
        db.commit();
        QCOMPARE(B(), 0.0);
        checkBooks();

        // Over the credit limit: No writes nothing, Yes posts.
        const QString before = snapshot();
        // The amount is typed with a thousands separator and must be read as 1200, which is over
        // the limit of 1000.
        const PartyPostResult no = post(draft(K::Receivable, "C", {{"4100", "1,200"}}), false);
        QCOMPARE(int(no.outcome), int(PartyPostResult::Outcome::Declined));
        QCOMPARE(snapshot(), before);
        // The same draft under the same number, since the declined one did not advance the
        // counter.
        QVERIFY(post(draft(K::Receivable, "C", {{"4100", "1,200"}}), true).stored());
        QCOMPARE(C(), 1200.0);
        checkBooks();
        const int receivable = nextNumber - 1;
        QVERIFY(post(draft(K::Receipt, "C", {{"1210", "200"}})).stored());
        const int receipt = nextNumber - 1;
        QCOMPARE(C(), 1000.0);
        checkBooks();
        // A change that is refused (the number of the receivable) changes nothing.
        PartyDocumentDraft refused = draft(K::Receipt, "C", {{"1210", "300"}});
        refused.idText = QString::number(receivable);
        // Editing the receipt while giving it the receivable's number makes this a clash with
        // another document, not with the one being changed.
        refused.edited = linkOf(K::Receipt, receipt);
        const QString beforeChange = snapshot();
        QCOMPARE(PartyPosting::save(refused).refusal.key, QStringLiteral("9"));
        QCOMPARE(snapshot(), beforeChange);
        // Giving back the receipt's 200 brings C from 1000 to 1200, which also shows that the
        // refused change to 300 left the receipt's amount alone.
        QCOMPARE(PartyPosting::remove(K::Receipt, linkOf(K::Receipt, receipt)), PartyPosting::DeleteRefusal::None);
        db.commit();
        QCOMPARE(C(), 1200.0);
        checkBooks();
    }

    // Every balance move adds to the stored balance and stores one that is 0 within the tolerance as
    // exactly 0 (0.1 + 0.2 - 0.3 is 5.55e-17 in doubles).
    void balanceMovesStoreNearZeroAsZero_data()
    {
        QTest::addColumn<QList<double>>("moves");
        QTest::addColumn<double>("stored");
        QTest::newRow("to zero") << QList<double>{0.1, 0.2, -0.3} << 0.0;
        // The tolerance for zero has to stay well below a cent, or this remainder of 0.01 would be
        // wiped out.
        QTest::newRow("a cent stays") << QList<double>{100.0, -99.99} << 0.01;
        QTest::newRow("negative") << QList<double>{-40.5, 0.25} << -40.25;
    }
    void balanceMovesStoreNearZeroAsZero()
    {
        QFETCH(QList<double>, moves);
        QFETCH(double, stored);
        // Supplier and customer balances sit in different tables, so each data row runs on both.
        for (const auto& [kind, party] : {std::pair{PartyKind::Supplier, supplierA}, std::pair{PartyKind::Customer, customerC}}) {
            const QString table = QLatin1String(partyTables(kind).party);
            // Both tables start from 0, so the expected value is simply the sum of the moves.
            dbStatement unset(QStringLiteral("UPDATE %1 SET amount = 0 WHERE oid = ?1").arg(table));
            unset.bind(1, qint64(party));
            unset.execute();
            double last = 0;
            for (double m : moves) last = PartyPosting::moveBalance(kind, party, m);
            dbStatement read(QStringLiteral("SELECT amount FROM %1 WHERE oid = ?1").arg(table));
            read.bind(1, qint64(party));
            QVERIFY(read.next());
            // moveBalance returns the balance it stored, after any snapping to 0, so callers need
            // not read it again.
            QCOMPARE(read.real(0), last);
            // An absolute tolerance, because 100.0 - 99.99 is not exactly 0.01 in doubles. 17
            // digits are printed so that such a tiny difference is visible.
            QVERIFY2(std::abs(read.real(0) - stored) < 1e-9, qPrintable(QString::number(read.real(0), 'g', 17)));
            // Compared exactly, since the check above would also pass an unsnapped 5.55e-17.
            if (stored == 0) QVERIFY(read.real(0) == 0.0);
        }
        QCOMPARE(PartyPosting::moveBalance(PartyKind::Supplier, 999999, 5), 0.0); // no such party
        db.rollback();
    }

    void creditLimitEqualAsksNothing()
    {
        bool asked = false;
        // The callback notes that it was asked and then answers no (the comma expression sets
        // asked and returns false), so a question asked at exactly 1000 would fail both checks
        // below.
        const PartyPostResult r = PartyPosting::save(draft(PartyDocumentKind::Receivable, "C", {{"4100", "1000"}}),
                                                     [&asked](const QString&) { return asked = true, false; });
        QVERIFY(r.stored());
        QVERIFY(!asked);
    }

    // Each refusal: its key (and composed text), nothing written.
    void refusals_data()
    {
        QTest::addColumn<PartyDocumentKind>("kind");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("number");
        QTest::addColumn<Lines>("lines");
        // Names the preparation that refusals() makes before saving; an empty text means none. A
        // new name needs its own branch there, otherwise the row runs without any preparation.
        QTest::addColumn<QString>("setup");
        // The exact text expected, or empty when the row only requires that some message is given.
        QTest::addColumn<QString>("message");
        using L = Lines;
        const auto P = PartyDocumentKind::Payable;
        QTest::newRow("unknown party") << P << "Z"
                                       << "100" << L{{"6100", "1"}} << ""
                                       << "找不到供應商編號.";
        // The percent sign would match every code in a LIKE lookup, so this shows that the party
        // code is compared literally.
        QTest::newRow("party as pattern") << P << "%"
                                          << "100" << L{{"6100", "1"}} << ""
                                          << "找不到供應商編號.";
        QTest::newRow("number 12a") << P << "A"
                                    << "12a" << L{{"6100", "1"}} << ""
                                    << "傳票編號必須是數值.";
        // The largest 32-bit int gets the same refusal as text that is no number, although it
        // would fit an int.
        QTest::newRow("number 2147483647") << P << "A"
                                           << "2147483647" << L{{"6100", "1"}} << ""
                                           << "傳票編號必須是數值.";
        QTest::newRow("number in use") << P << "A"
                                       << "7" << L{{"6100", "1"}} << "voucher7"
                                       << "傳票編號已存在.";
        QTest::newRow("at the closing") << P << "A"
                                        << "100" << L{{"6100", "1"}} << "closing"
                                        << "傳票日期不能在年結之前.";
        // The blank second row is skipped but still counted, so the message names row 3, where the
        // user sees the bad code.
        QTest::newRow("code abc in row 3") << P << "A"
                                           << "100" << L{{"6100", "1"}, {"", ""}, {"abc", "1"}} << ""
                                           << "第3行帳戶編號錯誤.";
        // The grid walk takes this parent code, as the last row of walk_data shows, so it is
        // posting that has to refuse it.
        QTest::newRow("parent account") << P << "A"
                                        << "100" << L{{"6400", "1"}} << ""
                                        << "找不到第1行帳戶編號6400.";
        // The code is read as a number before the lookup, hence the message says 12 and not 0012.
        QTest::newRow("0012") << P << "A"
                              << "100" << L{{"0012", "1"}} << ""
                              << "找不到第1行帳戶編號12.";
        QTest::newRow("empty amount") << P << "A"
                                      << "100" << L{{"6100", ""}} << ""
                                      << "第1行必須填寫借貸數值.";
        QTest::newRow("12-3") << P << "A"
                              << "100" << L{{"6100", "12-3"}} << ""
                              << "";
        QTest::newRow("party account a parent") << P << "A"
                                                << "100" << L{{"6100", "1"}} << "parentAccount"
                                                << "請選擇應付帳戶.";
        // draft() leaves assetAccount unset and the setup only switches direct on, so the missing
        // account is the cause of the refusal.
        QTest::newRow("direct without asset") << PartyDocumentKind::Payment << "A"
                                              << "100" << L{{"6100", "1"}} << "direct"
                                              << "請選擇付款帳戶.";
        QTest::newRow("change of a closed document") << P << "A"
                                                     << "100" << L{{"6100", "1"}} << "closedChange"
                                                     << "傳票日期不能在年結之前.";
        QTest::newRow("change of another type")
            << P << "A"
            << "100" << L{{"6100", "1"}} << "otherType" << PartyPosting::messageDefault(P, QStringLiteral("EDIT"));
    }
    void refusals()
    {
        QFETCH(PartyDocumentKind, kind);
        QFETCH(QString, party);
        QFETCH(QString, number);
        QFETCH(Lines, lines);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        PartyDocumentDraft d = draft(kind, party, lines);
        d.idText = number;
        if (setup == QLatin1String("voucher7"))
            storeVoucher(7, tavixTDateTime(2024, 1, 1, 0, 0, 0), {{1210, 1}, {3100, -1}});
        // The closing has the draft's own stamp, so this tests the equal case: a document at the
        // moment of closing is already closed.
        if (setup == QLatin1String("closing")) storeClosing(d.when);
        if (setup == QLatin1String("parentAccount")) {
            dbStatement st(QStringLiteral("UPDATE Supplier SET account = ?1 WHERE oid = ?2"));
            st.bind(1, accountByCode(6400)).bind(2, qint64(supplierA));
            st.execute();
        }
        if (setup == QLatin1String("direct")) d.direct = true;
        if (setup == QLatin1String("closedChange") || setup == QLatin1String("otherType")) {
            // Stored under number 100, the number d already carries, so the later refusal cannot
            // come from a number in use.
            post(draft(kind, "A", {{"6100", "5"}}));
            d.edited = linkOf(kind, 100);
            // The new date lies after the closing of 12 June, so only the stored document's date
            // of 10 June can cause the refusal: moving a closed document into an open period is
            // not allowed.
            d.when = tavixTDateTime(2024, 6, 20, 9, 0, 0);
            if (setup == QLatin1String("closedChange"))
                storeClosing(tavixTDateTime(2024, 6, 12, 23, 59, 0));
            else {
                dbStatement st(QStringLiteral("UPDATE GeneralLedger SET type = 0"));
                st.execute();
            }
        }
        // The preparation is committed before the snapshot, so it is part of the state that the
        // refusal must keep.
        db.commit();
        const QString before = snapshot();
        const PartyPostResult r = PartyPosting::save(d);
        QCOMPARE(int(r.outcome), int(PartyPostResult::Outcome::Refused));
        if (message.isEmpty())
            QVERIFY(!PartyPosting::message(kind, r.refusal).isEmpty());
        else
            QCOMPARE(PartyPosting::message(kind, r.refusal), message);
        QCOMPARE(snapshot(), before);
    }

    // At or before the latest closing is closed; the next day's first moment is open.
    void closingBoundary()
    {
        // The closing is at 23:59:00 and the document one minute later, at 00:00:00 on 10 June.
        storeClosing(tavixTDateTime(2024, 6, 9, 23, 59, 0));
        db.commit();
        PartyDocumentDraft d = draft(PartyDocumentKind::Payable, "A", {{"6100", "1"}});
        d.when = tavixTDateTime(2024, 6, 10, 0, 0, 0);
        QVERIFY(PartyPosting::save(d).stored());
    }

    // A blank first row means there is nothing to post: the outcome is Nothing and not a refusal,
    // and the valid line in row 2 is not looked at. A blank row further down is merely skipped, as
    // the refusals table shows with its error in row 3.
    void rowOneEmptyDoesNothing()
    {
        PartyDocumentDraft d = draft(PartyDocumentKind::Payable, "A", {{"", ""}, {"6100", "1"}});
        const QString before = snapshot();
        const PartyPostResult r = PartyPosting::save(d);
        QCOMPARE(int(r.outcome), int(PartyPostResult::Outcome::Nothing));
        QCOMPARE(snapshot(), before);
    }

    // Deletion: refusals, the balance back by the link's effect, a link whose voucher is gone.
    void deletion()
    {
        using K = PartyDocumentKind;
        QVERIFY(post(draft(K::Payable, "A", {{"6100", "150"}})).stored());
        // Pays a billionth more than is owed. The balance must come out as exactly 0, because
        // QCOMPARE against 0.0 leaves no room for a remainder.
        QVERIFY(post(draft(K::Payment, "A", {{"1210", "150.000000001"}})).stored());
        QCOMPARE(balanceOf(PartyKind::Supplier, supplierA), 0.0);
        // A payment whose voucher is gone (an older file): removed, its balance effect given back.
        dbStatement gone(QStringLiteral("DELETE FROM GeneralLedger WHERE id = 101"));
        gone.execute();
        // linkOf() joins on the voucher, which has just been deleted, so the link is read straight
        // from Pay, where it is the only row.
        dbStatement payLink(QStringLiteral("SELECT oid FROM Pay"));
        QVERIFY(payLink.next());
        const oid_t orphan = oid_t(payLink.integer(0));
        QCOMPARE(PartyPosting::remove(K::Payment, orphan), PartyPosting::DeleteRefusal::None);
        // The amount given back comes from the link row, the voucher being gone: 0 + 150 = 150.
        QCOMPARE(balanceOf(PartyKind::Supplier, supplierA), 150.0);
        QCOMPARE(PartyPosting::remove(K::Payment, orphan), PartyPosting::DeleteRefusal::Missing);
        // Other type, then closed (closed is said first).
        const oid_t payable = linkOf(K::Payable, 100);
        dbStatement retype(QStringLiteral("UPDATE GeneralLedger SET type = 4 WHERE id = 100"));
        retype.execute();
        QCOMPARE(PartyPosting::remove(K::Payable, payable), PartyPosting::DeleteRefusal::OtherType);
        dbStatement back(QStringLiteral("UPDATE GeneralLedger SET type = 3 WHERE id = 100"));
        back.execute();
        // Asks for the reason without deleting. None here proves that the changed type was the
        // only obstacle, so the refusal after storeClosing comes from the closing alone.
        QCOMPARE(PartyPosting::deleteRefusal(K::Payable, payable), PartyPosting::DeleteRefusal::None);
        storeClosing(tavixTDateTime(2024, 6, 10, 9, 0, 0)); // exactly the document's stamp: closed
        QCOMPARE(PartyPosting::remove(K::Payable, payable), PartyPosting::DeleteRefusal::Closed);
        QCOMPARE(balanceOf(PartyKind::Supplier, supplierA), 150.0);
    }

    // Breaks the books in two places and expects three problems. The balance says 149 where the
    // document gives 150; the voucher lines now add up to 150 - 140 = 10 instead of 0; and the
    // balancing line of 140 no longer matches the link's 150.
    void balanceCheckFindsFaults()
    {
        QVERIFY(post(draft(PartyDocumentKind::Payable, "A", {{"6100", "150"}})).stored());
        checkBooks();
        PartyFixture::setAmount(PartyKind::Supplier, supplierA, 149);
        dbStatement line(QStringLiteral("UPDATE Voucher SET value = -140 WHERE value = -150"));
        line.execute();
        const QStringList problems = PartyBalanceCheck::problems();
        QCOMPARE(problems.size(), 3); // the balance, the voucher's balance, the balancing line
    }

    // The lists' search: filters bound, number beats party, the date filter always, order and count.
    void search()
    {
        using K = PartyDocumentKind;
        for (int i = 0; i < 3; ++i) {
            // Gives 100 (A, 10 June), 101 (B'X, 11 June) and 102 (A, 12 June); only 102 has the
            // remark with percent and underscore.
            PartyDocumentDraft d = draft(K::Payable, i == 1 ? "B'X" : "A", {{"6100", QString::number(10 * (i + 1))}});
            d.when = tavixTDateTime(2024, 6, 10 + i, 9, 0, 0);
            d.remark = i == 2 ? QStringLiteral("50%_off") : QStringLiteral("plain");
            QVERIFY(post(d).stored());
        }
        QVERIFY(post(draft(K::Payment, "A", {{"1210", "5"}})).stored()); // another kind is not listed
        const auto numbers = [](const PartyDocumentFilter& filter) {
            QStringList out;
            for (const PartyDocumentRow& r : PartyDocumentSearch::rows(K::Payable, filter)) out << r.number;
            return out.join(QLatin1Char(','));
        };
        PartyDocumentFilter all;
        all.from = tavixTDateTime(2024, 1, 1, 0, 0, 0);
        all.count = QStringLiteral("1000");
        QCOMPARE(numbers(all), QStringLiteral("100,101,102"));
        // This local hides the fixture member f for the rest of the test. It is reset from all
        // before each new group of filters, but some steps below build on the one before.
        PartyDocumentFilter f = all;
        f.descending = true;
        QCOMPARE(numbers(f), QStringLiteral("102,101,100"));
        f = all;
        f.partyId = QStringLiteral("B'X");
        QCOMPARE(numbers(f), QStringLiteral("101"));
        // partyId is still B'X, while 102 belongs to A, so finding 102 proves that the party
        // filter is dropped once a number is given.
        f.number = QStringLiteral("102");
        QCOMPARE(numbers(f), QStringLiteral("102")); // the number beats the party
        // One day after the latest document, so the number filter still set would find 102 if the
        // date were ignored.
        f.from = tavixTDateTime(2024, 6, 13, 0, 0, 0);
        QCOMPARE(numbers(f), QString()); // the date filter always applies
        f = all;
        // As LIKE wildcards this text would match all three remarks; taken literally it occurs
        // only in 50%_off.
        f.remark = QStringLiteral("%_");
        QCOMPARE(numbers(f), QStringLiteral("102"));
        f = all;
        // A count of 0 still lists one row, the first in order.
        f.count = QStringLiteral("0");
        QCOMPARE(numbers(f), QStringLiteral("100"));
        f.count = QStringLiteral("x");
        QVERIFY_THROWS_EXCEPTION(ConversionError, PartyDocumentSearch::rows(K::Payable, f));
        f = all;
        // The whole text must convert to a number; starting with a digit is not enough.
        f.number = QStringLiteral("1 or 1=1");
        QVERIFY_THROWS_EXCEPTION(ConversionError, PartyDocumentSearch::rows(K::Payable, f));
    }

    // The walk, by table: (column, cell text, what the step leaves).
    void walk_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("code");   // cell 0 after the step
        QTest::addColumn<QString>("amount"); // cell 3 after the step
        QTest::addColumn<int>("toCol");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("refused"); // the code refused, kept as typed with its editor open
        // Finishing the amount cell adds up the parts, writes the total with two decimals and goes
        // on to the code column: 100 + 50 + 25 = 175.00.
        QTest::newRow("sum 100+50+25") << 3 << "100+50+25" << false << "6100"
                                       << "175.00" << 0 << false << false;
        QTest::newRow("sum 1,000+500") << 3 << "1,000+500" << false << "6100"
                                       << "1,500.00" << 0 << false << false;
        QTest::newRow("sum 100+") << 3 << "100+" << false << "6100"
                                  << "100.00" << 0 << false << false;
        // Only plus signs are summed. With a minus the text stays as typed, an error is set and
        // the cursor stays in column 3.
        QTest::newRow("12-3") << 3 << "12-3" << false << "6100"
                              << "12-3" << 3 << true << false;
        QTest::newRow("code found") << 0 << "6200" << false << "6200"
                                    << "" << 2 << false << false;
        // No account is coded 62, so the next code in order, 6200, is filled in.
        QTest::newRow("a prefix takes the next code in order") << 0 << "62" << false << "6200"
                                                              << "" << 2 << false << false;
        QTest::newRow("past the tab's last code, refused") << 0 << "6999" << false << "6999"
                                                           << "" << 0 << false << true;
        QTest::newRow("no tab holds it, refused") << 0 << "9999" << false << "9999"
                                                  << "" << 0 << false << true;
        QTest::newRow("no search key holds it, refused") << 0 << "x1" << true << "x1"
                                                         << "" << 0 << false << true;
        // RENT is only the beginning of the key RENTAL that walk() gives to 6300, so a search key
        // may be shortened.
        QTest::newRow("search key") << 0 << "RENT" << false << "6300"
                                    << "" << 2 << false << false;
        QTest::newRow("lower-case key as typed finds none, refused") << 0 << "rent" << false << "rent"
                                                                    << "" << 0 << false << true;
        QTest::newRow("lower-case key upper-cased") << 0 << "rent" << true << "6300"
                                                    << "" << 2 << false << false;
        // 6400 is not among the three codes of the open tab, yet it is taken as typed.
        QTest::newRow("parent code taken") << 0 << "6400" << false << "6400"
                                           << "" << 2 << false << false;
    }
    void walk()
    {
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(bool, upper);
        QFETCH(QString, code);
        QFETCH(QString, amount);
        QFETCH(int, toCol);
        QFETCH(bool, error);
        QFETCH(bool, refused);
        setSearchKey(6300, QStringLiteral("RENTAL"));
        lumora::WalkState s;
        // Row 1 starts with code 6100 and no amount. Rows that test column 3 therefore expect 6100
        // to remain, and rows that test the code expect an empty amount.
        s.rows = PartyLineWalk::toWalkRows(rowsOf({{"6100", ""}}));
        s.tabs.rows[5] = {{QStringLiteral("6100"), QStringLiteral("租金")},
                          {QStringLiteral("6200"), QStringLiteral("佣金")},
                          {QStringLiteral("6300"), QStringLiteral("廣告")}};
        s.tabs.activePage = 5;
        s.tabs.selected[5] = 1;
        s.row = 1;
        s.col = col;
        // Cells are addressed column first, then row. Typing into the cell must come after the
        // rows are set, as it overwrites one of their values.
        s.cell(col, 1) = text;
        lumora::StoreAccountLookup lookup;
        PartyWalkOptions o;
        o.upperSearchKey = upper;
        PartyLineWalk::key(s, lookup, o);
        QCOMPARE(s.cell(0, 1), code);
        QCOMPARE(s.cell(3, 1), amount);
        QCOMPARE(s.col, toCol);
        QCOMPARE(!s.error.isEmpty(), error);
        // The refusal carries the text as typed, not upper-cased: x1 with upper set is still
        // reported as x1.
        QCOMPARE(s.refusal.code, refused ? text : QString());
        if (refused) QVERIFY(s.openEditor);
    }

    // An empty code ends the entry: the step moves the focus to saving and clears what the row
    // still held, here the x in column 2 and the 5 in column 3. The column is not set, so the step
    // starts from WalkState's default one.
    void emptyCodeClearsAndFocusesSave()
    {
        lumora::WalkState s;
        s.rows = PartyLineWalk::toWalkRows(rowsOf({{"", "5"}}));
        s.cell(2, 1) = QStringLiteral("x");
        s.row = 1;
        lumora::StoreAccountLookup lookup;
        PartyLineWalk::key(s, lookup, {});
        QVERIFY(s.focusSave);
        QCOMPARE(s.cell(2, 1), QString());
        QCOMPARE(s.cell(3, 1), QString());
    }

    void suggestedAmount()
    {
        lumora::WalkState s;
        s.rows = PartyLineWalk::toWalkRows(rowsOf({{"1210", "200.00"}, {"1220", "9"}}));
        s.row = 2;
        s.col = 2;
        lumora::StoreAccountLookup lookup;
        // The options are filled by position, so a field added to PartyWalkOptions ahead of these
        // would shift the values.
        PartyWalkOptions o{false, true, QStringLiteral("500.00"), QStringLiteral("200.00")};
        PartyLineWalk::key(s, lookup, o);
        // Leaving the description suggests what is still open, 500.00 - 200.00 = 300.00, and
        // writes it over the 9 that was in the cell.
        QCOMPARE(s.cell(3, 2), QStringLiteral("300.00"));
        QCOMPARE(s.col, 3);
    }

    void addedRows_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rows"); // -1: the conversion error
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("-2") << "-2" << 0;
        // Large answers are cut to 1000 rows, which keeps a slip of the keyboard from creating a
        // huge grid.
        QTest::newRow("a million") << "1000000" << 1000;
        QTest::newRow("2x") << "2x" << -1;
    }
    void addedRows()
    {
        QFETCH(QString, answer);
        QFETCH(int, rows);
        // -1 can stand for the exception because no answer yields a negative count: -2 gives 0
        // rows.
        if (rows < 0)
            QVERIFY_THROWS_EXCEPTION(ConversionError, lumora::VoucherLineWalk::addedRowCount(answer));
        else
            QCOMPARE(lumora::VoucherLineWalk::addedRowCount(answer), rows);
    }
};

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the moc output has to be
// included below, under this source file's own name.
QTEST_MAIN(tst_PartyPosting)
#include "tst_PartyPosting.moc"
