// The page document, its canvas and grid printing, the renderer's PDFs and the printer service.

#include "platform/PageCanvas.h"
#include "platform/PageDocument.h"
#include "platform/PageRenderer.h"
#include "platform/Printers.h"
#include "platform/StringGrid.h"
#include "PageChecks.h"
#include "PrivateSpooler.h"

#include <QHeaderView>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString pageSizeLine(const QString& path)
{
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    return QRegularExpression("Page size:\\s+([^\\n]*)").match(out).captured(1);
}

// A table of `rows` rows (one fixed caption row), five columns, row height 24 px.
ReportTable sampleGrid(int rows, QVector<int> widths = {1, 80, 120, 100, 100}, int lastTextCol = -1)
{
    ReportTable g(widths);
    g.setFixedRows(1);
    g.setDefaultRowHeight(24);
    g.setFont("新細明體", 13);
    g.setLastTextCol(lastTextCol);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < widths.size(); ++c)
            row << (r == 0 ? QString("標題%1").arg(c) : QString("r%1c%2").arg(r).arg(c));
        g.appendRow(row);
    }
    return g;
}

QVector<const PageTable*> tablesOf(const PageDocument& doc, int page)
{
    QVector<const PageTable*> out;
    for (const PageItem* it : doc.page(page).itemsOf(PageItem::Table)) out.append(&it->table);
    return out;
}

} // namespace

class PagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pdfCarriesChineseTextAndPages();
    void pdfPageRangeAndOrientation();
    void pdfTextReadsBackWhole_data();
    void pdfTextReadsBackWhole();
    void pdfFailureKeepsOldFile();
    void picturesEmptySkippedLargeFitted();
    void printTableAlignmentAndHiddenColumn();
    void printTableBreaksPagesRepeatingFixedRows();
    void printTableRepeatsGroupHeadings();
    void printTableFooterAndColumnsPastTheMargin();
    void printTableRepeatsRowNames_data();
    void printTableRepeatsRowNames();
    void printTableWrapsLongNames_data();
    void printTableWrapsLongNames();
    void canvasLaysOutAgainOnNewPaper();
    void canvasUnitsAndSections();
    void pageRanges_data();
    void pageRanges();
    void recordingPrinterPrintsRange();
    void systemPrintersTakeOnlyWhatTheSpoolerTook();
    void paperSizes();
    void tableOfStringGrid();
    void tableCellsColumnsAndAlignment();
};

void PagesTest::pdfCarriesChineseTextAndPages()
{
    QTemporaryDir dir;
    PageDocument doc;
    doc.addTextAt({20, 20}, "傳票列表 第一頁", PageDocument::pixelFont("細明體", 16));
    doc.addPage();
    doc.addTextAt({20, 20}, "總帳報表 Page2", PageDocument::pixelFont("微軟正黑體", 16, true));
    PageTable t;
    t.originMm = {20, 40};
    t.colWidthsMm = {30, 30};
    t.rowHeightsMm = {8};
    t.rows = {{PageTableCell{"帳戶編號", true}, PageTableCell{"1,234.50", false, Qt::AlignRight | Qt::AlignVCenter}}};
    t.font = PageDocument::pixelFont("新細明體", 13);
    t.framed = true;
    doc.addTable(t);
    const QString path = dir.filePath("out.pdf");
    QString error;
    QVERIFY2(PageRenderer::writePdf(doc, path, &error), qPrintable(error));
    QCOMPARE(pdfPages(path), 2);
    const QString text = pdfText(path);
    QVERIFY2(text.contains("傳票列表"), qPrintable(text));
    QVERIFY(text.contains("總帳報表"));
    QVERIFY(text.contains("帳戶編號"));
    QVERIFY(text.contains("1,234.50"));
    QVERIFY(text.indexOf("傳票列表") < text.indexOf("總帳報表"));
}

void PagesTest::pdfPageRangeAndOrientation()
{
    QTemporaryDir dir;
    PageSetup s;
    s.orientation = QPageLayout::Landscape;
    PageDocument doc(s);
    for (int i = 1; i <= 3; ++i) {
        doc.addPage();
        doc.addTextAt({20, 20}, QString("頁%1").arg(i), PageDocument::pixelFont("細明體", 16));
    }
    const QString path = dir.filePath("range.pdf");
    QVERIFY(PageRenderer::writePdf(doc, path, nullptr, 2, 2));
    QCOMPARE(pdfPages(path), 1);
    const QString text = pdfText(path);
    QVERIFY(text.contains("頁2"));
    QVERIFY(!text.contains("頁1") && !text.contains("頁3"));
    // A4 lying on its side: 842 x 595 points.
    QVERIFY2(pageSizeLine(path).startsWith("841.") || pageSizeLine(path).startsWith("842"),
             qPrintable(pageSizeLine(path)));
    QVERIFY(!PageRenderer::writePdf(doc, path, nullptr, 4, 4));
    QVERIFY(!PageRenderer::writePdf(PageDocument(), dir.filePath("empty.pdf")));
    QVERIFY(!QFile::exists(dir.filePath("empty.pdf")));
}

void PagesTest::pdfTextReadsBackWhole_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    for (const char* family : {"微軟正黑體", "新細明體", "MS Sans Serif"})
        for (const bool bold : {false, true})
            QTest::addRow("%s%s", family, bold ? " bold" : "") << QString::fromUtf8(family) << bold;
}

