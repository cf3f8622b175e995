#pragma once
// The built-in report page of the report preview: a title block with three header lines above a
// report table cell by cell, with the table's column widths, bold fixed rows and right-aligned
// amount columns, on A4 turned to landscape when the table is wider than 700 pixels.
// The table continues over as many pages as it needs, the fixed rows heading every page (and, where a
// page starts inside a group of rows, the group's heading row: ReportTable::addRowGroup); a table
// wider than the paper continues its further columns on further pages, its row-name columns beside
// them.

#include "platform/PageCanvas.h"
#include "platform/PageDocument.h"

// Where the built-in page's table flows: from `originMm` on the current page down to `bottomMm`,
// continuing on new pages at `continueTopMm`; columns past `rightMm` continue on further pages.
struct GridTableFlow {
    QPointF originMm;
    double bottomMm = 0;
    double continueTopMm = 0;
    double rightMm = 0;
};

struct GridReportLayout {
    // Measures of the page in report units of 96 per inch.
    static constexpr double marginMm = 10.0;
    static constexpr double titleBandHeight = 74.01577;
    static constexpr double footerHeight = 22.67718;
    static constexpr double cellHeight = 22.0;
    static constexpr double cellGap = 3.0;
    static constexpr int landscapeAbove = 700; // sum of column widths, pixels

    // Header line i (0..2): top within the title band, height, font size in pixels.
    struct HeaderBox {
        double top, height, fontPx;
        const char* family;
    };
    static HeaderBox headerBox(int i);

    // A page is turned across when its columns sum above landscapeAbove; 700 pixels stay upright.
    static bool landscapeFor(int totalWidth) { return totalWidth > landscapeAbove; }
    static bool landscapeFor(const ReportTable& table) { return landscapeFor(table.totalWidth()); }
    static bool landscapeFor(const QVector<int>& widths)
    {
        int total = 0;
        for (int w : widths) total += w;
        return landscapeFor(total);
    }
    static QPageLayout::Orientation orientationFor(const QVector<int>& widths)
    {
        return landscapeFor(widths) ? QPageLayout::Landscape : QPageLayout::Portrait;
    }

    // Lays the report out: the headers, then the table. Columns 0 pixels wide are left out, those
    // up to 2 pixels print empty; the others keep their widths, and those that pass the right
    // margin continue on further pages after the rows of the columns before them, led by the
    // table's row-name columns (ReportTable::rowNameColumns). `landscape`
    // turns the page even for a narrow table; a visible `footer` prints in the page footer band of
    // every page.
    static PageDocument build(const QString& header1, const QString& header2, const QString& header3,
                              const ReportTable& table, bool landscape = false,
                              const PageFooter& footer = PageFooter());

    // The table part alone, as the page above lays it out, added to `doc` from its current page.
    // Returns the bottom of the last row on the page the table ended on.
    static double flowTable(PageDocument& doc, const ReportTable& table, const GridTableFlow& where);
};

// The page-based grid printer's title block, drawn on a canvas in pixels of 96 per inch: each
// line centred on the page (title 18 pt at y 50, subtitle 14 pt at 75, subtitle2 12 pt at 100, the
// last two only when not blank), then a double rule from x 50 to the page width less 50 at 80/85,
// 100/105 or 120/125 by the lines present. The canvas unit and font are left as they were.
struct GridPrinterTitles {
    static void draw(PageCanvas& canvas, const QString& family, const QString& title, const QString& subtitle,
                     const QString& subtitle2);
    // The y of the first rule line for the lines present.
    static double ruleY(const QString& subtitle, const QString& subtitle2);
};
