#include "platform/XlsxReader.h"

#include "platform/Workbook.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

// The package is read here: its central directory, then each part unpacked as a stream under the
// XML reader (QXmlStreamReader, by local names, so prefixed elements (<x:c>) and the strict
// namespaces read like the usual ones). Nothing of a part is held whole: memory stays a few buffers
// whatever the part claims or holds.
namespace {

using namespace workbookLimits;

struct ReadError : std::runtime_error {
    explicit ReadError(const QString& why) : std::runtime_error(why.toStdString()) {}
};

// 1048576 → "1,048,576", whatever the locale.
QString grouped(qint64 n)
{
    QString digits = QString::number(n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return digits;
}

quint32 le16(const char* p) { return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8; }
quint32 le32(const char* p) { return le16(p) | le16(p + 2) << 16; }

// The longest run of bytes between two markup delimiters a part may hold: a cell's 32,767
// characters each written as a character reference ("&#x10FFFF;"). A text or tag longer than that
// is no cell's and is refused before it is gathered.
constexpr qint64 maxRunBytes = qint64(maxCellCharacters) * 10;
constexpr int inputChunk = 64 * 1024;

// The bytes of the parts read so far, told to the caller's progress.
struct ReadProgress {
    std::function<bool(int, int)> report;
    qint64 total = 0;
    qint64 done = 0;
    bool tell()
    {
        return !report || total < progressFromBytes || report(int(done >> 10), int(total >> 10));
    }
};

struct Entry {
    QString name;
    quint32 flags = 0, method = 0, crc = 0;
    qint64 packed = 0, size = 0, localHeader = 0;
};

// One part unpacked as it is read: stored or deflated, never past the size its entries declare;
// at its end the size and the checksum must match. A read that fails answers -1 and says why.
class PartDevice : public QIODevice {
public:
    PartDevice(QFile& file, const Entry& entry, qint64 dataAt, ReadProgress& progress)
        : m_file(file), m_entry(entry), m_at(dataAt), m_left(entry.packed), m_progress(progress)
    {
        if (entry.method == 8 && inflateInit2(&m_z, -MAX_WBITS) != Z_OK) m_reason = QStringLiteral("記憶體不足");
        m_zOpen = entry.method == 8 && m_reason.isEmpty();
        open(QIODevice::ReadOnly);
    }
    ~PartDevice() override
    {
        if (m_zOpen) inflateEnd(&m_z);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_ended || !m_reason.isEmpty(); }
    QString reason() const { return m_reason; }

protected:
    qint64 writeData(const char*, qint64) override { return -1; }
    qint64 readData(char* data, qint64 max) override
    {
        if (!m_reason.isEmpty()) return -1;
        if (m_ended || max <= 0) return 0;
        qint64 made = 0;
        while (made == 0 && !m_ended) {
            made = m_entry.method == 8 ? inflated(data, max) : stored(data, max);
            if (made < 0) return -1;
        }
        m_made += made;
        if (m_made > m_entry.size)
            return fail(QStringLiteral("%1 解開後超過它記錄的 %2 位元組, 檔案已損壞")
                            .arg(m_entry.name, grouped(m_entry.size)));
        for (qint64 i = 0; i < made; ++i) {
            const char c = data[i];
            if (c == '<' || c == '>') {
                m_run = 0;
            } else if (++m_run > maxRunBytes) {
                return fail(QStringLiteral("%1 有一段文字超過一個儲存格的上限 %2 個字元")
                                .arg(m_entry.name, grouped(maxCellCharacters)));
            }
        }
        m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(data), uInt(made));
        m_progress.done += made;
        if (!m_progress.tell()) return fail(QStringLiteral("已停止讀取"));
        if (m_ended && (m_made != m_entry.size || m_crc != m_entry.crc))
            return fail(QStringLiteral("%1 已損壞 (內容與記錄的大小或檢查碼不符)").arg(m_entry.name));
        return made;
    }

private:
    qint64 fail(const QString& why)
    {
        m_reason = why;
        setErrorString(why);
        return -1;
    }
    // The next packed bytes from the file; false when the file ends before them.
    bool fill()
    {
        const qint64 n = qMin<qint64>(m_left, inputChunk);
        m_input.resize(n);
        if (!m_file.seek(m_at) || m_file.read(m_input.data(), n) != n) return false;
        m_at += n;
        m_left -= n;
        m_z.next_in = reinterpret_cast<Bytef*>(m_input.data());
        m_z.avail_in = uInt(n);
        return true;
    }
    qint64 stored(char* data, qint64 max)
    {
        const qint64 n = qMin(max, m_left);
        if (n > 0 && (!m_file.seek(m_at) || m_file.read(data, n) != n))
            return fail(QStringLiteral("%1 不完整, 檔案已損壞").arg(m_entry.name));
        m_at += n;
        m_left -= n;
        m_ended = m_left == 0;
        return n;
    }
    qint64 inflated(char* data, qint64 max)
    {
        if (m_z.avail_in == 0) {
            if (m_left == 0 || !fill()) return fail(QStringLiteral("%1 不完整, 檔案已損壞").arg(m_entry.name));
        }
        m_z.next_out = reinterpret_cast<Bytef*>(data);
        m_z.avail_out = uInt(qMin<qint64>(max, 1 << 30));
        const int rc = inflate(&m_z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) m_ended = true;
        else if (rc == Z_MEM_ERROR) return fail(QStringLiteral("記憶體不足"));
        else if (rc != Z_OK && rc != Z_BUF_ERROR) return fail(QStringLiteral("%1 的壓縮資料已損壞").arg(m_entry.name));
        return qint64(reinterpret_cast<char*>(m_z.next_out) - data);
    }

    QFile& m_file;
    Entry m_entry;
    qint64 m_at;
    qint64 m_left;
    ReadProgress& m_progress;
    z_stream m_z{};
    bool m_zOpen = false;
    QByteArray m_input;
    qint64 m_made = 0;
    qint64 m_run = 0;
    uLong m_crc = crc32(0, nullptr, 0);
    bool m_ended = false;
    QString m_reason;
};

// The zip package: its central directory read once, its parts opened by name (names compared
// without regard to case) as streams.
class Package {
public:
    Package(const QString& path, ReadProgress& progress) : m_file(path), m_progress(progress)
    {
        if (!m_file.open(QIODevice::ReadOnly)) throw ReadError(QStringLiteral("無法開啟檔案: ") + m_file.errorString());
        const qint64 fileSize = m_file.size();
        // The end record: 22 bytes, after at most 65,535 bytes of comment.
        const qint64 tail = qMin<qint64>(fileSize, 22 + 65535);
        QByteArray end(tail, Qt::Uninitialized);
        if (!m_file.seek(fileSize - tail) || m_file.read(end.data(), tail) != tail) throw damaged();
        qsizetype at = end.lastIndexOf(QByteArray("PK\x05\x06", 4));
        if (at < 0 || end.size() - at < 22) throw damaged();
        const char* e = end.constData() + at;
        const quint32 count = le16(e + 10), dirSize = le32(e + 12), dirAt = le32(e + 16);
        if (count == 0xffff || dirAt == 0xffffffff || dirSize == 0xffffffff)
            throw ReadError(QStringLiteral("使用不支援的 ZIP64 格式"));
        if (qint64(dirAt) + dirSize > fileSize - tail + at) throw damaged();
        QByteArray dir(dirSize, Qt::Uninitialized);
        if (!m_file.seek(dirAt) || m_file.read(dir.data(), dirSize) != dirSize) throw damaged();
        qsizetype p = 0;
        for (quint32 i = 0; i < count; ++i) {
            if (dir.size() - p < 46 || le32(dir.constData() + p) != 0x02014b50) throw damaged();
            const char* d = dir.constData() + p;
            const quint32 nameLength = le16(d + 28), extra = le16(d + 30), comment = le16(d + 32);
            if (dir.size() - p < 46 + qsizetype(nameLength)) throw damaged();
            Entry entry;
            entry.flags = le16(d + 8);
            entry.method = le16(d + 10);
            entry.crc = le32(d + 16);
            entry.packed = le32(d + 20);
            entry.size = le32(d + 24);
            entry.localHeader = le32(d + 42);
            entry.name = QString::fromUtf8(d + 46, nameLength);
            m_entries.insert(entry.name.toLower(), entry);
            p += 46 + qsizetype(nameLength) + extra + comment;
        }
    }

