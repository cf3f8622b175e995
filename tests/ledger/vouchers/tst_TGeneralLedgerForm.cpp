// The voucher form on the real widgets: a two-line voucher typed with keys from the main window's
// F3 opener and saved with F4, saves one after another without a commit, a change, the picture
// panel, typed work that Esc or the close box never drops unasked, every key typed after a click on a
// cell or Enter counted at a person's pace and at full speed, and F4 on a remark alone refused in words;
// entry with the mouse: offered values clicked and typed over, a click closing a menu, a date typed after a click.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "DialogDriver.h"
#include "DrawnTexts.h"
#include "GridEditor.h"
#include "CompanyFixture.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/VoucherRules.h"
#include "core/Amounts.h"
#include "shell/Services.h"
#include "RecordBuilders.h"
#include "shell/DateField.h"
#include "ledger/accounts/AccountTabs.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/VoucherSaver.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/ScreenFactory.h"
#include "app/TMainForm.h"
#include "TestMainWindow.h"
#include "YesNoAnswer.h"

using namespace lumora;

class GeneralLedgerFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainWindowF3();
    void typedVoucherSavedWithF4();
    void savesOneAfterAnotherAndChange();
    void proposedNumbersSkipNumbersOnFile();
    void picturePanelAndColumnWidths();
    void actionsServedElsewhereAreDisabledUntilServed();
    void clickOnTheNameColumn();
    void changeShowsItsPicture();
    void typedCodeTakenOrRefused_data();
    void typedCodeTakenOrRefused();
    void typedDates_data();
    void typedDates();
    void largestAmountNeverShownCut();
    void totalsWholeWhenNarrowed_data();
    void totalsWholeWhenNarrowed();
    void typedWorkAskedBeforeClosing_data();
    void typedWorkAskedBeforeClosing();
    void changeAskedOnlyWhenChanged_data();
    void changeAskedOnlyWhenChanged();
    void enterOnTheQuestionSaves_data();
    void enterOnTheQuestionSaves();
    void failedCommitKeepsTheTypedVoucher();
    void everyTypedKeyCounts_data();
    void everyTypedKeyCounts();
    void offeredValueClickedAndTyped_data();
    void offeredValueClickedAndTyped();
    void descriptionOfferedAfterACodeClickedAway_data();
    void descriptionOfferedAfterACodeClickedAway();
    void clickClosingAMenuTakesTheKeys_data();
    void clickClosingAMenuTakesTheKeys();
    void dateTypedAfterAClick_data();
    void dateTypedAfterAClick();
};

namespace {

// Types into the current cell as a person does (over what the cell holds) and presses Enter.
void typeCell(TGeneralLedgerForm* form, const QString& text)
{
    if (QLineEdit* editor = cellEditor(form->grid)) editor->selectAll();
    if (!text.isEmpty()) QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// From line 1's debit on: 10, then line 2 on the cash account 1210 with the credit that balances offered and
// taken, and Enter on line 3's empty code.
void typeDebitAndCashLine(TGeneralLedgerForm* form)
{
    typeCell(form, QStringLiteral("10"));   // -> line 2
    typeCell(form, QStringLiteral("1210")); // -> description
    typeCell(form, QString());              // -> debit
    typeCell(form, QString());              // the credit that balances
    typeCell(form, QString());
}

// Voucher 1 as typed into F3's form at 2024-03-15 09:05: the remark, as every line's description too,
// and two lines of the amount, the debit first.
void checkTypedVoucher(const QString& remark, int debitCode, int creditCode, double amount)
{
    const auto s = storedVoucher(1);
    QVERIFY(s.found);
    QCOMPARE(s.header.remark, remark);
    QCOMPARE(s.header.transDate.asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(9, 5)));
    QCOMPARE(s.lines.size(), 2);
    QCOMPARE(s.lines[0], std::make_tuple(debitCode, remark, amount));
    QCOMPARE(s.lines[1], std::make_tuple(creditCode, remark, -amount));
}

// F3's form for voucher 1 holding two balanced lines of 10, shown and active.
bool showBalanced(TGeneralLedgerForm& form)
{
    form.FillAccountTabs();
    form.id->setText(QStringLiteral("1"));
    form.setGridRows({VoucherRow{}, VoucherRow{"1210", "", "x", "10", ""}, VoucherRow{"4100", "", "x", "", "10"}});
    form.show();
    QApplication::setActiveWindow(&form);
    return QTest::qWaitForWindowActive(&form);
}

// F3's form for voucher 1, shown and active, the remark typed and Enter pressed: line 1's code cell open.
bool showAndEnterRemark(TGeneralLedgerForm& form, const QString& remark)
{
    form.FillAccountTabs();
    form.id->setText(QStringLiteral("1"));
    form.show();
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form)) return false;
    form.remark->setFocus();
    QTest::keyClicks(form.remark, remark);
    QTest::keyClick(form.remark, Qt::Key_Return);
    return cellEditor(form.grid) && form.grid->currentIndex() == form.grid->model()->index(1, colCode);
}

// Closes the form by Esc or by its close box.
void closeForm(QDialog* dlg, bool closeBox)
{
    if (closeBox)
        dlg->close();
    else
        DialogDriver::key(dlg, Qt::Key_Escape);
}

} // namespace

void GeneralLedgerFormTest::typedDates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored"); // invalid: refused, nothing stored
    QTest::newRow("as shown") << "2026/11/02" << QDate(2026, 11, 2);
    QTest::newRow("single digits") << "2026/1/2" << QDate(2026, 1, 2);
    QTest::newRow("digits only") << "20261102" << QDate(2026, 11, 2);
    QTest::newRow("month 13") << "2026/13/45" << QDate();
    QTest::newRow("30 February") << "2026/02/30" << QDate();
    QTest::newRow("29 February, common year") << "2025/02/29" << QDate();
}

// The date typed into the voucher form is the date stored, or it is refused with the form's
// message and nothing is stored.
void GeneralLedgerFormTest::typedDates()
{
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    CompanyFixture f({.now = QDateTime(QDate(2026, 12, 12), QTime(9, 5)), .scriptedDialogs = true});
    TGeneralLedgerForm form;
    QVERIFY(showBalanced(form));
    form.transDate->setFocus();
    form.transDate->selectAll();
    QTest::keyClick(form.transDate, Qt::Key_Backspace);
    QTest::keyClicks(form.transDate, typed);
    QTest::keyClick(form.transDate, Qt::Key_Return); // on to the time
    QCoreApplication::processEvents();
    const QString dateMessage = form.transDate->invalidMessage();
    QVERIFY(dateMessage.startsWith(QStringLiteral("日期格式錯誤")));
    if (stored.isValid()) {
        QCOMPARE(form.focusWidget(), form.transTime);
        QTest::keyClick(&form, Qt::Key_F4);
        QCOMPARE(f.dialogs.asked.size(), 0);
        db.rollback();
        const auto s = storedVoucher(1);
        QVERIFY(s.found);
        QCOMPARE(s.header.transDate.asDateTime(), QDateTime(stored, QTime(9, 5)));
    } else {
        QCOMPARE(f.dialogs.texts(), QStringList{dateMessage});
        QCOMPARE(form.focusWidget(), form.transDate);
        // Saved anyway: refused again, the typed text stays, nothing stored.
        QTest::keyClick(&form, Qt::Key_F4);
        QCOMPARE(f.dialogs.texts(), (QStringList{dateMessage, dateMessage}));
        QCOMPARE(form.transDate->text(), typed);
        QCOMPARE(form.focusWidget(), form.transDate);
        db.rollback();
        QCOMPARE(voucherCount(), 0);
    }
    form.reject();
}

