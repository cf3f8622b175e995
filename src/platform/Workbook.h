#pragma once
// A workbook held in memory: sheets of typed cells addressed (column, row) from 0 = A1, with
// column widths and the few cell styles the program writes (number format, bold). It is what the
// readers produce and the writer consumes:
//   - Workbook::load reads .xlsx or .xls, chosen by the file's content (a zip archive "PK" is an
//     .xlsx, an OLE2 compound file D0 CF 11 E0 an .xls), never by its name;
//   - Workbook::save writes an .xlsx (through XlsxWriter), to a temporary name beside the target
//     that is then renamed over it, so a failed save keeps the old file.
// A file that is not a workbook, or is damaged, gives false and a readable error, never a crash.
// A file from elsewhere is read within bounded memory and time: an .xlsx part is read as a stream,
// checked against its declared size before it is unpacked and stopped where it unpacks past it or past
// `maxPartBytes`, no text or tag longer than a cell's 32,767 characters, no sheet past Excel's own
// 1,048,576 rows and 16,384 columns; the refusal names the workbook, the part and the limit.

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

struct WorkbookCell {
    // Error: the cell holds an error value (#N/A, #DIV/0!, …) in `text`; it shows as empty, but a
    // reader that needs a value there can tell it from a cell left blank.
    enum Type { Empty, Text, Number, Date, Boolean, Error };

    Type type = Empty;
    QString text;      // Text; Error: the error value
    double number = 0; // Number; Date as days since 1899-12-30 (the workbook serial); Boolean 0/1
    QString numFormat; // the cell's number format code; empty = General
    bool bold = false;

    static WorkbookCell fromText(const QString& s);
    static WorkbookCell fromNumber(double v, const QString& format = QString());
    static WorkbookCell fromDate(const QDateTime& dt, const QString& format = QString());
    static WorkbookCell fromBool(bool b);
    static WorkbookCell fromError(const QString& code);
    // QString → Text (an empty string → Empty), numbers → Number, QDate/QDateTime → Date,
    // bool → Boolean, anything invalid → Empty.
    static WorkbookCell fromVariant(const QVariant& v);

    bool isEmpty() const { return type == Empty; }
    // The text a person sees for the cell: texts as they are; numbers as a plain number format
    // shows them ("#,##0.00", "0", "#,##0.00;(#,##0.00)", ...), under any other format whole numbers
    // without decimals, others with up to 15 significant digits and never in exponent form for
    // ordinary amounts;
    // dates "yyyy/MM/dd", with " HH:mm" (and ":ss") when they carry a time of day; TRUE/FALSE;
    // an error value as empty.
    QString toText() const;
    // Text → QString, Number → double, Date → QDateTime (local time), Boolean → bool,
    // Empty and Error → an invalid QVariant.
    QVariant toVariant() const;
    QDateTime toDateTime() const; // for Date cells (and numbers read as serials)
};

// Days since 1899-12-30 for a local date and time, and back (millisecond exact).
double workbookSerialFromDateTime(const QDateTime& dt);
QDateTime workbookDateTimeFromSerial(double serial);
// Whether a number format code shows a date or time (y, m, d, h, s outside quotes and brackets),
// or whether a built-in format number does (14–22, 27–36, 45–47, 50–58).
bool isDateNumberFormat(const QString& code);
bool isDateNumberFormatId(int builtinId);

class WorkbookSheet {
public:
    explicit WorkbookSheet(const QString& name = QString()) : m_name(name) {}

    QString name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }

    // The used range counted from A1: 1 + the last row (column) that holds a non-empty cell.
    int rowCount() const;
    int colCount() const;

    const WorkbookCell& cell(int col, int row) const; // an empty cell outside the stored area
    void setCell(int col, int row, const WorkbookCell& c);
    QString text(int col, int row) const { return cell(col, row).toText(); }
    // Every stored cell (non-empty or styled), row by row, left to right.
    void forEachCell(const std::function<void(int col, int row, const WorkbookCell& cell)>& f) const;
    void clear();

    // Column width in pixels; 0 = the default width.
    int colWidth(int col) const;
    void setColWidth(int col, int pixels);
    int colWidthCount() const { return m_colWidths.size(); }

private:
    QString m_name;
    QMap<int, QMap<int, WorkbookCell>> m_rows; // row → column → cell; only cells that were set
    QVector<int> m_colWidths;
};

// Excel's own limits (the reader refuses past them, the writer writes no more), and the reader's bound
// of one unpacked part of an .xlsx package.
namespace workbookLimits {
inline constexpr int maxRows = 1048576;
inline constexpr int maxColumns = 16384;
inline constexpr int maxCellCharacters = 32767;
inline constexpr qint64 maxPartBytes = qint64(512) << 20;
// The reader tells its progress (WorkbookReading::progress) for parts of at least this many bytes.
inline constexpr qint64 progressFromBytes = qint64(4) << 20;
} // namespace workbookLimits

// What a caller reads of a workbook and how it hears of a long read.
struct WorkbookReading {
    int sheets = 0;  // the first so many sheets; 0: every sheet
    int columns = 0; // the cells of the first so many columns (from A); 0: every column
    // Kilobytes read of the kilobytes to read, called only when the parts to read are large
    // (`progressFromBytes`); false stops the read, which then fails saying so.
    std::function<bool(int done, int total)> progress = {};
};

class Workbook {
public:
    enum class Format { Unknown, Xlsx, Xls };

    QVector<WorkbookSheet> sheets;

    Workbook() = default;
    // A workbook with one empty sheet "Sheet1".
    static Workbook withOneSheet(const QString& name = QStringLiteral("Sheet1"));

    QStringList sheetNames() const;
    // The format by the first bytes of the file (Unknown when it is neither, or unreadable).
    static Format detectFormat(const QString& path);

    // Replaces the content with the file's. On failure the workbook is unchanged.
    bool load(const QString& path, QString* error = nullptr, const WorkbookReading& reading = {});
    // Writes an .xlsx to exactly `path` (the caller chooses the name); atomic replace.
    bool save(const QString& path, QString* error = nullptr) const;
};
