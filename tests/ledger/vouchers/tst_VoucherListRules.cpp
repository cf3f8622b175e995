// The voucher list's rules without its screen: search, deletion, the two list-print layouts and the
// print-setup sample as data, voucher pages read back from a PDF, and the Excel import's grouping and
// run through the real voucher save.

#include <QFile>
#include <algorithm>
#include <cmath>
#include <QtTest>

#include "PageChecks.h"
#include "RecordBuilders.h"
#include "SheetRows.h"
#include "CompanyFixture.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/VoucherRules.h"
#include "core/Amounts.h"
#include "shell/Services.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/VoucherDeletion.h"
#include "ledger/vouchers/VoucherImport.h"
#include "ledger/vouchers/VoucherListPrint.h"
#include "ledger/vouchers/VoucherPage.h"
#include "ledger/vouchers/VoucherSaver.h"
#include "ledger/vouchers/VoucherSearch.h"
#include "output/TPrintPreviewUForm.h"
#include "platform/PageRenderer.h"
#include "platform/StringGrid.h"
#include "shell/Fonts.h"

namespace {

// Stores a voucher and returns its oid, the key that deletion and printing take; the number shown
// to users is the separate id. Each tuple is account code, signed amount and description, where a
// positive amount is a debit and a negative one a credit, so balanced lines add up to 0. It does
// not commit: a caller that rolls back later has to commit first.
oid_t addVoucher(int id, const tavixTDateTime& when, const QString& remark,
                 const QList<std::tuple<int, double, QString>>& lines, int type = 0)
{
    return storeVoucher(id, when, remark, lines, type).getOid();
}

// Two balanced lines, a debit on 1210 and a credit on 4100, so the debit total equals the amount
// passed. With type 0 a voucher may be deleted; the deletion tests pass 1 to get one that is
// refused.
oid_t addSimple(int id, const tavixTDateTime& when, const QString& remark = QString(), double amount = 100,
                int type = 0)
{
    return addVoucher(id, when, remark, {{1210, amount, QStringLiteral("借")}, {4100, -amount, QStringLiteral("貸")}},
                      type);
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as which
// vouchers were found.
QList<int> ids(const QVector<VoucherListRow>& rows)
{
    QList<int> out;
    for (const auto& r : rows) out << r.id;
    return out;
}

// Looks the voucher header up by oid, which also shows whether a deletion was undone by a
// rollback.
bool exists(oid_t oid) { return db.exists(GeneralLedger::dbDescriptor(), oid); }

// Draws the document to a PDF and reads its text back. The file name is fixed, so a second call
// with the same folder overwrites the first PDF. A failed write is returned as text: the caller's
// contains() check then fails and prints the reason.
QString pdfText(const PageDocument& doc, const QDir& dir)
{
    const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
    QString error;
    if (!PageRenderer::writePdf(doc, pdf, &error)) return QStringLiteral("PDF failed: ") + error;
    // The leading :: is needed. An unqualified pdfText would find this two-argument function first
    // and hide the global one that takes a path.
    return ::pdfText(pdf);
}

} // namespace

// A slot ending in _data fills the table of rows for the slot of the same name, which then runs
// once for each row. Tests that use the ledger create their own CompanyFixture first, so each
// starts without the vouchers of the others and can use the numbers 1, 2, 3 again.
class VoucherListRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void search_data();
    void search();
    void searchRefusesTextsThatAreNoNumbers();
    void dateOrderOverALongRangeListsTheSameFirstVouchers();
    void deletionRefusals();
    void stoppedMultipleDeletionKeepsWhatItRemoved();
    void portraitListPrint();
    void landscapeListPrintAndStoredWidths();
    void printSetupSample();
    void voucherPagesReadBackFromPdf();
    void importGrouping();
    void importStoresThroughTheSaveAndStopsAtARefusal();
    void importStopsAtARowItCannotRead_data();
    void importStopsAtARowItCannotRead();
    void unreadableFileIsRefused();
};