void GeneralLedgerFormTest::typedCodeTakenOrRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("click");      // line 1's code left by a click on its debit, else by Enter
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::addColumn<int>("account");     // the account line 1 is stored on (typed again after a refusal)
    for (const bool click : {false, true}) {
        const char* by = click ? "left by a click" : "Enter";
        QTest::addRow("a code, %s", by) << "6700" << click << "" << 6700;
        QTest::addRow("a prefix: the first code it begins, %s", by) << "67" << click << "" << 6700;
        QTest::addRow("the next code in order, %s", by) << "6650" << click << "" << 6700;
        QTest::addRow("past its tab's last code, %s", by) << "13" << click << "帳戶編號 13 不存在." << 6100;
        QTest::addRow("no tab holds it, %s", by) << "9999" << click << "帳戶編號 9999 不存在." << 6100;
        QTest::addRow("no search key or name holds it, %s", by) << "x1" << click << "帳戶編號 x1 不存在." << 6100;
    }
}

// Line 1's code typed at a person's pace (150 ms a key) and left by Enter or by a click: a code, the first code
// it begins or the next one in order (the tabs follow it as it is typed) is taken; a code no tab holds, past
// its tab's codes, or a text no search key or name holds is refused in words, never filled from the row the
// tabs showed last (the other income and expense tabs after the name search): the code stays as typed with
// the cursor on it, F4 says the same and stores nothing; the code typed again is taken and F4 stores it.
void GeneralLedgerFormTest::typedCodeTakenOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, click);
    QFETCH(QString, refusal);
    QFETCH(int, account);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5)), .scriptedDialogs = true});
    TGeneralLedgerForm form;
    QVERIFY(showAndEnterRemark(form, QStringLiteral("Rent")));
    QVERIFY(typePaced(&form, typed, 0, 150));
    if (click)
        clickCell(form.grid, 1, colDebit);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (!refusal.isEmpty()) {
        QTRY_COMPARE(f.dialogs.texts(), QStringList{refusal});
        QCOMPARE((QStringList{form.grid->cell(colCode, 1), form.grid->cell(colName, 1)}), (QStringList{typed, ""}));
        QCOMPARE(form.grid->currentIndex(), form.grid->model()->index(1, colCode));
        QVERIFY(cellEditor(form.grid));
        QCOMPARE(cellEditor(form.grid)->text(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(f.dialogs.texts(), (QStringList{refusal, refusal}));
        QVERIFY(cellEditor(form.grid));
        db.rollback();
        QCOMPARE(voucherCount(), 0);
        cellEditor(form.grid)->selectAll();
        QVERIFY(typePaced(&form, QString::number(account), 0, 150));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(form.grid->cell(colCode, 1), QString::number(account));
    QCOMPARE(form.grid->cell(colName, 1), QString::fromUtf8(account == 6700 ? "管理費" : "租金"));
    if (form.grid->col() == colDesc) typeCell(&form, QString()); // -> debit
    QCOMPARE(form.grid->col(), int(colDebit));
    typeDebitAndCashLine(&form);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    db.rollback();
    QCOMPARE(f.dialogs.texts().size(), refusal.isEmpty() ? 0 : 2);
    checkTypedVoucher(QStringLiteral("Rent"), account, 1210, 10);
}

void GeneralLedgerFormTest::changeShowsItsPicture()
{
    CompanyFixture f;
    VoucherDraft d;
    d.idText = QStringLiteral("7");
    d.date = QDate(2024, 3, 15);
    d.timeText = QStringLiteral("10:00");
    d.rows = {VoucherRow{}, VoucherRow{"1210", "", "", "10", ""}, VoucherRow{"4100", "", "", "", "10"}};
    d.picture = QImage(20, 10, QImage::Format_RGB32);
    d.picture.fill(Qt::green);
    const VoucherSaveResult saved = VoucherSaver::save(d);
    QVERIFY(saved.stored);
    db.commit();
    ScannerSetup row;
    row.used = false;
    insert(row);
    // The panel stays hidden for a new voucher, and shows the picture of a changed one.
    for (const bool change : {false, true}) {
        TGeneralLedgerForm form;
        form.FillAccountTabs();
        if (change) form.loadVoucher(saved.header);
        form.show();
        QCOMPARE(form.imagePanel->isHidden(), !change);
        QCOMPARE(form.Image->hasPicture(), change);
        if (change) QCOMPARE(form.Image->picture().size(), QSize(20, 10));
        form.reject();
    }
}

void GeneralLedgerFormTest::clickOnTheNameColumn()
{
    CompanyFixture f;
    TGeneralLedgerForm form;
    form.FillAccountTabs();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.grid->setFocus();
    form.grid->setCurrentCell(2, 3);
    QCOMPARE(form.currentRow, 2);
    // The name of row 4: the highlight and the line menu follow row 4, the cursor stays in row 2.
    const QRect name = form.grid->visualRect(form.grid->model()->index(4, 1));
    QTest::mouseClick(form.grid->viewport(), Qt::LeftButton, {}, name.center());
    QCOMPARE(form.grid->row(), 2);
    QCOMPARE(form.grid->col(), 0);
    QCOMPARE(form.currentRow, 4);
    QCOMPARE(form.currentCol, 1);
    // Any other cell is taken as clicked.
    const QRect debit = form.grid->visualRect(form.grid->model()->index(5, 3));
    QTest::mouseClick(form.grid->viewport(), Qt::LeftButton, {}, debit.center());
    QCOMPARE(form.grid->row(), 5);
    QCOMPARE(form.grid->col(), 3);
    QCOMPARE(form.currentRow, 5);
    form.reject();
}

void GeneralLedgerFormTest::actionsServedElsewhereAreDisabledUntilServed()
{
    CompanyFixture f;
    {
        TGeneralLedgerForm form(nullptr);
        QVERIFY(!form.saveSampleAction->isEnabled());
        auto* button = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        QVERIFY(button);
        QVERIFY(!button->isEnabled());
        QVERIFY(form.saveAction->isEnabled());
    }
    int ran = 0;
    TGeneralLedgerForm* served = nullptr;
    lumora::ScreenFactory::instance().registerExtension(lumora::extensions::VoucherSaveSample, [&](QWidget* form) {
        ++ran;
        served = qobject_cast<TGeneralLedgerForm*>(form);
    });
    {
        TGeneralLedgerForm form(nullptr);
        QVERIFY(form.saveSampleAction->isEnabled());
        QVERIFY(form.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->isEnabled());
        QVERIFY(!form.useSampleAction->isEnabled());
        form.saveSampleAction->trigger();
        QCOMPARE(ran, 1);
        QCOMPARE(served, &form);
    }
    lumora::ScreenFactory::instance().unregisterExtension(lumora::extensions::VoucherSaveSample);
    {
        TGeneralLedgerForm form(nullptr);
        QVERIFY(!form.saveSampleAction->isEnabled());
    }
}

void GeneralLedgerFormTest::mainWindowF3()
{
    CompanyFixture f;
    {
        dbCursor<AccValue> c(dbCursorForUpdate);
        c.select();
        c.first();
        c->generalLedger = 42;
        c.update();
    }
    TMainForm main(nullptr, companyWindowOptions(f.dir.path()));
    QVERIFY(showActive(main));
    DialogDriver driver;
    driver.next([](QDialog* dlg) {
        auto* form = qobject_cast<TGeneralLedgerForm*>(dlg);
        QVERIFY(form);
        QCOMPARE(form->id->text(), QStringLiteral("42"));
        QCOMPARE(form->asset->rowCount(), 8); // the caption row and the seven asset accounts
        DialogDriver::key(dlg, Qt::Key_Escape);
    });
    QTest::keyClick(&main, Qt::Key_F3);
    QVERIFY(driver.ran);
    QVERIFY(!driver.stillOpen);
    main.hide();
}

void GeneralLedgerFormTest::typedVoucherSavedWithF4()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5)), .scriptedDialogs = true});
    QVERIFY(ScreenFactory::instance().has(screens::NewVoucher));

    DialogDriver driver;
    QString afterSave;
    driver.next([&](QDialog* dlg) {
        auto* form = qobject_cast<TGeneralLedgerForm*>(dlg);
        QVERIFY(form);
        QCOMPARE(form->id->text(), QStringLiteral("1"));
        QCOMPARE(form->transTime->text(), QStringLiteral("09:05"));
        QCOMPARE(dlg->focusWidget(), form->transDate);
        DialogDriver::key(dlg, Qt::Key_Return); // date -> time
        DialogDriver::key(dlg, Qt::Key_Return); // time -> remark
        QCOMPARE(dlg->focusWidget(), form->remark);
        DialogDriver::type(dlg, QStringLiteral("Goods in"));
        DialogDriver::key(dlg, Qt::Key_Return);        // remark -> grid, code cell of line 1
        DialogDriver::type(dlg, QStringLiteral("12")); // the tabs follow: 1210 現金
        QCOMPARE(form->accPageControl->currentIndex(), 0);
        QCOMPARE(form->asset->row(), 3);
        DialogDriver::type(dlg, QStringLiteral("10"));
        DialogDriver::key(dlg, Qt::Key_Return); // look-up, description default
        QCOMPARE(form->grid->cell(1, 1), QStringLiteral("現金"));
        QCOMPARE(form->grid->cell(2, 1), QStringLiteral("Goods in"));
        QCOMPARE(form->grid->col(), 2);
        DialogDriver::key(dlg, Qt::Key_Tab); // Tab walks as Enter does
        QCOMPARE(form->grid->col(), 3);
        DialogDriver::type(dlg, QStringLiteral("100+23.5"));
        DialogDriver::key(dlg, Qt::Key_Return); // summed, next line
        QCOMPARE(form->grid->cell(3, 1), QStringLiteral("123.50"));
        QCOMPARE(form->grid->row(), 2);
        QCOMPARE(form->grid->col(), 0);
        QCOMPARE(form->balance->text(), QStringLiteral("123.50"));
        DialogDriver::type(dlg, QStringLiteral("4100"));
        DialogDriver::key(dlg, Qt::Key_Return);
        QCOMPARE(form->grid->cell(2, 2), QStringLiteral("Goods in"));
        DialogDriver::key(dlg, Qt::Key_Return); // description -> debit
        DialogDriver::key(dlg, Qt::Key_Return); // empty debit: the credit that balances
        QCOMPARE(form->grid->col(), 4);
        QCOMPARE(form->grid->cell(4, 2), QStringLiteral("123.50"));
        DialogDriver::key(dlg, Qt::Key_Return); // next line
        QCOMPARE(form->balance->text(), QStringLiteral("0"));
        DialogDriver::key(dlg, Qt::Key_Return); // empty code of a balanced voucher
        QCOMPARE(dlg->focusWidget(), form->YesButton);
        DialogDriver::key(dlg, Qt::Key_F4);
        afterSave = form->id->text();
        QCOMPARE(form->grid->rowCount(), 9);
        QCOMPARE(form->grid->cell(0, 1), QString());
        QCOMPARE(form->remark->text(), QString());
        QCOMPARE(dlg->focusWidget(), form->transDate);
        // Esc reaches the form also while a cell is being edited: the code typed there is a started
        // voucher, so it asks first (answered no).
        for (int i = 0; i < 3; ++i) DialogDriver::key(dlg, Qt::Key_Return);
        DialogDriver::type(dlg, QStringLiteral("6"));
        QCOMPARE(form->accPageControl->currentIndex(), 5);
        QCOMPARE(form->expense->row(), 1);
        f.dialogs.answer(false);
        DialogDriver::key(dlg, Qt::Key_Escape);
    });
    ScreenFactory::instance().open(screens::NewVoucher, nullptr);
    QVERIFY(driver.ran);
    QVERIFY(!driver.stillOpen);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("傳票尚未儲存, 儲存嗎?")});
    QCOMPARE(afterSave, QStringLiteral("2"));

    db.rollback(); // the save was committed
    checkTypedVoucher(QStringLiteral("Goods in"), 1210, 4100, 123.5);
    QCOMPARE(ledgerSettings().generalLedger, 2);
}

