// The ledger reports agree to the cent: for every leaf at a date before, exactly at and after a
// closing, the trial balance's cell, the balance sheet's amount, the final balance of the enquiry the
// trial balance opens and the ledger report's final row; net assets equal the equity total. Then the
// enquiry's filters, the placement, the period ends and the comparison's "NA", and the voucher moves.

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <sqlite3.h>

#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "WhenModal.h"
#include "ledger/accounts/AccountTabs.h"
#include "ledger/closing/LedgerBalances.h"
#include "ledger/closing/YearEndRules.h"
#include "platform/StringGrid.h"
#include "reports/AccountEnquiry.h"
#include "reports/BalanceSheet.h"
#include "reports/EnquiryVoucherActions.h"
#include "reports/LedgerReport.h"
#include "reports/PeriodEnds.h"
#include "reports/ProfitLossStatement.h"
#include "reports/ReportFrame.h"
#include "reports/SheetComparison.h"
#include "reports/TCheckLedgerForm.h"
#include "reports/TTrialBalanceForm.h"
#include "reports/TrialBalance.h"
#include "core/Amounts.h"
#include "shell/DateField.h"

using namespace lumora;

namespace {

const QList<int> codes{1210, 1221, 2230, 3210, 4100, 5100, 6100, 7100, 8100};

void voucher(int id, const tavixTDateTime& when, int debit, int credit, double amount,
             const QString& remark = QString())
{
    storeVoucher(id, when, remark.isEmpty() ? QStringLiteral("v%1").arg(id) : remark,
                 {{debit, amount, QStringLiteral("d%1").arg(id)}, {credit, -amount, QStringLiteral("c%1").arg(id)}});
}

double number(const QString& text) { return text.isEmpty() ? 0.0 : amountTextToNumber(text); }

} // namespace

class LedgerReportsTest : public QObject {
    Q_OBJECT
    CompanyFixture f{{.now = QDateTime(QDate(2024, 6, 1), QTime(9, 0)), .scriptedDialogs = true}};

private slots:
    void init() { QVERIFY(f.open()); }
    void cleanup() { f.close(); }

    void reportsAgree()
    {
        int id = 1;
        for (int m = 1; m <= 12; ++m)
            for (int k = 0; k + 1 < codes.size(); ++k)
                voucher(id++, tavixTDateTime(2023, m, 1 + k, 10, 0, 0), codes[k], codes[k + 1], 100.0 * m + k + 0.25);
        const tavixTDateTime closing = YearEndRules::closingStamp(QDate(2023, 6, 30));
        voucher(id++, closing, 4100, 1210, 33);                                          // at the closing's stamp
        voucher(id++, tavixTDateTime(closing.asDateTime().addMSecs(1)), 1210, 4100, 44); // 00:00:00.000 after it
        QVERIFY(YearEndRules::close(QDate(2023, 6, 30), accountByCode(3210)).refusal.isEmpty());
        db.commit();
        for (const tavixTDateTime& at :
             {tavixTDateTime(2023, 3, 31, 23, 59, 0), closing, tavixTDateTime(2023, 12, 31, 23, 59, 0)}) {
            TTrialBalanceForm trial;
            trial.FillAccountTabs();
            trial.toDate->setDateTime(at.asDateTime());
            trial.queryButtonClick();
            const Sheet sheet = BalanceSheet::build(at);
            const ReportTable ledger = LedgerReport::build(tavixTDateTime(2000, 1, 1, 0, 0, 0), at);
            for (int code : codes) {
                const int type = code / 1000;
                TStringGrid* g = trial.AccountGrid(type - 1);
                int row = 1;
                while (row < g->rowCount() && AccountTabs::rowCode(g, row) != code) ++row;
                QVERIFY(row < g->rowCount());
                const double trialValue = number(g->cell(2, row)) - number(g->cell(3, row));
                QCOMPARE(trialValue, LedgerBalances::balanceAt(accountByCode(code), at));
                // The drill-down opens the enquiry at the trial balance's date.
                trial.accPageControl->setCurrentIndex(type - 1);
                g->setCurrentCell(row, 0);
                double enquiryShown = 1e99;
                expectModal<TCheckLedgerForm>([&](TCheckLedgerForm* e) {
                    enquiryShown = number(e->totalBalance->text());
                    e->reject();
                });
                trial.detailButtonClick();
                QCOMPARE(enquiryShown, LedgerBalances::shown(trialValue, type));
                // The ledger report's final row of the account's block.
                int h = 1;
                while (h < ledger.rowCount() &&
                       !(ledger.cell(0, h) == QStringLiteral("帳戶:") && ledger.cell(1, h) == QString::number(code)))
                    ++h;
                int fin = h + 3;
                while (ledger.cell(2, fin) != QStringLiteral("最後結餘:")) ++fin;
                QCOMPARE(number(ledger.cell(5, fin)), LedgerBalances::shown(trialValue, type));
                if (type <= 3) {
                    const auto r =
                        std::find(sheet.leafCodes.begin(), sheet.leafCodes.end(), code) - sheet.leafCodes.begin();
                    QVERIFY(size_t(r) < sheet.leafCodes.size());
                    const double amount = number(sheet.table.cell(1, int(r))) + number(sheet.table.cell(2, int(r)));
                    QCOMPARE(amount, type == 1 ? trialValue : -trialValue);
                }
            }
            // Net assets = equity total (the last row); debit total = credit total in the print.
            int netRow = 0;
            while (sheet.table.cell(0, netRow) != QStringLiteral("淨資產")) ++netRow;
            QCOMPARE(sheet.table.cell(3, netRow), sheet.table.cell(3, sheet.table.rowCount() - 1));
            const ReportTable print = trial.printTable();
            QCOMPARE(print.cell(2, print.rowCount() - 1), print.cell(3, print.rowCount() - 1));
            QCOMPARE(print.cell(1, print.rowCount() - 1), QStringLiteral("總數:"));
        }
    }

