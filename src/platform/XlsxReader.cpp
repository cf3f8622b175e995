#include "platform/XlsxReader.h"

#include "platform/Workbook.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <cmath>
#include <exception>
#include <map>
#include <stdexcept>
#include <vector>

// The package is opened with orcus' zip reader; every part is read here with QXmlStreamReader,
// by local names, so prefixed elements (<x:c>) and the strict namespaces read like the usual ones.
namespace {

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Package {
public:
    explicit Package(const QByteArray& content)
        : m_stream(reinterpret_cast<const uint8_t*>(content.constData()), size_t(content.size())), m_zip(&m_stream)
    {
        m_zip.load();
        for (size_t i = 0; i < m_zip.get_file_entry_count(); ++i) {
            const std::string_view n = m_zip.get_file_entry_name(i);
            m_names.insert(QString::fromUtf8(n.data(), qsizetype(n.size())).toLower(), i);
        }
    }

    // A part by its name in the package (names are compared without regard to case); empty when absent.
    QByteArray part(const QString& name) const
    {
        const auto it = m_names.constFind(name.toLower());
        if (it == m_names.constEnd()) return QByteArray();
        const std::string_view n = m_zip.get_file_entry_name(*it);
        std::vector<unsigned char> buf;
        if (!m_zip.read_file_entry(n, buf)) return QByteArray();
        QByteArray bytes(reinterpret_cast<const char*>(buf.data()), qsizetype(buf.size()));
        while (bytes.endsWith('\0')) bytes.chop(1); // orcus ends the buffer with a terminator
        return bytes;
    }
    bool has(const QString& name) const { return m_names.contains(name.toLower()); }

private:
    orcus::zip_archive_stream_blob m_stream;
    orcus::zip_archive m_zip;
    QHash<QString, size_t> m_names;
};

QString folderOf(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// Relationship targets of a part, by id and by the last word of their type ("worksheet", "styles").
struct Relationships {
    QHash<QString, QString> byId;
    QHash<QString, QString> byType;
};

Relationships relationshipsOf(const Package& pkg, const QString& part)
{
    Relationships rels;
    const QString folder = folderOf(part);
    QXmlStreamReader x(pkg.part(folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels")));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("Relationship")) continue;
        const QXmlStreamAttributes a = x.attributes();
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External")) continue;
        QString target = a.value(QLatin1String("Target")).toString();
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
        target = QDir::cleanPath(target);
        const QString type = a.value(QLatin1String("Type")).toString();
        rels.byId.insert(a.value(QLatin1String("Id")).toString(), target);
        const QString word = type.mid(type.lastIndexOf(QLatin1Char('/')) + 1);
        if (!rels.byType.contains(word)) rels.byType.insert(word, target);
    }
    return rels;
}

void check(const QXmlStreamReader& x, const QString& part)
{
    if (x.hasError() && x.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        throw ReadError(QStringLiteral("%1: %2").arg(part, x.errorString()).toStdString());
}

bool isTrue(QStringView v) { return v == QLatin1String("1") || v == QLatin1String("true"); }

// The text of a string item (<si>, <is>): its <t> elements, the rich-text runs' included, and not
// the phonetic hints (<rPh>). The reader stands on the item's start element and ends on its end.
QString stringItem(QXmlStreamReader& x)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("t"))
                text += x.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (x.name() == QLatin1String("rPh") || x.name() == QLatin1String("phoneticPr"))
                x.skipCurrentElement();
            else
                ++depth;
        } else if (x.isEndElement()) {
            --depth;
        }
    }
    return text;
}

std::vector<QString> sharedStrings(const Package& pkg, const QString& part)
{
    std::vector<QString> out;
    if (part.isEmpty()) return out;
    QXmlStreamReader x(pkg.part(part));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si")) out.push_back(stringItem(x));
    }
    check(x, part);
    return out;
}

// Cell formats: the number format and the font's boldness.
struct Styles {
    struct Xf {
        int numFmt = 0;
        int font = 0;
    };
    std::map<int, QString> numFmtCodes;
    std::vector<bool> fontBold;
    std::vector<Xf> cellXfs;

    const Xf* xf(int s) const { return s >= 0 && size_t(s) < cellXfs.size() ? &cellXfs[size_t(s)] : nullptr; }
    QString formatCode(int s) const
    {
        const Xf* f = xf(s);
        if (!f) return QString();
        const auto it = numFmtCodes.find(f->numFmt);
        return it != numFmtCodes.end() ? it->second : builtinFormatCode(f->numFmt);
    }
    bool isDate(int s) const
    {
        const Xf* f = xf(s);
        if (!f) return false;
        const auto it = numFmtCodes.find(f->numFmt);
        return it != numFmtCodes.end() ? isDateNumberFormat(it->second) : isDateNumberFormatId(f->numFmt);
    }
    bool isBold(int s) const
    {
        const Xf* f = xf(s);
        return f && f->font >= 0 && size_t(f->font) < fontBold.size() && fontBold[size_t(f->font)];
    }

