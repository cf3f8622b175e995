// The profit and loss statement: the rows of a statement and of its column mode, the sign rule, the
// hidden other sections, the bounds of the period; agreement with the enquiry a leaf opens and with
// the balance sheet's "損益"; the comparison periods, their proposals and merge, "NA", and the screen's
// questions (count, last date, cancel, bad answers).

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "WhenModal.h"
#include "ledger/closing/LedgerBalances.h"
#include "ledger/closing/YearEndRules.h"
#include "output/TPrintPreviewUForm.h"
#include "reports/BalanceSheet.h"
#include "reports/ProfitLossStatement.h"
#include "reports/ReportFrame.h"
#include "reports/TCheckLedgerForm.h"
#include "reports/TProfitLostForm.h"
#include "core/Amounts.h"
#include "shell/DateField.h"

using namespace lumora;

namespace {

// Stores a balanced two-line voucher: the debit account gets +amount and the credit account
// -amount. voucher(1, jan1, 1210, 4100, 1000) puts +1000 on 1210 and -1000 on 4100, with line
// texts "d1" and "c1". The tests commit once themselves after storing a batch.
void voucher(int id, const tavixTDateTime& when, int debit, int credit, double amount)
{
    storeVoucher(id, when, QStringLiteral("v%1").arg(id),
                 {{debit, amount, QStringLiteral("d%1").arg(id)}, {credit, -amount, QStringLiteral("c%1").arg(id)}});
}

// The table's column 0 and amount per row ("label|amount"), for whole-table comparisons.
QStringList rows(const ReportTable& t)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QString amount;
        // Amounts stand in different columns by level, so the first filled one is taken. A title
        // row comes out as "收入|", a blank row as "|"; of a comparison just the first filled period
        // is kept.
        for (int c = 1; c < t.colCount() && amount.isEmpty(); ++c) amount = t.cell(c, r);
        out << t.cell(0, r).trimmed() + QLatin1Char('|') + amount;
    }
    return out;
}

QString amountOf(const Sheet& s, const QString& label)
{
    for (int r = 0; r < s.table.rowCount(); ++r)
        if (s.table.cell(0, r).trimmed() == label)
            for (int c = 1; c < s.table.colCount(); ++c)
                if (!s.table.cell(c, r).isEmpty()) return s.table.cell(c, r);
    return QStringLiteral("<none>");
}

// Treats leafCodes as parallel to the table's rows: the index of the code is the row number to
// pass to table.cell. -1 means that the leaf has no row, which is how a hidden leaf is recognised.
int rowOf(const Sheet& s, int code)
{
    const auto it = std::find(s.leafCodes.begin(), s.leafCodes.end(), code);
    return it == s.leafCodes.end() ? -1 : int(it - s.leafCodes.begin());
}

// Both bounds belong to the period: statementRows puts voucher 1 exactly on the first and voucher
// 2 exactly on the second, and expects both to count.
const tavixTDateTime jan1(2024, 1, 1, 0, 0, 0);
const tavixTDateTime dec31 = PeriodEnds::endOf(QDate(2024, 12, 31));

} // namespace

// QtTest calls init and cleanup around each slot, while the one fixture object lives through them
// all. The fixed clock of 2024-05-10 matters: the proposed month end 2024/05/31 and the date
// line's "至 2024/05/10" derive from it. Dialog answers are queued before the action that asks for
// them.
class ProfitLossTest : public QObject {
    Q_OBJECT
    CompanyFixture f{{.now = QDateTime(QDate(2024, 5, 10), QTime(9, 0)), .scriptedDialogs = true}};

private slots:
    void init()
    {
        QVERIFY(f.open());
        // The fixture outlives a slot, so leftovers would shift indexes such as asked[0] or answer
        // the wrong question in the next test.
        f.dialogs.asked.clear();
        f.dialogs.answers.clear();
    }
    void cleanup() { f.close(); }

    void emptyPeriod()
    {
        const Sheet s = ProfitLossStatement::build(jan1, dec31, ProfitLossStatement::Statement);
        // 0 says that every section the statement needs was found; missingSection shows the other
        // case, where the code itself is returned.
        QCOMPARE(s.missingCode, 0);
        // First-level groups keep their line, total "0" and blank row; leaves and other sections go.
        const QStringList expected = {
            "收入|",          "收入總額|0",      "|", "成本|",      "成本總額|0",  "|", "毛利|0",     "|", "支出|",
            "6400 聘用支出|", "聘用支出總額:|0", "|", "6600 雜費|", "雜費總額:|0", "|", "支出總額|0", "|", "淨損益|0"};
        QCOMPARE(rows(s.table), expected);
    }