// Latin letters followed by digits, ligature pairs and Chinese, as a text item and as table cells:
// every character reads back from the text layer under any locale, and the text measured for the
// paper is as wide as the text drawn (nothing clipped at a box measured to fit).
void PagesTest::pdfTextReadsBackWhole()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    const QStringList texts = {"Loc37", "Trial Balance 2024/03/01", "Office 365 fi ffl", "興業有限公司 Loc37",
                               "A1 B2 C3"};
    PageDocument doc;
    doc.addPage();
    double y = 20;
    for (const QString& t : texts) {
        doc.addTextAt({20, y}, t, PageDocument::pixelFont(family, 19, bold));
        y += 12;
    }
    PageTable table;
    table.originMm = {20, y};
    table.colWidthsMm = {60, 60};
    table.rowHeightsMm = {8, 8};
    table.rows = {{PageTableCell{"Loc37", bold}, PageTableCell{"Fee 2024", bold}},
                  {PageTableCell{"No. 12 fi", bold}, PageTableCell{"7,654.32"}}};
    table.font = PageDocument::pixelFont(family, 13);
    doc.addTable(table);
    QTemporaryDir dir;
    const QString path = dir.filePath("whole.pdf");
    QVERIFY(PageRenderer::writePdf(doc, path));
    const QString text = pdfText(path);
    for (const QString& t : texts) QVERIFY2(text.contains(t), qPrintable(text));
    QCOMPARE(charactersNotReadBack(doc, path), QString());

    // The PDF's words are as wide as the paper's measure says (within a hair).
    const PdfWords words = pdfWords(path);
    const PdfWord loc = words.find("Loc37");
    QVERIFY(!loc.text.isEmpty());
    const double measured = PageDocument::textWidthMm("Loc37", PageDocument::pixelFont(family, 19, bold));
    QVERIFY2(qAbs(loc.box.width() * 25.4 / 72 - measured) < 0.3,
             qPrintable(QStringLiteral("%1 pt, measured %2 mm").arg(loc.box.width()).arg(measured)));
}

void PagesTest::pdfFailureKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.pdf");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    PageDocument doc;
    doc.addTextAt({10, 10}, "x", QFont());
    QString error;
    QVERIFY(!PageRenderer::writePdf(doc, path, &error, 3, 3));
    QVERIFY(!error.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old"));
    // A folder that does not exist: an error naming the file, no crash.
    QVERIFY(!PageRenderer::writePdf(doc, dir.filePath("no/such/folder/x.pdf"), &error));
    QCOMPARE(error, QString("無法寫入檔案 %1: 資料夾不存在").arg(dir.filePath("no/such/folder/x.pdf")));

    // Stopped at the second of four pages: told each page as painted, no error, the old file as it
    // was, a new one not made, no temporary left.
    for (int i = 2; i <= 4; ++i) {
        doc.addPage();
        doc.addTextAt({10, 10}, QString::number(i), QFont());
    }
    QList<QPair<int, int>> told;
    const auto stopAtTwo = [&](int done, int count) {
        told << qMakePair(done, count);
        return done < 2;
    };
    error = "x";
    QVERIFY(!PageRenderer::writePdf(doc, path, &error, 1, 0, stopAtTwo));
    QVERIFY(error.isEmpty());
    QCOMPARE(told, (QList<QPair<int, int>>{{1, 4}, {2, 4}}));
    QVERIFY(!PageRenderer::writePdf(doc, dir.filePath("new.pdf"), &error, 1, 0, stopAtTwo));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.pdf"});
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));
    // Not stopped: every page, then the file.
    told.clear();
    QVERIFY(PageRenderer::writePdf(doc, dir.filePath("new.pdf"), &error, 1, 0, [&](int done, int count) {
        told << qMakePair(done, count);
        return true;
    }));
    QCOMPARE(told.size(), 4);
    QCOMPARE(pdfPages(dir.filePath("new.pdf")), 4);
}

