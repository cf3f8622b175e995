// The posting road: the same vouchers through the voucher form (its real widgets and SaveVoucher),
// through VoucherSaver's texts and through a typed VoucherPosting give the same stored rows and the
// same refusals; the posting's options; reversal.

#include <QFile>
#include <QtTest>

#include "CompanyFixture.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/VoucherRules.h"
#include "core/Amounts.h"
#include "shell/Services.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "ledger/vouchers/VoucherSaver.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "store/LedgerTotals.h"
#include "RecordBuilders.h"

using namespace lumora;

namespace {

// One line as the form's grid holds it and as a posting holds it.
struct CaseLine {
    // Kept as text so that a case can hold a code that is no number, such as "12x". The typed road
    // turns it into an account with toInt and accountByCode.
    QString code;
    // Debit and credit are two texts, while the amount is one signed number: a debit is positive
    // and a credit negative, so a credit of "100" goes with -100.
    QString debit;
    QString credit;
    double amount; // the typed posting's amount
};

// One voucher to post, with the company settings it meets. The defaults for number, date and time
// are ones that get stored when the lines are good, so a case sets only what it is about.
struct Case {
    int decimals = 2;
    int dayLimit = 0;
    QString idText = QStringLiteral("10");
    QDate date = QDate(2024, 3, 15);
    QString time = QStringLiteral("12:00");
    QList<CaseLine> lines;
    bool typed = true; // the typed posting can say it (a text-only fault cannot)
};

// Everything the ledger holds of its vouchers, amounts written exactly.
QStringList ledgerRows()
{
    // The rows come in a fixed order: each header in order of number, its lines below it, and the
    // next voucher number as the very last row. formTextsAndPostingAgree relies on that last place
    // when it removes the row and puts another there.
    QStringList out;
    dbCursor<GeneralLedger> headers;
    for (GeneralLedger* h = headers.select("order by id") ? headers.first() : nullptr; h; h = headers.next()) {
        out << QStringLiteral("%1 %2 %3 type %4")
                   .arg(h->id)
                   .arg(h->transDate.asDateTime().toString(Qt::ISODateWithMs), h->remark)
                   .arg(h->type);
        // Seventeen significant digits tell any two doubles apart, so a difference in the last bit
        // between roads shows: 0.3 is written 0.29999999999999999. Lines are looked up by voucher
        // number, so two headers sharing a number cannot be told apart here.
        for (const auto& [code, description, value] : storedVoucher(h->id).lines)
            out << QStringLiteral("  %1 %2 %3").arg(code).arg(description, QString::number(value, 'g', 17));
    }
    out << QStringLiteral("next %1").arg(ledgerSettings().generalLedger);
    return out;
}

// The company every road starts from: voucher 3 on 2024-03-01, a closing on 2023-12-31 at 23:59.
void prepare(const Case& c)
{
    // A global setting that outlives the case; init() puts it back to 2 before the next one.
    decimalPlaces = c.decimals;
    // Takes number 3, which the "number in use" cases try to post again.
    storeVoucher(3, tavixTDateTime(2024, 3, 1, 10, 0, 0), QStringLiteral("earlier"),
                 {{1210, 5.0, QString()}, {4100, -5.0, QString()}});
    storeClosing(tavixTDateTime(2023, 12, 31, 23, 59, 0));
    setDayLimit(c.dayLimit);
    {
        // The next number is set to 4, just after the stored voucher, so a refusal must leave
        // "next 4" and a stored voucher 10 must make it "next 11". The block closes the update
        // cursor before the commit.
        dbCursor<AccValue> s(dbCursorForUpdate);
        s.select();
        s.first();
        s->generalLedger = 4;
        s.update();
    }
    // Committed, so that a road which rolls back returns to this state and does not lose the
    // preparation.
    db.commit();
}

// The lines as the form and the saver take them, each with the description "d" that the expected
// rows contain.
VoucherRows gridRowsOf(const Case& c)
{
    // Row 0 stays blank, so the first line of the case has index 1. The refusals count the same
    // way: account 1200 in the second line is reported as 第2行.
    VoucherRows rows(1);
    for (const CaseLine& l : c.lines)
        rows.push_back(VoucherRow{l.code, QString(), QStringLiteral("d"), l.debit, l.credit});
    return rows;
}

// What a road leaves: the message shown (empty when stored), the focus, the ledger's rows.
struct Outcome {
    // Several dialogs would be joined with "|", so a road that says more than the one expected
    // message does not match.
    QString message;
    VoucherField focus = VoucherField::None;
    QStringList rows;
};

// Fills the real widgets, saves, and reads the outcome back from what a user would notice: the
// dialogs' texts and the field that has the focus.
Outcome throughForm(const Case& c)
{
    // The dialogs and their service are declared before the form, so they are destroyed after it
    // and the form can use them until its end.
    ScriptedDialogs dialogs;
    ScopedService<DialogService> useDialogs(&dialogs);
    TGeneralLedgerForm form;
    form.FillAccountTabs();
    form.show();
    // Focus is only dependable in an active window. If the window does not become active, the
    // returned text matches no expected message and the case fails there with its cause.
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form)) return {QStringLiteral("form not shown")};
    form.id->setText(c.idText);
    form.transDate->setDate(c.date);
    form.transTime->setText(c.time);
    form.remark->setText(QStringLiteral("r"));
    form.setGridRows(gridRowsOf(c));
    // The focus starts on a field that counts as None below. An outcome of Id, TransDate or
    // TransTime therefore comes from SaveVoucher and is not left over from filling in the form.
    form.remark->setFocus();
    Outcome o;
    const bool stored = form.SaveVoucher();
    o.message = dialogs.texts().join(QLatin1Char('|'));
    // Stored must go with silence and refused with a message. If the two disagree, the added text
    // keeps the outcome from matching any case.
    if (stored != o.message.isEmpty()) o.message += QStringLiteral(" (stored and said something)");
    QWidget* focus = stored ? nullptr : form.focusWidget(); // a stored voucher readies the next one
    // Any other widget, the remark included, counts as None, as does a stored voucher.
    o.focus = focus == form.id          ? VoucherField::Id
              : focus == form.transDate ? VoucherField::TransDate
              : focus == form.transTime ? VoucherField::TransTime
                                        : VoucherField::None;
    o.rows = ledgerRows();
    form.hide();
    return o;
}

