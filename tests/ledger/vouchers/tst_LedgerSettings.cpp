// The ledger settings panel on its own: the decimal-places check, storing, a number that is no
// integer, and the opening-balance voucher through the real voucher form.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include <limits>

#include "DialogDriver.h"
#include "CompanyFixture.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/VoucherRules.h"
#include "core/Amounts.h"
#include "shell/Services.h"
#include "RecordBuilders.h"
#include "shell/DateField.h"
#include "ledger/vouchers/LedgerSettings.h"
#include "ledger/vouchers/LedgerSettingsPanel.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/VoucherSaver.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"

using namespace lumora;

namespace {
// Saves a two-line voucher through VoucherSaver: a debit on 1210 and a credit on 4100. A negative
// credit, the default, means the same as the debit. Three decimals are written so that an amount
// such as 100.004 reaches the saver as typed. The empty first row stands where the form's grid has
// its heading.
void storeVoucher(int id, double amount, double credit = -1)
{
    VoucherDraft d;
    d.idText = QString::number(id);
    d.date = QDate(2024, 1, 5);
    d.timeText = QStringLiteral("10:00");
    d.rows = {VoucherRow{}, VoucherRow{"1210", "", "", QString::number(amount, 'f', 3), ""},
              VoucherRow{"4100", "", "", "", QString::number(credit < 0 ? amount : credit, 'f', 3)}};
    // QVERIFY returns from this helper only: a refused save marks the test as failed, but the
    // calling test runs on.
    QVERIFY(VoucherSaver::save(d).stored);
}
} // namespace

// QtTest runs the slots in the order declared here, in one process, so a global changed by one
// test is seen by the next.
class LedgerSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decimalsRule();
    void storeAndRefusals();
    void openingBalances();
    void proposedNumber();
};

// From the given number on, the first number no voucher carries; the last one with a successor at most.
void LedgerSettingsTest::proposedNumber()
{
    CompanyFixture f;
    for (int id : {5, 6, 8, std::numeric_limits<int>::max() - 1}) storeVoucher(id, 1);
    // With 5, 6 and 8 taken, 5 steps over 6 to 7, and 8 gives 9. The largest integer less one is
    // taken too, yet comes back unchanged, because the number after it would have no successor.
    const QList<std::pair<int, int>> cases = {{1, 1}, {5, 7}, {7, 7}, {8, 9}, {std::numeric_limits<int>::max() - 1,
                                                                               std::numeric_limits<int>::max() - 1}};
    for (const auto& [from, proposed] : cases) QCOMPARE(LedgerSettings::proposedNumber(from), proposed);
}

void LedgerSettingsTest::decimalsRule()
{
    struct Case {
        double value;
        int decimals;
        bool fits;
    };
    // The cases pin the tolerance: 100.004 fits 0 decimals, while 0.01 does not, and -655.19
    // misses one decimal by just 0.01. 0.29 and 0.1 + 0.2 have no exact binary form, so a check by
    // truncation or plain equality would fail on them.
    const QList<Case> cases = {{12.30, 1, true},   {12.35, 1, false},   {-12.35, 1, false}, {100.50, 0, false},
                               {100.004, 0, true}, {2.3, 1, true},      {-7, 0, true},      {0.01, 0, false},
                               {0.29, 2, true},    {-655.19, 1, false}, {-12.3, 1, true},   {0.1 + 0.2, 1, true}};
    for (const Case& c : cases)
        QVERIFY2(LedgerSettings::fitsDecimals(c.value, c.decimals) == c.fits, qPrintable(QString::number(c.value)));
}

