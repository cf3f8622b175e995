/*
 * Exercises the Workbook class end to end: most tests put a file into a temporary folder, load it
 * with Workbook and compare sheets, cells and error texts. The input comes from four places:
 * Workbook's own save, libxlsxwriter, a BIFF writer, and zip packages spelled out by hand with XML
 * the test controls. Failure tests start from a workbook or file with known content and check that
 * it is still there after the refused load or save. The last tests need no file and check how
 * single cells, number formats and date serials are interpreted.
 */
#include "BiffWriter.h"
#include "TestFiles.h"
#include "HandWrittenXlsx.h"
#include "platform/AtomicFile.h"
#include "platform/Workbook.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

// Qt Test runs each private slot as a test. A slot named like another with _data added fills a
// table first, and the test then runs once per row, picking up the columns by name with QFETCH.
class WorkbookTest : public QObject {
    Q_OBJECT
private:
    // One folder serves the whole run and is deleted with the object. Tests therefore use
    // different file names, and a test that must list what a save left behind makes a subfolder of
    // its own.
    QTemporaryDir dir;

    // Builds the workbook that several tests save. Its cells are given as column, row, both from
    // zero, and the round trip test compares against these exact values, so a change here must be
    // matched there.
    Workbook sample() const
    {
        Workbook book = Workbook::withOneSheet(QStringLiteral("客戶"));
        // This reference points into book.sheets, and the append further down may move the
        // elements. It must not be used after that append.
        WorkbookSheet& s = book.sheets[0];
        s.setCell(0, 0, WorkbookCell::fromText(QStringLiteral("編號")));
        // Quotes, the ampersand and angle brackets have a meaning in XML, so this text survives
        // only if it is escaped on writing and unescaped on reading.
        s.setCell(1, 0, WorkbookCell::fromText(QStringLiteral("名稱 \"A\" & <B>")));
        s.setCell(0, 1, WorkbookCell::fromText(QStringLiteral("0012"))); // a text that looks like a number
        s.setCell(1, 1, WorkbookCell::fromNumber(1234567.891));
        WorkbookCell amount = WorkbookCell::fromNumber(-42.5, QStringLiteral("#,##0.00"));
        amount.bold = true;
        s.setCell(2, 1, amount);
        // A leap day with a time of day: the date part tests the day count and the 13:45 tests the
        // fraction of the serial.
        s.setCell(3, 1, WorkbookCell::fromDate(QDateTime(QDate(2024, 2, 29), QTime(13, 45))));
        // Goes through the QVariant route with a QDate, which has no time. The cell must come back
        // as a date whose text shows no clock time.
        s.setCell(4, 1, WorkbookCell::fromVariant(QDate(1999, 12, 31)));
        s.setCell(5, 1, WorkbookCell::fromBool(true));
        // This far corner sets the extent: row index 3 and column index 6 give 4 rows and 7
        // columns, although row index 2 has no cell at all.
        s.setCell(6, 3, WorkbookCell::fromText(QStringLiteral("末")));
        s.setColWidth(1, 120);
        WorkbookSheet second(QStringLiteral("Second"));
        second.setCell(0, 0, WorkbookCell::fromNumber(3));
        book.sheets.append(second);
        return book;
    }

private Q_SLOTS:
    void xlsxRoundTripKeepsTypesFormatsAndSheets()
    {
        const QString path = dir.filePath(QStringLiteral("round.xlsx"));
        QString error;
        QVERIFY2(sample().save(path, &error), qPrintable(error));
        QCOMPARE(Workbook::detectFormat(path), Workbook::Format::Xlsx);

        Workbook back;
        QVERIFY2(back.load(path, &error), qPrintable(error));
        QCOMPARE(back.sheetNames(), QStringList({QStringLiteral("客戶"), QStringLiteral("Second")}));
        const WorkbookSheet& s = back.sheets[0];
        QCOMPARE(s.rowCount(), 4);
        QCOMPARE(s.colCount(), 7);
        // The type is compared before the text because both "0012" as a text and a number could
        // look alike on screen. Read as a number, it would lose its leading zeros.
        QCOMPARE(s.cell(1, 0).type, WorkbookCell::Text);
        QCOMPARE(s.text(1, 0), QStringLiteral("名稱 \"A\" & <B>"));
        QCOMPARE(s.cell(0, 1).type, WorkbookCell::Text);
        QCOMPARE(s.text(0, 1), QStringLiteral("0012"));
        QCOMPARE(s.cell(1, 1).type, WorkbookCell::Number);
        // Compared as a double, so the file must hold enough digits to give back the same value.
        // The text below has no thousands separators because this cell carries no number format.
        QCOMPARE(s.cell(1, 1).number, 1234567.891);
        QCOMPARE(s.text(1, 1), QStringLiteral("1234567.891"));
        QCOMPARE(s.cell(2, 1).type, WorkbookCell::Number);
        QCOMPARE(s.cell(2, 1).number, -42.5);
        QCOMPARE(s.cell(2, 1).numFormat, QStringLiteral("#,##0.00"));
        QVERIFY(s.cell(2, 1).bold);
        // Bold was set on the neighbour only. This catches a style that leaks from one cell to
        // another.
        QVERIFY(!s.cell(1, 1).bold);
        QCOMPARE(s.cell(3, 1).type, WorkbookCell::Date);
        QCOMPARE(s.cell(3, 1).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 45)));
        QCOMPARE(s.text(3, 1), QStringLiteral("2024/02/29 13:45"));
        QCOMPARE(s.cell(4, 1).type, WorkbookCell::Date);
        QCOMPARE(s.text(4, 1), QStringLiteral("1999/12/31"));
        QCOMPARE(s.cell(5, 1).type, WorkbookCell::Boolean);
        QCOMPARE(s.cell(5, 1).toVariant(), QVariant(true));
        QCOMPARE(s.text(6, 3), QStringLiteral("末"));
        // Column 6 of this row has a cell while column 2 to 5 were never set, so reading a gap
        // must give an empty cell and not a neighbour's value.
        QVERIFY(s.cell(6, 2).isEmpty());
        QCOMPARE(back.sheets[1].cell(0, 0).number, 3.0);
    }

    void farCellsStaySparse()
    {
        // One cell in the last row and column of a sheet: written, read and measured without
        // walking the empty range before it.
        Workbook book = Workbook::withOneSheet();
        // Zero-based indexes of the last cell: column 16383 is the 16,384th and row 1048575 the
        // 1,048,576th, so both counts below are one higher than the index.
        book.sheets[0].setCell(16383, 1048575, WorkbookCell::fromText(QStringLiteral("末格")));
        book.sheets[0].setCell(0, 0, WorkbookCell::fromNumber(1));
        const QString path = dir.filePath(QStringLiteral("far.xlsx"));
        QString error;
        QVERIFY2(book.save(path, &error), qPrintable(error));
        Workbook back;
        QVERIFY2(back.load(path, &error), qPrintable(error));
        QCOMPARE(back.sheets[0].rowCount(), 1048576);
        QCOMPARE(back.sheets[0].colCount(), 16384);
        QCOMPARE(back.sheets[0].text(16383, 1048575), QStringLiteral("末格"));
        int cells = 0;
        // Counts the cells that are visited. The sheet spans over 17 billion positions, so
        // visiting exactly 2 shows that the iteration follows the stored cells and not the
        // rectangle.
        back.sheets[0].forEachCell([&cells](int, int, const WorkbookCell&) { ++cells; });
        QCOMPARE(cells, 2);
        // Past the last row or column the writer refuses instead of writing a broken file.
        book.sheets[0].setCell(0, 1048576, WorkbookCell::fromText(QStringLiteral("too far")));
        QVERIFY(!book.save(dir.filePath(QStringLiteral("too-far.xlsx")), &error));
        QVERIFY(!error.isEmpty());
        // A refusal must leave nothing under the target name either, not even a partly written
        // file.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("too-far.xlsx"))));
    }

    void inlineStringsAndFormulaResultsAreRead()
    {
        // Other programs write texts inline and formulas with cached results; libxlsxwriter does
        // both in its constant-memory mode.
        const QString path = dir.filePath(QStringLiteral("inline.xlsx"));
        const QByteArray native = QFile::encodeName(path);
        // The empty braces zero the whole struct, so the options not set here keep their zero
        // values and do not hold stray memory.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(native.constData(), &options);
        QVERIFY(wb);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "資料");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        // libxlsxwriter takes row before column, the reverse of Workbook. In constant-memory mode
        // rows must also be written in ascending order, because a row is flushed once a later one
        // is begun.
        worksheet_write_string(ws, 0, 0, "日期", nullptr);
        worksheet_write_string(ws, 0, 1, "金額", nullptr);
        // 45292 is the day count from 1899-12-30 to 2024-01-01. In the file it is a plain number,
        // and only the yyyy-mm-dd style tells a reader that it is a date.
        worksheet_write_number(ws, 1, 0, 45292, date);
        worksheet_write_number(ws, 1, 1, 100.5, nullptr);
        // The last argument is the result stored next to the formula, here 100.5 * 2 = 201. The
        // test expects that stored value back.
        worksheet_write_formula_num(ws, 2, 1, "=B2*2", nullptr, 201);
        worksheet_write_formula_str(ws, 3, 1, "=\"合\"&\"計\"", nullptr, "合計");
        // Closing is what assembles the file and releases the library's workbook, so the load
        // below must come after it and wb must not be used again.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        Workbook book;
        QString error;
        QVERIFY2(book.load(path, &error), qPrintable(error));
        const WorkbookSheet& s = book.sheets[0];
        QCOMPARE(s.name(), QStringLiteral("資料"));
        QCOMPARE(s.text(0, 0), QStringLiteral("日期"));
        QCOMPARE(s.cell(0, 1).type, WorkbookCell::Date);
        QCOMPARE(s.text(0, 1), QStringLiteral("2024/01/01"));
        QCOMPARE(s.cell(1, 2).type, WorkbookCell::Number);
        // Row 2, column 1 as libxlsxwriter counted it is cell(1, 2) here.
        QCOMPARE(s.cell(1, 2).number, 201.0);
        QCOMPARE(s.text(1, 3), QStringLiteral("合計"));
    }

    void everyCellEncodingIsRead_data()
    {
        // The same package is read under both date systems, and the expected table is the same for
        // both rows.
        QTest::addColumn<bool>("date1904");
        QTest::newRow("1900 dates") << false;
        QTest::newRow("1904 dates") << true;
    }
    // A package spelled out by hand with every cell encoding other writers use: prefixed elements,
    // parts found through the relationships (not by their usual names), sheets in the workbook's
    // order, rows and cells out of order or without r (a row without r follows the one written before
    // it), and dates under built-in and custom styles.
    void everyCellEncodingIsRead()
    {
        QFETCH(bool, date1904);
        // The 1904 system starts counting 1,462 days later, so the same day has a smaller serial:
        // 2026-11-02 is 46328 in the 1900 system and 44866 in the 1904 one. A reader that ignores
        // date1904 would show a day about four years off in the second row.
        const int serial = int(QDate(1899, 12, 30).daysTo(QDate(2026, 11, 2))) - (date1904 ? 1462 : 0);
        const QByteArray S = QByteArray::number(serial);
        const QByteArray ns = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
        const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        // The parts depend on each other by position. The s attribute of a cell counts the xf
        // entries of cellXfs from zero, so s="1" is built-in format 14; were the xf in
        // cellStyleXfs counted too, each style would shift by one and A3 would turn into a plain
        // number. The first sheet listed is rId7, which leads to b.xml by an absolute target,
        // while a.xml has a relative one. Inserting an xf, a shared string or a sheet means
        // renumbering its users.
        const ZipMembers parts{
            {QStringLiteral("_rels/.rels"),
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" +
                 rel + "officeDocument\" Target=\"xl/book.xml\"/></Relationships>"},
            {QStringLiteral("xl/book.xml"), "<x:workbook " + ns + "><x:workbookPr date1904=\"" +
                                                (date1904 ? "1" : "0") +
                                                "\"/><x:sheets>"
                                                "<x:sheet name=\"傳票\" sheetId=\"2\" r:id=\"rId7\"/><x:sheet "
                                                "name=\"其他\" sheetId=\"1\" r:id=\"rId3\"/>"
                                                "</x:sheets></x:workbook>"},
            {QStringLiteral("xl/_rels/book.xml.rels"),
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId3\" Type=\"" +
                 rel +
                 "worksheet\" Target=\"sheets/a.xml\"/>"
                 "<Relationship Id=\"rId7\" Type=\"" +
                 rel +
                 "worksheet\" Target=\"/xl/sheets/b.xml\"/>"
                 "<Relationship Id=\"rId8\" Type=\"" +
                 rel +
                 "sharedStrings\" Target=\"texts.xml\"/>"
                 "<Relationship Id=\"rId9\" Type=\"" +
                 rel + "styles\" Target=\"looks.xml\"/></Relationships>"},
            {QStringLiteral("xl/texts.xml"),
             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>純文字</t></si>"
             "<si><r><rPr><b/></rPr><t>粗</t></r><r><t xml:space=\"preserve\"> 體</t></r>"
             "<rPh sb=\"0\" eb=\"1\"><t>ふり</t></rPh></si></sst>"},
            {QStringLiteral("xl/looks.xml"),
             "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
             "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot; days&quot;\"/></numFmts>"
             "<fonts><font><sz val=\"11\"/></font><font><b/><sz val=\"11\"/></font></fonts>"
             "<cellStyleXfs><xf numFmtId=\"14\" fontId=\"1\"/></cellStyleXfs>" // not a cell format
             "<cellXfs><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"14\" fontId=\"0\"/>"
             "<xf numFmtId=\"164\" fontId=\"0\"/><xf numFmtId=\"165\" fontId=\"0\"/><xf numFmtId=\"31\" fontId=\"0\"/>"
             "<xf numFmtId=\"4\" fontId=\"1\"/><xf numFmtId=\"22\" fontId=\"0\"/></cellXfs></styleSheet>"},
            {QStringLiteral("xl/sheets/a.xml"),
             "<x:worksheet " + ns +
                 "><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>第二張</x:t></x:is>"
                 "</x:c></x:row></x:sheetData></x:worksheet>"},
            {QStringLiteral("xl/sheets/b.xml"),
             "<x:worksheet " + ns +
                 "><x:sheetData>"
                 "<x:row r=\"1\"><x:c t=\"s\"><x:v>0</x:v></x:c><x:c t=\"s\"><x:v>1</x:v></x:c>"
                 "<x:c t=\"inlineStr\"><x:is><x:r><x:t>行</x:t></x:r><x:r><x:t>內</x:t></x:r></x:is></x:c>"
                 "<x:c t=\"str\"><x:f>\"公\"&amp;\"式\"</x:f><x:v>公式</x:v></x:c></x:row>"
                 "<x:row r=\"3\"><x:c r=\"A3\" s=\"1\" t=\"n\"><x:v>" +
                 S + "</x:v></x:c><x:c r=\"B3\" s=\"2\"><x:v>" + S +
                 "</x:v></x:c>"
                 "<x:c r=\"C3\" s=\"4\"><x:v>" +
                 S +
                 "</x:v></x:c><x:c r=\"D3\" s=\"3\"><x:v>1.5</x:v></x:c>"
                 "<x:c r=\"E3\" s=\"5\" t=\"n\"><x:v>1234.5</x:v></x:c><x:c r=\"F3\" s=\"6\"><x:v>" +
                 S +
                 ".5</x:v></x:c></x:row>"
                 "<x:row><x:c><x:v>7</x:v></x:c><x:c/><x:c t=\"inlineStr\"><x:is><x:t>末</x:t></x:is></x:c></x:row>"
                 "<x:row r=\"2\"><x:c r=\"B2\" t=\"b\"><x:v>1</x:v></x:c><x:c r=\"C2\" "
                 "t=\"e\"><x:f>1/0</x:f><x:v>#DIV/0!</x:v></x:c>"
                 "<x:c r=\"D2\" t=\"d\"><x:v>2026-11-02T00:00:00</x:v></x:c><x:c r=\"A2\" "
                 "t=\"n\"><x:v>1234.5</x:v></x:c>"
                 "<x:c r=\"E2\"><x:v>-0.25</x:v></x:c></x:row>"
                 "</x:sheetData></x:worksheet>"},
        };
        const QString path = dir.filePath(QStringLiteral("by-hand.xlsx"));
        QVERIFY(writeFileBytes(path, storedZip(parts)));
        Workbook book;
        QString error;
        QVERIFY2(book.load(path, &error), qPrintable(error));
        // The order is that of the sheet elements. Sorting by sheetId, by relationship id or by
        // part name would each put 其他 first.
        QCOMPARE(book.sheetNames(), (QStringList{QStringLiteral("傳票"), QStringLiteral("其他")}));
        QCOMPARE(book.sheets[1].text(0, 0), QStringLiteral("第二張"));

        // One expected cell, with column and row from zero. The text is what the sheet shows,
        // which for an error cell is empty, so the error code is compared separately after the
        // loop.
        struct Expected {
            int col, row;
            WorkbookCell::Type type;
            const char* text;
        };
        // Rows appear here in sheet order, not file order. Row index 1 is written last in the XML,
        // with its A2 after D2, and row index 3 has no r: it follows r="3" and so becomes the
        // fourth. The second text also shows that runs are joined with their leading space kept,
        // while the phonetic ふり is left out.
        const Expected expected[] = {
            {0, 0, WorkbookCell::Text, "純文字"},
            {1, 0, WorkbookCell::Text, "粗 體"},
            {2, 0, WorkbookCell::Text, "行內"},
            {3, 0, WorkbookCell::Text, "公式"},
            {0, 1, WorkbookCell::Number, "1234.5"},
            {1, 1, WorkbookCell::Boolean, "TRUE"},
            {2, 1, WorkbookCell::Error, ""},
            {3, 1, WorkbookCell::Date, "2026/11/02"},
            {4, 1, WorkbookCell::Number, "-0.25"},
            {0, 2, WorkbookCell::Date, "2026/11/02"},
            {1, 2, WorkbookCell::Date, "2026/11/02"},
            {2, 2, WorkbookCell::Date, "2026/11/02"},
            {3, 2, WorkbookCell::Number, "1.5"},
            {4, 2, WorkbookCell::Number, "1,234.50"}, // as its format "#,##0.00" shows it
            {5, 2, WorkbookCell::Date, "2026/11/02 12:00"},
            {0, 3, WorkbookCell::Number, "7"},
            {1, 3, WorkbookCell::Empty, ""},
            {2, 3, WorkbookCell::Text, "末"},
        };
        const WorkbookSheet& s = book.sheets[0];
        for (const Expected& e : expected) {
            // Names the cell as a spreadsheet does, so column 4, row 2 reads E3 in a failure
            // message. One letter is enough while the table stays within columns A to Z.
            const QString where = QStringLiteral("%1%2").arg(QChar(u'A' + e.col)).arg(e.row + 1);
            QVERIFY2(s.cell(e.col, e.row).type == e.type, qPrintable(where));
            QCOMPARE(s.text(e.col, e.row), QString::fromUtf8(e.text));
        }
        QCOMPARE(s.cell(2, 1).text, QStringLiteral("#DIV/0!"));
        // Style 5 points to the second font, the bold one, and to built-in format 4. That id has
        // no entry in numFmts, so the reader must supply "#,##0.00" itself.
        QVERIFY(s.cell(4, 2).bold);
        QCOMPARE(s.cell(4, 2).numFormat, QStringLiteral("#,##0.00"));
        QVERIFY(!s.cell(0, 2).bold);
        QCOMPARE(s.rowCount(), 4);
    }

    void formatIsChosenByContentNotName()
    {
        // An .xlsx under an .xls name, and a BIFF8 file under an .xlsx name.
        const QString xlsxAsXls = dir.filePath(QStringLiteral("really-xlsx.xls"));
        QVERIFY(sample().save(xlsxAsXls));
        BiffWriter w;
        const int sh = w.addSheet(QStringLiteral("傳票"));
        w.setRow(sh, 0, {QStringLiteral("日期"), QStringLiteral("備註")});
        w.setRow(sh, 1, {QStringLiteral("x"), QString(), QStringLiteral("y")}); // an empty text cell
        // BiffWriter takes sheet, row, column. This is row 1, column 4, which the checks below
        // read as cell(4, 1) and which makes the sheet five columns wide.
        w.setNumber(sh, 1, 4, 1500.25);
        w.setText(sh, 2, 2, QStringLiteral("1101"));
        const QString xlsAsXlsx = dir.filePath(QStringLiteral("really-xls.xlsx"));
        QVERIFY(w.save(xlsAsXlsx));

        Workbook a, b;
        QString error;
        QVERIFY2(a.load(xlsxAsXls, &error), qPrintable(error));
        QCOMPARE(a.sheets[0].text(1, 0), QStringLiteral("名稱 \"A\" & <B>"));
        QCOMPARE(Workbook::detectFormat(xlsAsXlsx), Workbook::Format::Xls);
        QVERIFY2(b.load(xlsAsXlsx, &error), qPrintable(error));
        QCOMPARE(b.sheetNames(), QStringList{QStringLiteral("傳票")});
        QCOMPARE(b.sheets[0].rowCount(), 3);
        QCOMPARE(b.sheets[0].colCount(), 5);
        QCOMPARE(b.sheets[0].text(1, 0), QStringLiteral("備註"));
        QCOMPARE(b.sheets[0].cell(4, 1).type, WorkbookCell::Number);
        QCOMPARE(b.sheets[0].cell(4, 1).number, 1500.25);
        QCOMPARE(b.sheets[0].text(2, 2), QStringLiteral("1101"));
        // The empty text at column 1 must neither show something nor shift the "y" after it to the
        // left.
        QCOMPARE(b.sheets[0].text(1, 1), QString());
        QCOMPARE(b.sheets[0].text(2, 1), QStringLiteral("y"));
    }

    void unreadableFilesGiveAnErrorAndLeaveTheWorkbook_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        // Real files are made first and then cut, so that those rows start out as well-formed as a
        // file can be and break at a chosen point.
        QString path = dir.filePath(QStringLiteral("good.xlsx"));
        QVERIFY(sample().save(path));
        const QByteArray xlsx = readFileBytes(path);
        BiffWriter w;
        w.setRow(w.addSheet(QStringLiteral("S")), 0, {QStringLiteral("a"), QStringLiteral("b")});
        const QByteArray xls = w.fileBytes();
        QTest::newRow("xlsx cut in half") << xlsx.left(xlsx.size() / 2) << "cut.xlsx";
        // 30 bytes is the fixed part of a zip local header, so the file starts with a correct
        // signature and ends before even the first member's name.
        QTest::newRow("xlsx cut after the header") << xlsx.left(30) << "head.xlsx";
        QTest::newRow("xls cut in half") << xls.left(xls.size() / 2) << "cut.xls";
        // The signature of the compound file that holds an .xls is 8 bytes long. Recognising the
        // format succeeds here and everything after it is absent.
        QTest::newRow("xls signature only") << xls.left(8) << "sig.xls";
        // The length 4 is given explicitly because the signature is raw bytes. What follows is
        // filler, so the file looks like a zip at its start but has no directory.
        QTest::newRow("zip of something else") << QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x') << "zip.xlsx";
        QTest::newRow("plain text") << QByteArray("編號,名稱\r\n1,2\r\n") << "text.xls";
        QTest::newRow("empty file") << QByteArray() << "empty.xlsx";
    }
    void unreadableFilesGiveAnErrorAndLeaveTheWorkbook()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        const QString path = dir.filePath(name);
        QVERIFY(writeFileBytes(path, bytes));
        Workbook book = Workbook::withOneSheet(QStringLiteral("kept"));
        QString error;
        QVERIFY(!book.load(path, &error));
        // Said once: which workbook and why.
        QCOMPARE(error.count(path), 1);
        QCOMPARE(error.count(QStringLiteral("無法讀取活頁簿")), 1);
        // An empty pair of brackets in the message would be a place for a cause that was never
        // filled in.
        QVERIFY2(!error.contains(QStringLiteral("()")), qPrintable(error));
        QCOMPARE(book.sheetNames(), QStringList{QStringLiteral("kept")});
    }

    // Files made to exhaust a reader: each refused naming the workbook, the part and the limit or
    // cause, the workbook unchanged. None is unpacked past its limit (the benchmark bench_workbook
    // reports the time and memory each refusal takes).
    void craftedWorkbooksAreRefusedNamingTheLimit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("said");
        // One gigabyte is twice the limit of 536,870,912 bytes that the message must name.
        const ZipPart gigabyte = sameRowSheet(qint64(1) << 30);
        QTest::newRow("a sheet that unpacks to a gigabyte")
            << craftedXlsx(gigabyte) << QStringList{"xl/worksheets/sheet1.xml", "536,870,912 位元組"};
        ZipPart lying = gigabyte;
        // The size recorded for the part is now 1,048,576 bytes while its content is unchanged.
        // The expected words name the recorded size, so the reader must measure what it unpacks
        // instead of relying on the declaration.
        lying.declaredSize = 1 << 20;
        QTest::newRow("a sheet that unpacks past the size it declares")
            << craftedXlsx(lying) << QStringList{"xl/worksheets/sheet1.xml", "超過它記錄的 1,048,576 位元組"};
        const QByteArray stringHead = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>";
        // The head opens a single t element, 100 copies of 1 MiB follow, and the tail closes it,
        // so the whole 100 MiB is one string of one cell.
        QTest::newRow("one shared string of 100 MB")
            << craftedXlsx({.data = "<row><c t=\"s\"><v>0</v></c></row>"},
                           {.name = "s", .data = QByteArray(1 << 20, 'x'), .deflated = true, .repeats = 100,
                            .head = stringHead, .tail = "</t></si></sst>"})
            << QStringList{"xl/sharedStrings.xml", "32,767 個字元"};
        // 8 runs of 4,096 characters make 32,768, one more than allowed, though no run is long by
        // itself. The limit must be applied to the joined string. Dropping the last 3 characters
        // of the head removes its <t>, since each run brings its own.
        QTest::newRow("a shared string of 32,768 characters in short runs")
            << craftedXlsx({.data = "<row><c t=\"s\"><v>0</v></c></row>"},
                           {.name = "s", .data = "<r><t>" + QByteArray(4096, 'y') + "</t></r>", .repeats = 8,
                            .head = stringHead.left(stringHead.size() - 3), .tail = "</si></sst>"})
            << QStringList{"xl/sharedStrings.xml", "32,767 個字元"};
        QTest::newRow("an inline string of 32,768 characters")
            << storedZip(minimalXlsxParts("<row><c t=\"inlineStr\"><is><t>" + QByteArray(32768, 'z') +
                                          "</t></is></c></row>"))
            << QStringList{"xl/worksheets/sheet1.xml", "32,767 個字元"};
        // The length sits in an attribute and not in a cell's text, so this covers markup that
        // never reaches a string cell but still has to be held while it is parsed.
        QTest::newRow("a tag of 1 MB")
            << storedZip(minimalXlsxParts("<row><c r=\"A1\" x=\"" + QByteArray(1 << 20, 'a') + "\"><v>1</v></c></row>"))
            << QStringList{"xl/worksheets/sheet1.xml", "32,767 個字元"};
        QTest::newRow("a row past Excel's last")
            << storedZip(minimalXlsxParts("<row r=\"1048577\"><c><v>1</v></c></row>"))
            << QStringList{"工作表 Sheet1", "1,048,576 行 x 16,384 欄"};
        // XFE is 24 * 676 + 6 * 26 + 5 = 16385, one past XFD, the last column.
        QTest::newRow("a cell past Excel's last column")
            << storedZip(minimalXlsxParts("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"))
            << QStringList{"工作表 Sheet1", "1,048,576 行 x 16,384 欄"};
        // None of these cells has an r, so the column comes from counting. The 16,385th cell must
        // be refused just as a written XFE1 is.
        QTest::newRow("cells counted past Excel's last column")
            << storedZip(minimalXlsxParts("<row>" + QByteArray("<c><v>1</v></c>").repeated(16385) + "</row>"))
            << QStringList{"工作表 Sheet1", "1,048,576 行 x 16,384 欄"};
        // Where the sheet's packed bytes start: after the name in its local header.
        const auto sheetData = [](const QByteArray& zip) {
            // The name can occur more than once in a zip, for example again in the central
            // directory. A match counts only if a local header signature stands 30 bytes before
            // it, the size of that header's fixed part. The name is 24 characters long, hence the
            // 24 added to reach the data.
            for (qsizetype i = zip.indexOf("xl/worksheets/sheet1.xml"); i >= 0; i = zip.indexOf("xl/worksheets/sheet1.xml", i + 1))
                if (i >= 30 && zip.mid(i - 30, 4) == QByteArray("PK\x03\x04", 4)) return i + 24;
            return qsizetype(-1);
        };
        ZipPart four = gigabyte;
        // The row pattern is repeated only four times here, as these two cases are about broken
        // data and must not be refused for their size.
        four.repeats = 4;
        QByteArray damaged = craftedXlsx(four);
        const qsizetype at = sheetData(damaged) + 200;
        // XOR with a nonzero value changes each of the 64 bytes for certain, which overwriting
        // with a constant would not. Starting 200 bytes in leaves the beginning of the packed data
        // intact, so the damage is met while unpacking.
        for (qsizetype i = at; i < at + 64; ++i) damaged[i] = char(damaged[i] ^ 0x5a);
        QTest::newRow("a sheet whose packed bytes are damaged") << damaged << QStringList{"xl/worksheets/sheet1.xml", "損壞"};
        const QByteArray whole = craftedXlsx(four);
        // Keeps 100 bytes of the sheet's packed data. The directory glued on next still describes
        // the part at its full length, and it now sits earlier in the file than before. The
        // message is only required to speak of damage, not to name the part.
        QByteArray cut = whole.left(sheetData(whole) + 100);
        cut += whole.mid(whole.indexOf(QByteArray("PK\x01\x02", 4))); // the directory kept, the part cut short
        QTest::newRow("a sheet cut short") << cut << QStringList{"損壞"};
    }
    void craftedWorkbooksAreRefusedNamingTheLimit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, said);
        const QString path = dir.filePath(QStringLiteral("crafted.xlsx"));
        QVERIFY(writeFileBytes(path, bytes));
        Workbook book = Workbook::withOneSheet(QStringLiteral("kept"));
        QString error;
        QVERIFY(!book.load(path, &error));
        // The message must begin with this prefix and the path, so the part and the limit checked
        // next can only follow the name of the workbook.
        QVERIFY2(error.startsWith(QStringLiteral("無法讀取活頁簿 ") + path + QStringLiteral(": ")), qPrintable(error));
        for (const QString& words : said) QVERIFY2(error.contains(words), qPrintable(error));
        QCOMPARE(book.sheetNames(), QStringList{QStringLiteral("kept")});
    }

    // A sheet of Excel's last row reads whole, telling its progress as it goes; a stopped read fails
    // saying so and leaves the workbook as it was. Only the columns asked for are kept.
    void aSheetOfExcelsLastRowReadsWithProgress()
    {
        // 1,024 rows repeated 1,024 times by the package builder give 1,048,576 rows, exactly the
        // last one allowed. The rows have no r, so their numbers come from counting. The second
        // cell is there to be dropped by the column limit below.
        const QByteArray rows = QByteArray("<row><c><v>7</v></c><c t=\"inlineStr\"><is><t>x</t></is></c></row>").repeated(1024);
        const QString path = dir.filePath(QStringLiteral("million.xlsx"));
        QVERIFY(writeFileBytes(path, craftedXlsx({.data = rows, .deflated = true, .repeats = 1024})));
        QList<int> done;
        int total = 0;
        Workbook book;
        QString error;
        // Asks for one column, so the text in column B is parsed but not kept, and colCount must
        // be 1. Returning true from the callback lets the reading go on.
        QVERIFY2(book.load(path, &error, {.columns = 1, .progress = [&](int d, int t) {
                                              done << d;
                                              total = t;
                                              return true;
                                          }}),
                 qPrintable(error));
        QCOMPARE(book.sheets[0].rowCount(), workbookLimits::maxRows);
        QCOMPARE(book.sheets[0].colCount(), 1);
        QCOMPARE(book.sheets[0].text(0, workbookLimits::maxRows - 1), QStringLiteral("7"));
        // One row is 64 bytes, so `rows` is 65,536 bytes and 1,024 copies are 65,536 kilobytes.
        // The total may be larger because of what surrounds the rows.
        QVERIFY(total >= rows.size()); // in kilobytes, of 1,024 copies of `rows`
        QVERIFY2(done.size() > 100, qPrintable(QString::number(done.size())));
        QCOMPARE(done.first(), 0);
        QCOMPARE(done.last(), total);
        QVERIFY(std::is_sorted(done.begin(), done.end()));

        int calls = 0;
        // The tenth call returns false. That calls is exactly 10 afterwards shows that the
        // callback is not invoked again once it has asked to stop.
        QVERIFY(!book.load(path, &error, {.progress = [&](int, int) { return ++calls < 10; }}));
        QVERIFY2(error.contains(path) && error.contains(QStringLiteral("已停止讀取")), qPrintable(error));
        QCOMPARE(calls, 10);
        // This second load set no column limit, so had it replaced the sheet there could be two
        // columns. Still having one shows that the earlier content was kept.
        QCOMPARE(book.sheets[0].colCount(), 1); // as read before

        // A small workbook tells nothing.
        calls = 0;
        const QString small = dir.filePath(QStringLiteral("small.xlsx"));
        QVERIFY(sample().save(small));
        QVERIFY(book.load(small, &error, {.progress = [&](int, int) {
                                                                                   ++calls;
                                                                                   return true;
                                                                               }}));
        QCOMPARE(calls, 0);
    }

    void missingFileAndFolderAreErrors()
    {
        Workbook book;
        QString error;
        QVERIFY(!book.load(dir.filePath(QStringLiteral("none.xlsx")), &error));
        QVERIFY(!error.isEmpty());
        // The folder exists, so a check for existence alone would let it through. It must fail as
        // something that cannot be read as a file.
        QVERIFY(!book.load(dir.path(), &error));
        QVERIFY(!error.isEmpty());
    }

    void failedSaveKeepsTheOldFile()
    {
        const QString path = dir.filePath(QStringLiteral("keep.xlsx"));
        const QByteArray old("the old file");
        QVERIFY(writeFileBytes(path, old));
        // A folder holding just this file, so that listing it after a failed save reveals any
        // temporary file left behind.
        const QString folder = dir.filePath(QStringLiteral("limited"));
        QDir().mkpath(folder);
        const QString inFolder = QDir(folder).filePath(QStringLiteral("keep.xlsx"));
        QVERIFY(writeFileBytes(inFolder, old));
        Workbook big = sample();
        // Different texts in 400 rows compress poorly, which makes the saved file larger than the
        // 1,024 bytes allowed below.
        for (int r = 0; r < 400; ++r)
            big.sheets[0].setCell(0, 10 + r, WorkbookCell::fromText(QString::number(r * 7919)));
        // Starts as true so that the check after the limited save cannot pass unless the save
        // really ran and returned false.
        bool saved = true;
        QString error;
        withFileSizeLimit(1024, [&] { saved = big.save(inFolder, &error); });
        QVERIFY(!saved);
        // In the user's words: nothing of the library's English.
        QString words = error;
        // The path is taken out first because it contains Latin words itself, such as the file
        // name. After that, three Latin letters in a row would mean an untranslated message.
        words.remove(QDir::toNativeSeparators(inFolder));
        QVERIFY2(!words.isEmpty() && !words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))),
                 qPrintable(error));
        QCOMPARE(readFileBytes(inFolder), old);
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("keep.xlsx")});

        // A folder where the file should go.
        const QString asDir = dir.filePath(QStringLiteral("taken.xlsx"));
        QDir().mkpath(asDir);
        // The target name is taken by a folder. The save must report an error and must not remove
        // the folder to make room.
        QVERIFY(!sample().save(asDir, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(asDir).isDir());

        // And the plain byte writer under the same limit.
        withFileSizeLimit(16, [&] { saved = writeFileAtomically(inFolder, QByteArray(4096, 'z'), &error); });
        // 4,096 bytes cannot fit under a limit of 16, so the write breaks off midway. The old
        // content and the folder's single entry must both survive it.
        QVERIFY(!saved);
        QVERIFY2(error.contains(QStringLiteral(": 檔案太大")), qPrintable(error)); // the cause, in the user's words
        QCOMPARE(readFileBytes(inFolder), old);
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("keep.xlsx")});
        // Without a limit the same write replaces the file.
        QVERIFY(writeFileAtomically(inFolder, QByteArray("new"), &error));
        QCOMPARE(readFileBytes(inFolder), QByteArray("new"));
    }

    void cellTexts_data()
    {
        QTest::addColumn<double>("number");
        // The type is passed as an int and cast back in the test, so the rows of dates convert
        // their enum value explicitly.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        const int number = WorkbookCell::Number;
        QTest::newRow("whole") << 1500.0 << number << ""
                               << "1500";
        QTest::newRow("negative fraction") << -0.25 << number << ""
                                           << "-0.25";
        // 0.1 + 0.2 is 0.30000000000000004 as a double, and the cell must show 0.3. The next row
        // limits how coarse the rounding may be, since 12345678901.5 has 12 significant digits and
        // keeps them all.
        QTest::newRow("float noise") << 0.1 + 0.2 << number << ""
                                     << "0.3";
        QTest::newRow("large") << 12345678901.5 << number << ""
                               << "12345678901.5";
        QTest::newRow("phone-like") << 98765432.0 << number << ""
                                    << "98765432";
        // Numbers as their plain number format shows them.
        QTest::newRow("amount") << 25800.0 << number << "#,##0.00"
                                << "25,800.00";
        QTest::newRow("largest amount") << 999999999999.99 << number << "#,##0.00"
                                        << "999,999,999,999.99";
        QTest::newRow("negative amount") << -1234567.5 << number << "#,##0.00"
                                         << "-1,234,567.50";
        // The part after the semicolon applies to negative numbers and supplies the brackets, so
        // no minus sign may be added: -12 shows as (12.00).
        QTest::newRow("bracketed negative") << -12.0 << number << "#,##0.00;(#,##0.00)"
                                            << "(12.00)";
        QTest::newRow("bracketed format, positive") << 12.0 << number << "#,##0.00;(#,##0.00)"
                                                    << "12.00";
        QTest::newRow("no separators") << 1234.5 << number << "0.00"
                                       << "1234.50";
        QTest::newRow("whole units") << 1234.0 << number << "#,##0"
                                     << "1,234";
        // A percent format is not applied to the text: 0.5 stays 0.5 and does not become 50%.
        QTest::newRow("other formats as before") << 0.5 << number << "0%"
                                                 << "0.5";
        QTest::newRow("date") << 45351.0 << int(WorkbookCell::Date) << ""
                              << "2024/02/29";
        QTest::newRow("date and time") << 45351.5 << int(WorkbookCell::Date) << ""
                                       << "2024/02/29 12:00";
        // Half a minute is 30 / 86400 of a day, which a double cannot hold exactly. The text must
        // still come out as 30 seconds, not 29.
        QTest::newRow("with seconds") << 45351.0 + 30.0 / 86400.0 << int(WorkbookCell::Date) << ""
                                      << "2024/02/29 00:00:30";
        // A serial below 1 has no day part, so only the time is shown: 0.75 * 24 = 18 hours.
        QTest::newRow("time alone") << 0.75 << int(WorkbookCell::Date) << ""
                                    << "18:00";
    }
    void cellTexts()
    {
        QFETCH(double, number);
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(QString, text);
        WorkbookCell c = WorkbookCell::fromNumber(number, format);
        // The cell is built as a number and then relabelled, which lets one test body cover dates
        // too: the serial stays in number and only the type decides how it is shown.
        c.type = WorkbookCell::Type(type);
        QCOMPARE(c.toText(), text);
    }

    void dateFormats_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::newRow("iso") << "yyyy-mm-dd" << true;
        QTest::newRow("time") << "h:mm AM/PM" << true;
        // Here a bracket holds a time code and must count. In the later rows [Red] and [$-404] are
        // brackets too but say nothing about dates, so brackets can be neither skipped nor
        // accepted wholesale.
        QTest::newRow("elapsed") << "[h]:mm:ss" << true;
        QTest::newRow("amount") << "#,##0.00" << false;
        QTest::newRow("general") << "General" << false;
        QTest::newRow("scientific") << "0.00E+00" << false;
        // The d, y and s stand inside quotes and are literal text, so they must not be taken for
        // day, year or second.
        QTest::newRow("quoted letters") << "0.00\" days\"" << false;
        QTest::newRow("currency locale") << "[$-404]#,##0" << false;
        QTest::newRow("red negatives") << "#,##0;[Red]-#,##0" << false;
        QTest::newRow("text") << "@" << false;
    }
    void dateFormats()
    {
        QFETCH(QString, code);
        QFETCH(bool, date);
        QCOMPARE(isDateNumberFormat(code), date);
    }

    void serialsAreMillisecondExact()
    {
        // The last millisecond of a year: rounding up by a single one would change the second, the
        // day and the year together.
        const QDateTime dt(QDate(2023, 12, 31), QTime(23, 59, 59, 999));
        QCOMPARE(workbookDateTimeFromSerial(workbookSerialFromDateTime(dt)), dt);
        // Serials count from 1899-12-30, which gives 2 for this day. Excel itself shows 1 there
        // because it counts a 29 February 1900 that never was, so the two agree only from March
        // 1900 on.
        QCOMPARE(workbookSerialFromDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0))), 2.0);
        QVERIFY(!workbookDateTimeFromSerial(std::nan("")).isValid());
    }
};

// Runs the tests under a QCoreApplication, so no display or GUI platform plugin is needed.
QTEST_GUILESS_MAIN(WorkbookTest)
#include "tst_Workbook.moc"
