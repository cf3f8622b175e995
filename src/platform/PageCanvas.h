#pragma once
// A page-based canvas over a page document, in the manner of a print preview component: callers
// set a font, write texts and lines at positions on the current page, start new pages, and print
// a report table page by page. Positions are in millimetres or in screen pixels of 96 per inch
// (`setUnit`), measured from the paper's top-left corner.
//
// Every drawing call is kept, so when the paper or the orientation changes afterwards the pages
// are laid out again on the new paper; a caller that set its paper first and draws many pages may
// turn that off (setKeepsCalls), so that its pages cost only their items.

#include "platform/PageDocument.h"

#include <QFont>
#include <QStringList>
#include <QVector>

#include <functional>

enum class PageUnit { Millimetres, Pixels };

class PageCanvas {
public:
    explicit PageCanvas(const PageSetup& setup = PageSetup());

    const PageDocument& document() const { return m_doc; }
    int pageCount() const { return m_doc.pageCount(); }
    // 0-based index of the page drawing goes to (-1 while the canvas is empty).
    int currentPage() const { return m_doc.currentPage(); }
    bool isEmpty() const { return m_doc.pageCount() == 0; }

    // The paper. Changing it lays out everything drawn so far again.
    const PageSetup& setup() const { return m_doc.setup(); }
    void setSetup(const PageSetup& setup);
    QPageLayout::Orientation orientation() const { return setup().orientation; }
    void setOrientation(QPageLayout::Orientation o);
    void setMarginsMm(const QMarginsF& m);
    // The line printed at the foot of every page (text, font, colour; hidden until made visible).
    // While it is visible, grids printed on the canvas stop their rows above it.
    const PageFooter& footer() const { return m_doc.footer(); }
    void setFooter(const PageFooter& footer);
    void setFooterVisible(bool on);
    bool footerVisible() const { return footer().visible; }
    void setFooterText(const QString& text);

    // Whether drawing calls are kept to lay the pages out again (on unless turned off). Turned off,
    // the calls kept so far are let go, and a later change of paper keeps every item where it is.
    void setKeepsCalls(bool on);
    bool keepsCalls() const { return m_keepsCalls; }

    void setUnit(PageUnit unit);
    PageUnit unit() const { return m_unit; }
    void setFont(const QFont& font);
    QFont font() const { return m_font; }
    void setColor(const QColor& color);

    // The page as it lies, in the canvas unit.
    double pageWidth() const;
    double pageHeight() const;

    // Starts a new page (the first page of an empty canvas is started by the first drawing).
    void newPage();
    // Starts a section: a new page unless the canvas is still empty.
    void newSection();
    // Removes every page and every kept call; unit, font and paper stay.
    void clear();

    // Texts with the canvas font: left-aligned with the top-left corner at (x, y); centred on the
    // page's width with its top at y.
    void textOut(double x, double y, const QString& text);
    void textOutCentre(double y, const QString& text);
    void line(double x1, double y1, double x2, double y2, double penWidthMm = 0.2);
    // A picture with its top-left corner at (x, y), `scale` times its size at 96 pixels per inch.
    // An empty picture draws nothing (false); one larger than the page is fitted to it.
    bool draw(double x, double y, const QImage& image, double scale = 1.0);
    bool drawImage(const QRectF& rect, const QImage& image);
    // A drawing kept as drawn, fitted into the rectangle keeping its shape (PageDocument::addPicture).
    bool drawPicture(const QRectF& rect, const QPicture& picture);

    // Measures with the canvas font, in the canvas unit.
    double textWidth(const QString& text) const;

    struct TableOptions {
        double bottomGapMm = 5.0;    // rows stop this far above the paper's bottom edge
                                     // (and above the footer while it is visible)
        double continueTopMm = 15.0; // later pages continue this far below the top edge
        bool repeatFixedRows = true; // the table's fixed rows head every page
        bool framed = false;
    };
    // Prints a table from (x, y) at its natural width over as many pages as it needs; columns that
    // pass the right margin continue on further pages after the rows of those before. A column 0
    // narrower than 5 pixels (a hidden identity column) is printed 0 wide. Text columns are
    // aligned at the top of their cells, amount columns right-aligned and centred vertically; the
    // table's bold rows print bold, in the table's font (the canvas font when it names none).
    // Returns the bottom of the last row, on the page the table ended on, in the canvas unit.
    double printTable(double x, double y, const ReportTable& table, const TableOptions& options);

private:
    double toMm(double v) const { return m_unit == PageUnit::Pixels ? PageUnits::pxToMm(v) : v; }
    double fromMm(double mm) const { return m_unit == PageUnit::Pixels ? PageUnits::mmToPx(mm) : mm; }
    // Runs a drawing call and keeps it for a later lay-out again.
    template <class F> auto keep(F&& f) -> decltype(f());
    void replay();

    PageDocument m_doc;
    PageUnit m_unit = PageUnit::Millimetres;
    QFont m_font;
    QColor m_color = Qt::black;
    QVector<std::function<void()>> m_calls;
    bool m_replaying = false;
    bool m_keepsCalls = true;
};
