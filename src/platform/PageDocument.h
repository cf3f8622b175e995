#pragma once
// The page document every print road draws into: pages of text, line, rectangle, image and table
// items placed in millimetres from the paper's top-left corner. It knows nothing about devices;
// PageRenderer paints it to a preview, a printer or a PDF file.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QPicture>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

#include "platform/ReportTable.h"

// Conversions between the units callers use and the document's millimetres.
namespace PageUnits {
constexpr double mmPerInch = 25.4;
// Screen pixels of 96 per inch: the unit the screens' grids and layouts are measured in.
inline double pxToMm(double px) { return px * mmPerInch / 96.0; }
inline double mmToPx(double mm) { return mm * 96.0 / mmPerInch; }
inline double ptToMm(double pt) { return pt * mmPerInch / 72.0; }
} // namespace PageUnits

// The paper: its width and height in millimetres as it stands upright, an orientation (landscape
// lays it on its side) and margins (informational for callers that place items themselves).
struct PageSetup {
    QSizeF paperMm{210.0, 297.0};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};

    // The page as it lies: width and height swapped for landscape.
    QSizeF pageSizeMm() const;
    double pageWidthMm() const { return pageSizeMm().width(); }
    double pageHeightMm() const { return pageSizeMm().height(); }
    // A named paper ("A3", "A4", "A5", "A6", "B5", "C5", "Letter", "Legal"); false for any other name.
    bool setPaper(const QString& name);
    // Whether a custom size is one a printer can take (each side between 10 mm and 2000 mm).
    static bool validCustomSize(double widthMm, double heightMm);
};

struct PageTableCell {
    QString text; // one line of text, or several separated by line breaks ("\n")
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    // A figure wider than its cell is set smaller until it fits, never cut; a text (false) keeps the
    // table's size: the table flow breaks it into lines its column holds.
    bool shrinkToFit = true;
};

// A block of cells laid out on one page: the rows that fall on that page, columns of fixed widths.
struct PageTable {
    QPointF originMm;
    QVector<double> colWidthsMm;
    QVector<double> rowHeightsMm;
    QVector<QVector<PageTableCell>> rows; // rows[r][c]
    QFont font;
    bool framed = false;    // a thin black frame around every cell
    double paddingMm = 0.8; // gap between a cell's edge and its text
    QColor textColor = Qt::black;
    // A row whose cells hold n lines is its first line's height and n - 1 times this more: every cell's
    // first line sits where it would in a row of one line, each further line this much below the one
    // before. 0: the font's line height.
    double lineHeightMm = 0;

    double widthMm() const;
    double heightMm() const;
};

struct PageItem {
    enum Kind { Text, Line, Rect, Image, Table, Picture };
    Kind kind = Text;
    QRectF rectMm;                                      // Text, Rect, Image: the box
    QLineF lineMm;                                      // Line
    QString text;                                       // Text
    QFont font;                                         // Text
    QColor color = Qt::black;                           // Text colour, Line and Rect pen
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop; // Text inside its box
    bool wrap = false;                                  // Text: break lines at the box width
    double penWidthMm = 0.2;                            // Line, Rect
    QColor fill;                                        // Rect: invalid means not filled
    QImage image;                                       // Image
    std::shared_ptr<const QPicture> picture;            // Picture: its bounding rectangle fills the box
                                                        // (held apart: an empty QPicture is not free)
    PageTable table;                                    // Table
};

// A line printed centred at the foot of every page, inside the bottom margin's edge: its box runs
// between the side margins and ends at the bottom margin. The text may hold {PAGE} (the page's
// number), {NUMPAGES} (the page count), {DATE} and {TIME} (when the page is painted).
struct PageFooter {
    bool visible = false;
    QString text;
    QFont font;
    QColor color = Qt::gray;
    double heightMm = 6.0;

    // The footer's text for one page, its variables filled in.
    QString textFor(int pageNumber, int pageCount, const QDateTime& when) const;
};

struct Page {
    QVector<PageItem> items;
    // Items of one kind, in drawing order (tests and layouts look through them).
    QVector<const PageItem*> itemsOf(PageItem::Kind kind) const;
};

class PageDocument;

// The rows of a report table flowing down the pages as table items: the first block starts at
// `originMm` on the current page; a row that would pass `bottomMm` starts a new page, where the
// block continues at `continueTopMm` headed again by the table's fixed rows (unless
// `repeatFixedRows` is off), and, where it starts inside a group of rows below the group's heading
// (`ReportTable::addRowGroup`: an account's heading over its lines), by that heading row. A page always
// takes at least one row of its own, so a row taller than the page cannot stall the flow.
// The printed columns keep their widths, but for one case: where the columns pass `rightMm` and their
// text columns (neither amount nor date), giving up width, bring every column onto the page, they give
// it up, the widest first, none below its titles or a glimpse of six characters (`paperWidthsPx`), so
// that one long name never pushes the figures onto other pages. Otherwise, when they are wider than
// the room up to `rightMm`, the columns that fit run down the pages first, then the next columns start
// on a new page at `continueTopMm`, and so on (each page takes at least one column). The table's
// row-name columns (`ReportTable::rowNameColumns`) lead every such strip, so each figure has its row's
// name on its page; a strip where the names leave no room for the next column goes without them.
// A text wider than its column wraps onto further lines of the row at the table's own size, each line
// led by the text's indentation (`PageDocument::breakLines`); a figure, or a rule (a run of one mark,
// "-----"), is never broken. A row of more
// lines than a page holds gives each page the lines that fit and goes on on the next.
struct PageTableFlow {
    PageTable proto; // font, frame, padding and colour; columns and rows come from the table
    const ReportTable* table = nullptr;
    QVector<int> columns;                            // the table's columns that go on paper, left to right
    QVector<int> widthsPx;                           // their printed widths, pixels of 96 per inch
    int blankUpToPx = 0;                             // a column printed this narrow or narrower shows no text
    bool boldFixedRows = false;                      // the fixed rows bold, besides the table's own bold rows
    Qt::Alignment textVertical = Qt::AlignTop;       // vertical place of text cells
    Qt::Alignment amountVertical = Qt::AlignVCenter; // and of amount cells
    int rowHeightPx = 0;                             // every row this high; 0: the table's own row heights
    bool repeatFixedRows = true;
    QPointF originMm;
    double bottomMm = 0;
    double continueTopMm = 0;
    double rightMm = 0; // 0: no limit on the right

