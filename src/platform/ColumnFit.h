#pragma once
// The widths of a grid's columns as the grid shows them. Every column has the width set for it (the
// default or stored width the screen gives, or the width the user drags it to); filled, the grid
// widens a figure column (amounts, percentages, dates) to its widest figure and every column to its
// title, never below the width set. A column the user resized by hand keeps the user's width: there a
// figure too wide for its cell shows "###". A column set narrower than the cell margin is kept out of
// sight (an identity column) and never widened. The widths set, not the widened ones, are what a screen
// stores.
//
// Both grids (TStringGrid, TReportGrid) own one; the cell delegate asks it which columns are figures.

#include <QObject>
#include <QVector>

class QFont;
class QString;
class QTableView;

class ColumnFit : public QObject {
    Q_OBJECT
public:
    explicit ColumnFit(QTableView* view);
    // The fit of a grid (none for a view without one).
    static ColumnFit* of(const QObject* view);

    // Off: the columns are as wide as set, nothing widens (a screen whose widths are what it edits).
    void setEnabled(bool on);

    bool isFigure(int col) const { return col >= 0 && col < m_figure.size() && m_figure[col]; }
    void setFigure(int col, bool figure = true);

    // The width set for the column (by the screen or by hand); the view's width where none was set.
    int setWidth(int col) const;
    bool resizedByHand(int col) const { return col >= 0 && col < m_hand.size() && m_hand[col]; }

    // The room a cell needs to show `text` whole in `font` in the grid.
    int cellWidth(const QString& text, const QFont& font) const;
    // The column shows something `width` pixels wide: it widens to it.
    void need(int col, int width);
    // What the columns show is measured anew: every column back to its width set.
    void clearNeeds();
    void setNeeds(const QVector<int>& widths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resized(int col, int oldWidth, int newWidth);
    void apply(int col);
    void grow(int col);

    QTableView* m_view;
    QVector<int> m_set;    // -1: not set
    QVector<int> m_need;
    QVector<bool> m_figure;
    QVector<bool> m_hand;
    bool m_enabled = true;
    bool m_applying = false;
    bool m_dragging = false;
};
