#include "output/GridExport.h"

#include "platform/AtomicFile.h"
#include "platform/StringGrid.h"
#include "platform/Workbook.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int kDefaultColWidth = 64;
constexpr qint64 kMaxGridCells = 5'000'000;
const QString kAmountFormat = QStringLiteral("#,##0.00");

bool isAmountCol(const GridExportTable& t, int col)
{
    return t.lastTextCol >= 0 && col > t.lastTextCol;
}

// An amount text as shown on the screens ("1,234.50", "-3", "(12.00)") as a number.
std::optional<double> amountValue(const QString& text)
{
    QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    bool negative = false;
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d+)?$"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch()) return std::nullopt;
    if (negative && !m.captured(1).isEmpty()) return std::nullopt;
    s.remove(QLatin1Char(','));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok) return std::nullopt;
    return negative ? -v : v;
}

QByteArray csvBytes(const GridExportTable& t)
{
    QString out;
    for (const QStringList& row : t.rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& cell : row) {
            QString f = cell;
            f.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            fields << QLatin1Char('"') + f + QLatin1Char('"');
        }
        out += fields.join(QLatin1Char(','));
        out += QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray htmlBytes(const GridExportTable& t, const QString& title)
{
    QString out;
    out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    out += title.toHtmlEscaped();
    out += QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
    for (int w : t.colWidths) out += QStringLiteral("<col width=\"%1\">\n").arg(w);
    for (const QStringList& row : t.rows) {
        out += QStringLiteral("<tr>");
        for (int c = 0; c < row.size(); ++c) {
            out += isAmountCol(t, c) ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            const QString cell = row[c];
            if (cell.isEmpty()) out += QStringLiteral("&nbsp;");
            else out += cell.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            out += QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

// RTF text: ASCII as it is (with \ { } escaped), everything else as \uN? escapes of UTF-16 units.
QByteArray rtfText(const QString& s)
{
    QByteArray out;
    for (const QChar ch : s) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == '\r') {
            continue;
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u < 0x20) {
            continue;
        } else {
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
    return out;
}

QByteArray docBytes(const GridExportTable& t)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg950\\deff0\\uc1"
                     "{\\fonttbl{\\f0\\fnil\\fcharset136 PMingLiU;}}\r\n"
                     "\\paperw11906\\paperh16838\\margl720\\margr720\\margt720\\margb720\\f0\\fs20\r\n";
    QByteArray rowDef = "\\trowd\\trgaph60\\trleft0";
    int right = 0;
    for (int w : t.colWidths) {
        right += qMax(1, w) * 15;   // pixels at 96 dpi → twips
        rowDef += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                  "\\clbrdrr\\brdrs\\brdrw10\\cellx" + QByteArray::number(right);
    }
    for (const QStringList& row : t.rows) {
        out += rowDef + "\r\n";
        for (int c = 0; c < row.size(); ++c) {
            out += isAmountCol(t, c) ? "\\pard\\intbl\\qr " : "\\pard\\intbl\\ql ";
            out += rtfText(row[c]);
            out += "\\cell\r\n";
        }
        out += "\\row\r\n";
    }
    out += "\\pard\\par\r\n}\r\n";
    return out;
}

Workbook workbookOf(const GridExportTable& t, const QString& sheetName)
{
    Workbook book = Workbook::withOneSheet(sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName);
    WorkbookSheet& sheet = book.sheets[0];
    for (int c = 0; c < t.colWidths.size(); ++c) sheet.setColWidth(c, t.colWidths[c]);
    for (int r = 0; r < t.rows.size(); ++r) {
        const QStringList& row = t.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const QString& text = row[c];
            if (text.isEmpty()) continue;
            WorkbookCell cell;
            if (isAmountCol(t, c)) {
                if (const std::optional<double> v = amountValue(text)) cell = WorkbookCell::fromNumber(*v, kAmountFormat);
                else cell = WorkbookCell::fromText(text);
                cell.bold = true;
            } else {
                cell = WorkbookCell::fromText(text);
            }
            sheet.setCell(c, r, cell);
        }
    }
    return book;
}

QString firstHeaderOrName(const GridExportTable& t, const QString& path)
{
    if (!t.rows.isEmpty() && !t.rows[0].isEmpty() && !t.rows[0][0].isEmpty()) return t.rows[0][0];
    return QFileInfo(path).completeBaseName();
}

} // namespace

std::optional<GridExportFormat> gridExportFormatFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls")) return GridExportFormat::Xlsx;
    if (suffix == QLatin1String("csv")) return GridExportFormat::Csv;
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html")) return GridExportFormat::Html;
    if (suffix == QLatin1String("doc") || suffix == QLatin1String("rtf")) return GridExportFormat::Doc;
    return std::nullopt;
}

