/*
 * Builds pages out of items measured in millimetres, and lays a report table down and across those
 * pages. Items go onto the last page, so the order of calls decides where they land, and starting
 * a page closes the one before it. Text is measured against a fixed high-resolution device with
 * the same font substitution that stored items get, so the line breaks and column widths chosen
 * here do not follow a screen. For a table, the flow first settles the column widths, then cuts
 * the columns into strips that fit the paper, then runs the rows of one strip after another down
 * the pages, handing over one table block per page.
 */
#include "platform/PageDocument.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

// paperMm stays upright whatever the orientation, so A4 gives 210 x 297 in portrait and 297 x 210
// in landscape. Position arithmetic must start from this size, not from paperMm.
QSizeF PageSetup::pageSizeMm() const
{
    if (orientation == QPageLayout::Landscape) return paperMm.transposed();
    return paperMm;
}

// The name must match exactly, case included. An unknown name leaves the paper as it was, and the
// orientation and margins are not touched in either case.
bool PageSetup::setPaper(const QString& name)
{
    static const QHash<QString, QPageSize::PageSizeId> ids = {
        {"A3", QPageSize::A3}, {"A4", QPageSize::A4},  {"A5", QPageSize::A5},         {"A6", QPageSize::A6},
        {"B5", QPageSize::B5}, {"C5", QPageSize::C5E}, {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal}};
    const auto it = ids.find(name);
    if (it == ids.end()) return false;
    paperMm = QPageSize::size(it.value(), QPageSize::Millimeter);
    return true;
}

bool PageSetup::validCustomSize(double widthMm, double heightMm)
{
    auto ok = [](double v) { return v >= 10.0 && v <= 2000.0; }; // also false for NaN
    return ok(widthMm) && ok(heightMm);
}

double PageTable::widthMm() const
{
    double w = 0;
    for (double c : colWidthsMm) w += c;
    return w;
}

double PageTable::heightMm() const
{
    double h = 0;
    for (double r : rowHeightsMm) h += r;
    return h;
}

// The pointers lead into this page's own item list, so they are good only until that list changes
// or the page goes away.
QVector<const PageItem*> Page::itemsOf(PageItem::Kind kind) const
{
    QVector<const PageItem*> out;
    for (const PageItem& it : items)
        if (it.kind == kind) out.append(&it);
    return out;
}

PageDocument::PageDocument(const PageSetup& setup) : m_setup(setup) {}

// Replacements run one after the other on the same string. The values put in hold no braces, so
// none of them can form a new variable: "{PAGE}/{NUMPAGES}" on page 2 of 5 becomes "2/5".
QString PageFooter::textFor(int pageNumber, int pageCount, const QDateTime& when) const
{
    QString t = text;
    t.replace(QLatin1String("{PAGE}"), QString::number(pageNumber));
    t.replace(QLatin1String("{NUMPAGES}"), QString::number(pageCount));
    t.replace(QLatin1String("{DATE}"), when.date().toString(QStringLiteral("yyyy/MM/dd")));
    t.replace(QLatin1String("{TIME}"), when.time().toString(QStringLiteral("HH:mm:ss")));
    return t;
}

// Measured upwards from the bottom margin. With upright A4, margins of 10 and a height of 6, the
// bottom is 297 - 10 = 287 and the box starts at (10, 281), 190 wide.
QRectF PageDocument::footerRectMm() const
{
    const QSizeF page = m_setup.pageSizeMm();
    const QMarginsF m = m_setup.marginsMm;
    const double bottom = page.height() - m.bottom();
    return QRectF(m.left(), bottom - m_footer.heightMm, page.width() - m.left() - m.right(), m_footer.heightMm);
}

int PageDocument::addPage()
{
    // A page drawn is not drawn on again: its items give back the room kept for more.
    if (!m_pages.isEmpty()) m_pages.last().items.squeeze();
    m_pages.append(Page());
    return m_pages.size() - 1;
}

// The reference points into the page list, so it must not be kept across a call that adds a page
// or clears the document.
Page& PageDocument::current()
{
    if (m_pages.isEmpty()) addPage();
    return m_pages.last();
}

