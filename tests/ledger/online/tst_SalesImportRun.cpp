// The online sales import's run against a real sales server on 127.0.0.1 and a real company file:
// confirmed vouchers kept, every refusal and failure stopping the run with its message and leaving
// no voucher the server did not confirm.
#include <QTest>
#include <QtEndian>

#include "CompanyFixture.h"
#include "FakeSalesServer.h"
#include "RecordBuilders.h"
#include "ledger/online/SalesImportRun.h"
#include "store/Store.h"

using lumora::SalesImportResult;

namespace {
// Short limits, so that a server that stalls or is absent costs a test about a second, not the
// 5,000 ms a FakePeer read may wait.
SocketTimeouts quick()
{
    return {.connectAttempts = 2,
            .retryIntervalMs = 20,
            .connectTimeoutMs = 2000,
            .readTimeoutMs = 1000,
            .writeTimeoutMs = 1000};
}

// The first account receives the debit and the second the credit: a sale of 100 gives 1210 +100
// and 4100 -100.
lumora::SalesImportSettings settingsFor(quint16 port)
{
    return {QStringLiteral("127.0.0.1"), QString::number(port),       QStringLiteral("SHOP"),
            QStringLiteral("PW"),        QStringLiteral("1210 現金"), QStringLiteral("4100 銷售收入")};
}

// The result together with the messages made from it, so a test can check both the stop reason and
// the wording.
struct Outcome {
    SalesImportResult result;
    QStringList messages;
};

// Runs the import; `tune` may change the run before it starts (the socket it opened is `*opened`).
Outcome importFrom(quint16 port, const std::function<void(lumora::SalesImportRun&, BlockingSocket**)>& tune = {})
{
    lumora::SalesImportRun run;
    // Still null when `tune` is called, which is why `tune` gets the pointer's address. The run
    // owns the socket, so the pointer may be used only from hooks called while the run holds it.
    BlockingSocket* opened = nullptr;
    run.openSocket = [&opened](const QString& address) {
        auto s = std::make_unique<BlockingSocket>(address, quick());
        s->connect();
        opened = s.get();
        return s;
    };
    // The sales carry a date but no time; this becomes the time of the stored vouchers.
    run.timeText = QStringLiteral("10:30");
    run.commitAtEdge = [] { db.commit(); }; // the screen's edge
    run.rollbackAtEdge = [] { db.rollback(); };
    // Called after the defaults are set, so a test can replace the commit or the save and keep the
    // rest.
    if (tune) tune(run, &opened);
    Outcome o;
    o.result = run.run(settingsFor(port));
    o.messages = lumora::salesImportMessages(o.result);
    return o;
}

// The invoices the client asked to have confirmed, in order, whether or not the server accepted
// them: a refused 1002 is listed too. The list request has command 9 and is passed over. Call
// server.finish() first, so that the serving thread has ended.
QList<qint32> confirmedInvoices(const FakeSalesServer& server)
{
    QList<qint32> out;
    for (const FakeRequest& r : server.requests())
        if (r.command == 7) out << qFromLittleEndian<qint32>(r.payload.constData() + r.payload.size() - 4);
    return out;
}

FakeSale sale(int invoice, const QString& amount, const QString& description = QStringLiteral("sale"),
              const QString& date = QStringLiteral("2024/03/05"))
{
    return {QString::number(invoice), date, description, amount};
}

const QString count0 = QStringLiteral("成功匯入傳票數量 0");
} // namespace

// Each test starts its own server on a free port and runs the import on the company file that init
// opens. The tests look at three things: the messages, the vouchers left in the file, and the
// invoices that reached the server.
class tst_SalesImportRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(f.open()); }
    void cleanup()
    {
        // No write was left pending by the run.
        const int stored = voucherCount();
        // A voucher stored but not committed would vanish here, and the second count would be
        // lower than the first.
        db.rollback();
        QCOMPARE(voucherCount(), stored);
        f.close();
    }
    void noRecords();
    void twoSalesBecomeTwoConfirmedVouchers();
    void refusedInvoiceStopsTheRun();
    void recordsTheSaveRefuses_data();
    void recordsTheSaveRefuses();
    void unreadableRecordsStopBeforeTheSave_data();
    void unreadableRecordsStopBeforeTheSave();
    void badFetchRepliesImportNothing_data();
    void badFetchRepliesImportNothing();
    void lostConfirmationsRollTheVoucherBack_data();
    void lostConfirmationsRollTheVoucherBack();
    void confirmThatCannotBeSent();
    void commitFailingAfterAcceptanceNamesTheInvoice();
    void loginBig5CannotCarry();
    void failureWhileSavingRollsTheVoucherBack();