void GeneralLedgerFormTest::savesOneAfterAnotherAndChange()
{
    CompanyFixture f({.scriptedDialogs = true});
    // One voucher after another: SaveVoucher advances the number and never commits; the caller does.
    TGeneralLedgerForm worker;
    worker.FillAccountTabs();
    worker.show();
    worker.id->setText(QString::number(ledgerSettings().generalLedger));
    const QList<QStringList> lines = {{"1210", "a", "10", ""}, {"4100", "a", "", "10"}};
    for (int v = 0; v < 2; ++v) {
        worker.grid->setRowCount(1);
        worker.transDate->setDate(QDate(2024, 1, 2 + v));
        worker.remark->setText(QStringLiteral("匯入%1").arg(v));
        for (const QStringList& l : lines) {
            const int row = worker.grid->rowCount();
            worker.grid->setRowCount(row + 1);
            worker.grid->setCell(0, row, l[0]);
            worker.grid->setCell(2, row, l[1]);
            worker.grid->setCell(3, row, l[2]);
            worker.grid->setCell(4, row, l[3]);
        }
        QVERIFY(worker.SaveVoucher());
    }
    QCOMPARE(worker.id->text(), QStringLiteral("3"));
    worker.grid->setRowCount(2);
    worker.grid->setCell(0, 1, QStringLiteral("1200"));
    worker.grid->setCell(3, 1, QString());
    QVERIFY(!worker.SaveVoucher());
    QCOMPARE(f.dialogs.texts().last(), QStringLiteral("找不到第1行帳戶編號1200."));
    db.commit();
    QCOMPARE(voucherCount(), 2);
    QCOMPARE(storedVoucher(2).header.remark, QStringLiteral("匯入1"));

    // A change: the stored voucher in the form, saved under a new number, closes with OK.
    TGeneralLedgerForm change;
    change.FillAccountTabs();
    dbCursor<GeneralLedger> c;
    dbQuery q;
    q = "id=", int4(2);
    QVERIFY(c.select(q) == 1);
    change.loadVoucher(c.currentId());
    QCOMPARE(change.grid->cell(0, 2), QStringLiteral("4100"));
    QCOMPARE(change.grid->cell(4, 2), QStringLiteral("10.00"));
    QCOMPARE(change.transDate->date(), QDate(2024, 1, 3));
    change.id->setText(QStringLiteral("20"));
    change.saveActionExecute();
    QCOMPARE(change.result(), int(QDialog::Accepted));
    QVERIFY(change.editedVoucher != c.currentId());
    QVERIFY(storedVoucher(20).found);
    QVERIFY(!storedVoucher(2).found);
    QCOMPARE(ledgerSettings().generalLedger, 3); // a change leaves the next number

    // A form that held lines before shows only the loaded voucher's.
    worker.grid->setRowCount(9);
    worker.grid->setCell(0, 5, QStringLiteral("6100"));
    worker.loadVoucher(change.editedVoucher);
    QCOMPARE(worker.grid->cell(0, 1), QStringLiteral("1210"));
    QCOMPARE(worker.grid->cell(0, 5), QString());
    QCOMPARE(worker.id->text(), QStringLiteral("20"));
}

