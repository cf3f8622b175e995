// The built-in grid report page and the grid printer's title block, checked on the page document.

#include "output/GridReport.h"
#include "platform/PageRenderer.h"
#include "PageChecks.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each text tells where it comes from: row 0 holds the captions 欄0, 欄1 and so on, the other cells
// "row.column", so "1.2" is row 1, column 2. The tests use this to see which grid cell landed
// where. rows includes the caption row: 120 rows hold 119 rows of data.
ReportTable grid(QVector<int> widths, int rows, int lastTextCol = -1, int fixedRows = 1)
{
    ReportTable g(widths);
    g.setFixedRows(fixedRows);
    g.setLastTextCol(lastTextCol);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < widths.size(); ++c)
            row << (r == 0 ? QString("欄%1").arg(c) : QString("%1.%2").arg(r).arg(c));
        g.appendRow(row);
    }
    return g;
}

} // namespace

// GridReportLayout::build turns a grid into a page document, whose items the tests read in
// millimetres. pdfOfGridReport and footerAndCallerOrientation go one step further, writing a PDF
// and searching its text. titleBlockPositions draws GridPrinterTitles on a canvas of its own.
class GridReportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void orientation_data();
    void orientation();
    void alignmentAndBoldRows();
    void narrowColumns();
    void headersKeepTheirPlaces();
    void pagesRepeatFixedRows();
    void widerThanPaperContinues();
    void footerAndCallerOrientation();
    void pdfOfGridReport();
    void titleBlockPositions_data();
    void titleBlockPositions();
};

// The sum of the widths decides, and 700 px is the last portrait value: 300 + 200 + 200 stays
// upright, one pixel more turns the page. Layout A adds up to exactly 700, layout B to 1020.
void GridReportTest::orientation_data()
{
    QTest::addColumn<QVector<int>>("widths");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("700") << QVector<int>{300, 200, 200} << false;
    QTest::newRow("701") << QVector<int>{300, 200, 201} << true;
    QTest::newRow("layout A") << QVector<int>{80, 120, 300, 100, 100} << false;
    QTest::newRow("layout B") << QVector<int>{80, 40, 250, 80, 120, 250, 100, 100} << true;
}

void GridReportTest::orientation()
{
    QFETCH(QVector<int>, widths);
    QFETCH(bool, landscape);
    const PageDocument doc = GridReportLayout::build("公司", "傳票列表", "", grid(widths, 3));
    QCOMPARE(doc.setup().orientation == QPageLayout::Landscape, landscape);
    // The page is A4, whose long side becomes the width in landscape.
    QCOMPARE(doc.setup().pageWidthMm(), landscape ? 297.0 : 210.0);
    // The screens that turn their own preview page ask the same rule.
    QCOMPARE(GridReportLayout::orientationFor(widths) == QPageLayout::Landscape, landscape);
}

void GridReportTest::alignmentAndBoldRows()
{
    // lastTextCol 2: columns 3 and later right-aligned; -1: every column left.
    for (int last : {2, -1}) {
        const PageDocument doc = GridReportLayout::build("a", "b", "c", grid({80, 120, 200, 100, 100}, 4, last));
        const PageTable& t = firstTable(doc, 0);
        for (int c = 0; c < 5; ++c) {
            const bool right = last == 2 && c > 2;
            // Tests the one bit, as the same value also carries the vertical alignment checked on
            // the next line.
            QCOMPARE(bool(t.rows[1][c].align & Qt::AlignRight), right);
            QVERIFY(t.rows[1][c].align & Qt::AlignVCenter);
        }
        QVERIFY(t.framed);
        QCOMPARE(t.font.family(), QString("AR PL UMing TW"));
    }
    // One fixed row: row 0 bold, the others not; no fixed row: nothing bold.
    for (int fixed : {1, 0}) {
        const PageDocument doc = GridReportLayout::build("", "", "", grid({100, 100}, 3, -1, fixed));
        const PageTable& t = firstTable(doc, 0);
        QCOMPARE(t.rows[0][0].bold, fixed == 1);
        QVERIFY(!t.rows[1][0].bold && !t.rows[2][1].bold);
    }
    // A bold row of the table prints bold among the others.
    ReportTable marked = grid({100, 100}, 4);
    marked.setBold(2);
    const PageDocument doc = GridReportLayout::build("", "", "", marked);
    // Row 3 shows that the mark doesn't spread to the rows after it.
    QVERIFY(firstTable(doc, 0).rows[2][1].bold && !firstTable(doc, 0).rows[3][1].bold);
}