void PageDocument::addText(const QRectF& boxMm, const QString& text, const QFont& font, Qt::Alignment align,
                           const QColor& color, bool wrap)
{
    PageItem it;
    it.kind = PageItem::Text;
    it.rectMm = boxMm;
    it.text = text;
    // The family is substituted before the lookup, so a font asked for under its old name and one
    // asked for under its mapped name end up as the same shared copy.
    it.font = sharedFont(substituteFont(font));
    it.align = align;
    it.color = color;
    it.wrap = wrap;
    current().items.append(it);
}

void PageDocument::addTextAt(const QPointF& topLeftMm, const QString& text, const QFont& font, const QColor& color)
{
    // A little room on the right so that rounding on a device never clips the last glyph.
    const QSizeF size(textWidthMm(text, font) + 1.0, textHeightMm(font));
    addText(QRectF(topLeftMm, size), text, font, Qt::AlignLeft | Qt::AlignTop, color);
}

void PageDocument::addLine(const QLineF& lineMm, double penWidthMm, const QColor& color)
{
    PageItem it;
    it.kind = PageItem::Line;
    it.lineMm = lineMm;
    it.penWidthMm = penWidthMm;
    it.color = color;
    current().items.append(it);
}

void PageDocument::addRect(const QRectF& rectMm, double penWidthMm, const QColor& color, const QColor& fill)
{
    PageItem it;
    it.kind = PageItem::Rect;
    it.rectMm = rectMm;
    it.penWidthMm = penWidthMm;
    it.color = color;
    it.fill = fill;
    current().items.append(it);
}

// The page size is read at the time of the call; changing the setup later does not fit the stored
// image again.
bool PageDocument::addImage(const QRectF& rectMm, const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
    // Written as a negated comparison so that NaN sizes are turned away along with zero and
    // negative ones, before they reach the divisions below.
    if (!(rectMm.width() > 0) || !(rectMm.height() > 0)) return false;
    const QSizeF page = m_setup.pageSizeMm();
    QRectF r = rectMm;
    const QRectF pageRect(QPointF(0, 0), page);
    // QRectF::contains also accepts points on the edge. A corner exactly on the right or bottom
    // edge would leave no room and scale the image to nothing, so those two edges are tested
    // separately.
    if (!pageRect.contains(r.topLeft()) || r.left() >= page.width() || r.top() >= page.height()) {
        const QMarginsF m = m_setup.marginsMm;
        // The quarter-page cap keeps at least three quarters of each side free for the image, even
        // when the margins are very large.
        r.moveTopLeft(QPointF(std::min(m.left(), page.width() / 4), std::min(m.top(), page.height() / 4)));
    }
    const double roomW = page.width() - r.left();
    const double roomH = page.height() - r.top();
    if (r.width() > roomW || r.height() > roomH) {
        // The tighter side sets one scale for both. A box of 300 x 100 at (10, 10) on upright A4
        // has 200 x 287 of room, so the scale is min(0.667, 2.87) and the result is 200 x 66.7.
        const double scale = std::min(roomW / r.width(), roomH / r.height());
        r.setSize(r.size() * scale);
    }
    PageItem it;
    it.kind = PageItem::Image;
    it.rectMm = r;
    it.image = image;
    current().items.append(it);
    return true;
}

bool PageDocument::addPicture(const QRectF& rectMm, const QPicture& picture)
{
    const QRectF drawn = picture.boundingRect();
    if (picture.isNull() || drawn.isEmpty() || !(rectMm.width() > 0) || !(rectMm.height() > 0)) return false;
    // A drawing of 200 x 100 in a box of 50 x 50 becomes 50 x 25; the centring below then leaves
    // 12.5 free above and below it.
    const QSizeF size = QSizeF(drawn.size()).scaled(rectMm.size(), Qt::KeepAspectRatio);
    PageItem it;
    it.kind = PageItem::Picture;
    it.rectMm = QRectF(rectMm.center() - QPointF(size.width() / 2, size.height() / 2), size);
    // Copies of the item share this one constant picture instead of each holding its own.
    it.picture = std::make_shared<const QPicture>(picture);
    current().items.append(it);
    return true;
}