// Vouchers: 1 on 2024-03-01 00:00, 2 and 3 both on 2024-03-10 09:30, 4 on 2024-03-31 23:59:59.999,
// 5 on 2024-04-01 00:00. Remarks carry a quote, a percent sign and an underscore; the user's '%' and
// '_' are patterns.
void VoucherListRulesTest::search_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("id");
    // 0 sorts by date, 1 by number and 2 by remark; in the next column 0 is ascending and 1
    // descending.
    QTest::addColumn<int>("sortBy");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QList<int>>("expected");

    const QString mar1 = QStringLiteral("2024-03-01"), mar31 = QStringLiteral("2024-03-31");
    // Voucher 1 stands exactly on the lower bound and 4 exactly on the upper one, and both are
    // listed. 3 comes before 2 although the order is ascending: within one stamp the higher number
    // goes first in both directions.
    QTest::newRow("bounds included, date order") << mar1 << mar31 << ""
                                                 << "" << 0 << 0 << "1000" << QList<int>{1, 3, 2, 4};
    QTest::newRow("date descending, higher number first within a stamp")
        << mar1 << mar31 << ""
        << "" << 0 << 1 << "1000" << QList<int>{4, 3, 2, 1};
    // Voucher 5 is stamped one minute after the upper bound of 23:59, and the lower bound at the
    // start of the same day drops 1, 2 and 3.
    QTest::newRow("next day excluded at its first millisecond") << QStringLiteral("2024-03-31") << mar31 << ""
                                                                << "" << 0 << 0 << "1000" << QList<int>{4};
    QTest::newRow("number order descending") << mar1 << "2024-04-01"
                                             << ""
                                             << "" << 1 << 1 << "1000" << QList<int>{5, 4, 3, 2, 1};
    // The remarks begin with the letters a to e in the order of the numbers, so this differs from
    // the date order, which would put 3 before 2.
    QTest::newRow("remark order") << mar1 << "2024-04-01"
                                  << ""
                                  << "" << 2 << 0 << "1000" << QList<int>{1, 2, 3, 4, 5};
    // Both the one-day range and the remark would rule out voucher 5, so finding it shows that a
    // number given makes the search ignore the other conditions.
    QTest::newRow("number wins over dates and remark") << mar1 << mar1 << "nothing"
                                                       << "5" << 0 << 0 << "1000" << QList<int>{5};
    QTest::newRow("number that does not exist") << mar1 << mar31 << ""
                                                << "77" << 0 << 0 << "1000" << QList<int>{};
    // An unescaped quote would end the text inside the query; here it has to match the O'B in
    // "O'Brien".
    QTest::newRow("quote is plain text") << mar1 << "2024-04-01"
                                         << "O'B"
                                         << "" << 0 << 0 << "1000" << QList<int>{2};
    // The pattern may match anywhere in the remark: "d a_c" and "e abc" both hold an a with a c
    // after it, while "a 開帳" has no c and "c 5% off" no a.
    QTest::newRow("percent stands for any text") << mar1 << "2024-04-01"
                                                 << "a%c"
                                                 << "" << 0 << 0 << "1000" << QList<int>{4, 5};
    // The underscore takes the place of the quote in "O'Brien". No other remark has a capital O,
    // so just voucher 2 is left.
    QTest::newRow("underscore stands for one character") << mar1 << "2024-04-01"
                                                         << "O_B"
                                                         << "" << 0 << 0 << "1000" << QList<int>{2};
    // The cut comes after the sorting: the first two by date are 1 and 3, not the two lowest
    // numbers.
    QTest::newRow("count caps the list") << mar1 << mar31 << ""
                                         << "" << 0 << 0 << "2" << QList<int>{1, 3};
    QTest::newRow("count 0 still lists one") << mar1 << mar31 << ""
                                             << "" << 0 << 0 << "0" << QList<int>{1};
}

void VoucherListRulesTest::search()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, remark);
    QFETCH(QString, id);
    QFETCH(int, sortBy);
    QFETCH(int, order);
    QFETCH(QString, count);
    QFETCH(QList<int>, expected);

    CompanyFixture f;
    addSimple(1, tavixTDateTime(2024, 3, 1, 0, 0, 0), QStringLiteral("a 開帳"), 10);
    // Voucher 3 is stored before 2, so newest-first creation order would give 2 before 3. The
    // descending row expects 3 before 2, which only the rule on equal stamps yields. Each amount
    // is ten times the number, which lets the loop at the end work out the expected total from the
    // id alone.
    addSimple(3, tavixTDateTime(2024, 3, 10, 9, 30, 0), QStringLiteral("c 5% off"), 30);
    addSimple(2, tavixTDateTime(2024, 3, 10, 9, 30, 0), QStringLiteral("b O'Brien"), 20);
    addSimple(4, tavixTDateTime(2024, 3, 31, 23, 59, 0), QStringLiteral("d a_c"), 40);
    addSimple(5, tavixTDateTime(2024, 4, 1, 0, 0, 0), QStringLiteral("e abc"), 50);
    db.commit();

    VoucherSearchFilter filter;
    filter.from = tavixTDateTime(QDate::fromString(from, Qt::ISODate));
    filter.to = tavixTDateTime(QDate::fromString(to, Qt::ISODate));
    // A value made from a date alone stands at the start of that day. Without the time, voucher 4
    // at 23:59 on the last day would lie past the bound.
    QVERIFY(filter.to.setTime("23:59"));
    filter.remark = remark;
    filter.idText = id;
    filter.sortBy = sortBy;
    filter.order = order;
    filter.listCountText = count;
    const auto rows = searchVouchers(filter);
    QCOMPARE(ids(rows), expected);
    // Some rows expect an empty list, such as the one for number 77, and a query that failed could
    // look the same. The failure counter tells the two apart.
    QCOMPARE(dbDatabase::queryFailures(), 0);
    for (const auto& r : rows) {
        QCOMPARE(r.debitTotal, r.id * 10.0);
        QCOMPARE(r.cells().value(3), formatAmount(r.id * 10.0));
        // The last cell carries the oid as text, because the number in the list is not the key
        // that deleteVouchers takes.
        QCOMPARE(r.cells().value(4), QString::number(r.oid));
    }
}

void VoucherListRulesTest::searchRefusesTextsThatAreNoNumbers()
{
    CompanyFixture f;
    addSimple(1, tavixTDateTime(2024, 3, 1, 0, 0, 0));
    VoucherSearchFilter filter;
    filter.from = tavixTDateTime(QDate(2024, 1, 1));
    filter.to = tavixTDateTime(QDate(2024, 12, 31));
    // Digits followed by a letter, one more than the largest signed 32-bit value 2147483647, and a
    // hexadecimal form that must not be read as 16.
    for (const char* bad : {"1x", "2147483648", "0x10"}) {
        filter.idText = QString::fromLatin1(bad);
        QVERIFY_THROWS_EXCEPTION(ConversionError, searchVouchers(filter));
    }
    // The number text still holds the last bad value. Left in place it would raise the same
    // exception and hide whether the count is checked at all.
    filter.idText.clear();
    filter.listCountText = QStringLiteral("many");
    QVERIFY_THROWS_EXCEPTION(ConversionError, searchVouchers(filter));
}

