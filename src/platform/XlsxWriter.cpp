/*
 * Turns a Workbook into an .xlsx file through libxlsxwriter. writeXlsxWorkbook hands writeTo to
 * replaceFileAtomically, which supplies the temporary name; writeTo adds the sheets in order, each
 * with its widths and then its cells, and closes the workbook. The first library error stops
 * further writing and is kept in err, with errno read beside it so that lxwText can prefer the
 * system's cause. Once workbook_new has succeeded, each way out of writeTo goes through
 * workbook_close, which also frees the workbook.
 */
#include "platform/XlsxWriter.h"

#include "platform/AtomicFile.h"
#include "platform/Workbook.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>

namespace {

// Why the library could not write, in the user's words: what the system said when it said
// something plain, else what the library was doing.
QString lxwText(lxw_error e, int systemError)
{
    // The system's cause comes first, since a full disk may reach here as a mere zip error. Any
    // other value, 0 included, falls through to the library's code.
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
    case EACCES:
    case EPERM:
    case EROFS:
    case EFBIG: return fileErrorCause(systemError);
    default: break;
    }
    switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("記憶體不足");
    case LXW_ERROR_CREATING_XLSX_FILE: return QStringLiteral("無法建立檔案");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE: return QStringLiteral("無法使用暫存檔");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE: return QStringLiteral("檔案寫入失敗");
    default: return QStringLiteral("活頁簿寫入錯誤 (%1)").arg(int(e));
    }
}

// Sheet names must be unique, 1–31 characters, without []:*?/\ and not start or end with '.
QString usableSheetName(const QString& wanted, int index, QSet<QString>& used)
{
    QString name = wanted;
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar& c : name)
        if (bad.contains(c)) c = QLatin1Char('_');
    while (name.startsWith(QLatin1Char('\''))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\''))) name.chop(1);
    if (name.size() > 31) name.truncate(31);
    if (name.trimmed().isEmpty()) name = QStringLiteral("Sheet%1").arg(index + 1);
    // Names are compared in lower case, as Excel takes Cash and cash for the same sheet. The base
    // gives way to the suffix: " (2)" has 4 characters, so at most 27 of the name remain and the
    // result stays within 31.
    QString candidate = name;
    for (int n = 2; used.contains(candidate.toLower()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        candidate = name.left(31 - suffix.size()) + suffix;
    }
    used.insert(candidate.toLower());
    return candidate;
}

QString defaultDateFormat(double serial)
{
    // A serial counts days and its fraction is the time: 45292.5 shows hours and minutes, 45292
    // the date alone. The threshold, under a tenth of a millisecond, lets rounding noise pass for
    // midnight.
    const double frac = serial - std::floor(serial);
    return frac > 1e-9 ? QStringLiteral("yyyy/mm/dd hh:mm") : QStringLiteral("yyyy/mm/dd");
}

bool writeTo(const Workbook& book, const QString& file, QString* why)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    if (!wb) {
        *why = QStringLiteral("無法建立活頁簿");
        return false;
    }
    QHash<QString, lxw_format*> formats;
    // One format for each pair of boldness and number format, shared by the cells of all sheets
    // and owned by the workbook. A plain cell gets null, the default style.
    auto formatFor = [&](const WorkbookCell& c, const QString& numFormat) -> lxw_format* {
        if (!c.bold && numFormat.isEmpty()) return nullptr;
        const QString key = (c.bold ? QStringLiteral("b|") : QStringLiteral("n|")) + numFormat;
        auto it = formats.find(key);
        if (it != formats.end()) return *it;
        lxw_format* f = workbook_add_format(wb);
        if (c.bold) format_set_bold(f);
        if (!numFormat.isEmpty()) format_set_num_format(f, numFormat.toUtf8().constData());
        formats.insert(key, f);
        return f;
    };

    // Cleared so that a value left by earlier calls is not taken for the cause of a library error.
    errno = 0;
    lxw_error err = LXW_NO_ERROR;
    QSet<QString> usedNames;
    // Copied because book is const and a workbook without sheets is given one blank sheet.
    QVector<WorkbookSheet> sheets = book.sheets;
    if (sheets.isEmpty()) sheets.append(WorkbookSheet());
    for (int s = 0; s < sheets.size() && err == LXW_NO_ERROR; ++s) {
        const WorkbookSheet& sheet = sheets[s];
        const QString name = usableSheetName(sheet.name(), s, usedNames);
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.toUtf8().constData());
        if (!ws) {
            workbook_close(wb);
            *why = QStringLiteral("無法加入工作表 %1").arg(name);
            return false;
        }
        if (sheet.rowCount() > workbookLimits::maxRows || sheet.colCount() > workbookLimits::maxColumns ||
            sheet.colWidthCount() > workbookLimits::maxColumns) {
            workbook_close(wb);
            *why = QStringLiteral("工作表 %1 超出活頁簿的行列上限").arg(name);
            return false;
        }
        for (int c = 0; c < sheet.colWidthCount() && err == LXW_NO_ERROR; ++c)
            if (sheet.colWidth(c) > 0) err = worksheet_set_column_pixels(ws, c, c, sheet.colWidth(c), nullptr);
        // Column comes before row here, but the library takes row first. After an error the
        // remaining cells are still visited, so each call returns at once.
        sheet.forEachCell([&](int c, int r, const WorkbookCell& cell) {
            if (err != LXW_NO_ERROR) return;
            switch (cell.type) {
            case WorkbookCell::Empty:
            case WorkbookCell::Error: // no value to write: the cell stays blank
                err = worksheet_write_blank(ws, r, c, formatFor(cell, cell.numFormat));
                break;
            case WorkbookCell::Text: {
                // A text longer than a cell can hold is cut to the limit rather than lost.
                const QByteArray utf8 = cell.text.left(workbookLimits::maxCellCharacters).toUtf8();
                err = worksheet_write_string(ws, r, c, utf8.constData(), formatFor(cell, cell.numFormat));
                break;
            }
            case WorkbookCell::Number:
                if (!std::isfinite(cell.number)) break; // no cell can hold it; leave it empty
                err = worksheet_write_number(ws, r, c, cell.number, formatFor(cell, cell.numFormat));
                break;
            case WorkbookCell::Date: {
                if (!std::isfinite(cell.number)) break;
                const QString f = cell.numFormat.isEmpty() ? defaultDateFormat(cell.number) : cell.numFormat;
                err = worksheet_write_number(ws, r, c, cell.number, formatFor(cell, f));
                break;
            }
            case WorkbookCell::Boolean:
                err = worksheet_write_boolean(ws, r, c, cell.number != 0, formatFor(cell, cell.numFormat));
                break;
            }
        });
    }
    if (err != LXW_NO_ERROR) {
        // Saved before workbook_close, whose own file work may change errno.
        const int systemError = errno;
        workbook_close(wb);
        *why = lxwText(err, systemError);
        return false;
    }
    // The library assembles the archive in workbook_close, so many disk errors show only there;
    // errno is cleared again to belong to that call.
    errno = 0;
    err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        *why = lxwText(err, errno);
        return false;
    }
    return true;
}

} // namespace

bool writeXlsxWorkbook(const Workbook& book, const QString& path, QString* error)
{
    return replaceFileAtomically(
        path, [&book](const QString& temp, QString* why) { return writeTo(book, temp, why); }, error);
}
