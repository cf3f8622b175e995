// The aging reports and the party statements over documents posted through the party postings: the
// buckets counted back from the from-date, paid and outstanding, the balance at a past to-date spread
// over the documents up to it (both screens, dates typed), the rows left out, "詳查" by the
// party's identity (an id with a quote), the statement's total equal to the balance at the to-date
// (a document at exactly T too), both twins' rows and detail columns, detail order by the full stamp,
// and the detail widths shared with the account enquiry; and every screen whose grid keeps its rows' names
// in view, scrolled sideways every way a person does, a whole column beside the names, and the rows picked
// in it with clicks and shift-clicks the rows its actions take.

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <tuple>

#include "../parties/PartyFixture.h"
#include "DrawnTexts.h"
#include "GridEditor.h"
#include "RecordBuilders.h"
#include "WhenModal.h"
#include "ledger/vouchers/ColumnWidths.h"
#include "parties/PartyBalance.h"
#include "output/TPrintPreviewUForm.h"
#include "parties/PartyPosting.h"
#include "reports/AgingReport.h"
#include "reports/ReportFrame.h"
#include "reports/PartyStatement.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/TGeneralLedgerListForm.h"
#include "parties/TPartyDocumentListForm.h"
#include "parties/TPartyListForm.h"
#include "platform/ColumnFit.h"
#include "platform/ReportGrid.h"
#include "platform/StringGrid.h"
#include "reports/TAgingReportForm.h"
#include "reports/TCheckLedgerForm.h"
#include "reports/TLedgerReporttForm.h"
#include "reports/TPartyStatementForm.h"
#include "reports/TTrialBalanceForm.h"
#include "reports/TYearEndReportForm.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "shell/DateField.h"
#include "shell/Services.h"

using namespace lumora;
using K = PartyDocumentKind;