void VoucherListRulesTest::dateOrderOverALongRangeListsTheSameFirstVouchers()
{
    // 60 vouchers over four years, far apart at the start and close together at the end, two sharing
    // the last stamp, every third remarked "租"; the range runs years past the last voucher. Each
    // count and order lists the first vouchers of the whole range, as sorted here.
    CompanyFixture f;
    // What was stored, kept in memory so that the expected list can be worked out without the
    // search itself.
    struct Made {
        int id;
        double stamp;
        bool rent;
    };
    QVector<Made> made;
    const double start = tavixTDateTime(2020, 1, 1, 9, 0, 0).stamp;
    for (int i = 0; i < 60; ++i) {
        // The square root makes the gaps shrink: voucher i = 1 lies about 190 days after the
        // first, while i = 57 and 58 are only about 12.5 days apart. The last one copies the stamp
        // before it instead of computing it, so the two doubles are exactly equal; made is never
        // empty at that point.
        const double stamp = i < 59 ? start + 1460.0 * std::sqrt(i / 59.0) : made.last().stamp;
        // They run from 100 down to 41, against the dates, so a list sorted by number by mistake
        // cannot pass. The two sharing a stamp are 42 and 41, and 42 has to come first in either
        // direction.
        const int id = 100 - i; // later vouchers get lower numbers
        made.append({id, stamp, i % 3 == 0});
        addSimple(id, tavixTDateTime(stamp),
                  made.last().rent ? QStringLiteral("租 %1").arg(i) : QStringLiteral("雜 %1").arg(i));
    }
    db.commit();
    // Each order runs with and without the remark and with nine counts. Every third voucher makes
    // 20 with "租", so 19, 20 and 21 lie just below, at and above that total, 59 and 60 do so for
    // the whole set, and 1000 asks for more than there are.
    for (bool desc : {true, false})
        for (const QString& remark : {QString(), QStringLiteral("租")})
            for (int count : {1, 2, 5, 19, 20, 21, 59, 60, 1000}) {
                QVector<Made> expected;
                for (const Made& m : made)
                    if (remark.isEmpty() || m.rent) expected.append(m);
                // Comparing the stamps with != is enough for the tie, since the shared stamp is a
                // copy. Equal elements compare false both ways, as std::sort requires, because the
                // numbers are unique.
                std::sort(expected.begin(), expected.end(), [desc](const Made& a, const Made& b) {
                    if (a.stamp != b.stamp) return desc ? a.stamp > b.stamp : a.stamp < b.stamp;
                    return a.id > b.id; // the higher number first within one stamp, both ways
                });
                QList<int> want;
                // mid() stops at the end of the list, so a count of 1000 simply yields all the
                // vouchers.
                for (const Made& m : expected.mid(0, count)) want << m.id;
                VoucherSearchFilter filter;
                // The range starts seven months before the first voucher and ends about seven
                // years after the last, so long stretches without vouchers lie at both ends. A
                // search that looks at the range piece by piece must not stop at such a stretch.
                filter.from = tavixTDateTime(2019, 6, 1, 0, 0, 0);
                filter.to = tavixTDateTime(2031, 1, 1, 0, 0, 0);
                filter.remark = remark;
                filter.order = desc ? VoucherSearchFilter::Descending : VoucherSearchFilter::Ascending;
                filter.listCountText = QString::number(count);
                QVERIFY2(ids(searchVouchers(filter)) == want,
                         qPrintable(QStringLiteral("%1 %2 %3").arg(desc ? "desc" : "asc", remark).arg(count)));
            }
    // A range with no voucher in it lists none.
    VoucherSearchFilter empty;
    empty.from = tavixTDateTime(2018, 1, 1, 0, 0, 0);
    empty.to = tavixTDateTime(2019, 1, 1, 0, 0, 0);
    QVERIFY(searchVouchers(empty).isEmpty());
}

void VoucherListRulesTest::deletionRefusals()
{
    CompanyFixture f;
    // The closing has the same stamp as voucher 1, which is therefore closed: the bound itself
    // belongs to the closed period. Voucher 2, one minute later, is free.
    storeClosing(tavixTDateTime(2023, 12, 31, 23, 59, 0));
    const oid_t atClosing = addSimple(1, tavixTDateTime(2023, 12, 31, 23, 59, 0));
    const oid_t after = addSimple(2, tavixTDateTime(2024, 1, 1, 0, 0, 0));
    // It is dated after the closing, so only its type can be the reason for the refusal.
    const oid_t receivable = addSimple(3, tavixTDateTime(2024, 1, 2, 0, 0, 0), QString(), 100, 1);
    db.commit();

    QCOMPARE(deletionRefusal(atClosing), DeleteRefusal::Closed);
    QCOMPARE(deletionRefusal(after), DeleteRefusal::None);
    QCOMPARE(deletionRefusal(receivable), DeleteRefusal::OtherType);
    QCOMPARE(deletionRefusal(oid_t(9999)), DeleteRefusal::Missing);

    // A refused single deletion changes nothing.
    const auto r = deleteVouchers({atClosing});
    QCOMPARE(r.refusal, DeleteRefusal::Closed);
    QCOMPARE(r.refusedId, 1);
    QVERIFY(r.removed.isEmpty());
    QVERIFY(exists(atClosing));

    const auto ok = deleteVouchers({after});
    QVERIFY(!ok.stopped());
    QVERIFY(!exists(after));
    // A Voucher record is one line, while the header is a GeneralLedger record. Three vouchers of
    // two lines made six, and deleting one has to take its two lines along.
    dbCursor<Voucher> lines;
    QCOMPARE(lines.select(), 4); // only the two remaining vouchers' lines
}

