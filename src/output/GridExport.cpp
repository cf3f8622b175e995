/*
 * Writes a ReportTable to a file as a workbook, CSV, HTML or RTF, and reads a workbook's first
 * sheet back into a table. exportTable is the full path: the file suffix picks the format,
 * exportLayout drops narrow columns and puts header lines on top, and writeReportTable encodes the
 * result. The workbook saves itself, while the other formats are built whole in memory and handed
 * to writeFileAtomically. Only the workbook gets typed number and date cells; the others carry the
 * cell texts.
 */
#include "output/GridExport.h"

#include "platform/AtomicFile.h"
#include "platform/Workbook.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int kDefaultColWidth = 64;
// Upper limit for rows times columns when a sheet is loaded.
constexpr qint64 kMaxGridCells = 5'000'000;
// Digits a workbook number keeps exactly.
constexpr int kExactDigits = 15;

// An amount text as shown on the screens ("25,800.00", "-3", "(12.00)") as a number cell whose
// number format shows the same text: the text's decimals, its thousands separators (a whole part
// of four or more digits written without them keeps none), negatives in brackets when the text has
// them. A text that no number shows the same way (leading zeros, a plus sign, more digits than a
// workbook keeps) stays none.
std::optional<WorkbookCell> amountCell(const QString& text)
{
    QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    const bool bracketed = s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'));
    if (bracketed) s = s.mid(1, s.size() - 2);
    // The captures are the sign, the whole part and the decimals. Separators must stand in groups
    // of three, so "25,800.00" matches, while "1,23", "007" and "+5" do not.
    static const QRegularExpression re(QStringLiteral("^(-?)(\\d{1,3}(?:,\\d{3})+|0|[1-9]\\d*)(?:\\.(\\d+))?$"));
    const QRegularExpressionMatch m = re.match(s);
    // A minus inside brackets would be negative twice over, so "(-3)" stays text.
    if (!m.hasMatch() || (bracketed && !m.captured(1).isEmpty())) return std::nullopt;
    QString whole = m.captured(2);
    const bool separated = whole.contains(QLatin1Char(','));
    whole.remove(QLatin1Char(','));
    const QString decimals = m.captured(3);
    // Counts the digits on both sides of the point: "25,800.00" has 7. A longer text is kept as
    // text, because the number would lose its last digits.
    if (whole.size() + decimals.size() > kExactDigits) return std::nullopt;
    // The added zero completes the text when there are no decimals: "25800" is parsed as
    // "25800.0".
    const double magnitude = (whole + QLatin1Char('.') + decimals + QLatin1Char('0')).toDouble();
    // Zero has no negative value in a cell, so the number would be shown without the minus or the
    // brackets.
    if (magnitude == 0 && (bracketed || !m.captured(1).isEmpty())) return std::nullopt; // "-0.00"
    // Below four digits the separator format shows no comma and serves both styles: "25,800.00"
    // gets "#,##0.00", "1234.5" gets "0.0".
    QString shown = separated || whole.size() < 4 ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (!decimals.isEmpty()) shown += QLatin1Char('.') + QString(decimals.size(), QLatin1Char('0'));
    // The second section applies to negative numbers and supplies the brackets in place of a
    // minus: "(12.00)" is stored as -12 with "#,##0.00;(#,##0.00)".
    const QString format = bracketed ? shown + QStringLiteral(";(") + shown + QLatin1Char(')') : shown;
    return WorkbookCell::fromNumber(bracketed || !m.captured(1).isEmpty() ? -magnitude : magnitude, format);
}