void GridReportTest::narrowColumns()
{
    // A column of 0 px takes no room; 2 px prints empty cells; 3 px prints its texts.
    const PageDocument doc = GridReportLayout::build("", "", "", grid({0, 2, 3, 100}, 3));
    const PageTable& t = firstTable(doc, 0);
    // The column of 0 px is gone, so the positions move by one: printed column 0 is grid column 1,
    // and the text "1.2" is found in printed column 1.
    QCOMPARE(t.colWidthsMm.size(), 3);
    QCOMPARE(t.colWidthsMm[0], PageUnits::pxToMm(2));
    QVERIFY(t.rows[1][0].text.isEmpty());
    QCOMPARE(t.rows[1][1].text, QString("1.2"));
    QCOMPARE(t.rows[1][2].text, QString("1.3"));
}

void GridReportTest::headersKeepTheirPlaces()
{
    const PageDocument doc = GridReportLayout::build("公司", "", "由 2024/01/01 至 2024/12/31", grid({100}, 2));
    const QVector<const PageItem*> texts = doc.page(0).itemsOf(PageItem::Text);
    // The empty second line still gives a text item, which is why the third line is texts[2].
    QCOMPARE(texts.size(), 3);
    const double top = GridReportLayout::marginMm;
    QCOMPARE(texts[0]->text, QString("公司"));
    QVERIFY(texts[0]->font.bold());
    QCOMPARE(texts[0]->font.family(), QString("Noto Sans CJK TC"));
    QCOMPARE(texts[0]->align, Qt::AlignCenter);
    // The width of the page, 210 mm, less a margin of 10 mm on each side.
    QCOMPARE(texts[0]->rectMm.width(), 190.0);
    // The third line stays at its own place although the second is empty.
    QCOMPARE(texts[2]->rectMm.top(), top + PageUnits::pxToMm(56.01577));
    // The title band has a constant height, so the empty second line doesn't pull the table up.
    QCOMPARE(firstTable(doc, 0).originMm.y(), top + PageUnits::pxToMm(GridReportLayout::titleBandHeight));
    QCOMPARE(firstTable(doc, 0).originMm.x(), 10.0);
}

void GridReportTest::pagesRepeatFixedRows()
{
    const int rows = 120;
    const PageDocument doc = GridReportLayout::build("公司", "報表", "", grid({100, 100}, rows, 0));
    QVERIFY(doc.pageCount() >= 3);
    // The lowest point a table may reach: the page height less the bottom margin and the footer
    // band. The band is kept free although this report asks for no footer.
    const double bottom = 297.0 - 10.0 - PageUnits::pxToMm(GridReportLayout::footerHeight);
    QStringList seen;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const PageTable& t = firstTable(doc, p);
        QCOMPARE(t.rows[0][0].text, QString("欄0"));
        QVERIFY(t.rows[0][0].bold);
        // The tolerance takes up the rounding that comes from adding row heights in floating
        // point.
        QVERIFY(t.originMm.y() + t.heightMm() <= bottom + 1e-9);
        if (p > 0) {
            // Without a title block the table starts right at the top margin.
            QCOMPARE(t.originMm.y(), 10.0);
            QVERIFY(doc.page(p).itemsOf(PageItem::Text).isEmpty()); // the title block is on page 1 only
        }
        // Starts at 1 to leave out the repeated caption row. The pages together must give 119
        // texts, from "1.0" to "119.0"; a row lost or printed twice at a page break would change
        // the count.
        for (int r = 1; r < t.rows.size(); ++r) seen << t.rows[r][0].text;
    }
    QCOMPARE(seen.size(), rows - 1);
    QCOMPARE(seen.first(), QString("1.0"));
    QCOMPARE(seen.last(), QString("%1.0").arg(rows - 1));
}