    void statementRows()
    {
        // Gives an account below the income group another type, to show that the sign follows the
        // account's type and not its place in the tree: voucher 3's debit of 70 must show as
        // 70.00, not -70.00.
        db.exec("UPDATE AccCat SET type = 5 WHERE accCode = 4200");
        voucher(1, jan1, 1210, 4100, 1000);                                    // at F
        voucher(2, dec31, 4100, 1210, 1500);                                   // at T: income with a net debit
        voucher(3, tavixTDateTime(2024, 3, 1, 10, 0, 0), 4200, 1210, 70);      // type 5 under 4000: not negated
        voucher(4, tavixTDateTime(2024, 3, 2, 10, 0, 0), 5100, 1210, 0.00004); // zero within the tolerance
        voucher(5, tavixTDateTime(2024, 3, 3, 10, 0, 0), 1210, 7100, 30);
        voucher(6, tavixTDateTime(2024, 3, 4, 10, 0, 0), 6410, 1210, 200);
        voucher(7, tavixTDateTime(2023, 12, 31, 23, 59, 0), 1210, 4100, 999); // before F
        // A closing inside the period changes nothing; a line at 00:00 after it counts.
        const tavixTDateTime closing = YearEndRules::closingStamp(QDate(2024, 6, 30));
        // An empty refusal means the closing went through. It runs after the earlier vouchers are
        // stored, so their amounts lie behind it when the statement is built.
        QVERIFY(YearEndRules::close(QDate(2024, 6, 30), accountByCode(3100)).refusal.isEmpty());
        // One millisecond past the closing stamp is the first moment of 1 July, so this 5 belongs
        // both to the whole year and to the statement from 2024-07-01 compared with the balance
        // sheet below.
        voucher(8, tavixTDateTime(closing.asDateTime().addMSecs(1)), 6100, 1210, 5);
        db.commit();

        const Sheet s = ProfitLossStatement::build(jan1, dec31, ProfitLossStatement::Statement);
        QCOMPARE(s.table.cell(0, 0), QStringLiteral("收入"));
        // 4100 was credited 1000 and debited 1500, a net debit of 500, which the sign rule for
        // income turns into -500.00. Voucher 7's 999 would show here if the lower bound leaked.
        QCOMPARE(s.table.cell(2, rowOf(s, 4100)), QStringLiteral("-500.00"));
        QCOMPARE(s.table.cell(2, rowOf(s, 4200)), QStringLiteral("70.00"));
        // -500 from 4100 plus the 70 of 4200 that is not negated.
        QCOMPARE(amountOf(s, QStringLiteral("收入總額")), QStringLiteral("-430.00"));
        // The 0.00004 on 5100 counts as zero, and a statement drops zero leaves.
        QCOMPARE(rowOf(s, 5100), -1);
        QCOMPARE(s.table.cell(1, rowOf(s, 6410)), QStringLiteral("200.00")); // second level: column 1
        QCOMPARE(amountOf(s, QStringLiteral("聘用支出總額:")), QStringLiteral("200.00"));
        QCOMPARE(amountOf(s, QStringLiteral("6100 租金")), QStringLiteral("5.00"));
        QCOMPARE(amountOf(s, QStringLiteral("毛利")), QStringLiteral("-430.00"));
        // Gross -430 less the expenses 200 (6410) and 5 (6100).
        QCOMPARE(amountOf(s, QStringLiteral("營業利益 (損失)")), QStringLiteral("-635.00"));
        // Other income alone: its block with the total, a blank row, then the net result.
        const QStringList tail = rows(s.table).mid(s.table.rowCount() - 7);
        // The last seven rows, compared in order; the net result is -635 + 30 = -605.
        QCOMPARE(tail, QStringList({"營業利益 (損失)|-635.00", "|", "其他收入|", "7100 利息收入|30.00",
                                    "其他收入總額|30.00", "|", "淨損益|-605.00"}));
        QCOMPARE(amountOf(s, QStringLiteral("其他支出")), QStringLiteral("<none>"));

        // Column mode keeps every leaf (the tolerance zero as "0") and both other sections.
        const Sheet c = ProfitLossStatement::build(jan1, dec31, ProfitLossStatement::Columns);
        QCOMPARE(c.table.cell(2, rowOf(c, 5100)), QStringLiteral("0"));
        QCOMPARE(amountOf(c, QStringLiteral("其他支出總額")), QStringLiteral("0"));
        QCOMPARE(rows(c.table).last(), QStringLiteral("淨損益|-605.00"));
        // F after T: every amount 0.
        const Sheet none = ProfitLossStatement::build(dec31, jan1, ProfitLossStatement::Columns);
        for (int r = 0; r < none.table.rowCount(); ++r)
            for (int col = 1; col < 4; ++col)
                QVERIFY(none.table.cell(col, r).isEmpty() || none.table.cell(col, r) == QStringLiteral("0"));

        // Agreement: a leaf's amount is the enquiry's totals netted by the sign rule.
        for (int code : {4100, 4200, 6410, 7100}) {
            const EnquiryResult e = AccountEnquiry::run({code, jan1, dec31});
            QVERIFY(!e.refused());
            const double net = e.debit - e.credit;
            const double shown = code == 4100 || code == 7100 ? -net : net;
            // The label is read back from the leaf's own row, so the text before the amount need
            // not be spelled out here; the amount is compared as a number.
            QCOMPARE(amountTextToNumber(amountOf(s, s.table.cell(0, rowOf(s, code)).trimmed())), shown);
        }
        // The net result from the day after the latest closing to T is the balance sheet's "損益" at T.
        const Sheet after =
            ProfitLossStatement::build(tavixTDateTime(QDate(2024, 7, 1)), dec31, ProfitLossStatement::Statement);
        const Sheet sheet = BalanceSheet::build(dec31);
        // After the closing only vouchers 2 and 8 remain: income -1500 less expense 5 gives -1505
        // on both sides.
        QCOMPARE(amountTextToNumber(amountOf(after, QStringLiteral("淨損益"))),
                 amountTextToNumber(amountOf(sheet, QStringLiteral("損益"))));
    }