void VoucherListRulesTest::stoppedMultipleDeletionKeepsWhatItRemoved()
{
    CompanyFixture f;
    const oid_t first = addSimple(11, tavixTDateTime(2024, 1, 1, 0, 0, 0));
    // The voucher that will be refused stands between two that could be deleted, so the test can
    // see what happens before and after the stop.
    const oid_t posted = addSimple(12, tavixTDateTime(2024, 1, 2, 0, 0, 0), QString(), 100, 1);
    const oid_t third = addSimple(13, tavixTDateTime(2024, 1, 3, 0, 0, 0));
    db.commit();
    // Opening a file for writing creates the file but not its folder.
    QDir().mkpath(dataFolderPath(QStringLiteral("images")));
    for (int n : {11, 12, 13}) {
        QFile pic(lumora::VoucherPosting::picturePath(n));
        QVERIFY(pic.open(QIODevice::WriteOnly));
        pic.write("jpg");
    }

    // Vouchers are taken in the order given and the first refusal ends the run. The third stays
    // although nothing speaks against deleting it.
    const auto r = deleteVouchers({first, posted, third});
    // The oids and the numbers are kept side by side: the oid names the record, and the number is
    // what a picture's path is made from.
    QCOMPARE(r.removed, QVector<oid_t>{first});
    QCOMPARE(r.numbers, QVector<int4>{11});
    QCOMPARE(r.refusal, DeleteRefusal::OtherType);
    QCOMPARE(r.refusedId, 12);
    QCOMPARE(r.refusedOid, posted);
    // Nothing is committed here, and the picture waits for the commit.
    QVERIFY(QFile::exists(lumora::VoucherPosting::picturePath(11)));
    // Takes the deletion back. Had deleteVouchers committed by itself, the first voucher would
    // stay gone.
    db.rollback();
    QVERIFY(exists(first));

    // The screen commits what was removed, then the pictures go.
    const auto again = deleteVouchers({first, posted, third});
    db.commit();
    // A rollback cannot bring a file back, so the pictures may go only once the deletion is
    // committed. The result names what was removed, so the pictures of vouchers 12 and 13 are left
    // alone.
    QVERIFY(removeDeletedPictures(again).isEmpty());
    // Has nothing left to undo, which proves that the deletion checked next was really committed.
    db.rollback();
    QVERIFY(!exists(first));
    QVERIFY(exists(posted));
    QVERIFY(exists(third));
    QVERIFY(!QFile::exists(lumora::VoucherPosting::picturePath(11)));
    QVERIFY(QFile::exists(lumora::VoucherPosting::picturePath(12)));
    QVERIFY(QFile::exists(lumora::VoucherPosting::picturePath(13)));

    // A row still naming the removed voucher touches nothing else.
    const auto gone = deleteVouchers({first});
    QCOMPARE(gone.refusal, DeleteRefusal::Missing);
    QCOMPARE(voucherCount(), 2);
}

void VoucherListRulesTest::portraitListPrint()
{
    CompanyFixture f;
    const oid_t a = addVoucher(
        7, tavixTDateTime(2024, 3, 5, 10, 0, 0), QStringLiteral("進貨"),
        {{1210, 100, QStringLiteral("甲")}, {6100, 20.5, QStringLiteral("乙")}, {4100, -120.5, QStringLiteral("丙")}});
    const oid_t b = addSimple(8, tavixTDateTime(2024, 3, 6, 10, 0, 0), QStringLiteral("第二"), 5);
    db.commit();
    // Each voucher is read completely before the table is built, so buildListPrint works on plain
    // data.
    QVector<ListPrintVoucher> vouchers{ListPrintVoucher::read(a), ListPrintVoucher::read(b)};
    // Column 0 is narrower than four dashes.
    const QVector<int> widths{20, 120, 300, 100, 100};
    const ReportTable t = buildListPrint(ListPrintLayout::Portrait, vouchers, widths, 7.0);

    QVERIFY(!t.isAmount(2) && t.isAmount(3) && t.isAmount(4));
    QCOMPARE(t.fixedRows(), 1);
    QCOMPARE(t.row(0), (QStringList{"帳戶編號", "帳戶名稱", "摘要", "借項", "貸項"}));
    const QString date = tavixTDateTime(2024, 3, 5, 10, 0, 0).asShortDateText();
    // The heading row of a voucher uses the same five columns as its lines, so the two amount
    // columns hold the date's caption and the date here.
    QCOMPARE(t.row(1), (QStringList{"傳票編號:", "7", "備註: 進貨", "傳票日期:", date}));
    // The numbers of dashes fit the width divided by 7.0, cut to a whole number, less three: 120
    // gives 17 - 3 = 14, 300 gives 42 - 3 = 39 and 100 gives 14 - 3 = 11. Column 0 would give 2 -
    // 3 = -1 and gets a single dash instead.
    QCOMPARE(t.row(2), (QStringList{"-", QString(14, '-'), QString(39, '-'), QString(11, '-'), QString(11, '-')}));
    QCOMPARE(t.row(3), (QStringList{"1210", "現金", "甲", "100.00", ""}));
    // cell() takes the column first, then the row. The account name is read back from the table
    // itself, so this comparison rests on the other four columns.
    QCOMPARE(t.row(4), (QStringList{"6100", t.cell(1, 4), "乙", "20.50", ""}));
    QCOMPARE(t.row(5), (QStringList{"4100", t.cell(1, 5), "丙", "", "120.50"}));
    QCOMPARE(t.row(6), t.row(2));
    QCOMPARE(t.row(7), (QStringList{"", "", "", "120.50", "120.50"}));
    // An empty row separates a voucher from the next one.
    QCOMPARE(t.row(8), QStringList(5, QString()));
    // The second voucher's totals are its own.
    QCOMPARE(t.rowCount(), 9 + 6);
    QCOMPARE(t.row(14), (QStringList{"", "", "", "5.00", "5.00"}));
}