void GridReportTest::widerThanPaperContinues()
{
    // Columns whose figures alone pass the paper keep their widths; those past the right margin go down
    // further pages after all the rows of the columns before them, the fixed row heading each page.
    const PageDocument doc = GridReportLayout::build("公司", "", "", grid({300, 600, 600}, 120, 0));
    QCOMPARE(doc.setup().orientation, QPageLayout::Landscape);
    QVector<int> firstCol; // grid column index shown first on each page, by the caption text
    for (int p = 0; p < doc.pageCount(); ++p) {
        const PageTable& t = firstTable(doc, p);
        // 297 mm less two margins of 10. The first two columns fit together, about 238 mm at 96
        // pixels to the inch, but the third does not fit beside them.
        QVERIFY(t.widthMm() <= 277.0 + 1e-9);
        QCOMPARE(t.originMm.x(), 10.0);
        QVERIFY(t.rows[0][0].bold);
        // mid(1) drops the 欄 of the caption, so 欄2 gives 2.
        firstCol << t.rows[0][0].text.mid(1).toInt();
        for (double w : t.colWidthsMm) QVERIFY(w == PageUnits::pxToMm(300) || w == PageUnits::pxToMm(600));
    }
    // The first page that shows column 2, and so also the number of pages taken by the two columns
    // before it.
    const int half = int(firstCol.indexOf(2));
    QVERIFY(half >= 2 && doc.pageCount() - half >= 2);
    // Zeros followed by twos, with no mixing: the first two columns run through all their rows
    // before column 2 begins.
    QCOMPARE(firstCol, QVector<int>(half, 0) + QVector<int>(doc.pageCount() - half, 2));
    QCOMPARE(firstTable(doc, half).originMm.y(), 10.0);
    QCOMPARE(firstTable(doc, half).colWidthsMm.size(), 1);
    QCOMPARE(firstTable(doc, half).rows[1][0].text, QString("1.2"));
    QCOMPARE(firstTable(doc, half).rows[1][0].align & Qt::AlignRight, Qt::AlignRight);
    QCOMPARE(firstTable(doc, doc.pageCount() - 1).rows.last()[0].text, QString("119.2"));

    // A table naming its rows in its first column leads every page of the further columns with it.
    ReportTable named = grid({300, 600, 600}, 120, 0);
    named.setRowNameColumns(1);
    const PageDocument withNames = GridReportLayout::build("公司", "", "", named);
    // The repeated names take width but no height, and 300 + 600 px still fit the paper, so no
    // further page is needed.
    QCOMPARE(withNames.pageCount(), doc.pageCount());
    for (int p = half; p < withNames.pageCount(); ++p) {
        const PageTable& t = firstTable(withNames, p);
        QCOMPARE(t.colWidthsMm, (QVector<double>{PageUnits::pxToMm(300), PageUnits::pxToMm(600)}));
        QCOMPARE(t.rows[0][0].text, QString("欄0"));
        // The part before the dot is the grid row. It has to agree in both cells, as in "1.0" and
        // "1.2", or the name would stand beside a foreign row.
        for (const auto& row : t.rows.mid(1)) QCOMPARE(row[0].text.section('.', 0, 0), row[1].text.section('.', 0, 0));
    }
    QCOMPARE(firstTable(withNames, half).rows[1][1].text, QString("1.2"));
}

void GridReportTest::pdfOfGridReport()
{
    QTemporaryDir dir;
    ReportTable g = grid({60, 200, 100}, 70, 1);
    // setCell takes the column first, so both texts go into row 1: one in the last text column,
    // one in the amount column.
    g.setCell(1, 1, "應收帳款");
    g.setCell(2, 1, "12,345.67");
    const PageDocument doc = GridReportLayout::build("興業有限公司", "總帳報表", "", g);
    const QString path = dir.filePath("report.pdf");
    QVERIFY(PageRenderer::writePdf(doc, path));
    const QString text = pdfText(path);
    QVERIFY2(text.contains("興業有限公司"), qPrintable(text.left(400)));
    QVERIFY(text.contains("應收帳款"));
    QVERIFY(text.contains("12,345.67"));
    QCOMPARE(text.count("欄1"), doc.pageCount()); // caption row on every page
    // The extracted text has one form feed for each page, so this compares the pages of the PDF
    // itself with those of the document.
    QCOMPARE(text.count('\f'), doc.pageCount());
}

