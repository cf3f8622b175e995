/*
 * Builds small .xls workbooks in memory with BiffWriter, writes them to a temporary directory and
 * checks what XlsReader makes of them. Intact workbooks go through load() and are compared by
 * sheet, cell, type and extent. Damaged or absent ones go through open(), which must return false
 * and fill in an error text. The damaged cases are data-driven: a _data slot supplies the rows,
 * and the slot of the same name runs once per row.
 */
#include "BiffWriter.h"
#include "TestFiles.h"
#include "platform/XlsReader.h"

#include <QTemporaryDir>
#include <QtTest>

class XlsReaderTest : public QObject {
    Q_OBJECT
private:
    // Shared by the test slots and deleted with its contents when the test object goes, so the
    // tests keep apart by file name.
    QTemporaryDir dir;
    QString fixture()
    {
        BiffWriter w;
        int a = w.addSheet(QStringLiteral("傳票"));
        w.setRow(a, 0, {QStringLiteral("Component"), QStringLiteral("Name"), QStringLiteral("Caption")});
        w.setRow(a, 1, {QStringLiteral("TsLabel"), QStringLiteral("sLabel1"), QStringLiteral("支票號碼")});
        w.setNumber(a, 2, 0, 1234.5);
        w.setNumber(a, 2, 3, -7);
        int b = w.addSheet(QStringLiteral("Second"));
        w.setText(b, 4, 1, QStringLiteral("last"));
        const QString path = dir.filePath(QStringLiteral("fixture.xls"));
        // QVERIFY returns without a value on failure, so it can't be used in a function returning
        // QString; qFatal ends the run instead.
        if (!w.save(path)) qFatal("cannot write fixture");
        return path;
    }

private Q_SLOTS:
    void readsSheetsCellsAndTypes()
    {
        XlsReader r = XlsReader::load(fixture());
        QCOMPARE(r.sheetNames(), QStringList({QStringLiteral("傳票"), QStringLiteral("Second")}));
        QCOMPARE(r.rowCount(0), 3);
        // Row 2 has a number in column 3, so the width is 4 although the text rows fill only three
        // columns.
        QCOMPARE(r.columnCount(0), 4);
        QCOMPARE(r.text(0, 1, 2), QStringLiteral("支票號碼"));
        QCOMPARE(r.cell(0, 1, 2).type, XlsCell::Text);
        QCOMPARE(r.number(0, 2, 0).value(), 1234.5);
        QCOMPARE(r.text(0, 2, 0), QStringLiteral("1234.5"));
        QCOMPARE(r.text(0, 2, 3), QStringLiteral("-7"));
        QVERIFY(!r.number(0, 1, 2).has_value());
        // Column 1 of row 2 lies between the written columns 0 and 3: inside the sheet's extent,
        // yet empty.
        QVERIFY(r.cell(0, 2, 1).isEmpty());
        QCOMPARE(r.text(1, 4, 1), QStringLiteral("last"));
        // The outer parentheses keep the commas of the type and the braces from splitting the
        // macro's arguments.
        QCOMPARE(r.usedCells(1), (QList<QPair<int, int>>{{4, 1}}));
        // 3 + 3 texts and 2 numbers; the gaps in row 2 are not counted.
        QCOMPARE(r.usedCells(0).size(), 8);
        QCOMPARE(r.usedCells(0).last(), qMakePair(2, 3));
        // Outside every range: empty, no crash.
        QVERIFY(r.cell(0, 99, 0).isEmpty());
        QVERIFY(r.cell(7, 0, 0).isEmpty());
        QCOMPARE(r.rowCount(7), 0);
    }