// The item holds its own copy of the table, which is what lets the table flow empty its block and
// fill it again after the call.
void PageDocument::addTable(const PageTable& table)
{
    PageItem it;
    it.kind = PageItem::Table;
    it.table = table;
    it.table.font = sharedFont(substituteFont(table.font));
    // The flow grows these lists row by row, so the spare capacity is given back before the item
    // is kept.
    it.table.rows.squeeze();
    it.table.rowHeightsMm.squeeze();
    current().items.append(it);
}

namespace {
// Measuring happens at a fixed, fine resolution so results do not depend on the screen.
constexpr double measureDpi = 1200.0;

// Only the image's resolution matters, not its four by four pixels: 1200 / 25.4 * 1000 rounds to
// 47244 dots per metre. It is built on first use and then shared by all the measuring below.
const QImage& measureDevice()
{
    static const QImage img = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        const int dpm = qRound(measureDpi / PageUnits::mmPerInch * 1000.0);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}
} // namespace

double PageDocument::textWidthMm(const QString& text, const QFont& font)
{
    QFontMetricsF fm(paperFont(font), &measureDevice());
    return fm.horizontalAdvance(text) * PageUnits::mmPerInch / measureDpi;
}

double PageDocument::textHeightMm(const QFont& font)
{
    QFontMetricsF fm(paperFont(font), &measureDevice());
    return fm.height() * PageUnits::mmPerInch / measureDpi;
}

double PageDocument::textHeightMm(const QString& text, const QFont& font, double widthMm, bool wrap)
{
    QFontMetricsF fm(paperFont(font), &measureDevice());
    // At least one device pixel, so that a zero or negative width still gives the layout a valid
    // box.
    const double width = std::max(1.0, widthMm * measureDpi / PageUnits::mmPerInch);
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWrapAnywhere : 0);
    // The enormous height keeps the box from limiting the result; only the width shapes the lines.
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e9), flags, text);
    // An empty text still needs the height of one line.
    return std::max(r.height(), fm.height()) * PageUnits::mmPerInch / measureDpi;
}

// Each paragraph is handled on its own. One that fits is taken over unchanged, blanks included; a
// longer one loses its indentation, has the rest wrapped in the width left over, and gets the
// indentation back on each line. An empty text gives one empty line, but a paragraph of nothing
// but blanks that is too wide gives no line at all.
QStringList PageDocument::breakLines(const QString& text, const QFont& font, double widthMm)
{
    const QFont paper = paperFont(font);
    const QFontMetricsF fm(paper, &measureDevice());
    // A little short of the width: a device of another resolution may round the advances its own way.
    const double room = widthMm * 0.995 * measureDpi / PageUnits::mmPerInch;
    // With no usable width (zero, negative or NaN) the text comes back as a single entry, its own
    // line breaks still inside.
    if (!(room > 0)) return {text};
    // Most cells are short: no character of the font is wider than its widest.
    const auto fits = [&](const QString& line) {
        // The cheap test avoids measuring, but the widest-character bound holds only for
        // characters this font has itself. One drawn from a fallback font may be wider, and a
        // surrogate is only half a character, so both go to the real measurement.
        if (line.size() * fm.maxWidth() <= room &&
            std::all_of(line.begin(), line.end(), [&](QChar c) { return !c.isSurrogate() && fm.inFont(c); }))
            return true;
        return fm.horizontalAdvance(line) <= room;
    };
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (fits(paragraph)) {
            lines << paragraph;
            continue;
        }
        qsizetype lead = 0;
        while (lead < paragraph.size() && paragraph[lead].isSpace()) ++lead;
        QString indent = paragraph.left(lead);
        double indentWidth = fm.horizontalAdvance(indent);
        // Keeps at least half of the room for the words. With 40 mm of room an indentation of 10
        // leaves 30 for each line, while one of 25 is dropped and the lines get all 40.
        if (indentWidth > room / 2) {
            indent.clear();
            indentWidth = 0;
        }
        const QString body = paragraph.mid(lead);
        QTextLayout layout(body, paper, &measureDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line's start and length are read, since it
            // decides how much text the line takes.
            line.setLineWidth(room - indentWidth);
            // Blanks at a break would otherwise count as part of the line and shift right-aligned
            // or centred text.
            QString part = body.mid(line.textStart(), line.textLength());
            while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
            if (!part.isEmpty()) lines << indent + part;
        }
        layout.endLayout();
    }
    return lines;
}