// Shared by the two roads without widgets. It turns the refusal into the same message text and
// field that throughForm reads from the screen, so the three outcomes can be compared directly.
Outcome outcomeOf(const VoucherSaveResult& r)
{
    Outcome o;
    o.message = r.stored ? QString() : VoucherPosting::message(r.refusal);
    o.focus = r.stored ? VoucherField::None : r.refusal.focus;
    o.rows = ledgerRows();
    return o;
}

// Hands over number, time, codes and amounts as untouched texts, so faults in them are found by
// VoucherSaver and not by the test.
Outcome throughSaver(const Case& c)
{
    VoucherDraft d;
    d.idText = c.idText;
    d.date = c.date;
    d.timeText = c.time;
    d.remark = QStringLiteral("r");
    d.rows = gridRowsOf(c);
    return outcomeOf(VoucherSaver::save(d));
}

// Converts the texts itself, so it suits only cases marked typed: a number text "x" would turn
// into 0 here and the fault would be lost.
Outcome throughPosting(const Case& c)
{
    VoucherPosting p;
    p.number = c.idText.toInt();
    // The date goes in first and the time is then set on it from the text. A time that cannot be
    // set ends the road with a text no case expects, so nothing is posted at a wrong time.
    p.when = tavixTDateTime(c.date);
    if (!p.when.setTime(c.time)) return {QStringLiteral("bad case")};
    p.remark = QStringLiteral("r");
    for (const CaseLine& l : c.lines) p.lines.push_back({accountByCode(l.code.toInt()), QStringLiteral("d"), l.amount});
    return outcomeOf(p.post());
}

} // namespace

// Lets a Case travel through the test data table, which holds its values as QVariant. It has to
// stand outside the namespaces and before the first addColumn<Case>.
Q_DECLARE_METATYPE(Case)

class VoucherPostingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before every test function and every data row, so the cases with 0 or 3
    // decimals do not affect those that follow.
    void init() { decimalPlaces = 2; }
    void formTextsAndPostingAgree_data();
    void formTextsAndPostingAgree();
    void options();
    void nextNumber();
    void reversal();
    void exchange_data();
    void exchange();
    void exchangeRefusals();
    void moveOpenLines();
    void emptyLedgerRunByRun();
};

