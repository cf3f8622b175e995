#pragma once
// Writes small .xls workbooks (BIFF8 in an OLE2 compound file) for test fixtures: text cells
// through the shared string table (an empty text as a BLANK cell), numbers as NUMBER records.
// Enough for readers to be tested against real files without any office program; not a general
// writer (no formats, no styles, at most a few thousand cells).

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

class BiffWriter {
public:
    // Adds a sheet and returns its index.
    int addSheet(const QString& name);
    void setText(int sheet, int row, int column, const QString& text);
    void setNumber(int sheet, int row, int column, double value);
    // Fills one row from a list of texts (starting at column 0).
    void setRow(int sheet, int row, const QStringList& texts);

    // The Workbook stream alone and the whole compound file.
    QByteArray workbookStream() const;
    QByteArray fileBytes() const;
    bool save(const QString& path) const;

private:
    struct Sheet {
        QString name;
        QMap<QPair<int, int>, QVariant> cells; // (row, column) -> QString or double
    };
    QVector<Sheet> m_sheets;
};
