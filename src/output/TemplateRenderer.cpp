/*
 * Turns report templates into the pages of a PageDocument, either filled with data or as the
 * designer's view. For printing, render gives each template page to a PagePrinter, which sets
 * title, data bands and summary one below the other, starts new pages where the body is full, and
 * adds header, footer and loose objects once the number of pages is known. The design view instead
 * keeps the bands where the template puts them, shows the raw memo texts and returns the box of
 * each object drawn. Both ways convert report units to mm first and draw through drawObject.
 */
#include "output/TemplateRenderer.h"

#include "output/GridReport.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

using TemplateUnits::toMm;

// ---------------------------------------------------------------------------------------- data

int TemplateData::recordCount() const { return hasGrid ? qMax(0, grid.rowCount() - 1) : 1; }

// Looks the name up in a fixed order: the three headers, then a grid column, then the field
// callback, so a callback cannot replace header1. Row 0 of the grid is not a record: record 0
// reads row 1, which is why recordCount is one less than the row count. An unknown name gives an
// empty text.
QString TemplateData::value(const QString& name, int record) const
{
    if (name == QLatin1String("header1")) return header1;
    if (name == QLatin1String("header2")) return header2;
    if (name == QLatin1String("header3")) return header3;
    if (hasGrid && name.startsWith(QLatin1String("Column"))) {
        bool ok = false;
        const int col = name.mid(6).toInt(&ok);
        // Comparing with the number written back accepts only its plain form: "Column1" is column
        // 1, while "Column01" also parses as 1 but is left to the field callback.
        if (ok && col >= 0 && col < grid.colCount() && name.mid(6) == QString::number(col))
            return grid.cell(col, record + 1);
    }
    if (field) {
        if (const auto v = field(name)) return *v;
    }
    return QString();
}

// ---------------------------------------------------------------------------------------- drawing

namespace {

// The rectangle is in report units, but the point it is placed at is already in mm.
QRectF unitsToMm(const QRectF& r, const QPointF& at)
{
    return QRectF(at.x() + toMm(r.left()), at.y() + toMm(r.top()), toMm(r.width()), toMm(r.height()));
}

double gapXMm(const TemplateObject& o) { return toMm(o.number(QStringLiteral("GapX"), 2)); }
double gapYMm(const TemplateObject& o) { return toMm(o.number(QStringLiteral("GapY"), 1)); }

// The memo's height in mm once its text is in, for a memo that stretches.
double memoHeightMm(const TemplateObject& memo, const QString& text, double heightMm, double widthMm)
{
    // A memo can only grow here, never shrink below its template height. The text is measured in
    // the width left between the two side gaps, taken as at least 1 mm so that a memo narrower
    // than its gaps still has a width to wrap in.
    if (!memo.stretches() || text.isEmpty()) return heightMm;
    const double room = std::max(1.0, widthMm - 2 * gapXMm(memo));
    const double need = PageDocument::textHeightMm(text, memo.font(), room, memo.wordWrap()) + 2 * gapYMm(memo);
    return std::max(heightMm, need);
}

QImage shapeImage(const TemplateObject& o, const QSizeF& sizeMm)
{
    // At 8 pixels per mm a 100 mm side becomes 800 pixels. The limit of 4000 is reached at 500 mm;
    // longer sides get a coarser image instead of a larger one, and a side of zero still gets one
    // pixel.
    constexpr double pxPerMm = 8.0;
    const QSize px(qBound(1, int(std::ceil(sizeMm.width() * pxPerMm)), 4000),
                   qBound(1, int(std::ceil(sizeMm.height() * pxPerMm)), 4000));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(1.0, toMm(o.frameWidth()) * pxPerMm);
    p.setPen(QPen(o.frameColor(), pen));
    p.setBrush(o.fill().isValid() ? QBrush(o.fill()) : QBrush(Qt::NoBrush));
    // Half the pen lies outside the path it follows, so the shape is inset by that half: a pen of
    // 4 pixels moves each edge in by 2, and the outline is not clipped by the image border.
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(px)).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    const QString shape = o.shape();
    if (shape == QLatin1String("skEllipse")) {
        p.drawEllipse(r);
    } else if (shape == QLatin1String("skTriangle")) {
        p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
    } else if (shape == QLatin1String("skDiamond")) {
        p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                 QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
    } else if (shape == QLatin1String("skDiagonal1")) {
        p.drawLine(r.bottomLeft(), r.topRight());
    } else if (shape == QLatin1String("skDiagonal2")) {
        p.drawLine(r.topLeft(), r.bottomRight());
    } else {
        p.drawRect(r);
    }
    return img;
}