// The lookup ignores blanks around the name but not its case. A family that is not in the table is
// returned exactly as passed, blanks included.
QString PageDocument::substituteFamily(const QString& family)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("細明體"), QStringLiteral("AR PL UMing TW")},
        {QStringLiteral("新細明體"), QStringLiteral("AR PL UMing TW")},
        {QStringLiteral("MingLiU"), QStringLiteral("AR PL UMing TW")},
        {QStringLiteral("PMingLiU"), QStringLiteral("AR PL UMing TW")},
        {QStringLiteral("微軟正黑體"), QStringLiteral("Noto Sans CJK TC")},
        {QStringLiteral("Microsoft JhengHei"), QStringLiteral("Noto Sans CJK TC")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Noto Sans CJK TC")},
    };
    return table.value(family.trimmed(), family);
}

QFont PageDocument::substituteFont(const QFont& font)
{
    QFont f = font;
    const QString fam = substituteFamily(font.family());
    if (fam != font.family()) f.setFamily(fam);
    // A font set in pixels reports no point size and would shrink on a fine device. At 96 pixels
    // per inch, 16 px becomes 12 pt; a font that already has a point size is left alone.
    if (f.pointSizeF() <= 0 && f.pixelSize() > 0) f.setPointSizeF(f.pixelSize() * 72.0 / 96.0);
    return f;
}

QFont PageDocument::paperFont(const QFont& font)
{
    QFont f = substituteFont(font);
    f.setHintingPreference(QFont::PreferNoHinting);
    // The flag is added to the strategy the font already carries, so the caller's other choices
    // survive.
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    return f;
}

// The list is kept per thread, so no lock is needed, and fonts are shared only among items made on
// the same thread.
QFont PageDocument::sharedFont(const QFont& font)
{
    // Prints use a handful of fonts; a document that used ever new ones would only stop sharing.
    thread_local QHash<QFont, QFont> fonts;
    const auto it = fonts.constFind(font);
    if (it != fonts.constEnd()) return it.value();
    // Bounds the list. Items hold their own QFont, so clearing it takes nothing from them; later
    // equal fonts just start a new shared copy.
    if (fonts.size() >= 512) fonts.clear();
    fonts.insert(font, font);
    return font;
}

QFont PageDocument::pixelFont(const QString& family, double px, bool bold)
{
    QFont f(substituteFamily(family));
    f.setPointSizeF(px * 72.0 / 96.0);
    f.setBold(bold);
    return f;
}

// columns and widthsPx run in parallel, slot by slot, so they are refilled together. Without a
// table both end up empty.
void PageTableFlow::allColumns()
{
    columns.clear();
    widthsPx.clear();
    if (!table) return;
    for (int c = 0; c < table->colCount(); ++c) {
        columns.append(c);
        widthsPx.append(table->colWidth(c));
    }
}

namespace {
// A run of one mark ("-----", "====="): a rule drawn across its cell, never broken over lines.
bool isRule(const QString& text)
{
    // Needs a text that is not empty; cellAt tests for that first.
    const QChar mark = text.front();
    return !mark.isLetterOrNumber() && !mark.isSpace() &&
           std::all_of(text.begin(), text.end(), [mark](QChar c) { return c == mark; });
}
} // namespace