void PagesTest::picturesEmptySkippedLargeFitted()
{
    PageDocument doc; // A4 portrait
    QVERIFY(!doc.addImage({10, 10, 50, 50}, QImage()));
    QCOMPARE(doc.pageCount(), 0);
    QImage big(4000, 2000, QImage::Format_RGB32);
    big.fill(Qt::red);
    QVERIFY(doc.addImage({5, 5, 1000, 500}, big));
    const PageItem* img = doc.page(0).itemsOf(PageItem::Image).value(0);
    QVERIFY(img);
    QCOMPARE(img->rectMm.topLeft(), QPointF(5, 5));
    QVERIFY(img->rectMm.right() <= 210.0 + 1e-9);
    QVERIFY(img->rectMm.bottom() <= 297.0 + 1e-9);
    QVERIFY(qAbs(img->rectMm.width() / img->rectMm.height() - 2.0) < 1e-9);
    // The canvas measures at 96 per inch with a scale factor; empty pictures draw nothing there too.
    PageCanvas canvas;
    QVERIFY(!canvas.draw(5, 5, QImage(), 1.0));
    QImage small(96, 48, QImage::Format_RGB32);
    small.fill(Qt::blue);
    QVERIFY(canvas.draw(5, 5, small, 2.0));
    const PageItem* s = canvas.document().page(0).itemsOf(PageItem::Image).value(0);
    QVERIFY(qAbs(s->rectMm.width() - 50.8) < 1e-6);
    // Rendering a page with a picture paints it.
    const QImage page = PageRenderer::renderPage(canvas.document(), 0, 50);
    QCOMPARE(page.pixelColor(int(20 / 25.4 * 50), int(10 / 25.4 * 50)), QColor(Qt::blue));

    // A recorded drawing of 200 x 100 pixels fills a square box across, centred, and its text lands
    // on paper where it stood in the drawing, at the drawing's scale, whatever the paper's resolution.
    QVERIFY(!doc.addPicture({10, 10, 100, 100}, QPicture()));
    QPicture drawing;
    {
        QPainter p(&drawing);
        p.fillRect(QRect(0, 0, 200, 100), Qt::green);
        p.setFont(PageDocument::pixelFont(QStringLiteral("細明體"), 20));
        p.drawText(QRectF(100, 40, 100, 30), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("1,399,140.00"));
    }
    PageDocument drawn;
    QVERIFY(drawn.addPicture({10, 10, 100, 100}, drawing));
    QCOMPARE(drawn.page(0).itemsOf(PageItem::Picture).value(0)->rectMm, QRectF(10, 35, 100, 50));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("drawing.pdf"));
    QVERIFY(PageRenderer::writePdf(drawn, pdf));
    const PdfWord word = pdfWords(pdf).find(QStringLiteral("1,399,140.00"));
    const double ptPerMm = 72 / 25.4;
    QVERIFY2(qAbs(word.box.left() - 60 * ptPerMm) < 2 && qAbs(word.box.top() - 55 * ptPerMm) < 3,
             qPrintable(QStringLiteral("%1, %2").arg(word.box.left()).arg(word.box.top())));
    QVERIFY2(word.box.height() > 8 * ptPerMm && word.box.height() < 13 * ptPerMm, // 20 pixels at half a mm each
             qPrintable(QString::number(word.box.height())));
}

void PagesTest::printTableAlignmentAndHiddenColumn()
{
    struct Case {
        int lastTextCol;
        QVector<Qt::Alignment> aligns;
    };
    const Qt::Alignment L = Qt::AlignLeft | Qt::AlignTop, R = Qt::AlignRight | Qt::AlignVCenter;
    const QList<Case> cases = {{-1, {L, L, L, L, L}}, {2, {L, L, L, R, R}}, {0, {L, R, R, R, R}}};
    for (const Case& k : cases) {
        PageCanvas canvas;
        canvas.setUnit(PageUnit::Pixels);
        canvas.printTable(60, 280, sampleGrid(4, {1, 80, 120, 100, 100}, k.lastTextCol), {});
        const QVector<const PageTable*> t = tablesOf(canvas.document(), 0);
        QCOMPARE(t.size(), 1);
        QCOMPARE(t[0]->originMm, QPointF(PageUnits::pxToMm(60), PageUnits::pxToMm(280)));
        QCOMPARE(t[0]->colWidthsMm[0], 0.0); // 1 px identity column: not printed
        QCOMPARE(t[0]->colWidthsMm[1], PageUnits::pxToMm(80));
        QVERIFY(t[0]->rows[1][0].text.isEmpty());
        QCOMPARE(t[0]->rows[1][1].text, QString("r1c1"));
        QVERIFY(!t[0]->framed);
        QVERIFY(!t[0]->rows[0][1].bold); // the table's own font for every row
        QCOMPARE(t[0]->font.family(), QString("AR PL UMing TW"));
        for (int c = 0; c < 5; ++c) QCOMPARE(t[0]->rows[2][c].align, k.aligns[c]);
    }
    // Column 0 of 5 px stays.
    PageCanvas canvas;
    canvas.printTable(10, 10, sampleGrid(2, {5, 80, 80}), {});
    QCOMPARE(tablesOf(canvas.document(), 0)[0]->rows[1][0].text, QString("r1c0"));
    // The table's bold rows print bold; a cell's own alignment wins over its column's kind.
    ReportTable marked = sampleGrid(3, {1, 80, 80}, 1);
    marked.setBold(2);
    marked.setCellAlignment(2, 1, Qt::AlignHCenter);
    PageCanvas bold;
    bold.printTable(10, 10, marked, {});
    const PageTable* b = tablesOf(bold.document(), 0)[0];
    QVERIFY(b->rows[2][1].bold && !b->rows[1][1].bold);
    QCOMPARE(b->rows[1][2].align, Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(b->rows[2][2].align, Qt::AlignRight | Qt::AlignVCenter);
}

void PagesTest::printTableBreaksPagesRepeatingFixedRows()
{
    PageCanvas canvas; // A4 portrait, 297 mm
    canvas.setUnit(PageUnit::Pixels);
    const ReportTable g = sampleGrid(101);
    const double end = canvas.printTable(60, 280, g, {});
    const PageDocument& doc = canvas.document();
    QVERIFY(doc.pageCount() >= 3);
    int dataRows = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QVector<const PageTable*> t = tablesOf(doc, p);
        QCOMPARE(t.size(), 1);
        // Rows stop 5 mm above the bottom edge.
        QVERIFY(t[0]->originMm.y() + t[0]->heightMm() <= 297.0 - 5.0 + 1e-9);
        QCOMPARE(t[0]->rows[0][1].text, QString("標題1")); // caption row heads every page
        if (p > 0) QCOMPARE(t[0]->originMm.y(), 15.0);     // continued 15 mm below the top
        dataRows += t[0]->rows.size() - 1;
        // A page ends only when the next row would not fit.
        if (p + 1 < doc.pageCount())
            QVERIFY(t[0]->originMm.y() + t[0]->heightMm() + PageUnits::pxToMm(24) > 297.0 - 5.0);
    }
    QCOMPARE(dataRows, 100);
    const PageTable* last = tablesOf(doc, doc.pageCount() - 1)[0];
    QCOMPARE(last->rows.last()[1].text, QString("r100c1"));
    QVERIFY(qAbs(PageUnits::pxToMm(end) - (last->originMm.y() + last->heightMm())) < 1e-6);
    // A row taller than a page still moves on.
    ReportTable tall = sampleGrid(3);
    tall.setRowHeight(1, 2000);
    tall.setRowHeight(2, 2000);
    PageCanvas c2;
    c2.printTable(0, 0, tall, {});
    QCOMPARE(c2.pageCount(), 3);
    QCOMPARE(tablesOf(c2.document(), 2)[0]->rows.size(), 2); // caption row and row 2
}