// Vouchers changed to numbers at and above the next number: F3 and the form after a save propose the
// first number no voucher carries, and saving it works.
void GeneralLedgerFormTest::proposedNumbersSkipNumbersOnFile()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5)), .scriptedDialogs = true});
    storeVoucher(1, tavixTDateTime(QDate(2024, 3, 1)), {{1210, 5}, {4100, -5}});
    storeVoucher(2, tavixTDateTime(QDate(2024, 3, 2)), {{1210, 6}, {4100, -6}});
    setNextVoucherNumber(3);
    db.commit();
    for (const auto& [from, to] : {std::pair{1, 3}, std::pair{2, 4}}) { // the number changed in the form
        TGeneralLedgerForm change;
        change.FillAccountTabs();
        dbCursor<GeneralLedger> c;
        dbQuery q;
        q = "id=", int4(from);
        QCOMPARE(c.select(q), 1);
        change.loadVoucher(c.currentId());
        change.id->setText(QString::number(to));
        change.saveActionExecute();
        QCOMPARE(change.result(), int(QDialog::Accepted));
    }
    db.commit();
    QCOMPARE(ledgerSettings().generalLedger, 3);

    const auto typeVoucher = [](QDialog* dlg) {
        auto* form = qobject_cast<TGeneralLedgerForm*>(dlg);
        form->grid->setFocus();
        form->grid->setCurrentCell(1, 0);
        for (const char* keys : {"1210", "", "10", "4100", "", "", ""}) { // the credit proposed balances
            DialogDriver::type(dlg, QString::fromLatin1(keys));
            DialogDriver::key(dlg, Qt::Key_Return);
        }
        DialogDriver::key(dlg, Qt::Key_F4);
    };
    DialogDriver driver;
    QStringList proposed;
    driver.next([&](QDialog* dlg) {
        auto* form = qobject_cast<TGeneralLedgerForm*>(dlg);
        QVERIFY(form);
        proposed << form->id->text();
        typeVoucher(dlg);
        proposed << form->id->text(); // after saving the proposal
        form->id->setText(QStringLiteral("2"));
        typeVoucher(dlg);
        proposed << form->id->text(); // after saving a free number below the next one
        DialogDriver::key(dlg, Qt::Key_Escape);
    });
    ScreenFactory::instance().open(screens::NewVoucher, nullptr);
    QVERIFY(driver.ran);
    QVERIFY2(f.dialogs.texts().isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(proposed, (QStringList{"5", "6", "6"}));
    db.rollback();
    for (int n : {2, 3, 4, 5}) QVERIFY2(storedVoucher(n).found, qPrintable(QString::number(n)));
    QCOMPARE(storedVoucher(5).lines, (QList<std::tuple<int, QString, double>>{{1210, "", 10}, {4100, "", -10}}));
    QCOMPARE(ledgerSettings().generalLedger, 6);
}

void GeneralLedgerFormTest::picturePanelAndColumnWidths()
{
    CompanyFixture f;
    {
        TGeneralLedgerForm form;
        form.show();
        QVERIFY(form.imagePanel->isHidden()); // no ScannerSetup row
        form.scanAction->trigger();
        QVERIFY(!form.imagePanel->isHidden());
        QCOMPARE(form.grid->colWidth(2), 200);
        form.grid->setColWidth(2, 321); // the user widens the description column
        form.reject();
        dbCursor<ScannerSetup> c;
        QCOMPARE(c.select(), 0); // nothing remembered without a row
    }
    ScannerSetup row;
    row.used = false;
    insert(row);
    db.commit();
    {
        TGeneralLedgerForm form;
        form.show();
        QVERIFY(form.imagePanel->isHidden());
        form.scanAction->trigger();
        form.reject();
    }
    QVERIFY(picturePanelShown());
    {
        dbCursor<AccValue> c(dbCursorForUpdate);
        c.select();
        c.first();
        c->showTime = false;
        c.update();
    }
    TGeneralLedgerForm form;
    form.show();
    QVERIFY(!form.imagePanel->isHidden());
    QCOMPARE(form.grid->colWidth(2), 321);
    // Without the time of day the remark starts at 430 pixels, also after a resize.
    QVERIFY(form.transTime->isHidden());
    QCOMPARE(form.remark->x(), 430);
    form.resize(form.width() - 100, form.height());
    QCOMPARE(form.remark->x(), 430);
    QCOMPARE(form.remark->width(), form.headerPanel->width() - 430 - 10);
    dbCursor<ColumnWidth> widths;
    dbQuery q;
    q = "type=", int4(0);
    QCOMPARE(widths.select(q), 5);
}

// The largest amount the ledger takes, typed into a debit cell: the column widens to it and the cell
// shows it whole at the default widths, with a gap before the credit column; the width stored stays the
// one set, and the form opens at it again.
void GeneralLedgerFormTest::largestAmountNeverShownCut()
{
    CompanyFixture f({.scriptedDialogs = true}); // closing the typed line is answered no
    {
        TGeneralLedgerForm form;
        form.FillAccountTabs();
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.grid->setFocus();
        form.grid->setCurrentCell(1, 0);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1210"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // code -> description
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // description -> debit
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("999,999,999,999.99"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const QString amount = QStringLiteral("999,999,999,999.99");
        QCOMPARE(form.grid->cell(3, 1), amount);
        QCOMPARE(form.grid->colWidth(3), 90);
        QVERIFY(form.grid->columnWidth(3) > 90);

        const QModelIndex debit = form.grid->model()->index(1, 3);
        const ShownCell shown = shownCell(form.grid, debit);
        QCOMPARE(shown.text, amount);
        QVERIFY(shown.whole);
        QCOMPARE(shown.tooltip, QString()); // nothing hidden, nothing to tell
        const QRect credit = form.grid->visualRect(form.grid->model()->index(1, 4));
        QVERIFY(textIn(drawnTexts(form.grid->viewport()), form.grid->visualRect(debit)).rect.right() + 3 <
                credit.left());
        form.reject();
    }
    TGeneralLedgerForm again;
    QCOMPARE(again.grid->colWidth(3), 90);
    QCOMPARE(again.grid->columnWidth(3), 90);
}

// The voucher form made narrower than its controls ask for, as a window manager makes it (two windows side by
// side; a window as narrow as a list's): the debit and credit totals and the difference read whole beside
// their captions, also as a typed amount changes them; back at the screen's width, on one line again.
void GeneralLedgerFormTest::totalsWholeWhenNarrowed_data()
{
    narrowedWindowRows(560, 600, {330});
}

void GeneralLedgerFormTest::totalsWholeWhenNarrowed()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    CompanyFixture f({.scriptedDialogs = true}); // closing the typed lines is answered no
    TGeneralLedgerForm form;
    form.FillAccountTabs();
    form.setGridRows({VoucherRow{}, VoucherRow{"1210", "", "x", "1,385,117.63", ""},
                      VoucherRow{"3210", "", "x", "", "892,429.71"}});
    form.CalculateTotals();
    form.resize(screen);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QList<QLabel*> totals{form.totalDebit, form.totalCredit, form.balance};
    const int line = form.totalDebit->y();
    for (QLabel* total : totals) QCOMPARE(total->y(), line);
    const auto cut = [&] {
        QCoreApplication::processEvents(); // the window laid out again, as it is before a person sees it
        return QStringList{figureNotWhole(form.totalDebit, QStringLiteral("總計:")), figureNotWhole(form.totalCredit),
                           figureNotWhole(form.balance, QStringLiteral("未平金額:"))}
            .join(QString())
            .trimmed();
    };
    QCOMPARE(cut(), QString());

    QVERIFY(sizeAsWindowManager(&form, window));
    QCOMPARE(form.balance->text(), QStringLiteral("492,687.92"));
    QCOMPARE(cut(), QString());
    // Line 2's credit typed over: the totals grow, still whole.
    form.grid->setFocus();
    form.grid->setCurrentCell(2, colCredit);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("101,385,117.6"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form.totalCredit->text(), QStringLiteral("101,385,117.60"));
    QCOMPARE(form.balance->text(), QStringLiteral("-99,999,999.97"));
    QCOMPARE(cut(), QString());

    QVERIFY(sizeAsWindowManager(&form, screen));
    QCOMPARE(cut(), QString());
    for (QLabel* total : totals) QCOMPARE(total->y(), line);
    form.reject();
}