// A date text of the screens ("yyyy/MM/dd", with " HH:mm" or " HH:mm:ss") as a date cell shown
// the same way; any other text stays none.
std::optional<WorkbookCell> dateCell(const QString& text)
{
    // Each pair holds the Qt pattern that parses the text and the workbook format that shows it
    // again; the two spell months and minutes differently.
    static const QList<QPair<QString, QString>> shapes{
        {QStringLiteral("yyyy/MM/dd"), QStringLiteral("yyyy/mm/dd")},
        {QStringLiteral("yyyy/MM/dd HH:mm"), QStringLiteral("yyyy/mm/dd hh:mm")},
        {QStringLiteral("yyyy/MM/dd HH:mm:ss"), QStringLiteral("yyyy/mm/dd hh:mm:ss")}};
    const QString s = text.trimmed();
    for (const auto& [shape, format] : shapes) {
        // The three patterns differ in length (10, 16 and 19 characters), so at most one is tried
        // for a text.
        if (s.size() != shape.size()) continue;
        const QDateTime dt = QDateTime::fromString(s, shape);
        // Workbook dates count from 1900, so an earlier date stays text.
        if (dt.isValid() && dt.date().year() >= 1900) return WorkbookCell::fromDate(dt, format);
    }
    return std::nullopt;
}

QByteArray csvBytes(const ReportTable& t)
{
    QString out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList fields;
        fields.reserve(t.colCount());
        for (int c = 0; c < t.colCount(); ++c) {
            QString f = t.cell(c, r);
            // Every field is quoted, so commas and line breaks in a cell need no care; only quotes
            // are doubled: 5" becomes "5""".
            f.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            fields << QLatin1Char('"') + f + QLatin1Char('"');
        }
        out += fields.join(QLatin1Char(','));
        out += QStringLiteral("\r\n");
    }
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding instead of
    // assuming a local code page.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray htmlBytes(const ReportTable& t, const QString& title)
{
    QString out;
    out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    out += title.toHtmlEscaped();
    out += QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
    for (int w : t.colWidths()) out += QStringLiteral("<col width=\"%1\">\n").arg(w);
    for (int r = 0; r < t.rowCount(); ++r) {
        out += QStringLiteral("<tr>");
        for (int c = 0; c < t.colCount(); ++c) {
            const Qt::Alignment a = t.alignment(c, r);
            out += a & Qt::AlignRight     ? QStringLiteral("<td align=\"right\">")
                   : a & Qt::AlignHCenter ? QStringLiteral("<td align=\"center\">")
                                          : QStringLiteral("<td>");
            const QString cell = t.cell(c, r);
            if (cell.isEmpty())
                out += QStringLiteral("&nbsp;");
            else {
                // Escape first, then insert the breaks; the other way round the <br> tags would be
                // escaped and printed as text.
                const QString text = cell.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
                out += t.isBold(r) ? QStringLiteral("<b>") + text + QStringLiteral("</b>") : text;
            }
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
            // The blank ends the control word and is not part of the text; without it, following
            // letters would be read as part of the word.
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

QByteArray docBytes(const ReportTable& t)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg950\\deff0\\uc1"
                     "{\\fonttbl{\\f0\\fnil\\fcharset136 PMingLiU;}}\r\n"
                     "\\paperw11906\\paperh16838\\margl720\\margr720\\margt720\\margb720\\f0\\fs20\r\n";
    // The row definition is built once and repeated before every row, since each row carries its
    // own cell borders and edges.
    QByteArray rowDef = "\\trowd\\trgaph60\\trleft0";
    int right = 0;
    for (int w : t.colWidths()) {
        // \cellx takes the right edge of a cell, not its width, so the widths add up: columns of
        // 64 and 100 pixels end at 960 and 2460. A zero width counts as one pixel to keep the
        // edges rising.
        right += qMax(1, w) * 15; // pixels at 96 dpi → twips
        rowDef += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                  "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
                  QByteArray::number(right);
    }
    for (int r = 0; r < t.rowCount(); ++r) {
        out += rowDef + "\r\n";
        for (int c = 0; c < t.colCount(); ++c) {
            const Qt::Alignment a = t.alignment(c, r);
            out += a & Qt::AlignRight     ? "\\pard\\intbl\\qr "
                   : a & Qt::AlignHCenter ? "\\pard\\intbl\\qc "
                                          : "\\pard\\intbl\\ql ";
            if (t.isBold(r)) out += "\\b ";
            out += rtfText(t.cell(c, r));
            // \pard resets only the paragraph, so bold must be switched off here or it would run
            // on into the next cell.
            if (t.isBold(r)) out += "\\b0";
            out += "\\cell\r\n";
        }
        out += "\\row\r\n";
    }
    out += "\\pard\\par\r\n}\r\n";
    return out;
}

Workbook workbookOf(const ReportTable& t, const QString& sheetName)
{
    Workbook book = Workbook::withOneSheet(sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName);
    WorkbookSheet& sheet = book.sheets[0];
    for (int c = 0; c < t.colCount(); ++c) sheet.setColWidth(c, t.colWidth(c));
    for (int r = 0; r < t.rowCount(); ++r) {
        // Captions stay texts, whatever they read as.
        const bool body = r >= t.fixedRows();
        for (int c = 0; c < t.colCount(); ++c) {
            const QString text = t.cell(c, r);
            if (text.isEmpty()) continue;
            std::optional<WorkbookCell> typed;
            if (body && t.isAmount(c)) typed = amountCell(text);
            // Replaces whatever the amount test gave, so a column marked as both amount and date
            // is treated as a date.
            if (body && t.isDate(c)) typed = dateCell(text);
            // A text that fits neither type is written unchanged, so no cell content is lost.
            WorkbookCell cell = typed.value_or(WorkbookCell::fromText(text));
            // Cells of an amount column are bold in the workbook in every row, captions included.
            cell.bold = t.isAmount(c) || t.isBold(r);
            sheet.setCell(c, r, cell);
        }
    }
    return book;
}

QString firstHeaderOrName(const ReportTable& t, const QString& path)
{
    // After exportLayout this cell holds the first header line, if there was one.
    if (!t.cell(0, 0).isEmpty()) return t.cell(0, 0);
    return QFileInfo(path).completeBaseName();
}

} // namespace

std::optional<GridExportFormat> gridExportFormatFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Both suffixes select the same format; gridExportTargetPath then changes the name so that it
    // fits the content.
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls")) return GridExportFormat::Xlsx;
    if (suffix == QLatin1String("csv")) return GridExportFormat::Csv;
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html")) return GridExportFormat::Html;
    if (suffix == QLatin1String("doc") || suffix == QLatin1String("rtf")) return GridExportFormat::Doc;
    return std::nullopt;
}