// Rows in groups led by a heading row (an account's heading over its lines): a page that starts inside a
// group, below its heading, is headed by the caption row and then that heading; every row is printed once
// besides, in order; a page that starts at a heading, or outside any group, repeats nothing.
void PagesTest::printTableRepeatsGroupHeadings()
{
    ReportTable g = sampleGrid(101);
    g.addRowGroup(1, 30);
    g.addRowGroup(31, 95); // rows 96 to 100 in no group
    QCOMPARE(g.groupHeadOf(31), 31);
    QCOMPARE(g.groupHeadOf(95), 31);
    QCOMPARE(g.groupHeadOf(96), -1);
    PageCanvas canvas;
    canvas.setUnit(PageUnit::Pixels);
    canvas.printTable(60, 280, g, {});
    const PageDocument& doc = canvas.document();
    QVERIFY(doc.pageCount() >= 3);
    int next = 1; // the next row to print
    int repeated = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const PageTable* t = tablesOf(doc, p)[0];
        QCOMPARE(t->rows[0][1].text, QString("標題1"));
        int at = 1;
        const int head = g.groupHeadOf(next);
        if (p > 0 && head >= 0 && head < next) {
            QCOMPARE(t->rows[at++][1].text, QString("r%1c1").arg(head));
            ++repeated;
        }
        for (; at < t->rows.size(); ++at) QCOMPARE(t->rows[at][1].text, QString("r%1c1").arg(next++));
    }
    QCOMPARE(next, 101);
    QVERIFY(repeated >= 1);
}

void PagesTest::printTableFooterAndColumnsPastTheMargin()
{
    PageCanvas canvas; // A4 portrait, margins 10 mm
    canvas.setUnit(PageUnit::Pixels);
    PageFooter footer;
    footer.text = "第 {PAGE} 頁 / {NUMPAGES}";
    footer.heightMm = 8;
    canvas.setFooter(footer);
    canvas.printTable(60, 280, sampleGrid(101), {});
    const int plain = canvas.pageCount();
    // Making the footer visible lays the rows out again, stopping above the footer.
    canvas.setFooterVisible(true);
    QVERIFY(canvas.pageCount() >= plain);
    const PageDocument& doc = canvas.document();
    for (int p = 0; p < doc.pageCount(); ++p) {
        const PageTable* t = tablesOf(doc, p)[0];
        QVERIFY(t->originMm.y() + t->heightMm() <= 297.0 - 5.0 - 8.0 + 1e-9);
    }
    QCOMPARE(doc.footerRectMm(), QRectF(10, 297.0 - 10 - 8, 190, 8));
    QCOMPARE(doc.footer().textFor(2, 5, QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7))), QString("第 2 頁 / 5"));
    PageFooter dated = footer;
    dated.text = "{DATE} {TIME}";
    QCOMPARE(dated.textFor(1, 1, QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7))), QString("2024/03/01 09:05:07"));

    // Columns keep their widths: those past the right margin continue on further pages, after
    // every row of the columns before them, headed by the fixed row again.
    PageCanvas wide;
    wide.setUnit(PageUnit::Pixels);
    wide.printTable(60, 280, sampleGrid(3, {1, 300, 300, 300}), {});
    QCOMPARE(wide.pageCount(), 2);
    const PageTable* first = tablesOf(wide.document(), 0)[0];
    const PageTable* second = tablesOf(wide.document(), 1)[0];
    QCOMPARE(first->colWidthsMm.size(), 3);
    QCOMPARE(first->colWidthsMm[1], PageUnits::pxToMm(300));
    QVERIFY(first->originMm.x() + first->widthMm() <= 200.0);
    QCOMPARE(second->originMm, QPointF(PageUnits::pxToMm(60), 15.0));
    QCOMPARE(second->colWidthsMm.size(), 1);
    QCOMPARE(second->rows[0][0].text, QString("標題3"));
    QCOMPARE(second->rows[2][0].text, QString("r2c3"));
}