void VoucherListRulesTest::landscapeListPrintAndStoredWidths()
{
    CompanyFixture f;
    const oid_t a = addVoucher(7, tavixTDateTime(2024, 3, 5, 10, 0, 0), QStringLiteral("進貨"),
                               {{1210, 100, QStringLiteral("甲")}, {4100, -100, QStringLiteral("丙")}});
    db.commit();
    // No rows of type 12 yet: the list print only reads, the setup creates them.
    const QVector<int> defaults{80, 40, 250, 80, 120, 250, 100, 100};
    // With false, missing widths come from the defaults and nothing is written, as the count of 0
    // below shows.
    QCOMPARE(loadColumnWidths(12, defaults, false), defaults);
    dbCursor<ColumnWidth> cw;
    QCOMPARE(cw.select(), 0);
    // With true, the missing rows are created, one for each of the eight columns.
    loadColumnWidths(12, defaults, true);
    QCOMPARE(cw.select(), 8);
    QVector<int> narrow = defaults;
    narrow[2] = 100;
    narrow[5] = 100;
    storeColumnWidths(12, narrow);
    // The defaults passed in still hold 250 for columns 2 and 5, so getting 100 shows that stored
    // widths win over them.
    QCOMPARE(loadColumnWidths(12, defaults, false), narrow);

    const ReportTable t = buildListPrint(ListPrintLayout::Landscape, {ListPrintVoucher::read(a)}, narrow, 7.0);
    QVERIFY(!t.isAmount(5) && t.isAmount(6) && t.isAmount(7));
    QCOMPARE(t.colWidths(), narrow);
    QCOMPARE(t.row(0), (QStringList{"傳票編號", "日期", "備註", "帳戶編號", "帳戶名稱", "摘要", "借項", "貸項"}));
    // Number, date and remark share a row with the first line and stay empty on the lines after
    // it. The date is day before month: 5 March gives 05/03.
    QCOMPARE(t.row(1), (QStringList{"7", "05/03", "進貨", "1210", "現金", "甲", "100.00", ""}));
    QCOMPARE(t.row(2), (QStringList{"", "", "", "4100", t.cell(4, 2), "丙", "", "100.00"}));
    // The caption row and one row for each line; this layout has no dashes and no totals.
    QCOMPARE(t.rowCount(), 3);
}

void VoucherListRulesTest::printSetupSample()
{
    CompanyFixture f;
    QList<std::tuple<int, double, QString>> many;
    // 25 pairs of a debit and a credit of 1 make 50 lines with totals of 25.00 on each side.
    for (int i = 0; i < 25; ++i) {
        many.append({1210, 1, QStringLiteral("d%1").arg(i)});
        many.append({4100, -1, QStringLiteral("c%1").arg(i)});
    }
    const oid_t big = addVoucher(1, tavixTDateTime(2024, 3, 5, 10, 0, 0), QStringLiteral("大"), many);
    const oid_t small = addSimple(2, tavixTDateTime(2024, 3, 6, 10, 0, 0), QStringLiteral("小"));
    db.commit();
    const auto widths = QVector<int>{80, 120, 300, 100, 100};

    // The 50-line voucher comes alone.
    ReportTable t = buildListPrintSample(ListPrintLayout::Portrait,
                                         {ListPrintVoucher::read(big), ListPrintVoucher::read(small)}, widths);
    // Caption, heading, dashes, 50 lines, dashes and totals. The first voucher is shown even
    // though it is too long for the sample, and the small one after it is left out.
    QCOMPARE(t.rowCount(), 1 + 1 + 1 + 50 + 1 + 1);
    QCOMPARE(t.row(1), (QStringList{"傳票編號:", "1", "備註: 大",
                                    "傳票日期:", tavixTDateTime(2024, 3, 5, 10, 0, 0).asShortDateText()}));
    // Unlike the list print, the sample puts 52 dashes in every column, whatever its width.
    QCOMPARE(t.row(2), QStringList(5, QString(52, '-')));
    // The sample also has a caption in front of the totals, where the list print leaves the cell
    // empty.
    QCOMPARE(t.row(t.rowCount() - 1), (QStringList{"", "", "合計:", "25.00", "25.00"}));

    // Small vouchers in order, while they fit.
    t = buildListPrintSample(ListPrintLayout::Portrait, {ListPrintVoucher::read(small), ListPrintVoucher::read(small)},
                             widths);
    // The caption row, six rows for each voucher and one empty row between them; none follows the
    // last.
    QCOMPARE(t.rowCount(), 1 + 6 + 1 + 6);
    t = buildListPrintSample(ListPrintLayout::Landscape, {ListPrintVoucher::read(small), ListPrintVoucher::read(big)},
                             QVector<int>{80, 40, 250, 80, 120, 250, 100, 100});
    QCOMPARE(t.rowCount(), 3); // 50 lines + 3 rows passes 28
    // Having no vouchers and no widths is allowed and still gives a table.
    t = buildListPrintSample(ListPrintLayout::Landscape, {}, {});
    QCOMPARE(t.rowCount(), 2);
}