// One Case is changed step by step and added after each change, so a row inherits everything the
// rows before it set. Moving or inserting a row can change the meaning of later ones; check
// number, date, time, lines, typed, dayLimit and decimals when doing so.
void VoucherPostingTest::formTextsAndPostingAgree_data()
{
    QTest::addColumn<Case>("c");
    QTest::addColumn<QString>("message");         // empty: stored
    QTest::addColumn<int>("focus");               // VoucherField
    QTest::addColumn<QStringList>("storedLines"); // the new voucher's lines when stored
    const int none = int(VoucherField::None), idField = int(VoucherField::Id), date = int(VoucherField::TransDate);
    const CaseLine cash{"1210", "100", "", 100}, sales{"4100", "", "100", -100};
    // The case is taken by value, so each row keeps its own copy while c goes on changing.
    auto add = [](const char* name, Case c, const QString& message, int focus, const QStringList& stored = {}) {
        QTest::newRow(name) << c << message << focus << stored;
    };
    Case c;
    c.lines = {cash, sales};
    add("balanced two lines", c, QString(), none, {"  1210 d 100", "  4100 d -100"});
    c.lines = {cash, {"4100", "", "99.99", -99.99}};
    add("unbalanced", c, "借貸未平.", none);
    c.lines = {cash, sales};
    c.idText = "3";
    add("number in use", c, "總帳編號已存在.", idField);
    c.idText = "10";
    // The very minute of the closing that prepare stored: a voucher dated exactly at the closing
    // already belongs to the closed period.
    c.date = QDate(2023, 12, 31);
    c.time = "23:59";
    add("closed period", c, "傳票日期不能在結帳之前.", date);
    c.date = QDate(2024, 3, 15);
    c.time = "12:00";
    c.lines = {cash, {"1200", "", "100", -100}};
    add("parent account", c, "找不到第2行帳戶編號1200.", none);
    // The debit is "0" and the credit is not even a number, yet the refusal is about both cells
    // being filled. That check comes before the texts are read as amounts.
    c.lines = {cash, sales, {"1210", "0", "x", 0}};
    // Stays false for every row until it is set back before "all zero", because these faults exist
    // only in texts.
    c.typed = false;
    add("both sides", c, "第3行不能同時填寫借貸數值.", none);
    c.lines = {cash, sales};
    c.time = "9:30";
    add("time without its leading zero", c, "時間格式錯誤.", int(VoucherField::TransTime));
    // A fault in the texts waits for its place among the posting's checks.
    c.idText = "3";
    // The time is still "9:30" from the row before, so this voucher has two faults, and the number
    // in use is reported first.
    add("number in use before the time text", c, "總帳編號已存在.", idField);
    // Now three faults at once: the number text, the time text "9:30", and 100 against 99. The
    // missing balance is the one reported.
    c.idText = "x";
    c.lines = {cash, {"4100", "", "99", -99}};
    add("unbalanced before the number text", c, "借貸未平.", none);
    c.idText = "10";
    c.time = "12:00";
    // Lies before the closing, while the third line has both cells filled; the date is refused
    // first.
    c.date = QDate(2023, 6, 1);
    c.lines = {cash, sales, {"1210", "0", "x", 0}};
    add("closed period before a line's texts", c, "傳票日期不能在結帳之前.", date);
    c.date = QDate(2024, 3, 15);
    // A code that cannot be read gets a message of its own, different from the one for a readable
    // code such as 1200 that cannot be posted to.
    c.lines = {cash, {"12x", "", "100", -100}};
    add("code text", c, "第2行帳戶編號錯誤.", none);
    c.typed = true;
    c.time = "12:00";
    // Zero against zero balances, so it is a separate check that refuses this voucher.
    c.lines = {{"1210", "0", "", 0}, {"4100", "", "0", 0}};
    add("all zero", c, "所有行數的借貸數值不可相等於 0.", none);
    c.lines = {cash, sales};
    c.dayLimit = 30;
    // With the clock at 15 March, midnight of the 16th is the first moment after today.
    c.date = QDate(2024, 3, 16);
    c.time = "00:00";
    add("after today", c, "[科目表設定], 傳票日期不能在今天之後.", date);
    // Thirty days before 15 March 2024 is 14 February, as that February has 29 days. Midnight,
    // still set from the row above, is refused, and one minute later is accepted, so the limit
    // itself lies outside the allowed range.
    c.date = QDate(2024, 2, 14);
    add("too far back", c, "[科目表設定], 傳票日期不能在30天前.", date);
    c.time = "00:01";
    add("just within the limit", c, QString(), none, {"  1210 d 100", "  4100 d -100"});
    c.dayLimit = 0;
    c.date = QDate(2024, 3, 15);
    c.time = "12:00";
    // 0.1 + 0.2 gives 0.30000000000000004 and not 0.3. Both sides are rounded to 2 decimals before
    // they are compared and stored, so the voucher balances and both lines hold the same double.
    c.lines = {{"1210", "0.30000000000000004", "", 0.1 + 0.2}, {"4100", "", "0.3", -0.3}};
    add("0.1+0.2 against 0.3", c, QString(), none, {"  1210 d 0.29999999999999999", "  4100 d -0.29999999999999999"});
    // The double nearest to 1.005 lies slightly below it, so plain binary rounding would give
    // 1.00. The expected 1.01 shows that the rounding follows the decimal value.
    c.lines = {{"1210", "1.005", "", 1.005}, {"4100", "", "1.01", -1.01}};
    add("1.005 at 2 decimals", c, QString(), none, {"  1210 d 1.01", "  4100 d -1.01"});
    // Each line is rounded by itself: 0.004 becomes 0 twice, which leaves 0 against 0.01. Adding
    // first would give 0.008, which rounds to 0.01 and would balance.
    c.lines = {{"1210", "0.004", "", 0.004}, {"1210", "0.004", "", 0.004}, {"4100", "", "0.01", -0.01}};
    add("two 0.004 are not 0.01", c, "借貸未平.", none);
    c.decimals = 0;
    // 10.5 becomes 11 and meets the credit of 11. In the next row 10.4 becomes 10 and does not.
    c.lines = {{"1210", "10.5", "", 10.5}, {"4100", "", "11", -11}};
    add("0 decimals, half away from zero", c, QString(), none, {"  1210 d 11", "  4100 d -11"});
    c.lines = {{"1210", "10.4", "", 10.4}, {"4100", "", "11", -11}};
    add("0 decimals, unbalanced", c, "借貸未平.", none);
    c.decimals = 3;
    c.lines = {{"1210", "1.0005", "", 1.0005}, {"4100", "", "1.001", -1.001}};
    add("3 decimals", c, QString(), none, {"  1210 d 1.0009999999999999", "  4100 d -1.0009999999999999"});
}

