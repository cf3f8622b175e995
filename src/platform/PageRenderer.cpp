/*
 * Draws a document's pages, laid out in millimetres, on whatever a painter can reach. Each output
 * ends in paintPage, which sets up units of one logical device pixel at actual size, scales them
 * to the target rectangle, then draws the items in list order and the footer last. paintPages adds
 * page breaks and progress reports for paged devices. writePdf runs it inside a callback that
 * replaceFileAtomically calls with a temporary path. Pages count from 0 in paintPage and
 * renderPage, but from 1 in paintPages and writePdf.
 */
#include <algorithm>
#include <QFontMetricsF>
#include "platform/PageRenderer.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cerrno>

namespace {

// The painter works in units of the device's logical pixels at actual size (so that point sizes
// of fonts come out right) scaled to the target rectangle.
struct PageSpace {
    // About 3.78 at 96 dpi and 23.62 at 600 dpi.
    double unitsPerMm;
};

// The floor of 0.05 mm matters because Qt draws a pen of width 0 one device pixel wide at any
// scale, which nearly vanishes on a fine printer. At 600 dpi the floor gives about 1.18 units.
QPen penFor(const QColor& color, double widthMm, const PageSpace& sp)
{
    QPen pen(color);
    pen.setWidthF(std::max(widthMm, 0.05) * sp.unitsPerMm);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QRectF toUnits(const QRectF& mm, const PageSpace& sp)
{
    return {mm.x() * sp.unitsPerMm, mm.y() * sp.unitsPerMm, mm.width() * sp.unitsPerMm, mm.height() * sp.unitsPerMm};
}

// Walks the grid with x and y in millimetres and converts each cell by itself. Padding and line
// pitch are converted once, up front, as they are used in units.
void paintTable(QPainter& p, const PageTable& t, const PageSpace& sp)
{
    QFont normal = PageDocument::paperFont(t.font);
    QFont bold = normal;
    bold.setBold(true);
    const QPen framePen = penFor(Qt::black, 0.2, sp);
    const double pad = t.paddingMm * sp.unitsPerMm;
    const double pitch = (t.lineHeightMm > 0 ? t.lineHeightMm : PageDocument::textHeightMm(t.font)) * sp.unitsPerMm;
    double y = t.originMm.y();
    for (int r = 0; r < t.rows.size(); ++r) {
        const double h = t.rowHeightsMm.value(r);
        // Every cell's first line where a row of one line has it, the further lines below.
        qsizetype lines = 1;
        for (const PageTableCell& cell : t.rows[r]) lines = std::max(lines, cell.text.count(QLatin1Char('\n')) + 1);
        double x = t.originMm.x();
        for (int c = 0; c < t.colWidthsMm.size(); ++c) {
            const double w = t.colWidthsMm[c];
            // Skipped before x moves, so the next column closes up, while c still counts it and
            // later columns keep their own cells.
            if (w <= 0) continue;
            const QRectF cell = toUnits(QRectF(x, y, w, h), sp);
            x += w;
            if (t.framed) {
                p.setPen(framePen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell);
            }
            // A row with fewer cells than columns yields an empty cell here. Its frame is already
            // drawn, so the grid stays complete.
            const PageTableCell cellData = t.rows[r].value(c);
            if (cellData.text.isEmpty()) continue;
            p.save();
            // Narrows the page's clip instead of replacing it. Without the save and restore around
            // it, the clips of successive cells would intersect to nothing.
            p.setClipRect(cell, Qt::IntersectClip);
            // The box of the first line, which the later lines repeat one pitch lower. In a row 30
            // high with pitch 10 and two lines it is 20 high, so the second line's box runs from
            // 10 to 30 and ends at the cell's bottom. The lower bound of one pitch keeps the box
            // usable when the row is too low for its lines.
            const QRectF first(cell.left() + pad, cell.top(), cell.width() - 2 * pad,
                               std::max(cell.height() - double(lines - 1) * pitch, pitch));
            const QStringList texts = cellData.text.split(QLatin1Char('\n'));
            QFont f = cellData.bold ? bold : normal;
            // A figure wider than its cell is set smaller until it fits: an amount never loses digits
            // under the clip, and never runs into its neighbour. A text keeps the table's size.
            const double wide = cellData.shrinkToFit && texts.size() == 1
                                    ? QFontMetricsF(f, p.device()).horizontalAdvance(cellData.text)
                                    : 0.0;
            if (wide > first.width() && first.width() > 0) {
                // A figure 200 wide in 150 units gets 150 / 200 * 0.98 = 0.735, so 10 pt becomes
                // 7.35 pt. The 2 percent is slack, since text widths do not shrink exactly with
                // the font size.
                const double scale = std::max(0.5, first.width() / wide * 0.98);
                // pointSizeF() is -1 for a font set in pixels, so the size is changed in the unit
                // the font was given in.
                if (f.pointSizeF() > 0)
                    f.setPointSizeF(f.pointSizeF() * scale);
                else if (f.pixelSize() > 0)
                    f.setPixelSize(std::max(1, int(f.pixelSize() * scale)));
            }
            p.setFont(f);
            p.setPen(t.textColor);
            for (int i = 0; i < texts.size(); ++i)
                p.drawText(first.translated(0, i * pitch), int(cellData.align) | Qt::TextSingleLine, texts[i]);
            p.restore();
        }
        y += h;
    }
}

// Pen and font stay on the painter from one item to the next, so each case sets what it depends
// on. The rectangle case also puts the brush back.
void paintItem(QPainter& p, const PageItem& it, const PageSpace& sp)
{
    switch (it.kind) {
    case PageItem::Text: {
        if (it.text.isEmpty()) return;
        p.setFont(PageDocument::paperFont(it.font));
        p.setPen(it.color);
        int flags = int(it.align);
        // Breaks between any two characters, so a long run without spaces still keeps to the
        // rectangle's width.
        if (it.wrap) flags |= Qt::TextWrapAnywhere;
        p.drawText(toUnits(it.rectMm, sp), flags, it.text);
        return;
    }
    case PageItem::Line:
        p.setPen(penFor(it.color, it.penWidthMm, sp));
        p.drawLine(QLineF(it.lineMm.p1() * sp.unitsPerMm, it.lineMm.p2() * sp.unitsPerMm));
        return;
    case PageItem::Rect:
        // Width 0 means no outline here, while a line of width 0 is still drawn at penFor's
        // minimum.
        p.setPen(it.penWidthMm > 0 ? penFor(it.color, it.penWidthMm, sp) : QPen(Qt::NoPen));
        p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
        p.drawRect(toUnits(it.rectMm, sp));
        p.setBrush(Qt::NoBrush);
        return;
    case PageItem::Image:
        if (it.image.isNull()) return; // nothing to draw
        p.drawImage(toUnits(it.rectMm, sp), it.image);
        return;
    case PageItem::Table: paintTable(p, it.table, sp); return;
    case PageItem::Picture: {
        if (!it.picture) return;
        const QRectF drawn = it.picture->boundingRect();
        // A width or height of 0 would be a divisor in the scale below.
        if (drawn.isEmpty()) return;
        const QRectF box = toUnits(it.rectMm, sp);
        p.save();
        p.translate(box.topLeft());
        // Playing a picture scales it from 96 dots per inch to the device's own.
        const double dpiX = p.device()->logicalDpiX() / 96.0, dpiY = p.device()->logicalDpiY() / 96.0;
        // Dividing by the dpi ratio cancels the scaling done in playback. At 600 dpi the ratio is
        // 6.25: a picture 96 wide in a box of 600 units gets 600 / 96 / 6.25 = 1, and playback
        // then enlarges it to 600.
        p.scale(box.width() / drawn.width() / dpiX, box.height() / drawn.height() / dpiY);
        p.drawPicture(-drawn.topLeft(), *it.picture);
        p.restore();
        return;
    }
    }
}

} // namespace

void PageRenderer::paintPage(QPainter& painter, const PageDocument& doc, int index, const QRectF& targetRect)
{
    if (index < 0 || index >= doc.pageCount()) return;
    const QSizeF pageMm = doc.setup().pageSizeMm();
    if (pageMm.width() <= 0 || targetRect.width() <= 0) return;
    const double dpi = painter.device() ? painter.device()->logicalDpiX() : 96.0;
    PageSpace sp{dpi / PageUnits::mmPerInch};
    const double devicePerMm = targetRect.width() / pageMm.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate(targetRect.topLeft());
    // One factor, taken from the widths alone, serves both axes, so targetRect should have the
    // paper's proportions. A preview at 80 percent on a 96 dpi screen gives 0.8; a printer page at
    // actual size gives 1.
    const double s = devicePerMm / sp.unitsPerMm;
    painter.scale(s, s);
    // Set after the scale, so it is in units. It cuts off items that reach past the paper and
    // keeps the clip the caller had.
    painter.setClipRect(QRectF(0, 0, pageMm.width() * sp.unitsPerMm, pageMm.height() * sp.unitsPerMm),
                        Qt::IntersectClip);
    for (const PageItem& it : doc.page(index).items) paintItem(painter, it, sp);
    const PageFooter& footer = doc.footer();
    if (footer.visible && !footer.text.isEmpty()) {
        PageItem text;
        text.kind = PageItem::Text;
        text.rectMm = doc.footerRectMm();
        // Number and count refer to the whole document, not to the range being printed: a job of
        // pages 3 to 5 out of 10 passes 3 and 10 for its first page.
        text.text = footer.textFor(index + 1, doc.pageCount(), QDateTime::currentDateTime());
        text.font = footer.font;
        text.color = footer.color;
        text.align = Qt::AlignHCenter | Qt::AlignVCenter;
        paintItem(painter, text, sp);
    }
    painter.restore();
}

QImage PageRenderer::renderPage(const PageDocument& doc, int index, double dpi)
{
    const QSizeF pageMm = doc.setup().pageSizeMm();
    // A4 at 300 dpi gives 2480 x 3508 pixels. The minimum of 1 keeps the image valid for a tiny
    // paper or resolution.
    const QSize px(qMax(1, qRound(pageMm.width() / PageUnits::mmPerInch * dpi)),
                   qMax(1, qRound(pageMm.height() / PageUnits::mmPerInch * dpi)));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    // Must be set before painting, because paintPage reads the image's dpi to size fonts; 300 dpi
    // is 11811 dots per metre.
    const int dpm = qRound(dpi / PageUnits::mmPerInch * 1000.0);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, doc, index, QRectF(QPointF(0, 0), QSizeF(px)));
    p.end();
    return img;
}