    // Every column of the table at its own width.
    void allColumns();
    // Adds the blocks to the document; returns the bottom of the last row.
    double flowInto(PageDocument& doc) const;
    // The widths the columns print at: `widthsPx`, the text columns narrowed where that brings every
    // column onto the page (see above).
    QVector<int> paperWidthsPx() const;
    // The printed columns (indexes into `columns`) of each strip that goes down the pages at `widthsPx`,
    // one strip after the other; the row-name columns lead every strip they fit on.
    QVector<QVector<int>> columnSlices() const;
    // The page cell of printed column `slot` in table row `row`, a text broken into the lines its
    // column holds at `widthsPx`.
    PageTableCell cellAt(int slot, int row) const;

private:
    double rowHeightMm(int row) const;
    double widthMm(int slot) const; // of printed column `slot`
    double flowColumns(PageDocument& doc, const QVector<int>& strip, QPointF origin) const;
};

class PageDocument {
public:
    explicit PageDocument(const PageSetup& setup = PageSetup());

    const PageSetup& setup() const { return m_setup; }
    // Changes the paper for pages to come and those drawn; items keep their positions.
    void setSetup(const PageSetup& s) { m_setup = s; }
    // The footer every page prints (none unless made visible).
    const PageFooter& footer() const { return m_footer; }
    void setFooter(const PageFooter& f) { m_footer = f; }
    // The footer's box on the paper (meaningful when it is visible).
    QRectF footerRectMm() const;

    int pageCount() const { return m_pages.size(); }
    const Page& page(int index) const { return m_pages.at(index); }
    Page& page(int index) { return m_pages[index]; }
    // Starts a new page and makes it the current one; returns its index.
    int addPage();
    // The page items are added to; a document without pages gets its first one on the first add.
    int currentPage() const { return m_pages.size() - 1; }
    void clear() { m_pages.clear(); }

    // Items on the current page. Text boxes are positioned by their top-left corner unless an
    // alignment inside a wider box is asked for.
    void addText(const QRectF& boxMm, const QString& text, const QFont& font,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, const QColor& color = Qt::black,
                 bool wrap = false);
    // A text whose box is its own measured size at (x, y).
    void addTextAt(const QPointF& topLeftMm, const QString& text, const QFont& font, const QColor& color = Qt::black);
    void addLine(const QLineF& lineMm, double penWidthMm = 0.2, const QColor& color = Qt::black);
    void addRect(const QRectF& rectMm, double penWidthMm = 0.2, const QColor& color = Qt::black,
                 const QColor& fill = QColor());
    // A picture: an empty image adds nothing (false); one that runs past the page is scaled down,
    // keeping its shape, to fit within the page from its position (or from the margins when its
    // position itself is off the page).
    bool addImage(const QRectF& rectMm, const QImage& image);
    // A drawing kept as drawn (texts stay texts on paper and in PDF): its bounding rectangle scaled
    // into the box keeping its shape, centred. Its texts scale with it when their fonts are sized in
    // pixels (a point size is taken at the paper's resolution). An empty one adds nothing (false).
    bool addPicture(const QRectF& rectMm, const QPicture& picture);
    void addTable(const PageTable& table);

    // Text measuring in millimetres, independent of any screen or printer resolution.
    static double textWidthMm(const QString& text, const QFont& font);
    static double textHeightMm(const QFont& font); // the line height
    // The height a text box of that width needs for the text, its lines broken as a wrapping text
    // item breaks them (or only at its line breaks when `wrap` is false).
    static double textHeightMm(const QString& text, const QFont& font, double widthMm, bool wrap);
    // The text as lines of at most `widthMm` each, as a table cell wraps it: broken between words where
    // a line has more than one, else between characters, each line led by the text's leading blanks
    // (its indentation, dropped only where it takes more than half the width); its own line breaks stay.
    // A text that fits is one line.
    static QStringList breakLines(const QString& text, const QFont& font, double widthMm);

    // Font families of the original platform mapped to installed ones (細明體/新細明體 ->
    // "AR PL UMing TW", 微軟正黑體 and MS Sans Serif -> "Noto Sans CJK TC"); other families stay as they are.
    static QString substituteFamily(const QString& family);
    static QFont substituteFont(const QFont& font);
    // The font as paper measures and draws it: substituted, unhinted, and each character set in the
    // glyph the font's character map gives it. Contextual substitutions (the digits after Latin
    // letters in Noto Sans CJK under a non-Chinese locale, ligatures) would draw glyphs that no
    // character maps to, and a PDF's text layer would lose those characters.
    static QFont paperFont(const QFont& font);
    // The one copy of an equal font that items hold, so that pages drawn in the same fonts share them.
    static QFont sharedFont(const QFont& font);
    // A font of the given family at a size in screen pixels (96 per inch), as the screens specify them.
    static QFont pixelFont(const QString& family, double px, bool bold = false);

private:
    Page& current();

    PageSetup m_setup;
    PageFooter m_footer;
    QVector<Page> m_pages;
};
