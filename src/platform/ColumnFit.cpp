#include "platform/ColumnFit.h"

#include <QEvent>
#include <cmath>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

#include "platform/FrozenPanes.h"
#include "platform/GridCells.h"
#include "platform/ReportTable.h"

ColumnFit::ColumnFit(QTableView* view) : QObject(view), m_view(view)
{
    QHeaderView* header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &ColumnFit::resized);
    // A resize while the mouse is held on the captions (a drag or a double click on a border) is the user's.
    header->viewport()->installEventFilter(this);
    // The text columns share the room the view's width leaves them.
    view->viewport()->installEventFilter(this);
}

ColumnFit* ColumnFit::of(const QObject* view)
{
    if (!view) return nullptr;
    if (auto* fit = view->findChild<ColumnFit*>(QString(), Qt::FindDirectChildrenOnly)) return fit;
    const QTableView* grid = FrozenPanes::gridOf(view);
    return grid ? of(grid) : nullptr;
}

void ColumnFit::setNameColumns(int n)
{
    m_names = qMax(0, n);
    layout();
}

void ColumnFit::setEnabled(bool on)
{
    m_enabled = on;
    layout();
}

void ColumnFit::grow(int col)
{
    if (col < m_set.size()) return;
    m_set.resize(col + 1, -1);
    m_need.resize(col + 1, 0);
    m_want.resize(col + 1, 0);
    m_figure.resize(col + 1, false);
    m_hand.resize(col + 1, false);
}

void ColumnFit::setFigure(int col, bool figure)
{
    if (col < 0) return;
    grow(col);
    m_figure[col] = figure;
}

int ColumnFit::setWidth(int col) const
{
    return col >= 0 && col < m_set.size() && m_set[col] >= 0 ? m_set[col] : m_view->columnWidth(col);
}

int ColumnFit::cellWidth(const QString& text, const QFont& font) const
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + GridCellDelegate::textRoom(m_view);
}

void ColumnFit::need(int col, int width)
{
    if (col < 0) return;
    grow(col);
    if (width <= m_need[col]) return;
    m_need[col] = width;
    layout();
}

void ColumnFit::clearNeeds() { setNeeds({}); }

void ColumnFit::setNeeds(const QVector<int>& widths)
{
    grow(int(qMax(widths.size(), m_need.size())) - 1);
    for (int c = 0; c < m_need.size(); ++c) {
        m_need[c] = widths.value(c);
        m_want[c] = 0;
    }
    layout();
}

qreal ColumnFit::advanceBound(const QString& text)
{
    if (m_boundFont != m_view->font()) {
        m_boundFont = m_view->font();
        m_advances.clear();
    }
    // A text is as wide as its characters' advances at most (pairs drawn closer, never apart): a list
    // of thousands of texts is bounded from a table of its characters, not shaped text by text.
    const QFontMetricsF fm(m_boundFont);
    qreal sum = 0;
    for (const QChar c : text) {
        if (c.isSurrogate()) return fm.horizontalAdvance(text);
        auto it = m_advances.constFind(c.unicode());
        if (it == m_advances.cend()) it = m_advances.insert(c.unicode(), fm.horizontalAdvance(c));
        sum += *it;
    }
    return sum;
}

void ColumnFit::wantText(int col, const QString& text, const QFont& font)
{
    if (col < 0 || text.isEmpty()) return;
    grow(col);
    if (m_figure[col]) return;
    const int room = GridCellDelegate::textRoom(m_view);
    // No character is wider than the font's widest: a text that short needs no closer look.
    if (font == m_view->font() && m_want[col] > 0 &&
        text.size() * QFontMetricsF(font).maxWidth() + room <= m_want[col])
        return;
    const int width = font == m_view->font() ? int(std::ceil(advanceBound(text))) + room : cellWidth(text, font);
    if (width <= m_want[col]) return;
    m_want[col] = width;
    layout();
}

void ColumnFit::layout()
{
    if (m_applying || !m_view->model()) return;
    grow(m_view->model()->columnCount() - 1);
    const int count = int(qMin(m_set.size(), qsizetype(m_view->model()->columnCount())));
    QVector<int> widths(count, 0);
    QVector<int> texts; // the columns that share the room left
    QVector<int> floor, base, want;
    QVector<bool> name;
    int fixed = 0;
    for (int c = 0; c < count; ++c) {
        if (m_view->isColumnHidden(c)) continue;
        if (m_set[c] < 0) m_set[c] = m_view->columnWidth(c);
        const int set = m_set[c];
        // A column set too narrow to show anything holds what the screen keeps out of sight; a column
        // the user sized keeps the user's width.
        if (!m_enabled || m_hand[c] || set < GridCellDelegate::margin) {
            widths[c] = set;
        } else if (m_figure[c]) {
            widths[c] = qMax(set, m_need[c]);
        } else {
            widths[c] = qMax(set, m_need[c]);
            texts << c;
            base << widths[c];
            want << qMax(widths[c], m_want[c]);
            name << (c < m_names);
            if (c < m_names) {
                // A row's name gives up only what its texts leave empty.
                floor << qMin(widths[c], qMax(m_need[c], m_want[c]));
            } else {
                // Another text keeps its title and a glimpse of its text.
                const int glimpse = GridCellDelegate::textRoom(m_view) +
                                    m_view->fontMetrics().horizontalAdvance(QStringLiteral("中中…"));
                floor << qMin(widths[c], qMax(m_need[c], glimpse));
            }
            continue;
        }
        fixed += widths[c];
    }
    // Before the grid is laid out in its window, the text columns stand as set.
    const int viewWidth = m_view->viewport()->width();
    if (!texts.isEmpty() && m_view->isVisible()) {
        const int room = viewWidth - fixed;
        auto sum = [](const QVector<int>& v) {
            long long total = 0;
            for (int w : v) total += w;
            return total;
        };
        // The other texts give up width first, the names keeping theirs; then the names, down to what their
        // texts need.
        QVector<int> namesKept = base;
        for (int i = 0; i < texts.size(); ++i)
            if (!name[i]) namesKept[i] = floor[i];
        QVector<int> shared = base; // the figures do not fit anyway: nothing is given up in vain
        if (room >= sum(base))
            shared = shareColumnRoom(base, want, room);
        else if (room >= sum(namesKept))
            shared = shareColumnRoom(namesKept, base, room);
        else if (room >= sum(floor))
            shared = shareColumnRoom(floor, namesKept, room);
        for (int i = 0; i < texts.size(); ++i) widths[texts[i]] = shared[i];
    }
    m_laidOutFor = m_view->isVisible() ? viewWidth : -1;
    m_applying = true;
    for (int c = 0; c < count; ++c)
        if (!m_view->isColumnHidden(c) && widths[c] != m_view->columnWidth(c)) m_view->setColumnWidth(c, widths[c]);
    m_applying = false;
}

void ColumnFit::resized(int col, int, int newWidth)
{
    if (m_applying || col < 0) return;
    grow(col);
    m_set[col] = newWidth;
    if (m_dragging)
        m_hand[col] = true;
    layout();
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport()) {
        // The view's width changed (the window, or a scroll bar that came or went): the room is shared anew.
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) &&
            m_view->viewport()->width() != m_laidOutFor)
            layout();
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: m_dragging = true; break;
    case QEvent::MouseButtonRelease: m_dragging = false; break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