// A voucher typed into F3's form line by line, then Esc or the close box: an empty form and one just
// cleared by a save close unasked; typed lines, a remark or a picture ask "傳票尚未儲存, 儲存嗎?": no
// closes with nothing stored, yes stores what was typed, a refused save keeps the form open with its
// lines and says why.
void GeneralLedgerFormTest::typedWorkAskedBeforeClosing_data()
{
    QTest::addColumn<QString>("typed"); // balanced, unbalanced, remark, picture, empty, saved
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<int>("answer"); // -1 not asked, 0 no, 1 yes
    QTest::addColumn<QString>("refusal");
    QTest::newRow("balanced, Esc, no") << "balanced" << false << 0 << QString();
    QTest::newRow("balanced, Esc, yes") << "balanced" << false << 1 << QString();
    QTest::newRow("balanced, close box, no") << "balanced" << true << 0 << QString();
    QTest::newRow("balanced, close box, yes") << "balanced" << true << 1 << QString();
    QTest::newRow("unbalanced, Esc, yes") << "unbalanced" << false << 1 << QStringLiteral("借貸未平.");
    QTest::newRow("unbalanced, close box, yes") << "unbalanced" << true << 1 << QStringLiteral("借貸未平.");
    QTest::newRow("remark only, Esc, no") << "remark" << false << 0 << QString();
    QTest::newRow("remark only, Esc, yes")
        << "remark" << false << 1 << QStringLiteral("所有行數的借貸數值不可相等於 0.");
    QTest::newRow("picture only, close box, no") << "picture" << true << 0 << QString();
    QTest::newRow("empty, Esc") << "empty" << false << -1 << QString();
    QTest::newRow("empty, close box") << "empty" << true << -1 << QString();
    QTest::newRow("just saved, Esc") << "saved" << false << -1 << QString();
    QTest::newRow("just saved, close box") << "saved" << true << -1 << QString();
}

void GeneralLedgerFormTest::typedWorkAskedBeforeClosing()
{
    QFETCH(QString, typed);
    QFETCH(bool, closeBox);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5)), .scriptedDialogs = true});

    DialogDriver driver;
    bool closed = false, stayedWithLines = false;
    driver.next([&](QDialog* dlg) {
        auto* form = qobject_cast<TGeneralLedgerForm*>(dlg);
        QVERIFY(form);
        if (typed != QLatin1String("empty")) {
            DialogDriver::key(dlg, Qt::Key_Return); // date -> time
            DialogDriver::key(dlg, Qt::Key_Return); // time -> remark
            QCOMPARE(dlg->focusWidget(), form->remark);
        }
        if (typed == QLatin1String("picture")) {
            QImage scan(40, 30, QImage::Format_RGB32);
            scan.fill(Qt::gray);
            form->Image->setPicture(scan);
        } else if (typed != QLatin1String("empty")) {
            DialogDriver::type(dlg, QStringLiteral("Rent June"));
        }
        if (typed == QLatin1String("balanced") || typed == QLatin1String("unbalanced") ||
            typed == QLatin1String("saved")) {
            DialogDriver::key(dlg, Qt::Key_Return); // remark -> code of line 1
            typeCell(form, QStringLiteral("6100")); // -> description (the remark)
            typeCell(form, QString());              // -> debit
            typeCell(form, QStringLiteral("1,250.00+250"));
            QCOMPARE(form->grid->cell(3, 1), QStringLiteral("1,500.00"));
            typeCell(form, QStringLiteral("1210")); // line 2
            typeCell(form, QString());              // -> debit
            typeCell(form, QString());              // empty debit: the credit that balances, 1,500.00
            QCOMPARE(form->grid->col(), 4);
            if (typed == QLatin1String("unbalanced")) {
                // The credit typed by hand and left in its editor: it counts as typed.
                if (QLineEdit* editor = cellEditor(form->grid)) editor->selectAll();
                DialogDriver::type(dlg, QStringLiteral("1,000.00"));
            } else {
                typeCell(form, QString());
                QCOMPARE(form->balance->text(), QStringLiteral("0"));
            }
        }
        if (typed == QLatin1String("saved")) {
            DialogDriver::key(dlg, Qt::Key_F4);
            QCOMPARE(form->remark->text(), QString());
        }
        if (answer >= 0) f.dialogs.answer(answer == 1);
        const int questions = f.dialogs.asked.size();
        closeForm(dlg, closeBox);
        closed = !dlg->isVisible();
        const QStringList asked = f.dialogs.texts().mid(questions);
        if (answer < 0) {
            QCOMPARE(asked, QStringList());
        } else {
            QVERIFY(!asked.isEmpty());
            QCOMPARE(asked.first(), QStringLiteral("傳票尚未儲存, 儲存嗎?"));
            QCOMPARE(f.dialogs.asked.at(questions).kind, ScriptedDialogs::Kind::YesNo);
            QVERIFY(f.dialogs.asked.at(questions).flag); // the focus on 是: Enter saves
            QCOMPARE(asked.mid(1), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        }
        if (!refusal.isEmpty()) {
            // Refused: the form stays with what was typed.
            stayedWithLines = !closed && form->remark->text() == QStringLiteral("Rent June") &&
                              (typed == QLatin1String("remark") ||
                               (form->grid->cell(0, 1) == QStringLiteral("6100") &&
                                form->grid->cell(4, 2) == QStringLiteral("1,000.00")));
            f.dialogs.answer(false);
            closeForm(dlg, closeBox); // asked again; no leaves it
            QVERIFY(!dlg->isVisible());
        }
    });
    ScreenFactory::instance().open(screens::NewVoucher, nullptr);
    QVERIFY(driver.ran);
    QVERIFY(!driver.stillOpen);
    QCOMPARE(closed, refusal.isEmpty());
    if (!refusal.isEmpty()) QVERIFY(stayedWithLines);

    db.rollback(); // nothing uncommitted counts
    const bool stored = typed == QLatin1String("saved") || (answer == 1 && refusal.isEmpty());
    QCOMPARE(voucherCount(), stored ? 1 : 0);
    QCOMPARE(ledgerSettings().generalLedger, stored ? 2 : 1);
    if (stored) checkTypedVoucher(QStringLiteral("Rent June"), 6100, 1210, 1500);
}