void PagesTest::printTableRepeatsRowNames_data()
{
    QTest::addColumn<QVector<int>>("widths");
    QTest::addColumn<int>("lastText");             // the columns after it are figures
    QTest::addColumn<int>("names");                // the table's row-name columns
    QTest::addColumn<QList<QList<int>>>("strips"); // the table's columns on each page, left to right
    // A hidden identity, a code and a name, then twelve figures: every page leads with the code and
    // the name (the identity prints nowhere), each figure printed once.
    QVector<int> twelve{1, 80, 200};
    for (int i = 0; i < 12; ++i) twelve << 100;
    QTest::newRow("code and name on every page") << twelve << 2 << 3
                                                 << QList<QList<int>>{
                                                        {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 7, 8, 9, 10}, {0, 1, 2, 11, 12, 13, 14}};
    QTest::newRow("none named: the columns as they come")
        << twelve << 2 << 0 << QList<QList<int>>{{0, 1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {13, 14}};
    // Names that leave no room for a figure beside them are not repeated.
    QTest::newRow("names too wide") << QVector<int>{1, 650, 400, 400} << 1 << 2
                                    << QList<QList<int>>{{0, 1}, {2}, {3}};
    // A name column wider than the figures leave gives up width (its texts wrap): the figures stay on the page.
    QTest::newRow("a wide name beside figures that fit")
        << QVector<int>{1, 80, 650, 100, 100} << 2 << 3 << QList<QList<int>>{{0, 1, 2, 3, 4}};
    // A page takes at least one figure beside the names, however wide.
    QTest::newRow("a figure wider than the room")
        << QVector<int>{1, 80, 200, 300, 700} << 2 << 3 << QList<QList<int>>{{0, 1, 2, 3}, {4}};
}

void PagesTest::printTableRepeatsRowNames()
{
    QFETCH(QVector<int>, widths);
    QFETCH(int, lastText);
    QFETCH(int, names);
    QFETCH(QList<QList<int>>, strips);
    ReportTable table = sampleGrid(70, widths, lastText); // more rows than a page holds
    table.setRowNameColumns(names);
    PageCanvas canvas; // A4 portrait: 184 mm (696 px) from x 60 px to the right margin
    canvas.setUnit(PageUnit::Pixels);
    canvas.printTable(60, 280, table, {});
    // Every page of a strip holds the strip's columns, headed by the titles, each row's cells its own.
    QList<QList<int>> printed;
    QStringList wrong;
    for (int p = 0; p < canvas.pageCount(); ++p) {
        const PageTable* t = tablesOf(canvas.document(), p)[0];
        QList<int> cols;
        for (const PageTableCell& title : t->rows[0]) cols << title.text.mid(2).toInt();
        if (printed.isEmpty() || printed.last() != cols) printed << cols;
        for (int r = 1; r < t->rows.size(); ++r) {
            QString row; // "r<n>c" of the row, from its first printed cell
            for (const PageTableCell& cell : t->rows[r])
                if (row.isEmpty() && !cell.text.isEmpty()) row = cell.text.left(cell.text.indexOf('c') + 1);
            for (int c = 0; c < cols.size(); ++c)
                if (t->rows[r][c].text != (cols[c] == 0 ? QString() : row + QString::number(cols[c])))
                    wrong << QStringLiteral("page %1 row %2: %3").arg(p + 1).arg(r).arg(t->rows[r][c].text);
        }
    }
    QCOMPARE(printed, strips);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
}

void PagesTest::printTableWrapsLongNames_data()
{
    QTest::addColumn<int>("length");    // of the long account name
    QTest::addColumn<int>("nameWidth"); // of the name column, pixels
    QTest::newRow("40 characters") << 40 << 330;
    // A name column wider than the figures leave (a name column dragged wide) gives up width.
    QTest::newRow("40 characters, the name column wider than the paper") << 40 << 900;
    // The longest name the account dialog takes goes on over pages, bounded by the row's own lines.
    QTest::newRow("32,767 characters") << 32767 << 330;
}

// An indented account tree with one long name, printed by the grid printer: the name wraps onto
// further lines at the table's size, each line within its column and led by the name's indentation,
// its figure beside its first line, and the figures stay on the page beside the names.
void PagesTest::printTableWrapsLongNames()
{
    QFETCH(int, length);
    QFETCH(int, nameWidth);
    const QString forty = QStringLiteral("香港上海滙豐銀行有限公司九龍灣宏照道分行港元往來儲蓄戶口第一號備用帳戶甲乙丙丁戊");
    QString name;
    while (name.size() < length) name += forty;
    name.truncate(length);
    const QString indent(8, ' ');
    ReportTable table({nameWidth, 120, 120, 120});
    table.setLastTextCol(0);
    table.setRowNameColumns(1);
    table.setFont("新細明體", 13);
    table.appendRow({"帳戶", "甲", "乙", "丙"});
    table.appendRow({"     1220 銀行", "", "", ""});
    table.appendRow({indent + "1221 " + name, "1,234.50", "", ""});
    table.appendRow({indent + "1222 銀行支票", "0", "", ""});
    table.appendRow({"資產總額", "", "", "6,465.25"});
    table.setFixedRows(1);
    PageCanvas canvas; // A4 portrait: the columns from x 40 px to the right margin, 716 px
    canvas.setUnit(PageUnit::Pixels);
    canvas.printTable(40, 100, table, {});
    const PageDocument& doc = canvas.document();

    // The name column's lines in print order, each with its table and row, past the caption rows.
    struct Line {
        QString text;
        const PageTable* table;
        int row;
        bool shrinks;
    };
    QList<Line> lines;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const PageTable* t : tablesOf(doc, p)) {
            QCOMPARE(t->colWidthsMm.size(), 4); // every figure beside the names on every page
            QVERIFY(t->originMm.x() + t->widthMm() <= 200.0 + 1e-6);
            QVERIFY(t->originMm.y() + t->heightMm() <= 297.0 - 5.0 + 1e-6);
            QCOMPARE(t->rows[0][0].text, QString("帳戶"));
            for (int r = 1; r < t->rows.size(); ++r)
                for (const QString& text : t->rows[r][0].text.split('\n'))
                    lines << Line{text, t, r, t->rows[r][0].shrinkToFit};
        }
    }
    const auto first = std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.text.contains("1221"); });
    const auto next = std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.text.contains("1222"); });
    QVERIFY(first != lines.end() && next != lines.end() && first < next);
    QVERIFY2(next - first > 1, "the long name is on one line");
    QCOMPARE(first->table->rows[first->row][1].text, QString("1,234.50"));
    QString whole;
    for (auto l = first; l != next; ++l) {
        QVERIFY2(l->text.startsWith(indent) && !l->text.at(indent.size()).isSpace(), qPrintable(l->text));
        QVERIFY(!l->shrinks); // drawn at the table's size
        const double room = l->table->colWidthsMm[0] - 2 * l->table->paddingMm;
        QVERIFY2(PageDocument::textWidthMm(l->text, l->table->font) <= room, qPrintable(l->text));
        whole += l->text.mid(indent.size());
    }
    QCOMPARE(whole, "1221 " + name);
    QTemporaryDir dir;
    const QString path = dir.filePath("names.pdf");
    QVERIFY(PageRenderer::writePdf(doc, path));
    if (length > 100) {
        // The name goes on over pages, every character of it on paper.
        QVERIFY(doc.pageCount() > 5);
        QCOMPARE(pdfPages(path), doc.pageCount());
        QCOMPARE(charactersNotReadBack(doc, path), QString());
        return;
    }

    // On paper: the name's lines as large as its siblings' and where they start, within the column.
    const PdfWords words = pdfWords(path);
    const PdfWord sibling = words.find("1222"), siblingName = words.find("銀行支票"), code = words.find("1221");
    QVERIFY(!sibling.box.isEmpty() && !code.box.isEmpty());
    QCOMPARE(qRound(code.box.left()), qRound(sibling.box.left()));
    const double columnRight = (PageUnits::pxToMm(40) + first->table->colWidthsMm[0]) * 72.0 / 25.4;
    QString printed; // the words between the long name's first line and its sibling's, in the name column
    for (const PdfWord& w : words.words) {
        if (w.box.top() < code.box.top() - 0.5 || w.box.top() >= sibling.box.top() || w.box.left() > columnRight)
            continue;
        printed += w.text;
        QVERIFY2(w.box.right() <= columnRight, qPrintable(w.text));
        if (w.text == "1221") continue;
        QVERIFY2(qAbs(w.box.height() - siblingName.box.height()) < 0.2, qPrintable(w.text));
        if (w.box.top() > code.box.bottom()) QCOMPARE(qRound(w.box.left()), qRound(sibling.box.left()));
    }
    QCOMPARE(printed, "1221" + name);
}

