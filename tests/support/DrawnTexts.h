#pragma once
// What a widget really draws as text: its paint events run on a recording device, and each text the
// painter draws is kept with the rectangle it takes (its start, its advance in its font and the
// font's height), the rectangle its glyphs cover and the clip it was drawn in, all in the widget's
// coordinates. A text drawn in pieces (a run per font) is kept piece by piece; `textIn` joins the
// pieces inside one rectangle.

#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

class QWidget;

struct DrawnText {
    QString text;
    QRectF rect;
    QRectF ink;  // the glyphs' own outline (a line's ink may pass its rectangle)
    QRectF clip; // null: drawn without a clip
    // The part of the text that can be seen: the rectangle within its clip.
    QRectF visible() const { return clip.isNull() ? rect : rect.intersected(clip); }
};

QList<DrawnText> drawnTexts(QWidget* widget);

// The pieces whose middle lies inside `area`, left to right, joined into one text with the
// rectangle of them all (and the visible part of it).
DrawnText textIn(const QList<DrawnText>& drawn, const QRectF& area);

class QAbstractItemView;
class QModelIndex;

// What the view shows in a cell (its viewport drawn, or a pane of the view's cells lying over it where it
// shows the cell: the rows or columns that stay in view while the grid scrolls): the text, whole and in
// sight, not under a pane. A number too wide for its cell reads "###" and its tooltip (a hover over the
// cell) tells the whole number.
struct ShownCell {
    QString text;      // the pieces drawn in the cell, joined
    bool whole = true; // across, every piece lies within the cell and its clip
    QString tooltip;   // what a hover over the cell shows
};
ShownCell shownCell(QAbstractItemView* view, const QModelIndex& index);
// Many cells read at once, as drawn now (no tooltips asked).
QList<ShownCell> shownCells(QAbstractItemView* view, const QList<QModelIndex>& indexes);

class QTableView;

// The cells of the view's model rows `rows` in sight beside its first `frozen` columns (which stay in view
// over its left while it scrolls sideways) that do not read whole there, each as `row,column "text" shown
// "what is read"`: a column partly under the frozen ones must show nothing rather than part of its text (a
// figure its last digits). A cell cut at the view's right edge is left out; a text elided in its cell reads.
QString cutBesideFrozen(QTableView* view, int frozen, const QList<int>& rows);

class QScrollBar;
class QPoint;

// Where a person clicks on a part of a scroll bar (its arrows, the trough either side of the slider, the
// slider), in the bar's coordinates.
QPoint scrollBarPart(QScrollBar* bar, int subControl);
// The wheel turned sideways over the middle of `widget` by `angle` eighths of a degree (120 a notch; less
// than 0 to the right).
void turnWheelSideways(QWidget* widget, int angle);

// The user drags the right border of a column's caption to make it `width` pixels wide.
void dragColumnBorder(QTableView* view, int col, int width);

class QLabel;


// Where a label does not show its whole text in its window: empty when the pieces it draws read its whole
// text, each lying within the label, the label lies within its window and every widget holding it, and its
// text lies over no other part of the window (seenNotWhole); otherwise what is drawn where.
QString labelNotWhole(QLabel* label);
// Where a window shows a part of itself cut or under another: its parts are the visible widgets its panels
// (plain widgets and frames, and widgets laid out by a layout of their own) hold, each seen as the rectangle
// it covers (a label as the texts it draws). Each must lie inside the window and every widget holding it,
// a label's text inside the label and a button's caption inside the button, and no two may cover one
// another. Empty when all is seen; otherwise
// each fault, naming the parts and where they lie in the window.
QString seenNotWhole(QWidget* window);
// What a box draws of its text (an edit box, a list's current text), left to right, and whether all of
// it lies inside the box's room for its text and in sight.
struct BoxText {
    QString text;
    bool whole = true;
};
BoxText boxText(QWidget* box);
// Where a figure beside a grid does not read whole with its caption: the figure's labelNotWhole and, for a
// `caption` given, the label of that text that stands just before the figure on its line (its
// labelNotWhole, or that none stands there). Empty when both read whole.
QString figureNotWhole(QLabel* figure, const QString& caption = {});
// The window made `size` as a window manager that ignores the window's least size makes it (two windows side
// by side, a tiling desktop): the window takes the size whatever its layout asks for. False when it did not.
bool sizeAsWindowManager(QWidget* window, const QSize& size);
// The rows of a test of a window narrowed on the screens a person uses: columns "screen" (1024x768, 1280x800)
// and "window" (that narrow, as high as the screen leaves it), and rows as narrow as `alsoOnBoth` on both.
void narrowedWindowRows(int on1024, int on1280, const QList<int>& alsoOnBoth = {});