    void missingSection()
    {
        // The link must go first: its subquery finds the child's oid through the AccCat row that
        // the next statement deletes.
        db.exec("DELETE FROM AccCat_childs WHERE child IN (SELECT oid FROM AccCat WHERE accCode = 8000)");
        db.exec("DELETE FROM AccCat WHERE accCode = 8000");
        QCOMPARE(ProfitLossStatement::build(jan1, dec31, ProfitLossStatement::Statement).missingCode, 8000);
        TProfitLostForm form;
        // The screen turns the missing code into one message, and leaves an empty grid that cannot
        // be printed.
        form.queryButtonClick();
        QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::Info),
                 QStringList{QStringLiteral("找不到會計帳戶編號 '8000'.")});
        QCOMPARE(form.grid->rowCount(), 0);
        QVERIFY(!form.printAction->isEnabled());
    }

    void periods()
    {
        // Writes each period down to the millisecond, so that a gap or an overlap between
        // neighbours would show in the text.
        auto spans = [](PeriodEnds::Kind kind, const QDate& last, int n) {
            QStringList out;
            for (const Period& p : ProfitLossPeriods::periods(kind, last, n))
                out << p.from.asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QStringLiteral("..") +
                           p.to.asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
            return out;
        };
        QCOMPARE(spans(PeriodEnds::Year, QDate(2023, 12, 31), 3),
                 QStringList({"2021-01-01 00:00:00.000..2021-12-31 23:59:59.999",
                              "2022-01-01 00:00:00.000..2022-12-31 23:59:59.999",
                              "2023-01-01 00:00:00.000..2023-12-31 23:59:59.999"}));
        // A last date at a month's end sets the year end for the earlier periods too: years to 30
        // June start on 1 July.
        QCOMPARE(spans(PeriodEnds::Year, QDate(2023, 6, 30), 2),
                 QStringList({"2021-07-01 00:00:00.000..2022-06-30 23:59:59.999",
                              "2022-07-01 00:00:00.000..2023-06-30 23:59:59.999"}));
        // A last date inside a month ends only the last period. The earlier one ends at the close
        // of the month before, 2022-05-31, so the last runs from 2022-06-01 to 2023-06-15, longer
        // than a year.
        QCOMPARE(spans(PeriodEnds::Year, QDate(2023, 6, 15), 2),
                 QStringList({"2021-06-01 00:00:00.000..2022-05-31 23:59:59.999",
                              "2022-06-01 00:00:00.000..2023-06-15 23:59:59.999"}));
        // February must end on the 29th in a leap year, not on the day number of the last date.
        QCOMPARE(spans(PeriodEnds::Month, QDate(2024, 3, 31), 2),
                 QStringList({"2024-02-01 00:00:00.000..2024-02-29 23:59:59.999",
                              "2024-03-01 00:00:00.000..2024-03-31 23:59:59.999"}));
        QCOMPARE(spans(PeriodEnds::Day, QDate(2024, 3, 1), 2),
                 QStringList({"2024-02-29 00:00:00.000..2024-02-29 23:59:59.999",
                              "2024-03-01 00:00:00.000..2024-03-01 23:59:59.999"}));
        // For a year, the proposal in February is 31 March and in May 31 December; for a month it
        // is that month's last day, for a day today itself.
        const struct {
            PeriodEnds::Kind kind;
            QDate today, proposal;
        } proposals[] = {
            {PeriodEnds::Year, QDate(2024, 2, 10), QDate(2024, 3, 31)},
            {PeriodEnds::Year, QDate(2024, 5, 10), QDate(2024, 12, 31)},
            {PeriodEnds::Month, QDate(2024, 12, 10), QDate(2024, 12, 31)},
            {PeriodEnds::Day, QDate(2024, 12, 10), QDate(2024, 12, 10)},
        };
        for (const auto& p : proposals) QCOMPARE(ProfitLossPeriods::proposal(p.kind, p.today), p.proposal);
    }

    void comparisonScreen()
    {
        // The last second of an older period's last day lies in that period's column.
        voucher(1, tavixTDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 500))), 1210, 4100, 100);
        voucher(2, tavixTDateTime(2024, 3, 5, 10, 0, 0), 1210, 4100, 150);
        voucher(3, tavixTDateTime(2024, 3, 6, 10, 0, 0), 6100, 1210, 40);
        db.commit();
        TProfitLostForm form;
        // A comparison takes its dates from its questions, so the screen's own date boxes must
        // come out unchanged; they are compared again below.
        const QDateTime from = form.fromDate->dateTime(), to = form.toDate->dateTime();
        // Answers are used in the order of the questions, first the count and then the last date,
        // and must be queued before the call because the questions are asked inside it.
        f.dialogs.answer(true, QStringLiteral("2"));
        f.dialogs.answer(true, QStringLiteral("2024/3/31"));
        form.BuildComparison(PeriodEnds::Month);
        QCOMPARE(f.dialogs.asked[0].text, QStringLiteral("請輸入月數: "));
        QCOMPARE(f.dialogs.asked[1].value, QStringLiteral("2024/05/31")); // the last day of this month
        const ReportTable t = form.grid->table();
        QCOMPARE(t.cell(0, 0), QStringLiteral("每月"));
        // Two periods get a difference and a percentage column after them; three periods, further
        // down, do not.
        QCOMPARE(t.cell(3, 0), QStringLiteral("差額"));
        QCOMPARE(t.cell(4, 0), QStringLiteral("改變(%)"));
        QCOMPARE(t.cell(0, 1), QStringLiteral("收入"));
        int sales = 1;
        while (!t.cell(0, sales).contains(QStringLiteral("4100"))) ++sales;
        // February has 100 and March 150, so the difference is 50 and the change 50 / 100 =
        // 50.00%.
        QCOMPARE(QStringList({t.cell(1, sales), t.cell(2, sales), t.cell(3, sales), t.cell(4, sales)}),
                 QStringList({"100.00", "150.00", "50.00", "50.00"}));
        int rent = 1;
        while (!t.cell(0, rent).contains(QStringLiteral("6100"))) ++rent;
        // February has no rent, so there is no base to divide by and the change reads "NA" while
        // the difference still shows 40.00.
        QCOMPARE(QStringList({t.cell(1, rent), t.cell(2, rent), t.cell(3, rent), t.cell(4, rent)}),
                 QStringList({"0", "40.00", "40.00", "NA"}));
        QCOMPARE(QStringList({t.cell(3, 1), t.cell(4, 1)}), QStringList({QString(), QString()})); // a title row
        QCOMPARE(form.windowTitle(), QStringLiteral("損益月表"));
        QCOMPARE(form.dateLine, QStringLiteral("由 2024/02/01 至 2024/03/31"));
        QCOMPARE(form.fromDate->dateTime(), from);
        QCOMPARE(form.toDate->dateTime(), to);

        // Count 1, 0 and -1: the ordinary statement with its own title and date line (a print after it
        // says so); cancel, a bad count or date: nothing changes.
        for (const QString& n : {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("-1")}) {
            // Just the count is answered, as no date question is expected to follow a count below
            // 2.
            f.dialogs.answer(true, n);
            form.BuildComparison(PeriodEnds::Year);
            QCOMPARE(form.grid->table().cell(0, 0), QStringLiteral("收入"));
            QCOMPARE(form.windowTitle(), QStringLiteral("損益表"));
            QVERIFY(form.dateLine.startsWith(QStringLiteral("由 ")) &&
                    !form.dateLine.contains(QStringLiteral("2024/02/01")));
        }
        f.dialogs.asked.clear();
        f.dialogs.answer(true, QStringLiteral("3"));
        f.dialogs.answer(true, QStringLiteral("2023/12/31"));
        form.BuildComparison(PeriodEnds::Year);
        QCOMPARE(form.grid->table().cell(3, 0), QStringLiteral("至 2023/12/31"));
        // The names and three periods, with no difference or percentage.
        QCOMPARE(form.grid->colCount(), 4);
        const QStringList before = rows(form.grid->table());
        f.dialogs.asked.clear();
        // In turn: not a number, a count too high, a date that does not exist, the count
        // cancelled, the date cancelled. "!cancel" marks an answer that dismisses its question.
        for (const auto& answers :
             QList<QStringList>{{"x"}, {"1001"}, {"2", "2023/2/30"}, {"!cancel"}, {"2", "!cancel"}}) {
            for (const QString& a : answers) f.dialogs.answer(a != QStringLiteral("!cancel"), a);
            form.BuildComparison(PeriodEnds::Day);
            QCOMPARE(rows(form.grid->table()), before);
        }
        // Three messages for five cases, in their order: cancelling says nothing.
        QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::Info), QStringList({"數目錯誤.", "數目錯誤.", "日期錯誤."}));
    }

    void drillDownAndWidths()
    {
        voucher(1, tavixTDateTime(2024, 3, 5, 10, 0, 0), 1210, 4100, 150);
        db.commit();
        {
            // The inner scope closes and destroys the form before the stored widths are read at
            // the end.
            TProfitLostForm form;
            // Only the start is changed; the end stays as the screen opened it, on the fixture's
            // today, as the date line confirms.
            form.fromDate->setDateTime(jan1.asDateTime());
            form.queryButtonClick();
            QCOMPARE(form.dateLine, QStringLiteral("由 2024/01/01 至 2024/05/10"));
            int row = 1;
            while (!form.grid->table().cell(0, row).contains(QStringLiteral("4100"))) ++row;
            form.grid->selectRow(row);
            QString shown;
            // Set up before the double click, because the enquiry opens modally and the call
            // returns only once this handler has closed it.
            expectModal<TCheckLedgerForm>([&](TCheckLedgerForm* e) {
                shown = e->totalBalance->text() + QLatin1Char('/') +
                        e->fromDate->dateTime().toString(QStringLiteral("yyyy-MM-dd"));
                e->reject();
            });
            form.gridDblClick();
            // The sales credit of 150 reads positive in the enquiry too, and the start date was
            // handed over from this screen.
            QCOMPARE(shown, QStringLiteral("150.00/2024-01-01"));
            // The statement prints "收入" as a body row under the three header lines.
            QStringList printed;
            expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
                printed << p->header2 << p->header3 << QString::number(p->table().fixedRows()) << p->table().cell(0, 0);
                p->reject();
            });
            form.printActionExecute();
            // Title, date line, number of fixed rows and first cell: with 0 fixed rows "收入" is
            // printed as an ordinary row, not as a column title.
            QCOMPARE(printed, QStringList({"損益表", "由 2024/01/01 至 2024/05/10", "0", "收入"}));
            form.grid->setColWidth(0, 222);
            form.reject();
        }
        // 222 coming back, with the defaults passed in as well, shows that rejecting the form
        // stored the width set by hand.
        QCOMPARE(reportFrame::loadWidths(ProfitLossStatement::widthType, ProfitLossStatement::defaultWidths()).first(),
                 222);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file; its
// meta-object lists the private slots that QtTest runs.
QTEST_MAIN(ProfitLossTest)
#include "tst_ProfitLoss.moc"
