/*
 * Reads a report template from XML into a node tree, gives typed access to its elements and writes
 * the tree back. A TemplateObject is a handle sharing ownership of one node, so setting a value
 * through it changes the report it came from, while copying a ReportTemplate clones the tree.
 * Reading runs through size check, decodeText, readTree and checkNumbers, and the result reaches
 * the caller's report after the last of them passes. Setters leave an attribute alone when it
 * already means the wanted value, so untouched parts keep their spelling.
 */
#include "output/ReportTemplate.h"

#include "output/GridReport.h"
#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

// The file's XML as it was read: elements with their attributes in file order, and the text, CDATA,
// comments and processing instructions between them (text of blanks only between elements is
// layout, not kept).
struct TemplateXmlNode {
    enum Kind { Document, Element, Text, CData, Comment, Instruction };
    Kind kind = Element;
    QString name;  // an element's tag, an instruction's target
    QString value; // text, comment, an instruction's data
    // A list rather than a map, because the order in the file is written back as it was read.
    QList<std::pair<QString, QString>> attributes;
    QList<std::shared_ptr<TemplateXmlNode>> children;
    // Weak, since the parent owns its children through shared pointers; a strong link back would
    // form a cycle that is never freed.
    std::weak_ptr<TemplateXmlNode> parent;

    // Names are compared with case. The pointer leads into the attribute list and must not be kept
    // across a change to it; null means absent, which differs from present but empty.
    const QString* attribute(const QString& attr) const
    {
        for (const auto& a : attributes)
            if (a.first == attr) return &a.second;
        return nullptr;
    }
    // Changes an existing attribute in its place and adds a new one at the end, which keeps the
    // file's order stable.
    void setAttribute(const QString& attr, const QString& value)
    {
        for (auto& a : attributes)
            if (a.first == attr) {
                a.second = value;
                return;
            }
        attributes.append({attr, value});
    }
    void removeAttribute(const QString& attr)
    {
        attributes.removeIf([&](const auto& a) { return a.first == attr; });
    }
};

