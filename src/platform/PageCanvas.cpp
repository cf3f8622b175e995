/*
 * Draws on a PageDocument through calls that can be run again. Drawing methods and the setters of
 * unit, font and colour pass a lambda to keep(), which stores it and runs it at once. A change of
 * paper or footer reaches the document first; replay() then empties the pages and runs the stored
 * calls in order. Positions are converted to millimetres, and page sizes read, inside the lambdas,
 * so they follow the unit and paper in force when a call runs.
 */
#include "platform/PageCanvas.h"

PageCanvas::PageCanvas(const PageSetup& setup) : m_doc(setup)
{
    m_font = PageDocument::pixelFont(QStringLiteral("新細明體"), 16);
}

// The lambda must hold its arguments by value, since it may run again after the caller's variables
// are gone. During a replay nothing is stored, or the list would grow while it is being walked.
// The result of a replayed call is dropped.
template <class F> auto PageCanvas::keep(F&& f) -> decltype(f())
{
    if (!m_replaying && m_keepsCalls) m_calls.append(std::function<void()>([f]() mutable { f(); }));
    return f();
}

void PageCanvas::replay()
{
    const PageUnit unit = m_unit;
    const QFont font = m_font;
    const QColor color = m_color;
    m_doc.clear();
    m_replaying = true;
    for (const auto& call : m_calls) call();
    m_replaying = false;
    m_unit = unit;
    m_font = font;
    m_color = color;
}

void PageCanvas::setSetup(const PageSetup& setup)
{
    m_doc.setSetup(setup);
    if (!m_calls.isEmpty()) replay();
}

void PageCanvas::setOrientation(QPageLayout::Orientation o)
{
    PageSetup s = setup();
    if (s.orientation == o) return;
    s.orientation = o;
    setSetup(s);
}

void PageCanvas::setMarginsMm(const QMarginsF& m)
{
    PageSetup s = setup();
    s.marginsMm = m;
    setSetup(s);
}

void PageCanvas::setFooter(const PageFooter& footer)
{
    PageFooter f = footer;
    f.font = PageDocument::substituteFont(f.font);
    m_doc.setFooter(f);
    // The footer's height and visibility decide where printTable stops its rows, so tables have to
    // flow again.
    if (!m_calls.isEmpty()) replay();
}

void PageCanvas::setFooterVisible(bool on)
{
    if (footer().visible == on) return;
    PageFooter f = footer();
    f.visible = on;
    setFooter(f);
}

void PageCanvas::setFooterText(const QString& text)
{
    PageFooter f = footer();
    f.text = text;
    // The text changes neither height nor visibility, so no table row moves and no replay is
    // needed.
    m_doc.setFooter(f);
}

void PageCanvas::setKeepsCalls(bool on)
{
    m_keepsCalls = on;
    // Calls left in the list would, at the next change of paper, replace the pages without what
    // was drawn since.
    if (!on) m_calls.clear();
}

void PageCanvas::setUnit(PageUnit unit)
{
    keep([this, unit] { m_unit = unit; });
}

void PageCanvas::setFont(const QFont& font)
{
    const QFont f = PageDocument::substituteFont(font);
    keep([this, f] { m_font = f; });
}

void PageCanvas::setColor(const QColor& color)
{
    keep([this, color] { m_color = color; });
}

double PageCanvas::pageWidth() const { return fromMm(setup().pageWidthMm()); }
double PageCanvas::pageHeight() const { return fromMm(setup().pageHeightMm()); }

void PageCanvas::newPage()
{
    keep([this] {
        // The first page of an empty canvas is started here too, so a second call gives page two.
        if (m_doc.pageCount() == 0) m_doc.addPage();
        m_doc.addPage();
    });
}

void PageCanvas::newSection()
{
    keep([this] {
        if (m_doc.pageCount() > 0) m_doc.addPage();
    });
}

void PageCanvas::clear()
{
    m_calls.clear();
    m_doc.clear();
}

void PageCanvas::textOut(double x, double y, const QString& text)
{
    keep([=, this] { m_doc.addTextAt(QPointF(toMm(x), toMm(y)), text, m_font, m_color); });
}

void PageCanvas::textOutCentre(double y, const QString& text)
{
    keep([=, this] {
        const double w = setup().pageWidthMm();
        // The box spans the whole paper, margins included, and its width is read when the call
        // runs: on paper 210 mm wide the centre is at 105, turned to 297 it is at 148.5.
        m_doc.addText(QRectF(0, toMm(y), w, PageDocument::textHeightMm(m_font)), text, m_font,
                      Qt::AlignHCenter | Qt::AlignTop, m_color);
    });
}

void PageCanvas::line(double x1, double y1, double x2, double y2, double penWidthMm)
{
    keep([=, this] { m_doc.addLine(QLineF(toMm(x1), toMm(y1), toMm(x2), toMm(y2)), penWidthMm, m_color); });
}

bool PageCanvas::draw(double x, double y, const QImage& image, double scale)
{
    if (image.isNull() || !(scale > 0)) return false;
    // The size comes from the image's pixels whatever the canvas unit: 192 pixels at scale 0.5 are
    // 96, or 25.4 mm. Only the position follows the unit.
    const QSizeF sizeMm(PageUnits::pxToMm(image.width() * scale), PageUnits::pxToMm(image.height() * scale));
    return keep([=, this] { return m_doc.addImage(QRectF(QPointF(toMm(x), toMm(y)), sizeMm), image); });
}

bool PageCanvas::drawImage(const QRectF& r, const QImage& image)
{
    if (image.isNull()) return false;
    return keep([=, this] {
        return m_doc.addImage(QRectF(toMm(r.x()), toMm(r.y()), toMm(r.width()), toMm(r.height())), image);
    });
}

bool PageCanvas::drawPicture(const QRectF& r, const QPicture& picture)
{
    return keep([=, this] {
        return m_doc.addPicture(QRectF(toMm(r.x()), toMm(r.y()), toMm(r.width()), toMm(r.height())), picture);
    });
}

double PageCanvas::textWidth(const QString& text) const { return fromMm(PageDocument::textWidthMm(text, m_font)); }

double PageCanvas::printTable(double x, double y, const ReportTable& source, const TableOptions& options)
{
    // The table is copied into the call, because a replay needs it after the caller's own may have
    // changed or gone.
    return keep([=, this, table = source]() -> double {
        PageTableFlow flow;
        flow.table = &table;
        flow.allColumns();
        if (!flow.widthsPx.isEmpty() && flow.widthsPx[0] < 5) flow.widthsPx[0] = 0;
        flow.proto.font = table.fontFamily().isEmpty() || !(table.fontPx() > 0)
                              ? m_font
                              : PageDocument::pixelFont(table.fontFamily(), table.fontPx());
        flow.proto.framed = options.framed;
        flow.originMm = QPointF(toMm(x), toMm(y));
        // On paper 297 mm high with a gap of 5, rows end at 292, or at 282 above a visible footer
        // of 10. The options are in millimetres even when x and y are pixels.
        flow.bottomMm =
            setup().pageHeightMm() - options.bottomGapMm - (m_doc.footer().visible ? m_doc.footer().heightMm : 0.0);
        flow.rightMm = setup().pageWidthMm() - setup().marginsMm.right();
        flow.continueTopMm = options.continueTopMm;
        flow.repeatFixedRows = options.repeatFixedRows;
        return fromMm(flow.flowInto(m_doc));
    });
}