void drawPicture(PageDocument& doc, const QImage& img, const QRectF& box, const TemplateObject& o)
{
    if (img.isNull()) return;
    QRectF r = box;
    if (!o.stretched()) {
        r.setSize(QSizeF(PageUnits::pxToMm(img.width()), PageUnits::pxToMm(img.height())));
        r = r.intersected(box);
    } else if (o.keepAspectRatio() && img.width() > 0 && img.height() > 0) {
        // The picture is fitted inside the box and kept at its top-left corner, not centred: 200 x
        // 100 pixels in a box of 40 x 40 mm gives 40 x 20 mm, with the lower half left empty.
        const QSizeF fitted = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
        r = QRectF(box.topLeft(), fitted);
    }
    doc.addImage(r, img);
}

// Draws one object whose box is already placed (mm). Cross views are laid out by the caller.
void drawObject(PageDocument& doc, const TemplateObject& o, QRectF rect, const QString& text, const TemplateData* data,
                bool design)
{
    switch (o.kind()) {
    case TemplateKind::Memo: {
        const QFont font = o.font();
        // The text decides the width here, wider or narrower than in the template, with the left
        // edge fixed. It must come before the fill and the frame lines, which follow the new right
        // edge.
        if (o.autoWidth() && !text.isEmpty())
            rect.setWidth(PageDocument::textWidthMm(text, font) + 2 * gapXMm(o) + 0.5);
        // The fill goes in first so that text and frame lines lie on top of it.
        const QColor fill = o.fill();
        if (fill.isValid()) doc.addRect(rect, 0, Qt::transparent, fill);
        const QRectF inner = rect.adjusted(gapXMm(o), gapYMm(o), -gapXMm(o), -gapYMm(o));
        if (!text.isEmpty()) doc.addText(inner, text, font, o.alignment(), o.fontColor(), o.wordWrap());
        const int sides = o.frameSides();
        const double pen = toMm(o.frameWidth());
        const QColor colour = o.frameColor();
        if (sides & TemplateObject::FrameLeft) doc.addLine(QLineF(rect.topLeft(), rect.bottomLeft()), pen, colour);
        if (sides & TemplateObject::FrameRight) doc.addLine(QLineF(rect.topRight(), rect.bottomRight()), pen, colour);
        if (sides & TemplateObject::FrameTop) doc.addLine(QLineF(rect.topLeft(), rect.topRight()), pen, colour);
        if (sides & TemplateObject::FrameBottom)
            doc.addLine(QLineF(rect.bottomLeft(), rect.bottomRight()), pen, colour);
        // A memo without a frame would have no visible extent in the design, so it gets a thin
        // grey outline there that is not printed.
        if (design && sides == 0) doc.addRect(rect, 0.1, QColor(0xB0, 0xB0, 0xB0));
        return;
    }
    case TemplateKind::Line:
        doc.addLine(QLineF(rect.topLeft(), rect.bottomRight()), toMm(o.frameWidth()), o.frameColor());
        return;
    case TemplateKind::Shape: {
        const QString shape = o.shape();
        if (shape == QLatin1String("skRectangle") || shape == QLatin1String("skRoundRectangle"))
            doc.addRect(rect, toMm(o.frameWidth()), o.frameColor(), o.fill());
        else if (rect.width() > 0 && rect.height() > 0)
            doc.addImage(rect, shapeImage(o, rect.size()));
        return;
    }
    case TemplateKind::Picture: {
        QImage img;
        // A picture supplied by the data under the object's name goes before the one stored in the
        // template, which is used when none is supplied. The design view passes no data and so
        // shows the stored one.
        if (data && data->picture && !o.name().isEmpty()) img = data->picture(o.name());
        if (img.isNull()) img = o.picture();
        drawPicture(doc, img, rect, o);
        if (design && img.isNull()) doc.addRect(rect, 0.1, QColor(0x90, 0x90, 0x90));
        return;
    }
    default:
        if (!design) return;
        // Objects the program does not print: shown in the design as a named box.
        doc.addRect(rect, 0.2, QColor(0x70, 0x70, 0x70), QColor(0xF0, 0xF0, 0xF0));
        doc.addText(rect.adjusted(0.5, 0.5, -0.5, -0.5), o.name().isEmpty() ? o.className() : o.name(),
                    PageDocument::pixelFont(QStringLiteral("新細明體"), 12), Qt::AlignLeft | Qt::AlignTop,
                    QColor(0x50, 0x50, 0x50), true);
        return;
    }
}