private:
    // Built unopened and shared by the tests; init and cleanup open and close it around each one.
    CompanyFixture f{{.opened = false}};
};

// An empty list is a valid reply: the run completes and reports 0. Its staging holds only the
// unused row 0, hence size 1.
void tst_SalesImportRun::noRecords()
{
    FakeSalesServer server(salesServerScript({}));
    const Outcome o = importFrom(server.port());
    QCOMPARE(o.result.stop, SalesImportResult::Completed);
    QCOMPARE(o.messages, QStringList{count0});
    QCOMPARE(voucherCount(), 0);
    QCOMPARE(int(o.result.staging.size()), 1);
}

void tst_SalesImportRun::twoSalesBecomeTwoConfirmedVouchers()
{
    FakeSalesServer server(
        salesServerScript({.sales = {sale(1001, QStringLiteral("100"), QStringLiteral("門市銷售 一號")),
                                     sale(1002, QStringLiteral("250"))}}));
    const Outcome o = importFrom(server.port());
    QCOMPARE(o.messages, QStringList{QStringLiteral("成功匯入傳票數量 2")});
    // Joins the serving thread, so the requests compared below are complete.
    server.finish();
    QCOMPARE(confirmedInvoices(server), (QList<qint32>{1001, 1002}));
    QCOMPARE(server.requests()[0].command, 9);
    // The size is given because the texts contain zero bytes: 6 + 5 + 3 = 14. A plain literal
    // would end at the first one.
    QCOMPARE(server.requests()[0].payload, QByteArray("VezAZ\0SHOP\0PW\0", 14));

    const StoredVoucher first = storedVoucher(1);
    QVERIFY(first.found);
    QCOMPARE(first.header.remark, QStringLiteral("門市銷售 一號"));
    QCOMPARE(first.header.type, 0);
    // The day comes from the sale, the 10:30 from the run's timeText.
    QCOMPARE(first.header.transDate.asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    QCOMPARE(first.lines, (QList<std::tuple<int, QString, double>>{{1210, QStringLiteral("門市銷售 一號"), 100.0},
                                                                   {4100, QStringLiteral("門市銷售 一號"), -100.0}}));
    const StoredVoucher second = storedVoucher(2);
    QCOMPARE(second.lines, (QList<std::tuple<int, QString, double>>{{1210, QStringLiteral("sale"), 250.0},
                                                                    {4100, QStringLiteral("sale"), -250.0}}));
    QCOMPARE(voucherCount(), 2);
    // One past the last voucher number used, 2.
    QCOMPARE(ledgerSettings().generalLedger, 3);

    // Staged as the list's work table holds them: row 0 unused, two rows per record.
    QCOMPARE(int(o.result.staging.size()), 5);
    // Record k takes rows 2k - 1 and 2k, so the second sale is in rows 3 and 4. The debit row has
    // its amount in column 4 and leaves column 5 empty; the credit row has it in column 5.
    QCOMPARE(o.result.staging[3], (lumora::SalesStagingRow{QStringLiteral("2024/03/05"), QStringLiteral("sale"),
                                                           QStringLiteral("1210"), QStringLiteral("sale"),
                                                           QStringLiteral("250"), QString(), QStringLiteral("1002")}));
    QCOMPARE(o.result.staging[4][2], QStringLiteral("4100"));
    QCOMPARE(o.result.staging[4][5], QStringLiteral("250"));
}

// Each voucher is committed on its own after its confirmation. The refusal of 1002 therefore
// undoes only voucher 2, voucher 1 stays, and 1003 is not sent.
void tst_SalesImportRun::refusedInvoiceStopsTheRun()
{
    FakeSalesServer server(
        salesServerScript({.sales = {sale(1001, "100"), sale(1002, "200"), sale(1003, "300")}, .refused = {1002}}));
    const Outcome o = importFrom(server.port());
    QCOMPARE(o.messages,
             (QStringList{QStringLiteral("匯入到以下發票編號停止了: 1002"), QStringLiteral("成功匯入傳票數量 1")}));
    server.finish();
    QCOMPARE(confirmedInvoices(server), (QList<qint32>{1001, 1002}));
    QCOMPARE(voucherCount(), 1);
    QVERIFY(storedVoucher(1).found);
    QVERIFY(!storedVoucher(2).found);
}

void tst_SalesImportRun::recordsTheSaveRefuses_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("why");
    QTest::newRow("amount 0") << "0"
                              << "2024/03/05"
                              << "不可相等於 0";
    QTest::newRow("amount abc") << "abc"
                                << "2024/03/05"
                                << "第1行金額必須是數值: abc";
    // This row depends on the closing of 2024-01-31 that the test stores; its date lies before it,
    // while the other rows' dates lie after.
    QTest::newRow("closed period") << "10"
                                   << "2024/01/15"
                                   << "傳票日期不能在結帳之前.";
}

