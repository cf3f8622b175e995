#pragma once
// Workbooks written by hand for reader tests: the parts are XML texts the test spells out, packed
// into a zip archive of stored (uncompressed) members, the simplest archive a writer can make.
// Link zlib (PkgConfig::ZLIB) for the checksums.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <zlib.h>

using ZipMembers = QList<QPair<QString, QByteArray>>;

inline QByteArray storedZip(const ZipMembers& members)
{
    auto le16 = [](QByteArray& b, quint32 v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto le32 = [&](QByteArray& b, quint32 v) {
        le16(b, v & 0xffff);
        le16(b, v >> 16);
    };
    QByteArray out, directory;
    for (const auto& [name, data] : members) {
        const QByteArray n = name.toUtf8();
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(out.size());
        auto common = [&](QByteArray& b) {
            le16(b, 20);     // version needed
            le16(b, 0x0800); // names in UTF-8
            le16(b, 0);      // stored
            le16(b, 0);      // time
            le16(b, 0x21);   // date 1980-01-01
            le32(b, crc);
            le32(b, quint32(data.size()));
            le32(b, quint32(data.size()));
            le16(b, quint32(n.size()));
            le16(b, 0); // extra
        };
        le32(out, 0x04034b50);
        common(out);
        out += n;
        out += data;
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
    le16(out, quint32(members.size()));
    le16(out, quint32(members.size()));
    le32(out, quint32(directory.size()));
    le32(out, at);
    le16(out, 0);
    return out;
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