namespace {

using NodePtr = std::shared_ptr<TemplateXmlNode>;

NodePtr newNode(TemplateXmlNode::Kind kind, const QString& name = QString())
{
    auto n = std::make_shared<TemplateXmlNode>();
    n->kind = kind;
    n->name = name;
    return n;
}

// Sets both directions of the link together. Code that touched children directly would leave
// parent(), path() and remove() without a way up. It does not detach the child from a former
// parent.
void append(const NodePtr& parent, const NodePtr& child)
{
    child->parent = parent;
    parent->children.append(child);
}

// A deep copy (the depth is bounded by the reader and by what the program builds).
NodePtr cloneTree(const TemplateXmlNode& n)
{
    // The copy's top node has no parent; the nodes below get theirs through append.
    auto copy = std::make_shared<TemplateXmlNode>();
    copy->kind = n.kind;
    copy->name = n.name;
    copy->value = n.value;
    copy->attributes = n.attributes;
    copy->children.reserve(n.children.size());
    for (const NodePtr& c : n.children) append(copy, cloneTree(*c));
    return copy;
}

const QString kReport = QStringLiteral("TfrxReport");

struct KindName {
    TemplateKind kind;
    const char* name;
};
// Read in both directions, by tag in kindOf and by kind in classNameOf, so each kind and each tag
// must appear once.
const KindName kKinds[] = {
    {TemplateKind::Report, "TfrxReport"},
    {TemplateKind::Page, "TfrxReportPage"},
    {TemplateKind::ReportTitle, "TfrxReportTitle"},
    {TemplateKind::PageHeader, "TfrxPageHeader"},
    {TemplateKind::MasterData, "TfrxMasterData"},
    {TemplateKind::PageFooter, "TfrxPageFooter"},
    {TemplateKind::ReportSummary, "TfrxReportSummary"},
    {TemplateKind::Memo, "TfrxMemoView"},
    {TemplateKind::Line, "TfrxLineView"},
    {TemplateKind::Shape, "TfrxShapeView"},
    {TemplateKind::Picture, "TfrxPictureView"},
    {TemplateKind::Cross, "TfrxCrossView"},
    {TemplateKind::BarCode, "TfrxBarCodeView"},
};
// Band kinds outside the subset: kept in the file, printing nothing.
const char* const kOtherBands[] = {"TfrxGroupHeader", "TfrxGroupFooter", "TfrxDetailData",   "TfrxSubdetailData",
                                   "TfrxHeader",      "TfrxFooter",      "TfrxColumnHeader", "TfrxColumnFooter",
                                   "TfrxChild",       "TfrxOverlay",     "TfrxDataBand4",    "TfrxDataBand5",
                                   "TfrxDataBand6"};

// Tells report objects from the file's other elements, such as Datasets and Variables, which stay
// in the tree but are not offered as children.
bool isObjectTag(const QString& tag) { return tag.startsWith(QLatin1String("Tfrx")); }

// Numbers as the file writes them: digits with an optional point and exponent; no inf, nan or hex.
std::optional<double> strictNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!re.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // "1e999" matches the pattern but is too large for a double, so it is refused here.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString numberText(double v)
{
    // Exact zero, negative zero and rounding noise become a plain "0".
    if (std::fabs(v) < 1e-9) return QStringLiteral("0");
    // There are always five decimals, so the trimming stops at the point and cannot eat zeros of
    // the whole part: 100 gives "100.00000", then "100.", then "100".
    QString s = QString::number(v, 'f', 5);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

// Delphi colours: decimal BGR; clNone means none.
constexpr qint64 clNone = 0x1FFFFFFF;
// Red sits in the lowest byte: "255" is red and "16711680" (0xFF0000) is blue. clNone gives an
// invalid QColor, which callers read as no colour; text that is no number, or a number outside
// 0..0xFFFFFF, gives the fallback.
QColor delphiColor(const QString& text, const QColor& fallback)
{
    const auto v = strictNumber(text);
    if (!v) return fallback;
    const qint64 n = qint64(*v);
    if (n == clNone) return QColor();
    if (n < 0 || n > 0xFFFFFF) return fallback;
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

QByteArray hexOf(const QByteArray& bytes) { return bytes.toHex().toUpper(); }

} // namespace

// ---------------------------------------------------------------------------------------- objects

TemplateKind TemplateObject::kindOf(const QString& className)
{
    for (const KindName& k : kKinds)
        if (className == QLatin1String(k.name)) return k.kind;
    for (const char* b : kOtherBands)
        if (className == QLatin1String(b)) return TemplateKind::OtherBand;
    return TemplateKind::Other;
}

// Other and OtherBand stand for many tags and have no entry in the table, so they give an empty
// string.
QString TemplateObject::classNameOf(TemplateKind kind)
{
    for (const KindName& k : kKinds)
        if (k.kind == kind) return QLatin1String(k.name);
    return QString();
}

// Decides which stretch attribute applies in stretches().
bool TemplateObject::isBand() const
{
    switch (kind()) {
    case TemplateKind::ReportTitle:
    case TemplateKind::PageHeader:
    case TemplateKind::MasterData:
    case TemplateKind::PageFooter:
    case TemplateKind::ReportSummary:
    case TemplateKind::OtherBand: return true;
    default: return false;
    }
}

QString TemplateObject::className() const { return m_e ? m_e->name : QString(); }

bool TemplateObject::has(const QString& attr) const { return m_e && m_e->attribute(attr); }

// An absent attribute and one that is not a strict number both give the fallback, so a caller
// cannot tell them apart here; has() does.
double TemplateObject::number(const QString& attr, double fallback) const
{
    if (!has(attr)) return fallback;
    return strictNumber(text(attr)).value_or(fallback);
}

void TemplateObject::setNumber(const QString& attr, double value)
{
    // An attribute "20.0" set to 20 stays "20.0". One holding unreadable text compares unequal to
    // any number and is replaced.
    if (!m_e || (has(attr) && strictNumber(text(attr)) == value)) return; // keep the file's spelling
    m_e->setAttribute(attr, numberText(value));
}

QString TemplateObject::text(const QString& attr, const QString& fallback) const
{
    const QString* v = m_e ? m_e->attribute(attr) : nullptr;
    return v ? *v : fallback;
}

void TemplateObject::setText(const QString& attr, const QString& value)
{
    // An attribute that is absent is written even when the new value is empty, since absent and
    // empty are not the same.
    if (!m_e || (has(attr) && text(attr) == value)) return;
    m_e->setAttribute(attr, value);
}

// True and False are read in any case; other text, such as "1", counts as unknown and gives the
// fallback.
bool TemplateObject::flag(const QString& attr, bool fallback) const
{
    if (!has(attr)) return fallback;
    const QString v = text(attr);
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    return fallback;
}

void TemplateObject::setFlag(const QString& attr, bool value)
{
    // The fallback is the opposite of the wanted value, so an attribute with unknown text never
    // looks as if it were already right and gets rewritten.
    if (!m_e || (has(attr) && flag(attr, !value) == value)) return;
    m_e->setAttribute(attr, value ? QStringLiteral("True") : QStringLiteral("False"));
}

QRectF TemplateObject::geometry() const
{
    return QRectF(number(QStringLiteral("Left")), number(QStringLiteral("Top")), number(QStringLiteral("Width")),
                  number(QStringLiteral("Height")));
}

// Going through setNumber keeps the sides that did not change as the file spelt them.
void TemplateObject::setGeometry(const QRectF& r)
{
    setNumber(QStringLiteral("Left"), r.left());
    setNumber(QStringLiteral("Top"), r.top());
    setNumber(QStringLiteral("Width"), r.width());
    setNumber(QStringLiteral("Height"), r.height());
}

QFont TemplateObject::font() const
{
    QFont f(text(QStringLiteral("Font.Name"), QStringLiteral("Arial")));
    // The default of 13 pixels becomes 13 * 72 / 96 = 9.75 points.
    f.setPointSizeF(fontPixels() * 72.0 / 96.0); // pixels of 96 per inch, whatever the device
    // A set of bits: 3 is bold and italic together. setFont builds the same bits.
    const int style = int(number(QStringLiteral("Font.Style"), 0));
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    return f;
}

int TemplateObject::fontPixels() const
{
    // The sign of the height is dropped, so -13 and 13 give the same size. The lower bound of 1
    // keeps a zero height from producing a font size of 0, which Qt does not accept.
    return qMax(1, int(std::lround(std::fabs(number(QStringLiteral("Font.Height"), -13)))));
}

// Uses the same pixel-to-point factor as font(), so a font made here and stored with setFont comes
// back at its pixel size: 16 pixels are 12 points and return as 16.
QFont TemplateObject::pixelFont(const QString& family, int px, bool bold)
{
    QFont f(family);
    f.setPointSizeF(px * 72.0 / 96.0);
    f.setBold(bold);
    return f;
}

void TemplateObject::setFont(const QFont& f)
{
    setText(QStringLiteral("Font.Name"), f.family());
    // pixelSize() is -1 for a font sized in points, so the size is then converted: 12 points are
    // 16 pixels, stored as -16.
    const int px = f.pixelSize() > 0 ? f.pixelSize() : int(std::lround(f.pointSizeF() * 96.0 / 72.0));
    setNumber(QStringLiteral("Font.Height"), -qMax(1, px));
    const int style = (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
    setNumber(QStringLiteral("Font.Style"), style);
    // The object now has a font of its own, so it must not be marked as taking its parent's.
    setFlag(QStringLiteral("ParentFont"), false);
}

QColor TemplateObject::fontColor() const
{
    const QColor c = delphiColor(text(QStringLiteral("Font.Color")), Qt::black);
    // Text needs a colour to be visible, so clNone turns to black here; fill() keeps it as "none".
    return c.isValid() ? c : QColor(Qt::black);
}

Qt::Alignment TemplateObject::alignment() const
{
    Qt::Alignment a;
    // Absent or unknown values end as left and top. The names are compared with case.
    const QString h = text(QStringLiteral("HAlign"), QStringLiteral("haLeft"));
    if (h == QLatin1String("haRight"))
        a |= Qt::AlignRight;
    else if (h == QLatin1String("haCenter"))
        a |= Qt::AlignHCenter;
    else if (h == QLatin1String("haBlock"))
        a |= Qt::AlignJustify;
    else
        a |= Qt::AlignLeft;
    const QString v = text(QStringLiteral("VAlign"), QStringLiteral("vaTop"));
    if (v == QLatin1String("vaBottom"))
        a |= Qt::AlignBottom;
    else if (v == QLatin1String("vaCenter"))
        a |= Qt::AlignVCenter;
    else
        a |= Qt::AlignTop;
    return a;
}

void TemplateObject::setAlignment(Qt::Alignment a)
{
    QString h = QStringLiteral("haLeft");
    // The order decides when several flags are set: right wins over centre, and centre over
    // justified.
    if (a & Qt::AlignRight)
        h = QStringLiteral("haRight");
    else if (a & Qt::AlignHCenter)
        h = QStringLiteral("haCenter");
    else if (a & Qt::AlignJustify)
        h = QStringLiteral("haBlock");
    QString v = QStringLiteral("vaTop");
    if (a & Qt::AlignBottom)
        v = QStringLiteral("vaBottom");
    else if (a & Qt::AlignVCenter)
        v = QStringLiteral("vaCenter");
    // Compared with the effective value, default included, so an object without HAlign that is set
    // to left does not gain an attribute.
    if (h != text(QStringLiteral("HAlign"), QStringLiteral("haLeft"))) setText(QStringLiteral("HAlign"), h);
    if (v != text(QStringLiteral("VAlign"), QStringLiteral("vaTop"))) setText(QStringLiteral("VAlign"), v);
}

// Four bits, one for each side of the frame; higher bits in the file are masked away here and in
// setFrameSides.
int TemplateObject::frameSides() const { return int(number(QStringLiteral("Frame.Typ"), 0)) & 15; }

void TemplateObject::setFrameSides(int sides) { setNumber(QStringLiteral("Frame.Typ"), sides & 15); }

double TemplateObject::frameWidth() const { return number(QStringLiteral("Frame.Width"), 1); }

QColor TemplateObject::frameColor() const
{
    const QColor c = delphiColor(text(QStringLiteral("Frame.Color")), Qt::black);
    // A frame colour of clNone also falls back to black; whether a frame is drawn at all is a
    // matter of its sides.
    return c.isValid() ? c : QColor(Qt::black);
}

// An invalid colour means no fill. A missing attribute, clNone and an unreadable value all give
// it.
QColor TemplateObject::fill() const
{
    if (!has(QStringLiteral("Color"))) return QColor();
    return delphiColor(text(QStringLiteral("Color")), QColor());
}

// Bands carry a plain flag, other objects a mode; both smActualHeight and smMaxHeight count as
// stretching.
bool TemplateObject::stretches() const
{
    if (isBand()) return flag(QStringLiteral("Stretched"), false);
    const QString mode = text(QStringLiteral("StretchMode"), QStringLiteral("smDontStretch"));
    return mode == QLatin1String("smActualHeight") || mode == QLatin1String("smMaxHeight");
}

QImage TemplateObject::picture() const
{
    const QByteArray data = QByteArray::fromHex(text(QStringLiteral("Picture.PropData")).toLatin1());
    if (data.isEmpty()) return QImage();
    // A class name (length byte and name), then the picture, for some classes after its size.
    const int nameLength = quint8(data.at(0));
    QByteArray body = data.mid(1 + nameLength);
    if (body.size() >= 4) {
        // The size is little-endian: 300 bytes are stored as 2C 01 00 00. It is dropped only when
        // it equals the number of bytes after it, so a picture without a size keeps its first four
        // bytes.
        const quint32 size = quint8(body[0]) | quint32(quint8(body[1])) << 8 | quint32(quint8(body[2])) << 16 |
                             quint32(quint8(body[3])) << 24;
        if (size == quint32(body.size() - 4)) body = body.mid(4);
    }
    QImage img;
    if (!img.loadFromData(body)) return QImage();
    return img;
}

void TemplateObject::setPicture(const QImage& image)
{
    if (!m_e) return;
    // A null image removes the attribute altogether instead of storing an empty one.
    if (image.isNull()) {
        m_e->removeAttribute(QStringLiteral("Picture.PropData"));
        return;
    }
    // Whatever the image came from, it is stored as PNG; setPictureFile keeps a file's own bytes
    // instead.
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    setPictureFile(png);
}

// Recognises the format by its first bytes and stores the bytes unchanged behind a class name, in
// the layout picture() reads. A JPEG starts at offset 1 + 10 + 4 = 15, a PNG, which has no size
// field, at 1 + 9 = 10.
bool TemplateObject::setPictureFile(const QByteArray& bytes)
{
    QByteArray className;
    bool sized = true;
    if (bytes.startsWith("\x89PNG")) {
        className = "TPngImage";
        sized = false;
    } else if (bytes.startsWith("\xFF\xD8")) {
        className = "TJPEGImage";
    } else if (bytes.startsWith("BM")) {
        className = "TBitmap";
    } else {
        return false;
    }
    QImage check;
    // Decoded once as a test: a file with the right first bytes but a broken body is refused, and
    // the picture already stored stays.
    if (!m_e || !check.loadFromData(bytes)) return false;
    QByteArray data;
    data.append(char(className.size()));
    data.append(className);
    if (sized) {
        const quint32 n = quint32(bytes.size());
        for (int i = 0; i < 4; ++i) data.append(char((n >> (8 * i)) & 0xFF));
    }
    data.append(bytes);
    m_e->setAttribute(QStringLiteral("Picture.PropData"), QString::fromLatin1(hexOf(data)));
    return true;
}

// DataSetName goes first; DataSet serves when that is absent or empty.
QString TemplateObject::dataSetName() const
{
    const QString n = text(QStringLiteral("DataSetName"));
    return n.isEmpty() ? text(QStringLiteral("DataSet")) : n;
}

// A negative count in the file reads as no rows.
int TemplateObject::rowCount() const { return qMax(0, int(number(QStringLiteral("RowCount"), 0))); }

PageSetup TemplateObject::pageSetup() const
{
    PageSetup s;
    double w = number(QStringLiteral("PaperWidth"), 210);
    double h = number(QStringLiteral("PaperHeight"), 297);
    const bool landscape = text(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
    s.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The file gives the paper as it lies; the page setup keeps it upright.
    if (landscape) std::swap(w, h);
    // At least 1 mm each way, so a zero size in the file does not give an empty page.
    s.paperMm = QSizeF(qMax(1.0, w), qMax(1.0, h));
    s.marginsMm = QMarginsF(number(QStringLiteral("LeftMargin"), 10), number(QStringLiteral("TopMargin"), 10),
                            number(QStringLiteral("RightMargin"), 10), number(QStringLiteral("BottomMargin"), 10));
    return s;
}

void TemplateObject::setPageSetup(const PageSetup& s)
{
    // The reverse of pageSetup(): upright A4 turned across is written as 297 by 210.
    const QSizeF lying = s.pageSizeMm();
    setNumber(QStringLiteral("PaperWidth"), lying.width());
    setNumber(QStringLiteral("PaperHeight"), lying.height());
    const bool landscape = s.orientation == QPageLayout::Landscape;
    const QString o = landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait");
    // A portrait page that never named its orientation stays without the attribute; an existing
    // one must be updated, or an old poLandscape would remain.
    if (has(QStringLiteral("Orientation")) || landscape) setText(QStringLiteral("Orientation"), o);
    static const struct {
        QPageSize::PageSizeId id;
        int code;
    } sizes[] = {{QPageSize::A4, 9},  {QPageSize::A3, 8},     {QPageSize::A5, 11},
                 {QPageSize::B5, 13}, {QPageSize::Letter, 1}, {QPageSize::Legal, 5}};
    int code = 256; // a custom size
    for (const auto& sz : sizes) {
        const QSizeF p = QPageSize::size(sz.id, QPageSize::Millimeter);
        // Compared upright with half a millimetre of tolerance, because paper sizes kept in other
        // units do not convert to whole millimetres.
        if (std::fabs(p.width() - s.paperMm.width()) < 0.5 && std::fabs(p.height() - s.paperMm.height()) < 0.5)
            code = sz.code;
    }
    setNumber(QStringLiteral("PaperSize"), code);
    setNumber(QStringLiteral("LeftMargin"), s.marginsMm.left());
    setNumber(QStringLiteral("TopMargin"), s.marginsMm.top());
    setNumber(QStringLiteral("RightMargin"), s.marginsMm.right());
    setNumber(QStringLiteral("BottomMargin"), s.marginsMm.bottom());
}

// The handles share the nodes, while the list itself is a snapshot: objects added or removed later
// do not show in it.
QList<TemplateObject> TemplateObject::children() const
{
    QList<TemplateObject> out;
    if (!m_e) return out;
    for (const NodePtr& c : m_e->children)
        if (c->kind == TemplateXmlNode::Element && isObjectTag(c->name)) out << TemplateObject(c);
    return out;
}

// The new object goes last among its siblings and has no attributes yet, so its getters give their
// defaults until values are set.
TemplateObject TemplateObject::addChild(TemplateKind kind)
{
    if (!m_e) return TemplateObject();
    NodePtr e = newNode(TemplateXmlNode::Element, classNameOf(kind));
    append(m_e, e);
    return TemplateObject(e);
}

void TemplateObject::remove()
{
    if (const NodePtr parent = m_e ? m_e->parent.lock() : nullptr) {
        // The handle itself still holds the node, so the object with its subtree lives on,
        // detached, as long as a handle to it does.
        parent->children.removeOne(m_e);
        m_e->parent.reset();
    }
}

TemplateObject TemplateObject::parent() const
{
    const NodePtr p = m_e ? m_e->parent.lock() : nullptr;
    // The root element's parent is the document node, which is no object, so the root answers with
    // an empty handle.
    return p && p->kind == TemplateXmlNode::Element ? TemplateObject(p) : TemplateObject();
}

// Climbs to the root element and puts each index in front, so the list reads from the root down;
// the root's own path is empty. ReportTemplate::at follows it back, also in a copy of the report,
// where handles from the original do not apply.
QList<int> TemplateObject::path() const
{
    QList<int> out;
    NodePtr n = m_e;
    for (NodePtr p = n ? n->parent.lock() : nullptr; p && p->kind == TemplateXmlNode::Element;
         n = p, p = p->parent.lock()) {
        int i = 0;
        for (const NodePtr& c : p->children) {
            if (c == n) break;
            // Counts elements of any name, comments and text left out. It must match the counting
            // in at(), and it differs from positions in children(), which skips elements such as
            // Datasets.
            if (c->kind == TemplateXmlNode::Element) ++i;
        }
        out.prepend(i);
    }
    return out;
}

// ---------------------------------------------------------------------------------------- report

ReportTemplate::ReportTemplate() : m_doc(newNode(TemplateXmlNode::Document))
{
    NodePtr root = newNode(TemplateXmlNode::Element, kReport);
    // A new report has just this root element, so root() gives a usable handle straight away.
    root->setAttribute(QStringLiteral("Version"), QStringLiteral("4.0"));
    root->setAttribute(QStringLiteral("ScriptLanguage"), QStringLiteral("PascalScript"));
    append(m_doc, root);
}

// Shares nothing with the original: a handle taken from one report never changes the other.
ReportTemplate::ReportTemplate(const ReportTemplate& other) : m_doc(cloneTree(*other.m_doc)) {}

ReportTemplate& ReportTemplate::operator=(const ReportTemplate& other)
{
    // Handles taken from this report before the assignment still point into the former tree, so
    // they have to be fetched again, for instance by path. Assigning a report to itself keeps the
    // tree.
    if (this != &other) m_doc = cloneTree(*other.m_doc);
    return *this;
}

// The document node may hold comments or instructions ahead of the root, so the first element is
// looked for, not the first child.
TemplateObject ReportTemplate::root() const
{
    for (const NodePtr& c : m_doc->children)
        if (c->kind == TemplateXmlNode::Element) return TemplateObject(c);
    return TemplateObject();
}

// An empty path gives the root. An index past the last element, or a negative one, gives an empty
// handle.
TemplateObject ReportTemplate::at(const QList<int>& path) const
{
    NodePtr n = root().m_e;
    if (!n) return TemplateObject();
    for (int i : path) {
        NodePtr next;
        for (const NodePtr& c : n->children)
            if (c->kind == TemplateXmlNode::Element && i-- == 0) {
                next = c;
                break;
            }
        if (!next) return TemplateObject();
        n = next;
    }
    return TemplateObject(n);
}

// Builds the page of GridReportLayout as an editable template, from the same measures. Objects are
// attached to their parent before their values are set, since the handle addChild returns already
// belongs to the tree.
ReportTemplate ReportTemplate::builtIn()
{
    using G = GridReportLayout;
    ReportTemplate t;
    const NodePtr root = t.root().m_e;
    const NodePtr datasets = newNode(TemplateXmlNode::Element, QStringLiteral("Datasets"));
    const NodePtr item = newNode(TemplateXmlNode::Element, QStringLiteral("item"));
    item->setAttribute(QStringLiteral("DataSet"), QStringLiteral("ArrayDS"));
    item->setAttribute(QStringLiteral("DataSetName"), QStringLiteral("ArrayDS"));
    append(datasets, item);
    append(root, datasets);
    append(root, newNode(TemplateXmlNode::Element, QStringLiteral("Variables")));

    TemplateObject page = t.root().addChild(TemplateKind::Page);
    page.setName(QStringLiteral("Page1"));
    PageSetup setup;
    setup.setPaper(QStringLiteral("A4"));
    setup.marginsMm = QMarginsF(G::marginMm, G::marginMm, G::marginMm, G::marginMm);
    page.setPageSetup(setup);
    // Page sizes are in millimetres, object positions in template units, hence the conversion.
    const double width = TemplateUnits::fromMm(setup.pageWidthMm() - 2 * G::marginMm);
    const double strip = 20; // the designer's caption strip above each band

    TemplateObject title = page.addChild(TemplateKind::ReportTitle);
    title.setName(QStringLiteral("ReportTitle1"));
    title.setGeometry(QRectF(0, strip, width, G::titleBandHeight));
    title.setFlag(QStringLiteral("Stretched"), true);
    const char* const names[3] = {"ArrayDSbankAddress", "Memo2", "Memo3"};
    for (int i = 0; i < 3; ++i) {
        const G::HeaderBox b = G::headerBox(i);
        TemplateObject m = title.addChild(TemplateKind::Memo);
        m.setName(QLatin1String(names[i]));
        m.setGeometry(QRectF(0, b.top, width, b.height));
        m.setFont(TemplateObject::pixelFont(QString::fromUtf8(b.family), int(b.fontPx), true));
        m.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        m.setWordWrap(false);
        // The three memos hold the placeholders [header1], [header2] and [header3].
        m.setMemoText(QStringLiteral("[header%1]").arg(i + 1));
    }

    TemplateObject master = page.addChild(TemplateKind::MasterData);
    master.setName(QStringLiteral("MasterData1"));
    // One caption strip goes ahead of each band, so the tops are 20, then 40 + 74.01577 =
    // 114.01577, then 60 + 74.01577 + 62 = 196.01577 for the footer.
    master.setGeometry(QRectF(0, strip * 2 + G::titleBandHeight, width, 62));
    master.setNumber(QStringLiteral("RowCount"), 1);
    master.setFlag(QStringLiteral("AllowSplit"), true);
    master.setFlag(QStringLiteral("Stretched"), true);
    TemplateObject cross = master.addChild(TemplateKind::Cross);
    cross.setName(QStringLiteral("Cross1"));
    cross.setGeometry(QRectF(0, 0, width, 62));
    cross.setFlag(QStringLiteral("Border"), false);
    cross.setFlag(QStringLiteral("ShowColumnHeader"), false);
    cross.setFlag(QStringLiteral("ShowRowHeader"), false);
    cross.setFlag(QStringLiteral("ShowColumnTotal"), false);
    cross.setFlag(QStringLiteral("ShowRowTotal"), false);
    cross.setFlag(QStringLiteral("ShowCorner"), false);

    TemplateObject footer = page.addChild(TemplateKind::PageFooter);
    footer.setName(QStringLiteral("PageFooter1"));
    footer.setGeometry(QRectF(0, strip * 3 + G::titleBandHeight + 62, width, G::footerHeight));
    return t;
}

QList<TemplateObject> ReportTemplate::pages() const
{
    QList<TemplateObject> out;
    for (const TemplateObject& c : root().children())
        if (c.kind() == TemplateKind::Page) out << c;
    return out;
}

// Looks for the name, not the position, so a report whose pages are all named otherwise gives an
// empty handle.
TemplateObject ReportTemplate::page1() const
{
    for (const TemplateObject& p : pages())
        if (p.name() == QLatin1String("Page1")) return p;
    return TemplateObject();
}

// Parents come before their children, in file order, and the root is not in the list. Objects
// inside an element without the Tfrx prefix are not reached.
QList<TemplateObject> ReportTemplate::allObjects() const
{
    QList<TemplateObject> out;
    std::function<void(const TemplateObject&)> walk = [&](const TemplateObject& o) {
        for (const TemplateObject& c : o.children()) {
            out << c;
            walk(c);
        }
    };
    walk(root());
    return out;
}

TemplateObject ReportTemplate::find(const QString& name) const
{
    // Objects without a name exist, and an empty search would otherwise return the first of them.
    if (name.isEmpty()) return TemplateObject();
    for (const TemplateObject& o : allObjects())
        if (o.name() == name) return o;
    return TemplateObject();
}

QString ReportTemplate::freeName(const QString& prefix) const
{
    QSet<QString> used;
    for (const TemplateObject& o : allObjects()) used.insert(o.name());
    // The lowest free number is taken, gaps included: the built-in report uses Memo2 and Memo3, so
    // "Memo" gives Memo1 first and then Memo4.
    for (int n = 1;; ++n) {
        const QString candidate = prefix + QString::number(n);
        if (!used.contains(candidate)) return candidate;
    }
}

namespace {

// Quotes, line feeds and tabs are replaced in attributes alone; in text they can stand as they are
// and keep the file legible.
QString escaped(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += attribute ? QLatin1String("&quot;") : QLatin1String("\""); break;
        // Line ends and tabs inside an attribute would be read back as blanks.
        case '\n': out += attribute ? QLatin1String("&#10;") : QLatin1String("\n"); break;
        // Replaced in text as well, because an XML reader turns a bare carriage return into a line
        // feed.
        case '\r': out += QLatin1String("&#13;"); break;
        case '\t': out += attribute ? QLatin1String("&#9;") : QLatin1String("\t"); break;
        default:
            // Control characters cannot stand in an XML file: a pasted one would make it unreadable.
            if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF) out += c;
        }
    }
    return out;
}

// Looks at direct children only; writeNode passes the answer down to deeper levels through asText.
bool holdsText(const TemplateXmlNode& n)
{
    for (const NodePtr& c : n.children)
        if (c->kind == TemplateXmlNode::Text || c->kind == TemplateXmlNode::CData) return true;
    return false;
}

// One node, indented by its depth; an element holding text (or inside one) writes its content as it
// stands, with no blanks added.
void writeNode(QString& out, const TemplateXmlNode& n, int depth, bool asText)
{
    const QString indent = asText ? QString() : QString(depth, QLatin1Char(' '));
    const QString end = asText ? QString() : QStringLiteral("\n");
    switch (n.kind) {
    case TemplateXmlNode::Document:
        for (const NodePtr& c : n.children) writeNode(out, *c, 0, false);
        return;
    case TemplateXmlNode::Text: out += escaped(n.value, false); return;
    case TemplateXmlNode::CData:
        // A CDATA section cannot contain its own end mark, so it is split there: "a]]>b" is
        // written as two sections, "a]]" and ">b".
        out += QLatin1String("<![CDATA[") +
               QString(n.value).replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>")) + QLatin1String("]]>");
        return;
    case TemplateXmlNode::Comment: out += indent + QLatin1String("<!--") + n.value + QLatin1String("-->") + end; return;
    case TemplateXmlNode::Instruction:
        out += indent + QLatin1String("<?") + n.name + (n.value.isEmpty() ? QString() : QLatin1String(" ") + n.value) +
               QLatin1String("?>") + end;
        return;
    case TemplateXmlNode::Element: break;
    }
    out += indent + QLatin1Char('<') + n.name;
    for (const auto& a : n.attributes)
        out += QLatin1Char(' ') + a.first + QLatin1String("=\"") + escaped(a.second, true) + QLatin1Char('"');
    if (n.children.isEmpty()) {
        out += QLatin1String("/>") + end;
        return;
    }
    out += QLatin1Char('>');
    // Once an element holds text, added line breaks or indents would become part of its content,
    // so the whole subtree below it is written without them.
    const bool text = asText || holdsText(n);
    if (!text) out += QLatin1Char('\n');
    for (const NodePtr& c : n.children) writeNode(out, *c, depth + 1, text);
    out += (text ? QString() : indent) + QLatin1String("</") + n.name + QLatin1Char('>') + end;
}

} // namespace

