/*
 * Checks the export of a report table to xlsx, csv, html and rtf, and the loading of a workbook
 * back into a table. The tests build a table in memory, export it into one temporary folder, then
 * read the file back as bytes or as a workbook and compare. exportLayout is also tested alone,
 * because the header lines it puts on top and the hidden columns it drops shift the cell positions
 * that the format tests count on. The folder is shared by the whole class, so tests that expect a
 * file to be absent need names of their own.
 */
#include "BiffWriter.h"
#include "TestFiles.h"
#include "ZipEntry.h"
#include "output/GridExport.h"
#include "platform/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Lets a QVector<int> be stored in a QVariant, which is how a row of test data carries its values
// to QFETCH.
Q_DECLARE_METATYPE(QVector<int>)

namespace {

// A table with one caption row; rows are given as lists of cells; the columns after lastTextCol
// are amounts.
ReportTable fill(const QVector<int>& widths, const QList<QStringList>& rows, int lastTextCol = -1)
{
    ReportTable t(widths);
    for (const QStringList& row : rows) t.appendRow(row);
    t.setFixedRows(1);
    // -1 means that no column holds amounts, not that they start at column 0; the first row of
    // layout_data checks this.
    t.setLastTextCol(lastTextCol);
    return t;
}

// A document screen's table: hidden identity column (1 px), two text columns, two amount columns.
ReportTable documentGrid(int lastTextCol = -1)
{
    // The cells are picked to be awkward for one format or another: quotes and a comma for CSV,
    // angle brackets for HTML, a code with leading zeros, a negative in parentheses, and a text in
    // an amount column. The caption "oid" marks the hidden column, so a test can search the output
    // for it.
    return fill({1, 80, 160, 90, 90},
                {{"oid", "帳號", "摘要", "借方", "貸方"},
                 {"17", "1101", "現金 \"零用\", 一月", "1,234.50", ""},
                 {"18", "2101", "<應付>", "", "-3"},
                 {"19", "0012", "說明", "(12.00)", "n/a"}},
                lastTextCol);
}

} // namespace

class GridExportTest : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object and is removed with its contents at the end, so a file
    // written by one slot is still there for the slots after it.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