namespace {

int nextNumber = 100;

// Posts a document through the party postings; settlements against the balance unless `directAsset`.
void post(K kind, const QString& party, const tavixTDateTime& when, double amount, int directAsset = 0)
{
    const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
    PartyDocumentDraft d;
    d.kind = kind;
    d.idText = QString::number(nextNumber++);
    d.when = when;
    d.remark = QStringLiteral("r%1").arg(nextNumber - 1);
    d.partyId = party;
    d.description = QStringLiteral("bal");
    d.rows = PartyRows(3);
    d.rows[1][pcCode] = t.settlement && !directAsset ? QStringLiteral("1210") : QStringLiteral("6100");
    if (t.party == PartyKind::Customer && !t.settlement) d.rows[1][pcCode] = QStringLiteral("4100");
    d.rows[1][pcDesc] = QStringLiteral("line %1").arg(nextNumber - 1);
    d.rows[1][pcAmount] = formatAmount(amount);
    if (directAsset) {
        d.direct = true;
        d.assetAccount = PartyFixture::accountOid(directAsset);
    }
    const PartyPostResult r = PartyPosting::save(d, [](const QString&) { return true; });
    QVERIFY2(r.stored(), qPrintable(r.refusal.key));
    db.commit();
}

tavixTDateTime at(int y, int m, int d, int h = 10) { return tavixTDateTime(y, m, d, h, 0, 0); }

QStringList row(const ReportTable& t, int r)
{
    QStringList out;
    for (int c = 0; c < t.colCount(); ++c) out << t.cell(c, r);
    return out;
}

int rowOfId(const AgingTable& a, const QString& id)
{
    for (int r = 1; r < a.table.rowCount(); ++r)
        if (a.table.cell(0, r) == id) return r;
    return -1;
}

// A screen whose grid keeps its rows' names in view, opened and filled as its user opens it: the grid and
// how many of its leading columns name a row.
struct NamedGrid {
    std::unique_ptr<QDialog> form;
    QTableView* grid = nullptr;
    int frozen = 0;
};

template <class Grid> NamedGrid named(QDialog* form, Grid* grid)
{
    return {std::unique_ptr<QDialog>(form), grid, grid->frozenCols()};
}

QDateTime dayStart(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
QDateTime dayEnd(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(23, 59, 59, 999)); }

NamedGrid openNamedGrid(const QString& screen, oid_t supplier)
{
    if (screen == QLatin1String("enquiry")) {
        auto* e = new TCheckLedgerForm;
        e->selectedAccCode = 2230;
        e->fromDate->setDateTime(dayStart(2024, 1, 1));
        e->toDate->setDateTime(dayEnd(2024, 12, 31));
        e->queryButtonClick();
        return named(e, e->grid);
    }
    if (screen == QLatin1String("ledger report")) {
        auto* l = new TLedgerReporttForm;
        l->fromDate->setDateTime(dayStart(2024, 1, 1));
        l->toDate->setDateTime(dayEnd(2024, 12, 31));
        l->queryButtonClick();
        return named(l, l->grid);
    }
    if (screen == QLatin1String("voucher list")) {
        auto* v = new TGeneralLedgerListForm;
        v->fromDate->setDateTime(dayStart(2024, 1, 1));
        v->toDate->setDateTime(dayEnd(2024, 12, 31));
        v->queryButtonClick();
        return named(v, v->grid);
    }
    if (screen == QLatin1String("trial balance")) {
        auto* t = new TTrialBalanceForm;
        t->FillAccountTabs();
        return named(t, t->ActiveAccountGrid());
    }
    if (screen == QLatin1String("closing history")) {
        auto* y = new TYearEndReportForm;
        return named(y, y->grid);
    }
    if (screen == QLatin1String("aging report")) {
        auto* a = new TPayReportForm;
        a->fromDate->setDateTime(dayStart(2024, 1, 1));
        a->toDate->setDateTime(dayEnd(2024, 6, 30));
        a->queryButtonClick();
        return named(a, a->grid);
    }
    if (screen.startsWith(QLatin1String("party statement"))) {
        auto* s = new TPayStatementForm;
        s->id->setText(QStringLiteral("S"));
        s->name->setText(QStringLiteral("永利貿易有限公司"));
        s->fromDate->setDateTime(dayStart(2024, 1, 1));
        s->toDate->setDateTime(dayEnd(2024, 6, 30));
        s->party = supplier;
        s->queryButtonClick();
        if (screen.endsWith(QLatin1String("detail"))) s->dcButtonClick();
        return named(s, s->grid);
    }
    if (screen == QLatin1String("party list")) {
        auto* p = new TSupplierListForm;
        return named(p, p->grid);
    }
    auto* d = new TPayableListForm;
    d->transDate->setDate(QDate(2024, 1, 1));
    d->Search();
    return named(d, d->grid);
}

// A screen whose grid keeps its rows' names in view and acts on the rows picked in it, opened: what a grid
// row names in the books, the table that keeps it, its deletion and which of the rows picked it takes.
struct ActingGrid {
    enum Takes { AllPicked, FirstPicked, LastPicked };
    NamedGrid opened;
    std::function<oid_t(int row)> item;
    QString table;
    Takes takes = AllPicked;
    std::function<void()> remove;
};

ActingGrid openActingGrid(const QString& screen, oid_t supplier)
{
    ActingGrid a;
    a.opened = openNamedGrid(screen, supplier);
    QDialog* form = a.opened.form.get();
    if (auto* v = qobject_cast<TGeneralLedgerListForm*>(form)) {
        a.item = [v](int row) { return v->rowVoucher(row); };
        a.table = QStringLiteral("GeneralLedger");
        a.remove = [v] { v->deleteAction->trigger(); };
    } else if (auto* e = qobject_cast<TCheckLedgerForm*>(form)) {
        e->selectedAccCode = 4100; // the plain vouchers' lines, which the enquiry may delete
        e->queryButtonClick();
        a.item = [e](int row) { return row < 1 ? oid_t(0) : e->result().vouchers[size_t(row - 1)]; };
        a.table = QStringLiteral("GeneralLedger");
        a.takes = ActingGrid::LastPicked;
        a.remove = [e] { e->deleteCustomer->click(); };
    } else if (auto* p = qobject_cast<TPartyListForm*>(form)) {
        a.item = [p](int row) { return oid_t(p->grid->cell(0, row).toLongLong()); };
        a.table = QLatin1String(partyTables(PartyKind::Supplier).party);
        a.takes = ActingGrid::FirstPicked;
        a.remove = [p] { p->deleteAction->trigger(); };
    } else {
        auto* d = qobject_cast<TPartyDocumentListForm*>(form);
        a.item = [d](int row) { return oid_t(d->grid->cell(0, row).toLongLong()); };
        a.table = QLatin1String(PartyDocumentTraits::of(K::Payable).link);
        a.takes = ActingGrid::LastPicked;
        a.remove = [d] { d->deleteAction->trigger(); };
    }
    return a;
}

bool inTheBooks(const QString& table, oid_t oid)
{
    dbStatement st(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE oid = ?1").arg(table));
    st.bind(1, qint64(oid));
    return st.next() && st.integer(0) == 1;
}

} // namespace

class PartyReportsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PartyFixture> f;
    oid_t sc = 0, cc = 0;

private slots:
    void init()
    {
        f = std::make_unique<PartyFixture>();
        sc = PartyFixture::addCategory(PartyKind::Supplier, QStringLiteral("S"));
        cc = PartyFixture::addCategory(PartyKind::Customer, QStringLiteral("C"));
        db.commit();
        nextNumber = 100;
    }
    void cleanup() { f.reset(); }

