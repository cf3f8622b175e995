// The demonstration screen: Ctrl+Alt+S opens it with the proposed range, a count that is no whole
// number is refused in its words, a run adds its vouchers and says so, and Esc during a run stops it:
// nothing of the run stays.

#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include "CompanyFixture.h"
#include "DialogDriver.h"
#include "RecordBuilders.h"
#include "TestMainWindow.h"
#include "ledger/closing/YearEndRules.h"
#include "ledger/vouchers/TSampleForm.h"
#include "shell/ALEdit.h"
#include "shell/DateField.h"

using namespace lumora;

// Drives the sample voucher screen by key presses, each test on its own company fixture with the
// clock fixed at 15 March 2024. One test reaches the screen through the main window and reads its
// opening values; the other two show the form directly and start runs with F10. Outcomes are read
// from the scripted dialogs' texts, the voucher count and the form's own fields.
class TSampleFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainWindowOpensWithTheProposedRange();
    void countAndRun();
    void escStopsARun();
};

void TSampleFormTest::mainWindowOpensWithTheProposedRange()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 0)), .scriptedDialogs = true});
    storeVoucher(1, tavixTDateTime(QDate(2023, 5, 1)), {{1210, 5}, {4100, -5}});
    // The closing sets the proposed range: closed on 2020/02/29, it starts the next day,
    // 2020/03/01. The voucher stored above accounts for the 1 in currentAmount.
    QVERIFY(YearEndRules::close(QDate(2020, 2, 29), accountByCode(3100)).refusal.isEmpty());
    db.commit();
    TMainForm main(nullptr, companyWindowOptions(f.folder()));
    QVERIFY(showActive(main));
    DialogDriver driver;
    // Queued before the shortcut is pressed, since the handler has to be waiting when the dialog
    // opens. A failed check inside it returns from the lambda only, so the test goes on to the
    // checks on the driver below.
    driver.next([](QDialog* dlg) {
        auto* form = qobject_cast<TSampleForm*>(dlg);
        QVERIFY(form);
        QCOMPARE(form->currentAmount->text(), QStringLiteral("1"));
        QCOMPARE(form->amount->text(), QStringLiteral("30000"));
        QCOMPARE(form->fromDate->text(), QStringLiteral("2020/03/01"));
        QCOMPARE(form->toDate->text(), QStringLiteral("2021/02/28")); // a year after 29 February
        DialogDriver::key(dlg, Qt::Key_Escape);
    });
    QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(driver.ran);
    QVERIFY(!driver.stillOpen);
    main.hide();
}

void TSampleFormTest::countAndRun()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 0)), .scriptedDialogs = true});
    TSampleForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.fromDate->text(), QStringLiteral("2019/04/01")); // no closing, March
    for (const char* bad : {"-5", "1.5", "ten"}) {
        // Selecting everything makes the typed text replace the previous entry instead of adding
        // to it.
        form.amount->selectAll();
        QTest::keyClicks(form.amount, QString::fromLatin1(bad));
        QTest::keyClick(&form, Qt::Key_F10);
        QCOMPARE(f.dialogs.texts().last(), QStringLiteral("傳票數量必須是 0 或以上的整數."));
        QCOMPARE(form.focusWidget(), form.amount);
    }
    QCOMPARE(voucherCount(), 0);
    form.amount->selectAll();
    QTest::keyClicks(form.amount, QStringLiteral("25"));
    QTest::keyClick(&form, Qt::Key_F10);
    QCOMPARE(f.dialogs.texts().last(), QStringLiteral("已成功加入示範傳票: 25"));
    QCOMPARE(form.currentAmount->text(), QStringLiteral("25"));
    QVERIFY(form.ProgressBar1->isHidden());
    db.rollback(); // committed: the run stays
    QCOMPARE(voucherCount(), 25);
}

void TSampleFormTest::escStopsARun()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 15), QTime(9, 0)), .scriptedDialogs = true});
    TSampleForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Large enough that the run is still going when the bar reaches 200 and Esc is sent.
    form.amount->setText(QStringLiteral("400000"));
    bool pressed = false;
    int valueWhenPressed = 0;
    connect(form.ProgressBar1, &QProgressBar::valueChanged, &form, [&](int value) {
        // Only the first value of 200 or more sends Esc; a second one could arrive after the run
        // had stopped and act on the screen itself.
        if (pressed || value < 200) return;
        pressed = true;
        valueWhenPressed = value;
        // The zero timer delivers the key from the event loop, not from inside the progress bar's
        // signal, so this test also needs the run to process events as it goes.
        QTimer::singleShot(0, &form, [&form] { QTest::keyClick(&form, Qt::Key_Escape); });
    });
    QTest::keyClick(&form, Qt::Key_F10);
    QVERIFY(pressed);
    QCOMPARE(f.dialogs.texts(), QStringList{"已停止, 沒有加入任何示範傳票."});
    QCOMPARE(voucherCount(), 0);
    QCOMPARE(ledgerSettings().generalLedger, 1);
    QVERIFY(form.isVisible()); // Esc stopped the run, not the screen
    QVERIFY(!form.isRunning());
}

QTEST_MAIN(TSampleFormTest)
#include "tst_TSampleForm.moc"
