#pragma once
// A report template: the `.fr3` report file, kept as the XML tree it was read as. The subset the
// program understands is reached through TemplateObject handles (pages, bands, memos, lines,
// shapes, pictures, the cross view); a change through a handle changes only the attributes it
// names, so everything else in the file (scripts, bar codes, other band kinds, the data page,
// attributes nobody here knows) is written back exactly as it stood. Attributes keep the order they
// stood in; an attribute the program adds comes after them.
//
// Geometry is in report units of 96 per inch; paper and margins in millimetres. Objects in a band
// are placed relative to the band; objects directly on a page relative to the page's margins.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

#include "platform/PageDocument.h"

namespace TemplateUnits {
constexpr double perInch = 96.0;
inline double toMm(double units) { return units * 25.4 / perInch; }
inline double fromMm(double mm) { return mm * perInch / 25.4; }
// No object, band or paper is larger than 10 m.
constexpr double maxMm = 10000.0;
inline double maxUnits() { return fromMm(maxMm); }
} // namespace TemplateUnits

enum class TemplateKind {
    Report,
    Page,
    ReportTitle,
    PageHeader,
    MasterData,
    PageFooter,
    ReportSummary,
    OtherBand, // a band kind outside the subset: kept, prints nothing
    Memo,
    Line,
    Shape,
    Picture,
    Cross,
    BarCode,
    Other // any other report object: kept, prints nothing
};

// One node of the file's XML tree (an element, text, a comment, ...); defined with the file's reader.
struct TemplateXmlNode;

class TemplateObject {
public:
    enum FrameSide { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8 };

    TemplateObject() = default;
    explicit TemplateObject(std::shared_ptr<TemplateXmlNode> element) : m_e(std::move(element)) {}

    bool isNull() const { return !m_e; }
    QString className() const; // the element's tag
    TemplateKind kind() const { return kindOf(className()); }
    static TemplateKind kindOf(const QString& className);
    static QString classNameOf(TemplateKind kind);
    bool isBand() const;
    bool operator==(const TemplateObject& o) const { return m_e == o.m_e; }

    QString name() const { return text(QStringLiteral("Name")); }
    void setName(const QString& name) { setText(QStringLiteral("Name"), name); }

    // Attributes as the file writes them: numbers with a point, flags as True/False.
    bool has(const QString& attr) const;
    double number(const QString& attr, double fallback = 0) const;
    void setNumber(const QString& attr, double value);
    QString text(const QString& attr, const QString& fallback = QString()) const;
    void setText(const QString& attr, const QString& value);
    bool flag(const QString& attr, bool fallback) const;
    void setFlag(const QString& attr, bool value);

    // Left, Top, Width, Height.
    QRectF geometry() const;
    void setGeometry(const QRectF& r);

    // Memo: its text with [name] expressions, font (a negative pixel height in the file), colours,
    // alignment, frame, word wrap, automatic width, stretching.
    QString memoText() const { return text(QStringLiteral("Text")); }
    void setMemoText(const QString& t) { setText(QStringLiteral("Text"), t); }
    // The font at its point size (the file's pixels of 96 per inch), family as the file names it.
    QFont font() const;
    int fontPixels() const;
    void setFont(const QFont& font); // family, size in pixels, bold, italic, underline
    // A font of the family at a size in pixels of 96 per inch, family unmapped.
    static QFont pixelFont(const QString& family, int px, bool bold = false);
    QColor fontColor() const;
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment a);
    int frameSides() const;
    void setFrameSides(int sides);
    double frameWidth() const;
    QColor frameColor() const;
    QColor fill() const; // invalid: not filled
    bool wordWrap() const { return flag(QStringLiteral("WordWrap"), true); }
    void setWordWrap(bool on) { setFlag(QStringLiteral("WordWrap"), on); }
    bool autoWidth() const { return flag(QStringLiteral("AutoWidth"), false); }
    bool allowExpressions() const { return flag(QStringLiteral("AllowExpressions"), true); }
    // A memo that grows with its text; a band that grows with its memos.
    bool stretches() const;

    // Picture: the embedded PNG, JPEG or BMP (a null image when there is none or it does not decode).
    QImage picture() const;
    void setPicture(const QImage& image);
    // Stores a picture file's bytes as they are (PNG, JPEG or BMP); false when they are no picture.
    bool setPictureFile(const QByteArray& bytes);
    bool stretched() const { return flag(QStringLiteral("Stretched"), true); }
    bool keepAspectRatio() const { return flag(QStringLiteral("KeepAspectRatio"), true); }

    // Shape: skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, ...
    QString shape() const { return text(QStringLiteral("Shape"), QStringLiteral("skRectangle")); }

    // Band: the dataset it runs over ("" for none) and its fixed row count.
    QString dataSetName() const;
    int rowCount() const;

    // Page: paper, orientation and margins.
    PageSetup pageSetup() const;
    void setPageSetup(const PageSetup& setup);

    // The report objects directly inside (a page's bands and loose objects, a band's objects).
    QList<TemplateObject> children() const;
    // A new object of that kind appended inside this one.
    TemplateObject addChild(TemplateKind kind);
    // Removes this object (and what it holds) from the report.
    void remove();
    // The element holding this one (null for the report itself and for a removed object).
    TemplateObject parent() const;
    // The object's place: its position among its parent's elements, from the report down.
    QList<int> path() const;

private:
    friend class ReportTemplate;
    std::shared_ptr<TemplateXmlNode> m_e;
};

class ReportTemplate {
public:
    ReportTemplate();                            // a report with no page
    ReportTemplate(const ReportTemplate& other); // a deep copy
    ReportTemplate& operator=(const ReportTemplate& other);

    // The report preview's built-in page: A4 with 10 mm margins, the title band with the three
    // header lines, a master band printed once holding the cross view Cross1 that takes the grid,
    // an empty page footer.
    static ReportTemplate builtIn();

    bool isEmpty() const { return pages().isEmpty(); }
    TemplateObject root() const;

    QList<TemplateObject> pages() const;
    // The page named Page1 (null when there is none).
    TemplateObject page1() const;
    // The first object of that name anywhere in the report (null when there is none).
    TemplateObject find(const QString& name) const;
    // Every report object, in file order.
    QList<TemplateObject> allObjects() const;
    // A name no object has yet: prefix followed by the first free number.
    QString freeName(const QString& prefix) const;
    // The object at a place TemplateObject::path gave (null when there is none).
    TemplateObject at(const QList<int>& path) const;

    // The file's text: UTF-8 with its declaration.
    QByteArray toXml() const;

private:
    friend struct TemplateFile;
    std::shared_ptr<TemplateXmlNode> m_doc; // the file: the report element and what stands around it
};

// Reading and writing template files. A file that cannot be read leaves the caller's template as it
// was and gives the reason in the program's words: not XML, cut short, wrongly nested, a DOCTYPE,
// larger than 32 MiB, more than 100,000 elements, elements nested more than 256 deep, a number that
// is not finite or a size outside 0 to 10 m. Reading takes one pass over the file. UTF-8 is read,
// and Big5 when an older file declares it; files are written as UTF-8, atomically (a failed write
// keeps the old file).
struct TemplateFile {
    static constexpr qint64 maxBytes = 32LL * 1024 * 1024;
    static constexpr int maxObjects = 100000; // elements of any kind, and other nodes
    static constexpr int maxDepth = 256;

    static bool read(const QString& path, ReportTemplate& out, QString* reason);
    static bool parse(const QByteArray& bytes, ReportTemplate& out, QString* reason);
    static bool write(const QString& path, const ReportTemplate& report, QString* reason);
};
