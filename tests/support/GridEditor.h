#pragma once
// The cell editor a grid has open, and a grid clicked and typed into the way a person does it, for tests
// that type into a grid.

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QWindow>

// The grid's open cell editor, if any.
inline QLineEdit* cellEditor(const QAbstractItemView* grid)
{
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// A click at `pos` of `widget` where a person clicks: through its window, so that it lands on whatever lies
// there (a cell's open editor over its grid), an open menu sees it first, and the focus moves as a click
// moves it.
inline void clickAt(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* window = widget->window()->windowHandle();
    QTest::mouseClick(window, button, modifiers, window->mapFromGlobal(widget->mapToGlobal(pos)));
}

// A click in a grid's cell, halfway down and `across` its width (0 its left edge, 0.5 its middle).
inline void clickCell(QAbstractItemView* grid, int row, int col, qreal across = 0.5,
                      Qt::MouseButton button = Qt::LeftButton)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, col));
    clickAt(grid->viewport(), QPoint(cell.left() + qBound(2, int(cell.width() * across), cell.width() - 3),
                                     cell.center().y()),
            button);
}

// Where a person sees a grid's cell: a pane of the grid's frozen columns lying over it (the grid scrolled
// sideways), else the grid itself.
inline QAbstractItemView* viewShowing(QAbstractItemView* grid, const QModelIndex& index)
{
    for (auto* pane : grid->findChildren<QTableView*>(QString(), Qt::FindDirectChildrenOnly))
        if (pane->isVisible() && pane->model() == grid->model() && !pane->isColumnHidden(index.column()) &&
            pane->viewport()->rect().contains(pane->visualRect(index).center()))
            return pane;
    return grid;
}

// A click in the middle of a grid's cell where a person sees it (see viewShowing), `modifiers` held.
inline void clickShownCell(QAbstractItemView* grid, int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QModelIndex index = grid->model()->index(row, col);
    QAbstractItemView* view = viewShowing(grid, index);
    clickAt(view->viewport(), view->visualRect(index).center(), Qt::LeftButton, modifiers);
}

// Waits out the double-click interval: the next click on the same place is a click of its own.
inline void waitPastDoubleClick() { QTest::qWait(QApplication::doubleClickInterval() + 100); }

// Types `text` into whatever has the focus as each key goes down, as a keyboard does: the first key
// `waitMs` after the call, `gapMs` between keys (0: the keys one after the other with no event handled
// between them). False when the focus is not in `window` for a key.
[[nodiscard]] inline bool typePaced(const QWidget* window, const QString& text, int waitMs, int gapMs)
{
    if (waitMs > 0) QTest::qWait(waitMs);
    for (const QChar ch : text) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != window) return false;
        QTest::keyClick(focus, ch.toLatin1());
        if (gapMs > 0) QTest::qWait(gapMs);
    }
    return true;
}