QString gridExportTargetPath(const QString& path)
{
    // Only the suffix changes: "Book.XLS" becomes "Book.xlsx". The file written may thus differ
    // from the one asked for, and GridExportResult::path tells which it is.
    if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return path.left(path.size() - 3) + QStringLiteral("xlsx");
    return path;
}

ReportTable exportLayout(const ReportTable& table, const GridExportOptions& options)
{
    const int cols = table.colCount();
    QVector<int> kept;
    // A negative limit keeps every column; otherwise a column must be wider than the limit, so a
    // limit of 0 drops just those without width.
    for (int c = 0; c < cols; ++c)
        if (options.hiddenColWidth < 0 || table.colWidth(c) > options.hiddenColWidth) kept << c;
    int headerRows = 0;
    for (const QString& h : options.headers)
        if (!h.isEmpty()) ++headerRows;
    // Two blank rows part the headers from the table: with two header lines they take rows 0 and
    // 1, and the table starts at row 4. Without headers nothing is added.
    const int top = headerRows > 0 ? headerRows + 2 : 0;

    // The column count stays that of the source, so kept columns move left and the places of
    // dropped ones remain empty on the right. Headers need at least one column to stand in.
    ReportTable t(QVector<int>(qMax(cols, headerRows > 0 ? 1 : 0), kDefaultColWidth));
    t.setRowCount(top + table.rowCount());
    // Header lines count as fixed rows, which makes workbookOf keep them as text.
    t.setFixedRows(top + table.fixedRows());
    int r = 0;
    for (const QString& h : options.headers)
        if (!h.isEmpty()) t.setCell(0, r++, h);
    for (int i = 0; i < kept.size(); ++i) {
        t.setColWidth(i, table.colWidth(kept[i]));
        t.setAmount(i, table.isAmount(kept[i]));
        t.setDate(i, table.isDate(kept[i]));
    }
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.isBold(row)) t.setBold(top + row);
        for (int i = 0; i < kept.size(); ++i) {
            t.setCell(i, top + row, table.cell(kept[i], row));
            const Qt::Alignment a = table.alignment(kept[i], row);
            if (a != t.alignment(i, top + row)) t.setCellAlignment(i, top + row, a);
        }
    }
    return t;
}