// Runs one case through each road and compares message, focus and stored rows with the expected
// ones, then the roads' rows with each other. The typed road is left out for cases that only texts
// can express.
void VoucherPostingTest::formTextsAndPostingAgree()
{
    QFETCH(Case, c);
    QFETCH(QString, message);
    QFETCH(int, focus);
    QFETCH(QStringList, storedLines);
    // Fixes today at 15 March 2024, on which the day-limit rows depend.
    FixedClock clock(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    ScopedService<Clock> useClock(&clock);

    QList<Outcome> outcomes;
    QStringList roads{QStringLiteral("form"), QStringLiteral("texts")};
    if (c.typed) roads << QStringLiteral("posting");
    for (const QString& road : roads) {
        // A new company for each road; otherwise the second road would find voucher 10 already in
        // use.
        CompanyFixture f;
        prepare(c);
        const QStringList before = ledgerRows();
        outcomes << (road == "form" ? throughForm(c) : road == "texts" ? throughSaver(c) : throughPosting(c));
        const Outcome& o = outcomes.last();
        QVERIFY2(o.message == message, qPrintable(road + ": " + o.message));
        QVERIFY2(int(o.focus) == focus, qPrintable(road));
        if (message.isEmpty()) {
            QStringList expected = before;
            // Voucher 10 sorts after voucher 3, so its rows belong at the end, just before the
            // next number. The old "next 4" is removed, the header and lines are appended, and
            // "next 11" closes the list.
            expected.removeLast(); // the next number
            expected << QStringLiteral("10 %1 r type 0")
                            .arg(QDateTime(c.date, QTime::fromString(c.time, QStringLiteral("HH:mm")))
                                     .toString(Qt::ISODateWithMs));
            expected << storedLines << QStringLiteral("next 11");
            QCOMPARE(o.rows, expected);
        } else {
            // This includes the next number, so a refused voucher does not use one up.
            QCOMPARE(o.rows, before); // a refusal leaves nothing behind
        }
    }
    for (const Outcome& o : outcomes) QCOMPARE(o.rows, outcomes.first().rows);
}

void VoucherPostingTest::options()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 0))});
    setDayLimit(30);
    const dbReference<AccCat> cash = accountByCode(1210), sales = accountByCode(4100), rent = accountByCode(6100);
    // Builds a balanced voucher of 50, 0 and -50 at midnight of the given date. The zero line
    // stands in the middle, so the checks can see whether it is dropped, kept in its place or
    // counted.
    auto posting = [&](int number, int type, QDate date = QDate(2024, 3, 15)) {
        VoucherPosting p;
        p.number = number;
        p.type = type;
        p.when = tavixTDateTime(date);
        p.lines = {{cash, "a", 50}, {rent, "zero", 0}, {sales, "b", -50}};
        return p;
    };

    // Lines of 0 are left out, or kept; a voucher of nothing but zeros is refused either way.
    QVERIFY(posting(1, 0).post().stored);
    QCOMPARE(storedVoucher(1).lines.size(), 2);
    VoucherPosting keep = posting(2, 0);
    keep.keepZeroLines = true;
    QVERIFY(keep.post().stored);
    QCOMPARE(storedVoucher(2).lines.size(), 3);
    // The kept zero line is still the second one, between the debit and the credit.
    QCOMPARE(std::get<2>(storedVoucher(2).lines[1]), 0.0);
    // An unused number, so the refusal can only come from the lines.
    keep.number = 90;
    keep.lines = {{rent, "zero", 0}};
    QCOMPARE(keep.post().refusal.key, QStringLiteral("7"));

    // The days-back limit holds every new voucher, unless documents are let off it.
    const QDate longAgo(2024, 1, 2);
    QCOMPARE(posting(3, 2, longAgo).post().refusal.key, QStringLiteral("9"));
    VoucherPosting document = posting(3, 2, longAgo);
    document.noDayLimitForDocuments = true;
    QVERIFY(document.post().stored);
    QCOMPARE(storedVoucher(3).header.type, int1(2));
    // The same option on a voucher of type 0 changes nothing: only the type 2 voucher above was
    // let off.
    VoucherPosting general = posting(4, 0, longAgo);
    general.noDayLimitForDocuments = true;
    QCOMPARE(general.post().refusal.key, QStringLiteral("9"));

    // A change replaces a general voucher, unless only a voucher of its own type may be replaced.
    const auto numberOf = [](int n) {
        dbCursor<GeneralLedger> c;
        dbQuery q;
        // The assignment binds before the comma, so the query starts with the text and the number
        // is then added to it.
        q = "id=", int4(n);
        return c.select(q) == 1 ? c.currentId() : dbReference<GeneralLedger>();
    };
    // Keeps number 3 but has the default date of 15 March, so the stored date tells whether the
    // replacement took place. Type 2 is refused at first and accepted once changeOfSameTypeOnly is
    // set.
    VoucherPosting change = posting(3, 2);
    change.replaces = numberOf(3); // the receipt's voucher
    QCOMPARE(change.post().refusal.key, QStringLiteral("EDIT_ERROR"));
    change.changeOfSameTypeOnly = true;
    const VoucherSaveResult changed = change.post();
    QVERIFY(changed.stored);
    QCOMPARE(storedVoucher(3).header.transDate.asDate(), QDate(2024, 3, 15));
    // The opposite case: with the option set, a type 3 posting may not replace voucher 1 of type
    // 0, and voucher 1 must survive the attempt.
    VoucherPosting otherType = posting(1, 3);
    otherType.replaces = numberOf(1); // a general voucher
    otherType.changeOfSameTypeOnly = true;
    QCOMPARE(otherType.post().refusal.key, QStringLiteral("EDIT_ERROR"));
    QVERIFY(storedVoucher(1).found);

    // A typed line on a parent account or on no account is refused with its position.
    VoucherPosting parent = posting(5, 0);
    // Index 2 is reported as 第3行. The position counts the zero line before it, although that line
    // would not be stored.
    parent.lines[2].account = accountByCode(4000);
    VoucherSaveResult r = parent.post();
    QCOMPARE(VoucherPosting::message(r.refusal), QStringLiteral("找不到第3行帳戶編號4000."));
    // An empty reference has no code to show, so the message gives 0.
    parent.lines[2].account = dbReference<AccCat>();
    r = parent.post();
    QCOMPARE(VoucherPosting::message(r.refusal), QStringLiteral("找不到第3行帳戶編號0."));
    QVERIFY(!storedVoucher(5).found);
}