// Only a cross view with this exact name is filled from the grid by printBand. Others reach the
// default case of drawObject, which draws nothing when printing.
bool isCross1(const TemplateObject& o)
{
    return o.kind() == TemplateKind::Cross && o.name() == QLatin1String("Cross1");
}

// One report page of the template printing into the document.
class PagePrinter {
public:
    // Sorts the page's children by kind. Only the first title, header, footer and summary are
    // kept, while data bands are all kept in template order and later printed in that order.
    // Objects outside a band become loose objects, repeated on every page; bands of other kinds
    // are left out of the print.
    PagePrinter(PageDocument& doc, const TemplateObject& page, const TemplateData& data) : m_doc(doc), m_data(data)
    {
        const PageSetup s = page.pageSetup();
        m_origin = QPointF(s.marginsMm.left(), s.marginsMm.top());
        m_right = s.pageWidthMm() - s.marginsMm.right();
        m_pageBottom = s.pageHeightMm() - s.marginsMm.bottom();
        for (const TemplateObject& o : page.children()) {
            switch (o.kind()) {
            case TemplateKind::ReportTitle:
                if (m_title.isNull()) m_title = o;
                break;
            case TemplateKind::PageHeader:
                if (m_header.isNull()) m_header = o;
                break;
            case TemplateKind::PageFooter:
                if (m_footer.isNull()) m_footer = o;
                break;
            case TemplateKind::ReportSummary:
                if (m_summary.isNull()) m_summary = o;
                break;
            case TemplateKind::MasterData: m_masters << o; break;
            case TemplateKind::OtherBand: break;
            default: m_loose << o; break;
            }
        }
        m_headerH = m_header.isNull() ? 0 : toMm(m_header.geometry().height());
        m_footerH = m_footer.isNull() ? 0 : toMm(m_footer.geometry().height());
        // A footer taller than the page would put the end of the body above its start. The body
        // therefore keeps at least 1 mm: with the top at 20, the page bottom at 280 and a footer
        // of 300, it ends at 21 instead of -20.
        m_bodyBottom = std::max(m_origin.y() + 1, m_pageBottom - m_footerH);
    }

    void run()
    {
        m_firstPage = m_doc.addPage();
        m_y = m_origin.y();
        m_bodyTop = m_y; // the title opens the first page, however tall it is
        if (!m_title.isNull()) printBand(m_title, 0);
        // On the first page the header stands below the title, wherever that ended; its place is
        // remembered for decorate and its height is skipped here. On later pages the header starts
        // at the top margin.
        m_firstHeaderTop = m_y;
        m_y += m_headerH;
        m_bodyTop = m_y;
        const int records = m_data.recordCount();
        for (const TemplateObject& band : m_masters) {
            // A band with a data set is printed once per record, so a grid of 12 rows gives 11
            // bands. One without is printed rowCount() times, each time with the values of record
            // 0.
            const bool onData = !band.dataSetName().isEmpty();
            const int times = onData ? records : band.rowCount();
            for (int r = 0; r < times; ++r) printBand(band, onData ? r : 0);
        }
        // The summary takes its values from the last record, or from index 0 when there are no
        // records.
        if (!m_summary.isNull()) printBand(m_summary, qMax(0, records - 1));
        // This has to come last, because only now is it known how many pages the bands and the
        // table have filled.
        decorate();
    }

private:
    void newPage()
    {
        m_doc.addPage();
        m_y = m_origin.y() + m_headerH;
        m_bodyTop = m_y;
    }

