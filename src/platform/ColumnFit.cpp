#include "platform/ColumnFit.h"

#include <QEvent>
#include <cmath>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QTableView>

#include "platform/GridCells.h"

ColumnFit::ColumnFit(QTableView* view) : QObject(view), m_view(view)
{
    QHeaderView* header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &ColumnFit::resized);
    // A resize while the mouse is held on the captions (a drag or a double click on a border) is the user's.
    header->viewport()->installEventFilter(this);
}

ColumnFit* ColumnFit::of(const QObject* view)
{
    return view ? view->findChild<ColumnFit*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ColumnFit::setEnabled(bool on)
{
    m_enabled = on;
    for (int c = 0; c < m_need.size(); ++c) apply(c);
}

void ColumnFit::grow(int col)
{
    if (col < m_set.size()) return;
    m_set.resize(col + 1, -1);
    m_need.resize(col + 1, 0);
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
    apply(col);
}

void ColumnFit::clearNeeds() { setNeeds({}); }

void ColumnFit::setNeeds(const QVector<int>& widths)
{
    grow(int(qMax(widths.size(), m_need.size())) - 1);
    for (int c = 0; c < m_need.size(); ++c) {
        m_need[c] = widths.value(c);
        apply(c);
    }
}

void ColumnFit::apply(int col)
{
    if (col < 0 || col >= m_need.size() || m_hand[col] || m_view->isColumnHidden(col)) return;
    if (m_set[col] < 0) m_set[col] = m_view->columnWidth(col);
    const int set = m_set[col];
    // A column set too narrow to show anything holds what the screen keeps out of sight.
    const int width = m_enabled && set >= GridCellDelegate::margin ? qMax(set, m_need[col]) : set;
    if (width == m_view->columnWidth(col)) return;
    m_applying = true;
    m_view->setColumnWidth(col, width);
    m_applying = false;
}

void ColumnFit::resized(int col, int, int newWidth)
{
    if (m_applying || col < 0) return;
    grow(col);
    m_set[col] = newWidth;
    if (m_dragging)
        m_hand[col] = true;
    else
        apply(col);
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: m_dragging = true; break;
    case QEvent::MouseButtonRelease: m_dragging = false; break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
