/*
 * Lays out a report page and its table, and draws a title block for a canvas-based printer. build
 * sets up the page first, since the title boxes and the table limits are computed from the turned
 * paper, then prints the headers and hands the rest to flowTable. flowTable turns the table and
 * its limits into a PageTableFlow, which does the paging. GridPrinterTitles works separately on a
 * PageCanvas, with ruleY giving draw the height of its double rule.
 */
#include "output/GridReport.h"

GridReportLayout::HeaderBox GridReportLayout::headerBox(int i)
{
    // The boxes fill the title band exactly: the third ends at 56.01577 + 18 = 74.01577, which is
    // titleBandHeight, where the table starts. Change a top or height here and that constant has
    // to follow.
    static const HeaderBox boxes[3] = {
        {0.0, 29.35436, 19, "微軟正黑體"},
        {31.33859, 22.67718, 16, "新細明體"},
        {56.01577, 18.0, 13, "新細明體"},
    };
    // An index outside 0..2 is clamped to the nearest box instead of reading past the array.
    return boxes[qBound(0, i, 2)];
}

PageDocument GridReportLayout::build(const QString& header1, const QString& header2, const QString& header3,
                                     const ReportTable& table, bool landscape, const PageFooter& footer)
{
    using PageUnits::pxToMm;
    PageSetup setup;
    setup.setPaper(QStringLiteral("A4"));
    // Must be set before the page width is read below: A4 leaves 210 - 20 = 190 mm upright and 297
    // - 20 = 277 mm across.
    setup.orientation = landscape || landscapeFor(table) ? QPageLayout::Landscape : QPageLayout::Portrait;
    setup.marginsMm = QMarginsF(marginMm, marginMm, marginMm, marginMm);
    PageDocument doc(setup);
    PageFooter foot = footer;
    // The caller's footer height is replaced, because the table's bottom limit below reserves
    // exactly this band.
    foot.heightMm = pxToMm(footerHeight);
    doc.setFooter(foot);
    doc.addPage();

    const double left = marginMm;
    const double top = marginMm;
    const double width = setup.pageWidthMm() - 2 * marginMm;
    const QString headers[3] = {header1, header2, header3};
    for (int i = 0; i < 3; ++i) {
        const HeaderBox b = headerBox(i);
        doc.addText(QRectF(left, top + pxToMm(b.top), width, pxToMm(b.height)), headers[i],
                    PageDocument::pixelFont(QString::fromUtf8(b.family), b.fontPx, true), Qt::AlignCenter);
    }

    // The title block is drawn on the first page alone, so the table starts below it there and at
    // the top margin on later pages.
    GridTableFlow where;
    where.originMm = QPointF(left, top + pxToMm(titleBandHeight));
    where.bottomMm = setup.pageHeightMm() - marginMm - pxToMm(footerHeight);
    where.continueTopMm = top;
    where.rightMm = setup.pageWidthMm() - marginMm;
    flowTable(doc, table, where);
    return doc;
}

double GridReportLayout::flowTable(PageDocument& doc, const ReportTable& table, const GridTableFlow& where)
{
    using PageUnits::pxToMm;
    // Columns: their own widths, unscaled; those that pass the right margin go on further pages.
    PageTableFlow flow;
    flow.proto.font = PageDocument::pixelFont(QStringLiteral("新細明體"), 13);
    flow.proto.framed = true;
    flow.proto.paddingMm = pxToMm(cellGap);
    flow.table = &table;
    for (int c = 0; c < table.colCount(); ++c) {
        if (table.colWidth(c) <= 0) continue;
        // columns and widthsPx run in parallel: entry i of one belongs to entry i of the other, so
        // both are appended together.
        flow.columns.append(c);
        flow.widthsPx.append(table.colWidth(c));
    }
    flow.blankUpToPx = 2;
    flow.boldFixedRows = true;
    flow.textVertical = Qt::AlignVCenter;
    flow.rowHeightPx = int(cellHeight);
    flow.originMm = where.originMm;
    flow.bottomMm = where.bottomMm;
    flow.continueTopMm = where.continueTopMm;
    flow.rightMm = where.rightMm;
    return flow.flowInto(doc);
}

double GridPrinterTitles::ruleY(const QString& subtitle, const QString& subtitle2)
{
    // A subtitle of blanks counts as absent, as it does in draw.
    const bool sub = !subtitle.trimmed().isEmpty();
    const bool sub2 = !subtitle2.trimmed().isEmpty();
    if (sub && sub2) return 120;
    if (sub) return 100;
    return 80;
}

void GridPrinterTitles::draw(PageCanvas& canvas, const QString& family, const QString& title, const QString& subtitle,
                             const QString& subtitle2)
{
    // Unit and font are put back at the end; the colour is not, so the canvas is left drawing in
    // black.
    const PageUnit unit = canvas.unit();
    const QFont font = canvas.font();
    canvas.setUnit(PageUnit::Pixels);
    auto centred = [&](double y, const QString& text, double pt) {
        QFont f(PageDocument::substituteFamily(family));
        f.setPointSizeF(pt);
        canvas.setFont(f);
        canvas.textOutCentre(y, text);
    };
    centred(50, title, 18);
    if (!subtitle.trimmed().isEmpty()) centred(75, subtitle, 14);
    if (!subtitle2.trimmed().isEmpty()) centred(100, subtitle2, 12);
    const double y = ruleY(subtitle, subtitle2);
    const double right = canvas.pageWidth() - 50;
    canvas.setColor(Qt::black);
    canvas.line(50, y, right, y);
    canvas.line(50, y + 5, right, y + 5);
    canvas.setFont(font);
    canvas.setUnit(unit);
}
