#pragma once
// The widths of a grid's columns as the grid shows them. Every column has the width set for it (the
// default or stored width the screen gives, or the width the user drags it to); filled, the grid
// widens a figure column (amounts, percentages, dates) to its widest figure and every column to its
// title, never below the width set. A column the user resized by hand keeps the user's width: there a
// figure too wide for its cell shows "###". A column set narrower than the cell margin is kept out of
// sight (an identity column) and never widened. The widths set, not the widened ones, are what a screen
// stores and prints.
//
// The other columns hold text, and they share the room the window leaves them: where the columns are
// wider than the view, the text columns give up width (their texts elided) before a figure column is
// pushed past the view's right edge, but only where that brings every figure into view. The columns
// that name a row (the grid's leading name columns: date and number, code and account, party) give up
// width last, and only what their texts leave empty, so a name is never elided to bring figures in; the
// other texts give up width down to their title and a glimpse of their text. Where the figures do not
// fit even so, no text gives up anything: the grid scrolls sideways, its name columns kept in view
// (FrozenPanes). Where the view has room to spare, a text column too narrow for its widest text widens
// into it first.
//
// Both grids (TStringGrid, TReportGrid) own one; the cell delegate asks it which columns are figures.

#include <QFont>
#include <QHash>
#include <QObject>
#include <QVector>

class QFont;
class QString;
class QTableView;

class ColumnFit : public QObject {
    Q_OBJECT
public:
    explicit ColumnFit(QTableView* view);
    // The fit of a grid, also of a pane lying over it (none for a view without one).
    static ColumnFit* of(const QObject* view);

    // Off: the columns are as wide as set, nothing widens (a screen whose widths are what it edits).
    void setEnabled(bool on);

    // The leading columns that name a row: see the top of this file.
    int nameColumns() const { return m_names; }
    void setNameColumns(int n);

    bool isFigure(int col) const { return col >= 0 && col < m_figure.size() && m_figure[col]; }
    void setFigure(int col, bool figure = true);

    // The width set for the column (by the screen or by hand); the view's width where none was set.
    int setWidth(int col) const;
    bool resizedByHand(int col) const { return col >= 0 && col < m_hand.size() && m_hand[col]; }

    // The room a cell needs to show `text` whole in `font` in the grid.
    int cellWidth(const QString& text, const QFont& font) const;
    // The column shows something `width` pixels wide: it widens to it.
    void need(int col, int width);
    // What the columns show is measured anew: every column back to its width set, no text measured.
    void clearNeeds();
    void setNeeds(const QVector<int>& widths);
    // A text of a text column, in `font`: the column widens to it where the view has room to spare. A
    // text no wider than the column's widest text so far is not measured again.
    void wantText(int col, const QString& text, const QFont& font);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resized(int col, int oldWidth, int newWidth);
    // Every column to the width it shows: see the top of this file.
    void layout();
    void grow(int col);
    // An upper bound of the text's width in the view's font, from its characters' advances.
    qreal advanceBound(const QString& text);

    QTableView* m_view;
    QVector<int> m_set;    // -1: not set
    QVector<int> m_need;
    QVector<int> m_want;   // a text column's widest text (with the cell's room)
    QVector<bool> m_figure;
    QVector<bool> m_hand;
    QFont m_boundFont;
    QHash<char16_t, qreal> m_advances; // in m_boundFont
    int m_names = 0;
    bool m_enabled = true;
    bool m_applying = false;
    bool m_dragging = false;
    int m_laidOutFor = -1; // the viewport width the columns were last laid out for
};