    void brokenFilesGiveAClearError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a workbook") << QByteArray("Component\tName\tCaption\n");
        QTest::newRow("empty file") << QByteArray();
        BiffWriter w;
        w.addSheet(QStringLiteral("S"));
        w.setText(0, 0, 0, QStringLiteral("x"));
        const QByteArray good = w.fileBytes();
        QTest::newRow("truncated") << good.left(700);
        QByteArray badBof = good;
        for (int i = 1024; i < 1040; ++i)
            badBof[i] = char(0x7F); // the workbook stream no longer starts with a BOF record
        QTest::newRow("damaged workbook stream") << badBof;
        QByteArray badSignature = good;
        badSignature[3] = 'X';
        QTest::newRow("damaged signature") << badSignature;
    }

    void brokenFilesGiveAClearError()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir.filePath(QStringLiteral("broken.xls"));
        QFile f(path);
        // Each data row rewrites the same path, so nothing of the previous row's bytes may remain.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closing flushes QFile's buffer; the reader must find the bytes on disk.
        f.close();
        XlsReader r;
        QString error;
        QVERIFY(!r.open(path, &error));
        QVERIFY(!r.isOpen());
        QCOMPARE(r.sheetCount(), 0);
        QVERIFY2(error.contains(QStringLiteral("broken.xls")), qPrintable(error));
        // The same failure through load() comes as an exception, as there is no error argument to
        // fill.
        QVERIFY_THROWS_EXCEPTION(XlsError, XlsReader::load(path));
    }

    // Each failure freexl answers, produced by damaging one byte (or cutting the file), said in words
    // naming the file: never a bare code.
    void everyFailureIsSaidInWords_data()
    {
        QTest::addColumn<int>("flipAt"); // -1: the file cut after 700 bytes
        QTest::addColumn<QString>("words");
        QTest::newRow("cut short") << -1 << "檔案不完整";
        QTest::newRow("signature") << 0 << "不是 Excel 97-2003 (.xls) 活頁簿";
        QTest::newRow("sector size") << 30 << "磁區大小不支援";
        QTest::newRow("allocation table") << 519 << "檔案結構已損壞";
        QTest::newRow("mini stream") << 64 << "檔案結構已損壞";
        QTest::newRow("workbook stream (freexl's null handle)") << 1024 << "活頁簿內容已損壞";
        QTest::newRow("workbook record (freexl's null argument)") << 1052 << "活頁簿內容已損壞";
        QTest::newRow("text") << 5184 << "不支援的字元集";
        QTest::newRow("no workbook stream") << 5248 << "檔案中沒有活頁簿內容";
    }
    void everyFailureIsSaidInWords()
    {
        QFETCH(int, flipAt);
        QFETCH(QString, words);
        BiffWriter w;
        w.addSheet(QStringLiteral("S"));
        // The offsets in the data rows refer to this workbook's bytes, so changing its contents
        // can move what they hit.
        for (int r = 0; r < 50; ++r) w.setText(0, r, 0, QStringLiteral("text %1").arg(r));
        QByteArray bytes = w.fileBytes();
        if (flipAt < 0) bytes.truncate(700);
        else bytes[flipAt] = char(bytes[flipAt] ^ 0xFF);
        const QString path = dir.filePath(QStringLiteral("damaged.xls"));
        QVERIFY(writeFileBytes(path, bytes));
        XlsReader r;
        QString error;
        QVERIFY(!r.open(path, &error));
        // Takes the text after the first ": " and rebuilds the whole message around it, which pins
        // the opening words and the path while leaving the reason to the next check.
        QCOMPARE(error, QStringLiteral("無法讀取活頁簿 %1: %2").arg(path, error.mid(error.indexOf(QStringLiteral(": ")) + 2)));
        QVERIFY2(error.contains(words), qPrintable(error));
        // Rejects a minus and digit after a colon or whitespace, such as ": -7", but lets a hyphen
        // inside a path through.
        QVERIFY2(!error.contains(QRegularExpression(QStringLiteral("[:\\s]-\\d|錯誤"))), qPrintable(error));
    }

    void farCellsAreCheap()
    {
        BiffWriter w;
        w.addSheet(QStringLiteral("S"));
        w.setText(0, 65535, 255, QStringLiteral("far"));
        const QString path = dir.filePath(QStringLiteral("far.xls"));
        QVERIFY(w.save(path));
        XlsReader r = XlsReader::load(path);
        QCOMPARE(r.rowCount(0), 65536);
        QCOMPARE(r.columnCount(0), 256);
        // One entry, although the extent spans 65536 x 256 = 16,777,216 positions.
        QCOMPARE(r.usedCells(0), (QList<QPair<int, int>>{{65535, 255}}));
        QCOMPARE(r.text(0, 65535, 255), QStringLiteral("far"));
        QVERIFY(r.cell(0, 100, 100).isEmpty());
    }

    void missingFile()
    {
        QString error;
        XlsReader r;
        QVERIFY(!r.open(dir.filePath(QStringLiteral("none.xls")), &error));
        QVERIFY(error.contains(QStringLiteral("檔案不存在")));
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(XlsReaderTest)
#include "tst_XlsReader.moc"
