#include "shell/FlowRow.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QWidget>

FlowRow::FlowRow(QWidget* parent) : QLayout(parent) {}

FlowRow::~FlowRow()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowRow::addGroup(const QList<QWidget*>& widgets, int spacing)
{
    auto* group = new QHBoxLayout;
    group->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0) group->setSpacing(spacing);
    for (QWidget* w : widgets) group->addWidget(w);
    addChildLayout(group);
    m_items.append(group);
    invalidate();
}

void FlowRow::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* FlowRow::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowRow::gap() const
{
    const int s = spacing();
    if (s >= 0) return s;
    const QWidget* w = parentWidget();
    return w ? w->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, w) : 6;
}

int FlowRow::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowRow::minimumSize() const
{
    // The widest part, whole; the height of one line (the lines a width needs come from heightForWidth).
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty()) size = size.expandedTo(QSize(item->sizeHint().width(), item->minimumSize().height()));
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowRow::sizeHint() const
{
    // Every part on one line.
    int width = 0, height = 0, parts = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        width += item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
        ++parts;
    }
    width += qMax(0, parts - 1) * gap();
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

namespace {
constexpr int lineGap = 4; // between a row's lines
} // namespace

int FlowRow::arrange(const QRect& rect, bool place) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int between = gap();
    QList<QLayoutItem*> parts;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) parts << item;
    // A part's width: its own, or the whole line where even that is narrower.
    auto widthOf = [&](const QLayoutItem* item) { return qMin(item->sizeHint().width(), qMax(area.width(), 0)); };
    int y = area.top();
    for (int first = 0; first < parts.size();) {
        if (first > 0) y += lineGap;
        // The parts of this line: as many as fit, at least one.
        int end = first, used = 0, height = 0;
        while (end < parts.size()) {
            const int next = used + (end > first ? between : 0) + widthOf(parts[end]);
            if (end > first && next > area.width()) break;
            used = next;
            height = qMax(height, parts[end]->sizeHint().height());
            ++end;
        }
        if (place) {
            const int n = end - first;
            const int spare = m_spread ? qMax(0, area.width() - used) : 0;
            int x = area.left();
            for (int k = 0; k < n; ++k) {
                QLayoutItem* item = parts[first + k];
                const int w = widthOf(item);
                item->setGeometry(QRect(x, y, w, height));
                x += w + between + spare * (k + 1) / n - spare * k / n;
            }
        }
        y += height;
        first = end;
    }
    return y - area.top() + m.top() + m.bottom();
}