static QPageLayout layoutFor(const PageSetup& s)
{
    // Devices know papers taller than wide; a wide custom paper is a tall one on its side.
    const QSizeF page = s.pageSizeMm();
    const bool wide = page.width() > page.height();
    const QSizeF upright = wide ? page.transposed() : page;
    // A paper of 297 x 210 mm becomes 210 x 297 in landscape. Zero margins put the origin at the
    // paper's corner, from which items are measured.
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

bool PageRenderer::paintPages(QPagedPaintDevice& device, const PageDocument& doc, int first, int last, QString* error,
                              const Progress& progress)
{
    // Has to come before begin(), which opens the first page with the layout then in force.
    device.setPageLayout(layoutFor(doc.setup()));
    QPainter p;
    if (!p.begin(&device)) {
        if (error) *error = QStringLiteral("無法開始列印");
        return false;
    }
    const QSizeF pageMm = doc.setup().pageSizeMm();
    const double dpmm = device.logicalDpiX() / PageUnits::mmPerInch;
    // The paper at actual size in device pixels, so paintPage's scale comes to 1.
    const QRectF target(0, 0, pageMm.width() * dpmm, pageMm.height() * dpmm);
    const int count = last - first + 1;
    for (int i = first; i <= last; ++i) {
        // begin() has already opened the first page; calling newPage() for it too would put out a
        // blank sheet.
        if (i > first && !device.newPage()) {
            if (error) *error = QStringLiteral("無法開始新的一頁");
            p.end();
            return false;
        }
        paintPage(p, doc, i - 1, target);
        if (progress && !progress(i - first + 1, count)) {
            // An empty reason is how the caller tells a stop from a failure; writePdf relies on
            // it.
            if (error) error->clear();
            p.end();
            return false;
        }
    }
    return p.end();
}

bool PageRenderer::writePdf(const PageDocument& doc, const QString& path, QString* error, int first, int last,
                            const Progress& progress)
{
    if (doc.pageCount() == 0) {
        if (error) *error = QStringLiteral("沒有可以輸出的頁");
        return false;
    }
    // An end that is 0, negative or too large becomes the last page, so 99 in a document of 10
    // means 10. A bad start is refused instead.
    if (last <= 0 || last > doc.pageCount()) last = doc.pageCount();
    if (first < 1 || first > last) {
        if (error) *error = QStringLiteral("列印頁數不正確");
        return false;
    }
    bool stopped = false;
    const bool ok = replaceFileAtomically(
        path,
        [&](const QString& tempPath, QString* why) {
            QFile file(tempPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                *why = fileErrorCause(errno);
                return false;
            }
            bool painted = false;
            {
                // The writer lives in its own block so that it is gone, with its output handed to
                // the file, before the flush and error check below.
                QPdfWriter writer(&file);
                writer.setResolution(600);
                writer.setCreator(QStringLiteral("Lumora"));
                // Taken from path, not tempPath, so the title carries the final name.
                writer.setTitle(QFileInfo(path).completeBaseName());
                painted = paintPages(writer, doc, first, last, why, progress);
            }
            if (!painted) {
                stopped = why->isEmpty();
                return false;
            }
            // Cleared so that a value left by an earlier call is not reported as the cause.
            errno = 0;
            // Buffered bytes may meet a full disk only now. Returning false here keeps the
            // incomplete file from taking the old one's place.
            if (!file.flush() || file.error() != QFileDevice::NoError) {
                *why = fileErrorCause(errno);
                return false;
            }
            return true;
        },
        error);
    // Whatever the failed replacement left in error is dropped, so a stop reaches the caller as
    // false with no message.
    if (stopped && error) error->clear();
    return ok;
}