// A posting without a number takes the next one from the ledger's settings and moves that on; the
// number used is returned in the result.
void VoucherPostingTest::nextNumber()
{
    CompanyFixture f;
    const dbReference<AccCat> cash = accountByCode(1210), sales = accountByCode(4100);
    VoucherPosting p;
    p.when = tavixTDateTime(2024, 3, 15, 9, 0, 0);
    p.lines = {{cash, "a", 1}, {sales, "b", -1}};
    const VoucherSaveResult first = p.post();
    QVERIFY(first.stored);
    QCOMPARE(first.number, 1);
    // The posting's own number is still unset after the first post, so the same object can be
    // posted again and gets a new number.
    QCOMPARE(p.post().number, 2);
    QCOMPARE(ledgerSettings().generalLedger, 3);
    // The next numbers taken by hand meanwhile (changed vouchers keep the next number): the first free
    // one is taken.
    for (int taken : {3, 4}) {
        p.number = taken;
        QVERIFY(p.post().stored);
    }
    // Sets the counter back to a number already in use. The posting must pass over 3 and 4, take 5
    // and leave the counter at 6.
    setNextVoucherNumber(3);
    p.number.reset();
    QCOMPARE(p.post().number, 5);
    QCOMPARE(ledgerSettings().generalLedger, 6);
    // The last 32-bit number has no successor.
    p.number = std::numeric_limits<int>::max();
    QCOMPARE(p.post().refusal.key, QStringLiteral("2"));
    QCOMPARE(voucherCount(), 5);
}