void tst_SalesImportRun::recordsTheSaveRefuses()
{
    QFETCH(QString, amount);
    QFETCH(QString, date);
    QFETCH(QString, why);
    // Committed before the import, so that a rollback during the run cannot take the closing away.
    storeClosing(tavixTDateTime(QDate(2024, 1, 31)));
    db.commit();
    FakeSalesServer server(
        salesServerScript({.sales = {sale(1001, "5"), sale(1002, amount, "x", date), sale(1003, "7")}}));
    const Outcome o = importFrom(server.port());
    QCOMPARE(o.result.stop, SalesImportResult::Refused);
    // Three messages: the save's own reason, the row where the import stopped, and the count of
    // what was kept.
    QCOMPARE(o.messages.size(), 3);
    QVERIFY2(o.messages[0].contains(why), qPrintable(o.messages[0]));
    // The second record fills rows 3 and 4, and a refusal by the save names 5, the row after them.
    // A record that cannot be read names its own first row, 3, in the test below.
    QCOMPARE(o.messages[1], QStringLiteral("匯入到以下行數出問題, 那行後的資料無法匯入, 請修改後重新匯入: 5"));
    QCOMPARE(o.messages[2], QStringLiteral("成功匯入傳票數量 1"));
    server.finish();
    // The save comes before the confirmation, so the server does not hear of a record the save
    // refused.
    QCOMPARE(confirmedInvoices(server), QList<qint32>{1001});
    QCOMPARE(voucherCount(), 1);
}

void tst_SalesImportRun::unreadableRecordsStopBeforeTheSave_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("date");
    QTest::newRow("invoice not a number") << "A-17"
                                          << "2024/03/05";
    // One more than 2,147,483,647, the largest invoice that fits the four bytes of a confirmation.
    QTest::newRow("invoice beyond 32 bits") << "2147483648"
                                            << "2024/03/05";
    // Well formed, but February 2024 has 29 days.
    QTest::newRow("date that does not read") << "1002"
                                             << "2024/02/30";
    QTest::newRow("no date") << "1002"
                             << "soon";
}

void tst_SalesImportRun::unreadableRecordsStopBeforeTheSave()
{
    QFETCH(QString, invoice);
    QFETCH(QString, date);
    int saves = 0;
    FakeSalesServer server(salesServerScript({.sales = {sale(1001, "5"), {invoice, date, "x", "9"}, sale(1003, "7")}}));
    const Outcome o = importFrom(server.port(), [&saves](lumora::SalesImportRun& run, BlockingSocket**) {
        // Counts the calls and still saves for real, so the first sale goes through as usual.
        run.save = [&saves](const lumora::VoucherDraft& d) {
            ++saves;
            return lumora::VoucherSaver::save(d);
        };
    });
    QCOMPARE(o.messages, (QStringList{QStringLiteral("匯入到以下行數出問題, 那行後的資料無法匯入, 請修改後重新匯入: 3"),
                                      QStringLiteral("成功匯入傳票數量 1")}));
    // Only sale 1001 reached the save; the unreadable record stopped the run before its own call.
    QCOMPARE(saves, 1);
    server.finish();
    QCOMPARE(confirmedInvoices(server), QList<qint32>{1001});
    QCOMPARE(voucherCount(), 1);
}