    bool has(const QString& name) const { return m_entries.contains(name.toLower()); }
    qint64 sizeOf(const QString& name) const { return m_entries.value(name.toLower()).size; }

    // A part as a stream, checked against the limits before a byte of it is unpacked; null when absent.
    std::unique_ptr<PartDevice> part(const QString& name)
    {
        const auto it = m_entries.constFind(name.toLower());
        if (it == m_entries.constEnd()) return nullptr;
        const Entry& e = *it;
        if (e.flags & 1) throw ReadError(QStringLiteral("%1 已加密, 無法讀取").arg(e.name));
        if (e.method != 0 && e.method != 8)
            throw ReadError(QStringLiteral("%1 使用不支援的壓縮方式 (%2)").arg(e.name).arg(e.method));
        if (e.size > maxPartBytes)
            throw ReadError(QStringLiteral("%1 解開後有 %2 位元組, 超過活頁簿一個部分的上限 %3 位元組")
                                .arg(e.name, grouped(e.size), grouped(maxPartBytes)));
        if (e.method == 0 && e.packed != e.size) throw ReadError(QStringLiteral("%1 已損壞").arg(e.name));
        char local[30];
        if (!m_file.seek(e.localHeader) || m_file.read(local, 30) != 30 || le32(local) != 0x04034b50) throw damaged();
        const qint64 dataAt = e.localHeader + 30 + le16(local + 26) + le16(local + 28);
        if (dataAt + e.packed > m_file.size()) throw ReadError(QStringLiteral("%1 不完整, 檔案已損壞").arg(e.name));
        return std::make_unique<PartDevice>(m_file, e, dataAt, m_progress);
    }

private:
    static ReadError damaged() { return ReadError(QStringLiteral("檔案已損壞或不是 .xlsx 活頁簿")); }