    void printBand(const TemplateObject& band, int record)
    {
        // Texts and heights first: stretched memos decide the band's height.
        struct Item {
            TemplateObject object;
            QRectF rect; // mm, relative to the band's top-left corner
            QString text;
        };
        QVector<Item> items;
        TemplateObject cross;
        double height = toMm(band.geometry().height());
        for (const TemplateObject& o : band.children()) {
            if (isCross1(o) && cross.isNull()) {
                cross = o;
                continue;
            }
            Item it{o, unitsToMm(o.geometry(), QPointF(0, 0)), QString()};
            if (o.kind() == TemplateKind::Memo) {
                it.text = o.allowExpressions() ? TemplateRenderer::expand(o.memoText(), m_data, record) : o.memoText();
                it.rect.setHeight(memoHeightMm(o, it.text, it.rect.height(), it.rect.width()));
                // The lower edge of the memo counts, not just its height: in a band of 10 mm, a
                // memo starting at 4 mm that grows to 9 mm makes the band 13 mm tall. Objects
                // other than memos do not make it taller.
                height = std::max(height, it.rect.bottom());
            }
            items << it;
        }

        const double room = m_bodyBottom - m_y;
        // A band moves to a new page only if something already stands above it in the body. With a
        // body from 20 to 280, a band of 15 at 270 has room for 10 and moves on; a band of 300 at
        // 20 stays, since a fresh page would give it no more room. The small tolerance absorbs
        // rounding. A band with a cross view stays too, because its table breaks across pages by
        // itself.
        if (height > room && m_y > m_bodyTop + 1e-6 && cross.isNull()) newPage();
        // Taken after the possible page break, since newPage changes m_y.
        const QPointF at(m_origin.x(), m_y);
        const double cut = m_bodyBottom; // a band taller than the page is cut at its end
        for (Item& it : items) {
            QRectF r = it.rect.translated(at);
            // Objects wholly below the end of the body are left out, and one crossing it is
            // shortened, so that nothing runs into the footer.
            if (r.top() >= cut) continue;
            if (r.bottom() > cut) r.setBottom(cut);
            drawObject(m_doc, it.object, r, it.text, &m_data, false);
        }
        if (cross.isNull()) {
            m_y = std::min(cut, m_y + height);
            return;
        }
        // The band's other objects are already drawn, so they stand on the page where the table
        // starts and are not repeated where it continues.
        const int pagesBefore = m_doc.pageCount();
        GridTableFlow where;
        const QRectF c = unitsToMm(cross.geometry(), at);
        where.originMm = c.topLeft();
        where.bottomMm = m_bodyBottom;
        where.continueTopMm = m_origin.y() + m_headerH;
        where.rightMm = m_right;
        // Without a grid the table takes no room, and the band's own height decides where the next
        // band goes.
        const double bottom = m_data.hasGrid ? GridReportLayout::flowTable(m_doc, m_data.grid, where) : c.top();
        // After a page break the table's end is measured on a later page than at, so the two must
        // not be compared: a table ending at 60 on page 3 puts the next band at 60, even if its
        // own band reached 150 on page 1. The top of the body is set again as well, because on the
        // first page it also lay below the title.
        if (m_doc.pageCount() > pagesBefore) {
            m_y = bottom;
            m_bodyTop = m_origin.y() + m_headerH;
        } else {
            m_y = std::min(cut, std::max(bottom, at.y() + height));
        }
    }

    // Page header, page footer and the loose objects on every page of this report page.
    void decorate()
    {
        const int last = m_doc.pageCount() - 1;
        for (int i = m_firstPage; i <= last; ++i) {
            // The drawing calls take no page number, so each page's fixed parts are drawn on a
            // one-page document of the same setup and their items are then moved over. They are
            // appended after the body's items.
            PageDocument layer(m_doc.setup());
            layer.addPage();
            if (!m_header.isNull()) drawStatic(layer, m_header, i == m_firstPage ? m_firstHeaderTop : m_origin.y());
            // The footer starts exactly where the body ends, in the height the constructor set
            // aside for it.
            if (!m_footer.isNull()) drawStatic(layer, m_footer, m_bodyBottom);
            for (const TemplateObject& o : m_loose) {
                const QString text = o.kind() == TemplateKind::Memo && o.allowExpressions()
                                         ? TemplateRenderer::expand(o.memoText(), m_data, 0)
                                         : o.memoText();
                drawObject(layer, o, unitsToMm(o.geometry(), m_origin), text, &m_data, false);
            }
            m_doc.page(i).items += layer.page(0).items;
        }
    }

    // Draws a band at its template size: memos are not stretched, because the room kept for header
    // and footer comes from the template heights. Expressions take record 0 on every page, not the
    // first record shown there.
    void drawStatic(PageDocument& layer, const TemplateObject& band, double top)
    {
        const QPointF at(m_origin.x(), top);
        for (const TemplateObject& o : band.children()) {
            const QString text = o.kind() == TemplateKind::Memo && o.allowExpressions()
                                     ? TemplateRenderer::expand(o.memoText(), m_data, 0)
                                     : o.memoText();
            drawObject(layer, o, unitsToMm(o.geometry(), at), text, &m_data, false);
        }
    }

    PageDocument& m_doc;
    const TemplateData& m_data;
    QPointF m_origin;
    double m_right = 0, m_pageBottom = 0, m_bodyBottom = 0, m_bodyTop = 0;
    double m_headerH = 0, m_footerH = 0, m_firstHeaderTop = 0;
    double m_y = 0;
    int m_firstPage = 0;
    TemplateObject m_title, m_header, m_footer, m_summary;
    QList<TemplateObject> m_masters, m_loose;
};

