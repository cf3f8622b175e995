// The closing screen on its real widgets: F8 from the main window closes a year whose result holds a
// voucher stamped at midnight after the previous closing, shows the history, cancels; typed dates
// recompute the result; refusals; a failure half-way; the equity list across closings and cancels.

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include "CompanyFixture.h"
#include "DialogDriver.h"
#include "TestMainWindow.h"
#include "RecordBuilders.h"
#include "WhenModal.h"
#include "ledger/closing/TYearEndForm.h"
#include "ledger/closing/YearEndRules.h"
#include "platform/StringGrid.h"
#include "reports/TYearEndReportForm.h"
#include "shell/ALEdit.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "shell/ScreenFactory.h"

using namespace lumora;

namespace {

tavixTDateTime at(const QDate& d, const QTime& t) { return tavixTDateTime(QDateTime(d, t)); }

void sale(int id, const tavixTDateTime& when, double amount)
{
    storeVoucher(id, when, QStringLiteral("sale"), {{1210, amount, QString()}, {4100, -amount, QString()}});
}

int closingCount() { return int(YearEndRules::closings().size()); }

// The screen, shown and active, with the dialogs answered from a script.
struct Screen {
    ScriptedDialogs dialogs;
    ScopedService<DialogService> useDialogs{&dialogs};
    FixedClock clock{QDateTime(QDate(2023, 5, 10), QTime(9, 0))};
    ScopedService<Clock> useClock{&clock};
    std::unique_ptr<TYearEndForm> form;

    void open()
    {
        form = std::make_unique<TYearEndForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void typeDate(const QString& text)
    {
        form->transDate->setFocus();
        form->transDate->selectAll();
        QTest::keyClicks(form->transDate, text);
    }
    void key(int k) { QTest::keyClick(form.get(), Qt::Key(k)); }
};

} // namespace

class YearEndFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainWindowF8ClosesShowsHistoryAndCancels();
    void typedDateRecomputesAndRefusals();
    void failureHalfWayLeavesNothing();
    void equityListAcrossClosingsAndCancels();
};

void YearEndFormTest::mainWindowF8ClosesShowsHistoryAndCancels()
{
    CompanyFixture f;
    QVERIFY(YearEndRules::close(QDate(2022, 3, 31), accountByCode(3100)).refusal.isEmpty());
    sale(1, at(QDate(2022, 4, 1), QTime(0, 0)), 500); // midnight after the closing
    storeVoucher(2, at(QDate(2022, 6, 1), QTime(10, 0)), "rent", {{6100, 200, QString()}, {1210, -200, QString()}});
    db.commit();
    ScriptedDialogs dialogs;
    ScopedService<DialogService> useDialogs(&dialogs);
    FixedClock clock(QDateTime(QDate(2023, 5, 10), QTime(9, 0)));
    ScopedService<Clock> useClock(&clock);

    TMainForm main(nullptr, companyWindowOptions(f.dir.path()));
    QVERIFY(showActive(main));
    DialogDriver driver;
    int historyColumns = 0;
    driver.next([&](QDialog* dlg) {
        auto* form = qobject_cast<TYearEndForm*>(dlg);
        QVERIFY(form);
        QCOMPARE(form->transDate->text(), QStringLiteral("2023/03/31"));
        QCOMPARE(form->profitLost->text(), QStringLiteral("300.00"));
        QCOMPARE(form->stock->currentText(), QStringLiteral("3100 累積盈餘"));
        QVERIFY(!form->stock->isEnabled());

        dialogs.answer(true);
        DialogDriver::key(dlg, Qt::Key_F4);
        QCOMPARE(
            dialogs.texts(),
            (QStringList{"是否決定把 '2023/03/31' 前的所有帳戶結帳, 並把 300.00 的淨損益結轉到 '3100 累積盈餘' 帳戶嗎?",
                         "結帳完成. '2023/03/31' 前的所有傳票已結帳完畢."}));
        QCOMPARE(YearEndRules::latestClosing()->profitLost, -300.0);
        QCOMPARE(form->transDate->text(), QStringLiteral("2024/03/31"));
        QCOMPARE(form->profitLost->text(), QStringLiteral("0"));

        watchModal<TYearEndReportForm>([&](TYearEndReportForm* report) {
            historyColumns = report->grid->colCount();
            report->BitBtn1->click();
        });
        DialogDriver::key(dlg, Qt::Key_F9);
        QVERIFY(historyColumns > 0);

        dialogs.answer(true);
        form->cancelYearEndButton->click();
        QCOMPARE(dialogs.asked.at(2).text, QStringLiteral("要取消 '2023/03/31' 結帳資料嗎?"));
        QCOMPARE(dialogs.asked.at(3).text, QStringLiteral("2023/03/31 的結帳已成功被取消."));
        QCOMPARE(form->transDate->text(), QStringLiteral("2023/03/31"));
        QCOMPARE(form->profitLost->text(), QStringLiteral("300.00"));
        QApplication::setActiveWindow(dlg);
        DialogDriver::key(dlg, Qt::Key_Escape);
    });
    QTest::keyClick(&main, Qt::Key_F8);
    QVERIFY(driver.ran);
    QVERIFY(!driver.stillOpen);
    QCOMPARE(historyColumns, 4); // identity, account, two closings
    QCOMPARE(closingCount(), 1);
    main.hide();
}

