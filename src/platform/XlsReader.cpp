#include "platform/XlsReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <freexl.h>
#include <cmath>

namespace {

// Every failure freexl answers, in words. freexl answers some damage inside the workbook stream with
// the codes of a bad argument or handle (its parser gives up half-way), so those read as damage too.
QString freexlReason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("檔案不存在或無法開啟");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("記憶體不足, 無法讀取 (活頁簿可能已損壞)");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE: return QStringLiteral("不是 Excel 97-2003 (.xls) 活頁簿");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return QStringLiteral("檔案不完整 (在中途截斷), 無法讀取");
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return QStringLiteral("檔案結構的磁區大小不支援, 檔案可能已損壞");
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return QStringLiteral("檔案結構已損壞");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("檔案中沒有活頁簿內容 (可能是受密碼保護的活頁簿或其他 Office 文件)");
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
    case FREEXL_BIFF_UNSELECTED_SHEET: return QStringLiteral("活頁簿的工作表已損壞, 無法讀取");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return QStringLiteral("活頁簿的文字使用不支援的字元集");
    case FREEXL_CRAFTED_FILE: return QStringLiteral("檔案嚴重損壞 (內容互相矛盾), 不予讀取");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_ILLEGAL_CELL_ROW_COL:
    case FREEXL_ILLEGAL_RK_VALUE:
    case FREEXL_NULL_HANDLE:
    case FREEXL_INVALID_HANDLE:
    case FREEXL_NULL_ARGUMENT:
    case FREEXL_INVALID_INFO_ARG:
    default: return QStringLiteral("活頁簿內容已損壞, 無法讀取");
    }
}

// Closes the freexl handle on every road out.
struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h) freexl_close(h);
    }
};

} // namespace

QString XlsCell::toText() const
{
    switch (type) {
    case Empty: return QString();
    case Integer:
    case Number:
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 15);
    default: return text;
    }
}

XlsReader XlsReader::load(const QString& path)
{
    XlsReader r;
    QString error;
    if (!r.open(path, &error)) throw XlsError(error);
    return r;
}

bool XlsReader::open(const QString& path, QString* error)
{
    m_open = false;
    m_path = path;
    m_sheets.clear();
    auto fail = [&](const QString& reason) {
        m_sheets.clear();
        if (error) *error = QStringLiteral("無法讀取活頁簿 %1: %2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    if (!QFileInfo(path).isFile()) return fail(freexlReason(FREEXL_FILE_NOT_FOUND));

    Handle handle;
    const QByteArray name = QFile::encodeName(path);
    int rc = freexl_open(name.constData(), &handle.h);
    if (rc != FREEXL_OK) return fail(freexlReason(rc));

    unsigned int info = 0;
    if (freexl_get_info(handle.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("活頁簿受密碼保護"));
    unsigned int sheetCount = 0;
    rc = freexl_get_info(handle.h, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    if (rc != FREEXL_OK) return fail(freexlReason(rc));
    // freexl skips what it cannot parse; a workbook always has a sheet, so none means damage.
    if (sheetCount == 0) return fail(QStringLiteral("活頁簿內容已損壞 (沒有工作表)"));

    for (unsigned short s = 0; s < sheetCount; ++s) {
        Sheet sheet;
        const char* sheetName = nullptr;
        rc = freexl_get_worksheet_name(handle.h, s, &sheetName);
        if (rc != FREEXL_OK) return fail(freexlReason(rc));
        sheet.name = QString::fromUtf8(sheetName ? sheetName : "");
        rc = freexl_select_active_worksheet(handle.h, s);
        if (rc != FREEXL_OK) return fail(freexlReason(rc));
        unsigned int rows = 0;
        unsigned short columns = 0;
        rc = freexl_worksheet_dimensions(handle.h, &rows, &columns);
        if (rc != FREEXL_OK) return fail(freexlReason(rc));
        sheet.rows = int(rows);
        sheet.columns = columns;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                rc = freexl_get_cell_value(handle.h, r, c, &v);
                if (rc != FREEXL_OK) return fail(freexlReason(rc));
                XlsCell cell;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.type = XlsCell::Integer;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.type = XlsCell::Number;
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.type = XlsCell::Text;
                    cell.text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell.type = v.type == FREEXL_CELL_DATE       ? XlsCell::Date
                                : v.type == FREEXL_CELL_DATETIME ? XlsCell::DateTime
                                                                 : XlsCell::Time;
                    cell.text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                    break;
                default: break;
                }
                if (!cell.isEmpty()) {
                    sheet.cells.insert(quint64(r) << 16 | c, std::move(cell));
                    sheet.used.append({int(r), int(c)});
                }
            }
        }
        m_sheets.append(std::move(sheet));
    }
    m_open = true;
    return true;
}

QStringList XlsReader::sheetNames() const
{
    QStringList names;
    for (const Sheet& s : m_sheets) names << s.name;
    return names;
}

int XlsReader::rowCount(int sheet) const { return sheet >= 0 && sheet < m_sheets.size() ? m_sheets[sheet].rows : 0; }

int XlsReader::columnCount(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? m_sheets[sheet].columns : 0;
}

const XlsCell& XlsReader::cell(int sheet, int row, int column) const
{
    static const XlsCell empty;
    if (sheet < 0 || sheet >= m_sheets.size()) return empty;
    const Sheet& s = m_sheets[sheet];
    if (row < 0 || row >= s.rows || column < 0 || column >= s.columns) return empty;
    const auto it = s.cells.constFind(quint64(row) << 16 | quint64(column));
    return it == s.cells.constEnd() ? empty : *it;
}

QList<QPair<int, int>> XlsReader::usedCells(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? m_sheets[sheet].used : QList<QPair<int, int>>();
}

std::optional<double> XlsReader::number(int sheet, int row, int column) const
{
    const XlsCell& c = cell(sheet, row, column);
    if (!c.isNumeric()) return std::nullopt;
    return c.number;
}
