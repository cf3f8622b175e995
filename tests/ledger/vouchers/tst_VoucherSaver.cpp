// Validation and saving of vouchers without widgets: every refusal with its message, balance at the
// ledger's decimal places, dropped zero lines, numbering, the days-back limit against an injected
// clock, changes, the savepoint and the picture file.

#include <QFile>
#include <QImage>
#include <QtTest>
#include <functional>

#include "CompanyFixture.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/VoucherRules.h"
#include "core/Amounts.h"
#include "shell/Services.h"
#include "RecordBuilders.h"
#include "ledger/vouchers/VoucherSaver.h"

using namespace lumora;

namespace {

// Puts voucher drafts through VoucherSaver::save and compares the returned result with what the
// database, the ledger's next number and the image folder hold afterwards. A test usually starts
// from one balanced two-line draft and alters just what it is about, so the outcome can be traced
// to that change. The save does not commit: tests that need a lasting state call db.commit()
// themselves, and some leave it out on purpose. Within a test the steps build on each other,
// through the next number, the closing, the day limit and the header returned by an earlier save,
// so their order matters.
VoucherRow line(const QString& code, const QString& debit, const QString& credit, const QString& desc = QString())
{
    return VoucherRow{code, QString(), desc, debit, credit};
}

// Voucher 10 on 2024-03-15 12:00: 1210 debit 100 / 4100 credit 100.
VoucherDraft baseDraft()
{
    VoucherDraft d;
    d.idText = QStringLiteral("10");
    d.date = QDate(2024, 3, 15);
    d.timeText = QStringLiteral("12:00");
    d.remark = QStringLiteral("進貨");
    // Row 0 is an empty placeholder, so the index of a row equals the line number in the messages:
    // a bad code in rows[2] is reported as 第2行.
    d.rows = {VoucherRow{}, line("1210", "100.00", ""), line("4100", "", "100.00")};
    // Rows 3 to 8 stay empty and are skipped by the save. The tests write to rows[3] up to rows[6]
    // directly and rely on this size.
    d.rows.resize(9);
    return d;
}

// One plain colour per picture: a red and a blue one give different files, so comparing bytes
// shows whether a picture was overwritten.
QImage picture(Qt::GlobalColor colour)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

} // namespace

class VoucherSaverTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusals();
    void storesLinesAndNumbers();
    void dayLimitsFollowTheClock();
    void changeOfAVoucher();
    void refusalKeepsEarlierSaves();
    void pictureFile();
};