// Covers what reverse refuses, what it removes, and when the picture file may go. The order is
// reverse, commit, then removePictureOf, because a deleted file would not come back with a
// rollback.
void VoucherPostingTest::reversal()
{
    CompanyFixture f;
    storeClosing(tavixTDateTime(2023, 12, 31, 23, 59, 0));
    // Dated exactly at the closing and therefore closed; the next voucher, one minute later, is
    // open.
    const auto closed =
        storeVoucher(1, tavixTDateTime(2023, 12, 31, 23, 59, 0), "c", {{1210, 1.0, ""}, {4100, -1.0, ""}});
    const auto open = storeVoucher(2, tavixTDateTime(2024, 1, 1, 0, 0, 0), "o", {{1210, 2.0, ""}, {4100, -2.0, ""}});
    const auto receipt =
        storeVoucher(3, tavixTDateTime(2024, 1, 2, 0, 0, 0), "r", {{1210, 3.0, ""}, {4100, -3.0, ""}}, 2);
    // Has number 3 like the receipt but type 0, so one picture file belongs to two vouchers.
    const auto twin = storeVoucher(3, tavixTDateTime(2024, 1, 3, 0, 0, 0), "t", {{1210, 4.0, ""}, {4100, -4.0, ""}});
    db.commit();
    QDir().mkpath(dataFolderPath(QStringLiteral("images")));
    for (int n : {1, 2, 3}) {
        QFile pic(VoucherPosting::picturePath(n));
        QVERIFY(pic.open(QIODevice::WriteOnly));
        pic.write("jpg");
    }
    using R = VoucherPosting::ReversalRefusal;
    QCOMPARE(VoucherPosting::reverse(closed).refusal, R::Closed);
    // Without a type, reverse takes only general vouchers; the receipt needs its type 2 passed
    // along, as is done further down.
    QCOMPARE(VoucherPosting::reverse(receipt).refusal, R::OtherType);
    QCOMPARE(VoucherPosting::reverse(dbReference<GeneralLedger>(oid_t(9999))).refusal, R::Missing);
    QCOMPARE(voucherCount(), 4);

    // The voucher goes with its lines; its picture waits for the commit.
    const VoucherPosting::Reversal r = VoucherPosting::reverse(open);
    QCOMPARE(r.refusal, R::None);
    QCOMPARE(r.number, 2);
    QVERIFY(!db.isLive(open));
    dbCursor<Voucher> lines;
    // Four vouchers of two lines made 8; without the reversed one 6 are left.
    QCOMPARE(lines.select(), 6);
    QVERIFY(QFile::exists(VoucherPosting::picturePath(2)));
    db.commit();
    QVERIFY(VoucherPosting::removePictureOf(2));
    QVERIFY(!QFile::exists(VoucherPosting::picturePath(2)));

    // A receipt reverses its own voucher; the picture stays while the twin carries the number.
    QCOMPARE(VoucherPosting::reverse(receipt, 2).refusal, R::None);
    // True does not mean that the file is gone: it is also the answer when the picture is kept
    // because another voucher still has the number.
    QVERIFY(VoucherPosting::removePictureOf(3));
    QVERIFY(QFile::exists(VoucherPosting::picturePath(3)));
    QCOMPARE(VoucherPosting::reverse(twin).refusal, R::None);
    QVERIFY(VoucherPosting::removePictureOf(3));
    QVERIFY(!QFile::exists(VoucherPosting::picturePath(3)));
    QVERIFY(QFile::exists(VoucherPosting::picturePath(1)));
}