QByteArray ReportTemplate::toXml() const
{
    // The declaration always says UTF-8, whatever an older file declared.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    writeNode(out, *m_doc, 0, false);
    return out.toUtf8();
}

// ---------------------------------------------------------------------------------------- files

namespace {

QString decodeText(const QByteArray& bytes, QString* reason)
{
    // The declaration names the encoding; only an older file's Big5 is not UTF-8.
    static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    // Latin-1 gives one character per byte, so the positions found here are byte positions. The
    // declaration is ASCII, so they also fit the decoded text, where the encoding name is
    // replaced.
    const QString head = QString::fromLatin1(bytes.left(200));
    const auto m = decl.match(head);
    const QString encoding = m.hasMatch() ? m.captured(1).toLower() : QStringLiteral("utf-8");
    if (encoding == QLatin1String("big5") || encoding == QLatin1String("big-5") || encoding == QLatin1String("cp950")) {
        QStringDecoder big5("Big5");
        // Whether Big5 can be decoded depends on the Qt build; without it the file is refused, as
        // one with broken characters is.
        if (big5.isValid()) {
            QString text = big5(bytes);
            if (!big5.hasError()) {
                // The text is decoded now: its declaration must not ask for Big5 again.
                text.replace(m.capturedStart(1), m.capturedLength(1), QStringLiteral("utf-8"));
                return text;
            }
        }
        *reason = QStringLiteral("檔案的 Big5 文字無法解讀");
        return QString();
    }
    // Any other declared encoding is tried as UTF-8 too, and bytes that do not fit give a reason
    // rather than damaged text.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        *reason = QStringLiteral("檔案的文字不是 UTF-8");
        return QString();
    }
    return text;
}