GridExportResult writeReportTable(const ReportTable& table, GridExportFormat format, const QString& path,
                                  const QString& sheetName)
{
    GridExportResult result;
    result.path = path;
    QString error;
    switch (format) {
    case GridExportFormat::Xlsx: result.ok = workbookOf(table, sheetName).save(path, &error); break;
    case GridExportFormat::Csv: result.ok = writeFileAtomically(path, csvBytes(table), &error); break;
    case GridExportFormat::Html:
        result.ok = writeFileAtomically(path, htmlBytes(table, firstHeaderOrName(table, path)), &error);
        break;
    case GridExportFormat::Doc: result.ok = writeFileAtomically(path, docBytes(table), &error); break;
    }
    // The message is passed on only for a failure; on success the error stays empty.
    if (!result.ok) result.error = error;
    return result;
}

GridExportResult exportTable(const ReportTable& table, const QString& path, const GridExportOptions& options)
{
    const std::optional<GridExportFormat> format = gridExportFormatFor(path);
    // An unknown suffix ends here, before anything is written, with a message naming the file.
    if (!format) {
        GridExportResult result;
        result.path = path;
        result.error = QStringLiteral("不支援的檔案類型: %1 (請用 .xlsx, .xls, .csv, .htm 或 .doc)")
                           .arg(QFileInfo(path).fileName());
        return result;
    }
    return writeReportTable(exportLayout(table, options), *format, gridExportTargetPath(path), options.sheetName);
}

bool loadTableFromWorkbook(const QString& path, ReportTable& table, QString* error, const WorkbookReading& reading)
{
    Workbook book;
    WorkbookReading first = reading;
    // Works on a copy of the caller's settings and asks for one sheet, as only the first is used.
    first.sheets = 1;
    if (!book.load(path, error, first)) return false;
    const WorkbookSheet& sheet = book.sheets.first();
    // The product of these two is checked in 64 bits, because a full sheet of 1,048,576 rows by
    // 16,384 columns would overflow an int.
    const int rows = sheet.rowCount();
    const int cols = sheet.colCount();
    // A table holds every cell of its range; a sheet whose used range is huge (a stray cell far
    // down or right) would not fit.
    if (qint64(rows) * qint64(cols) > kMaxGridCells) {
        if (error) *error = QStringLiteral("活頁簿 %1 的範圍太大 (%2 行 x %3 欄)").arg(path).arg(rows).arg(cols);
        return false;
    }
    // Filled apart and moved into the caller's table at the end, so a failed load leaves that
    // table as it was. Only texts are carried over: number and date cells arrive in their text
    // form, and column widths are the default.
    ReportTable read(QVector<int>(cols, kDefaultColWidth));
    read.setRowCount(rows);
    sheet.forEachCell([&read](int c, int r, const WorkbookCell& cell) {
        const QString text = cell.toText();
        if (!text.isEmpty()) read.setCell(c, r, text);
    });
    table = std::move(read);
    return true;
}
