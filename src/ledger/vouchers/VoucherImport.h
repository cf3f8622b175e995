#pragma once
// The Excel voucher import without widgets: how the rows of a sheet form vouchers, the posting of one
// of them, and the run that stores them one after another through a save callback, each stored
// voucher committed at once through the commit its screen hands in.
//
// Sheet layout (row 0 is a header and never read): A the date (a non-empty A starts a voucher),
// B the remark (of the starting row), C the account code (an empty C ends the voucher), D the
// description, E the debit, F the credit. A voucher is its start row and the rows below it while A
// stays empty and C is not; rows with an empty A that belong to no voucher are skipped.

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

#include "ledger/vouchers/VoucherPosting.h"
#include "platform/Workbook.h"

// The keys of the voucher list's messages about its imports, the workbook's and the sales server's.
namespace voucherImportKeys {
inline constexpr QLatin1String RowProblem("50");              // the head of "the import stopped at this row"
inline constexpr QLatin1String Imported("51");                // the head of the imported count
inline constexpr QLatin1String NotConnected("52");            // the sales server is not reached
inline constexpr QLatin1String StoppedAt("55");               // the head of "the sales import stopped at this invoice"
inline constexpr QLatin1String NotConnectedAt("56");          // the head of "the link broke at this invoice"
inline constexpr QLatin1String NoVoucherRows("57");           // the sheet holds no voucher rows
inline constexpr QLatin1String NoDataRows("58");              // the sheet has no rows below its caption row
inline constexpr QLatin1String NoStartDate("59");             // a voucher's first row has no date
inline constexpr QLatin1String NotADate("60");                // a voucher's date is no date
inline constexpr QLatin1String ErrorCell("61");               // a cell holds an error value
inline constexpr QLatin1String FixAndRetry("62");             // the tail of a problem: mend and import again
inline constexpr QLatin1String Reading("63");                 // the progress of reading the workbook
inline constexpr QLatin1String Importing("64");               // the progress of storing its vouchers
inline constexpr QLatin1String Stopped("65");                 // the import stopped by the user: what stays stored
inline constexpr QLatin1String LoginNotBig5("ONLINE_BIG5");   // the login holds characters the server cannot take
inline constexpr QLatin1String CommitFailed("ONLINE_COMMIT"); // the server took an invoice the books could not store
} // namespace voucherImportKeys

struct ImportLine {
    int row = 0; // 0-based sheet row
    QString code;
    QString description;
    QString debit;
    QString credit;
};

// Why a row of the sheet could not be read as a voucher row.
struct ImportProblem {
    enum Kind {
        None,
        NoDataRows, // nothing below the header row
        NoDate,     // rows below the header, but none with a date in A
        NotADate,   // A holds something that is no date
        ErrorValue, // a cell the import reads holds an error value (#N/A, #DIV/0!, …)
    };
    Kind kind = None;
    int row = 0;   // the sheet row number, from 1
    QChar column;  // 'A' … 'F'
    QString value; // the cell's text, or its error value
};

struct ImportVoucher {
    int startRow = 0;  // 0-based sheet row with the date
    int endRow = 0;    // the first row after its lines
    WorkbookCell date; // cell A of the start row
    QString remark;
    QVector<ImportLine> lines;
    ImportProblem errorCell; // the first error value among the cells read for it
};

QVector<ImportVoucher> groupImportRows(const WorkbookSheet& sheet);

// Cell A as a date: a date cell (not a time of day alone), or a text in the year-month-day forms
// (with an optional time of day), whatever the locale. Nothing for anything else.
std::optional<QDate> importDate(const WorkbookCell& cell);
// A date text in those forms (a time of day after the date is allowed and not kept).
std::optional<QDate> dateFromText(const QString& text);

// Posts one voucher of the sheet as the voucher form would save it from the same texts (cell C in the
// code column, D the description, E the debit, F the credit; the form's checks and messages), under
// the ledger's next number, dated `date` at `timeText` ("HH:MM"). Never commits.
lumora::VoucherSaveResult postImportVoucher(const ImportVoucher& voucher, const QDate& date, const QString& timeText);

// Reads the workbook (.xlsx or .xls by content) and gives the columns the import reads (A to F) of its
// first sheet; a large workbook tells its progress (see WorkbookReading), which may stop the read.
bool readImportSheet(const QString& path, WorkbookSheet& sheet, QString* error,
                     const std::function<bool(int done, int total)>& progress = {});

struct VoucherImportResult {
    enum Stop { Completed, Refused, Unreadable, NothingFound, Stopped };
    Stop stop = Completed;
    int saved = 0;
    // Refused: the first row after the refused voucher's lines (its last line's sheet row number);
    // Unreadable: the sheet row number (from 1) of the row that could not be read.
    int row = 0;
    ImportProblem problem; // Unreadable and NothingFound: what was looked for and not found
};

// Groups the sheet's rows and stores the vouchers in order: each through save (true when stored),
// then `commitAtEdge` (the screen's commit); a refused voucher is rolled back (`rollbackAtEdge`) and ends the run, and so does a voucher
// whose date is no date or whose cells hold an error value (before it is handed to save). A failure
// raised by save or the commit is rolled back and passed on. A sheet without any voucher row stops as
// NothingFound, naming the first row it could not use. `progress` hears of each voucher before it is
// stored (those done of all found); false stops the run there as Stopped, every voucher before it
// stored and committed.
VoucherImportResult runVoucherImport(const WorkbookSheet& sheet,
                                     const std::function<bool(const ImportVoucher&, const QDate&)>& save,
                                     const std::function<void()>& commitAtEdge,
                                     const std::function<void()>& rollbackAtEdge,
                                     const std::function<bool(int done, int total)>& progress = {});
