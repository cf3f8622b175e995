#include "output/ReportTemplate.h"

#include "output/GridReport.h"
#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>
#include <optional>

namespace {

const QString kReport = QStringLiteral("TfrxReport");

struct KindName {
    TemplateKind kind;
    const char* name;
};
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

bool isObjectTag(const QString& tag) { return tag.startsWith(QLatin1String("Tfrx")); }

// Numbers as the file writes them: digits with an optional point and exponent; no inf, nan or hex.
std::optional<double> strictNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!re.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString numberText(double v)
{
    if (std::fabs(v) < 1e-9) return QStringLiteral("0");
    QString s = QString::number(v, 'f', 5);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

// Delphi colours: decimal BGR; clNone means none.
constexpr qint64 clNone = 0x1FFFFFFF;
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

QString TemplateObject::classNameOf(TemplateKind kind)
{
    for (const KindName& k : kKinds)
        if (k.kind == kind) return QLatin1String(k.name);
    return QString();
}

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

double TemplateObject::number(const QString& attr, double fallback) const
{
    if (!m_e.hasAttribute(attr)) return fallback;
    return strictNumber(m_e.attribute(attr)).value_or(fallback);
}

void TemplateObject::setNumber(const QString& attr, double value)
{
    if (m_e.hasAttribute(attr) && strictNumber(m_e.attribute(attr)) == value) return; // keep the file's spelling
    m_e.setAttribute(attr, numberText(value));
}

QString TemplateObject::text(const QString& attr, const QString& fallback) const
{
    return m_e.hasAttribute(attr) ? m_e.attribute(attr) : fallback;
}

void TemplateObject::setText(const QString& attr, const QString& value)
{
    if (m_e.attribute(attr) == value && m_e.hasAttribute(attr)) return;
    m_e.setAttribute(attr, value);
}

bool TemplateObject::flag(const QString& attr, bool fallback) const
{
    if (!m_e.hasAttribute(attr)) return fallback;
    const QString v = m_e.attribute(attr);
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    return fallback;
}

void TemplateObject::setFlag(const QString& attr, bool value)
{
    if (m_e.hasAttribute(attr) && flag(attr, !value) == value) return;
    m_e.setAttribute(attr, value ? QStringLiteral("True") : QStringLiteral("False"));
}

QRectF TemplateObject::geometry() const
{
    return QRectF(number(QStringLiteral("Left")), number(QStringLiteral("Top")), number(QStringLiteral("Width")),
                  number(QStringLiteral("Height")));
}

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
    f.setPointSizeF(fontPixels() * 72.0 / 96.0); // pixels of 96 per inch, whatever the device
    const int style = int(number(QStringLiteral("Font.Style"), 0));
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    return f;
}

int TemplateObject::fontPixels() const
{
    return qMax(1, int(std::lround(std::fabs(number(QStringLiteral("Font.Height"), -13)))));
}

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
    const int px = f.pixelSize() > 0 ? f.pixelSize() : int(std::lround(f.pointSizeF() * 96.0 / 72.0));
    setNumber(QStringLiteral("Font.Height"), -qMax(1, px));
    const int style = (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
    setNumber(QStringLiteral("Font.Style"), style);
    setFlag(QStringLiteral("ParentFont"), false);
}

QColor TemplateObject::fontColor() const
{
    const QColor c = delphiColor(text(QStringLiteral("Font.Color")), Qt::black);
    return c.isValid() ? c : QColor(Qt::black);
}

Qt::Alignment TemplateObject::alignment() const
{
    Qt::Alignment a;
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
    if (h != text(QStringLiteral("HAlign"), QStringLiteral("haLeft"))) setText(QStringLiteral("HAlign"), h);
    if (v != text(QStringLiteral("VAlign"), QStringLiteral("vaTop"))) setText(QStringLiteral("VAlign"), v);
}

int TemplateObject::frameSides() const { return int(number(QStringLiteral("Frame.Typ"), 0)) & 15; }

void TemplateObject::setFrameSides(int sides) { setNumber(QStringLiteral("Frame.Typ"), sides & 15); }

double TemplateObject::frameWidth() const { return number(QStringLiteral("Frame.Width"), 1); }

QColor TemplateObject::frameColor() const
{
    const QColor c = delphiColor(text(QStringLiteral("Frame.Color")), Qt::black);
    return c.isValid() ? c : QColor(Qt::black);
}

QColor TemplateObject::fill() const
{
    if (!m_e.hasAttribute(QStringLiteral("Color"))) return QColor();
    return delphiColor(text(QStringLiteral("Color")), QColor());
}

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
    if (image.isNull()) {
        m_e.removeAttribute(QStringLiteral("Picture.PropData"));
        return;
    }
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    setPictureFile(png);
}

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
    if (!check.loadFromData(bytes)) return false;
    QByteArray data;
    data.append(char(className.size()));
    data.append(className);
    if (sized) {
        const quint32 n = quint32(bytes.size());
        for (int i = 0; i < 4; ++i) data.append(char((n >> (8 * i)) & 0xFF));
    }
    data.append(bytes);
    m_e.setAttribute(QStringLiteral("Picture.PropData"), QString::fromLatin1(hexOf(data)));
    return true;
}