void PagesTest::canvasLaysOutAgainOnNewPaper()
{
    PageCanvas canvas;
    canvas.setUnit(PageUnit::Pixels);
    canvas.textOutCentre(50, "公司");
    canvas.line(50, 80, canvas.pageWidth() - 50, 80);
    canvas.printTable(60, 280, sampleGrid(60), {});
    const int portraitPages = canvas.pageCount();
    QCOMPARE(canvas.document().page(0).itemsOf(PageItem::Text)[0]->rectMm.width(), 210.0);
    canvas.setOrientation(QPageLayout::Landscape);
    QCOMPARE(canvas.document().page(0).itemsOf(PageItem::Text)[0]->rectMm.width(), 297.0);
    QVERIFY(canvas.pageCount() > portraitPages); // shorter pages
    QCOMPARE(canvas.unit(), PageUnit::Pixels);
    // Custom paper.
    PageSetup s = canvas.setup();
    s.paperMm = {100, 150};
    s.orientation = QPageLayout::Portrait;
    canvas.setSetup(s);
    QCOMPARE(canvas.document().page(0).itemsOf(PageItem::Text)[0]->rectMm.width(), 100.0);
    // A canvas that keeps no calls keeps its items where they are on new paper, and draws on.
    canvas.setKeepsCalls(false);
    const int pages = canvas.pageCount();
    canvas.setOrientation(QPageLayout::Landscape);
    QCOMPARE(canvas.document().page(0).itemsOf(PageItem::Text)[0]->rectMm.width(), 100.0);
    QCOMPARE(canvas.pageCount(), pages);
    canvas.newPage();
    canvas.textOut(10, 10, "後");
    QCOMPARE(canvas.pageCount(), pages + 1);
    QCOMPARE(canvas.document().setup().orientation, QPageLayout::Landscape);
}

void PagesTest::canvasUnitsAndSections()
{
    PageCanvas canvas;
    QVERIFY(canvas.isEmpty());
    canvas.newSection(); // nothing yet: stays on the first page
    canvas.textOut(10, 20, "一");
    QCOMPARE(canvas.pageCount(), 1);
    canvas.newSection();
    canvas.setUnit(PageUnit::Pixels);
    canvas.textOut(96, 96, "二");
    QCOMPARE(canvas.pageCount(), 2);
    const PageItem* t = canvas.document().page(1).itemsOf(PageItem::Text)[0];
    QCOMPARE(t->rectMm.topLeft(), QPointF(25.4, 25.4));
    QCOMPARE(canvas.pageWidth(), 210.0 / 25.4 * 96);
    // Measuring: wider text is wider, and the sizes follow the font size.
    QFont f = PageDocument::pixelFont("細明體", 16);
    canvas.setFont(f);
    const double w1 = canvas.textWidth("傳票");
    QVERIFY(w1 > 20 && w1 < 40); // two 16 px glyphs
    f.setPointSizeF(f.pointSizeF() * 2);
    canvas.setFont(f);
    QVERIFY(qAbs(canvas.textWidth("傳票") - 2 * w1) < 1.0);
    canvas.clear();
    QVERIFY(canvas.isEmpty());
}

