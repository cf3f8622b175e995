#pragma once
// The Excel voucher import without widgets: how the rows of a sheet form vouchers, the posting of one
// of them, and the run that stores them one after another through a save callback, committing each
// stored voucher at once.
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

#include "ledger/VoucherPosting.h"
#include "platform/Workbook.h"

struct ImportLine {
    int row = 0;   // 0-based sheet row
    QString code;
    QString description;
    QString debit;
    QString credit;
};

struct ImportVoucher {
    int startRow = 0;   // 0-based sheet row with the date
    int endRow = 0;     // the first row after its lines
    WorkbookCell date;  // cell A of the start row
    QString remark;
    QVector<ImportLine> lines;
};

QVector<ImportVoucher> groupImportRows(const WorkbookSheet& sheet);

// Cell A as a date: a date cell, or a text in the year-month-day forms (with an optional time of
// day) or the system's short date form. Nothing for anything else.
std::optional<QDate> importDate(const WorkbookCell& cell);

// Posts one voucher of the sheet as the voucher form would save it from the same texts (cell C in the
// code column, D the description, E the debit, F the credit; the form's checks and messages), under
// the ledger's next number, dated `date` at `timeText` ("HH:MM"). Never commits.
lumora::VoucherSaveResult postImportVoucher(const ImportVoucher& voucher, const QDate& date, const QString& timeText);

// Reads the workbook (.xlsx or .xls by content) and gives its first sheet.
bool readImportSheet(const QString& path, WorkbookSheet& sheet, QString* error);

struct VoucherImportResult {
    enum Stop { Completed, Refused, BadDate };
    Stop stop = Completed;
    int saved = 0;
    // Refused: the first row after the refused voucher's lines (its last line's sheet row number);
    // BadDate: the sheet row number (from 1) of the row whose date is no date.
    int row = 0;
};

// Stores the vouchers in order: each through save (true when stored), committed at once; a refused
// voucher is rolled back and ends the run, and so does a date that is no date (before its voucher is
// handed to save).
VoucherImportResult runVoucherImport(const QVector<ImportVoucher>& vouchers,
                                     const std::function<bool(const ImportVoucher&, const QDate&)>& save);