private Q_SLOTS:
    // widths and lastTextCol count the columns of the source table, exportedWidths and
    // exportedAmounts those of the exported one. The two differ as soon as a hidden column drops
    // out.
    void layout_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QVector<int>>("widths");
        QTest::addColumn<int>("lastTextCol");
        QTest::addColumn<int>("gridStartRow");
        QTest::addColumn<QStringList>("firstGridRow");
        QTest::addColumn<QVector<int>>("exportedWidths");
        QTest::addColumn<QVector<int>>("exportedAmounts");

        const QStringList caption{"a", "b", "c", "d"};
        // An empty header line takes no row: the two filled lines and two blank rows below them
        // put the captions at row 4.
        QTest::newRow("first and third header") << QStringList{"公司", "", "日期"} << QVector<int>{40, 50, 60, 70} << -1
                                                << 4 << caption << QVector<int>{40, 50, 60, 70} << QVector<int>{};
        // With every header empty the blank rows go as well, so the captions are at row 0.
        // lastTextCol 2 leaves column 3 as the one amount column.
        QTest::newRow("no header") << QStringList{"", "", ""} << QVector<int>{40, 50, 60, 70} << 2 << 0 << caption
                                   << QVector<int>{40, 50, 60, 70} << QVector<int>{3};
        // The column of 1 px drops out, the other three move left, and an empty column of 64 px at
        // the end keeps the count at four. Source column 3, the amount, becomes exported column 2.
        QTest::newRow("hidden first column")
            << QStringList{"T"} << QVector<int>{1, 50, 60, 70} << 2 << 3 << QStringList{"b", "c", "d", ""}
            << QVector<int>{50, 60, 70, 64} << QVector<int>{2};
        // Columns b and d, 5 and 0 px wide, drop out and two empty columns are added. lastTextCol
        // 1 makes c and d amounts; d is hidden, so just c is left, now at position 1.
        QTest::newRow("5 px is hidden, 6 px is not")
            << QStringList{} << QVector<int>{6, 5, 60, 0} << 1 << 0 << QStringList{"a", "c", "", ""}
            << QVector<int>{6, 60, 64, 64} << QVector<int>{1};
        // Amount columns stay amounts when the hidden columns before them leave.
        QTest::newRow("amounts follow their columns")
            << QStringList{} << QVector<int>{1, 50, 60, 70} << 0 << 0 << QStringList{"b", "c", "d", ""}
            << QVector<int>{50, 60, 70, 64} << QVector<int>{0, 1, 2};
    }
    void layout()
    {
        QFETCH(QStringList, headers);
        QFETCH(QVector<int>, widths);
        QFETCH(int, lastTextCol);
        QFETCH(int, gridStartRow);
        QFETCH(QStringList, firstGridRow);
        QFETCH(QVector<int>, exportedWidths);
        QFETCH(QVector<int>, exportedAmounts);

        const ReportTable g = fill(widths, {{"a", "b", "c", "d"}, {"1", "2", "3", "4"}}, lastTextCol);
        GridExportOptions o;
        o.headers = headers;
        const ReportTable t = exportLayout(g, o);
        QCOMPARE(t.rowCount(), gridStartRow + 2);
        // The header lines and the blank rows count as fixed along with the caption row, which is
        // the last of them.
        QCOMPARE(t.fixedRows(), gridStartRow + 1);
        // h counts the lines that were really written, so the rows from h up to gridStartRow are
        // the ones that must be blank.
        int h = 0;
        for (const QString& line : headers)
            if (!line.isEmpty()) QCOMPARE(t.row(h++), (QStringList{line, "", "", ""}));
        for (int r = h; r < gridStartRow; ++r) QCOMPARE(t.row(r), (QStringList{"", "", "", ""}));
        QCOMPARE(t.row(gridStartRow), firstGridRow);
        QCOMPARE(t.colWidths(), exportedWidths);
        QVector<int> amounts;
        for (int c = 0; c < t.colCount(); ++c)
            if (t.isAmount(c)) amounts << c;
        QCOMPARE(amounts, exportedAmounts);
    }

    // One header line and two blank rows put the captions at row 3, and the 1 px column drops out.
    // Source cell column 1, row 2 therefore becomes column 0, row 5, and its bold mark and
    // alignment have to make the same move.
    void boldRowsAndCellAlignmentsGoWithTheirCells()
    {
        ReportTable g = fill({1, 80, 90}, {{"id", "名稱", "合計"}, {"1", "甲", "5"}, {"", "總計", "5"}}, 1);
        g.setBold(2);
        g.setCellAlignment(1, 2, Qt::AlignHCenter);
        GridExportOptions o;
        o.headers = {"公司"};
        const ReportTable t = exportLayout(g, o);
        QVERIFY(t.isBold(5) && !t.isBold(4));
        QCOMPARE(t.alignment(0, 5), Qt::AlignHCenter);
        // The neighbour was given no alignment of its own and falls back to the one of its column:
        // right, as it holds amounts.
        QCOMPARE(t.alignment(1, 5), Qt::AlignRight);
        const GridExportResult html = exportTable(g, path("bold.htm"), o);
        QVERIFY2(html.ok, qPrintable(html.error));
        QVERIFY(QString::fromUtf8(readFileBytes(html.path)).contains("<td align=\"center\"><b>總計</b></td>"));
        // In RTF the bold is switched off again before the cell ends, so that it doesn't run on
        // into the next cell. 0x8A08 is 35336, and as a signed 16-bit number 35336 - 65536 =
        // -30200.
        const GridExportResult rtf = exportTable(g, path("bold.doc"), o);
        // 總 U+7E3D, 計 U+8A08 (above 32767, written negative).
        QVERIFY(readFileBytes(rtf.path).contains("\\qc \\b \\u32317?\\u" + QByteArray::number(int(qint16(0x8A08))) +
                                                 "?\\b0\\cell"));
        const GridExportResult book = exportTable(g, path("bold.xlsx"), o);
        Workbook read;
        QVERIFY(read.load(book.path));
        QVERIFY(read.sheets[0].cell(0, 5).bold && !read.sheets[0].cell(0, 4).bold);
    }

    // The typed name ends in .xls but an .xlsx is written, so a caller has to open the path in the
    // result, and nothing may appear under the typed name. The third header is empty and adds no
    // row: two lines and two blank rows come before the captions.
    void xlsxWritesAmountsAsFormattedNumbersUnderTheRealName()
    {
        const ReportTable g = documentGrid(2);
        GridExportOptions o;
        o.headers = {"公司", "付款單", ""};
        const QString typed = path("doc.xls");
        const GridExportResult r = exportTable(g, typed, o);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.path, path("doc.xlsx"));
        QVERIFY(!QFileInfo::exists(typed));

        Workbook book;
        QString error;
        QVERIFY2(book.load(r.path, &error), qPrintable(error));
        const WorkbookSheet& s = book.sheets[0];
        QCOMPARE(s.text(0, 0), QStringLiteral("公司"));
        QCOMPARE(s.text(0, 1), QStringLiteral("付款單"));
        QVERIFY(s.cell(0, 2).isEmpty() && s.cell(0, 3).isEmpty());
        // Grid row 0 is sheet row 4; the identity column is gone.
        QCOMPARE(s.text(0, 4), QStringLiteral("帳號"));
        // The caption above an amount column stays text, though it is bold like the amounts below
        // it.
        QCOMPARE(s.cell(2, 4).type, WorkbookCell::Text);
        QVERIFY(s.cell(2, 4).bold);
        QCOMPARE(s.cell(0, 5).type, WorkbookCell::Text);
        QCOMPARE(s.text(1, 5), QStringLiteral("現金 \"零用\", 一月"));
        // Amounts are numbers whose format shows the text of the grid.
        const struct {
            int col, row;
            double value;
            const char* format;
            const char* shown;
        } numbers[] = {{2, 5, 1234.5, "#,##0.00", "1,234.50"},
                       {3, 6, -3, "#,##0", "-3"},
                       {2, 7, -12, "#,##0.00;(#,##0.00)", "(12.00)"}};
        // Value and format are checked apart from the shown text. "(12.00)" is stored as -12 with
        // a format whose second section puts negatives in parentheses, so the sheet looks like the
        // grid while the cell can still be summed. "-3" has no decimals and gets a format without
        // them.
        for (const auto& n : numbers) {
            const WorkbookCell& c = s.cell(n.col, n.row);
            QCOMPARE(c.type, WorkbookCell::Number);
            QCOMPARE(c.number, n.value);
            QCOMPARE(c.numFormat, QString::fromUtf8(n.format));
            QCOMPARE(c.toText(), QString::fromUtf8(n.shown));
            QVERIFY(c.bold);
        }
        QCOMPARE(s.cell(0, 7).type, WorkbookCell::Text); // "0012" in a text column stays text
        QCOMPARE(s.text(0, 7), QStringLiteral("0012"));
        QCOMPARE(s.cell(3, 7).type, WorkbookCell::Text); // not a number: kept as text
        // An empty amount stays an empty cell and doesn't turn into 0.
        QVERIFY(s.cell(3, 5).isEmpty());

        // The styles part: the format "#,##0.00" and a cell format that applies it with a bold font.
        const QString styles = QString::fromUtf8(zipEntry(r.path, "xl/styles.xml"));
        QVERIFY(!styles.isEmpty());
        // The id of the format is captured rather than written into the test, because the number
        // is the writer's choice.
        const QRegularExpressionMatch fmt =
            QRegularExpression("<numFmt numFmtId=\"(\\d+)\" formatCode=\"#,##0.00\"/>").match(styles);
        QVERIFY(fmt.hasMatch());
        // Follows the references in the styles part: the id captured above leads to the cell
        // format that uses it, and that cell format's fontId is the position of its font in the
        // fonts list.
        const QRegularExpressionMatch xf =
            QRegularExpression("<xf numFmtId=\"" + fmt.captured(1) + "\" fontId=\"(\\d+)\"[^>]*applyNumberFormat=\"1\"")
                .match(styles);
        QVERIFY(xf.hasMatch());
        // Splitting at the closing tag puts font n into piece n. The opening tag of the list stays
        // in front of the first font, where it doesn't disturb the search for the bold element.
        const QStringList fonts = styles.mid(styles.indexOf("<fonts")).section("</fonts>", 0, 0).split("</font>");
        QVERIFY(xf.captured(1).toInt() < fonts.size());
        QVERIFY(fonts[xf.captured(1).toInt()].contains("<b/>"));
        // With unzip installed, styles came from that program, so this compares the built-in
        // reader with an independent one. Without it both sides would come from the same reader
        // and the comparison would say nothing.
        if (unzipInstalled()) QCOMPARE(QString::fromUtf8(zipEntryWithZlib(r.path, "xl/styles.xml")), styles);
        // Column widths follow the grid's pixels.
        const QByteArray sheet = zipEntry(r.path, "xl/worksheets/sheet1.xml");
        // min and max are both 1: the first column has a width entry of its own and shares none
        // with its neighbours.
        QVERIFY(sheet.contains("<col min=\"1\" max=\"1\""));
    }

    // Which body cells become numbers and dates, and with what format: only cells of amount and
    // date columns that read as such, each shown as the text it was; captions stay texts.
    void xlsxTypesAmountAndDateCells()
    {
        // Without headers or hidden columns, sheet and table positions are the same, so the loop
        // below can compare them cell by cell. The last two columns hold a date and amounts but
        // are not marked as such, which shows that the column decides and not the text alone.
        ReportTable t({90, 120, 140, 60});
        t.appendRow({"日期", "2023", "說明", "編號"});
        const QList<QStringList> rows{
            {"2024/03/05", "999,999,999,999.99", "2024/03/05", "0012"},
            {"2024/12/31 14:30", "1234.50", "1,000.00", "1,000.00"},
            {"2024/02/30", "007", "", ""},
            {"2024/03/05 08:00:05", "+5", "", ""},
            {"三月", "1,000,000,000,000,000.00", "", ""},
            {"", "-0.00", "", ""},
            {"", "1,23.00", "", ""},
        };
        for (const QStringList& r : rows) t.appendRow(r);
        t.setFixedRows(1);
        t.setDate(0);
        t.setAmount(1);
        const GridExportResult r = exportTable(t, path("typed.xlsx"));
        QVERIFY2(r.ok, qPrintable(r.error));
        Workbook book;
        QVERIFY(book.load(r.path));
        const WorkbookSheet& s = book.sheets[0];
        // An amount becomes a number if a format can give back exactly its text. "1234.50" does so
        // with 0.00, while "007", "+5", "-0.00" and "1,23.00" don't and stay text. Length counts
        // too: 999,999,999,999.99 has 14 digits and is converted, 1,000,000,000,000,000.00 has 18
        // and is not.
        const struct {
            int col, row;
            WorkbookCell::Type type;
            const char* format;
        } cells[] = {
            {0, 0, WorkbookCell::Text, ""},
            {1, 0, WorkbookCell::Text, ""}, // a caption that reads as a number
            {0, 1, WorkbookCell::Date, "yyyy/mm/dd"},
            {1, 1, WorkbookCell::Number, "#,##0.00"},
            {2, 1, WorkbookCell::Text, ""}, // a date in a text column
            {3, 1, WorkbookCell::Text, ""},
            {0, 2, WorkbookCell::Date, "yyyy/mm/dd hh:mm"},
            {1, 2, WorkbookCell::Number, "0.00"},
            {3, 2, WorkbookCell::Text, ""}, // an amount in a text column
            {0, 3, WorkbookCell::Text, ""}, // no such day
            {1, 3, WorkbookCell::Text, ""}, // no number shows "007"
            {0, 4, WorkbookCell::Date, "yyyy/mm/dd hh:mm:ss"},
            {1, 4, WorkbookCell::Text, ""},
            {0, 5, WorkbookCell::Text, ""},
            {1, 5, WorkbookCell::Text, ""}, // more digits than a workbook keeps
            {1, 6, WorkbookCell::Text, ""},
            {1, 7, WorkbookCell::Text, ""},
        };
        for (const auto& c : cells) {
            const WorkbookCell& cell = s.cell(c.col, c.row);
            // The position goes into each failure message, as the loop would otherwise not tell
            // which cell was wrong.
            const QByteArray where = QByteArray::number(c.col) + "," + QByteArray::number(c.row);
            QVERIFY2(cell.type == c.type, where.constData());
            QVERIFY2(cell.numFormat == QString::fromUtf8(c.format), qPrintable(where + ": " + cell.numFormat));
            // Holds for every listed cell, converted or not: the type may change how a cell is
            // stored, but never what the user reads.
            QVERIFY2(cell.toText() == t.cell(c.col, c.row), qPrintable(where + ": " + cell.toText()));
        }
        QCOMPARE(s.cell(1, 1).number, 999999999999.99);
        QCOMPARE(s.cell(0, 2).toDateTime(), QDateTime(QDate(2024, 12, 31), QTime(14, 30)));
        // The CSV of the same table keeps every text as it is.
        const GridExportResult csv = exportTable(t, path("typed.csv"));
        QVERIFY(csv.ok);
        const QString text = QString::fromUtf8(readFileBytes(csv.path));
        for (const char* kept : {"\"999,999,999,999.99\"", "\"2024/03/05\"", "\"007\"", "\"1234.50\""})
            QVERIFY2(text.contains(QString::fromUtf8(kept)), kept);
    }

    void csvIsUtf8WithMarkAndQuotedFields()
    {
        // No amount column is set here, as the CSV writes each field as quoted text in any case.
        const ReportTable g = documentGrid();
        GridExportOptions o;
        o.headers = {"公司"};
        const GridExportResult r = exportTable(g, path("doc.CSV"), o);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.path, path("doc.CSV"));
        // Compares the whole file: the UTF-8 mark, CRLF after each row including the last, and
        // quotes around each field, even an empty one. A quote inside a field is doubled. The
        // fifth field of each line is the empty column added at the end for the hidden one.
        const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
                                    QStringLiteral("\"公司\",\"\",\"\",\"\",\"\"\r\n"
                                                   "\"\",\"\",\"\",\"\",\"\"\r\n"
                                                   "\"\",\"\",\"\",\"\",\"\"\r\n"
                                                   "\"帳號\",\"摘要\",\"借方\",\"貸方\",\"\"\r\n"
                                                   "\"1101\",\"現金 \"\"零用\"\", 一月\",\"1,234.50\",\"\",\"\"\r\n"
                                                   "\"2101\",\"<應付>\",\"\",\"-3\",\"\"\r\n"
                                                   "\"0012\",\"說明\",\"(12.00)\",\"n/a\",\"\"\r\n")
                                        .toUtf8();
        QCOMPARE(readFileBytes(r.path), expected);
    }

    void htmlIsUtf8AndEscaped()
    {
        const ReportTable g = documentGrid(2);
        GridExportOptions o;
        o.headers = {"公司 & 子公司"};
        const GridExportResult r = exportTable(g, path("doc.htm"), o);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QString html = QString::fromUtf8(readFileBytes(r.path));
        QVERIFY(html.contains("<meta charset=\"utf-8\">"));
        QVERIFY(html.contains("<td>公司 &amp; 子公司</td>"));
        QVERIFY(html.contains("<td>&lt;應付&gt;</td>"));
        QVERIFY(html.contains("<td align=\"right\">1,234.50</td>"));
        // The hidden column must be missing from the file altogether, not just be too narrow to
        // see.
        QVERIFY(!html.contains("oid"));
        // One header line, two blank rows, the caption row and three data rows make 7.
        QCOMPARE(html.count("<tr>"), 7);
        QVERIFY(exportTable(g, path("doc.html"), o).ok);
    }

    // The cell texts are picked for RTF: braces and the backslash belong to its own syntax and
    // need escapes, and one character takes two UTF-16 units.
    void docIsAnRtfTableWithUnicodeEscapes()
    {
        // Table column 3 and on: amounts; with the hidden column, exported column 2 and on.
        const ReportTable g =
            fill({1, 80, 40, 40}, {{"id", "名稱", "額", "金額"}, {"1", "A{b}\\c", "", "5"}, {"2", "𠀀", "", ""}}, 2);
        const GridExportResult r = exportTable(g, path("doc.doc"));
        QVERIFY2(r.ok, qPrintable(r.error));
        const QByteArray rtf = readFileBytes(r.path);
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.trimmed().endsWith("}"));
        // Pure ASCII: every Chinese character is a \uN escape (名 U+540D = 21517; 額 U+984D is
        // above 32767, so it is written negative).
        for (char ch : rtf) QVERIFY(uchar(ch) < 0x80);
        // The question mark after each number is what a reader without Unicode support shows
        // instead of the character.
        QVERIFY(rtf.contains("\\u21517?\\u31281?\\cell"));
        // 0x984D is 38989, and 38989 - 65536 = -26547.
        QVERIFY(rtf.contains("\\u" + QByteArray::number(int(qint16(0x984D))) + "?"));
        QVERIFY(rtf.contains("A\\{b\\}\\\\c\\cell"));
        // U+20000 is the surrogate pair D840 DC00: 55360 - 65536 = -10176 and 56320 - 65536 =
        // -9216.
        QVERIFY(rtf.contains("\\u-10176?\\u-9216?")); // a character outside the BMP as two halves
        // At 96 pixels to the inch a pixel is 15 twips, so the first visible column ends at 80 *
        // 15 = 1200.
        QVERIFY(rtf.contains("\\cellx1200"));         // 80 px in twips
        QVERIFY(rtf.contains("\\qr 5\\cell"));
        // No header was given, so the table has just the caption row and two data rows.
        QCOMPARE(rtf.count("\\row"), 3);
        int depth = 0;
        // Counts braces the way an RTF reader does: the character after a backslash is skipped, so
        // the escaped braces in the cell text don't count. A depth below 0 would mean a group
        // closed too early, one above 0 at the end a group left open.
        for (int i = 0; i < rtf.size(); ++i) {
            if (rtf[i] == '\\')
                ++i;
            else if (rtf[i] == '{')
                ++depth;
            else if (rtf[i] == '}')
                --depth;
            QVERIFY(depth >= 0);
        }
        QCOMPARE(depth, 0);
    }

    // The case of the suffix doesn't matter for the choice of format, and the name is kept as
    // typed. The exception is xls, which turns into xlsx: A.XLS gives A.xlsx, while D.Htm stays
    // D.Htm.
    void extensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written"); // empty: refused
        QTest::newRow("upper-case XLS") << "A.XLS"
                                        << "A.xlsx";
        QTest::newRow("xlsx") << "B.xlsx"
                              << "B.xlsx";
        QTest::newRow("upper-case CSV") << "C.CSV"
                                        << "C.CSV";
        QTest::newRow("mixed-case Htm") << "D.Htm"
                                        << "D.Htm";
        QTest::newRow("rtf") << "E.rtf"
                             << "E.rtf";
        QTest::newRow("text file") << "F.txt"
                                   << "";
        QTest::newRow("no extension") << "G"
                                      << "";
        // The name ends in the right letters but has no suffix, so a check of the last letters
        // alone would wrongly accept it.
        QTest::newRow("ends in xls without a dot") << "Hxls"
                                                   << "";
    }
    void extensions()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        const ReportTable g = fill({50, 50}, {{"a", "b"}, {"1", "2"}});
        const GridExportResult r = exportTable(g, path(name));
        // A refusal has to name the file in its error and must not create it.
        if (written.isEmpty()) {
            QVERIFY(!r.ok);
            QVERIFY(r.error.contains(name));
            QVERIFY(!QFileInfo::exists(path(name)));
        } else {
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(r.path, path(written));
            QVERIFY(QFileInfo(r.path).size() > 0);
        }
    }

    void failedExportKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << "old.xlsx";
        QTest::newRow("csv") << "old.csv";
        QTest::newRow("htm") << "old.htm";
        QTest::newRow("doc") << "old.doc";
    }
    // A write that breaks off half way must leave the earlier file as it was, byte for byte, with
    // no partial or temporary file beside it.
    void failedExportKeepsTheOldFile()
    {
        QFETCH(QString, name);
        // Each data row gets a folder of its own, so the listing of files shows what this one
        // export left behind.
        const QString folder = path("keep-" + name);
        QDir().mkpath(folder);
        const QString target = QDir(folder).filePath(name);
        const QByteArray old("old content that must survive");
        QVERIFY(writeFileBytes(target, old));
        QList<QStringList> rows{{"a", "b"}};
        // The output has to pass 2048 bytes in each format, or the limit would not be reached. Ten
        // Chinese characters take 30 bytes in UTF-8, so 300 rows come to more than 9,000 in the
        // CSV. The numbers differ from row to row, which leaves less for the xlsx to compress
        // away.
        for (int i = 0; i < 300; ++i) rows << QStringList{QString::number(i * 7919), "一二三四五六七八九十"};
        const ReportTable g = fill({50, 50}, rows);
        GridExportResult r;
        // Just the failing export runs under the limit; the last export of this test needs to
        // write in full.
        withFileSizeLimit(2048, [&] { r = exportTable(g, target); });
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains(name));
        QCOMPARE(readFileBytes(target), old);
        QCOMPARE(filesIn(folder), QStringList{name});

        // A folder standing where the file should go.
        const QString blocked = QDir(folder).filePath("sub." + QFileInfo(name).suffix());
        QDir().mkpath(blocked);
        r = exportTable(g, blocked);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QVERIFY(QFileInfo(blocked).isDir());
        QCOMPARE(filesIn(folder), QStringList{name});

        // The same export without the limit replaces the file.
        r = exportTable(g, target);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(readFileBytes(target) != old);
    }

    // Loads an xlsx written by exportTable, then an xls written by BiffWriter, then two files that
    // have to be refused. All loads go into the same table, so the order counts: after each
    // refusal it must still hold what the xls gave it.
    void tableLoadsFromXlsxAndXls()
    {
        const ReportTable out =
            fill({60, 60, 60}, {{"帳戶編號", "日期", "支出"}, {"1101", "2024/01/05", "1,500.00"}, {"", "", ""}});
        const GridExportResult r = exportTable(out, path("cash.xlsx"), GridExportOptions{{}, -1, {}});
        QVERIFY2(r.ok, qPrintable(r.error));
        ReportTable in;
        QString error;
        QVERIFY2(loadTableFromWorkbook(r.path, in, &error), qPrintable(error));
        QCOMPARE(in.rowCount(), 2); // the used range: the empty last row is not part of it
        QCOMPARE(in.colCount(), 3);
        QCOMPARE(in.cell(2, 1), QStringLiteral("1,500.00"));
        QCOMPARE(in.cell(0, 0), QStringLiteral("帳戶編號"));

        BiffWriter w;
        const int s = w.addSheet("Sheet1");
        w.setRow(s, 0, {"日期", "備註", "帳號"});
        // BiffWriter takes the row before the column, ReportTable::cell the column before the row,
        // so this value is read back as cell(4, 1). It lies beyond the three captions and makes
        // the used range five columns wide.
        w.setNumber(s, 1, 4, 250);
        const QString xls = path("vouchers.xls");
        QVERIFY(w.save(xls));
        QVERIFY2(loadTableFromWorkbook(xls, in, &error), qPrintable(error));
        QCOMPARE(in.rowCount(), 2);
        QCOMPARE(in.colCount(), 5);
        QCOMPARE(in.cell(1, 0), QStringLiteral("備註"));
        QCOMPARE(in.cell(4, 1), QStringLiteral("250"));

        // A damaged file leaves the table as it was.
        const QString bad = path("bad.xls");
        // The cut file exists and begins like a good one, so the error has to come from reading
        // its content and not from opening it.
        QVERIFY(writeFileBytes(bad, readFileBytes(xls).left(700)));
        QVERIFY(!loadTableFromWorkbook(bad, in, &error));
        QVERIFY(error.contains(bad));
        QCOMPARE(in.rowCount(), 2);
        QCOMPARE(in.cell(1, 0), QStringLiteral("備註"));
        // So does a sheet with a stray cell at the far corner.
        Workbook far = Workbook::withOneSheet();
        // These are the last column and row of an xlsx sheet, counted from 0. One cell there
        // stretches the used range to 16384 * 1048576 cells, about 17 thousand million, so the
        // load has to give up instead of building such a table.
        far.sheets[0].setCell(16383, 1048575, WorkbookCell::fromText("x"));
        const QString farPath = path("far.xlsx");
        QVERIFY(far.save(farPath));
        QVERIFY(!loadTableFromWorkbook(farPath, in, &error));
        QVERIFY(error.contains(farPath));
        QCOMPARE(in.rowCount(), 2);
    }
};

// The class is declared in a .cpp, so the moc output has to be included below for its slots to be
// known.
QTEST_MAIN(GridExportTest)
#include "tst_GridExport.moc"