void VoucherListRulesTest::voucherPagesReadBackFromPdf()
{
    CompanyFixture f;
    setCompanyNameText(QStringLiteral("測試公司"));
    const QString longText =
        QStringLiteral("這是一段很長的中文摘要，用來測試摘要欄位的自動換行是否正確運作，不會被截斷");
    const oid_t a = addVoucher(21, tavixTDateTime(2024, 3, 5, 10, 15, 0), QStringLiteral("第一張"),
                               {{1210, 1234.5, longText}, {4100, -1234.5, QStringLiteral("收入")}});
    const oid_t b = addSimple(22, tavixTDateTime(2024, 3, 6, 8, 0, 0), QStringLiteral("第二張"), 99);
    db.commit();

    // Where a description breaks depends on the width of its characters, so the page and the
    // wrapDescription call below have to use the same font and column width.
    const QFont font = screenFont(QStringLiteral("細明體"), 16);
    const VoucherPageData first = voucherPageFromStore(a, voucherGridWidths(), font);
    QCOMPARE(first.totalDebit, QStringLiteral("1,234.50"));
    QVERIFY(first.signature);

    // The long description wraps in its column; the amounts stay on its first row.
    const ReportTable table = voucherPageTable(first);
    const QStringList pieces = wrapDescription(longText, font, first.widths[2]);
    QVERIFY(pieces.size() > 1);
    // Joining the pieces gives the text back exactly: wrapping neither drops characters nor adds
    // any.
    QCOMPARE(pieces.join(QString()), longText);
    // The caption row, one row for each piece of the first line, one row for the second line and
    // two closing rows, the last of them the totals.
    QCOMPARE(table.rowCount(), 1 + pieces.size() + 1 + 2);
    QCOMPARE(table.row(1), (QStringList{"1210", "現金", pieces[0], "1,234.50", ""}));
    QCOMPARE(table.row(2), (QStringList{"", "", pieces[1], "", ""}));
    QCOMPARE(table.row(table.rowCount() - 1), (QStringList{"", "", "", "1,234.50", "1,234.50"}));

    TPrintPreviewUForm preview;
    DrawVoucherPage(preview, first);
    DrawVoucherPage(preview, voucherPageFromStore(b, voucherGridWidths(), font));
    preview.FormShow();
    QCOMPARE(preview.document().pageCount(), 2);
    const QString text = pdfText(preview.document(), QDir(f.dir.path()));
    // A form feed ends a page in the extracted text. It may leave an empty piece after the last
    // page, which is why the check below asks for at least two.
    const QStringList pages = text.split(QLatin1Char('\f'));
    QVERIFY2(pages.size() >= 2, qPrintable(text));
    QVERIFY2(pages[0].contains(QStringLiteral("測試公司")) && pages[0].contains(QStringLiteral("傳票編號 21")),
             qPrintable(pages[0]));
    QVERIFY(pages[0].contains(QStringLiteral("備註 第一張")));
    // The last piece is the part that would be missing if the description were cut off instead of
    // wrapped.
    QVERIFY(pages[0].contains(pieces.last()));
    QVERIFY(pages[0].contains(QStringLiteral("製單")));
    // Nothing of the second voucher may run over onto the first page.
    QVERIFY(!pages[0].contains(QStringLiteral("第二張")));
    QVERIFY2(pages[1].contains(QStringLiteral("傳票編號 22")) && pages[1].contains(QStringLiteral("99.00")),
             qPrintable(pages[1]));

    // The voucher form draws the voucher it holds the same way.
    {
        TGeneralLedgerForm form(nullptr);
        form.FillAccountTabs();
        form.loadVoucher(dbReference<GeneralLedger>(b));
        TPrintPreviewUForm fromForm;
        DrawVoucherPage(fromForm, voucherPageFromForm(form), voucherFormMessages(form));
        fromForm.FormShow();
        QCOMPARE(fromForm.document().pageCount(), 1);
        const QString formText = pdfText(fromForm.document(), QDir(f.dir.path()));
        QVERIFY2(formText.contains(QStringLiteral("傳票編號 22")) && formText.contains(QStringLiteral("99.00")) &&
                     formText.contains(QStringLiteral("備註 第二張")),
                 qPrintable(formText));

        // And builds the same print table as the preview's built-in page.
        form.CalculateTotals();
        TPrintPreviewUForm built;
        BuildVoucherPage(built, voucherPageFromForm(form), voucherFormMessages(form));
        // Column 2 is the description; the two columns after it hold amounts.
        QCOMPARE(built.lastTextCol, 2);
        QVERIFY(built.hasTable());
        const ReportTable expected = voucherPageTable(voucherPageFromStore(b, voucherGridWidths(), font));
        QCOMPARE(built.table().rowCount(), expected.rowCount());
        // Row 1 is the first line of the voucher and column 3 its debit, so this compares the
        // 99.00 from the form with the one from the store.
        QCOMPARE(built.table().cell(3, 1), expected.cell(3, 1));
    }

    // The built-in page of one voucher: headers and the table as the preview's grid.
    TPrintPreviewUForm single;
    // BuildVoucherPage hands the preview its headers and a table, where DrawVoucherPage draws a
    // page, so the table can be checked without showing the form.
    BuildVoucherPage(single, first);
    QCOMPARE(single.header1, QStringLiteral("測試公司"));
    QCOMPARE(single.header2, QStringLiteral("傳票"));
    QVERIFY(single.hasTable());
    QCOMPARE(single.table().rowCount(), table.rowCount());
    QCOMPARE(single.table().cell(2, 2), pieces[1]);
    QCOMPARE(single.lastTextCol, 2);
}