// The table must be set. slot counts the printed columns and row the table's rows, so slot is
// translated to a table column before the table is asked anything.
PageTableCell PageTableFlow::cellAt(int slot, int row) const
{
    const int col = columns.value(slot, -1);
    PageTableCell cell;
    cell.bold = table->isBold(row) || (boldFixedRows && row < table->fixedRows());
    cell.align = table->alignment(col, row) | (table->isAmount(col) ? amountVertical : textVertical);
    // The cell keeps its weight and alignment but has no text, so the row still has one cell per
    // printed column.
    if (widthsPx.value(slot) <= blankUpToPx) return cell;
    cell.text = table->cell(col, row);
    // These stay on one line with shrinkToFit still on, so a wide amount is set smaller rather
    // than broken.
    if (table->isAmount(col) || table->isDate(col) || cell.text.isEmpty() || isRule(cell.text)) return cell;
    QFont font = proto.font;
    // The weight has to be set before breaking: bold letters are usually wider, and lines measured
    // in the plain font could overrun the cell.
    font.setBold(cell.bold);
    const QStringList lines = PageDocument::breakLines(cell.text, font, widthMm(slot) - 2 * proto.paddingMm);
    // A figure in a text column stays whole on its line.
    if (lines.size() > 1 && ReportTable::isFigureText(cell.text)) return cell;
    cell.text = lines.join(QLatin1Char('\n'));
    // The lines were broken to the column's width at the table's own size, so nothing needs to be
    // set smaller.
    cell.shrinkToFit = false;
    return cell;
}

// Works on a copy of the widths and returns it unchanged unless narrowing the text columns alone
// brings everything onto the page. For example, with room for 718, other columns taking 400 and
// text columns of 300 and 200, the total of 900 is too wide. If the least widths are 120 and 100,
// the narrowest total is 620, which fits, so the two text columns share 718 - 400 = 318.
QVector<int> PageTableFlow::paperWidthsPx() const
{
    QVector<int> widths = widthsPx;
    if (!table || !(rightMm > 0)) return widths;
    // Rounded down so the columns cannot pass the edge; the small addition keeps a width that is
    // whole but for floating-point error from losing a pixel. 190 mm is 718.1 px, so the room is
    // 718.
    const int room = int(std::floor(PageUnits::mmToPx(rightMm - originMm.x()) + 1e-6));
    long long total = 0;
    for (int w : widths) total += std::max(w, 0);
    if (total <= room) return widths;
    // The text columns, between their least width and the width given; the others as given.
    QVector<int> texts, least, given;
    long long others = 0;
    bool figures = false;
    QFont bold = proto.font;
    bold.setBold(true);
    const double glimpse = PageDocument::textWidthMm(QStringLiteral("中中中中中中"), proto.font);
    for (int slot = 0; slot < widths.size(); ++slot) {
        const int col = columns.value(slot, -1);
        const int w = std::max(widths[slot], 0);
        const bool figure = table->isAmount(col) || table->isDate(col);
        figures = figures || figure;
        // Figure columns and columns too narrow to show text keep their width, so they are taken
        // off the room before the text columns share it.
        if (figure || w <= blankUpToPx) {
            others += w;
            continue;
        }
        // A text column keeps its titles whole and a glimpse of its texts.
        double need = glimpse;
        for (int r = 0; r < table->fixedRows(); ++r)
            need = std::max(need, PageDocument::textWidthMm(table->cell(col, r),
                                                            boldFixedRows || table->isBold(r) ? bold : proto.font));
        texts << slot;
        given << w;
        // Capped at the given width so that a column is never widened: one given 50 whose title
        // needs 80 has a least width of 50.
        least << std::min(w, int(std::ceil(PageUnits::mmToPx(need + 2 * proto.paddingMm))));
    }
    long long narrowest = others;
    for (int w : least) narrowest += w;
    // Without figures nothing is pushed off the page; where the figures do not fit even so, the columns
    // go on over further pages as they are.
    if (!figures || texts.isEmpty() || narrowest > room) return widths;
    // The tests above make sure the room passed here is at least the sum of the least widths and
    // less than the sum of the given ones.
    const QVector<int> shared = shareColumnRoom(least, given, int(room - others));
    for (int i = 0; i < texts.size(); ++i) widths[texts[i]] = shared[i];
    return widths;
}

// rowHeightPx, when set, overrides the table's own heights. The floor of one pixel means a row
// always moves the flow downwards.
double PageTableFlow::rowHeightMm(int row) const
{
    return PageUnits::pxToMm(std::max(rowHeightPx > 0 ? rowHeightPx : table->rowHeight(row), 1));
}