// Runs a table of drafts with one defect each. No rollback stands between the cases, so anything a
// refused save left behind would show in the count and next number checked after it.
void VoucherSaverTest::refusals()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 0))});
    // Voucher 5 exists; the ledger was closed on 2023-12-31 at 23:59.
    {
        // Gives the "number in use" case its number 5 and moves the next number to 6, the value
        // compared after each refusal.
        VoucherDraft existing = baseDraft();
        existing.idText = QStringLiteral("5");
        QVERIFY(VoucherSaver::save(existing).stored);
        storeClosing(tavixTDateTime(2023, 12, 31, 23, 59, 0));
        // Committed, so the cases start from a lasting state. What a refusal does to uncommitted
        // work is tested in refusalKeepsEarlierSaves.
        db.commit();
    }
    struct Case {
        const char* name;
        std::function<void(VoucherDraft&)> change;
        QString message; // empty: the silent refusal
    };
    // Balance is checked before the single lines, and an amount that cannot be used adds nothing
    // to the totals. 300000000000000 as the debit of row 1 therefore leaves 0 against 100,
    // unbalanced, while 1e15 on the extra row 3 leaves 100 against 100 and gets as far as the
    // message for that line. Among the numbers, 4294967306 is 2^32 + 10: cut to 32 bits it would
    // pass as the free number 10.
    const QList<Case> cases = {
        {"row 1 without code", [](VoucherDraft& d) { d.rows[1][colCode].clear(); }, QString()},
        {"off by 0.01", [](VoucherDraft& d) { d.rows[2][colCredit] = "99.99"; }, "借貸未平."},
        {"one side past the limit counts nowhere: unbalanced",
         [](VoucherDraft& d) { d.rows[1][colDebit] = "300000000000000"; }, "借貸未平."},
        {"number not numeric", [](VoucherDraft& d) { d.idText = "A12"; }, "總帳編號必須是數值."},
        {"number hex", [](VoucherDraft& d) { d.idText = "0x10"; }, "總帳編號必須是數值."},
        {"number beyond 32 bits", [](VoucherDraft& d) { d.idText = "4294967306"; }, "總帳編號必須是數值."},
        {"number without successor", [](VoucherDraft& d) { d.idText = "2147483647"; }, "總帳編號必須是數值."},
        {"number in use", [](VoucherDraft& d) { d.idText = "5"; }, "總帳編號已存在."},
        {"time without leading zero", [](VoucherDraft& d) { d.timeText = "9:30"; }, "時間格式錯誤."},
        {"time 24:00", [](VoucherDraft& d) { d.timeText = "24:00"; }, "時間格式錯誤."},
        {"closing day 23:59",
         [](VoucherDraft& d) {
             // The whole closing day is closed. A time of 23:59 is stored as 23:59:59.999, later
             // than the closing at 23:59:00, and is still refused.
             d.date = QDate(2023, 12, 31);
             d.timeText = "23:59";
         },
         "傳票日期不能在結帳之前."},
        {"before the closing", [](VoucherDraft& d) { d.date = QDate(2023, 6, 1); }, "傳票日期不能在結帳之前."},
        {"code not numeric", [](VoucherDraft& d) { d.rows[2][colCode] = "41x"; }, "第2行帳戶編號錯誤."},
        {"parent account", [](VoucherDraft& d) { d.rows[1][colCode] = "1200"; }, "找不到第1行帳戶編號1200."},
        {"unknown account after a gap",
         [](VoucherDraft& d) {
             // The pair adds 1 to both sides, 101 against 101, so the draft stays balanced and the
             // unknown account is what refuses it. The empty row 3 still counts in the line
             // number.
             d.rows[4] = line("9999", "1", "");
             d.rows[5] = line("1210", "", "1");
         },
         "找不到第4行帳戶編號9999."},
        {"both sides", [](VoucherDraft& d) { d.rows[3] = line("1210", "x", "1"); }, "第3行不能同時填寫借貸數值."},
        {"no side", [](VoucherDraft& d) { d.rows[3] = line("1210", "", ""); }, "第3行必須填寫借貸數值."},
        {"amount with +", [](VoucherDraft& d) { d.rows[3] = line("1210", "5+5", ""); }, "第3行金額必須是數值: 5+5"},
        {"credit no number", [](VoucherDraft& d) { d.rows[3] = line("1210", "", "1.2.3"); },
         "第3行金額必須是數值: 1.2.3"},
        {"debit past the limit", [](VoucherDraft& d) { d.rows[3] = line("1210", "1e15", ""); },
         "第3行金額超出上限 999,999,999,999.99: 1e15"},
        {"credit past the limit after rounding",
         [](VoucherDraft& d) { d.rows[3] = line("1210", "", "999,999,999,999.995"); },
         "第3行金額超出上限 999,999,999,999.99: 999,999,999,999.995"},
        {"zero debit beside a credit that is no number", [](VoucherDraft& d) { d.rows[3] = line("1210", "0", "x"); },
         "第3行不能同時填寫借貸數值."},
        {"all zero",
         [](VoucherDraft& d) {
             // 0 against 0 balances and both rows have one side filled, so the draft passes those
             // checks and fails only for having no amount at all.
             d.rows[1][colDebit] = "0";
             d.rows[2][colCredit] = "0.00";
         },
         "所有行數的借貸數值不可相等於 0."},
    };
    for (const Case& c : cases) {
        VoucherDraft d = baseDraft();
        c.change(d);
        const VoucherSaveResult r = VoucherSaver::save(d);
        // The case name is printed here because a failure inside the loop would otherwise not tell
        // which draft caused it.
        QVERIFY2(!r.stored, c.name);
        QCOMPARE(VoucherPosting::message(r.refusal), c.message);
        QCOMPARE(voucherCount(), 1);
        QCOMPARE(ledgerSettings().generalLedger, 6);
    }
    // The day after the closing at 00:00 is open again.
    VoucherDraft open = baseDraft();
    open.date = QDate(2024, 1, 1);
    open.timeText = QStringLiteral("00:00");
    QVERIFY(VoucherSaver::save(open).stored);
    // A message table in between is asked with the key and the default text.
    VoucherRefusal r;
    r.key = QStringLiteral("9");
    r.days = 30;
    QCOMPARE(VoucherPosting::message(r, [](const QString& k, const QString& def) { return k + "|" + def; }),
             QStringLiteral("9|[科目表設定], 傳票日期不能在30天前."));
}

