#pragma once
// The cell editor a grid has open, for tests that type into a grid the way a person does.

#include <QAbstractItemView>
#include <QLineEdit>

// The grid's open cell editor, if any.
inline QLineEdit* cellEditor(const QAbstractItemView* grid)
{
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}