void VoucherListRulesTest::importGrouping()
{
    // A date in the first column starts a voucher, whose first line may stand in the same row.
    // Rows with no date but with an account add lines to it, and a row with neither ends it. Lines
    // met while no voucher is open are skipped.
    const WorkbookSheet sheet = sheetOf({
        {"日期", "備註", "帳戶", "摘要", "借", "貸"},   // 0 header, never read
        {"", "", "1210", "orphan", "1", ""},            // 1 orphan line: skipped
        {"2024/03/01", "first", "1210", "a", "10", ""}, // 2 start
        {"", "ignored", "4100", "b", "", "10"},         // 3 line (its B is not read)
        {"", "", "", "", "", ""},                       // 4 ends the voucher, skipped
        {"", "", "6100", "orphan 2", "1", ""},          // 5 orphan
        {"2024/03/02", "second", "1210", "c", "5", ""}, // 6 start
        {"2024/03/03", "third", "", "", "", ""},        // 7 ends 6; starts a voucher without lines
        {"2024/03/04", "fourth", "1210", "d", "1", ""}, // 8 start
        {"", "", "4100", "e", "", "1"},                 // 9 line, last row
    });
    const auto vs = groupImportRows(sheet);
    QCOMPARE(vs.size(), 4);
    // Gives the sheet row of each line, so that a skipped or misplaced row shows up directly.
    auto rowsOf = [](const ImportVoucher& v) {
        QList<int> out;
        for (const auto& l : v.lines) out << l.row;
        return out;
    };
    QCOMPARE(vs[0].startRow, 2);
    QCOMPARE(vs[0].remark, QStringLiteral("first"));
    QCOMPARE(rowsOf(vs[0]), (QList<int>{2, 3}));
    // endRow is the row at which the voucher ended, so it lies past the last line: the lines are
    // in rows 2 and 3, and the empty row 4 closes it.
    QCOMPARE(vs[0].endRow, 4);
    // Amounts are still the text of the cell here; grouping does not turn them into numbers.
    QCOMPARE(vs[0].lines[1].credit, QStringLiteral("10"));
    QCOMPARE(vs[1].startRow, 6);
    QCOMPARE(rowsOf(vs[1]), QList<int>{6});
    // The start of the next voucher ends this one, so the same row is the end here and the start
    // there.
    QCOMPARE(vs[1].endRow, 7);
    QCOMPARE(vs[2].startRow, 7);
    // A date without an account gives a voucher with no lines, not none at all. It ends in its own
    // row, so startRow and endRow are equal.
    QVERIFY(vs[2].lines.isEmpty());
    QCOMPARE(vs[2].endRow, 7);
    QCOMPARE(rowsOf(vs[3]), (QList<int>{8, 9}));
    // No row follows to end the last voucher, so its end is the number of rows in the sheet.
    QCOMPARE(vs[3].endRow, 10);

    // Dates: date cells (not a time of day alone), year-month-day texts with or without a time,
    // nothing else.
    QCOMPARE(importDate(WorkbookCell::fromDate(QDateTime(QDate(2024, 5, 6), QTime(8, 0)))),
             std::optional<QDate>(QDate(2024, 5, 6)));
    // The time in the text is accepted but dropped; only the day is returned.
    QCOMPARE(importDate(WorkbookCell::fromText("2024-05-06 13:45")), std::optional<QDate>(QDate(2024, 5, 6)));
    QCOMPARE(importDate(WorkbookCell::fromText("2024/5/6")), std::optional<QDate>(QDate(2024, 5, 6)));
    QVERIFY(!importDate(WorkbookCell::fromText("2024/13/06")));
    QVERIFY(!importDate(WorkbookCell::fromText("tomorrow")));
    // A locale's short forms are refused whatever the locale: the same sheet would read as other days
    // (or 1924) on other machines.
    for (const char* text : {"6 May 2024", "06/05/2024", "5/6/24"})
        QVERIFY2(!importDate(WorkbookCell::fromText(QString::fromLatin1(text))), text);
    // A plain number is not read as a day, even though spreadsheets store dates as numbers.
    QVERIFY(!importDate(WorkbookCell::fromNumber(45000)));
    // 0.75 is three quarters of a day, 18:00, with no day part. The type is set to Date by hand,
    // so the refusal has to come from the value and not from the kind of cell.
    WorkbookCell timeOfDay = WorkbookCell::fromNumber(0.75, QStringLiteral("hh:mm"));
    timeOfDay.type = WorkbookCell::Date;
    QVERIFY(!importDate(timeOfDay));
}

namespace {
// The import's own save: the ledger's next number, the time of day the import started.
bool importSave(const ImportVoucher& v, const QDate& date)
{
    // Returning false is how the import learns that a voucher was refused. The fixed time is
    // checked again on the stored voucher.
    return postImportVoucher(v, date, QStringLiteral("09:41")).stored;
}
// The edge a screen hands the import.
void commit() { db.commit(); }
// The import is given both ends of the transaction, so it can commit the vouchers one after
// another while the caller decides what a commit is.
void rollback() { db.rollback(); }
} // namespace

void VoucherListRulesTest::importStoresThroughTheSaveAndStopsAtARefusal()
{
    CompanyFixture f;
    // Five vouchers; the third is unbalanced.
    const WorkbookSheet sheet = sheetOf({
        {"date"},
        {"2024/03/01", "v1", "1210", "a", "10", ""},
        {"", "", "4100", "b", "", "10"},
        {"2024/03/02", "v2", "1210", "a", "20", ""},
        {"", "", "4100", "b", "", "20"},
        {"2024/03/03", "v3", "1210", "a", "30", ""},
        {"", "", "4100", "b", "", "31"},
        {"2024/03/04", "v4", "1210", "a", "40", ""},
        {"", "", "4100", "b", "", "40"},
        {"2024/03/05", "v5", "1210", "a", "50", ""},
        {"", "", "4100", "b", "", "50"},
    });
    // Debit 30 against credit 31 makes the third voucher the one the save refuses. The two after
    // it are balanced but are not tried.
    const auto r = runVoucherImport(sheet, importSave, commit, rollback);
    QCOMPARE(r.stop, VoucherImportResult::Refused);
    QCOMPARE(r.saved, 2);
    // Rows count from 1, as a spreadsheet shows them: v3 stands in rows 6 and 7, and its last row
    // is reported.
    QCOMPARE(r.row, 7);
    db.rollback(); // what was stored was committed
    QCOMPARE(voucherCount(), 2);
    // The import takes the next free numbers of an empty ledger, so v1 and v2 became 1 and 2.
    const auto v2 = storedVoucher(2);
    QVERIFY(v2.found);
    QCOMPARE(v2.header.remark, QStringLiteral("v2"));
    QCOMPARE(v2.header.transDate.asHourMinuteText(), QStringLiteral("09:41"));
    QCOMPARE(v2.lines.size(), 2);
}

