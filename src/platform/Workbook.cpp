/*
 * Converts between workbook files and sheets of typed cells held in memory. load picks a reader by
 * the file's first bytes, fills a separate workbook and takes it over only once everything has
 * succeeded; save hands the workbook to the .xlsx writer. Dates are kept as serial day numbers,
 * which the two serial functions convert to and from QDateTime, and toText turns any cell into
 * display text, trying its number format first for plain numbers. Sheets store cells sparsely in
 * sorted maps, which the used-range and iteration methods rely on.
 */
#include "platform/Workbook.h"

#include "platform/XlsReader.h"
#include "platform/XlsxReader.h"
#include "platform/XlsxWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

// Day 0 of the serials. Counting from here gives 61 for 1900-03-01, as Excel does; Excel's own
// count includes a 29 February 1900 that never existed, so earlier dates differ by one.
const QDate kSerialEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

// .xls files through the BIFF reader; its dates and times come as text and become date cells.
bool readXlsWorkbook(const QString& path, Workbook& out, const WorkbookReading& reading, QString* why)
{
    XlsReader reader;
    if (!reader.open(path, why)) return false;
    Workbook book;
    // A limit of 0 means no limit, and a larger one than the file has is cut to what is there;
    // columns work the same way below.
    const int sheets = reading.sheets > 0 ? qMin(reading.sheets, reader.sheetCount()) : reader.sheetCount();
    for (int s = 0; s < sheets; ++s) {
        WorkbookSheet sheet(reader.sheetNames().value(s));
        const int columns = reading.columns > 0 ? qMin(reading.columns, reader.columnCount(s)) : reader.columnCount(s);
        for (int r = 0; r < reader.rowCount(s); ++r)
            for (int c = 0; c < columns; ++c) {
                const XlsCell& x = reader.cell(s, r, c);
                WorkbookCell cell;
                switch (x.type) {
                // This continues the column loop, not the switch, so nothing is stored for a blank
                // cell.
                case XlsCell::Empty: continue;
                case XlsCell::Integer:
                case XlsCell::Number: cell = WorkbookCell::fromNumber(x.number); break;
                case XlsCell::Text: cell = WorkbookCell::fromText(x.text); break;
                case XlsCell::Date:
                    cell = WorkbookCell::fromDate(QDate::fromString(x.text, QStringLiteral("yyyy-MM-dd")).startOfDay(),
                                                  QStringLiteral("yyyy/mm/dd"));
                    break;
                case XlsCell::DateTime:
                    cell = WorkbookCell::fromDate(QDateTime::fromString(x.text, QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                  QStringLiteral("yyyy/mm/dd hh:mm:ss"));
                    break;
                case XlsCell::Time: {
                    const QTime t = QTime::fromString(x.text, QStringLiteral("HH:mm:ss"));
                    if (t.isValid()) {
                        // A time has no date to give fromDate, so the fraction of a day is built
                        // as a number and then retyped: 18:00:00 is 64800000 / 86400000 = 0.75.
                        cell = WorkbookCell::fromNumber(double(t.msecsSinceStartOfDay()) / double(kMsPerDay),
                                                        QStringLiteral("hh:mm:ss"));
                        cell.type = WorkbookCell::Date;
                    }
                    break;
                }
                }
                // A date or time text that does not parse leaves the cell Empty; its raw text is
                // kept instead of being lost. "2024-13-01" thus arrives as text.
                if (cell.isEmpty() && !x.text.isEmpty()) cell = WorkbookCell::fromText(x.text);
                sheet.setCell(c, r, cell);
            }
        book.sheets.append(std::move(sheet));
    }
    out = std::move(book);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Cells

WorkbookCell WorkbookCell::fromText(const QString& s)
{
    WorkbookCell c;
    // An empty string gives an Empty cell, so a Text cell made here has something to show.
    if (!s.isEmpty()) {
        c.type = Text;
        c.text = s;
    }
    return c;
}

WorkbookCell WorkbookCell::fromNumber(double v, const QString& format)
{
    WorkbookCell c;
    c.type = Number;
    c.number = v;
    c.numFormat = format;
    return c;
}

WorkbookCell WorkbookCell::fromDate(const QDateTime& dt, const QString& format)
{
    WorkbookCell c;
    // An invalid date gives an Empty cell without a format, which readXlsWorkbook uses to notice a
    // failed parse.
    if (!dt.isValid()) return c;
    c.type = Date;
    c.number = workbookSerialFromDateTime(dt);
    c.numFormat = format;
    return c;
}

WorkbookCell WorkbookCell::fromBool(bool b)
{
    WorkbookCell c;
    c.type = Boolean;
    c.number = b ? 1 : 0;
    return c;
}

WorkbookCell WorkbookCell::fromError(const QString& code)
{
    WorkbookCell c;
    c.type = Error;
    c.text = code;
    return c;
}

WorkbookCell WorkbookCell::fromVariant(const QVariant& v)
{
    // Checked before the type, since a null value still has one: a null int would otherwise become
    // the number 0.
    if (!v.isValid() || v.isNull()) return WorkbookCell();
    switch (v.typeId()) {
    case QMetaType::Bool: return fromBool(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return fromNumber(v.toDouble());
    case QMetaType::QDate: return fromDate(v.toDate().startOfDay(), QStringLiteral("yyyy/mm/dd"));
    case QMetaType::QDateTime: return fromDate(v.toDateTime());
    // Types not listed above become their string form; an empty one ends as an Empty cell.
    default: return fromText(v.toString());
    }
}

namespace {

// A number as a plain number format shows it: "0", "#,##0", "0.00", "#,##0.00" and the like, with
// an own section for negatives ("#,##0.00;(#,##0.00)", "0;-0"); none for any other format.
std::optional<QString> shownByFormat(double v, const QString& format)
{
    const QStringList sections = format.split(QLatin1Char(';'));
    // Returning nothing sends toText on to its general number display. The magnitude limit is the
    // same one used there for whole numbers.
    if (sections.size() > 2 || !std::isfinite(v) || std::fabs(v) >= 1e15) return std::nullopt;
    // With two sections a negative value takes the second, whose own minus or brackets show the
    // sign, so none is added later.
    const bool ownNegative = v < 0 && sections.size() == 2;
    static const QRegularExpression re(QStringLiteral("^([(-]?)(#,##0|0)(?:\\.(0+))?(\\)?)$"));
    const QRegularExpressionMatch m = re.match(sections[ownNegative ? 1 : 0]);
    // An opening bracket needs its closing one and the reverse, so "(0" is refused. An empty
    // format does not match either.
    if (!m.hasMatch() || (m.captured(1) == QLatin1String("(")) != !m.captured(4).isEmpty()) return std::nullopt;
    // The zeros after the point set the decimals. With "#,##0.00;(#,##0.00)", -1234.5 gives
    // "1234.50", then "1,234.50", and finally "(1,234.50)".
    QString digits = QString::number(std::fabs(v), 'f', int(m.captured(3).size()));
    if (m.captured(2) == QLatin1String("#,##0")) {
        const qsizetype point = digits.indexOf(QLatin1Char('.'));
        // Commas go in from the right, so the positions still to come do not shift: 1234567 gets
        // one at 4, then at 1. Stopping above 0 keeps 123456 from starting with a comma.
        for (qsizetype i = (point < 0 ? digits.size() : point) - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    }
    const QString sign = v < 0 && !ownNegative ? QStringLiteral("-") : QString();
    return sign + m.captured(1) + digits + m.captured(4);
}

} // namespace

QString WorkbookCell::toText() const
{
    switch (type) {
    case Empty:
    case Error: return QString();
    case Text: return text;
    case Boolean: return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Date: {
        const QDateTime dt = toDateTime();
        // A serial outside the convertible range leaves the switch and is shown as a plain number.
        if (!dt.isValid()) break;
        const QTime t = dt.time();
        // Serials from 0 up to 1 carry no date worth showing: 0.75 gives "18:00", not a day in
        // 1899.
        if (number >= 0 && number < 1) // a time of day alone
            return t.toString(t.second() == 0 && t.msec() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
        if (t.msecsSinceStartOfDay() == 0) return dt.toString(QStringLiteral("yyyy/MM/dd"));
        if (t.second() == 0 && t.msec() == 0) return dt.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
        return dt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    case Number:
        if (const std::optional<QString> shown = shownByFormat(number, numFormat)) return *shown;
        break;
    }
    const double v = number;
    if (!std::isfinite(v)) return QString();
    // The bound keeps the cast within qint64; 1e15 and above go on to the 15-digit form.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(static_cast<qint64>(v));
    QString s = QString::number(v, 'g', 15);
    // The 'g' form turns to an exponent below 0.0001, or where rounding reaches 1e15. Such values
    // are written out again in fixed form; those below 1e-9 or from 1e15 up keep the exponent.
    if (s.contains(QLatin1Char('e')) && std::fabs(v) >= 1e-9 && std::fabs(v) < 1e15) {
        const int intDigits = std::fabs(v) >= 1 ? int(std::floor(std::log10(std::fabs(v)))) + 1 : 0;
        int decimals = 15 - intDigits;
        // Leading zeros after the point are added to the 15 digits: 0.00002 has a logarithm floor
        // of -5, so 20 decimals are written and the trailing zeros cut, leaving "0.00002". qBound
        // holds smaller values to 20 as well.
        if (std::fabs(v) < 1) decimals = 15 - int(std::floor(std::log10(std::fabs(v))));
        s = QString::number(v, 'f', qBound(0, decimals, 20));
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        }
    }
    return s;
}

QVariant WorkbookCell::toVariant() const
{
    switch (type) {
    case Empty:
    case Error: return QVariant();
    case Text: return text;
    case Number: return number;
    case Date: return toDateTime();
    case Boolean: return number != 0;
    }
    return QVariant();
}

QDateTime WorkbookCell::toDateTime() const
{
    // Plain numbers are accepted too, since a serial may sit in a cell that was not typed as a
    // date; other types give an invalid QDateTime.
    if (type != Date && type != Number) return QDateTime();
    return workbookDateTimeFromSerial(number);
}

double workbookSerialFromDateTime(const QDateTime& dt)
{
    // Date and clock time are taken separately in local time, so a day of 23 or 25 hours does not
    // shift the fraction. 1900-01-01 18:00 gives 2 + 0.75 = 2.75.
    const QDateTime local = dt.toLocalTime();
    const qint64 days = kSerialEpoch.daysTo(local.date());
    return double(days) + double(local.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

QDateTime workbookDateTimeFromSerial(double serial)
{
    // Refusing NaN, infinities and far-off values first keeps the cast to qint64 defined.
    if (!std::isfinite(serial) || serial < -700000 || serial > 3000000) return QDateTime();
    // Rounding down, not towards zero, keeps the time part positive before the epoch: -1.25
    // becomes day -2 and 0.75, which is 1899-12-28 18:00.
    qint64 days = static_cast<qint64>(std::floor(serial));
    qint64 ms = std::llround((serial - double(days)) * double(kMsPerDay));
    // Rounding can fill the whole day, which QTime would not accept: 2.999999999999 rounds to
    // 86400000 ms and so becomes day 3 at 00:00.
    if (ms >= kMsPerDay) {
        ++days;
        ms -= kMsPerDay;
    }
    return QDateTime(kSerialEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

bool isDateNumberFormatId(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool isDateNumberFormat(const QString& code)
{
    // Only the first section counts (the one for positive numbers).
    bool inQuote = false;
    // Stops at the first date letter that is not quoted, escaped or in brackets. "yyyy/mm/dd" is a
    // date at its first letter; "General" and "0.00" run to the end and are not.
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (inQuote) {
            if (c == QLatin1Char('"')) inQuote = false;
            continue;
        }
        switch (c.unicode()) {
        case '"': inQuote = true; break;
        case '\\':
        case '_':
        case '*':
            ++i; // the next character is literal (or a fill / space width)
            break;
        case '[': {
            // [h], [m], [s] are elapsed-time codes; [Red], [$-404] and the like are not dates.
            const int end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0) return false;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // The bracket must repeat a single letter: "[hh]" counts as a time, while "[Magenta]"
            // starts with m but holds other letters and is skipped.
            if (!inner.isEmpty() &&
                (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') || inner[0] == QLatin1Char('s')) &&
                inner.count(inner[0]) == inner.size())
                return true;
            i = end;
            break;
        }
        case ';': return false;
        default: {
            const QChar l = c.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('m') || l == QLatin1Char('d') || l == QLatin1Char('h') ||
                l == QLatin1Char('s'))
                return true;
            // 上午/下午 and the like only appear with a time, which the letters above catch.
            break;
        }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Sheets

int WorkbookSheet::rowCount() const
{
    // Walks back from the last stored row, because rows holding only styled empty cells do not
    // count as used.
    for (auto r = m_rows.constEnd(); r != m_rows.constBegin();) {
        --r;
        for (const WorkbookCell& c : *r)
            if (!c.isEmpty()) return r.key() + 1;
    }
    return 0;
}

int WorkbookSheet::colCount() const
{
    int n = 0;
    for (const QMap<int, WorkbookCell>& row : m_rows)
        for (auto c = row.constEnd(); c != row.constBegin();) {
            --c;
            // Keys fall from here on, so nothing further left in this row can raise the count.
            if (c.key() < n) break;
            if (!c->isEmpty()) {
                n = c.key() + 1;
                break;
            }
        }
    return n;
}

const WorkbookCell& WorkbookSheet::cell(int col, int row) const
{
    // Shared by every miss, so the returned reference stays valid even where nothing is stored.
    static const WorkbookCell empty;
    const auto r = m_rows.constFind(row);
    if (r == m_rows.constEnd()) return empty;
    const auto c = r->constFind(col);
    return c == r->constEnd() ? empty : *c;
}

void WorkbookSheet::setCell(int col, int row, const WorkbookCell& c)
{
    if (row < 0 || col < 0) return;
    // Writing a plain empty cell removes the entry, and its row once that is bare, so the map
    // holds only cells with content or style. An empty cell with bold or a number format is
    // stored.
    if (c.isEmpty() && !c.bold && c.numFormat.isEmpty()) {
        auto r = m_rows.find(row);
        if (r == m_rows.end()) return;
        r->remove(col);
        if (r->isEmpty()) m_rows.erase(r);
        return;
    }
    m_rows[row][col] = c;
}

void WorkbookSheet::forEachCell(const std::function<void(int, int, const WorkbookCell&)>& f) const
{
    // QMap keeps its keys sorted, which gives the row by row order. The callback must not change
    // this sheet, as that could invalidate the iterators.
    for (auto r = m_rows.constBegin(); r != m_rows.constEnd(); ++r)
        for (auto c = r->constBegin(); c != r->constEnd(); ++c) f(c.key(), r.key(), *c);
}

void WorkbookSheet::clear()
{
    m_rows.clear();
    m_colWidths.clear();
}

int WorkbookSheet::colWidth(int col) const { return col >= 0 && col < m_colWidths.size() ? m_colWidths[col] : 0; }

void WorkbookSheet::setColWidth(int col, int pixels)
{
    if (col < 0) return;
    // Columns passed over get 0, the default width; a negative width is stored as 0 too.
    if (col >= m_colWidths.size()) m_colWidths.resize(col + 1, 0);
    m_colWidths[col] = qMax(0, pixels);
}

// ---------------------------------------------------------------------------------------------
// Workbooks

Workbook Workbook::withOneSheet(const QString& name)
{
    Workbook b;
    b.sheets.append(WorkbookSheet(name));
    return b;
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const WorkbookSheet& s : sheets) names << s.name();
    return names;
}

Workbook::Format Workbook::detectFormat(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Format::Unknown;
    const QByteArray head = f.read(8);
    // Any zip archive passes this test; whether it holds a workbook shows only when it is read.
    if (head.startsWith("PK\x03\x04")) return Format::Xlsx;
    if (head.size() == 8 && head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return Format::Xls;
    return Format::Unknown;
}

bool Workbook::load(const QString& path, QString* error, const WorkbookReading& reading)
{
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("無法讀取活頁簿 %1: %2").arg(path, why);
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists()) return fail(QStringLiteral("檔案不存在"));
    if (!info.isFile()) return fail(QStringLiteral("不是檔案"));
    // Filled in place of this workbook, which is replaced only after the last check, so a failure
    // at any step leaves the old content alone.
    Workbook read;
    QString why;
    switch (detectFormat(path)) {
    case Format::Xlsx:
        if (!readXlsxWorkbook(path, read, reading, &why)) return fail(why);
        break;
    case Format::Xls:
        // The .xls reader's reason already names the workbook.
        if (!readXlsWorkbook(path, read, reading, &why)) {
            if (error) *error = why;
            return false;
        }
        break;
    // A file that cannot be opened ends here as well, since detectFormat reports it as Unknown.
    case Format::Unknown: return fail(QStringLiteral("不是 Excel 活頁簿 (.xlsx 或 .xls)"));
    }
    if (read.sheets.isEmpty()) return fail(QStringLiteral("活頁簿沒有工作表"));
    *this = std::move(read);
    // A message left from an earlier failure is removed on success.
    if (error) error->clear();
    return true;
}

// The output is .xlsx even when the content was loaded from an .xls.
bool Workbook::save(const QString& path, QString* error) const { return writeXlsxWorkbook(*this, path, error); }