void tst_SalesImportRun::badFetchRepliesImportNothing_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("listening");
    // The server itself is sound here; the test sends the client to an unused port instead.
    QTest::newRow("nobody listening") << int(FetchFault::None) << false;
    // The two sales make 25 + 25 + 1 = 51 bytes, and 48 are announced. Within those the last
    // amount, 250, reads 25 and has no zero byte.
    QTest::newRow("length shorter than the bytes") << int(FetchFault::ShortLength) << true;
    QTest::newRow("length longer than the bytes") << int(FetchFault::LongLength) << true;
    QTest::newRow("length -1") << int(FetchFault::MinusOne) << true;
    QTest::newRow("length 2,147,483,647") << int(FetchFault::HugeLength) << true;
    // Half of 51 is 25 bytes, exactly the first sale. A complete record at the front must not be
    // imported when the announced length was not reached.
    QTest::newRow("close mid-payload") << int(FetchFault::CloseMidPayload) << true;
    QTest::newRow("garbage") << int(FetchFault::Garbage) << true;
    QTest::newRow("text without its zero byte") << int(FetchFault::NoZero) << true;
    QTest::newRow("no ending empty invoice") << int(FetchFault::NoEnd) << true;
    // Ends through the client's read limit set in quick(); the server side stays silent until it
    // is stopped.
    QTest::newRow("stall") << int(FetchFault::Stall) << true;
    QTest::newRow("closed without a reply") << int(FetchFault::CloseAtOnce) << true;
}

void tst_SalesImportRun::badFetchRepliesImportNothing()
{
    QFETCH(int, fault);
    QFETCH(bool, listening);
    FakeSalesServer server(
        salesServerScript({.sales = {sale(1001, "100"), sale(1002, "250")}, .fetchFault = FetchFault(fault)}));
    const quint16 port = listening ? server.port() : FakeSalesServer::unusedPort();
    int saves = 0;
    const Outcome o = importFrom(port, [&saves](lumora::SalesImportRun& run, BlockingSocket**) {
        run.save = [&saves](const lumora::VoucherDraft& d) {
            ++saves;
            return lumora::VoucherSaver::save(d);
        };
    });
    // Every fault gives the same stop and the same single message, so the user sees no difference
    // between an absent server and a broken list.
    QCOMPARE(o.result.stop, SalesImportResult::NotConnected);
    QCOMPARE(o.messages, QStringList{QStringLiteral("無法連線")}); // and no summary
    QVERIFY(!o.result.reachedList());
    // The list is checked as a whole before the first save: with only the ending byte missing both
    // sales are readable, and still neither is saved.
    QCOMPARE(saves, 0);
    QCOMPARE(voucherCount(), 0);
    server.finish();
    QVERIFY(confirmedInvoices(server).isEmpty());
}

void tst_SalesImportRun::lostConfirmationsRollTheVoucherBack_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("closed before the reply") << int(ConfirmFault::CloseBeforeReply);
    QTest::newRow("reply stalled") << int(ConfirmFault::StallReply);
    QTest::newRow("reply of 8 bytes") << int(ConfirmFault::WrongSize);
}

// Voucher 2 is stored when its confirmation goes wrong, but not yet committed, so it can be rolled
// back. The message is the one for a refused invoice, because without a valid reply the run cannot
// count 1002 as accepted.
void tst_SalesImportRun::lostConfirmationsRollTheVoucherBack()
{
    QFETCH(int, fault);
    // Only 1002 misbehaves: 1001 is confirmed normally, which shows that a later failure leaves a
    // committed voucher alone.
    FakeSalesServer server(salesServerScript({.sales = {sale(1001, "100"), sale(1002, "250"), sale(1003, "1")},
                                              .confirmFault = ConfirmFault(fault),
                                              .confirmFaultAt = 1002}));
    const Outcome o = importFrom(server.port());
    QCOMPARE(o.messages,
             (QStringList{QStringLiteral("匯入到以下發票編號停止了: 1002"), QStringLiteral("成功匯入傳票數量 1")}));
    QCOMPARE(voucherCount(), 1);
    QVERIFY(!storedVoucher(2).found);
    // Also releases the script in the stalled case, which waits for the stop.
    server.finish();
    QVERIFY(!confirmedInvoices(server).contains(1003));
}

void tst_SalesImportRun::confirmThatCannotBeSent()
{
    FakeSalesServer server(salesServerScript({.sales = {sale(1001, "100"), sale(1002, "250")}}));
    // The connection breaks while the second voucher is saved.
    const Outcome o = importFrom(server.port(), [](lumora::SalesImportRun& run, BlockingSocket** opened) {
        // `opened` is followed at the time of the save, when the socket exists; it was still null
        // when this hook was set.
        run.save = [opened](const lumora::VoucherDraft& d) {
            const lumora::VoucherSaveResult r = lumora::VoucherSaver::save(d);
            // Voucher 2 is already stored here, so the failure falls between the save and the
            // sending of its confirmation.
            if (r.number == 2) (*opened)->close();
            return r;
        };
    });
    // The first message begins with the lost connection, unlike the one for a reply that did not
    // come, so the two cases can be told apart.
    QCOMPARE(o.messages, (QStringList{QStringLiteral("無法連線, 匯入到以下發票編號停止了: 1002"),
                                      QStringLiteral("成功匯入傳票數量 1")}));
    QCOMPARE(voucherCount(), 1);
}

