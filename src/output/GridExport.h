#pragma once
// Writing a report table to a file: an Excel workbook (.xlsx), comma-separated text (.csv, UTF-8
// with a byte-order mark, every field quoted), an HTML page (.htm/.html, UTF-8) or a Word document
// (.doc, an RTF table). The format follows the file name's extension, upper or lower case alike;
// ".xls" is written as an .xlsx workbook under the name with ".xlsx", and the result names the file
// really written. Every file is written to a temporary name in the target folder and renamed over
// the target: when anything fails the old file stays as it was and the result carries the reason.
//
// The calling screens keep their own messages (success question, "file exists" question); they show
// `GridExportResult::error` when `ok` is false.

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

#include "platform/ReportTable.h"
#include "platform/Workbook.h"

enum class GridExportFormat { Xlsx, Csv, Html, Doc };

struct GridExportOptions {
    // Lines written above the table, one row each, text in the first column; empty lines are left
    // out, and when at least one was written two empty rows follow.
    QStringList headers;
    // Columns whose width is at most this many pixels (hidden identity columns) are left out and
    // the columns after them close up to the left. A negative value keeps every column.
    int hiddenColWidth = 5;
    // Name of the single sheet of a workbook; empty gives "Sheet1".
    QString sheetName;
};

struct GridExportResult {
    bool ok = false;
    QString path;  // the file written (or that would have been written)
    QString error; // why nothing was written; empty when ok
};

// The format for a file name by its extension (case-insensitive): .xlsx and .xls → Xlsx, .csv → Csv,
// .htm and .html → Html, .doc and .rtf → Doc; anything else → none.
std::optional<GridExportFormat> gridExportFormatFor(const QString& path);

// The name the export really writes: ".xls" (any case) becomes ".xlsx"; other names stay as they are.
QString gridExportTargetPath(const QString& path);

// Lays out the table as the export writes it: header rows, blank rows, then every row of the table
// (its fixed rows included) with the narrow columns left out. The table keeps its column count:
// the columns left at the right are empty and 64 pixels wide. Amount columns, alignments and bold
// rows go with their cells. In a workbook, the body cells of amount columns that read as amounts
// are written as numbers (bold) with a number format that shows the same text ("25,800.00":
// "#,##0.00"), those of date columns that read as dates as dates ("yyyy/mm/dd"), every other cell
// as text; in HTML and DOC amounts are right-aligned.
ReportTable exportLayout(const ReportTable& table, const GridExportOptions& options);

// Writes a laid-out table in the given format to exactly `path` (no renaming of the extension).
GridExportResult writeReportTable(const ReportTable& table, GridExportFormat format, const QString& path,
                                  const QString& sheetName = QString());

// Lays out the table and writes it in the format chosen by the name's extension. An unknown
// extension writes nothing and returns an error.
GridExportResult exportTable(const ReportTable& table, const QString& path,
                             const GridExportOptions& options = GridExportOptions());

// Reads the first sheet of a workbook (.xlsx or .xls, told apart by the content) into the table:
// the table gets the sheet's used rows and columns (from A1) and every cell as text. On failure (a
// file that is not a readable workbook, or a used range of more than five million cells) the table
// is left unchanged and `error` says why. `reading` bounds the columns read and hears of a long read.
bool loadTableFromWorkbook(const QString& path, ReportTable& table, QString* error = nullptr,
                           const WorkbookReading& reading = {});
