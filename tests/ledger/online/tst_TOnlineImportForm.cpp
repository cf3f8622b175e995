// The online import's settings dialog, and the voucher list's "線上匯入" run through it against a
// sales server on 127.0.0.1.
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "CompanyFixture.h"
#include "FakeSalesServer.h"
#include "RecordBuilders.h"
#include "WhenModal.h"
#include "ledger/online/OnlineImport.h"
#include "ledger/online/SalesImportRun.h"
#include "ledger/online/TOnlineImportForm.h"
#include "ledger/vouchers/TGeneralLedgerListForm.h"
#include "platform/ReportGrid.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"

namespace {
// Keeps the entries in box order, so comparing the result with a list checks order as well as
// content.
QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// Selects what the box holds and types the text over it.
void retype(QLineEdit* edit, const QString& text)
{
    // The old text is selected and deleted before typing, because keys typed into a filled box
    // would add to it: "9000" over the default "8000" has to give 9000 alone. An empty text leaves
    // the box empty, which the bad port rows use.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    // Case is ignored because some boxes turn what is typed into capitals, "shop7" becoming
    // "SHOP7". The check also shows that the box took every key. On a mismatch QCOMPARE returns
    // from this helper only, so the calling test records a failure and goes on.
    QCOMPARE(edit->text().toUpper(), text.toUpper());
}
} // namespace

// The fixture is opened and closed around each test, since several of them, such as defaults and
// badPortKeepsTheDialogOpen, count on starting with no stored settings.
class tst_TOnlineImportForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Set once for the whole run, before any test. The stall cases wait for a read to time
        // out, so the read limit decides how long they take; it must also stay well above the 100
        // ms timer in listKeepsPaintingWhileTheServerStalls.
        lumora::salesServerTimeouts() = {.connectAttempts = 2,
                                         .retryIntervalMs = 20,
                                         .connectTimeoutMs = 2000,
                                         .readTimeoutMs = 1000,
                                         .writeTimeoutMs = 1000};
    }
    void init()
    {
        // A failure here makes QTest skip the test function, so no test runs on a company that did
        // not open.
        QVERIFY(f.open());
        // Tests compare the complete list of recorded messages, so anything recorded during the
        // opening must not be left in it.
        f.dialogs.asked.clear();
    }
    void cleanup() { f.close(); }
    void defaults();
    void storedSettingsWithTheirAccounts();
    void domainLookUp_data();
    void domainLookUp();
    void typedInUpperCase();
    void everyCloseStoresTheSettings();
    void badPortKeepsTheDialogOpen_data();
    void badPortKeepsTheDialogOpen();
    void listImportsTwoSales();
    void listSurvivesABadServer_data();
    void listSurvivesABadServer();
    void listKeepsPaintingWhileTheServerStalls();

private:
    // Left unopened here because init opens it for each test. With scripted dialogs, message texts
    // are recorded in f.dialogs, where the tests read them back.
    CompanyFixture f{{.opened = false, .scriptedDialogs = true}};
};

void tst_TOnlineImportForm::defaults()
{
    // The form is never shown here, so everything checked below must already be set by the
    // constructor.
    TOnlineImportForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("線上匯入設定"));
    QCOMPARE(form.domain->text(), QString());
    QCOMPARE(form.ip->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(form.port->text(), QStringLiteral("8000"));
    QCOMPARE(form.id->text(), QString());
    QCOMPARE(form.password->echoMode(), QLineEdit::Password);
    QCOMPARE(form.asset->count(), 7);
    QCOMPARE(form.asset->currentText(), QStringLiteral("1111 辦公室設備成本"));
    QVERIFY(items(form.asset).contains(QStringLiteral("1221 銀行儲蓄")));
    QCOMPARE(items(form.income), (QStringList{"4100 銷售收入", "4200 服務收入", "4300 其他收入"}));
    QCOMPARE(form.income->currentIndex(), 0);
    QCOMPARE(form.YesButton->text(), QStringLiteral("開始匯入 F4"));
    QCOMPARE(form.NoButton->text(), QStringLiteral("關閉 Esc"));
    QCOMPARE(form.helpButton->text(), QStringLiteral("說明 F1"));
}

void tst_TOnlineImportForm::storedSettingsWithTheirAccounts()
{
    OnlineImport row;
    row.ip = QStringLiteral("10.1.2.3");
    row.port = 9100;
    row.id = QStringLiteral("SHOP");
    row.password = QStringLiteral("SECRET");
    row.accCatAsset = accountByCode(1221);
    row.accCatIncome = accountByCode(4300);
    // Has to come before the form is built, because the constructor reads the stored row.
    lumora::storeOnlineImport(row);

    TOnlineImportForm form;
    QCOMPARE(form.ip->text(), QStringLiteral("10.1.2.3"));
    QCOMPARE(form.port->text(), QStringLiteral("9100"));
    QCOMPARE(form.id->text(), QStringLiteral("SHOP"));
    QCOMPARE(form.password->text(), QStringLiteral("SECRET"));
    QCOMPARE(form.asset->currentText(), QStringLiteral("1221 銀行儲蓄"));
    QCOMPARE(form.income->currentText(), QStringLiteral("4300 其他收入"));
    // Turns the chosen entry back into the account reference that the settings row stores, not the
    // visible code 1221.
    QCOMPARE(TOnlineImportForm::selectedAccount(form.asset), accountByCode(1221));
}

