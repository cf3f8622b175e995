#pragma once
// Workbooks written by hand for reader tests: the parts are XML texts the test spells out, packed
// into a zip archive of stored (uncompressed) members, the simplest archive a writer can make, or
// crafted: members deflated, repeated, or saying another size than they hold.
// Link zlib (PkgConfig::ZLIB) for the checksums.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <zlib.h>

using ZipMembers = QList<QPair<QString, QByteArray>>;

// A member of a crafted archive: `head`, `data` written `repeats` times and `tail`, stored or
// deflated, its directory entries saying `declaredSize` bytes unpacked (-1: the true size). Each
// piece is deflated on its own (a full flush between them), so the packed copy of `data` is simply
// repeated: a gigabyte of rows packs in milliseconds into a few megabytes.
struct ZipPart {
    QString name;
    QByteArray data;
    bool deflated = false;
    quint32 repeats = 1;
    qint64 declaredSize = -1;
    QByteArray head = {};
    QByteArray tail = {};
};

inline QByteArray zipArchive(const QList<ZipPart>& parts)
{
    auto le16 = [](QByteArray& b, quint32 v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto le32 = [&](QByteArray& b, quint32 v) {
        le16(b, v & 0xffff);
        le16(b, v >> 16);
    };
    auto crcOf = [](const QByteArray& b) {
        return crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size()));
    };
    QByteArray out, directory;
    for (const ZipPart& part : parts) {
        const QByteArray n = part.name.toUtf8();
        const quint64 size = quint64(part.head.size()) + quint64(part.data.size()) * part.repeats + quint64(part.tail.size());
        const uLong one = crcOf(part.data);
        uLong crc = crcOf(part.head);
        for (quint32 i = 0; i < part.repeats; ++i) crc = crc32_combine(crc, one, z_off_t(part.data.size()));
        crc = crc32_combine(crc, crcOf(part.tail), z_off_t(part.tail.size()));
        QByteArray packed;
        if (!part.deflated) {
            packed = part.head + part.data.repeated(qsizetype(part.repeats)) + part.tail;
        } else {
            z_stream z{};
            deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
            auto pack = [&](const QByteArray& bytes, int flush) {
                z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
                z.avail_in = uInt(bytes.size());
                QByteArray piece;
                char buffer[65536];
                do {
                    z.next_out = reinterpret_cast<Bytef*>(buffer);
                    z.avail_out = sizeof buffer;
                    deflate(&z, flush);
                    piece.append(buffer, qsizetype(sizeof buffer - z.avail_out));
                } while (z.avail_out == 0 || z.avail_in > 0);
                return piece;
            };
            packed = pack(part.head, Z_FULL_FLUSH);
            packed += pack(part.data, Z_FULL_FLUSH).repeated(qsizetype(part.repeats));
            packed += pack(part.tail, Z_FINISH);
            deflateEnd(&z);
        }
        const quint32 declared = quint32(part.declaredSize >= 0 ? quint64(part.declaredSize) : size);
        const quint32 offset = quint32(out.size());
        auto common = [&](QByteArray& b) {
            le16(b, 20);     // version needed
            le16(b, 0x0800); // names in UTF-8
            le16(b, part.deflated ? 8 : 0);
            le16(b, 0);    // time
            le16(b, 0x21); // date 1980-01-01
            le32(b, quint32(crc));
            le32(b, quint32(packed.size()));
            le32(b, declared);
            le16(b, quint32(n.size()));
            le16(b, 0); // extra
        };
        le32(out, 0x04034b50);
        common(out);
        out += n;
        out += packed;
        le32(directory, 0x02014b50);
        le16(directory, 20); // made by
        common(directory);
        le16(directory, 0); // comment
        le16(directory, 0); // disk
        le16(directory, 0); // internal attributes
        le32(directory, 0); // external attributes
        le32(directory, offset);
        directory += n;
    }
    const quint32 at = quint32(out.size());
    out += directory;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, quint32(parts.size()));
    le16(out, quint32(parts.size()));
    le32(out, quint32(directory.size()));
    le32(out, at);
    le16(out, 0);
    return out;
}

inline QByteArray storedZip(const ZipMembers& members)
{
    QList<ZipPart> parts;
    for (const auto& [name, data] : members) parts.append({.name = name, .data = data});
    return zipArchive(parts);
}

// The smallest workbook: one sheet "Sheet1" whose <sheetData> content is given; no styles, no shared
// strings, no content types beyond the required ones.
inline ZipMembers minimalXlsxParts(const QByteArray& sheetData)
{
    return {
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "</Types>"},
        {QStringLiteral("_rels/.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + sheetData +
             "</sheetData></worksheet>"},
    };
}

// The smallest workbook with a crafted sheet: `sheet`'s name, head and tail are the sheet part's
// (its rows are `data`, repeated); `strings`, when it names a part, is the shared strings part, its
// head and tail the <sst> element's.
inline QByteArray craftedXlsx(ZipPart sheet, ZipPart strings = {})
{
    QList<ZipPart> parts;
    for (const auto& [name, data] : minimalXlsxParts(QByteArray())) {
        if (name == QLatin1String("xl/worksheets/sheet1.xml")) continue;
        QByteArray bytes = data;
        if (name == QLatin1String("xl/_rels/workbook.xml.rels") && !strings.name.isEmpty())
            bytes.replace("</Relationships>",
                          "<Relationship Id=\"rId2\" "
                          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                          "Target=\"sharedStrings.xml\"/></Relationships>");
        parts.append({.name = name, .data = bytes});
    }
    sheet.name = QStringLiteral("xl/worksheets/sheet1.xml");
    if (sheet.head.isEmpty())
        sheet.head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    if (sheet.tail.isEmpty()) sheet.tail = "</sheetData></worksheet>";
    parts.append(sheet);
    if (!strings.name.isEmpty()) {
        strings.name = QStringLiteral("xl/sharedStrings.xml");
        if (strings.head.isEmpty())
            strings.head = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        if (strings.tail.isEmpty()) strings.tail = "</sst>";
        parts.append(strings);
    }
    return zipArchive(parts);
}

// A sheet part of one cell whose row is written again and again, `bytes` bytes unpacked at most: a
// gigabyte packs into a few megabytes. For craftedXlsx.
inline ZipPart sameRowSheet(qint64 bytes)
{
    const QByteArray row = QByteArray("<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>").repeated(25000);
    return {.data = row, .deflated = true, .repeats = quint32(bytes / row.size())};
}

// A text cell written inline, without shared strings.
inline QByteArray inlineCell(const QByteArray& text) { return "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>"; }

// The smallest workbook whose sheet holds `rows` (<row> elements) and then empty rows up to some
// `bytes` bytes: a large sheet of a few rows, deflated into a small file.
inline QByteArray paddedXlsx(const QByteArray& rows, qint64 bytes)
{
    const QByteArray empty = QByteArray("<row/>").repeated(4096);
    return craftedXlsx(
        {.data = empty,
         .deflated = true,
         .repeats = quint32(bytes / empty.size() + 1),
         .head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows});
}