    // Codes of the built-in formats that files name by number only.
    static QString builtinFormatCode(int id)
    {
        switch (id) {
        case 1: return QStringLiteral("0");
        case 2: return QStringLiteral("0.00");
        case 3: return QStringLiteral("#,##0");
        case 4: return QStringLiteral("#,##0.00");
        case 9: return QStringLiteral("0%");
        case 10: return QStringLiteral("0.00%");
        case 11: return QStringLiteral("0.00E+00");
        case 12: return QStringLiteral("# ?/?");
        case 13: return QStringLiteral("# ?\?/??");
        case 14: return QStringLiteral("mm-dd-yy");
        case 15: return QStringLiteral("d-mmm-yy");
        case 16: return QStringLiteral("d-mmm");
        case 17: return QStringLiteral("mmm-yy");
        case 18: return QStringLiteral("h:mm AM/PM");
        case 19: return QStringLiteral("h:mm:ss AM/PM");
        case 20: return QStringLiteral("h:mm");
        case 21: return QStringLiteral("h:mm:ss");
        case 22: return QStringLiteral("m/d/yy h:mm");
        case 37: return QStringLiteral("#,##0 ;(#,##0)");
        case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
        case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
        case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
        case 45: return QStringLiteral("mm:ss");
        case 46: return QStringLiteral("[h]:mm:ss");
        case 47: return QStringLiteral("mmss.0");
        case 48: return QStringLiteral("##0.0E+0");
        case 49: return QStringLiteral("@");
        default: return QString();
        }
    }
};

Styles styles(const Package& pkg, const QString& part)
{
    Styles st;
    if (part.isEmpty()) return st;
    QXmlStreamReader x(pkg.part(part));
    QString list; // the list element the reader is in: fonts, cellXfs, …
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == list) list.clear();
        if (!x.isStartElement()) continue;
        const auto name = x.name();
        const QXmlStreamAttributes a = x.attributes();
        if (name == QLatin1String("fonts") || name == QLatin1String("cellXfs") ||
            name == QLatin1String("cellStyleXfs") || name == QLatin1String("dxfs") ||
            name == QLatin1String("numFmts")) {
            list = name.toString();
        } else if (name == QLatin1String("numFmt")) {
            bool ok = false;
            const int id = a.value(QLatin1String("numFmtId")).toInt(&ok);
            if (ok) st.numFmtCodes[id] = a.value(QLatin1String("formatCode")).toString();
        } else if (name == QLatin1String("font") && list == QLatin1String("fonts")) {
            st.fontBold.push_back(false);
        } else if (name == QLatin1String("b") && list == QLatin1String("fonts") && !st.fontBold.empty()) {
            st.fontBold.back() = !a.hasAttribute(QLatin1String("val")) || isTrue(a.value(QLatin1String("val")));
        } else if (name == QLatin1String("xf") && list == QLatin1String("cellXfs")) {
            st.cellXfs.push_back(
                {a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("fontId")).toInt()});
        }
    }
    check(x, part);
    return st;
}

// "B7" → column 1, row 6; false for anything that is no cell reference.
bool cellReference(QStringView ref, int& col, int& row)
{
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > 16384) return false;
        ++i;
    }
    if (i == 0 || i == ref.size()) return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > 1048576) return false;
    col = c - 1;
    row = r - 1;
    return true;
}

// A t="d" cell: an ISO 8601 date, date and time, or time of day.
WorkbookCell isoDateCell(const QString& v, const QString& format)
{
    QString s = v.trimmed();
    if (s.endsWith(QLatin1Char('Z'))) s.chop(1);
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDate::fromString(s, Qt::ISODate).startOfDay();
    if (!dt.isValid()) {
        const QTime t = QTime::fromString(s.startsWith(QLatin1Char('T')) ? s.mid(1) : s, Qt::ISODateWithMs);
        if (!t.isValid()) return WorkbookCell::fromText(v);
        WorkbookCell c = WorkbookCell::fromNumber(t.msecsSinceStartOfDay() / 86400000.0, format);
        c.type = WorkbookCell::Date;
        return c;
    }
    return WorkbookCell::fromDate(QDateTime(dt.date(), dt.time()), format);
}

struct CellXml {
    QString type;   // t
    int style = -1; // s
    QString value;  // <v>
    QString inlineText;
    bool hasValue = false, hasInline = false;
};

