#pragma once
// Reads an .xls workbook (the classic binary format) completely into memory through freexl.
// Sheets, rows and columns are counted from 0. A missing, unreadable or damaged file gives a
// clear error (XlsError or the bool/error pair of open), never a crash.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <stdexcept>

class XlsError : public std::runtime_error {
public:
    explicit XlsError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct XlsCell {
    enum Type { Empty, Integer, Number, Text, Date, DateTime, Time };
    Type type = Empty;
    double number = 0; // Integer and Number
    QString text;      // Text; Date "yyyy-MM-dd", DateTime "yyyy-MM-dd HH:mm:ss", Time "HH:mm:ss"

    bool isEmpty() const { return type == Empty; }
    bool isNumeric() const { return type == Integer || type == Number; }
    // The cell as a person reads it: texts as stored, whole numbers without decimals, other
    // numbers with up to 15 significant digits, dates and times in the forms above.
    QString toText() const;
};

class XlsReader {
public:
    XlsReader() = default;

    // Reads the whole file. Throws XlsError with the path and the reason on failure.
    static XlsReader load(const QString& path);
    // The same without exceptions: false and *error set on failure; the reader is then empty.
    bool open(const QString& path, QString* error = nullptr);

    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }

    int sheetCount() const { return m_sheets.size(); }
    QStringList sheetNames() const;
    // Used size of a sheet (0 for a sheet index that does not exist).
    int rowCount(int sheet) const;
    int columnCount(int sheet) const;

    // A cell outside a sheet's used range, or of a sheet that does not exist, is Empty.
    const XlsCell& cell(int sheet, int row, int column) const;
    QString text(int sheet, int row, int column) const { return cell(sheet, row, column).toText(); }
    // The number of a numeric cell, or nothing for any other cell.
    std::optional<double> number(int sheet, int row, int column) const;
    // (row, column) of every cell that is not empty, row by row: a sheet with a few far cells is
    // walked without visiting its empty range.
    QList<QPair<int, int>> usedCells(int sheet) const;

private:
    struct Sheet {
        QString name;
        int rows = 0;
        int columns = 0;
        QHash<quint64, XlsCell> cells; // the cells that are not empty, by row << 16 | column
        QList<QPair<int, int>> used;   // their positions, row by row
    };
    bool m_open = false;
    QString m_path;
    QVector<Sheet> m_sheets;
};
