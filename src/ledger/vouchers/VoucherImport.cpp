#include "ledger/vouchers/VoucherImport.h"

#include "ledger/vouchers/VoucherSaver.h"
#include "store/Store.h"

namespace {

// Notes the first error value among the cells of a row that the import reads.
void noteErrorCells(const WorkbookSheet& sheet, int row, std::initializer_list<int> columns, ImportProblem& problem)
{
    if (problem.kind != ImportProblem::None) return;
    for (int c : columns) {
        const WorkbookCell& cell = sheet.cell(c, row);
        if (cell.type != WorkbookCell::Error) continue;
        problem = {ImportProblem::ErrorValue, row + 1, QChar(u'A' + c), cell.text};
        return;
    }
}

// What stops a voucher before it reaches the save: a date that is no date, an error value.
ImportProblem readProblem(const ImportVoucher& v)
{
    if (v.date.type == WorkbookCell::Error) return {ImportProblem::ErrorValue, v.startRow + 1, u'A', v.date.text};
    if (!importDate(v.date)) return {ImportProblem::NotADate, v.startRow + 1, u'A', v.date.toText()};
    return v.errorCell;
}

// Why a sheet gave no voucher: nothing below the header, or no row with a date in A.
ImportProblem noVoucherRow(const WorkbookSheet& sheet)
{
    for (int r = 1; r < sheet.rowCount(); ++r)
        for (int c = 0; c < sheet.colCount(); ++c)
            if (!sheet.cell(c, r).isEmpty()) return {ImportProblem::NoDate, r + 1, u'A', QString()};
    return {ImportProblem::NoDataRows, 2, u'A', QString()};
}

} // namespace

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
        noteErrorCells(sheet, r, {1}, v.errorCell);
        while (r < rows) {
            if (r != v.startRow && !sheet.cell(0, r).isEmpty()) break;
            if (sheet.cell(2, r).isEmpty()) break; // an error value in C is a line that cannot be read
            v.lines.append({r, sheet.text(2, r), sheet.text(3, r), sheet.text(4, r), sheet.text(5, r)});
            noteErrorCells(sheet, r, {2, 3, 4, 5}, v.errorCell);
            ++r;
        }
        v.endRow = r;
        out.append(v);
        // A start row without a code ends its own voucher: move on past it.
        if (r == v.startRow) ++r;
    }
    return out;
}

std::optional<QDate> importDate(const WorkbookCell& cell)
{
    if (cell.type == WorkbookCell::Date) {
        if (cell.number >= 0 && cell.number < 1) return std::nullopt; // a time of day, no date
        const QDate d = cell.toDateTime().date();
        if (d.isValid()) return d;
        return std::nullopt;
    }
    if (cell.type != WorkbookCell::Text) return std::nullopt;
    return dateFromText(cell.text);
}

std::optional<QDate> dateFromText(const QString& typed)
{
    const QString text = typed.trimmed();
    static const char* const forms[] = {"yyyy/M/d",         "yyyy-M-d",      "yyyy.M.d",         "yyyy/M/d H:mm",
                                        "yyyy/M/d H:mm:ss", "yyyy-M-d H:mm", "yyyy-M-d H:mm:ss", "yyyy-M-dTH:mm:ss"};
    for (const char* form : forms) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(form));
        if (dt.isValid()) return dt.date();
        const QDate d = QDate::fromString(text, QString::fromLatin1(form));
        if (d.isValid()) return d;
    }
    // No locale's short form: "06/05/2024" or "6/5/24" would read as another day (or century) on
    // another machine, so a sheet reads the same wherever it is imported.
    return std::nullopt;
}

lumora::VoucherSaveResult postImportVoucher(const ImportVoucher& voucher, const QDate& date, const QString& timeText)
{
    lumora::VoucherDraft draft;
    draft.nextNumber = true;
    draft.date = date;
    draft.timeText = timeText;
    draft.remark = voucher.remark;
    draft.rows.push_back({}); // the caption row
    for (const ImportLine& l : voucher.lines)
        draft.rows.push_back({l.code, QString(), l.description, l.debit, l.credit});
    return lumora::VoucherSaver::save(draft);
}

bool readImportSheet(const QString& path, WorkbookSheet& sheet, QString* error,
                     const std::function<bool(int, int)>& progress)
{
    Workbook book;
    if (!book.load(path, error, {.sheets = 1, .columns = 6, .progress = progress})) return false;
    sheet = book.sheets.isEmpty() ? WorkbookSheet() : std::move(book.sheets.first());
    return true;
}

VoucherImportResult runVoucherImport(const WorkbookSheet& sheet,
                                     const std::function<bool(const ImportVoucher&, const QDate&)>& save,
                                     const std::function<void()>& commitAtEdge,
                                     const std::function<void()>& rollbackAtEdge,
                                     const std::function<bool(int, int)>& progress)
{
    VoucherImportResult result;
    const QVector<ImportVoucher> vouchers = groupImportRows(sheet);
    if (vouchers.isEmpty()) {
        result.stop = VoucherImportResult::NothingFound;
        result.problem = noVoucherRow(sheet);
        result.row = result.problem.row;
        return result;
    }
    for (const ImportVoucher& v : vouchers) {
        if (progress && !progress(result.saved, int(vouchers.size()))) {
            result.stop = VoucherImportResult::Stopped;
            result.row = v.startRow + 1;
            return result;
        }
        const ImportProblem problem = readProblem(v);
        if (problem.kind != ImportProblem::None) {
            rollbackAtEdge();
            result.stop = VoucherImportResult::Unreadable;
            result.problem = problem;
            result.row = problem.row;
            return result;
        }
        try {
            if (!save(v, *importDate(v.date))) {
                rollbackAtEdge();
                result.stop = VoucherImportResult::Refused;
                result.row = v.endRow;
                return result;
            }
            commitAtEdge();
        } catch (...) {
            rollbackAtEdge();
            throw;
        }
        ++result.saved;
    }
    return result;
}