namespace {
// What the pictures folder holds: each name with its content ("<dir>" for a folder).
QStringList picturesFolder()
{
    QStringList out;
    const QDir dir(dataFolderPath(QStringLiteral("images")));
    // Sorted by name, so the result can be compared with a fixed list. A file that cannot be
    // opened appears with "?" as its content.
    for (const QFileInfo& i : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile f(i.filePath());
        out << i.fileName() + QStringLiteral(" ") +
                   (i.isDir() ? QStringLiteral("<dir>") : (f.open(QIODevice::ReadOnly) ? QString(f.readAll()) : "?"));
    }
    return out;
}
void writePicture(const QString& name, const QByteArray& content)
{
    QDir().mkpath(dataFolderPath(QStringLiteral("images")));
    QFile f(dataFolderPath(QStringLiteral("images/") + name));
    // A failing QVERIFY leaves only this helper; the failure is recorded, but the calling test
    // goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

// Voucher 15 (3 May, "fifteen") and 16 (4 May, "sixteen") trade number and date, each picture going
// with its voucher once the trade is committed. A picture that cannot take its new name changes
// nothing; a commit that fails leaves the pictures untouched and nothing recorded.
void VoucherPostingTest::exchange_data()
{
    QTest::addColumn<QStringList>("pictures"); // "name content" written before; "name/" a folder with a file
    QTest::addColumn<bool>("committed");        // false: the commit fails (rolled back, renames dropped)
    QTest::addColumn<QString>("refusal");       // "" exchanged, "picture" refused
    QTest::addColumn<QStringList>("after");     // the pictures folder afterwards
    QTest::newRow("both pictures") << QStringList{"15.jpg A", "16.jpg B"} << true << ""
                                   << QStringList{"15.jpg B", "16.jpg A"};
    QTest::newRow("only the first") << QStringList{"15.jpg A"} << true << "" << QStringList{"16.jpg A"};
    QTest::newRow("only the second") << QStringList{"16.jpg B"} << true << "" << QStringList{"15.jpg B"};
    QTest::newRow("none") << QStringList{} << true << "" << QStringList{};
    // The leftover file must keep both its name and its content while 15.jpg moves to 16.jpg.
    QTest::newRow("a stale name beside") << QStringList{"15.jpg A", "15.jpg.moving old"} << true << ""
                                         << QStringList{"15.jpg.moving old", "16.jpg A"};
    // A folder already named 16.jpg blocks the new name, so the whole exchange is refused and the
    // vouchers keep their numbers too.
    QTest::newRow("a folder in the way") << QStringList{"15.jpg A", "16.jpg/"} << true << "picture"
                                         << QStringList{"15.jpg A", "16.jpg <dir>"};
    QTest::newRow("the commit fails") << QStringList{"15.jpg A", "16.jpg B"} << false << ""
                                      << QStringList{"15.jpg A", "16.jpg B"};
}

void VoucherPostingTest::exchange()
{
    QFETCH(QStringList, pictures);
    QFETCH(bool, committed);
    QFETCH(QString, refusal);
    QFETCH(QStringList, after);
    CompanyFixture f;
    const auto a = storeVoucher(15, tavixTDateTime(2024, 5, 3, 9, 0, 0), "fifteen", {{1210, 15.0, ""}, {4100, -15.0, ""}});
    const auto b = storeVoucher(16, tavixTDateTime(2024, 5, 4, 9, 30, 0), "sixteen", {{1210, 16.0, ""}, {4100, -16.0, ""}});
    db.commit();
    for (const QString& p : pictures) {
        // A trailing slash asks for a folder. It is created first, since writePicture makes only
        // the images folder, and gets a file so that it is not empty.
        if (p.endsWith(u'/')) {
            QDir().mkpath(dataFolderPath(QStringLiteral("images/") + p));
            writePicture(p + QStringLiteral("inside"), "x");
        } else {
            writePicture(p.section(u' ', 0, 0), p.section(u' ', 1).toUtf8());
        }
    }
    const QStringList before = ledgerRows();

    {
        // The result lives through the commit or rollback and ends with this block, so the folder
        // is read only after everything tied to it is over.
        VoucherPosting::Exchange done = VoucherPosting::exchange(a, b);
        QCOMPARE(done.refusal, refusal.isEmpty() ? VoucherPosting::ExchangeRefusal::None
                                                 : VoucherPosting::ExchangeRefusal::Picture);
        QCOMPARE(done.detail.isEmpty(), refusal.isEmpty());
        if (committed) {
            // The trade is committed before any file is renamed, so a failed commit cannot leave
            // pictures under the wrong numbers. The second commit keeps what finishPictureMoves
            // changed in the database.
            db.commit();
            QVERIFY(VoucherPosting::finishPictureMoves());
            db.commit();
        } else {
            db.rollback();
        }
    }
    QCOMPARE(picturesFolder(), after);
    dbStatement recorded(QStringLiteral("SELECT count(*) FROM PictureMove"));
    QVERIFY(recorded.next());
    QCOMPARE(recorded.integer(0), 0); // nothing left for the next opening
    db.rollback();
    if (!refusal.isEmpty() || !committed) {
        QCOMPARE(ledgerRows(), before);
        return;
    }
    // The names follow the vouchers' remarks and not their present numbers: "fifteen" is now found
    // under 16.
    const StoredVoucher fifteen = storedVoucher(16), sixteen = storedVoucher(15);
    QCOMPARE(fifteen.header.remark, QStringLiteral("fifteen"));
    // The number, date and time come from the other voucher, while remark and lines stay:
    // "fifteen" now has 4 May 9:30 but still its amount of 15.
    QCOMPARE(fifteen.header.transDate.asDateTime(), QDateTime(QDate(2024, 5, 4), QTime(9, 30)));
    QCOMPARE(fifteen.lines.size(), 2);
    QCOMPARE(std::get<2>(fifteen.lines[0]), 15.0);
    QCOMPARE(sixteen.header.remark, QStringLiteral("sixteen"));
    QCOMPARE(sixteen.header.transDate.asDateTime(), QDateTime(QDate(2024, 5, 3), QTime(9, 0)));
}

void VoucherPostingTest::exchangeRefusals()
{
    CompanyFixture f;
    storeClosing(tavixTDateTime(2023, 12, 31, 23, 59, 0));
    const auto closed = storeVoucher(1, tavixTDateTime(2023, 12, 31, 23, 59, 0), "c", {{1210, 1.0, ""}, {4100, -1.0, ""}});
    const auto open = storeVoucher(2, tavixTDateTime(2024, 1, 1, 0, 0, 0), "o", {{1210, 2.0, ""}, {4100, -2.0, ""}});
    db.commit();
    writePicture(QStringLiteral("1.jpg"), "one");
    const QStringList before = ledgerRows();
    using R = VoucherPosting::ExchangeRefusal;
    // The closed voucher is tried in both places, since either one being closed must stop the
    // exchange.
    QCOMPARE(VoucherPosting::exchange(closed, open).refusal, R::Closed);
    QCOMPARE(VoucherPosting::exchange(open, closed).refusal, R::Closed);
    QCOMPARE(VoucherPosting::exchange(open, dbReference<GeneralLedger>(oid_t(9999))).refusal, R::Missing);
    // Exchanging a voucher with itself is no refusal, but it changes nothing, as the next two
    // checks confirm.
    QCOMPARE(VoucherPosting::exchange(open, open).refusal, R::None);
    QCOMPARE(ledgerRows(), before);
    QCOMPARE(picturesFolder(), QStringList{"1.jpg one"});
}

// The account's lines after the latest closing go to a leaf account, in one savepoint; the closed
// ones stay. A target that is no leaf, or the account itself, moves nothing.
void VoucherPostingTest::moveOpenLines()
{
    CompanyFixture f;
    // Voucher 1 lies exactly on this closing and counts as closed; voucher 2, one minute later, is
    // open. That leaves three open lines on 1210: one in voucher 2 and two in voucher 3.
    storeClosing(tavixTDateTime(2024, 3, 31, 23, 59, 0));
    storeVoucher(1, tavixTDateTime(2024, 3, 31, 23, 59, 0), "at the closing", {{1210, 10.0, ""}, {4100, -10.0, ""}});
    storeVoucher(2, tavixTDateTime(2024, 4, 1, 0, 0, 0), "the next instant", {{1210, 20.0, ""}, {4100, -20.0, ""}});
    storeVoucher(3, tavixTDateTime(2024, 5, 2, 9, 30, 0), "later", {{1210, 30.0, ""}, {1210, 1.0, ""}, {4100, -31.0, ""}});
    db.commit();
    const auto cash = accountByCode(1210), bank = accountByCode(1221);
    QCOMPARE(VoucherPosting::openLinesOf(cash).size(), size_t(3));
    QCOMPARE(VoucherPosting::openLinesOf(accountByCode(1240)).size(), size_t(0));

    const QStringList before = ledgerRows();
    QCOMPARE(VoucherPosting::moveOpenLines(cash, accountByCode(1200)), 0); // no leaf
    QCOMPARE(VoucherPosting::moveOpenLines(cash, cash), 0);
    QCOMPARE(ledgerRows(), before);

    // The result counts moved lines, not vouchers.
    QCOMPARE(VoucherPosting::moveOpenLines(cash, bank), 3);
    db.commit();
    // The codes in stored order, which shows that a moved line keeps its place and that the 4100
    // lines are untouched.
    const auto codes = [](int number) {
        QList<int> out;
        for (const auto& line : storedVoucher(number).lines) out << std::get<0>(line);
        return out;
    };
    QCOMPARE(codes(1), (QList<int>{1210, 4100}));
    QCOMPARE(codes(2), (QList<int>{1221, 4100}));
    QCOMPARE(codes(3), (QList<int>{1221, 1221, 4100}));
    QVERIFY(VoucherPosting::openLinesOf(cash).empty());
}

void VoucherPostingTest::emptyLedgerRunByRun()
{
    // More vouchers than one statement removes, so the runs after the first are seen too.
    CompanyFixture f;
    storeClosing(tavixTDateTime(2023, 12, 31, 23, 59, 0));
    for (int id = 1; id <= 2001; ++id)
        storeVoucher(id, tavixTDateTime(2023 + id % 2, 12 - id % 12, 1 + id % 28, 9, 0, 0),
                     {{1210, id * 0.01}, {4100, -id * 0.01}});
    db.commit();
    QList<QPair<int, int>> told;
    QCOMPARE(VoucherPosting::emptyLedger([&told](int done, int count) { told.append({done, count}); }), 2001);
    // The callback is told 0 before the first run and the total so far after each one: two runs of
    // 1000, then one for the last voucher.
    QCOMPARE(told, (QList<QPair<int, int>>{{0, 2001}, {1000, 2001}, {2000, 2001}, {2001, 2001}}));
    QCOMPARE(voucherCount(), 0);
    // Counts cannot be negative, so a sum of 0 proves both tables empty.
    dbStatement left(QStringLiteral("SELECT (SELECT count(*) FROM Voucher) + (SELECT count(*) FROM LedgerDayTotal5)"));
    QVERIFY(left.next());
    QCOMPARE(left.integer(0), 0);
    // The day totals must also still count as up to date after the emptying, not merely be empty.
    QVERIFY(ledgerTotals::current(db));
}

QTEST_MAIN(VoucherPostingTest)
#include "tst_VoucherPosting.moc"