// A voucher opened from the list for a change closes unasked while nothing was changed, also after
// walking its cells; a changed line asks: no leaves the stored voucher as it was, yes stores the change
// and closes with OK (the list then shows it).
void GeneralLedgerFormTest::changeAskedOnlyWhenChanged_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<bool>("yes");
    QTest::newRow("unchanged, Esc") << false << false << false;
    QTest::newRow("unchanged, close box") << false << true << false;
    QTest::newRow("changed, Esc, no") << true << false << false;
    QTest::newRow("changed, close box, yes") << true << true << true;
    QTest::newRow("changed, Esc, yes") << true << false << true;
}

void GeneralLedgerFormTest::changeAskedOnlyWhenChanged()
{
    QFETCH(bool, change);
    QFETCH(bool, closeBox);
    QFETCH(bool, yes);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5)), .scriptedDialogs = true});
    const dbReference<GeneralLedger> stored =
        storeVoucher(7, tavixTDateTime(2024, 3, 1, 10, 0, 0), QStringLiteral("Rent"),
                     {{6100, 500, QStringLiteral("March")}, {1210, -500, QStringLiteral("March")}});
    db.commit();

    TGeneralLedgerForm form;
    form.FillAccountTabs();
    form.loadVoucher(stored);
    DialogDriver driver;
    driver.next([&](QDialog* dlg) {
        form.grid->setFocus();
        // Walking the cells changes nothing.
        for (const auto& [row, col] : {std::pair{1, 3}, {2, 4}, {2, 1}, {1, 2}, {3, 0}}) {
            const QRect cell = form.grid->visualRect(form.grid->model()->index(row, col));
            QTest::mouseClick(form.grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
        if (change) {
            form.editCell(2, 1);
            typeCell(&form, QStringLiteral("March and April")); // the description, then on to the debit
        }
        if (change) f.dialogs.answer(yes);
        closeForm(dlg, closeBox);
    });
    const int result = form.exec();
    QVERIFY(driver.ran);
    QVERIFY(!driver.stillOpen);
    QCOMPARE(f.dialogs.texts(), change ? QStringList{QStringLiteral("傳票尚未儲存, 儲存嗎?")} : QStringList());
    QCOMPARE(result, int(change && yes ? QDialog::Accepted : QDialog::Rejected));
    db.rollback();
    const auto s = storedVoucher(7);
    QVERIFY(s.found);
    QCOMPARE(voucherCount(), 1);
    QCOMPARE(std::get<1>(s.lines[0]), change && yes ? QStringLiteral("March and April") : QStringLiteral("March"));
    QCOMPARE(std::get<2>(s.lines[0]), 500.0);
}

// A save whose commit fails (here a deferred check of the file refuses the commit) is said and
// rolled back, and the form keeps the typed voucher: F4 again stores it once, Esc no longer asks.
void GeneralLedgerFormTest::enterOnTheQuestionSaves_data()
{
    QTest::addColumn<bool>("balanced");
    QTest::addColumn<int>("how"); // YesNoAnswer::How
    QTest::newRow("balanced, Enter") << true << int(YesNoAnswer::Enter);
    QTest::newRow("balanced, Esc") << true << int(YesNoAnswer::Escape);
    QTest::newRow("balanced, 否 clicked") << true << int(YesNoAnswer::NoButton);
    QTest::newRow("unbalanced, Enter") << false << int(YesNoAnswer::Enter);
}

// A voucher typed with keys, then Esc: the program's own yes/no dialog asks "傳票尚未儲存, 儲存嗎?" with the
// focus on 是, the answer that keeps the work. Enter saves it and the form closes (a voucher the save refuses
// stays on the form, its refusal said); Esc or a click on 否 closes the form with nothing stored.
void GeneralLedgerFormTest::enterOnTheQuestionSaves()
{
    QFETCH(bool, balanced);
    QFETCH(int, how);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5))}); // the real dialogs
    TGeneralLedgerForm form;
    QVERIFY(showAndEnterRemark(form, QStringLiteral("Rent June")));
    for (const char* typed : {"6100", "", "1500", "1210", "", ""}) // code, description, debit; line 2 to its credit
        typeCell(&form, QString::fromLatin1(typed));
    if (balanced) {
        typeCell(&form, QString()); // the balancing credit offered, 1,500.00
    } else {
        cellEditor(form.grid)->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1,000.00")); // left in its editor
    }
    YesNoAnswer question, refusal;
    answerYesNo(question, YesNoAnswer::How(how), [&] {
        if (!balanced) answerYesNo(refusal, YesNoAnswer::Enter);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(question.asked, QStringLiteral("傳票尚未儲存, 儲存嗎?"));
    QCOMPARE(question.focused, QStringLiteral("YesButton"));
    QCOMPARE(refusal.asked, balanced ? QString() : QStringLiteral("借貸未平."));
    QCOMPARE(form.isVisible(), !balanced);
    db.rollback(); // nothing uncommitted counts
    const bool stored = balanced && how == YesNoAnswer::Enter;
    QCOMPARE(voucherCount(), stored ? 1 : 0);
    if (stored) checkTypedVoucher(QStringLiteral("Rent June"), 6100, 1210, 1500);
    if (!balanced) {
        QCOMPARE(form.grid->cell(colCode, 2), QStringLiteral("1210"));
        QCOMPARE(form.grid->cell(colCredit, 2), QStringLiteral("1,000.00"));
        answerYesNo(question, YesNoAnswer::NoButton);
        form.reject(); // asked again; 否 leaves it
        QVERIFY(!form.isVisible());
    }
}

void GeneralLedgerFormTest::failedCommitKeepsTheTypedVoucher()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5)), .scriptedDialogs = true});
    db.exec("CREATE TABLE Held(account INTEGER REFERENCES AccCat(oid) DEFERRABLE INITIALLY DEFERRED)");
    db.commit();

    DialogDriver driver;
    driver.next([&](QDialog* dlg) {
        auto* form = qobject_cast<TGeneralLedgerForm*>(dlg);
        QVERIFY(form);
        form->remark->setFocus();
        DialogDriver::type(dlg, QStringLiteral("Rent June"));
        DialogDriver::key(dlg, Qt::Key_Return);
        typeCell(form, QStringLiteral("6100"));
        typeCell(form, QString());
        typeCell(form, QStringLiteral("500.00"));
        typeCell(form, QStringLiteral("1210"));
        typeCell(form, QString());
        typeCell(form, QString()); // the credit that balances
        typeCell(form, QString());
        db.exec("INSERT INTO Held VALUES (999999)"); // the next commit fails
        DialogDriver::key(dlg, Qt::Key_F4);
        QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::Info).size(), 1); // the failure, said
        QCOMPARE(form->id->text(), QStringLiteral("1"));
        QCOMPARE(form->remark->text(), QStringLiteral("Rent June"));
        QCOMPARE(form->grid->cell(0, 2), QStringLiteral("1210"));
        QCOMPARE(form->grid->cell(4, 2), QStringLiteral("500.00"));
        QCOMPARE(form->balance->text(), QStringLiteral("0"));
        QCOMPARE(voucherCount(), 0);
        DialogDriver::key(dlg, Qt::Key_F4); // the books took the rollback: this one commits
        QCOMPARE(form->id->text(), QStringLiteral("2"));
        DialogDriver::key(dlg, Qt::Key_Escape);
    });
    ScreenFactory::instance().open(screens::NewVoucher, nullptr);
    QVERIFY(driver.ran);
    QVERIFY(!driver.stillOpen);
    QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::YesNo), QStringList());
    db.rollback();
    QCOMPARE(voucherCount(), 1);
    const auto s = storedVoucher(1);
    QCOMPARE(s.header.remark, QStringLiteral("Rent June"));
    QCOMPARE(s.lines.size(), 2);
    QCOMPARE(s.lines[1], std::make_tuple(1210, QStringLiteral("Rent June"), -500.0));
}