// Reads the file's tree in one pass, refusing what a template never holds: a DOCTYPE or an entity,
// another root, more nodes or a deeper nesting than a template needs.
bool readTree(const QString& text, const NodePtr& doc, QString* reason)
{
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false); // prefixes and namespace declarations stay as they stand
    // The chain of open elements, with the document node at the bottom; a new node is attached to
    // the last one.
    QList<NodePtr> open{doc};
    // Tags and attribute names repeat through a file: one shared copy of each of the first ones.
    QList<QString> names;
    auto shared = [&names](QStringView name) {
        for (const QString& n : std::as_const(names))
            if (n == name) return n;
        const QString n = name.toString();
        // The list stops at 128 names because it is searched from the start for each tag and
        // attribute; later names simply get their own copy.
        if (names.size() < 128) names.append(n);
        return n;
    };
    int nodes = 0;
    bool rootSeen = false;
    auto add = [&](const NodePtr& n) {
        // The node is attached before the count is tested, so a refused file leaves a partial tree
        // in doc; parse discards it.
        append(open.last(), n);
        if (++nodes <= TemplateFile::maxObjects) return true;
        *reason = QStringLiteral("物件超過 100,000 個");
        return false;
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        // A DOCTYPE is where entities are declared, so stopping here means none is ever expanded.
        case QXmlStreamReader::DTD: *reason = QStringLiteral("檔案含有文件類型宣告 (DOCTYPE)"); return false;
        case QXmlStreamReader::EntityReference: *reason = QStringLiteral("檔案含有未定義的實體"); return false;
        case QXmlStreamReader::StartElement: {
            const QString tag = shared(xml.qualifiedName());
            if (!rootSeen) {
                rootSeen = true;
                if (tag != kReport) {
                    *reason = QStringLiteral("不是報表格式檔");
                    return false;
                }
            }
            // The document node counts in open, so its size is the depth the new element would
            // have: 1 for the root. The limit also bounds the recursion in cloneTree, writeNode
            // and allObjects.
            if (open.size() > TemplateFile::maxDepth) {
                *reason = QStringLiteral("元素的巢狀層次超過 %1 層 (第 %2 行)")
                              .arg(TemplateFile::maxDepth)
                              .arg(xml.lineNumber());
                return false;
            }
            NodePtr e = newNode(TemplateXmlNode::Element, tag);
            const QXmlStreamAttributes attrs = xml.attributes();
            e->attributes.reserve(attrs.size());
            for (const QXmlStreamAttribute& a : attrs)
                e->attributes.append({shared(a.qualifiedName()), a.value().toString()});
            if (!add(e)) return false;
            open.append(e);
            break;
        }
        case QXmlStreamReader::EndElement: open.removeLast(); break;
        case QXmlStreamReader::Characters:
            if (xml.isCDATA()) {
                NodePtr c = newNode(TemplateXmlNode::CData);
                c->value = xml.text().toString();
                if (!add(c)) return false;
            } else if (!xml.isWhitespace() && open.size() > 1) {
                NodePtr t = newNode(TemplateXmlNode::Text);
                t->value = xml.text().toString();
                if (!add(t)) return false;
            }
            break;
        case QXmlStreamReader::Comment: {
            NodePtr c = newNode(TemplateXmlNode::Comment);
            c->value = xml.text().toString();
            if (!add(c)) return false;
            break;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            NodePtr pi = newNode(TemplateXmlNode::Instruction, xml.processingInstructionTarget().toString());
            pi->value = xml.processingInstructionData().toString();
            if (!add(pi)) return false;
            break;
        }
        default: break; // the declaration, the document's end
        }
    }
    // The loop also ends on a syntax error, so the end of the loop alone does not mean the file
    // was complete.
    if (xml.hasError()) {
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            *reason = QStringLiteral("檔案不完整 (第 %1 行)").arg(xml.lineNumber());
        else
            *reason = QStringLiteral("不是正確的 XML 格式 (第 %1 行): %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    if (!rootSeen) {
        *reason = QStringLiteral("不是報表格式檔");
        return false;
    }
    return true;
}