double PageTableFlow::widthMm(int slot) const { return PageUnits::pxToMm(std::max(widthsPx.value(slot), 0)); }

// Fills strips from left to right. With 190 of room, a name column of 40 and four columns of 60,
// the first strip takes 40 + 60 + 60 = 160; the next column would make 220, so a second strip
// starts with the names again and takes the last two.
QVector<QVector<int>> PageTableFlow::columnSlices() const
{
    const int n = columns.size();
    QVector<QVector<int>> slices;
    QVector<int> names; // the leading printed columns that name the row
    double namesMm = 0;
    const int nameCols = table ? table->rowNameColumns() : 0;
    // Only an unbroken run of name columns at the left counts; the first other column ends it.
    for (int c = 0; c < n && columns[c] < nameCols; ++c) {
        names.append(c);
        namesMm += widthMm(c);
    }
    const double room = rightMm > 0 ? rightMm - originMm.x() : 0;
    QVector<int> strip;
    double used = 0;
    int own = 0; // the strip's columns that are not repeated names
    for (int c = 0; c < n; ++c) {
        const double w = widthMm(c);
        // own > 0 lets a column wider than the whole room have a strip to itself instead of
        // cutting strips without end.
        if (rightMm > 0 && own > 0 && used + w > room + 1e-6) {
            slices.append(strip);
            strip.clear();
            used = 0;
            own = 0;
            // The next strip starts with the row's names when they leave room for this column.
            if (!names.isEmpty() && c >= names.size() && namesMm + w <= room + 1e-6) {
                strip = names;
                used = namesMm;
            }
        }
        strip.append(c);
        used += w;
        ++own;
    }
    // Also reached without any columns, so the result holds at least one strip, possibly an empty
    // one.
    slices.append(strip);
    return slices;
}

// The return value belongs to the last strip, on the document's current page by then, so a caller
// can go on drawing below it there.
double PageTableFlow::flowInto(PageDocument& doc) const
{
    if (doc.pageCount() == 0) doc.addPage();
    double bottom = originMm.y();
    if (!table) return bottom;
    // Slicing and cell breaking both read widthsPx, so they must see the same narrowed widths. The
    // copy provides that and leaves the caller's flow as it was.
    PageTableFlow paper = *this;
    paper.widthsPx = paperWidthsPx();
    const QVector<QVector<int>> slices = paper.columnSlices();
    for (int i = 0; i < slices.size(); ++i) {
        QPointF origin = originMm;
        if (i > 0) {
            doc.addPage();
            origin.setY(continueTopMm);
        }
        bottom = paper.flowColumns(doc, slices[i], origin);
    }
    return bottom;
}