// A stored value is debit minus credit: positive reads as a debit, negative as a credit.
void VoucherSaverTest::storesLinesAndNumbers()
{
    CompanyFixture f;
    // 100.003 is 100.00 at two decimals: it balances and is stored rounded; a zero line and a line
    // after a gap.
    VoucherDraft d = baseDraft();
    // The text is read as a number, so "007" becomes voucher 7 and the next number 8.
    d.idText = QStringLiteral("007");
    d.rows[1] = line("1210", "100.003", "", "現金");
    d.rows[3] = line("6100", "0", "");
    // With the credit 35 ignored, the debits are 100 + 0 - 20 = 80 and the credits 100 - 20 = 80,
    // so the draft balances.
    d.rows[5] = line("1221", "-20", "35"); // the totals keep the non-zero debit only
    d.rows[6] = line("2110", "", "-20");
    d.timeText = QStringLiteral("23:59");
    VoucherSaveResult r = VoucherSaver::save(d);
    QVERIFY(r.stored);
    QCOMPARE(r.number, 7);
    auto s = storedVoucher(7);
    QVERIFY(s.found);
    QCOMPARE(s.header.type, int1(0));
    QCOMPARE(s.header.remark, QStringLiteral("進貨"));
    // 23:59 is stored as the last millisecond of that minute, not as 23:59:00.
    QCOMPARE(s.header.transDate.asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59, 999)));
    // Five rows are filled and four stored: the zero line is dropped and the others keep their
    // order.
    QCOMPARE(s.lines.size(), 4);
    QCOMPARE(s.lines[0], std::make_tuple(1210, QStringLiteral("現金"), 100.0));
    QCOMPARE(s.lines[1], std::make_tuple(4100, QString(), -100.0));
    QCOMPARE(s.lines[2], std::make_tuple(1221, QString(), -20.0)); // a negative debit reads as a credit
    QCOMPARE(s.lines[3], std::make_tuple(2110, QString(), 20.0));
    QCOMPARE(ledgerSettings().generalLedger, 8);

    // A number below the next number is stored and leaves it.
    d = baseDraft();
    d.idText = QStringLiteral("3");
    QVERIFY(VoucherSaver::save(d).stored);
    QCOMPARE(ledgerSettings().generalLedger, 8);
}

// The limits go by calendar day, not by the clock's 08:30. Today is open until 23:59, and 30 days
// before 2024-03-15 is 2024-02-14, where 00:00 is refused and 00:01 accepted.
void VoucherSaverTest::dayLimitsFollowTheClock()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(8, 30))});
    setDayLimit(30);
    struct Case {
        QDate date;
        const char* time;
        QString message;
    };
    const QList<Case> cases = {
        {QDate(2024, 3, 15), "23:59", QString()},
        {QDate(2024, 3, 16), "00:00", "[科目表設定], 傳票日期不能在今天之後."},
        {QDate(2024, 2, 14), "00:00", "[科目表設定], 傳票日期不能在30天前."},
        {QDate(2024, 2, 14), "00:01", QString()},
    };
    int number = 100;
    for (const Case& c : cases) {
        VoucherDraft d = baseDraft();
        // Accepted cases stay stored, so each case takes a new number, 101 to 104; a repeated one
        // could be refused as in use.
        d.idText = QString::number(++number);
        d.date = c.date;
        d.timeText = QString::fromLatin1(c.time);
        const VoucherSaveResult r = VoucherSaver::save(d);
        // Here an empty message means the voucher was stored, unlike the table in refusals, where
        // it is a refusal without text.
        QCOMPARE(r.stored, c.message.isEmpty());
        QCOMPARE(VoucherPosting::message(r.refusal), c.message);
    }
    // No limit with 0 days.
    setDayLimit(0);
    // A limit of 0 also lifts the ban on future dates: 2030 is far beyond the clock's 2024-03-15.
    VoucherDraft d = baseDraft();
    d.idText = QStringLiteral("200");
    d.date = QDate(2030, 1, 1);
    QVERIFY(VoucherSaver::save(d).stored);
}