    QFile m_file;
    ReadProgress& m_progress;
    QHash<QString, Entry> m_entries;
};

// An XML reader over a part; a part that is absent reads as empty.
struct PartXml {
    std::unique_ptr<PartDevice> device;
    QXmlStreamReader x;
    QString name;
    PartXml(Package& pkg, const QString& part) : device(pkg.part(part)), name(part)
    {
        if (device) x.setDevice(device.get());
    }
    // After the read: the device's refusal first (the XML reader saw only an early end), then the XML's.
    void check()
    {
        if (device && !device->reason().isEmpty()) throw ReadError(device->reason());
        if (x.hasError() && x.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            throw ReadError(QStringLiteral("%1 的內容已損壞 (第 %2 行第 %3 字不是正確的 XML)")
                                .arg(name)
                                .arg(x.lineNumber())
                                .arg(x.columnNumber()));
    }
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

Relationships relationshipsOf(Package& pkg, const QString& part)
{
    Relationships rels;
    const QString folder = folderOf(part);
    PartXml xml(pkg, folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels"));
    QXmlStreamReader& x = xml.x;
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
    xml.check();
    return rels;
}

bool isTrue(QStringView v) { return v == QLatin1String("1") || v == QLatin1String("true"); }

// The text of a string item (<si>, <is>): its <t> elements, the rich-text runs' included, and not
// the phonetic hints (<rPh>). The reader stands on the item's start element and ends on its end.
// A text longer than a cell holds is refused.
QString stringItem(QXmlStreamReader& x, const QString& part)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("t")) {
                text += x.readElementText(QXmlStreamReader::IncludeChildElements);
                if (text.size() > maxCellCharacters)
                    throw ReadError(QStringLiteral("%1 有一段文字超過一個儲存格的上限 %2 個字元")
                                        .arg(part, grouped(maxCellCharacters)));
            } else if (x.name() == QLatin1String("rPh") || x.name() == QLatin1String("phoneticPr"))
                x.skipCurrentElement();
            else
                ++depth;
        } else if (x.isEndElement()) {
            --depth;
        }
    }
    return text;
}

std::vector<QString> sharedStrings(Package& pkg, const QString& part)
{
    std::vector<QString> out;
    if (part.isEmpty()) return out;
    PartXml xml(pkg, part);
    QXmlStreamReader& x = xml.x;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si")) out.push_back(stringItem(x, part));
    }
    xml.check();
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

Styles styles(Package& pkg, const QString& part)
{
    Styles st;
    if (part.isEmpty()) return st;
    PartXml xml(pkg, part);
    QXmlStreamReader& x = xml.x;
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
    xml.check();
    return st;
}

// "B7" → column 1, row 6. Beyond: a reference past Excel's last column or row ("XFE1", "A1048577");
// None: anything that is no cell reference.
enum class Reference { None, Cell, Beyond };
Reference cellReference(QStringView ref, int& col, int& row)
{
    qsizetype i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        if (c <= maxColumns) c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size()) return Reference::None;
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1) return Reference::None;
    if (c > maxColumns || r > maxRows) return Reference::Beyond;
    col = int(c - 1);
    row = int(r - 1);
    return Reference::Cell;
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