    // A voucher added and one removed by plain SQL on the file while the program had it closed (another
    // program's writes; one voucher's lines written before their header) are in the trial balance, the
    // balance sheet and the profit and loss at once: each figure equals the sums over the lines, across two
    // closings.
    void linesWrittenByAnotherProgram()
    {
        int id = 1;
        for (int year : {2023, 2024})
            for (int m = 1; m <= 12; ++m) {
                voucher(id++, tavixTDateTime(year, m, 5, 10, 0, 0), 1210, 4100, 100.0 * m + 0.25);
                voucher(id++, tavixTDateTime(year, m, 6, 11, 0, 0), 6100, 1221, 10.0 * m);
                voucher(id++, tavixTDateTime(year, m, 7, 12, 0, 0), 5100, 2230, 3.5 * m);
            }
        for (const QDate& day : {QDate(2023, 6, 30), QDate(2023, 12, 31)})
            QVERIFY(YearEndRules::close(day, accountByCode(3210)).refusal.isEmpty());
        db.commit();
        f.close();
        {
            sqlite3* h = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(f.path()).constData(), &h), SQLITE_OK);
            const QByteArray sql =
                "BEGIN; "
                "INSERT INTO GeneralLedger (id, remark, type, transDate) VALUES (900, 'sqlite3', 0, " +
                QByteArray::number(tavixTDateTime(2024, 6, 15, 9, 0, 0).stamp, 'g', 17) +
                "); "
                "INSERT INTO Voucher (accCat, description, value, generalLedger) SELECT a.oid, '', "
                "CASE a.accCode WHEN 1210 THEN 1000 ELSE -1000 END, g.oid FROM AccCat a, GeneralLedger g "
                "WHERE a.accCode IN (1210, 4100) AND g.id = 900; "
                "INSERT INTO Voucher (accCat, description, value, generalLedger) SELECT oid, '', "
                "CASE accCode WHEN 6100 THEN 40 ELSE -40 END, 99901 FROM AccCat WHERE accCode IN (6100, 1210); "
                "INSERT INTO GeneralLedger (oid, id, remark, type, transDate) VALUES (99901, 901, 'lines first', 0, " +
                QByteArray::number(tavixTDateTime(2024, 8, 20, 9, 0, 0).stamp, 'g', 17) +
                "); "
                "DELETE FROM Voucher WHERE generalLedger = (SELECT oid FROM GeneralLedger WHERE id = 70); "
                "DELETE FROM GeneralLedger WHERE id = 70; "
                "COMMIT";
            const int rc = sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
            const QString error = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_close(h);
            QVERIFY2(rc == SQLITE_OK, qPrintable(error));
        }
        QVERIFY(f.reopen());

        const tavixTDateTime closing = YearEndRules::closingStamp(QDate(2023, 12, 31));
        const tavixTDateTime from(2024, 1, 1, 0, 0, 0), to = PeriodEnds::endOf(QDate(2024, 12, 31));
        // Per account: its type, the lines up to T, those of the closed periods and those of 2024.
        struct Lines {
            int type = 0;
            double upTo = 0, closed = 0, year = 0;
        };
        std::map<int, Lines> lines;
        double closedResult = 0; // the income and expense lines of the closed periods, carried to equity
        {
            dbStatement st(QStringLiteral(
                "SELECT a.accCode, a.type, total(CASE WHEN g.transDate <= ?1 THEN v.value END), "
                "total(CASE WHEN g.transDate <= ?2 THEN v.value END), "
                "total(CASE WHEN g.transDate >= ?3 AND g.transDate <= ?1 THEN v.value END) "
                "FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger JOIN AccCat a ON a.oid = v.accCat "
                "GROUP BY a.accCode"));
            st.bind(1, to).bind(2, closing).bind(3, from);
            while (st.next()) {
                const Lines l{int(st.integer(1)), st.real(2), st.real(3), st.real(4)};
                lines[int(st.integer(0))] = l;
                if (l.type >= 4) closedResult += l.closed;
            }
        }
        QCOMPARE(lines[1210].year, 1000 - 40 + 6600 + 11 * 0.25); // the added vouchers in, December's first out
        const std::map<int, double> trial = TrialBalance::balancesByCode(to);
        const Sheet sheet = BalanceSheet::build(to);
        const Sheet profit = ProfitLossStatement::build(from, to, ProfitLossStatement::Columns);
        auto leafAmount = [](const Sheet& s, int code) {
            const auto r = std::find(s.leafCodes.begin(), s.leafCodes.end(), code) - s.leafCodes.begin();
            return size_t(r) < s.leafCodes.size() ? number(s.table.cell(1, int(r))) + number(s.table.cell(2, int(r)))
                                                 : 1e99;
        };
        auto labelled = [](const Sheet& s, const QString& label) {
            for (int r = 0; r < s.table.rowCount(); ++r)
                if (s.table.cell(0, r).trimmed() == label)
                    for (int c = 1; c < s.table.colCount(); ++c)
                        if (!s.table.cell(c, r).isEmpty()) return number(s.table.cell(c, r));
            return 1e99;
        };
        double yearResult = 0;
        for (const auto& [code, l] : lines) {
            QVERIFY(l.type >= 1 && l.type <= 8);
            const double balance =
                roundToLedger(l.type <= 3 ? l.upTo + (code == 3210 ? closedResult : 0) : l.upTo - l.closed);
            QCOMPARE(trial.at(code), balance);
            if (l.type <= 3) QCOMPARE(leafAmount(sheet, code), l.type == 1 ? balance : -balance);
            else QCOMPARE(leafAmount(profit, code), roundToLedger(l.type == 4 || l.type == 7 ? -l.year : l.year));
            if (l.type >= 4) yearResult -= l.year;
        }
        QCOMPARE(labelled(profit, QStringLiteral("淨損益")), roundToLedger(yearResult));
        QCOMPARE(labelled(sheet, QStringLiteral("損益")), roundToLedger(yearResult));
    }

    void enquiryFilters()
    {
        voucher(1, tavixTDateTime(2024, 1, 5, 9, 0, 0), 1210, 4100, 1234.5, QStringLiteral("100% sure_x"));
        voucher(2, tavixTDateTime(2024, 1, 6, 9, 0, 0), 4100, 1210, 1234.5, QStringLiteral("100 percent"));
        voucher(3, tavixTDateTime(2024, 1, 4, 9, 0, 0), 1210, 4100, 0, QStringLiteral("zero"));
        EnquiryRequest q{1210, tavixTDateTime(2024, 1, 1, 0, 0, 0), tavixTDateTime(2024, 1, 31, 23, 59, 0)};
        struct Case {
            QString remark, description, amount;
            int sort;
            int rows;
            QString firstNumber;
        };
        const QList<Case> cases = {
            {{}, {}, {}, 0, 3, QStringLiteral("3")},
            {QStringLiteral("0% s"), {}, {}, 0, 1, QStringLiteral("1")}, // % taken literally
            {QStringLiteral("_"), {}, {}, 0, 1, QStringLiteral("1")},    // _ taken literally
            {{}, QStringLiteral("c2"), {}, 0, 1, QStringLiteral("2")},
            {{}, {}, QStringLiteral("1,234.50"), 0, 2, QStringLiteral("1")}, // a debit and a credit
            {{}, {}, {}, 1, 3, QStringLiteral("1")},                         // by number
        };
        for (const Case& c : cases) {
            q.remark = c.remark;
            q.description = c.description;
            q.amount = c.amount;
            q.sortBy = c.sort;
            const EnquiryResult r = AccountEnquiry::run(q);
            QVERIFY(!r.refused());
            QCOMPARE(r.table.rowCount() - 1, c.rows);
            QCOMPARE(r.table.cell(1, 1), c.firstNumber);
        }
        q.remark.clear();
        q.amount.clear();
        q.sortBy = 0;
        const EnquiryResult all = AccountEnquiry::run(q);
        QCOMPARE(all.table.cell(5, 1), QStringLiteral("0")); // a zero line as credit "0"
        QCOMPARE(all.table.cell(4, 1), QString());
        q.amount = QStringLiteral("12x");
        QCOMPARE(AccountEnquiry::run(q).refusal, QStringLiteral("AMOUNT"));
        QCOMPARE(AccountEnquiry::refusalText(AccountEnquiry::run(q), 1210), QStringLiteral("金額錯誤."));
        q.amount.clear();
        q.code = 9999;
        QCOMPARE(AccountEnquiry::refusalText(AccountEnquiry::run(q), 9999),
                 QStringLiteral("找不到會計帳戶編號 '9999'."));
        // From after to: nothing listed, the opening is the final balance.
        q.code = 1210;
        q.from = tavixTDateTime(2024, 2, 1, 0, 0, 0);
        const EnquiryResult none = AccountEnquiry::run(q);
        QCOMPARE(none.table.rowCount(), 1);
        QCOMPARE(none.balance, none.opening);
        QCOMPARE(none.opening, 0.0);
    }

    // Read a few rows at a time, the enquiry shows what it shows read at once: scrolled to the end first,
    // then from the top down and back up, across window edges where lines share a stamp, over a
    // closing inside the period (an asset carried on, an income account starting again from 0).
    void enquiryReadAsDrawn()
    {
        int id = 1;
        storeVoucher(id++, tavixTDateTime(2023, 1, 5, 9, 0, 0), QStringLiteral("old"),
                     {{1210, 500, QStringLiteral("d")}, {4100, -500, QStringLiteral("c")}});
        // Six vouchers a day, two at each stamp (one with two lines of 1210), the later number stored
        // first so that the number orders them.
        for (int day = 0; day < 8; ++day) {
            const QDate d = QDate(2023, 12, 28).addDays(day);
            for (int k = 0; k < 3; ++k) {
                const tavixTDateTime at(d.year(), d.month(), d.day(), 10 + k, 0, 0);
                const int first = 100 + day * 10 + k * 2;
                const double a = 10.0 * day + k + 0.25;
                storeVoucher(first + 1, at, QStringLiteral("r%1").arg(first + 1),
                             {{1210, a, QStringLiteral("a%1").arg(first + 1)},
                              {4100, -a, QStringLiteral("b%1").arg(first + 1)}});
                if (k == 1)
                    storeVoucher(first, at, QStringLiteral("r%1").arg(first),
                                 {{4100, a + 7, QStringLiteral("a%1").arg(first)},
                                  {1210, -a, QStringLiteral("b%1").arg(first)},
                                  {1210, -7, QStringLiteral("e%1").arg(first)}});
                else
                    storeVoucher(first, at, QStringLiteral("r%1").arg(first),
                                 {{4100, a, QStringLiteral("a%1").arg(first)},
                                  {1210, -a - 1, QStringLiteral("b%1").arg(first)},
                                  {6100, 1, QStringLiteral("f%1").arg(first)}});
            }
        }
        QVERIFY(YearEndRules::close(QDate(2023, 12, 31), accountByCode(3210)).refusal.isEmpty());
        db.commit();
        auto cells = [](const ReportTable& t, int row) {
            QStringList c;
            for (int col = 0; col < t.colCount(); ++col) c << t.cell(col, row);
            return c;
        };
        for (int code : {1210, 4100}) {
            for (int sort : {0, 1}) {
                EnquiryRequest q{code, tavixTDateTime(2023, 12, 1, 0, 0, 0), tavixTDateTime(2024, 1, 1, 23, 59, 0)};
                q.sortBy = sort;
                q.window = 1000000;
                const EnquiryResult whole = AccountEnquiry::run(q);
                const int rows = whole.table.rowCount();
                QCOMPARE(rows, 1 + 5 * (code == 1210 ? 7 : 6)); // five days of the eight in the period
                for (int window : {3, 4, 8}) { // 8: the last lines reach over the closing
                    const QString at = QStringLiteral("%1 sort %2 window %3").arg(code).arg(sort).arg(window);
                    q.window = window;
                    const EnquiryResult r = AccountEnquiry::run(q);
                    QCOMPARE(r.table.rowCount(), rows);
                    QVERIFY2(r.opening == whole.opening && r.balance == whole.balance && r.debit == whole.debit &&
                                 r.credit == whole.credit,
                             qPrintable(at));
                    // The first screen, the last one, then from the top down and back up.
                    QList<int> order;
                    for (int row = 1; row <= window; ++row) order << row;
                    for (int row = rows - 1; row >= rows - window; --row) order << row;
                    for (int row = 1; row < rows; ++row) order << row;
                    for (int row = rows - 1; row > 0; --row) order << row;
                    for (int row : order) {
                        QVERIFY2(cells(r.table, row) == cells(whole.table, row), qPrintable(at + QStringLiteral(" row %1").arg(row)));
                        QCOMPARE(r.vouchers[size_t(row - 1)], whole.vouchers[size_t(row - 1)]);
                        QCOMPARE(r.numbers[size_t(row - 1)], whole.numbers[size_t(row - 1)]);
                    }
                }
                if (sort == 1) continue;
                // By date, the balance after the last line of a stamp is the balance as at that stamp.
                const int type = code / 1000;
                for (int row = 1; row < rows; ++row) {
                    if (row + 1 < rows && whole.table.cell(0, row + 1) == whole.table.cell(0, row) &&
                        whole.numbers[size_t(row)] / 2 == whole.numbers[size_t(row - 1)] / 2)
                        continue;
                    const tavixTDateTime stamp = EnquiryVoucherActions::stampOf(whole.vouchers[size_t(row - 1)]);
                    QCOMPARE(number(whole.table.cell(6, row)),
                             LedgerBalances::shown(LedgerBalances::balanceAt(accountByCode(code), stamp), type));
                }
                QCOMPARE(whole.balance, LedgerBalances::balanceAt(accountByCode(code), q.to));
            }
        }
    }

    // The ledger report lays its blocks out from the counts and reads an account's lines when drawn:
    // read in any order, each block lists what the enquiry lists read at once, a busy
    // account (more lines than are read at a time) as well as a quiet one, over a closing, with vouchers
    // entered out of date order.
    void ledgerReportReadAsDrawn()
    {
        for (int k = 0; k < 560; ++k) {
            const tavixTDateTime at(QDate(2023, 12, 1).addDays(k / 10).startOfDay().addSecs(3600 * (k % 3)));
            if (k % 7 == 0)
                voucher(1000 - k, at, 1210, 2230, 1.25 * k);
            else
                voucher(1000 - k, at, 4100, 1210, 2.5 * k + 1);
            if (k == 300) // entered out of date order: one after the period among those inside it
                voucher(2000, tavixTDateTime(2024, 2, 10, 9, 0, 0), 1210, 2230, 5);
        }
        voucher(2001, tavixTDateTime(2023, 12, 20, 10, 30, 0), 1210, 2230, 7); // and one inside it, last
        QVERIFY(YearEndRules::close(QDate(2023, 12, 31), accountByCode(3210)).refusal.isEmpty());
        db.commit();
        const tavixTDateTime from(2023, 12, 5, 0, 0, 0), to(2024, 1, 25, 23, 59, 0);
        const ReportTable report = LedgerReport::build(from, to);
        QList<int> order; // the first screen, then from the end up, then down
        for (int row = 1; row < 60; ++row) order << row;
        for (int row = report.rowCount() - 1; row > 0; --row) order << row;
        for (int row = 1; row < report.rowCount(); ++row) order << row;
        QStringList read(report.rowCount());
        for (int row : order) {
            QString cells;
            for (int col = 0; col < report.colCount(); ++col) cells += report.cell(col, row) + QLatin1Char('|');
            if (!read[row].isEmpty()) QCOMPARE(cells, read[row]);
            read[row] = cells;
        }
        for (int code : {1210, 2230, 4100}) {
            EnquiryRequest q{code, from, to};
            q.window = 1000000;
            const EnquiryResult whole = AccountEnquiry::run(q);
            int h = 1;
            while (h < report.rowCount() &&
                   !(report.cell(0, h) == QStringLiteral("帳戶:") && report.cell(1, h) == QString::number(code)))
                ++h;
            QCOMPARE(number(report.cell(5, h + 2)), LedgerBalances::shown(whole.opening, code / 1000));
            for (int row = 1; row < whole.table.rowCount(); ++row) {
                const QString at = QStringLiteral("%1 row %2").arg(code).arg(row);
                QVERIFY2(report.cell(1, h + 2 + row) == whole.table.cell(1, row), qPrintable(at));
                QVERIFY2(report.cell(2, h + 2 + row) == whole.table.cell(3, row), qPrintable(at));
                QVERIFY2(report.cell(5, h + 2 + row) == whole.table.cell(6, row), qPrintable(at));
            }
            const int fin = h + 2 + whole.table.rowCount() + 1;
            QCOMPARE(report.cell(2, fin), QStringLiteral("最後結餘:"));
            QCOMPARE(number(report.cell(3, fin)), whole.debit);
            QCOMPARE(number(report.cell(4, fin)), whole.credit);
            QCOMPARE(number(report.cell(5, fin)), LedgerBalances::shown(whole.balance, code / 1000));
        }
    }

    void placementAndComparisons()
    {
        QCOMPARE(TrialBalance::placement(0.00005, 2), qMakePair(QStringLiteral("0"), QString())); // by its sign
        QCOMPARE(TrialBalance::placement(0, 2), qMakePair(QString(), QStringLiteral("0")));
        QCOMPARE(TrialBalance::placement(0, 1), qMakePair(QStringLiteral("0"), QString()));
        QCOMPARE(TrialBalance::placement(-12.5, 1), qMakePair(QString(), QStringLiteral("12.50")));
        auto days = [](const std::vector<tavixTDateTime>& ends) {
            QStringList out;
            for (const auto& e : ends) out << e.asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
            return out;
        };
        QCOMPARE(days(PeriodEnds::ends(PeriodEnds::Month, QDate(2024, 2, 29), 4)),
                 QStringList({"2023-11-30 23:59:59.999", "2023-12-31 23:59:59.999", "2024-01-31 23:59:59.999",
                              "2024-02-29 23:59:59.999"}));
        QCOMPARE(days(PeriodEnds::ends(PeriodEnds::Year, QDate(2024, 2, 29), 2)),
                 QStringList({"2023-02-28 23:59:59.999", "2024-02-29 23:59:59.999"}));
        QCOMPARE(days(PeriodEnds::ends(PeriodEnds::Year, QDate(2024, 3, 31), 2)).first(),
                 QStringLiteral("2023-03-31 23:59:59.999"));
        QCOMPARE(SheetComparison::change(QStringLiteral("0.00"), QStringLiteral("5.00"), QStringLiteral("NA")),
                 QStringLiteral("NA"));
        QCOMPARE(SheetComparison::change(QStringLiteral("0"), QStringLiteral("5.00"), QStringLiteral("NA")),
                 QStringLiteral("NA"));
        QCOMPARE(SheetComparison::change(QStringLiteral("200.00"), QStringLiteral("250.00"), QStringLiteral("NA")),
                 QStringLiteral("25.00"));
        // A voucher typed at "23:59" on the last day of a month lies inside that month's column.
        voucher(1, tavixTDateTime(2024, 1, 31, 23, 59, 0), 1210, 3210, 80);
        const Sheet months =
            SheetComparison::build(PeriodEnds::Month, PeriodEnds::ends(PeriodEnds::Month, QDate(2024, 2, 29), 2));
        QCOMPARE(months.table.cell(0, 0), QStringLiteral("每月"));
        const auto r = std::find(months.leafCodes.begin(), months.leafCodes.end(), 1210) - months.leafCodes.begin();
        QCOMPARE(months.table.cell(1, int(r)), QStringLiteral("80.00"));
        QCOMPARE(months.table.cell(3, int(r)), QStringLiteral("0"));
    }

    // Every column of a comparison is the balance sheet built alone at its period end, cell for cell, the
    // result row ("損益") starting afresh after the closing: days around a closing (the closing's own day
    // shows the figures before it), the first day of the ledger and the day before it, days without
    // vouchers, an account with lines only at 00:00 of the first day and 23:59 of the last, two days
    // with their difference, months and years (a year before the ledger, one ending at the closing).
    void comparisonColumnsAreSheets_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("results"); // the "損益" row's amounts when checked
        QTest::newRow("days around the closing") << int(PeriodEnds::Day) << QDate(2024, 1, 3) << 6
                                                 << QStringList{"60.00", "60.00", "93.00", "44.00", "44.00", "44.00"};
        QTest::newRow("first day of the ledger") << int(PeriodEnds::Day) << QDate(2023, 3, 2) << 3 << QStringList();
        QTest::newRow("lines on the edge days") << int(PeriodEnds::Day) << QDate(2024, 2, 14) << 5 << QStringList();
        QTest::newRow("two days across the closing")
            << int(PeriodEnds::Day) << QDate(2024, 1, 1) << 2 << QStringList{"93.00", "44.00"};
        QTest::newRow("months") << int(PeriodEnds::Month) << QDate(2024, 2, 29) << 4 << QStringList();
        QTest::newRow("years") << int(PeriodEnds::Year) << QDate(2024, 12, 31) << 3 << QStringList();
    }
    void comparisonColumnsAreSheets()
    {
        QFETCH(int, kind);
        QFETCH(QDate, last);
        QFETCH(int, count);
        QFETCH(QStringList, results);
        voucher(1, tavixTDateTime(2023, 3, 1, 9, 0, 0), 1210, 3210, 5000);
        voucher(2, tavixTDateTime(2023, 3, 1, 23, 59, 0), 1210, 4100, 100);
        voucher(3, tavixTDateTime(2023, 6, 15, 10, 0, 0), 6100, 1210, 40);
        const tavixTDateTime closing = YearEndRules::closingStamp(QDate(2023, 12, 31));
        voucher(4, closing, 1210, 4100, 33);
        voucher(5, tavixTDateTime(closing.asDateTime().addMSecs(1)), 1210, 4100, 44);
        voucher(6, tavixTDateTime(2024, 2, 10, 0, 0, 0), 1221, 2230, 70);
        voucher(7, tavixTDateTime(2024, 2, 14, 23, 59, 0), 2230, 1221, 30);
        QVERIFY(YearEndRules::close(QDate(2023, 12, 31), accountByCode(3210)).refusal.isEmpty());
        db.commit();

        const auto k = PeriodEnds::Kind(kind);
        const std::vector<tavixTDateTime> ends = PeriodEnds::ends(k, last, count);
        const Sheet comparison = SheetComparison::build(k, ends);
        QCOMPARE(comparison.missingCode, 0);
        QCOMPARE(comparison.table.colCount(), count == 2 ? 5 : count + 1);
        QCOMPARE(comparison.table.cell(0, 0), QStringLiteral("每") + PeriodEnds::word(k));
        QStringList shownResults;
        for (int c = 0; c < count; ++c) {
            const Sheet alone = BalanceSheet::build(ends[size_t(c)]);
            QCOMPARE(comparison.table.cell(c + 1, 0), QStringLiteral("至 ") + ends[size_t(c)].asShortDateText());
            QCOMPARE(comparison.table.rowCount(), alone.table.rowCount() + 1);
            for (int r = 0; r < alone.table.rowCount(); ++r) {
                QString amount;
                for (int a = 1; a < alone.table.colCount() && amount.isEmpty(); ++a) amount = alone.table.cell(a, r);
                QCOMPARE(comparison.table.cell(0, r + 1), alone.table.cell(0, r));
                QCOMPARE(comparison.table.cell(c + 1, r + 1), amount);
                QCOMPARE(comparison.leafCodes[size_t(r + 1)], alone.leafCodes[size_t(r)]);
                if (alone.table.cell(0, r) == QStringLiteral("損益")) shownResults << amount;
            }
        }
        if (!results.isEmpty()) QCOMPARE(shownResults, results);
        if (count == 2) { // the difference of the cash account's two days
            const auto r = std::find(comparison.leafCodes.begin(), comparison.leafCodes.end(), 1210) -
                           comparison.leafCodes.begin();
            QCOMPARE(comparison.table.cell(3, int(r)), QStringLiteral("44.00"));
        }
    }

    void moves()
    {
        voucher(15, tavixTDateTime(2024, 5, 3, 9, 0, 0), 1210, 4100, 15, QStringLiteral("fifteen"));
        voucher(16, tavixTDateTime(2024, 5, 4, 9, 0, 0), 1210, 4100, 16, QStringLiteral("sixteen"));
        voucher(2, tavixTDateTime(2023, 1, 4, 9, 0, 0), 1210, 4100, 2, QStringLiteral("closed"));
        db.commit();
        QDir().mkpath(f.dataFolder() + QStringLiteral("/images"));
        QFile p15(f.dataFolder() + QStringLiteral("/images/15.jpg"));
        QVERIFY(p15.open(QIODevice::WriteOnly));
        p15.write("fifteen");
        p15.close();
        EnquiryRequest q{1210, tavixTDateTime(2024, 1, 1, 0, 0, 0), tavixTDateTime(2024, 12, 31, 23, 59, 0)};
        EnquiryResult r = AccountEnquiry::run(q);
        EnquiryVoucherActions::Move move = EnquiryVoucherActions::exchange(r.vouchers[0], r.vouchers[1]);
        QCOMPARE(move.refusal, QString());
        db.commit();
        QVERIFY(EnquiryVoucherActions::finishMove(nullptr));
        db.commit();
        r = AccountEnquiry::run(q);
        QCOMPARE(r.table.cell(1, 2), QStringLiteral("16"));
        QCOMPARE(r.table.cell(2, 2), QStringLiteral("fifteen")); // the moved voucher, one row lower
        QCOMPARE(r.table.cell(0, 2), QStringLiteral("2024/05/04"));
        QFile moved(f.dataFolder() + QStringLiteral("/images/16.jpg"));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), QByteArray("fifteen")); // its picture went with it
        QVERIFY(!QFile::exists(f.dataFolder() + QStringLiteral("/images/15.jpg")));
        // Across the closing: refused.
        QVERIFY(YearEndRules::close(QDate(2023, 12, 31), accountByCode(3210)).refusal.isEmpty());
        db.commit();
        q.from = tavixTDateTime(2023, 1, 1, 0, 0, 0);
        r = AccountEnquiry::run(q);
        QCOMPARE(EnquiryVoucherActions::exchange(r.vouchers[0], r.vouchers[1]).refusal, QStringLiteral("NOMOVE"));
        QCOMPARE(EnquiryVoucherActions::deleteRefusal(r.vouchers[0]), QStringLiteral("YEAREND"));
        QVERIFY(!EnquiryVoucherActions::savesAllowed(r.vouchers[0]));
        QVERIFY(EnquiryVoucherActions::savesAllowed(r.vouchers[1]));
    }
};

QTEST_MAIN(LedgerReportsTest)
#include "tst_LedgerReports.moc"