    void agingBuckets()
    {
        const tavixTDateTime from = at(2024, 3, 1), to = PartyBalance::endOfDay(QDate(2024, 6, 30));
        // Due at F, a day earlier, exactly 30 days earlier, and long before.
        PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("A"), QStringLiteral("甲"));
        post(K::Payable, QStringLiteral("A"), from, 10);
        post(K::Payable, QStringLiteral("A"), tavixTDateTime(from.stamp - 1), 20);
        post(K::Payable, QStringLiteral("A"), tavixTDateTime(from.stamp - 30), 40);
        post(K::Payable, QStringLiteral("A"), tavixTDateTime(from.stamp - 200), 80);
        // Balance 1,000 over 600 (newest) and 700: 600 and 400, then nothing; paid in the period,
        // a direct payment not.
        PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("B"), QStringLiteral("乙"));
        post(K::Payable, QStringLiteral("B"), at(2024, 1, 10), 700);
        post(K::Payable, QStringLiteral("B"), at(2024, 2, 20), 600);
        post(K::Payable, QStringLiteral("B"), at(2023, 1, 10), 50);
        post(K::Payment, QStringLiteral("B"), at(2024, 4, 1), 350);
        post(K::Payment, QStringLiteral("B"), at(2024, 4, 2), 99, 1221);
        // A document after the to-date takes its share and shows nowhere.
        PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("C"), QStringLiteral("丙"));
        post(K::Payable, QStringLiteral("C"), at(2024, 7, 5), 100);
        post(K::Payable, QStringLiteral("C"), at(2024, 3, 5), 30);
        // A negative balance goes to the newest document.
        PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("D"), QStringLiteral("丁"));
        post(K::Payable, QStringLiteral("D"), at(2024, 5, 5), 30);
        post(K::Payment, QStringLiteral("D"), at(2024, 5, 6), 50);
        // Without documents: left out when nothing is settled or owed, "0" buckets otherwise; a
        // balance above every document shows nowhere beyond them.
        PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("E"), QStringLiteral("戊"));
        PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("F"), QStringLiteral("己"), 5);
        PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("G"), QStringLiteral("庚"), 100);
        post(K::Payable, QStringLiteral("G"), at(2024, 3, 5), 30);
        db.commit();

        const AgingTable a = AgingReport::build(PartyKind::Supplier, from, to);
        QCOMPARE(row(a.table, 0), QStringList({"供應商編號", "供應商名稱", "己支付", "應付金額", "未過期", "1-30 日",
                                               "31-60 日", "61-90 日", "90 日後"}));
        QCOMPARE(row(a.table, rowOfId(a, "A")).mid(1),
                 QStringList({"甲", "0", "150.00", "10.00", "60.00", "0", "0", "80.00"}));
        QCOMPARE(row(a.table, rowOfId(a, "B")).mid(2),
                 QStringList({"350.00", "1,000.00", "0", "600.00", "400.00", "0", "0"}));
        QCOMPARE(row(a.table, rowOfId(a, "C")).mid(2), QStringList({"0", "30.00", "30.00", "0", "0", "0", "0"}));
        QCOMPARE(row(a.table, rowOfId(a, "D")).mid(2), QStringList({"50.00", "-20.00", "-20.00", "0", "0", "0", "0"}));
        QCOMPARE(rowOfId(a, "E"), -1);
        QCOMPARE(row(a.table, rowOfId(a, "F")).mid(2), QStringList({"0", "5.00", "0", "0", "0", "0", "0"}));
        QCOMPARE(row(a.table, rowOfId(a, "G")).mid(2), QStringList({"0", "130.00", "30.00", "0", "0", "0", "0"}));
        QCOMPARE(a.parties.size(), size_t(a.table.rowCount()));
    }

    // Paid counts settlements by their voucher's date, also where the link's own date differs (an
    // upgraded file moved voucher dates to midnight and left the links' times); parties whose
    // documents lie interleaved keep each their own.
    void agingSettlementsByVoucherDate()
    {
        const tavixTDateTime from = at(2024, 3, 1, 0), to = PartyBalance::endOfDay(QDate(2024, 3, 31));
        PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("H"), QStringLiteral("辛"));
        PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("I"), QStringLiteral("壬"));
        for (int k = 0; k < 3; ++k) {
            post(K::Payable, QStringLiteral("H"), at(2024, 2, 1 + k), 100);
            post(K::Payable, QStringLiteral("I"), at(2024, 1, 1 + k), 10);
        }
        post(K::Payment, QStringLiteral("H"), tavixTDateTime(from.stamp - 1.0 / 86400), 1); // a second before F
        post(K::Payment, QStringLiteral("H"), from, 2);
        post(K::Payment, QStringLiteral("H"), tavixTDateTime(to.stamp), 4);
        post(K::Payment, QStringLiteral("H"), at(2024, 4, 1, 0), 8);
        post(K::Payment, QStringLiteral("I"), at(2024, 3, 9), 5);
        // The link of the payment before F dated inside the period, the one inside dated after it.
        dbStatement(QStringLiteral("UPDATE Pay SET transDate = ?1 WHERE amount = 1")).bind(1, at(2024, 3, 2)).execute();
        dbStatement(QStringLiteral("UPDATE Pay SET transDate = ?1 WHERE amount = 2")).bind(1, at(2024, 4, 2)).execute();
        db.commit();
        const AgingTable a = AgingReport::build(PartyKind::Supplier, from, to);
        // The buckets spread the balance at T, as the links date the settlements.
        QCOMPARE(row(a.table, rowOfId(a, "H")).mid(2), QStringList({"6.00", "295.00", "0", "295.00", "0", "0", "0"}));
        QCOMPARE(row(a.table, rowOfId(a, "I")).mid(2), QStringList({"5.00", "25.00", "0", "0", "25.00", "0", "0"}));
    }

    // Both screens for a period in the past, dates typed: what was outstanding at the to date is
    // spread over the documents up to it, the buckets adding up to column 3 although a large
    // settlement, and documents, came after it (X: a balance of -988,493.00 today), or the balance
    // was settled since (Y: 0 today); the default dates (today) give today's balance as before.
    void agingAtPastToDate_data()
    {
        QTest::addColumn<bool>("customers");
        QTest::newRow("應收報表") << true;
        QTest::newRow("應付報表") << false;
    }
    void agingAtPastToDate()
    {
        QFETCH(bool, customers);
        const PartyKind kind = customers ? PartyKind::Customer : PartyKind::Supplier;
        const K document = customers ? K::Receivable : K::Payable;
        const K settlement = customers ? K::Receipt : K::Payment;
        const oid_t category = customers ? cc : sc;
        PartyFixture::addParty(kind, category, QStringLiteral("X"), QStringLiteral("甲"));
        post(document, QStringLiteral("X"), at(2024, 3, 10), 3000);
        post(document, QStringLiteral("X"), at(2024, 4, 20), 2506);
        post(document, QStringLiteral("X"), at(2024, 5, 20), 5000);
        post(settlement, QStringLiteral("X"), at(2024, 5, 26), 999999);
        post(document, QStringLiteral("X"), at(2024, 6, 1), 1000);
        PartyFixture::addParty(kind, category, QStringLiteral("Y"), QStringLiteral("乙"));
        post(document, QStringLiteral("Y"), at(2024, 4, 10), 6560);
        post(settlement, QStringLiteral("Y"), at(2024, 6, 1), 6560);
        // Only a document after the to date: nothing then.
        PartyFixture::addParty(kind, category, QStringLiteral("Z"), QStringLiteral("丙"));
        post(document, QStringLiteral("Z"), at(2024, 6, 5), 700);

        std::unique_ptr<TAgingReportForm> aging;
        if (customers)
            aging = std::make_unique<TReceiveReportForm>();
        else
            aging = std::make_unique<TPayReportForm>();
        aging->resize(1024, 768);
        aging->show();
        QVERIFY(QTest::qWaitForWindowExposed(aging.get()));
        const auto shown = [&aging](const QString& id) {
            const ReportTable t = aging->grid->table();
            for (int r = 1; r < t.rowCount(); ++r)
                if (t.cell(0, r) == id) return row(t, r).mid(2);
            return QStringList();
        };
        // Today's figures on opening, as the report always gave them.
        QCOMPARE(shown("X"), QStringList({"999,999.00", "-988,493.00", "-988,493.00", "0", "0", "0", "0"}));
        QCOMPARE(shown("Y"), QStringList({"6,560.00", "0", "0", "0", "0", "0", "0"}));
        QCOMPARE(shown("Z"), QStringList({"0", "700.00", "700.00", "0", "0", "0", "0"}));

        for (DateField* field : {aging->fromDate, aging->toDate}) {
            field->selectAll();
            QTest::keyClicks(field,
                             field == aging->fromDate ? QStringLiteral("2024/05/01") : QStringLiteral("2024/5/25"));
        }
        QTest::mouseClick(aging->queryButton, Qt::LeftButton);
        QCOMPARE(aging->toDate->dateTime(), QDateTime(QDate(2024, 5, 25), QTime(23, 59, 59, 999)));
        QCOMPARE(shown("X"), QStringList({"0", "10,506.00", "5,000.00", "2,506.00", "3,000.00", "0", "0"}));
        QCOMPARE(shown("Y"), QStringList({"0", "6,560.00", "0", "6,560.00", "0", "0", "0"}));
        QVERIFY(shown("Z").isEmpty());
        // Every row's buckets add up to what was outstanding at the to date.
        const ReportTable t = aging->grid->table();
        const auto amount = [](QString text) { return text.remove(QLatin1Char(',')).toDouble(); };
        for (int r = 1; r < t.rowCount(); ++r) {
            double buckets = 0;
            for (int c = 4; c < 9; ++c) buckets += amount(t.cell(c, r));
            QVERIFY2(amountsEqual(buckets, amount(t.cell(3, r))), qPrintable(row(t, r).join(QLatin1Char(' '))));
        }
        aging->reject();
    }

    void supplierStatement()
    {
        const oid_t s = PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("S"), QStringLiteral("甲"));
        const tavixTDateTime from = at(2024, 3, 1, 0), to = PartyBalance::endOfDay(QDate(2024, 3, 31));
        post(K::Payable, QStringLiteral("S"), at(2024, 2, 1), 100);
        post(K::Payable, QStringLiteral("S"), at(2024, 3, 10), 200);
        post(K::Payment, QStringLiteral("S"), at(2024, 3, 15), 50);
        post(K::Payment, QStringLiteral("S"), at(2024, 3, 16), 70, 1221); // direct: ignored
        post(K::Payable, QStringLiteral("S"), to, 300);                   // exactly at T
        post(K::Payable, QStringLiteral("S"), at(2024, 4, 5), 40);
        const double atT = PartyBalance(PartyKind::Supplier).atStamp(s, to);
        QCOMPARE(atT, 550.0);
        const ReportTable t = PartyStatement::statement(PartyKind::Supplier, s, from, to);
        const QList<QStringList> expected = {
            {"日期", "摘要", "金額", "結餘"},
            {"上期收款記錄", "", "", ""},
            {"2024/03/01", "上期結餘", "", "100.00"},
            {"2024/03/15", "bal", "50.00", "50.00"},
            {"", "", "", ""},
            {"今期應收賬款", "", "", ""},
            {"2024/03/01", "上期結餘", "", "50.00"},
            {"2024/03/10", "bal", "200.00", "250.00"},
            {"2024/03/31", "bal", "300.00", "550.00"},
            {"", "", "", ""},
            {"", "", "今期應收總額:", "550.00"},
        };
        QCOMPARE(t.rowCount(), expected.size());
        for (int r = 0; r < t.rowCount(); ++r) QCOMPARE(row(t, r), expected[r]);

        // Detail: payments debit, payables credit, balances from the balance at T upwards.
        const ReportTable d = PartyStatement::detail(PartyKind::Supplier, s, from, to);
        QCOMPARE(row(d, 0), QStringList({"日期", "傳票編號", "備註", "摘要", "借項", "貸項", "結餘", "T"}));
        QCOMPARE(row(d, 1).mid(0, 8), QStringList({"2024/03/01", "上期結餘", "", "", "", "", "100.00", "0"}));
        QCOMPARE(row(d, 2).mid(4, 3), QStringList({"", "200.00", "300.00"}));
        QCOMPARE(row(d, 3).mid(4, 3), QStringList({"50.00", "", "250.00"}));
        QCOMPARE(row(d, 4).mid(4, 3), QStringList({"", "300.00", "550.00"}));
        QCOMPARE(d.rowCount(), 5);
        QCOMPARE(d.cell(7, 3), QString::asprintf("%g", at(2024, 3, 15).stamp));

        // Without payments: no payment block; the total is the balance at T.
        const ReportTable none = PartyStatement::statement(PartyKind::Supplier, s, at(2024, 3, 20, 0), to);
        QCOMPARE(none.cell(0, 1), QStringLiteral("今期應收賬款"));
        QCOMPARE(none.cell(3, none.rowCount() - 1), QStringLiteral("550.00"));
    }

    // The payables aging at the default widths: each column's title drawn whole in its caption.
    void agingTitlesWhole()
    {
        PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("S"), QStringLiteral("甲"));
        post(K::Payable, QStringLiteral("S"), at(2024, 3, 10), 1234567.89);
        TPayReportForm aging;
        aging.fromDate->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        aging.toDate->setDateTime(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999)));
        aging.queryButtonClick();
        aging.show();
        QVERIFY(QTest::qWaitForWindowExposed(&aging));
        QHeaderView* header = aging.grid->horizontalHeader();
        const QList<DrawnText> drawn = drawnTexts(header->viewport());
        for (int c = 0; c < aging.grid->colCount(); ++c) {
            const QRect caption(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height());
            if (!header->viewport()->rect().contains(caption)) continue; // scrolled sideways out of sight
            const DrawnText title = textIn(drawn, caption);
            QCOMPARE(title.text, aging.grid->cell(c, 0));
            QVERIFY2(title.rect.left() >= caption.left() && title.rect.right() <= caption.right() + 1,
                     qPrintable(title.text));
        }
        QCOMPARE(aging.grid->cell(0, 0), QStringLiteral("供應商編號"));
        const ShownCell owed = shownCell(aging.grid, aging.grid->model()->index(0, 3));
        QCOMPARE(owed.text, QStringLiteral("1,234,567.89"));
        QVERIFY(owed.whole);
    }

    // On the screen the total's caption is drawn whole in its cell at the default widths, a balance
    // in too narrow a column as "###"; the detail
    // exported from its print preview carries every column, the hidden sort column "T" with its title.
    void supplierStatementScreen()
    {
        const oid_t s = PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("S"), QStringLiteral("甲"));
        post(K::Payable, QStringLiteral("S"), at(2024, 3, 10), 200);
        post(K::Payment, QStringLiteral("S"), at(2024, 3, 15), 50);
        TPayStatementForm form;
        form.id->setText(QStringLiteral("S"));
        form.name->setText(QStringLiteral("甲"));
        form.fromDate->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        form.toDate->setDateTime(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999)));
        form.party = s;
        form.queryButtonClick();
        form.QDialog::show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int total = form.grid->rowCount() - 1;
        QCOMPARE(form.grid->cell(3, total), QStringLiteral("150.00"));
        QCOMPARE(form.grid->colWidth(2), 100);
        const ShownCell caption = shownCell(form.grid, form.grid->model()->index(total - 1, 2));
        QCOMPARE(caption.text, QStringLiteral("今期應收總額:"));
        QVERIFY(caption.whole);
        // The balance column narrowed by hand below its amount: "###", the amount in the tooltip.
        dragColumnBorder(form.grid, 3, 30);
        const ShownCell balance = shownCell(form.grid, form.grid->model()->index(total - 1, 3));
        QCOMPARE(balance.text, QStringLiteral("###"));
        QCOMPARE(balance.tooltip, QStringLiteral("150.00"));
        dragColumnBorder(form.grid, 3, 100);

        form.dcButtonClick();
        QVERIFY(form.grid->isColumnHidden(7));
        ScriptedFileChooser files;
        ScopedService<FileChooser> useFiles{&files};
        const QString csv = f->folder() + QStringLiteral("/detail.csv");
        files.answers << csv;
        expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
            p->exportButtonClick();
            p->reject();
        });
        form.printActionExecute();
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
        int titles = 0;
        while (titles < lines.size() && !lines[titles].startsWith(QStringLiteral("\"日期\""))) ++titles;
        QVERIFY2(titles < lines.size(), qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines[titles].split(QLatin1Char(',')).mid(0, 8),
                 (QStringList{"\"日期\"", "\"傳票編號\"", "\"備註\"", "\"摘要\"", "\"借項\"", "\"貸項\"",
                              "\"結餘\"", "\"T\""}));
        QCOMPARE(lines[titles + 1].split(QLatin1Char(',')).value(7), QStringLiteral("\"0\"")); // the opening row
        form.reject();
    }

    void customerScreens()
    {
        PartyFixture::addParty(PartyKind::Customer, cc, QStringLiteral("Q'1"), QStringLiteral("丙"));
        PartyFixture::addParty(PartyKind::Customer, cc, QStringLiteral("Q"), QStringLiteral("丁"), 9);
        // The same day: a receivable at 15:00 numbered before a receipt at 09:00.
        post(K::Receivable, QStringLiteral("Q'1"), at(2024, 3, 20, 15), 100);
        post(K::Receipt, QStringLiteral("Q'1"), at(2024, 3, 20, 9), 30);
        {
            TCheckLedgerForm enquiry; // makes the enquiry's width rows (type 2)
            enquiry.reject();
        }
        db.commit();
        TReceiveReportForm aging;
        aging.fromDate->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        aging.toDate->setDateTime(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999)));
        aging.queryButtonClick();
        QCOMPARE(aging.windowTitle(), QStringLiteral("應收報表"));
        QCOMPARE(aging.grid->table().cell(0, 0), QStringLiteral("客戶編號"));
        int r = 1;
        while (aging.grid->table().cell(0, r) != QStringLiteral("Q'1")) ++r;
        QCOMPARE(row(aging.grid->table(), r).mid(2), QStringList({"30.00", "70.00", "70.00", "0", "0", "0", "0"}));
        aging.grid->selectRow(r);
        QStringList seen;
        expectModal<TPartyStatementForm>([&](TPartyStatementForm* s) {
            const ReportTable t = s->grid->table();
            seen << s->windowTitle() << s->id->text() << s->name->text() << t.cell(4, t.rowCount() - 1) << t.cell(1, 3);
            s->dcButtonClick();
            const ReportTable d = s->grid->table();
            seen << QString::number(d.colCount()) << d.cell(5, 2) << d.cell(6, 2) << d.cell(4, 3) << d.cell(6, 3);
            // The print names the party in the third header line.
            expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
                seen << p->header3;
                p->reject();
            });
            s->printActionExecute();
            s->grid->setColWidth(2, 123);
            s->queryButtonClick(); // leaving the detail stores its widths
            seen << QString::number(s->grid->colCount());
            s->reject();
        });
        aging.detailButtonClick();
        QCOMPARE(seen, QStringList({"客戶應付報表", "Q'1", "丙", "70.00", "r101", "8", "30.00", "-30.00", "100.00",
                                    "70.00", "由2024/03/01至2024/03/31 客戶編號: Q'1 客戶名稱: 丙", "5"}));
        TCheckLedgerForm enquiry;
        QCOMPARE(enquiry.grid->colWidth(2), 123);
        aging.reject();
    }

    // Every screen whose grid keeps its rows' names in view while the figures scroll sideways, at both
    // window sizes, a figure column widened by hand where the table fits the window: keys, a click in the
    // scroll bar's trough, the wheel turned sideways, the window resized, each leaves a whole column beside
    // the names (a column half under them would show a figure's last digits); Home and Ctrl+Home bring the
    // first columns back beside them.
    void wholeColumnsBesideTheNames_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(1024, 768), QSize(1280, 800)})
            for (const char* screen : {"enquiry", "ledger report", "voucher list", "trial balance", "closing history",
                                       "aging report", "party statement", "party statement detail", "party list",
                                       "document list"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(QLatin1String(screen)).arg(size.width()).arg(size.height())))
                    << QString::fromLatin1(screen) << size;
    }
    void wholeColumnsBesideTheNames()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        const oid_t supplier =
            PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("S"), QStringLiteral("永利貿易有限公司"));
        for (const QString& other : {QStringLiteral("T"), QStringLiteral("U"), QStringLiteral("V")})
            PartyFixture::addParty(PartyKind::Supplier, sc, other, QStringLiteral("大興五金行") + other);
        for (int month = 1; month <= 6; ++month)
            for (const QString& party : {QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("U"), QStringLiteral("V")}) {
                post(K::Payable, party, at(2024, month, 3), 1234567.89 * month);
                post(K::Payment, party, at(2024, month, 20), 470702.22 * month);
            }
        for (int year = 2019; year <= 2023; ++year)
            storeClosing(at(year, 12, 31, 23), {{1210, 9876543.21 * (year - 2018)}, {2230, -1726850}, {3210, -8149693.21}});
        db.commit();

        NamedGrid opened = openNamedGrid(screen, supplier);
        QDialog* form = opened.form.get();
        QTableView* grid = opened.grid;
        const int frozen = opened.frozen;
        QVERIFY(frozen > 0);
        form->setWindowState(Qt::WindowNoState);
        form->resize(size);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(grid->model()->rowCount() > 1);
        QScrollBar* across = grid->horizontalScrollBar();
        // A table that fits the window: its first figure column widened by hand (its caption's border
        // dragged) till the figures do not.
        int first = frozen;
        while (grid->isColumnHidden(first)) ++first;
        // The width of the names as the grid shows them now.
        auto names = [&] {
            int w = 0;
            for (int c = 0; c < frozen; ++c) w += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
            return w;
        };
        if (across->maximum() == 0) {
            int figure = first;
            while (figure < grid->model()->columnCount() &&
                   (grid->isColumnHidden(figure) || !ColumnFit::of(grid)->isFigure(figure)))
                ++figure;
            QVERIFY(figure < grid->model()->columnCount());
            // A grid whose captions are its own rows has no border to drag: its columns share the window.
            if (!grid->horizontalHeader()->isVisible()) QSKIP("the table fits the window");
            dragColumnBorder(grid, figure, grid->viewport()->width() - names());
        }
        QTRY_VERIFY(across->maximum() > 0);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() / 2, frozen));
        QCOMPARE(across->value(), 0);

        // The columns in sight beside the names, in every row in sight and under their captions.
        auto faults = [&] {
            const int beside = across->value() > 0 ? names() : 0;
            QList<int> rows;
            const int top = grid->rowAt(0);
            int bottom = grid->rowAt(grid->viewport()->height() - 1);
            if (bottom < 0) bottom = grid->model()->rowCount() - 1;
            for (int r = qMax(0, top); r <= bottom; ++r) rows << r;
            QString cut = cutBesideFrozen(grid, frozen, rows);
            QHeaderView* captions = grid->horizontalHeader();
            if (captions->isVisible())
                for (const DrawnText& t : drawnTexts(captions->viewport()))
                    if (t.rect.right() > beside && t.rect.left() < beside)
                        cut += QStringLiteral("\ncaption \"%1\" under the names").arg(t.text);
            const int column = grid->columnAt(beside);
            if (beside > 0 && grid->visualRect(grid->model()->index(0, column)).left() != beside)
                cut += QStringLiteral("\ncolumn %1 starts under the names").arg(column);
            return cut;
        };
        auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(grid, k, m); };
        auto trough = [&](QStyle::SubControl part) {
            QTest::mouseClick(across, Qt::LeftButton, {}, scrollBarPart(across, part));
        };
        const QSize other = size.width() == 1024 ? QSize(1280, 800) : QSize(1024, 768);
        struct Move {
            QString what;
            std::function<void()> move;
            bool scrolls; // the view moves sideways
        };
        const QList<Move> moves{
            {"End", [&] { key(Qt::Key_End); }, true},
            {"a click left in the scroll bar", [&] { trough(QStyle::SC_ScrollBarSubPage); }, true},
            {"a sideways wheel turn", [&] { turnWheelSideways(grid->viewport(), -120); }, true},
            {"and back", [&] { turnWheelSideways(grid->viewport(), 120); }, true},
            {"a click right in the scroll bar", [&] { trough(QStyle::SC_ScrollBarAddPage); }, true},
            {"the window resized", [&] { form->resize(other); }, false},
            {"and back", [&] { form->resize(size); }, false},
            {"Left and End", [&] { key(Qt::Key_Left); key(Qt::Key_End); }, false},
        };
        for (const Move& m : moves) {
            const int before = across->value();
            m.move();
            QTRY_VERIFY2(faults().isEmpty(), qPrintable(m.what + QStringLiteral(": ") + faults()));
            if (m.scrolls) QVERIFY2(across->value() != before, qPrintable(m.what));
        }
        QVERIFY(across->value() > 0);

        // Home: the names with the first columns beside them, as the table opened.
        key(Qt::Key_Home);
        QCOMPARE(across->value(), 0);
        QCOMPARE(grid->columnAt(names() + 1), first);
        QVERIFY2(faults().isEmpty(), qPrintable(faults()));
        // Ctrl+Home from the end of the table: its first row too.
        key(Qt::Key_End);
        key(Qt::Key_End, Qt::ControlModifier);
        QVERIFY(across->value() > 0);
        key(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(across->value(), 0);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QCOMPARE(grid->columnAt(names() + 1), first);
        QVERIFY2(faults().isEmpty(), qPrintable(faults()));
        form->reject();
    }

    // Every screen whose grid keeps its rows' names in view and acts on the rows picked in it, at both window
    // sizes, its figures scrolled beside the names (the column after the names widened by its caption's
    // border to the window's edge, a click in the scroll bar's trough) or not: a row's name clicked and a
    // figure shift-clicked, or the other way round after a click on another name, pick the rows from the
    // row last clicked to the row shift-clicked, and the deletion takes those rows from the books, no
    // other: the voucher list all of them, the party list the first, the enquiry and the document list,
    // which pick one row, the row shift-clicked. A click is written "row" and "n" (a name) or "f" (a figure),
    // "+" before it with shift held.
    void rowsPickedWithClicksAreTheRowsActedOn_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<int>("from"); // the row last clicked
        QTest::addColumn<int>("to");   // the row shift-clicked
        for (const char* screen : {"voucher list", "enquiry", "party list", "document list"})
            for (const QSize size : {QSize(1024, 768), QSize(1280, 800)})
                for (const bool scrolled : {true, false})
                    for (const auto& [clicks, from, to] : {std::tuple{"3n +6f", 3, 6}, std::tuple{"8n 3f +5n", 3, 5}})
                        QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3 %4 %5")
                                                     .arg(QLatin1String(screen))
                                                     .arg(size.width())
                                                     .arg(size.height())
                                                     .arg(QLatin1String(scrolled ? "scrolled" : "unscrolled"),
                                                          QLatin1String(clicks))))
                            << QString::fromLatin1(screen) << size << scrolled << QString::fromLatin1(clicks) << from << to;
    }
    void rowsPickedWithClicksAreTheRowsActedOn()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        QFETCH(bool, scrolled);
        QFETCH(QString, clicks);
        QFETCH(int, from);
        QFETCH(int, to);
        // Ten plain vouchers in January (the voucher list's first rows, the lines of 4100), nine suppliers
        // without documents before the one with ten payables in March.
        const QString longName = QStringLiteral("香港九龍觀塘區開源道五金建材貿易有限公司附屬物流倉庫及零售門市部門");
        for (int n = 1; n <= 10; ++n)
            storeVoucher(n, at(2024, 1, n), QStringLiteral("租金%1").arg(n),
                         {{1210, 1000.0 * n, QStringLiteral("收款")}, {4100, -1000.0 * n, QStringLiteral("銷售")}});
        for (int n = 1; n <= 9; ++n)
            PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("P%1").arg(n), QStringLiteral("%1大興五金行").arg(n) + longName);
        const oid_t supplier = PartyFixture::addParty(PartyKind::Supplier, sc, QStringLiteral("S"), QStringLiteral("永利貿易") + longName);
        db.commit();
        for (int n = 1; n <= 10; ++n) post(K::Payable, QStringLiteral("S"), at(2024, 3, n), 1234.5 * n);

        ActingGrid acting = openActingGrid(screen, supplier);
        QDialog* form = acting.opened.form.get();
        auto* grid = acting.opened.grid;
        const int frozen = acting.opened.frozen;
        form->setWindowState(Qt::WindowNoState);
        form->resize(size);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QList<oid_t> items{0};
        for (int r = 1; r <= 8; ++r) {
            items << acting.item(r);
            QVERIFY(items.last() != 0);
            if (acting.table == QLatin1String("GeneralLedger")) { // a plain voucher
                dbStatement type(QStringLiteral("SELECT type FROM GeneralLedger WHERE oid = ?1"));
                type.bind(1, qint64(items.last()));
                QVERIFY(type.next() && type.integer(0) == 0);
            }
            if (screen == QLatin1String("party list")) QVERIFY(items.last() != supplier); // one without documents
        }
        const int fixedRows = qobject_cast<TReportGrid*>(grid) ? qobject_cast<TReportGrid*>(grid)->fixedRows() : 0;
        auto index = [&](int row, int col) { return grid->model()->index(row - fixedRows, col); };

        // A row's name: the first frozen column wide enough to click; a figure: the last figure column.
        int name = 0;
        while (grid->isColumnHidden(name) || grid->columnWidth(name) < 20) ++name;
        QVERIFY(name < frozen);
        int figure = grid->model()->columnCount() - 1;
        while (grid->isColumnHidden(figure) || !ColumnFit::of(grid)->isFigure(figure)) --figure;
        QVERIFY(figure >= frozen);
        auto names = [&] { // as wide as shown now
            int w = 0;
            for (int c = 0; c < frozen; ++c) w += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
            return w;
        };
        QScrollBar* across = grid->horizontalScrollBar();
        if (scrolled) {
            int first = frozen;
            while (grid->isColumnHidden(first)) ++first;
            if (grid->horizontalHeader()->isVisible()) {
                dragColumnBorder(grid, first, grid->viewport()->width() - names());
                QTRY_VERIFY(grid->columnViewportPosition(figure) >= grid->viewport()->width());
            } else {
                // A grid whose captions are its own rows has no border to drag, and its texts give up width
                // before a figure leaves the window: the window beside another (half the screen, or as narrow
                // as it goes where that is wider), the long names' column stored as wide as leaves room for a
                // figure beside them.
                auto* strings = qobject_cast<TStringGrid*>(grid);
                QVERIFY(strings);
                const int beside = qMax(form->minimumSizeHint().width(), size.width() / 2);
                form->resize(beside, size.height());
                QTRY_COMPARE(form->width(), beside);
                const int others = names() - grid->columnWidth(frozen - 1);
                strings->setColWidth(frozen - 1, grid->viewport()->width() - others - grid->columnWidth(figure) - 50);
            }
            QTRY_VERIFY(across->maximum() > 0);
            for (int i = 0; i < 10 && grid->columnViewportPosition(figure) + grid->columnWidth(figure) >
                                          grid->viewport()->width(); ++i)
                QTest::mouseClick(across, Qt::LeftButton, {}, scrollBarPart(across, QStyle::SC_ScrollBarAddPage));
            QVERIFY(across->value() > 0);
        } else {
            QCOMPARE(across->value(), 0);
        }
        const QRect shown = grid->visualRect(index(8, figure));
        QVERIFY2(shown.left() >= names() && shown.right() < grid->viewport()->width(), "the figures in sight");
        QCOMPARE(viewShowing(grid, index(3, name)) != grid, scrolled);

        for (QString click : clicks.split(u' ')) {
            const bool shift = click.startsWith(u'+');
            if (shift) click.remove(0, 1);
            const int row = click.chopped(1).toInt();
            clickShownCell(grid, row - fixedRows, click.endsWith(u'n') ? name : figure,
                           shift ? Qt::ShiftModifier : Qt::NoModifier);
        }
        const int first = acting.takes == ActingGrid::LastPicked ? to : qMin(from, to);
        const int last = acting.takes == ActingGrid::LastPicked ? to : qMax(from, to);
        QList<int> picked;
        for (const QModelIndex& i : grid->selectionModel()->selectedRows()) picked << i.row() + fixedRows;
        std::sort(picked.begin(), picked.end());
        QList<int> meant;
        for (int r = first; r <= last; ++r) meant << r;
        QCOMPARE(picked, meant);

        if (auto* list = qobject_cast<TGeneralLedgerListForm*>(form)) {
            // Its print and its change take the same rows: a page for each, the first opened.
            f->dialogs.answer(false);
            list->printAction->trigger();
            QCOMPARE(f->dialogs.asked.takeLast().text, QStringLiteral("列印傳票數量 %1 ?").arg(last - first + 1));
            QString opened;
            watchModal<TGeneralLedgerForm>([&](TGeneralLedgerForm* v) {
                opened = v->id->text();
                v->reject();
            });
            list->updateAction->trigger();
            QCOMPARE(opened, list->grid->cell(1, first));
        }
        f->dialogs.answer(true);
        acting.remove();
        QCOMPARE(f->dialogs.asked.size(), 1);
        if (screen == QLatin1String("voucher list"))
            QCOMPARE(f->dialogs.asked.first().text, QStringLiteral("刪除以下數量的傳票 %1 ?").arg(last - first + 1));
        db.rollback(); // only what the screen stored
        for (int r = 1; r <= 8; ++r) {
            const bool meantGone = acting.takes == ActingGrid::FirstPicked ? r == first : r >= first && r <= last;
            QVERIFY2(inTheBooks(acting.table, items[r]) != meantGone, qPrintable(QStringLiteral("row %1").arg(r)));
        }
        form->reject();
    }
};

QTEST_MAIN(PartyReportsTest)
#include "tst_PartyReports.moc"