// The cells of a worksheet part (those of the first `columns` columns, when given). Rows and cells
// may come in any order and without their r attribute: a row without one follows the row before it,
// a cell without one the cell before it. A row or column past Excel's last is refused.
WorkbookSheet worksheet(Package& pkg, const QString& part, const QString& name, const std::vector<QString>& strings,
                        const Styles& st, double serialOffset, int columns)
{
    WorkbookSheet sheet(name);
    if (!pkg.has(part)) throw ReadError(QStringLiteral("缺少工作表 %1").arg(name));
    const auto beyond = [&] {
        return ReadError(QStringLiteral("工作表 %1 超過 Excel 的上限 %2 行 x %3 欄")
                             .arg(name, grouped(maxRows), grouped(maxColumns)));
    };
    PartXml xml(pkg, part);
    QXmlStreamReader& x = xml.x;
    int row = -1, col = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("row")) {
            bool ok = false;
            const qint64 r = x.attributes().value(QLatin1String("r")).toLongLong(&ok);
            const qint64 next = ok && r >= 1 ? r - 1 : qint64(row) + 1;
            if (next >= maxRows) throw beyond();
            row = int(next);
            col = -1;
            continue;
        }
        if (x.name() != QLatin1String("c")) continue;
        const QXmlStreamAttributes a = x.attributes();
        int c = col + 1, r = qMax(row, 0);
        switch (cellReference(a.value(QLatin1String("r")), c, r)) {
        case Reference::Beyond: throw beyond();
        case Reference::None:
            c = col + 1;
            r = qMax(row, 0);
            if (c >= maxColumns) throw beyond();
            break;
        case Reference::Cell: break;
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
                cx.inlineText = stringItem(x, part);
                cx.hasInline = true;
            } else {
                x.skipCurrentElement(); // the formula, extensions
            }
        }
        if (columns > 0 && c >= columns) continue;
        const WorkbookCell cell = cellValue(cx, strings, st, serialOffset);
        if (!cell.isEmpty()) sheet.setCell(c, r, cell);
    }
    xml.check();
    return sheet;
}

Workbook readPackage(Package& pkg, const WorkbookReading& reading, ReadProgress& progress)
{
    QString bookPart = relationshipsOf(pkg, QString()).byType.value(QStringLiteral("officeDocument"));
    if (bookPart.isEmpty() || !pkg.has(bookPart)) bookPart = QStringLiteral("xl/workbook.xml");
    if (!pkg.has(bookPart)) throw ReadError(QStringLiteral("缺少活頁簿內容 (workbook.xml)"));
    const Relationships rels = relationshipsOf(pkg, bookPart);

    double serialOffset = 0;               // days between the file's date origin and 1899-12-30
    QList<QPair<QString, QString>> sheets; // name, part
    {
        PartXml xml(pkg, bookPart);
        QXmlStreamReader& x = xml.x;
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
        xml.check();
    }
    if (reading.sheets > 0 && sheets.size() > reading.sheets) sheets.resize(reading.sheets);

    // What is left to read, as its entries declare it: the progress's whole.
    const QString stringsPart = rels.byType.value(QStringLiteral("sharedStrings"));
    const QString stylesPart = rels.byType.value(QStringLiteral("styles"));
    progress.done = 0;
    progress.total = pkg.sizeOf(stringsPart) + pkg.sizeOf(stylesPart);
    for (const auto& sheet : sheets) progress.total += pkg.sizeOf(sheet.second);
    if (!progress.tell()) throw ReadError(QStringLiteral("已停止讀取"));

    const std::vector<QString> strings = sharedStrings(pkg, stringsPart);
    const Styles st = styles(pkg, stylesPart);
    Workbook book;
    for (const auto& [name, part] : sheets)
        book.sheets.append(worksheet(pkg, part, name, strings, st, serialOffset, reading.columns));
    return book;
}

} // namespace

bool readXlsxWorkbook(const QString& path, Workbook& out, const WorkbookReading& reading, QString* error)
{
    try {
        ReadProgress progress{reading.progress};
        Package pkg(path, progress);
        out = readPackage(pkg, reading, progress);
        return true;
    } catch (const ReadError& e) {
        // Which part of the package is missing, unreadable or past a limit, and why.
        if (error) *error = QString::fromUtf8(e.what());
    } catch (const std::bad_alloc&) {
        if (error) *error = QStringLiteral("記憶體不足");
    }
    return false;
}
