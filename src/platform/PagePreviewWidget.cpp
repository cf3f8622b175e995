/*
 * Stacks the document's pages in one column on a sheet widget inside a scroll area. Layout,
 * painting, jumps and page tracking take positions from pageRect, which computes them afresh from
 * the paper size and zoom, so they agree without stored geometry. m_current follows the scroll bar
 * or an explicit jump. After the document changes, refresh must run, or the sheet keeps its old
 * size and m_current may lie past the end.
 */
#include "platform/PagePreviewWidget.h"

#include "platform/PageDocument.h"
#include "platform/PageRenderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int gap = 16; // desk around and between the pages, in pixels
}

class PagePreviewSheet : public QWidget {
public:
    explicit PagePreviewSheet(PagePreviewWidget* owner) : QWidget(owner), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), QColor(128, 128, 128));
        const PageDocument* doc = m_owner->m_doc;
        if (!doc) return;
        for (int i = 0; i < doc->pageCount(); ++i) {
            const QRectF r = m_owner->pageRect(i);
            if (!r.intersects(e->rect())) continue;
            p.fillRect(r.translated(3, 3), QColor(64, 64, 64));
            p.fillRect(r, Qt::white);
            PageRenderer::paintPage(p, *doc, i, r);
        }
    }

private:
    PagePreviewWidget* m_owner;
};

PagePreviewWidget::PagePreviewWidget(QWidget* parent) : QScrollArea(parent), m_sheet(new PagePreviewSheet(this))
{
    setWidget(m_sheet);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_doc) return;
        // The first page whose bottom is more than one gap below the view's top counts as current.
        // With pages 100 pixels high, page 1 spans 16 to 116 and stays current up to value 99; at
        // 100 page 2 takes over.
        int found = 0;
        for (int i = 0; i < m_doc->pageCount(); ++i)
            if (pageRect(i).bottom() > value + gap) {
                found = i + 1;
                break;
            }
        if (found && found != m_current) {
            m_current = found;
            Q_EMIT currentPageChanged(m_current);
        }
    });
    layoutSheet();
}

void PagePreviewWidget::setDocument(const PageDocument* doc)
{
    m_doc = doc;
    refresh();
}

void PagePreviewWidget::refresh()
{
    layoutSheet();
    const int n = pageCount();
    // Keeps the reader's place where it still exists: page 5 of a document now 3 pages long
    // becomes 3, and 0 becomes 1.
    m_current = n == 0 ? 0 : qBound(1, m_current == 0 ? 1 : m_current, n);
    m_sheet->update();
}

int PagePreviewWidget::pageCount() const { return m_doc ? m_doc->pageCount() : 0; }

int PagePreviewWidget::currentPageNumber() const { return m_current; }

void PagePreviewWidget::goToPage(int number)
{
    const int n = pageCount();
    if (n == 0) return;
    number = qBound(1, number, n);
    m_current = number;
    verticalScrollBar()->setValue(int(pageRect(number - 1).top()) - gap);
    m_current = number; // scrolling may have reported a neighbour at the end of the sheet
    Q_EMIT currentPageChanged(m_current);
}

void PagePreviewWidget::setZoom(int percent)
{
    percent = qBound(1, percent, 800);
    if (percent == m_zoom) return;
    // Saved first, because resizing the sheet can move the scroll bar, whose handler overwrites
    // m_current.
    const int page = m_current;
    m_zoom = percent;
    layoutSheet();
    if (page > 0) goToPage(page);
    m_sheet->update();
}

double PagePreviewWidget::pixelsPerMm() const { return 96.0 / 25.4 * m_zoom / 100.0; }

QRectF PagePreviewWidget::pageRect(int index) const
{
    if (!m_doc) return {};
    const QSizeF mm = m_doc->setup().pageSizeMm();
    const double w = mm.width() * pixelsPerMm();
    const double h = mm.height() * pixelsPerMm();
    // With pages 100 pixels high, index 2 starts at 16 + 2 * 116 = 248.
    return QRectF(gap, gap + index * (h + gap), w, h);
}

void PagePreviewWidget::layoutSheet()
{
    const int n = pageCount();
    if (n == 0) {
        m_sheet->resize(200, 200);
        return;
    }
    const QRectF last = pageRect(n - 1);
    // The 4 extra pixels cover the shadow's offset of 3 and the fraction int() cuts off.
    m_sheet->resize(int(last.right() + gap + 4), int(last.bottom() + gap + 4));
}