void LedgerSettingsTest::storeAndRefusals()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 1, 10), QTime(9, 0)), .scriptedDialogs = true});
    // 12.30 fits one decimal and 12.35 does not, so the refusal below has to name voucher 5 and
    // pass over voucher 4.
    storeVoucher(4, 12.30);
    storeVoucher(5, 12.35);
    db.commit();

    LedgerSettingsPanel panel(nullptr);
    panel.LoadSettings();
    QCOMPARE(panel.generalLedger->text(), QStringLiteral("6"));
    QCOMPARE(panel.dec_len->currentIndex(), 2);
    QVERIFY(panel.initButton->isHidden()); // vouchers exist

    // Fewer decimals than voucher 5 needs: the message, nothing stored, the screen may close.
    panel.generalLedger->setText(QStringLiteral("50"));
    // The index is the number of decimals. The voucher number was changed to 50 as well, to show
    // that a refusal drops the whole store and not just this field.
    panel.dec_len->setCurrentIndex(1);
    QVERIFY(panel.FormClose());
    QCOMPARE(f.dialogs.texts().last(), QStringLiteral("傳票編號'5' 有金額 '12.35' 資料, 不能更改金額小數位為 '1'"));
    QCOMPARE(ledgerSettings().generalLedger, 6);
    QCOMPARE(ledgerSettings().dec_len, int1(2));

    // A number field that is no integer keeps the screen open and stores nothing.
    panel.dec_len->setCurrentIndex(2);
    // Two decimals suit 12.35 again, so only the bad integer can refuse this close.
    panel.listCount->setText(QStringLiteral("12x"));
    QVERIFY(!panel.FormClose());
    QCOMPARE(f.dialogs.texts().last(), QStringLiteral("必須輸入整數: 12x"));
    QCOMPARE(ledgerSettings().generalLedger, 6);

    // A start date that does not exist keeps the screen open and stores nothing.
    panel.listCount->setText(QStringLiteral("200"));
    panel.beginDate->setText(QStringLiteral("2024/02/30"));
    QVERIFY(!panel.FormClose());
    QCOMPARE(f.dialogs.texts().last(), panel.beginDate->invalidMessage());
    QCOMPARE(ledgerSettings().generalLedger, 6);

    // Stored and committed; the start date at 00:00; the decimal places follow.
    panel.day->setText(QStringLiteral("30"));
    panel.orderMethod->setCurrentIndex(0);
    panel.showTime->setChecked(false);
    panel.beginDate->setDate(QDate(2024, 4, 1));
    QVERIFY(panel.FormClose());
    // Drops whatever was not committed, so the values read next prove that FormClose committed
    // them.
    db.rollback();
    const AccValue s = ledgerSettings();
    // The 50 typed before the first refusal was never typed again: refused closes leave the fields
    // as they were.
    QCOMPARE(s.generalLedger, 50);
    QCOMPARE(s.listCount, 200);
    QCOMPARE(s.day, 30);
    QCOMPARE(s.orderMethod, int1(0));
    QVERIFY(!s.showTime);
    QCOMPARE(s.beginDate.asDateTime(), QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    QVERIFY(s.purchaseTax.isNull());

    // Lowering to 0 decimals with whole amounts and a debit of 100.004 passes.
    {
        // Voucher 5 with its 12.35 has to go first, or it would block 0 decimals as it blocked 1.
        dbCursor<GeneralLedger> c(dbCursorForUpdate);
        c.select();
        c.removeAllSelected();
    }
    // The sides differ by 0.004, and the save must still accept them.
    storeVoucher(7, 100.004, 100);
    panel.dec_len->setCurrentIndex(0);
    QVERIFY(panel.FormClose());
    QCOMPARE(ledgerSettings().dec_len, int1(0));
    QCOMPARE(decimalPlaces, 0);
    // The global outlives this test, so it is put back to 2 for the ones that follow.
    decimalPlaces = 2;
}

void LedgerSettingsTest::openingBalances()
{
    CompanyFixture f({.scriptedDialogs = true});
    LedgerSettingsPanel panel(nullptr);
    panel.LoadSettings();
    QVERIFY(!panel.initButton->isHidden());
    panel.beginDate->setDate(QDate(2023, 4, 1));
    panel.generalLedger->setText(QStringLiteral("100"));

    DialogDriver driver;
    // Queued before the click, because initButtonClick returns only after the form has closed.
    driver.next([&](QDialog* dlg) {
        auto* form = qobject_cast<TGeneralLedgerForm*>(dlg);
        QVERIFY(form);
        QCOMPARE(form->grid->rowCount(), 15);
        const QStringList codes = {"1111", "1112", "1210", "1221", "1222", "1230", "1240",
                                   "2110", "2210", "2220", "2230", "3100", "3210", "3220"};
        // Row 0 is the heading, so row r holds codes[r - 1]. The first seven accounts, 1111 to
        // 1240, get their zero as a debit, the other seven as a credit.
        for (int r = 1; r <= 14; ++r) {
            QCOMPARE(form->grid->cell(0, r), codes[r - 1]);
            QCOMPARE(form->grid->cell(2, r), QStringLiteral("開始值"));
            QCOMPARE(form->grid->cell(3, r), r <= 7 ? QStringLiteral("0") : QString());
            QCOMPARE(form->grid->cell(4, r), r <= 7 ? QString() : QStringLiteral("0"));
        }
        QCOMPARE(form->id->text(), QStringLiteral("100"));
        QCOMPARE(form->remark->text(), QStringLiteral("開始值設定"));
        // Row 3 is 1210 and row 12 is 3100. The comma in the typed amount must be understood: 5000
        // is expected in the books.
        form->grid->setCell(3, 3, QStringLiteral("5,000"));
        form->grid->setCell(4, 12, QStringLiteral("5,000"));
        DialogDriver::key(dlg, Qt::Key_F4);
        DialogDriver::key(dlg, Qt::Key_Escape);
    });
    panel.initButtonClick();
    QVERIFY(driver.ran);
    QVERIFY(!driver.stillOpen);
    // F4 has stored the voucher, so Escape closes the form without asking about unsaved work.
    QCOMPARE(f.dialogs.asked.size(), 0);
    const auto s = storedVoucher(100);
    QVERIFY(s.found);
    QCOMPARE(s.header.transDate.asDate(), QDate(2023, 4, 1));
    QCOMPARE(s.lines.size(), 2); // the zero lines are left out
    QCOMPARE(s.lines[0], std::make_tuple(1210, QStringLiteral("開始值"), 5000.0));
    // A credit is stored as a negative amount, so the two lines add up to zero.
    QCOMPARE(s.lines[1], std::make_tuple(3100, QStringLiteral("開始值"), -5000.0));
    QVERIFY(panel.initButton->isHidden());
    QCOMPARE(panel.generalLedger->text(), QStringLiteral("101"));
}

QTEST_MAIN(LedgerSettingsTest)
#include "tst_LedgerSettings.moc"