WorkbookCell cellValue(const CellXml& c, const std::vector<QString>& strings, const Styles& st, double serialOffset)
{
    const QString& t = c.type;
    WorkbookCell cell;
    if (t == QLatin1String("s")) {
        bool ok = false;
        const qsizetype i = c.value.trimmed().toLongLong(&ok);
        if (ok && i >= 0 && size_t(i) < strings.size()) cell = WorkbookCell::fromText(strings[size_t(i)]);
    } else if (t == QLatin1String("inlineStr")) {
        cell = WorkbookCell::fromText(c.hasInline ? c.inlineText : c.value);
    } else if (t == QLatin1String("str")) {
        cell = WorkbookCell::fromText(c.value);
    } else if (t == QLatin1String("b")) {
        if (c.hasValue) cell = WorkbookCell::fromBool(isTrue(QStringView(c.value).trimmed()));
    } else if (t == QLatin1String("e")) {
        cell = WorkbookCell::fromError(c.value.trimmed().isEmpty() ? QStringLiteral("#VALUE!") : c.value.trimmed());
    } else if (t == QLatin1String("d")) {
        if (c.hasValue) cell = isoDateCell(c.value, st.formatCode(c.style));
    } else if (c.hasValue && !c.value.trimmed().isEmpty()) { // t="n" or no type
        bool ok = false;
        const double v = c.value.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            cell = WorkbookCell::fromText(c.value);
        } else if (st.isDate(c.style)) {
            cell = WorkbookCell::fromNumber(v + serialOffset, st.formatCode(c.style));
            cell.type = WorkbookCell::Date;
        } else {
            cell = WorkbookCell::fromNumber(v, st.formatCode(c.style));
        }
    }
    if (!cell.isEmpty()) cell.bold = st.isBold(c.style);
    return cell;
}

// The cells of a worksheet part. Rows and cells may come in any order and without their r
// attribute: a row without one follows the row before it, a cell without one the cell before it.
WorkbookSheet worksheet(const Package& pkg, const QString& part, const QString& name,
                        const std::vector<QString>& strings, const Styles& st, double serialOffset)
{
    WorkbookSheet sheet(name);
    if (!pkg.has(part)) throw ReadError(QStringLiteral("缺少工作表 %1").arg(name).toStdString());
    QXmlStreamReader x(pkg.part(part));
    int row = -1, col = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok && r >= 1 ? r - 1 : row + 1;
            col = -1;
            continue;
        }
        if (x.name() != QLatin1String("c")) continue;
        const QXmlStreamAttributes a = x.attributes();
        int c = col + 1, r = qMax(row, 0);
        if (!cellReference(a.value(QLatin1String("r")), c, r)) {
            c = col + 1;
            r = qMax(row, 0);
        }
        row = r;
        col = c;
        CellXml cx;
        cx.type = a.value(QLatin1String("t")).toString();
        bool ok = false;
        cx.style = a.value(QLatin1String("s")).toInt(&ok);
        if (!ok) cx.style = -1;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.name() == QLatin1String("c")) break;
            if (!x.isStartElement()) continue;
            if (x.name() == QLatin1String("v")) {
                cx.value = x.readElementText();
                cx.hasValue = true;
            } else if (x.name() == QLatin1String("is")) {
                cx.inlineText = stringItem(x);
                cx.hasInline = true;
            } else {
                x.skipCurrentElement(); // the formula, extensions
            }
        }
        const WorkbookCell cell = cellValue(cx, strings, st, serialOffset);
        if (!cell.isEmpty()) sheet.setCell(c, r, cell);
    }
    check(x, part);
    return sheet;
}

Workbook readPackage(const Package& pkg)
{
    QString bookPart = relationshipsOf(pkg, QString()).byType.value(QStringLiteral("officeDocument"));
    if (bookPart.isEmpty() || !pkg.has(bookPart)) bookPart = QStringLiteral("xl/workbook.xml");
    if (!pkg.has(bookPart)) throw ReadError(QStringLiteral("缺少活頁簿內容 (workbook.xml)").toStdString());
    const Relationships rels = relationshipsOf(pkg, bookPart);
    const std::vector<QString> strings = sharedStrings(pkg, rels.byType.value(QStringLiteral("sharedStrings")));
    const Styles st = styles(pkg, rels.byType.value(QStringLiteral("styles")));

    double serialOffset = 0;               // days between the file's date origin and 1899-12-30
    QList<QPair<QString, QString>> sheets; // name, part
    QXmlStreamReader x(pkg.part(bookPart));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        const QXmlStreamAttributes a = x.attributes();
        if (x.name() == QLatin1String("workbookPr") && isTrue(a.value(QLatin1String("date1904")))) {
            serialOffset = 1462;
        } else if (x.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute& at : a)
                if (at.name() == QLatin1String("id")) id = at.value().toString(); // r:id
            sheets.append({a.value(QLatin1String("name")).toString(), rels.byId.value(id)});
        }
    }
    check(x, bookPart);
    Workbook book;
    for (const auto& [name, part] : sheets) book.sheets.append(worksheet(pkg, part, name, strings, st, serialOffset));
    return book;
}

} // namespace

bool readXlsxWorkbook(const QString& path, Workbook& out, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("無法開啟檔案\n") + file.errorString());
    const QByteArray content = file.readAll();
    file.close();
    const QString damaged = QStringLiteral("檔案已損壞或不是 .xlsx 活頁簿");
    try {
        const Package pkg(content);
        out = readPackage(pkg);
        return true;
    } catch (const ReadError& e) {
        // Which part of the package is missing or unreadable.
        return fail(damaged + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        // The zip reader's own words (often none, as for a file cut short) add nothing to the cause.
        return fail(damaged);
    }
}