void GridReportTest::footerAndCallerOrientation()
{
    PageFooter footer;
    footer.visible = true;
    // The two placeholders must come out as the page count and the current page, counted from 1,
    // as the loop over the PDF text below checks.
    footer.text = "總 {NUMPAGES} 頁   第 {PAGE} 頁";
    footer.font = PageDocument::pixelFont("細明體", 13);
    // A narrow grid on a page the caller turned to landscape; the footer in the page footer band.
    const PageDocument doc =
        GridReportLayout::build("興業有限公司", "試算表", "", grid({100, 100}, 70, 0), true, footer);
    // The widths add up to 200 px, which is portrait by the grid's own rule, so landscape can come
    // from nothing but the true passed to build.
    QCOMPARE(doc.setup().orientation, QPageLayout::Landscape);
    QVERIFY(doc.pageCount() >= 2);
    QCOMPARE(doc.footerRectMm().bottom(), 210.0 - 10.0);
    QCOMPARE(doc.footerRectMm().height(), PageUnits::pxToMm(GridReportLayout::footerHeight));
    QTemporaryDir dir;
    const QString path = dir.filePath("footer.pdf");
    QVERIFY(PageRenderer::writePdf(doc, path));
    // simplified() turns each run of white space into one space, so the three spaces in the footer
    // text match the single one searched for.
    const QString text = pdfText(path).simplified();
    for (int p = 1; p <= doc.pageCount(); ++p)
        QVERIFY2(text.contains(QString("總 %1 頁 第 %2 頁").arg(doc.pageCount()).arg(p)), qPrintable(text.right(300)));
    // Hidden: no page numbers printed.
    QVERIFY(PageRenderer::writePdf(GridReportLayout::build("a", "b", "", grid({100}, 3)), path));
    // No header or cell of this small report contains 頁, so finding it would mean that a footer
    // was printed.
    QVERIFY(!pdfText(path).contains("頁"));
}

// rule is the height in pixels of the upper of the two lines under the titles. A subtitle moves it
// from 80 to 100 and a second one below that to 120. A second subtitle alone leaves it at 80, and
// a subtitle of spaces counts as none.
void GridReportTest::titleBlockPositions_data()
{
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("subtitle2");
    QTest::addColumn<int>("texts");
    QTest::addColumn<double>("rule");
    QTest::newRow("all three") << "應付帳"
                               << "第三行" << 3 << 120.0;
    QTest::newRow("subtitle only") << "應付帳"
                                   << "" << 2 << 100.0;
    QTest::newRow("title only") << ""
                                << "" << 1 << 80.0;
    QTest::newRow("blank subtitle") << "   "
                                    << "" << 1 << 80.0;
    QTest::newRow("subtitle2 only") << ""
                                    << "第三行" << 2 << 80.0;
}

void GridReportTest::titleBlockPositions()
{
    QFETCH(QString, subtitle);
    QFETCH(QString, subtitle2);
    QFETCH(int, texts);
    QFETCH(double, rule);
    PageCanvas canvas;
    // Sets the unit beforehand, so that the check after the call can tell whether draw puts it
    // back.
    canvas.setUnit(PageUnit::Millimetres);
    GridPrinterTitles::draw(canvas, "新細明體", "示範公司", subtitle, subtitle2);
    QCOMPARE(canvas.unit(), PageUnit::Millimetres); // left as it was
    const Page& page = canvas.document().page(0);
    const QVector<const PageItem*> t = page.itemsOf(PageItem::Text);
    QCOMPARE(t.size(), texts);
    QCOMPARE(t[0]->rectMm.top(), PageUnits::pxToMm(50));
    QCOMPARE(t[0]->align & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(t[0]->rectMm.width(), 210.0);
    QCOMPARE(t[0]->font.pointSizeF(), 18.0);
    // Each line has a fixed place, 75 px for the subtitle and 100 for the second one. Without a
    // subtitle, t[1] is the second one, and it doesn't move up.
    if (texts > 1) QCOMPARE(t[1]->rectMm.top(), PageUnits::pxToMm(subtitle.trimmed().isEmpty() ? 100 : 75));
    const QVector<const PageItem*> lines = page.itemsOf(PageItem::Line);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0]->lineMm.y1(), PageUnits::pxToMm(rule));
    QCOMPARE(lines[1]->lineMm.y1(), PageUnits::pxToMm(rule + 5));
    QCOMPARE(lines[0]->lineMm.x1(), PageUnits::pxToMm(50));
    // The line ends as far from the right edge as it starts from the left, 50 px. Its end is the
    // result of a subtraction, hence the tolerance.
    QVERIFY(qAbs(lines[0]->lineMm.x2() - (210.0 - PageUnits::pxToMm(50))) < 1e-9);
}

QTEST_MAIN(GridReportTest)
#include "tst_GridReport.moc"