// Collects rows in one block and hands it over whenever the page is full. cursor is the bottom of
// what has been placed, and block always describes the document's current page.
double PageTableFlow::flowColumns(PageDocument& doc, const QVector<int>& strip, QPointF origin) const
{
    PageTable block = proto;
    block.colWidthsMm.clear();
    for (int c : strip) block.colWidthsMm.append(widthMm(c));
    block.rows.clear();
    block.rowHeightsMm.clear();
    block.originMm = origin;
    // Stored in the block so that the lines are spaced by the same pitch the row heights below are
    // calculated with.
    block.lineHeightMm = PageDocument::textHeightMm(proto.font);
    const double pitch = block.lineHeightMm;
    // A row's cells, each text as the lines its column holds.
    struct Laid {
        QVector<PageTableCell> cells;
        QVector<QStringList> lines;
        int count = 1; // the most lines of a cell
    };
    auto lay = [&](int r) {
        Laid l;
        l.cells.reserve(strip.size());
        l.lines.reserve(strip.size());
        for (int c : strip) {
            l.cells.append(cellAt(c, r));
            l.lines.append(l.cells.last().text.split(QLatin1Char('\n')));
            l.count = std::max(l.count, int(l.lines.last().size()));
        }
        return l;
    };
    // A row of 5 mm with a pitch of 4 mm takes 5 + 2 * 4 = 13 mm for three lines.
    auto heightOf = [&](int r, int lines) { return rowHeightMm(r) + (lines - 1) * pitch; };
    // How many lines of row r fit a height (none where not even its first line does).
    auto linesIn = [&](int r, double room) {
        if (room + 1e-9 < rowHeightMm(r)) return 0;
        // The reverse of heightOf: with those figures, 14 mm of room gives 1 + floor(9 / 4) = 3
        // lines. The small additions keep an exact fit from losing a line to rounding.
        return 1 + int(std::floor((room - rowHeightMm(r)) / pitch + 1e-9));
    };
    double cursor = origin.y();
    // Lines [from, from + n) of a laid row; its one-line cells on the row's first part only.
    auto place = [&](int r, const Laid& l, int from, int n) {
        QVector<PageTableCell> cells = l.cells;
        for (int i = 0; i < cells.size(); ++i) cells[i].text = l.lines[i].mid(from, n).join(QLatin1Char('\n'));
        const double h = heightOf(r, n);
        block.rows.append(cells);
        block.rowHeightsMm.append(h);
        cursor += h;
    };
    const int repeat = repeatFixedRows ? table->fixedRows() : 0;
    QVector<Laid> heading;
    double headingMm = 0;
    for (int f = 0; f < repeat; ++f) {
        heading.append(lay(f));
        headingMm += heightOf(f, heading.last().count);
    }
    // The room of a new page below the repeated heading: a row taller than that is split.
    const double pageRoom = bottomMm - continueTopMm - headingMm;
    int ownRows = 0; // rows of this block that are not repeated heading rows
    for (int r = 0; r < table->rowCount(); ++r) {
        const Laid l = r < repeat ? heading[r] : lay(r);
        // from moves only when lines are placed, so a row may go round several times. Take 80
        // lines, a first line of 5, a pitch of 4, a bottom at 287 and pages continuing at 20 below
        // the heading. With the cursor at 247 the row gives 9 lines to this page, 66 to the next
        // and the last 5 to a third.
        for (int from = 0; from < l.count;) {
            const int left = l.count - from;
            // A page holding only repeated headings is never closed, since a fresh page would be
            // just as full and the loop would not end.
            if (ownRows > 0 && cursor + heightOf(r, left) > bottomMm) {
                // A row that no page holds whole gives this page the lines that fit; any other row moves on whole.
                const int n = std::min(left, linesIn(r, bottomMm - cursor));
                if (heightOf(r, left) > pageRoom && n > 0) {
                    place(r, l, from, n);
                    from += n;
                }
                // The block must be added before the new page starts, because items go onto the
                // current page.
                doc.addTable(block);
                doc.addPage();
                block.rows.clear();
                block.rowHeightsMm.clear();
                block.originMm = QPointF(origin.x(), continueTopMm);
                cursor = continueTopMm;
                ownRows = 0;
                // When the break falls within the fixed rows themselves, the remaining ones are
                // still to come and repeating them here would print them twice.
                if (r >= repeat)
                    for (int f = 0; f < repeat; ++f) place(f, heading[f], 0, heading[f].count);
                // A page that starts inside a group of rows says whose they are: its heading row first.
                const int head = table->groupHeadOf(r);
                // A heading among the repeated rows is already on the page, and a row that is
                // itself the heading is about to be placed.
                if (head >= repeat && head < r) {
                    const Laid h = lay(head);
                    place(head, h, 0, h.count);
                }
                // Goes back with the same row, or what is left of it. ownRows is now zero, so the
                // next round places at least one line.
                continue;
            }
            // A page takes at least one line of its own, so a row taller than the page cannot stall the flow.
            const int n = cursor + heightOf(r, left) > bottomMm ? std::clamp(linesIn(r, bottomMm - cursor), 1, left) : left;
            place(r, l, from, n);
            from += n;
            ++ownRows;
        }
    }
    // The last page's rows are still waiting here, since the loop hands over a block only when it
    // breaks to a new page.
    if (!block.rows.isEmpty()) doc.addTable(block);
    return cursor;
}