void PagesTest::pageRanges_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("1-1") << 1 << 1 << 3 << int(PrintStatus::Ok) << 1 << 1;
    QTest::newRow("to past end") << 2 << 9 << 3 << int(PrintStatus::Ok) << 2 << 3;
    QTest::newRow("from 0") << 0 << 1 << 3 << int(PrintStatus::BadRange) << 0 << 0;
    QTest::newRow("from past end") << 4 << 4 << 3 << int(PrintStatus::BadRange) << 0 << 0;
    QTest::newRow("reversed") << 3 << 2 << 3 << int(PrintStatus::BadRange) << 0 << 0;
    QTest::newRow("no pages") << 1 << 1 << 0 << int(PrintStatus::EmptyDocument) << 0 << 0;
}

void PagesTest::pageRanges()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, count);
    QFETCH(int, status);
    const PrintOutcome o = resolvePageRange(from, to, count);
    QCOMPARE(int(o.status), status);
    if (o.ok()) {
        QTEST(o.firstPage, "first");
        QTEST(o.lastPage, "last");
    }
}

void PagesTest::recordingPrinterPrintsRange()
{
    RecordingPrinters fake({"HP", "Epson"}, "Epson");
    setPrinters(&fake);
    PageDocument doc;
    for (int i = 0; i < 3; ++i) {
        doc.addPage();
        doc.addTextAt({10, 10}, QString::number(i + 1), QFont());
    }
    QCOMPARE(printers().defaultPrinter(), QString("Epson"));
    QVERIFY(printers().print(doc, "HP", 1, 1).ok());
    QCOMPARE(fake.jobs.size(), 1);
    QCOMPARE(fake.jobs[0].pages.size(), 1);
    QCOMPARE(fake.jobs[0].pages[0].itemsOf(PageItem::Text)[0]->text, QString("1"));
    QCOMPARE(printers().print(doc, "", 1, 1).status, PrintStatus::NoPrinter);
    QCOMPARE(printers().print(doc, "Gone", 1, 1).status, PrintStatus::UnknownPrinter);
    QCOMPARE(printers().print(doc, "HP", 5, 6).status, PrintStatus::BadRange);
    QCOMPARE(fake.jobs.size(), 1);
    setPrinters(nullptr);
}

// The system's printers with a spooler of the test's own: a job is Ok only once the spooler took it,
// and each refusal comes back with its cause, before any page is sent or, when the queue changed as
// the pages were painted, from the spooler's answer to the job. A stopped printer's queue takes jobs:
// they are Ok and said to wait there, whether the printer was stopped before the pages or as they
// were painted, and print once it is resumed.
void PagesTest::systemPrintersTakeOnlyWhatTheSpoolerTook()
{
    PageDocument doc;
    for (const char* text : {"first page", "second page"}) {
        doc.addPage();
        doc.addTextAt({20, 20}, QString::fromUtf8(text), QFont());
    }
    PrivateSpooler spooler;
    if (!spooler.installed()) {
        QCOMPARE(printers().print(doc, "Office", 1, 1).status, PrintStatus::SpoolerDown);
        QSKIP("no print spooler on this machine: only the print service that is not running");
    }
    QVERIFY2(spooler.running(), qPrintable(spooler.why()));
    QVERIFY(printers().printerNames().contains("Office"));

    QVERIFY(spooler.reject());
    PrintOutcome out = printers().print(doc, "Office", 1, 2);
    QCOMPARE(out.status, PrintStatus::NotAccepting);
    QVERIFY(spooler.accept());
    QCOMPARE(printers().print(doc, "no-such-printer-here", 1, 1).status, PrintStatus::UnknownPrinter);
    // Qt hands the pages over as the painter ends and says nothing of the spooler's answer.
    out = printers().print(doc, "Office", 1, 2, [&](int, int) { return spooler.reject(); });
    QCOMPARE(out.status, PrintStatus::NotAccepting);
    QVERIFY(spooler.documents().isEmpty());

    QVERIFY(spooler.accept());
    out = printers().print(doc, "Office", 2, 5);
    QVERIFY2(out.ok() && !out.waitsInQueue, qPrintable(out.detail));
    QCOMPARE(spooler.documents().size(), 1);
    const QString sent = pdfText(spooler.documents().value(0));
    QVERIFY2(sent.contains("second page") && !sent.contains("first page"), qPrintable(sent));

    out = printers().print(doc, "Office", 1, 2, [&](int, int) { return spooler.stopPrinter(); });
    QVERIFY2(out.ok() && out.waitsInQueue, qPrintable(out.detail));
    out = printers().print(doc, "Office", 1, 1);
    QVERIFY2(out.ok() && out.waitsInQueue, qPrintable(out.detail));
    QCOMPARE(spooler.documents().size(), 3);
    QCOMPARE(spooler.waitingJobs(), (QStringList{"Office-2", "Office-3"}));
    QVERIFY(pdfText(spooler.documents().value(1)).contains("second page"));
    QVERIFY(spooler.resumePrinter());
    QTRY_VERIFY(spooler.waitingJobs().isEmpty());

    QVERIFY(printers().serviceRunning());
    spooler.end();
    QVERIFY(!printers().serviceRunning());
    QCOMPARE(printers().print(doc, "Office", 1, 1).status, PrintStatus::SpoolerDown);
    QCOMPARE(spooler.documents().size(), 3);
}