QString TemplateObject::dataSetName() const
{
    const QString n = text(QStringLiteral("DataSetName"));
    return n.isEmpty() ? text(QStringLiteral("DataSet")) : n;
}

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
    s.paperMm = QSizeF(qMax(1.0, w), qMax(1.0, h));
    s.marginsMm = QMarginsF(number(QStringLiteral("LeftMargin"), 10), number(QStringLiteral("TopMargin"), 10),
                            number(QStringLiteral("RightMargin"), 10), number(QStringLiteral("BottomMargin"), 10));
    return s;
}

void TemplateObject::setPageSetup(const PageSetup& s)
{
    const QSizeF lying = s.pageSizeMm();
    setNumber(QStringLiteral("PaperWidth"), lying.width());
    setNumber(QStringLiteral("PaperHeight"), lying.height());
    const bool landscape = s.orientation == QPageLayout::Landscape;
    const QString o = landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait");
    if (m_e.hasAttribute(QStringLiteral("Orientation")) || landscape) setText(QStringLiteral("Orientation"), o);
    static const struct {
        QPageSize::PageSizeId id;
        int code;
    } sizes[] = {{QPageSize::A4, 9},  {QPageSize::A3, 8},     {QPageSize::A5, 11},
                 {QPageSize::B5, 13}, {QPageSize::Letter, 1}, {QPageSize::Legal, 5}};
    int code = 256; // a custom size
    for (const auto& sz : sizes) {
        const QSizeF p = QPageSize::size(sz.id, QPageSize::Millimeter);
        if (std::fabs(p.width() - s.paperMm.width()) < 0.5 && std::fabs(p.height() - s.paperMm.height()) < 0.5)
            code = sz.code;
    }
    setNumber(QStringLiteral("PaperSize"), code);
    setNumber(QStringLiteral("LeftMargin"), s.marginsMm.left());
    setNumber(QStringLiteral("TopMargin"), s.marginsMm.top());
    setNumber(QStringLiteral("RightMargin"), s.marginsMm.right());
    setNumber(QStringLiteral("BottomMargin"), s.marginsMm.bottom());
}

QList<TemplateObject> TemplateObject::children() const
{
    QList<TemplateObject> out;
    for (QDomElement c = m_e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (isObjectTag(c.tagName())) out << TemplateObject(c);
    return out;
}

TemplateObject TemplateObject::addChild(TemplateKind kind)
{
    QDomElement e = m_e.ownerDocument().createElement(classNameOf(kind));
    m_e.appendChild(e);
    return TemplateObject(e);
}

void TemplateObject::remove()
{
    QDomNode parent = m_e.parentNode();
    if (!parent.isNull()) parent.removeChild(m_e);
}

// ---------------------------------------------------------------------------------------- report

ReportTemplate::ReportTemplate()
{
    m_doc.appendChild(
        m_doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = m_doc.createElement(kReport);
    root.setAttribute(QStringLiteral("Version"), QStringLiteral("4.0"));
    root.setAttribute(QStringLiteral("ScriptLanguage"), QStringLiteral("PascalScript"));
    m_doc.appendChild(root);
}

ReportTemplate::ReportTemplate(const ReportTemplate& other) : m_doc(other.m_doc.cloneNode(true).toDocument()) {}

ReportTemplate& ReportTemplate::operator=(const ReportTemplate& other)
{
    if (this != &other) m_doc = other.m_doc.cloneNode(true).toDocument();
    return *this;
}

ReportTemplate ReportTemplate::builtIn()
{
    using G = GridReportLayout;
    ReportTemplate t;
    QDomElement root = t.m_doc.documentElement();
    QDomElement datasets = t.m_doc.createElement(QStringLiteral("Datasets"));
    QDomElement item = t.m_doc.createElement(QStringLiteral("item"));
    item.setAttribute(QStringLiteral("DataSet"), QStringLiteral("ArrayDS"));
    item.setAttribute(QStringLiteral("DataSetName"), QStringLiteral("ArrayDS"));
    datasets.appendChild(item);
    root.appendChild(datasets);
    root.appendChild(t.m_doc.createElement(QStringLiteral("Variables")));

    TemplateObject page = TemplateObject(root).addChild(TemplateKind::Page);
    page.setName(QStringLiteral("Page1"));
    PageSetup setup;
    setup.setPaper(QStringLiteral("A4"));
    setup.marginsMm = QMarginsF(G::marginMm, G::marginMm, G::marginMm, G::marginMm);
    page.setPageSetup(setup);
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
        m.setMemoText(QStringLiteral("[header%1]").arg(i + 1));
    }

    TemplateObject master = page.addChild(TemplateKind::MasterData);
    master.setName(QStringLiteral("MasterData1"));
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

TemplateObject ReportTemplate::page1() const
{
    for (const TemplateObject& p : pages())
        if (p.name() == QLatin1String("Page1")) return p;
    return TemplateObject();
}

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
    if (name.isEmpty()) return TemplateObject();
    for (const TemplateObject& o : allObjects())
        if (o.name() == name) return o;
    return TemplateObject();
}

QString ReportTemplate::freeName(const QString& prefix) const
{
    QSet<QString> used;
    for (const TemplateObject& o : allObjects()) used.insert(o.name());
    for (int n = 1;; ++n) {
        const QString candidate = prefix + QString::number(n);
        if (!used.contains(candidate)) return candidate;
    }
}

QByteArray ReportTemplate::toXml() const
{
    // The declaration always says UTF-8, whatever an older file declared.
    QDomDocument copy = m_doc.cloneNode(true).toDocument();
    for (QDomNode n = copy.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isProcessingInstruction() && n.toProcessingInstruction().target() == QLatin1String("xml")) {
            copy.removeChild(n);
            break;
        }
    }
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    out += copy.toByteArray(1);
    return out;
}