QString bandCaption(TemplateKind k)
{
    switch (k) {
    case TemplateKind::ReportTitle: return QStringLiteral("報表標題");
    case TemplateKind::PageHeader: return QStringLiteral("頁首");
    case TemplateKind::MasterData: return QStringLiteral("主資料");
    case TemplateKind::PageFooter: return QStringLiteral("頁尾");
    case TemplateKind::ReportSummary: return QStringLiteral("報表總結");
    default: return QStringLiteral("其他區段");
    }
}

} // namespace

// ---------------------------------------------------------------------------------------- renderer

QString TemplateRenderer::expand(const QString& text, const TemplateData& data, int record)
{
    // The pattern allows no bracket inside a pair, so the innermost pair is taken: in "[a[b]c]"
    // only "[b]" is replaced, and "[a" and "c]" stay as text.
    static const QRegularExpression expr(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression dataset(QStringLiteral("^ArrayDS\\.\"([^\"]+)\"$"));
    QString out;
    qsizetype from = 0;
    auto it = expr.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        const QString inner = m.captured(1).trimmed();
        // Anything in brackets that is neither a plain name nor the data set form is removed
        // without a replacement, so "A[1+2]B" becomes "AB". Values put in are not searched for
        // brackets again.
        if (plain.match(inner).hasMatch()) {
            out += data.value(inner, record);
        } else if (const auto d = dataset.match(inner); d.hasMatch()) {
            // The quoted form passes on the name between the quotes as it stands, so it can reach
            // fields whose names contain spaces or other characters a plain name may not have.
            out += data.value(d.captured(1), record);
        }
        from = m.capturedEnd();
    }
    out += text.mid(from);
    return out;
}

PageDocument TemplateRenderer::render(const ReportTemplate& report, const TemplateData& data)
{
    const QList<TemplateObject> pages = report.pages();
    PageDocument doc(pages.isEmpty() ? PageSetup() : pages.first().pageSetup());
    for (const TemplateObject& page : pages) PagePrinter(doc, page, data).run();
    return doc;
}

TemplateRenderer::Design TemplateRenderer::design(const TemplateObject& page)
{
    Design d;
    if (page.isNull()) {
        // Even without a template page the result has one blank page, with no boxes, so there is
        // still something to show.
        d.doc.addPage();
        return d;
    }
    const PageSetup s = page.pageSetup();
    d.doc = PageDocument(s);
    d.doc.addPage();
    d.originMm = QPointF(s.marginsMm.left(), s.marginsMm.top());
    const double width = s.pageWidthMm() - s.marginsMm.left() - s.marginsMm.right();
    // The margins, faintly.
    d.doc.addRect(QRectF(d.originMm, QSizeF(width, s.pageHeightMm() - s.marginsMm.top() - s.marginsMm.bottom())), 0.1,
                  QColor(0xC8, 0xC8, 0xE8));
    const QFont caption = PageDocument::pixelFont(QStringLiteral("新細明體"), 12);
    QVector<DesignBox> objects;
    for (const TemplateObject& o : page.children()) {
        if (!o.isBand()) {
            const QRectF r = unitsToMm(o.geometry(), d.originMm);
            drawObject(d.doc, o, r, o.memoText(), nullptr, true);
            objects << DesignBox{o, r};
            continue;
        }
        const QRectF g = o.geometry();
        // A band is shown across the full width between the margins, whatever its own left and
        // width say. Its top comes from the template, unlike in print, where each band follows the
        // end of the one before.
        const QRectF band(d.originMm.x(), d.originMm.y() + toMm(g.top()), width, toMm(g.height()));
        d.doc.addRect(band, 0.1, QColor(0x80, 0x80, 0x80), QColor(0xF4, 0xF4, 0xF4));
        // The caption stands in the 18 units above the band and is not part of the band's box.
        d.doc.addText(QRectF(band.left(), band.top() - toMm(18), band.width(), toMm(18)),
                      o.name() + QStringLiteral(": ") + bandCaption(o.kind()), caption, Qt::AlignLeft | Qt::AlignBottom,
                      QColor(0x40, 0x40, 0x80));
        d.boxes << DesignBox{o, band};
        for (const TemplateObject& c : o.children()) {
            // Children are placed from the band's top-left corner, as in printBand, so an object
            // has the same offset within its band in the design and in print.
            const QRectF r = unitsToMm(c.geometry(), band.topLeft());
            drawObject(d.doc, c, r, c.memoText(), nullptr, true);
            objects << DesignBox{c, r};
        }
    }
    // Bands come first and objects after them, so a search from the end of the list meets an
    // object before the band it lies on.
    d.boxes += objects;
    return d;
}