void tst_SalesImportRun::commitFailingAfterAcceptanceNamesTheInvoice()
{
    FakeSalesServer server(salesServerScript({.sales = {sale(1001, "100"), sale(1002, "250")}}));
    int commits = 0;
    const Outcome o = importFrom(server.port(), [&commits](lumora::SalesImportRun& run, BlockingSocket**) {
        // The staging commit, the first voucher's, then the second voucher's fails.
        run.commitAtEdge = [&commits] {
            // By the third commit the server has accepted 1002, and a rollback here cannot take
            // that back. The run therefore has to name the invoice that the server counts as taken
            // and the ledger lacks.
            if (++commits == 3) throw dbException(0, QStringLiteral("disk I/O error"));
            db.commit();
        };
    });
    QCOMPARE(o.result.stop, SalesImportResult::CommitFailed);
    QCOMPARE(o.messages.size(), 2);
    // Only the beginning is compared, up to the line break after the invoice.
    QVERIFY2(o.messages[0].startsWith(QStringLiteral("伺服器已接受以下發票編號, 但傳票無法寫入帳簿: 1002\n")),
             qPrintable(o.messages[0]));
    QCOMPARE(o.messages[1], QStringLiteral("成功匯入傳票數量 1"));
    // The first voucher had its own commit and stays; the second is gone.
    QCOMPARE(voucherCount(), 1);
}

void tst_SalesImportRun::loginBig5CannotCarry()
{
    FakeSalesServer server(salesServerScript({.sales = {sale(1001, "100")}}));
    // Set up by hand, because importFrom would supply the commit and rollback whose absence is
    // tested first.
    lumora::SalesImportRun run;
    bool opened = false;
    // Returns no socket and only notes the call; both runs below must stop before they reach it.
    run.openSocket = [&opened](const QString&) {
        opened = true;
        return std::unique_ptr<BlockingSocket>();
    };
    lumora::SalesImportSettings s = settingsFor(server.port());
    // Without the screen's commit and rollback the run does not start.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, run.run(s));
    QVERIFY(!opened);
    run.commitAtEdge = [] { db.commit(); };
    run.rollbackAtEdge = [] { db.rollback(); };
    // Big5 has no code for the emoji, so the login cannot be put on the wire.
    s.password = QStringLiteral("PW😀");
    const SalesImportResult r = run.run(s);
    QCOMPARE(r.stop, SalesImportResult::LoginNotBig5);
    QVERIFY(!opened);
    // The reason alone, without a count, since no list was fetched.
    QCOMPARE(lumora::salesImportMessages(r).size(), 1);
    QCOMPARE(voucherCount(), 0);
}

void tst_SalesImportRun::failureWhileSavingRollsTheVoucherBack()
{
    FakeSalesServer server(salesServerScript({.sales = {sale(1001, "100"), sale(1002, "250")}}));
    bool thrown = false;
    // The exception leaves run() and importFrom, so there is no Outcome to compare; the file and
    // the server's records are checked instead.
    try {
        importFrom(server.port(), [](lumora::SalesImportRun& run, BlockingSocket**) {
            // The second voucher is stored, then something fails before its confirmation.
            run.save = [](const lumora::VoucherDraft& d) {
                const lumora::VoucherSaveResult r = lumora::VoucherSaver::save(d);
                // Thrown after the real save, so voucher 2 is pending in the database at this
                // moment.
                if (r.number == 2) throw dbException(0, QStringLiteral("disk I/O error"));
                return r;
            };
        });
    } catch (const dbException&) {
        thrown = true;
    }
    QVERIFY(thrown);
    // Would be 2 if the run let the exception pass without rolling back. Voucher 1 was committed
    // before the second save began.
    QCOMPARE(voucherCount(), 1);
    server.finish();
    // The failure came before the second confirmation was sent, so server and ledger agree on 1001
    // alone.
    QCOMPARE(confirmedInvoices(server), QList<qint32>{1001});
}

QTEST_GUILESS_MAIN(tst_SalesImportRun)
#include "tst_SalesImportRun.moc"