// ---------------------------------------------------------------------------------------- files

namespace {

QString decodeText(const QByteArray& bytes, QString* reason)
{
    // The declaration names the encoding; only an older file's Big5 is not UTF-8.
    static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const QString head = QString::fromLatin1(bytes.left(200));
    const auto m = decl.match(head);
    const QString encoding = m.hasMatch() ? m.captured(1).toLower() : QStringLiteral("utf-8");
    if (encoding == QLatin1String("big5") || encoding == QLatin1String("big-5") || encoding == QLatin1String("cp950")) {
        QStringDecoder big5("Big5");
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
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        *reason = QStringLiteral("檔案的文字不是 UTF-8");
        return QString();
    }
    return text;
}

// Checks what the DOM would silently accept: the tokens, the nesting, the size of the report.
bool scan(const QString& text, QString* reason)
{
    QXmlStreamReader xml(text);
    int objects = 0;
    bool rootSeen = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            *reason = QStringLiteral("檔案含有文件類型宣告 (DOCTYPE)");
            return false;
        }
        if (token == QXmlStreamReader::EntityReference) {
            *reason = QStringLiteral("檔案含有未定義的實體");
            return false;
        }
        if (token == QXmlStreamReader::StartElement) {
            if (!rootSeen) {
                rootSeen = true;
                if (xml.name() != kReport) {
                    *reason = QStringLiteral("不是報表格式檔");
                    return false;
                }
            }
            if (isObjectTag(xml.name().toString()) && ++objects > TemplateFile::maxObjects) {
                *reason = QStringLiteral("物件超過 100,000 個");
                return false;
            }
        }
    }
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
        if (!o.element().hasAttribute(attr)) return true;
        const QString label = o.name().isEmpty() ? o.className() : o.name();
        const auto v = strictNumber(o.element().attribute(attr));
        if (!v) {
            *reason = QStringLiteral("%1 的 %2 不是有效的數值: %3").arg(label, attr, o.element().attribute(attr));
            return false;
        }
        if (*v < lo || *v > hi) {
            *reason = QStringLiteral("%1 的 %2 超出 0 至 10 公尺: %3").arg(label, attr, o.element().attribute(attr));
            return false;
        }
        return true;
    };
    for (const TemplateObject& o : t.allObjects()) {
        const TemplateKind k = o.kind();
        if (k == TemplateKind::Other || k == TemplateKind::BarCode || k == TemplateKind::OtherBand) continue;
        if (k == TemplateKind::Page) {
            for (const char* a :
                 {"PaperWidth", "PaperHeight", "LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
                if (!check(o, QLatin1String(a), 0, TemplateUnits::maxMm)) return false;
            continue;
        }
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

bool TemplateFile::parse(const QByteArray& bytes, ReportTemplate& out, QString* reason)
{
    QString why;
    if (bytes.size() > maxBytes) {
        why = QStringLiteral("檔案大於 32 MB");
    } else {
        const QString text = decodeText(bytes, &why);
        if (why.isEmpty() && scan(text, &why)) {
            ReportTemplate t;
            QString error;
            int line = 0;
            if (!t.document().setContent(text, &error, &line)) {
                why = QStringLiteral("不是正確的 XML 格式 (第 %1 行): %2").arg(line).arg(error);
            } else if (checkNumbers(t, &why)) {
                out = t;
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
    const QByteArray bytes = f.read(maxBytes + 1);
    return parse(bytes, out, reason);
}

bool TemplateFile::write(const QString& path, const ReportTemplate& report, QString* reason)
{
    QString error;
    if (writeFileAtomically(path, report.toXml(), &error)) return true;
    if (reason) *reason = error;
    return false;
}