// A change stores a new header and removes the old one, so each later change has to name the
// header returned by the last successful save.
void VoucherSaverTest::changeOfAVoucher()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(8, 30))});
    VoucherDraft a = baseDraft();
    a.idText = QStringLiteral("1");
    VoucherSaveResult first = VoucherSaver::save(a);
    QVERIFY(first.stored);
    a.idText = QStringLiteral("2");
    QVERIFY(VoucherSaver::save(a).stored);
    db.commit();

    // Keeping its number passes; the change is not held to the days-back limit.
    setDayLimit(5);
    VoucherDraft change = baseDraft();
    change.idText = QStringLiteral("1");
    change.date = QDate(2023, 1, 1);
    change.rows[1][colDebit] = QStringLiteral("70");
    change.rows[2][colCredit] = QStringLiteral("70");
    // This makes the save a change. Without it number 1 would be refused as already in use.
    change.editedVoucher = first.header;
    VoucherSaveResult changed = VoucherSaver::save(change);
    QVERIFY(changed.stored);
    QVERIFY(changed.header != first.header);
    QCOMPARE(std::get<2>(storedVoucher(1).lines[0]), 70.0);
    QCOMPARE(ledgerSettings().generalLedger, 3);
    QVERIFY(!db.isLive(first.header));

    // To another voucher's number: refused, and the voucher being changed stays as it was.
    change.editedVoucher = changed.header;
    change.idText = QStringLiteral("2");
    change.rows[1][colDebit] = QStringLiteral("90");
    change.rows[2][colCredit] = QStringLiteral("90");
    VoucherSaveResult refused = VoucherSaver::save(change);
    QCOMPARE(refused.refusal.key, QStringLiteral("3"));
    QVERIFY(db.isLive(changed.header));
    QCOMPARE(std::get<2>(storedVoucher(1).lines[0]), 70.0);

    // A voucher posted by a party document, or one in a closed period, is refused by the save itself.
    {
        // The type is set directly in the record, and any draft that names this header is then
        // refused. It goes back to 0 below so that the next refusal can come from the closing
        // alone.
        dbCursor<GeneralLedger> c(dbCursorForUpdate);
        c.at(changed.header);
        c->type = 3;
        c.update();
    }
    change.idText = QStringLiteral("1");
    QCOMPARE(VoucherSaver::save(change).refusal.key, QStringLiteral("EDIT_ERROR"));
    {
        dbCursor<GeneralLedger> c(dbCursorForUpdate);
        c.at(changed.header);
        c->type = 0;
        c.update();
    }
    storeClosing(tavixTDateTime(2023, 1, 1, 12, 0, 0));
    // The new date is open. The refusal comes from the stored voucher, dated 2023-01-01, the day
    // of the closing.
    change.date = QDate(2024, 1, 1);
    QCOMPARE(VoucherSaver::save(change).refusal.key, QStringLiteral("4"));
    QVERIFY(db.isLive(changed.header));
}

// A refused save undoes its own work only. If it rolled back the whole transaction, the
// uncommitted voucher 10 and the next number 11 would be lost with it.
void VoucherSaverTest::refusalKeepsEarlierSaves()
{
    CompanyFixture f;
    VoucherDraft a = baseDraft();
    QVERIFY(VoucherSaver::save(a).stored); // not committed
    VoucherDraft b = baseDraft();
    b.idText = QStringLiteral("11");
    b.rows[1][colCode] = QStringLiteral("9999");
    QVERIFY(!VoucherSaver::save(b).stored);
    QVERIFY(storedVoucher(10).found);
    QCOMPARE(ledgerSettings().generalLedger, 11);
    db.commit();
    QCOMPARE(voucherCount(), 1);
}

void VoucherSaverTest::pictureFile()
{
    CompanyFixture f;
    QVERIFY(!QDir(dataFolderPath("images")).exists());
    VoucherDraft d = baseDraft();
    // The file is named after the parsed number, so " 012" gives 12.jpg.
    d.idText = QStringLiteral(" 012");
    d.picture = picture(Qt::red);
    QVERIFY(VoucherSaver::save(d).stored);
    const QString path = VoucherPosting::picturePath(12);
    QVERIFY(path.endsWith("/db/images/12.jpg"));
    QVERIFY(QFile::exists(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // A refused change (unbalanced lines come first; here a bad line) leaves the picture untouched.
    VoucherDraft bad = baseDraft();
    bad.idText = QStringLiteral("12");
    bad.editedVoucher = VoucherSaveResult{}.header;
    bad.rows[2][colCode] = QStringLiteral("1200");
    bad.picture = picture(Qt::blue);
    {
        dbCursor<GeneralLedger> c;
        dbQuery q;
        q = "id=", int4(12);
        QVERIFY(c.select(q) == 1);
        // The first save's result was not kept, so the header to change is looked up by its
        // number.
        bad.editedVoucher = c.currentId();
    }
    QVERIFY(!VoucherSaver::save(bad).stored);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    // Nothing else may remain in the folder, such as a half-finished file from the refused change.
    QCOMPARE(QDir(dataFolderPath("images")).entryList(QDir::Files), QStringList{"12.jpg"});

    // The change saved without a picture removes the file once the change is committed.
    bad.rows[2][colCode] = QStringLiteral("4100");
    bad.picture = QImage();
    QVERIFY(VoucherSaver::save(bad).stored);
    // Until the commit the picture has to stay, because a rollback would bring back the voucher it
    // belongs to.
    QVERIFY(QFile::exists(path));
    db.commit();
    QVERIFY(VoucherPosting::finishPictureMoves());
    QVERIFY(!QFile::exists(path));
}

// Runs without a GUI application; QImage does not need one.
QTEST_GUILESS_MAIN(VoucherSaverTest)
#include "tst_VoucherSaver.moc"