namespace {
// Rows of "," separated cells; a cell starting with "#" holds that error value, one starting with
// "=" that number.
WorkbookSheet sheetWithValues(const QStringList& rows)
{
    WorkbookSheet s;
    for (int r = 0; r < rows.size(); ++r) {
        // Empty parts are kept, so the position of a text gives its column: in ",,4100" the code
        // lands in the third column, C.
        const QStringList cells = rows[r].split(QLatin1Char(','));
        for (int c = 0; c < cells.size(); ++c) {
            const QString& t = cells[c];
            // The column comes before the row. An error keeps its whole text including the "#",
            // while the "=" is cut off before the number is read.
            s.setCell(c, r,
                      t.startsWith(u'#')   ? WorkbookCell::fromError(t)
                      : t.startsWith(u'=') ? WorkbookCell::fromNumber(t.mid(1).toDouble())
                                           : WorkbookCell::fromText(t));
        }
    }
    return s;
}
} // namespace

void VoucherListRulesTest::importStopsAtARowItCannotRead_data()
{
    QTest::addColumn<QStringList>("rows");
    // The enums are passed as int, since a test column of an enum type would first need
    // registering with Qt; the test casts its results the same way.
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    // A date row with a debit of 10; together with goodLine, a credit of 10, it makes a balanced
    // voucher over two sheet rows.
    const QString good = QStringLiteral("2024/03/01,v1,1210,a,10,");
    const QString goodLine = QStringLiteral(",,4100,b,,10");
    // The row reported is 2, the first one below the header, where data would have to begin.
    QTest::newRow("only the header") << QStringList{"date"} << int(VoucherImportResult::NothingFound) << 0
                                     << int(ImportProblem::NoDataRows) << 2 << "A"
                                     << "";
    // The empty row 2 is passed over; the row reported is the first that holds a line but no date.
    QTest::newRow("no date in A") << QStringList{"date", "", ",,1210,a,10,", goodLine}
                                  << int(VoucherImportResult::NothingFound) << 0 << int(ImportProblem::NoDate) << 3
                                  << "A"
                                  << "";
    // A text in column A that is no date stops the import; the row is not taken as one more line
    // of the voucher before. That voucher was complete and stays saved.
    QTest::newRow("a text that is no date")
        << QStringList{"date", good, goodLine, "yesterday,v2,1210,a,20,", goodLine}
        << int(VoucherImportResult::Unreadable) << 1 << int(ImportProblem::NotADate) << 4 << "A"
        << "yesterday";
    QTest::newRow("a number that is no date")
        << QStringList{"date", "=46328,v1,1210,a,10,", goodLine} << int(VoucherImportResult::Unreadable) << 0
        << int(ImportProblem::NotADate) << 2 << "A"
        << "46328";
    QTest::newRow("an error value as the date")
        << QStringList{"date", "#N/A,v1,1210,a,10,", goodLine} << int(VoucherImportResult::Unreadable) << 0
        << int(ImportProblem::ErrorValue) << 2 << "A"
        << "#N/A";
    // The second voucher's date row is readable, but the bad amount in its second row keeps the
    // whole voucher from being saved, so only the first counts.
    QTest::newRow("an error value as an amount")
        << QStringList{"date", good, goodLine, "2024/03/02,v2,1210,a,20,", ",,4100,b,,#DIV/0!"}
        << int(VoucherImportResult::Unreadable) << 1 << int(ImportProblem::ErrorValue) << 5 << "F"
        << "#DIV/0!";
    // The error lies in the second row of the first voucher, so nothing has been saved yet.
    QTest::newRow("an error value as the code")
        << QStringList{"date", good, ",,#REF!,b,,10"} << int(VoucherImportResult::Unreadable) << 0
        << int(ImportProblem::ErrorValue) << 3 << "C"
        << "#REF!";
}

void VoucherListRulesTest::importStopsAtARowItCannotRead()
{
    QFETCH(QStringList, rows);
    QFETCH(int, stop);
    QFETCH(int, saved);
    QFETCH(int, kind);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QString, value);
    CompanyFixture f;
    const auto r = runVoucherImport(sheetWithValues(rows), importSave, commit, rollback);
    QCOMPARE(int(r.stop), stop);
    QCOMPARE(r.saved, saved);
    QCOMPARE(int(r.problem.kind), kind);
    QCOMPARE(r.problem.row, row);
    // The row is given twice, in the result and in the problem, and both have to agree.
    QCOMPARE(r.row, row);
    QCOMPARE(QString(r.problem.column), column);
    QCOMPARE(r.problem.value, value);
    db.rollback(); // what was stored was committed, nothing else
    QCOMPARE(voucherCount(), saved);
}

void VoucherListRulesTest::unreadableFileIsRefused()
{
    CompanyFixture f;
    // A file that is no workbook is refused before anything is read.
    const QString path = f.dir.filePath(QStringLiteral("bad.xls"));
    QFile bad(path);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a workbook");
    // Closing writes the buffered bytes to disk, so the reader below sees the content and not an
    // empty file.
    bad.close();
    WorkbookSheet out;
    QString error;
    QVERIFY(!readImportSheet(path, out, &error));
    QVERIFY(!error.isEmpty());
}

// Fonts and forms need a full GUI application object, which QTEST_MAIN creates and the guiless
// variant would not.
QTEST_MAIN(VoucherListRulesTest)
#include "tst_VoucherListRules.moc"
