#pragma once
// How the grids show a figure in a cell too narrow for it: "###", as spreadsheets do, with the whole
// figure in the cell's tooltip. A figure shown in part is a wrong figure, so no grid ever cuts one
// (left, right or with an ellipsis). Only a figure column (ColumnFit: amounts, percentages, dates)
// shows the mark, and only where the user narrowed it by hand: filled, the grid widens it to its
// figures. Text (ids, codes, phone numbers, names) is never the mark: a text too wide for its cell is
// elided ("…"), short of a gap before the next column, with the whole text in its tooltip. Every grid's
// delegate is a GridCellDelegate; a delegate that paints its cells itself draws
// `GridCellDelegate::shownText`.

#include <QStyledItemDelegate>

class QFontMetrics;

class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(QObject* parent = nullptr);

    // What a cell shows for "###".
    static QString cutMark();
    // Room a cell keeps beside its text (left and right together), in pixels: the gap between columns.
    static constexpr int margin = 6;
    // The room a column of the view keeps beside its text: the margin, what the view's style adds and
    // the grid line.
    static int textRoom(const QWidget* view);
    // Whether the cell's column is one of the view's figure columns.
    static bool isFigureColumn(const QWidget* view, int col);
    // The text a cell `cellWidth` pixels wide shows in the font of `fm`: "###" for a figure of a figure
    // column that does not fit, any other text that does not fit elided, else the text itself.
    static QString shownText(const QString& text, const QFontMetrics& fm, int cellWidth, bool figureColumn);

    // A cell that shows "###" or an elided text has its whole text as its tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
