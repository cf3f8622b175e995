#include "platform/GridCells.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStyle>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

#include "platform/ColumnFit.h"
#include "platform/ReportTable.h"

namespace {
// What the style's own drawing of a cell keeps beside its text beyond the grids' margin.
int extraMargin(const QStyleOptionViewItem& option)
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    return qMax(0, 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1) -
                       GridCellDelegate::margin);
}
} // namespace

GridCellDelegate::GridCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString GridCellDelegate::cutMark() { return QStringLiteral("###"); }

int GridCellDelegate::textRoom(const QWidget* view)
{
    QStyleOptionViewItem option;
    option.widget = view;
    return margin + extraMargin(option) + 1; // and the grid line the cell gives up
}

bool GridCellDelegate::isFigureColumn(const QWidget* view, int col)
{
    const ColumnFit* fit = ColumnFit::of(view);
    return fit && fit->isFigure(col);
}

QString GridCellDelegate::shownText(const QString& text, const QFontMetrics& fm, int cellWidth, bool figureColumn)
{
    if (text.isEmpty() || fm.horizontalAdvance(text) + margin <= cellWidth) return text;
    // Only a figure of a figure column is ever cut to the mark; every other text is elided.
    if (figureColumn && ReportTable::isFigureText(text)) return cutMark();
    return fm.elidedText(text, Qt::ElideRight, qMax(0, cellWidth - margin));
}

void GridCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A size asked for (no cell yet: no width) is the whole text's.
    if ((option->features & QStyleOptionViewItem::HasDisplay) && option->rect.width() > 0)
        option->text = shownText(option->text, option->fontMetrics, option->rect.width() - extraMargin(*option),
                                 isFigureColumn(option->widget, index.column()));
}

bool GridCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    if (event && view && index.isValid() && event->type() == QEvent::ToolTip) {
        QStyleOptionViewItem shown = option;
        QStyledItemDelegate::initStyleOption(&shown, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (shownText(text, QFontMetrics(shown.font), shown.rect.width() - extraMargin(shown),
                      isFigureColumn(view, index.column())) != text) {
            QToolTip::showText(event->globalPos(), text, view, view->visualRect(index));
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
