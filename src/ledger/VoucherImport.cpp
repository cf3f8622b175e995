/*
 * Turns the rows of a worksheet into stored vouchers. readImportSheet supplies the sheet,
 * groupImportRows cuts it into vouchers, and runVoucherImport reads each date and passes the
 * voucher to a save callback; postImportVoucher builds the draft that VoucherSaver checks and
 * stores. A stop in the middle of a run leaves the earlier vouchers committed.
 */
#include "ledger/VoucherImport.h"

#include "ledger/VoucherSaver.h"
#include "store/Store.h"

#include <QLocale>

QVector<ImportVoucher> groupImportRows(const WorkbookSheet& sheet)
{
    QVector<ImportVoucher> out;
    const int rows = sheet.rowCount();
    int r = 1;
    while (r < rows) {
        if (sheet.cell(0, r).isEmpty()) {
            ++r;
            continue;
        }
        ImportVoucher v;
        v.startRow = r;
        v.date = sheet.cell(0, r);
        v.remark = sheet.text(1, r);
        // With a date and code in row 1, only a code in row 2 and nothing in row 3, the loop takes
        // two lines and stops at r = 3, which becomes endRow.
        while (r < rows) {
            if (r != v.startRow && !sheet.cell(0, r).isEmpty()) break;
            if (sheet.text(2, r).isEmpty()) break;
            v.lines.append({r, sheet.text(2, r), sheet.text(3, r), sheet.text(4, r), sheet.text(5, r)});
            ++r;
        }
        v.endRow = r;
        // A dated row without a code is kept with no lines, so that the run refuses it instead of
        // passing over it.
        out.append(v);
        // A start row without a code ends its own voucher: move on past it.
        if (r == v.startRow) ++r;
    }
    return out;
}

std::optional<QDate> importDate(const WorkbookCell& cell)
{
    if (cell.type == WorkbookCell::Date) {
        const QDate d = cell.toDateTime().date();
        if (d.isValid()) return d;
        return std::nullopt;
    }
    if (cell.type != WorkbookCell::Text) return std::nullopt;
    const QString text = cell.text.trimmed();
    static const char* const forms[] = {"yyyy/M/d", "yyyy-M-d", "yyyy.M.d", "yyyy/M/d H:mm", "yyyy/M/d H:mm:ss",
                                        "yyyy-M-d H:mm", "yyyy-M-d H:mm:ss", "yyyy-M-dTH:mm:ss"};
    // A form must match the whole text: "2024/3/5 9:07" fails "yyyy/M/d" and is taken by "yyyy/M/d
    // H:mm".
    for (const char* form : forms) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(form));
        if (dt.isValid()) return dt.date();
        const QDate d = QDate::fromString(text, QString::fromLatin1(form));
        if (d.isValid()) return d;
    }
    // Tried last, so the fixed year-month-day forms take precedence over the locale's order.
    const QDate local = QLocale().toDate(text, QLocale::ShortFormat);
    if (local.isValid()) return local;
    return std::nullopt;
}

lumora::VoucherSaveResult postImportVoucher(const ImportVoucher& voucher, const QDate& date, const QString& timeText)
{
    lumora::VoucherDraft draft;
    draft.nextNumber = true;
    draft.date = date;
    draft.timeText = timeText;
    draft.remark = voucher.remark;
    draft.rows.push_back({});   // the caption row
    for (const ImportLine& l : voucher.lines) draft.rows.push_back({l.code, QString(), l.description, l.debit, l.credit});
    return lumora::VoucherSaver::save(draft);
}

bool readImportSheet(const QString& path, WorkbookSheet& sheet, QString* error)
{
    Workbook book;
    if (!book.load(path, error)) return false;
    // A workbook without sheets counts as read and gives an empty sheet; after a failed load,
    // sheet is left untouched.
    sheet = book.sheets.isEmpty() ? WorkbookSheet() : book.sheets.first();
    return true;
}

VoucherImportResult runVoucherImport(const QVector<ImportVoucher>& vouchers,
                                     const std::function<bool(const ImportVoucher&, const QDate&)>& save)
{
    VoucherImportResult result;
    for (const ImportVoucher& v : vouchers) {
        const std::optional<QDate> date = importDate(v.date);
        if (!date) {
            db.rollback();
            result.stop = VoucherImportResult::BadDate;
            // startRow counts from 0, so 1 is added to give the number the user sees in the sheet.
            result.row = v.startRow + 1;
            return result;
        }
        bool stored = false;
        try {
            stored = save(v, *date);
        } catch (...) {
            db.rollback();
            throw;
        }
        if (!stored) {
            db.rollback();
            result.stop = VoucherImportResult::Refused;
            // endRow needs no such step: lines in 0-based rows 1 and 2 give endRow 3, the sheet
            // number of the last line.
            result.row = v.endRow;
            return result;
        }
        db.commit();
        ++result.saved;
    }
    return result;
}
