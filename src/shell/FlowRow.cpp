#include "shell/FlowRow.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QWidget>
#include <vector>

namespace {

// The style's spacing between the widgets of a row, as `w` is styled.
int styleSpacing(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, w); }

} // namespace

FlowRow::FlowRow(QWidget* parent) : QLayout(parent) {}

FlowRow::~FlowRow()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowRow::addGroup(const QList<QWidget*>& widgets, int spacing, const QList<int>& stretches)
{
    auto* group = new QHBoxLayout;
    group->setContentsMargins(0, 0, 0, 0);
    // Unset, a group's spacing would follow the row's, which may be set wider between the parts.
    if (spacing < 0 && !widgets.isEmpty())
        spacing = styleSpacing(widgets.first()->parentWidget() ? widgets.first()->parentWidget() : widgets.first());
    if (spacing >= 0) group->setSpacing(spacing);
    for (int i = 0; i < widgets.size(); ++i) group->addWidget(widgets[i], stretches.value(i));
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
    if (index < m_rightFrom) --m_rightFrom;
    invalidate();
    return item;
}

int FlowRow::gap() const
{
    const int s = spacing();
    if (s >= 0) return s;
    return parentWidget() ? styleSpacing(parentWidget()) : 6;
}

int FlowRow::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowRow::minimumSize() const
{
    // The widest part, whole (a part whose own row flows: its least width); the height of one line (the lines
    // a width needs come from heightForWidth).
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty()) {
            const int width = item->hasHeightForWidth() ? item->minimumSize().width() : item->sizeHint().width();
            size = size.expandedTo(QSize(width, item->minimumSize().height()));
        }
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

// How a part grows: its widgets' stretches and the width those widgets ask for.
struct Growth {
    int stretch = 0;
    int width = 0;
};

Growth growthOf(QLayoutItem* item)
{
    Growth g;
    if (auto* box = qobject_cast<QBoxLayout*>(item->layout())) {
        for (int i = 0; i < box->count(); ++i)
            if (box->stretch(i) > 0 && !box->itemAt(i)->isEmpty()) {
                g.stretch += box->stretch(i);
                g.width += box->itemAt(i)->sizeHint().width();
            }
    }
    return g;
}

// The room a line leaves shared by its growing parts as a box row shares it: the growing widgets
// together take the room and what they ask for, by their stretches, none below what it asks for.
std::vector<int> growthShares(const QList<Growth>& growths, int room)
{
    std::vector<int> extra(size_t(growths.size()), 0);
    std::vector<bool> open(size_t(growths.size()));
    double left = room;
    int stretches = 0;
    for (int k = 0; k < growths.size(); ++k) {
        open[k] = growths[k].stretch > 0;
        if (open[k]) {
            left += growths[k].width;
            stretches += growths[k].stretch;
        }
    }
    for (bool settled = false; !settled && stretches > 0;) {
        settled = true;
        for (int k = 0; k < growths.size(); ++k)
            if (open[k] && left * growths[k].stretch / stretches < growths[k].width) {
                open[k] = false;
                left -= growths[k].width;
                stretches -= growths[k].stretch;
                settled = false;
            }
    }
    double carried = 0;
    for (int k = 0; k < growths.size(); ++k) {
        if (!open[k]) continue;
        const double exact = left * growths[k].stretch / stretches + carried;
        const int width = qRound(exact);
        carried = exact - width;
        extra[size_t(k)] = width - growths[k].width;
    }
    return extra;
}

} // namespace

int FlowRow::arrange(const QRect& rect, bool place) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int between = gap();
    QList<QLayoutItem*> parts;
    QList<bool> right; // stands at the right end of its line
    for (int i = 0; i < m_items.size(); ++i)
        if (!m_items[i]->isEmpty()) {
            parts << m_items[i];
            right << (m_rightFrom >= 0 && i >= m_rightFrom);
        }
    // A part's width: its own, or the whole line where even that is narrower, never below its least width
    // (a part squeezed below it would lay its widgets over one another).
    auto widthOf = [&](const QLayoutItem* item) {
        return qMax(item->minimumSize().width(), qMin(item->sizeHint().width(), qMax(area.width(), 0)));
    };
    // A part's height at its width: a panel whose own row flows takes the height of its lines.
    auto heightOf = [&](const QLayoutItem* item) {
        return item->hasHeightForWidth() ? qMax(item->heightForWidth(widthOf(item)), item->minimumSize().height())
                                         : item->sizeHint().height();
    };
    // The lines: as many parts on each as fit, at least one.
    struct Line {
        int first, end, used, height;
    };
    QList<Line> lines;
    int needed = 0;
    for (int first = 0; first < parts.size();) {
        Line line{first, first, 0, 0};
        while (line.end < parts.size()) {
            const int next = line.used + (line.end > first ? between : 0) + widthOf(parts[line.end]);
            if (line.end > first && next > area.width()) break;
            line.used = next;
            line.height = qMax(line.height, heightOf(parts[line.end]));
            ++line.end;
        }
        needed += (lines.isEmpty() ? 0 : lineGap) + line.height;
        lines << line;
        first = line.end;
    }
    if (!place) return needed + m.top() + m.bottom();

    // A row given more height than its lines need shares it among them, as a box row gives its parts its height.
    const int taller = qMax(0, area.height() - needed);
    int y = area.top();
    for (int l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        const int height = line.height + taller * (l + 1) / int(lines.size()) - taller * l / int(lines.size());
        const int n = line.end - line.first;
        const int room = qMax(0, area.width() - line.used);
        QList<Growth> growths;
        bool grows = false;
        for (int k = 0; k < n; ++k) {
            growths << growthOf(parts[line.first + k]);
            grows = grows || growths.last().stretch > 0;
        }
        const std::vector<int> extra = growthShares(growths, room); // none where nothing grows
        const int spare = !grows && m_spread ? room : 0;
        int x = area.left();
        for (int k = 0; k < n; ++k) {
            const int i = line.first + k;
            // The room before the first part that stands at the right, where nothing grows.
            if (!grows && !m_spread && right[i] && (k == 0 || !right[i - 1])) x += room;
            const int w = widthOf(parts[i]) + extra[size_t(k)];
            parts[i]->setGeometry(QRect(x, y, w, height));
            x += w + between + spare * (k + 1) / n - spare * k / n;
        }
        y += height + lineGap;
    }
    return needed + m.top() + m.bottom();
}