void PagesTest::paperSizes()
{
    PageSetup s;
    QVERIFY(s.setPaper("Letter"));
    QVERIFY(qAbs(s.paperMm.width() - 215.9) < 0.1 && qAbs(s.paperMm.height() - 279.4) < 0.1);
    QVERIFY(s.setPaper("Legal"));
    QVERIFY(qAbs(s.paperMm.height() - 355.6) < 0.1);
    QVERIFY(!s.setPaper("自定"));
    QVERIFY(PageSetup::validCustomSize(210, 297));
    QVERIFY(!PageSetup::validCustomSize(0, 297));
    QVERIFY(!PageSetup::validCustomSize(210, -1));
    QVERIFY(!PageSetup::validCustomSize(qQNaN(), 100));
    QVERIFY(!PageSetup::validCustomSize(5000, 100));
}

void PagesTest::tableOfStringGrid()
{
    TStringGrid grid;
    grid.horizontalHeader()->setMinimumSectionSize(1); // identity columns are a few pixels wide
    grid.setFont(QFont("新細明體", 12));               // 12 pt: 16 px
    grid.setColCount(4);
    grid.setRowCount(3);
    grid.setFixedRows(1);
    grid.setDefaultRowHeight(22);
    grid.setRowHeight(2, 40);
    grid.setColWidth(0, 4);
    grid.setColWidth(1, 90);
    grid.setColWidth(2, 110);
    grid.setColWidth(3, 70);
    grid.setColumnHidden(3, true);
    grid.setColAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    grid.setCell(1, 0, "名稱");
    grid.setCell(2, 2, "12.00");
    const ReportTable s = fromGrid(grid);
    QCOMPARE(s.colCount(), 4);
    QCOMPARE(s.rowCount(), 3);
    QCOMPARE(s.fixedRows(), 1);
    QCOMPARE(s.colWidths(), QVector<int>({4, 90, 110, 0})); // a hidden column is 0 wide
    QCOMPARE(s.totalWidth(), 204);
    QCOMPARE(s.cell(1, 0), QString("名稱"));
    QCOMPARE(s.cell(2, 2), QString("12.00"));
    QCOMPARE(s.cell(5, 9), QString());
    QCOMPARE(s.alignment(2, 2), Qt::AlignRight);
    QCOMPARE(s.alignment(1, 2), Qt::AlignLeft);
    QCOMPARE(s.rowHeight(1), 22);
    QCOMPARE(s.rowHeight(2), 40);
    QCOMPARE(s.fontFamily(), grid.font().family());
    QCOMPARE(s.fontPx(), 16.0);
    // And back into a grid: sizes, widths, fixed rows and cells.
    TStringGrid back;
    back.horizontalHeader()->setMinimumSectionSize(0);
    toGrid(s, back);
    QCOMPARE(back.colCount(), 4);
    QCOMPARE(back.rowCount(), 3);
    QCOMPARE(back.fixedRows(), 1);
    QCOMPARE(back.colWidth(2), 110);
    QCOMPARE(back.cell(2, 2), QString("12.00"));
    QCOMPARE(fromGrid(back).row(0), s.row(0));
}

void PagesTest::tableCellsColumnsAndAlignment()
{
    ReportTable t({50, 60});
    t.appendRow({"a", "b", "dropped"});
    t.appendRow({"c"});
    QCOMPARE(t.row(0), QStringList({"a", "b"}));
    QCOMPARE(t.row(1), QStringList({"c", ""}));
    // More columns keep every cell; fewer keep those of the columns that stay.
    t.setColCount(3);
    QCOMPARE(t.row(0), QStringList({"a", "b", ""}));
    QCOMPARE(t.colWidth(2), 64);
    t.setCell(2, 1, "x");
    t.setColCount(1);
    QCOMPARE(t.row(1), QStringList({"c"}));
    t.setCell(3, 0, "outside"); // nothing happens
    QCOMPARE(t.colCount(), 1);
    // Alignment: the cell's own, the column's own, right for amounts (captions too), else left.
    ReportTable a({40, 40, 40});
    a.appendRow({"h0", "h1", "h2"});
    a.appendRow({"1", "2", "3"});
    a.setFixedRows(1);
    a.setLastTextCol(0);
    QCOMPARE(a.alignment(0, 1), Qt::AlignLeft);
    QCOMPARE(a.alignment(1, 1), Qt::AlignRight);
    QCOMPARE(a.alignment(1, 0), Qt::AlignRight);
    a.setColAlignment(1, Qt::AlignHCenter | Qt::AlignTop); // only the horizontal part is kept
    QCOMPARE(a.alignment(1, 1), Qt::AlignHCenter);
    a.setCellAlignment(1, 1, Qt::AlignLeft);
    QCOMPARE(a.alignment(1, 1), Qt::AlignLeft);
    QVERIFY(a.isAmount(2) && !a.isAmount(0));
    a.setLastTextCol(-1);
    QVERIFY(!a.isAmount(2));
    QCOMPARE(a.alignment(2, 1), Qt::AlignLeft);
    // Fixed rows are read within the row count.
    a.setFixedRows(5);
    QCOMPARE(a.fixedRows(), 2);
}

QTEST_MAIN(PagesTest)
#include "tst_Pages.moc"