void tst_TOnlineImportForm::domainLookUp_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("ip");
    QTest::newRow("localhost") << "localhost"
                               << "127.0.0.1";
    // Names ending in .invalid are reserved and never resolve, so the row doesn't depend on the
    // network the test runs in.
    QTest::newRow("a name nobody knows") << "no-such-host.invalid"
                                         << "10.9.9.9";
    QTest::newRow("blanks only") << "   "
                                 << "10.9.9.9";
}

void tst_TOnlineImportForm::domainLookUp()
{
    QFETCH(QString, domain);
    QFETCH(QString, ip);
    TOnlineImportForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ip->setText(QStringLiteral("10.9.9.9"));
    form.domain->setFocus();
    QTest::keyClicks(form.domain, domain);
    QTest::keyClick(form.domain, Qt::Key_Return);
    // Read straight after the key press with no waiting, so the look-up must be finished by the
    // time the key has been handled.
    QCOMPARE(form.ip->text(), ip);
    QVERIFY(form.isVisible()); // Enter in the domain never closes the dialog
    QCOMPARE(f.dialogs.asked.size(), 0);
    // Rejecting stores the settings too, and the block below depends on it: the second dialog
    // finds the domain typed here.
    form.reject();

    // Opened with a stored domain, the dialog looks it up at once.
    if (domain == QLatin1String("localhost")) {
        TOnlineImportForm again;
        QCOMPARE(again.domain->text(), domain);
        QCOMPARE(again.ip->text(), QStringLiteral("127.0.0.1"));
    }
}

void tst_TOnlineImportForm::typedInUpperCase()
{
    TOnlineImportForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    retype(form.id, QStringLiteral("shop7"));
    retype(form.password, QStringLiteral("pw"));
    QCOMPARE(form.id->text(), QStringLiteral("SHOP7"));
    // text() returns the real characters even though the box shows them masked.
    QCOMPARE(form.password->text(), QStringLiteral("PW"));
    form.reject();
}

void tst_TOnlineImportForm::everyCloseStoresTheSettings()
{
    TOnlineImportForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The domain is left without pressing Enter, and the address is typed after it, so the typed
    // address is the one expected in the stored row.
    retype(form.domain, QStringLiteral("sales.example"));
    retype(form.ip, QStringLiteral("192.168.1.20"));
    retype(form.port, QStringLiteral("9000"));
    retype(form.id, QStringLiteral("abc"));
    retype(form.password, QStringLiteral("xyz"));
    form.asset->setCurrentIndex(form.asset->findText(QStringLiteral("1230 應收帳款")));
    // Index 2 is the third income account, 4300, which the stored row is checked for below.
    form.income->setCurrentIndex(2);
    // Escape counts as a rejection, yet the settings must be stored just as with F4.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));

    // Discards whatever was not committed, so the read that follows finds the row only if closing
    // the dialog committed it.
    db.rollback(); // stored and committed
    const std::optional<OnlineImport> row = lumora::readOnlineImport();
    QVERIFY(row);
    QCOMPARE(row->domain, QStringLiteral("sales.example"));
    QCOMPARE(row->ip, QStringLiteral("192.168.1.20"));
    QCOMPARE(row->port, 9000);
    QCOMPARE(row->id, QStringLiteral("ABC"));
    QCOMPARE(row->password, QStringLiteral("XYZ"));
    QCOMPARE(row->accCatAsset, accountByCode(1230));
    QCOMPARE(row->accCatIncome, accountByCode(4300));

    // One row only, whatever closes the dialog.
    TOnlineImportForm second;
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    // The port loaded from the stored row is 9000, so F4 passes the port check and closes the
    // dialog.
    QTest::keyClick(&second, Qt::Key_F4);
    QCOMPARE(second.result(), int(QDialog::Accepted));
    dbCursor<OnlineImport> rows;
    // select() gives the number of rows: the second close must replace the first row, not add
    // another.
    QCOMPARE(rows.select(), 1);
}

void tst_TOnlineImportForm::badPortKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("port");
    // 0 and 65536 lie just outside the allowed range; the others are a stray letter, no text and a
    // negative number. The empty text gets a row name of its own so that it can be recognised in
    // the test output.
    for (const char* p : {"0", "65536", "80A", "", "-5"}) QTest::newRow(*p ? p : "empty") << QString::fromLatin1(p);
}

void tst_TOnlineImportForm::badPortKeepsTheDialogOpen()
{
    QFETCH(QString, port);
    TOnlineImportForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    retype(form.port, port);
    QTest::keyClick(&form, Qt::Key_F4);
    QVERIFY(form.isVisible());
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("Port 值必須是 1 至 65535 的整數.")});
    // The port is checked before anything is written, so a refused close leaves no settings row
    // behind.
    QVERIFY(!lumora::readOnlineImport());
    // The same dialog is corrected and closed, showing that the refusal leaves it usable. 65535 is
    // the highest port accepted.
    retype(form.port, QStringLiteral("65535"));
    QTest::keyClick(&form, Qt::Key_F4);
    QVERIFY(!form.isVisible());
    QCOMPARE(lumora::readOnlineImport()->port, 65535);
}

