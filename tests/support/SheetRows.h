#pragma once
// A workbook sheet from rows of cell texts (empty texts leave the cell empty), for import tests.

#include <QList>
#include <QStringList>

#include "platform/Workbook.h"

inline WorkbookSheet sheetOf(const QList<QStringList>& rows, const QString& name = QString())
{
    WorkbookSheet s(name);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) s.setCell(c, r, WorkbookCell::fromText(rows[r][c]));
    return s;
}