// The numbers the program reads must be numbers, and every size within 0 to 10 m.
bool checkNumbers(const ReportTemplate& t, QString* reason)
{
    const double maxUnits = TemplateUnits::maxUnits();
    auto check = [&](const TemplateObject& o, const QString& attr, double lo, double hi) {
        // A missing attribute is fine, since the getters have a default for it.
        if (!o.has(attr)) return true;
        // An object without a name is reported by its class, so the message still points to
        // something.
        const QString label = o.name().isEmpty() ? o.className() : o.name();
        const QString value = o.text(attr);
        const auto v = strictNumber(value);
        if (!v) {
            *reason = QStringLiteral("%1 的 %2 不是有效的數值: %3").arg(label, attr, value);
            return false;
        }
        if (*v < lo || *v > hi) {
            *reason = QStringLiteral("%1 的 %2 超出 0 至 10 公尺: %3").arg(label, attr, value);
            return false;
        }
        return true;
    };
    for (const TemplateObject& o : t.allObjects()) {
        const TemplateKind k = o.kind();
        // These kinds pass unchecked, so odd numbers in them do not keep the file from opening.
        if (k == TemplateKind::Other || k == TemplateKind::BarCode || k == TemplateKind::OtherBand) continue;
        if (k == TemplateKind::Page) {
            for (const char* a :
                 {"PaperWidth", "PaperHeight", "LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
                if (!check(o, QLatin1String(a), 0, TemplateUnits::maxMm)) return false;
            // Page sizes and margins are in millimetres and have been checked against maxMm; the
            // limits below are in template units and do not apply to a page.
            continue;
        }
        // Positions and font heights may be negative, widths and heights may not.
        if (!check(o, QStringLiteral("Left"), -maxUnits, maxUnits) ||
            !check(o, QStringLiteral("Top"), -maxUnits, maxUnits) || !check(o, QStringLiteral("Width"), 0, maxUnits) ||
            !check(o, QStringLiteral("Height"), 0, maxUnits) ||
            !check(o, QStringLiteral("Font.Height"), -maxUnits, maxUnits) ||
            !check(o, QStringLiteral("Frame.Width"), 0, maxUnits))
            return false;
    }
    return true;
}

} // namespace

// On failure out is left untouched and the reason is stored if the caller asked for one.
bool TemplateFile::parse(const QByteArray& bytes, ReportTemplate& out, QString* reason)
{
    QString why;
    if (bytes.size() > maxBytes) {
        why = QStringLiteral("檔案大於 32 MB");
    } else {
        const QString text = decodeText(bytes, &why);
        // An empty reason is the sign of success here; the text alone cannot say, since an empty
        // file also decodes to empty text.
        if (why.isEmpty()) {
            ReportTemplate t;
            // A new ReportTemplate already has a root element, and root() would find that one
            // ahead of the root just read, so reading starts with a bare document node.
            t.m_doc = newNode(TemplateXmlNode::Document);
            if (readTree(text, t.m_doc, &why) && checkNumbers(t, &why)) {
                // Handles the caller took from out earlier keep pointing into its former tree.
                out.m_doc = std::move(t.m_doc); // no copy of what was just read
                return true;
            }
        }
    }
    if (reason) *reason = why;
    return false;
}

bool TemplateFile::read(const QString& path, ReportTemplate& out, QString* reason)
{
    QFile f(path);
    if (f.exists() && f.size() > maxBytes) { // never read a file that large into memory
        if (reason) *reason = QStringLiteral("檔案大於 32 MB");
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (reason) *reason = QStringLiteral("無法開啟檔案: %1").arg(f.errorString());
        return false;
    }
    // One byte more than allowed is asked for: should the file have grown since the size check, or
    // its size not be known, parse sees the excess and refuses instead of reading a cut-off file.
    const QByteArray bytes = f.read(maxBytes + 1);
    return parse(bytes, out, reason);
}

bool TemplateFile::write(const QString& path, const ReportTemplate& report, QString* reason)
{
    QString error;
    // The XML is built in full before the write begins, so the file is not opened while the tree
    // is still being turned into text.
    if (writeFileAtomically(path, report.toXml(), &error)) return true;
    if (reason) *reason = error;
    return false;
}