void tst_TOnlineImportForm::listImportsTwoSales()
{
    FakeSalesServer server(salesServerScript(
        {.sales = {{"1001", "2024/01/02", "網上銷售", "100"}, {"1002", "2024/01/03", "門市", "250.5"}}}));
    TGeneralLedgerListForm list;
    QVERIFY(list.onlineImportButton->isEnabled());
    bool asked = false;
    // Must be set up before the click, because the click opens the dialog modally and returns only
    // after this callback has closed it and the import has run.
    watchModal<TOnlineImportForm>(
        [&server](TOnlineImportForm* form) {
            retype(form->port, QString::number(server.port()));
            retype(form->id, QStringLiteral("shop"));
            form->asset->setCurrentIndex(form->asset->findText(QStringLiteral("1221 銀行儲蓄")));
            form->YesAction->trigger(); // F4
        },
        {.seen = &asked});
    list.onlineImportButton->click();
    QVERIFY(asked);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("成功匯入傳票數量 2")});
    QCOMPARE(voucherCount(), 2);
    // The second voucher comes from sale 1002. Its first line is on the asset account chosen in
    // the dialog, and its second line carries the amount 250.5 with a minus sign.
    QCOMPARE(std::get<0>(storedVoucher(2).lines[0]), 1221);
    QCOMPARE(std::get<2>(storedVoucher(2).lines[1]), -250.5);
    QVERIFY(list.ProgressBar1->isHidden());
    QCOMPARE(list.eGrid->rowCount(), 5);
    QCOMPARE(list.eGrid->cell(6, 4), QStringLiteral("1002"));
    // The list was searched again and shows them.
    QCOMPARE(list.grid->rowCount(), 3);
    // The server is finished before its recorded requests are read.
    server.finish();
    // The length is given because the payload contains zero bytes, at which a plain C string would
    // end. Each text ends with one: "VezAZ" takes 6 bytes, "SHOP" 5 and the empty password 1,
    // together 12.
    QCOMPARE(server.requests()[0].payload, QByteArray("VezAZ\0SHOP\0\0", 12));
}

void tst_TOnlineImportForm::listSurvivesABadServer_data()
{
    QTest::addColumn<int>("fault");
    // The fault is passed as an int and cast back to FetchFault in the test.
    QTest::newRow("huge length") << int(FetchFault::HugeLength);
    QTest::newRow("garbage") << int(FetchFault::Garbage);
    QTest::newRow("nothing") << int(FetchFault::Stall);
}

void tst_TOnlineImportForm::listSurvivesABadServer()
{
    QFETCH(int, fault);
    FakeSalesServer server(
        salesServerScript({.sales = {{"1001", "2024/01/02", "x", "100"}}, .fetchFault = FetchFault(fault)}));
    TGeneralLedgerListForm list;
    watchModal<TOnlineImportForm>([&server](TOnlineImportForm* form) {
        retype(form->port, QString::number(server.port()));
        form->YesAction->trigger(); // F4
    });
    list.onlineImportButton->click();
    // All three faults end in this one message. For the stalled server it appears only once the
    // read has timed out. An empty list here would also reveal that the dialog never opened.
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("無法連線")});
    QCOMPARE(voucherCount(), 0);
    QVERIFY(list.ProgressBar1->isHidden());
    // The list still works.
    list.queryButtonClick();
    // A list without vouchers still counts one row, which is why two imported vouchers give 3 in
    // listImportsTwoSales.
    QCOMPARE(list.grid->rowCount(), 1);
}

void tst_TOnlineImportForm::listKeepsPaintingWhileTheServerStalls()
{
    FakeSalesServer server(salesServerScript({.fetchFault = FetchFault::Stall}));
    TGeneralLedgerListForm list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    bool ticked = false;
    watchModal<TOnlineImportForm>([&server, &ticked, &list](TOnlineImportForm* form) {
        retype(form->port, QString::number(server.port()));
        // Due while the run waits for the reply: only the run's own waiting can let it fire. The
        // list's window is asked to close meanwhile, and stays.
        QTimer::singleShot(100, [&ticked, &list] {
            // Runs from the event loop, so the flag stays false if the run blocks that loop until
            // the read times out.
            ticked = true;
            list.close();
        });
        // Follows the start of the timer at once, so the dialog is gone long before the 100 ms are
        // over and the tick falls into the wait for the server, which lasts up to the 1000 ms read
        // limit.
        form->YesAction->trigger(); // F4
    });
    list.onlineImportButton->click();
    QVERIFY(ticked);
    // The close request made during the run must have been refused, or the list would be hidden by
    // now.
    QVERIFY(list.isVisible());
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("無法連線")});
}

// Widgets need a full QApplication, which this macro creates. The .moc include below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_TOnlineImportForm)
#include "tst_TOnlineImportForm.moc"
