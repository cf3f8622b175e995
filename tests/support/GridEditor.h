#pragma once
// The cell editor a grid has open, and a grid clicked and typed into the way a person does it, for tests
// that type into a grid.

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

// The grid's open cell editor, if any.
inline QLineEdit* cellEditor(const QAbstractItemView* grid)
{
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// A left click in the middle of a grid's cell (press and release, which give the grid the focus).
inline void clickCell(QAbstractItemView* grid, int row, int col)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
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