void YearEndFormTest::typedDateRecomputesAndRefusals()
{
    CompanyFixture f;
    sale(1, at(QDate(2023, 2, 1), QTime(9, 0)), 100);
    sale(2, at(QDate(2023, 6, 30), QTime(23, 59)), 50);
    db.commit();
    Screen s;
    s.open();
    QCOMPARE(s.form->transDate->text(), QStringLiteral("2023/03/31")); // no closing, May
    QCOMPARE(s.form->profitLost->text(), QStringLiteral("100.00"));
    s.typeDate(QStringLiteral("2023/06/30"));
    QCOMPARE(s.form->profitLost->text(), QStringLiteral("150.00")); // 23:59 of the day counts
    s.typeDate(QStringLiteral("2023/01/31"));
    QCOMPARE(s.form->profitLost->text(), QStringLiteral("0"));

    // A No answer writes nothing; Yes closes the typed day.
    s.dialogs.answer(false);
    s.key(Qt::Key_F4);
    QCOMPARE(closingCount(), 0);
    s.typeDate(QStringLiteral("2023/03/31"));
    s.dialogs.answer(true);
    s.key(Qt::Key_F4);
    QCOMPARE(closingCount(), 1);

    // The same day, or an earlier one, is refused before any question.
    for (const char* day : {"2023/03/31", "2022/12/31"}) {
        s.dialogs.asked.clear();
        s.typeDate(QString::fromLatin1(day));
        s.key(Qt::Key_F4);
        QCOMPARE(s.dialogs.texts(), QStringList{"結帳日期必須在上次結帳之後."});
    }
    // An impossible date is refused in the screen's words.
    s.dialogs.asked.clear();
    s.typeDate(QStringLiteral("2024/02/30"));
    s.key(Qt::Key_F4);
    QCOMPARE(s.dialogs.texts(), QStringList{"結帳日期錯誤."});
    QCOMPARE(closingCount(), 1);

    // No leaf equity account: refused with its own message, nothing written.
    for (int code : {3100, 3210, 3220}) {
        AccCat a;
        const auto ref = accountByCode(code);
        db.fetchRecord(AccCat::dbDescriptor(), ref.getOid(), &a);
        a.type = 2;
        db.updateRecord(AccCat::dbDescriptor(), ref.getOid(), &a);
    }
    db.commit();
    Screen other;
    other.open();
    QCOMPARE(other.form->stock->count(), 0);
    other.typeDate(QStringLiteral("2024/03/31"));
    other.key(Qt::Key_F4);
    QCOMPARE(other.dialogs.texts(), QStringList{YearEndRules::refusalText("NO_EQUITY")});
    QCOMPARE(closingCount(), 1);
}

// A database failure at the tenth closing value: nothing of the closing stays, and the screen says so.
void YearEndFormTest::failureHalfWayLeavesNothing()
{
    CompanyFixture f;
    sale(1, at(QDate(2023, 2, 1), QTime(9, 0)), 100);
    db.commit();
    db.exec("CREATE TEMP TRIGGER tenth_value BEFORE INSERT ON YearEndValue "
            "WHEN (SELECT count(*) FROM YearEndValue WHERE yearEnd = NEW.yearEnd) >= 9 "
            "BEGIN SELECT RAISE(ABORT, 'tenth value'); END");
    Screen s;
    s.open();
    s.dialogs.answer(true);
    s.key(Qt::Key_F4);
    QCOMPARE(s.dialogs.asked.size(), 2);
    QVERIFY2(s.dialogs.asked.last().text.startsWith(QStringLiteral("操作失敗, 所有更改已取消.")),
             qPrintable(s.dialogs.asked.last().text));
    QCOMPARE(closingCount(), 0);
    dbStatement values(QStringLiteral("SELECT count(*) FROM YearEndValue"));
    QVERIFY(values.next());
    QCOMPARE(values.integer(0), 0);
    QVERIFY(ledgerSettings().closeCat.isNull());
    QVERIFY(s.form->stock->isEnabled());
    db.exec("DROP TRIGGER tenth_value");
}

void YearEndFormTest::equityListAcrossClosingsAndCancels()
{
    CompanyFixture f;
    Screen s;
    s.open();
    QCOMPARE(s.form->stock->currentText(), QStringLiteral("3100 累積盈餘")); // "盈" is preselected
    QVERIFY(s.form->stock->isEnabled());
    s.form->stock->setCurrentIndex(2); // 3220
    for (int i = 0; i < 3; ++i) {
        s.dialogs.answer(true);
        s.key(Qt::Key_F4); // the picker steps a year ahead each time
    }
    QCOMPARE(closingCount(), 3);
    QCOMPARE(ledgerSettings().closeCat, accountByCode(3220));
    QVERIFY(!s.form->stock->isEnabled());
    // Cancelling twice leaves the first closing: the list stays locked on its account.
    for (int i = 0; i < 2; ++i) {
        s.dialogs.answer(true);
        s.form->cancelYearEndButton->click();
        QVERIFY(!s.form->stock->isEnabled());
    }
    QCOMPARE(closingCount(), 1);
    {
        Screen reopened;
        reopened.open();
        QCOMPARE(reopened.form->stock->currentText(), QStringLiteral("3220 提取金額"));
        QVERIFY(!reopened.form->stock->isEnabled());
    }
    QApplication::setActiveWindow(s.form.get());
    // Cancelling the last one frees the list and clears the account.
    s.dialogs.answer(true);
    s.form->cancelYearEndButton->click();
    QCOMPARE(closingCount(), 0);
    QVERIFY(s.form->stock->isEnabled());
    QVERIFY(ledgerSettings().closeCat.isNull());
    s.dialogs.asked.clear();
    s.form->cancelYearEndButton->click();
    s.key(Qt::Key_F9);
    QCOMPARE(s.dialogs.texts(), (QStringList{"沒有以往結帳資料.", "沒有以往結帳資料."}));
}

QTEST_MAIN(YearEndFormTest)
#include "tst_TYearEndForm.moc"
