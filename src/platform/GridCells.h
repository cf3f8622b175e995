#pragma once
// How the grids show a number in a cell too narrow for it: "###", as spreadsheets do, with the whole
// number in the cell's tooltip. A number shown in part is a wrong number, so no grid ever cuts one
// (left, right or with an ellipsis). Every grid's delegate is a GridCellDelegate; a delegate that
// paints its cells itself draws `GridCellDelegate::shownText`.

#include <QStyledItemDelegate>

class QFontMetrics;

class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(QObject* parent = nullptr);

    // What a cell shows for "###".
    static QString cutMark();
    // Room a cell keeps beside its text (left and right together), in pixels.
    static constexpr int margin = 6;
    // A number as the grids show one: digits with thousands separators, a decimal point, a sign or
    // parentheses.
    static bool isNumberText(const QString& text);
    // The text a cell `cellWidth` pixels wide shows in the font of `fm`: "###" for a number that does
    // not fit, else the text itself.
    static QString shownText(const QString& text, const QFontMetrics& fm, int cellWidth);

    // A cell that shows "###" has its whole text as its tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