QString gridExportTargetPath(const QString& path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return path.left(path.size() - 3) + QStringLiteral("xlsx");
    return path;
}

GridExportTable buildGridExportTable(const TStringGrid& grid, const GridExportOptions& options)
{
    GridExportTable t;
    const int cols = grid.colCount();
    QVector<int> kept;
    int droppedUpToLast = 0;
    for (int c = 0; c < cols; ++c) {
        if (options.hiddenColWidth < 0 || grid.colWidth(c) > options.hiddenColWidth) kept << c;
        else if (c <= options.lastTextCol) ++droppedUpToLast;
    }
    t.lastTextCol = options.lastTextCol;
    if (t.lastTextCol >= 0 && droppedUpToLast < t.lastTextCol) t.lastTextCol -= droppedUpToLast;

    t.colWidths.fill(kDefaultColWidth, cols);
    for (int i = 0; i < kept.size(); ++i) t.colWidths[i] = grid.colWidth(kept[i]);

    auto emptyRow = [cols]() {
        QStringList row;
        for (int c = 0; c < cols; ++c) row << QString();
        return row;
    };
    int headerRows = 0;
    for (const QString& h : options.headers) {
        if (h.isEmpty()) continue;
        QStringList row = emptyRow();
        if (cols > 0) row[0] = h;
        else row << h;
        t.rows << row;
        ++headerRows;
    }
    if (headerRows > 0) t.rows << emptyRow() << emptyRow();
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row = emptyRow();
        for (int i = 0; i < kept.size(); ++i) row[i] = grid.cell(kept[i], r);
        t.rows << row;
    }
    if (cols == 0 && headerRows > 0) t.colWidths = {kDefaultColWidth};
    return t;
}

GridExportResult writeGridExportTable(const GridExportTable& table, GridExportFormat format, const QString& path,
                                      const QString& sheetName)
{
    GridExportResult result;
    result.path = path;
    QString error;
    switch (format) {
    case GridExportFormat::Xlsx:
        result.ok = workbookOf(table, sheetName).save(path, &error);
        break;
    case GridExportFormat::Csv:
        result.ok = writeFileAtomically(path, csvBytes(table), &error);
        break;
    case GridExportFormat::Html:
        result.ok = writeFileAtomically(path, htmlBytes(table, firstHeaderOrName(table, path)), &error);
        break;
    case GridExportFormat::Doc:
        result.ok = writeFileAtomically(path, docBytes(table), &error);
        break;
    }
    if (!result.ok) result.error = error;
    return result;
}

GridExportResult exportGrid(const TStringGrid& grid, const QString& path, const GridExportOptions& options)
{
    const std::optional<GridExportFormat> format = gridExportFormatFor(path);
    if (!format) {
        GridExportResult result;
        result.path = path;
        result.error = QStringLiteral("不支援的檔案類型: %1 (請用 .xlsx, .xls, .csv, .htm 或 .doc)")
                           .arg(QFileInfo(path).fileName());
        return result;
    }
    return writeGridExportTable(buildGridExportTable(grid, options), *format, gridExportTargetPath(path),
                                options.sheetName);
}

bool loadGridFromWorkbook(const QString& path, TStringGrid& grid, QString* error)
{
    Workbook book;
    if (!book.load(path, error)) return false;
    const WorkbookSheet& sheet = book.sheets.first();
    const int rows = sheet.rowCount();
    const int cols = sheet.colCount();
    // A grid holds every cell of its range; a sheet whose used range is huge (a stray cell far
    // down or right) would not fit.
    if (qint64(rows) * qint64(cols) > kMaxGridCells) {
        if (error)
            *error = QStringLiteral("活頁簿 %1 的範圍太大 (%2 行 x %3 欄)").arg(path).arg(rows).arg(cols);
        return false;
    }
    grid.setRowCount(0);
    grid.setColCount(cols);
    grid.setRowCount(rows);
    sheet.forEachCell([&grid](int c, int r, const WorkbookCell& cell) {
        const QString text = cell.toText();
        if (!text.isEmpty()) grid.setCell(c, r, text);
    });
    return true;
}