void GeneralLedgerFormTest::everyTypedKeyCounts_data()
{
    QTest::addColumn<QString>("reach"); // current, other, again, enter
    QTest::addColumn<int>("wait");      // ms from the click (or Enter) to the first key
    QTest::addColumn<int>("gap");       // ms between keys
    QTest::addColumn<QString>("code");  // typed; empty: nothing typed, a remark only
    QTest::newRow("click on the current cell, full speed") << "current" << 0 << 0 << "6700";
    QTest::newRow("click from another cell, 150 ms, a person's pace") << "other" << 150 << 110 << "6700";
    QTest::newRow("click from another cell, full speed") << "other" << 0 << 0 << "6700";
    QTest::newRow("click on the cell it is in, 120 ms, a person's pace") << "again" << 120 << 110 << "6700";
    QTest::newRow("click on the cell it is in, 300 ms, a person's pace") << "again" << 300 << 110 << "6700";
    QTest::newRow("click on the cell it is in, full speed") << "again" << 0 << 0 << "6700";
    QTest::newRow("Enter from the remark, full speed") << "enter" << 0 << 0 << "6700";
    QTest::newRow("a remark only") << "enter" << 0 << 0 << "";
}

// Line 1's account typed right after the grid was reached, as a person types (the first key 100 to 300 ms
// after a click, 110 ms a key) and at full speed, however the code cell was reached: a click on it from
// the remark, from another cell, once more while it is the current cell with no editor open (after the
// line menu's "複製"), Enter from the remark. No key is lost: the voucher is stored on the account typed.
// F4 on a voucher holding only a remark is refused in the form's words and stores nothing.
void GeneralLedgerFormTest::everyTypedKeyCounts()
{
    QFETCH(QString, reach);
    QFETCH(int, wait);
    QFETCH(int, gap);
    QFETCH(QString, code);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5)), .scriptedDialogs = true});
    TGeneralLedgerForm form;
    form.FillAccountTabs();
    form.id->setText(QStringLiteral("1"));
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.remark->setFocus();
    QTest::keyClicks(form.remark, QStringLiteral("Rent"));
    if (reach == QLatin1String("other")) {
        clickCell(form.grid, 1, colDesc);
        waitPastDoubleClick();
    } else if (reach == QLatin1String("again")) {
        clickCell(form.grid, 1, colCode);
        QVERIFY(cellEditor(form.grid));
        form.copyOne->trigger(); // the line menu's "複製" takes the cell's text and closes its editor
        waitPastDoubleClick();
        QVERIFY(!cellEditor(form.grid));
        QCOMPARE(QApplication::focusWidget(), form.grid);
    }
    if (reach == QLatin1String("enter"))
        QTest::keyClick(form.remark, Qt::Key_Return);
    else
        clickCell(form.grid, 1, colCode);
    QVERIFY(typePaced(&form, code, wait, gap));
    if (!code.isEmpty()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // code -> description
        QCOMPARE(form.grid->cell(colCode, 1), code);
        QCOMPARE(form.grid->cell(colName, 1), QStringLiteral("管理費"));
        typeCell(&form, QString()); // -> debit
        typeDebitAndCashLine(&form);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);

    db.rollback(); // nothing uncommitted counts
    if (code.isEmpty()) {
        QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("所有行數的借貸數值不可相等於 0.")});
        QCOMPARE(form.remark->text(), QStringLiteral("Rent"));
        QCOMPARE(voucherCount(), 0);
        return;
    }
    QCOMPARE(f.dialogs.texts(), QStringList());
    checkTypedVoucher(QStringLiteral("Rent"), code.toInt(), 1210, 10);
}

void GeneralLedgerFormTest::offeredValueClickedAndTyped_data()
{
    QTest::addColumn<int>("col");      // the offered cell clicked: line 1's description or line 2's credit
    QTest::addColumn<qreal>("across"); // where in the cell the click lands (0 its left edge)
    QTest::addColumn<int>("wait");     // ms from the click to the first key
    for (const int wait : {0, 200, 500}) {
        QTest::addRow("description from the remark, %d ms", wait) << int(colDesc) << 0.5 << wait;
        QTest::addRow("balancing credit, %d ms", wait) << int(colCredit) << 0.5 << wait;
    }
    for (const qreal across : {0.1, 0.9}) {
        QTest::addRow("description from the remark, clicked at %.1f", across) << int(colDesc) << across << 200;
        QTest::addRow("balancing credit, clicked at %.1f", across) << int(colCredit) << across << 200;
    }
}

