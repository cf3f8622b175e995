/*
 * Drives TTavExcel through real workbook files in a temporary folder, addressing cells by column
 * first and then row, both counted from 1. The usual path is to fill one object, save it, and open
 * the file with a second object, so that the checks see what reached the disk and not what the
 * first object remembers. Other tests prepare the file with Workbook or BiffWriter, to cover
 * several sheets, a BIFF8 file under a wrong name and a file cut short. All tests share one folder
 * but use different file names, so they do not depend on each other's order.
 */
#include "BiffWriter.h"
#include "TestFiles.h"
#include "output/TTavExcel.h"
#include "platform/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TTavExcelTest : public QObject {
    Q_OBJECT
private:
    // One folder serves the whole run and goes away with the test object. A new test needs file
    // names of its own, because several tests count on their file not being there yet.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

private Q_SLOTS:
    void writesThenReadsBackTheCells()
    {
        const QString file = path("suppliers.xlsx");
        {
            TTavExcel x(file); // no such file yet: a new workbook
            QVERIFY(x.connected && x.opened);
            QVERIFY(x.fileName.isEmpty());
            QVERIFY(x.openError().isEmpty());
            x.SetVisible(false);
            x.SetCell(1, 1, QStringLiteral("編號"));
            x.SetCell(2, 1, QStringLiteral("名稱"));
            x.SetCell(1, 2, QStringLiteral("S001"));
            x.SetCell(2, 2, QStringLiteral("大華貿易有限公司"));
            // Digits passed as text must come back as a string, not as the number 23456789; the
            // type check after reading depends on it.
            x.SetCell(7, 2, QStringLiteral("23456789"));
            x.SetCell(8, 2, 1234.5);
            x.SetCell(9, 2, QDate(2024, 3, 1));
            x.SetCell(10, 2, true);
            // Written first and emptied on the next line, so that column 11 has held a value
            // before it must count as unused.
            x.SetCell(11, 2, QStringLiteral("drop me"));
            x.SetCell(11, 2, QString()); // an empty text empties the cell
            x.SetCell(0, 2, QStringLiteral("no column 0"));
            QVERIFY2(x.SaveAs(file), qPrintable(x.lastError()));
            QCOMPARE(x.savedPath(), file);
            QVERIFY(x.fileName.isEmpty()); // SaveAs does not rename the workbook
            x.Disconnect();
            QVERIFY(!x.connected && !x.opened);
            // A second Disconnect has to do no harm, and reading a cell afterwards gives an
            // invalid QVariant.
            x.Disconnect();
            QVERIFY(!x.GetCell(1, 1).isValid());
        }
        TTavExcel y(file);
        QCOMPARE(y.fileName, file);
        QVERIFY(y.openError().isEmpty());
        QCOMPARE(y.SheetCount(), 1);
        QCOMPARE(y.UsedRows(), 2);
        // Column 10 is the last with a value: the emptied column 11 does not widen the used area,
        // and neither does the write to column 0.
        QCOMPARE(y.UsedCols(), 10);
        QCOMPARE(y.GetCell(1, 1), QVariant(QStringLiteral("編號")));
        QCOMPARE(y.GetCell(2, 2).toString(), QStringLiteral("大華貿易有限公司"));
        QCOMPARE(y.GetCell(7, 2).typeId(), int(QMetaType::QString)); // texts stay texts
        QCOMPARE(y.GetCellText(7, 2), QStringLiteral("23456789"));
        QCOMPARE(y.GetCell(8, 2).typeId(), int(QMetaType::Double));
        QCOMPARE(y.GetCell(8, 2).toDouble(), 1234.5);
        QCOMPARE(y.GetCell(9, 2).toDateTime().date(), QDate(2024, 3, 1));
        QCOMPARE(y.GetCellText(9, 2), QStringLiteral("2024/03/01"));
        QCOMPARE(y.GetCell(10, 2), QVariant(true));
        QVERIFY(!y.GetCell(11, 2).isValid());
        // Column 3 lies inside the used area but was never written, so only its text is checked;
        // the cells outside the area must be invalid.
        QVERIFY(y.GetCell(3, 1).toString().isEmpty());
        QVERIFY(!y.GetCell(0, 1).isValid());
        QVERIFY(!y.GetCell(1, 500).isValid());
    }

    void saveUnderItsOwnNameKeepsOtherCells()
    {
        const QString file = path("own.xlsx");
        {
            TTavExcel x(file);
            x.SetCell(1, 1, QStringLiteral("a"));
            x.SetCell(2, 3, 7);
            QVERIFY(x.SaveAs(file));
        }
        {
            TTavExcel x(file);
            x.SetCell(1, 1, QStringLiteral("b"));
            // An object opened on an existing file carries that path in fileName, so this writes
            // back over the file it was loaded from. The 7 in column 2, row 3 must survive
            // although this object never touched it.
            QVERIFY(x.SaveAs(x.fileName));
        }
        TTavExcel y(file);
        QCOMPARE(y.GetCellText(1, 1), QStringLiteral("b"));
        QCOMPARE(y.GetCell(2, 3).toDouble(), 7.0);
    }

    void exportOverAnExistingFileStartsFromAnEmptyWorkbook()
    {
        const QString file = path("list.xlsx");
        {
            TTavExcel x(file);
            // Five old rows against two new ones: any row left over would make UsedRows 5 instead
            // of 2 at the end.
            for (int r = 1; r <= 5; ++r) x.SetCell(1, r, QStringLiteral("old %1").arg(r));
            QVERIFY(x.SaveAs(file));
        }
        TTavExcel e(file);
        QCOMPARE(e.UsedRows(), 5);
        // Drops the loaded cells and the name with them, so the target has to be given to SaveAs
        // again.
        e.NewWorkbook();
        QVERIFY(e.fileName.isEmpty());
        e.SetCell(1, 1, QStringLiteral("編號"));
        e.SetCell(1, 2, QStringLiteral("C01"));
        QVERIFY(e.SaveAs(file));
        TTavExcel y(file);
        QCOMPARE(y.UsedRows(), 2);
        QCOMPARE(y.GetCellText(1, 2), QStringLiteral("C01"));
    }

    void xlsNameIsSavedAsXlsx()
    {
        TTavExcel x(path("nothing-here.xls"));
        x.SetCell(1, 1, QStringLiteral("x"));
        // The capital extension shows that case does not matter. savedPath gives the name really
        // written, which here differs from the one asked for.
        QVERIFY(x.SaveAs(path("parties.XLS")));
        QCOMPARE(x.savedPath(), path("parties.xlsx"));
        QVERIFY(!QFileInfo::exists(path("parties.XLS")));
        QCOMPARE(Workbook::detectFormat(path("parties.xlsx")), Workbook::Format::Xlsx);
    }

    void selectSheetStaysInRange()
    {
        Workbook book = Workbook::withOneSheet(QStringLiteral("一"));
        // Workbook counts sheets and cells from 0, TTavExcel from 1: cell (0, 0) of sheets[1] is
        // read as cell (1, 1) after SelectSheet(2).
        book.sheets[0].setCell(0, 0, WorkbookCell::fromText(QStringLiteral("first")));
        book.sheets.append(WorkbookSheet(QStringLiteral("二")));
        book.sheets[1].setCell(0, 0, WorkbookCell::fromText(QStringLiteral("second")));
        const QString file = path("two.xlsx");
        QVERIFY(book.save(file));

        TTavExcel x(file);
        QCOMPARE(x.SheetNames(), (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
        QCOMPARE(x.ActiveSheet(), 1);
        x.SelectSheet(2);
        QCOMPARE(x.GetCellText(1, 1), QStringLiteral("second"));
        // With two sheets only 1 and 2 are valid. Sheet 2 is selected beforehand, so a fall back
        // to the first sheet would show up here.
        for (int n : {0, 3, -1}) {
            x.SelectSheet(n);
            QCOMPARE(x.ActiveSheet(), 2);
        }
        x.SelectSheet(1);
        QCOMPARE(x.GetCellText(1, 1), QStringLiteral("first"));
    }

    void readsXlsByContent()
    {
        BiffWriter w;
        const int s = w.addSheet(QStringLiteral("客戶"));
        w.setRow(s, 0, {QStringLiteral("編號"), QStringLiteral("名稱")});
        w.setRow(s, 1, {QStringLiteral("C001"), QStringLiteral("東方")});
        // Row 2, column 0 counted from 0, which GetCellText reads as column 1, row 3. The number
        // must give "1002", without decimals.
        w.setNumber(s, 2, 0, 1002);
        const QString file = path("customers.xlsx"); // a BIFF8 file under an .xlsx name
        QVERIFY(w.save(file));
        TTavExcel x(file);
        QVERIFY2(x.openError().isEmpty(), qPrintable(x.openError()));
        QCOMPARE(x.fileName, file);
        QCOMPARE(x.GetCellText(2, 2), QStringLiteral("東方"));
        QCOMPARE(x.GetCellText(1, 3), QStringLiteral("1002"));
        QVERIFY(x.GetCellText(1, 4).trimmed().isEmpty()); // where an import stops
    }

    void damagedFileIsReportedNotImported()
    {
        BiffWriter w;
        w.setRow(w.addSheet(QStringLiteral("S")), 0, {QStringLiteral("a")});
        const QString file = path("cut.xls");
        // At most the first 600 bytes are kept, so the file exists but cannot be read as a
        // workbook.
        QVERIFY(writeFileBytes(file, w.fileBytes().left(600)));
        TTavExcel x(file);
        // A failed load still leaves an open, empty workbook. Callers have to look at openError to
        // tell it from a new one, and the empty fileName keeps the damaged file from being taken
        // as the save target.
        QVERIFY(x.opened);
        QVERIFY(x.openError().contains(file));
        QVERIFY(x.fileName.isEmpty());
        QCOMPARE(x.UsedRows(), 0);
        QVERIFY(!x.GetCell(1, 1).isValid());
    }

    void failedSaveKeepsTheOldFile()
    {
        // A folder of its own, so that the listing below would reveal any temporary file left by
        // the failed save.
        const QString folder = path("busy");
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(QStringLiteral("old.xlsx"));
        const QByteArray old("keep me");
        QVERIFY(writeFileBytes(file, old));
        TTavExcel x(path("new.xlsx"));
        // The 300 texts all differ, which keeps the saved file well above the 1024 bytes allowed
        // below.
        for (int r = 1; r <= 300; ++r) x.SetCell(1, r, QStringLiteral("第 %1 行").arg(r * 7919));
        // Starts as true, so the test also fails if the lambda never runs.
        bool saved = true;
        withFileSizeLimit(1024, [&] { saved = x.SaveAs(file); });
        QVERIFY(!saved);
        QVERIFY(!x.lastError().isEmpty());
        QVERIFY(x.savedPath().isEmpty());
        QCOMPARE(readFileBytes(file), old);
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("old.xlsx")});
        // Without a workbook SaveAs must return false and create nothing.
        x.CloseWorkbook();
        QVERIFY(!x.SaveAs(path("closed.xlsx")));
        QVERIFY(!QFileInfo::exists(path("closed.xlsx")));
    }
};

QTEST_GUILESS_MAIN(TTavExcelTest)
#include "tst_TTavExcel.moc"