// A click on a value the walk offers (its editor open, the text selected) leaves it selected: what is
// typed after it replaces it, at any pace and wherever in the cell the click lands, and is what is stored.
void GeneralLedgerFormTest::offeredValueClickedAndTyped()
{
    QFETCH(int, col);
    QFETCH(qreal, across);
    QFETCH(int, wait);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5)), .scriptedDialogs = true});
    TGeneralLedgerForm form;
    QVERIFY(showAndEnterRemark(form, QStringLiteral("DESCA")));
    typeCell(&form, QStringLiteral("6100")); // -> the description, the remark offered
    QCOMPARE(cellEditor(form.grid)->selectedText(), QStringLiteral("DESCA"));
    if (col == colDesc) {
        clickCell(form.grid, 1, colDesc, across);
        QVERIFY(typePaced(&form, QStringLiteral("rent"), wait, 110));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
        typeCell(&form, QString());
    }
    typeCell(&form, QStringLiteral("1234.5")); // debit -> line 2
    typeCell(&form, QStringLiteral("1210"));   // -> description
    typeCell(&form, QString());                // -> debit
    typeCell(&form, QString());                // -> credit, the balancing amount offered
    QCOMPARE(form.grid->currentIndex(), form.grid->model()->index(2, colCredit));
    QCOMPARE(cellEditor(form.grid)->selectedText(), QStringLiteral("1,234.50"));
    if (col == colCredit) {
        clickCell(form.grid, 2, colCredit, across);
        QVERIFY(typePaced(&form, QStringLiteral("1234.5"), wait, 110));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const QString description1 = col == colDesc ? QStringLiteral("rent") : QStringLiteral("DESCA");
    QCOMPARE(form.grid->cell(colDesc, 1), description1);
    const QString description2 = form.grid->cell(colDesc, 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QCOMPARE(f.dialogs.texts(), QStringList());
    db.rollback();
    const auto v = storedVoucher(1);
    QVERIFY(v.found);
    QCOMPARE(v.lines, (QList<std::tuple<int, QString, double>>{{6100, description1, 1234.5},
                                                               {1210, description2, -1234.5}}));
}

void GeneralLedgerFormTest::descriptionOfferedAfterACodeClickedAway_data()
{
    QTest::addColumn<bool>("click"); // the code left by a click on the line's description, or by Enter
    QTest::addColumn<int>("wait");   // ms from the click (or Enter) to the first key
    for (const int wait : {0, 100, 200, 300, 500}) QTest::addRow("click, %d ms", wait) << true << wait;
    QTest::newRow("Enter, 0 ms") << false << 0;
    QTest::newRow("Enter, 300 ms") << false << 300;
}

// Each line's code typed at a person's pace (150 ms a key) and left by a click on the same line's
// description or by Enter: the description the look-up offers (line 1 the remark, line 2 the line above's
// text) comes selected either way, so the description typed next replaces it and is what is stored.
void GeneralLedgerFormTest::descriptionOfferedAfterACodeClickedAway()
{
    QFETCH(bool, click);
    QFETCH(int, wait);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5)), .scriptedDialogs = true});
    TGeneralLedgerForm form;
    QVERIFY(showAndEnterRemark(form, QStringLiteral("T8")));
    const struct {
        int row;
        const char *code, *offered, *typed;
    } lines[] = {{1, "6100", "T8", "aT2"}, {2, "1210", "aT2", "bT2"}};
    for (const auto& line : lines) {
        QVERIFY(typePaced(&form, QString::fromLatin1(line.code), 0, 150));
        if (click)
            clickCell(form.grid, line.row, colDesc);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(cellEditor(form.grid));
        QCOMPARE(cellEditor(form.grid)->selectedText(), QString::fromLatin1(line.offered));
        QVERIFY(typePaced(&form, QString::fromLatin1(line.typed), wait, 150));
        QCOMPARE(form.grid->currentIndex(), form.grid->model()->index(line.row, colDesc));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // -> debit
        QCOMPARE(form.grid->cell(colName, line.row).isEmpty(), false);
        QCOMPARE(form.grid->cell(colDesc, line.row), QString::fromLatin1(line.typed));
        // Line 1's debit, then line 2; line 2's empty debit, then the balancing credit offered.
        for (const QString& amount : line.row == 1 ? QStringList{"10"} : QStringList{"", ""}) typeCell(&form, amount);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    db.rollback();
    QCOMPARE(storedVoucher(1).lines, (QList<std::tuple<int, QString, double>>{{6100, QStringLiteral("aT2"), 10.0},
                                                                              {1210, QStringLiteral("bT2"), -10.0}}));
    QCOMPARE(f.dialogs.texts(), QStringList());
}

void GeneralLedgerFormTest::clickClosingAMenuTakesTheKeys_data()
{
    QTest::addColumn<int>("rightClickedCol"); // the edit menu on the code being typed, or the line menu
    QTest::newRow("the code editor's edit menu") << int(colCode);
    QTest::newRow("the line menu") << int(colDesc);
}

// A right click while line 1's code is typed opens a menu; one click on the debit cell closes it and
// takes the keyboard there: the code stays as typed, the amount goes into the debit.
void GeneralLedgerFormTest::clickClosingAMenuTakesTheKeys()
{
    QFETCH(int, rightClickedCol);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5)), .scriptedDialogs = true});
    TGeneralLedgerForm form;
    QVERIFY(showAndEnterRemark(form, QStringLiteral("Rent")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6700"));
    clickCell(form.grid, 1, rightClickedCol, 0.5, Qt::RightButton);
    QVERIFY(QApplication::activePopupWidget());
    clickCell(form.grid, 1, colDebit);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(typePaced(&form, QStringLiteral("10"), 0, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // -> line 2
    QCOMPARE(form.grid->cell(colCode, 1), QStringLiteral("6700"));
    QCOMPARE(form.grid->cell(colName, 1), QStringLiteral("管理費"));
    typeCell(&form, QStringLiteral("1210")); // -> description
    typeCell(&form, QString());              // -> debit
    typeCell(&form, QString());              // -> credit, balancing
    typeCell(&form, QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QCOMPARE(f.dialogs.texts(), QStringList());
    db.rollback();
    const auto v = storedVoucher(1);
    QVERIFY(v.found);
    QCOMPARE(v.lines.size(), 2);
    QCOMPARE(std::get<0>(v.lines[0]), 6700);
    QCOMPARE(std::get<2>(v.lines[0]), 10.0);
    QCOMPARE(std::get<0>(v.lines[1]), 1210);
}

void GeneralLedgerFormTest::dateTypedAfterAClick_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("clicks"); // 1: a click from the remark; 2: then one more in the box
    QTest::addColumn<int>("wait");   // ms from the click to the first key
    QTest::addColumn<QDate>("stored"); // invalid: refused in words, nothing stored
    for (const int wait : {0, 200, 500})
        QTest::addRow("as shown, %d ms", wait) << "2026/11/05" << 1 << wait << QDate(2026, 11, 5);
    QTest::newRow("digits only") << "20261105" << 1 << 200 << QDate(2026, 11, 5);
    QTest::newRow("a day alone") << "05" << 1 << 200 << QDate();
    QTest::newRow("a digit at the caret of a second click") << "5" << 2 << 200 << QDate();
}

// A date typed after a click in the date box is the date stored, or it is refused in the form's words;
// it is never dropped for the date the box showed.
void GeneralLedgerFormTest::dateTypedAfterAClick()
{
    QFETCH(QString, typed);
    QFETCH(int, clicks);
    QFETCH(int, wait);
    QFETCH(QDate, stored);
    CompanyFixture f({.now = QDateTime(QDate(2026, 12, 12), QTime(9, 5)), .scriptedDialogs = true});
    TGeneralLedgerForm form;
    QVERIFY(showBalanced(form));
    form.remark->setFocus();
    QCOMPARE(form.transDate->text(), QStringLiteral("2026/12/12"));
    const QPoint inside(form.transDate->width() / 3, form.transDate->height() / 2);
    for (int i = 0; i < clicks; ++i) {
        if (i > 0) waitPastDoubleClick();
        clickAt(form.transDate, inside);
    }
    QCOMPARE(QApplication::focusWidget(), form.transDate);
    QVERIFY(typePaced(&form, typed, wait, 110));
    QTest::keyClick(&form, Qt::Key_F4);
    db.rollback();
    if (stored.isValid()) {
        QCOMPARE(f.dialogs.texts(), QStringList());
        QCOMPARE(storedVoucher(1).header.transDate.asDateTime(), QDateTime(stored, QTime(9, 5)));
    } else {
        QCOMPARE(f.dialogs.texts(), QStringList{form.transDate->invalidMessage()});
        QVERIFY(form.transDate->text().contains(typed));
        QCOMPARE(voucherCount(), 0);
    }
    form.reject();
}

QTEST_MAIN(GeneralLedgerFormTest)
#include "tst_TGeneralLedgerForm.moc"
