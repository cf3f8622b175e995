/*
 * Builds an Excel BIFF8 workbook in memory and wraps it in an OLE compound file. Callers add a
 * sheet first, then use the returned index to fill its cells; nothing is serialised until the
 * bytes are requested. Saving calls fileBytes, which calls workbookStream for the record stream
 * and then lays out header, FAT, stream and directory in 512-byte sectors. Content that would need
 * continuation records or extra FAT index sectors throws std::runtime_error.
 */
#include "BiffWriter.h"

#include <QFile>
#include <QStringList>
#include <QtEndian>
#include <cstring>
#include <stdexcept>

namespace {

void put16(QByteArray& b, quint16 v)
{
    char d[2];
    qToLittleEndian(v, d);
    b.append(d, 2);
}
void put32(QByteArray& b, quint32 v)
{
    char d[4];
    qToLittleEndian(v, d);
    b.append(d, 4);
}
void putDouble(QByteArray& b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char d[8];
    qToLittleEndian(bits, d);
    b.append(d, 8);
}
void putUtf16(QByteArray& b, const QString& s)
{
    for (QChar c : s) put16(b, c.unicode());
}

// Frames data as type, length, payload. No CONTINUE records are produced, so the payload limit
// also caps the whole shared string table.
void record(QByteArray& out, quint16 type, const QByteArray& data)
{
    if (data.size() > 8224) throw std::runtime_error("BiffWriter: record too large for a fixture");
    put16(out, type);
    put16(out, quint16(data.size()));
    out.append(data);
}

QByteArray bof(quint16 kind)
{
    QByteArray d;
    put16(d, 0x0600); // BIFF8
    put16(d, kind);   // 0x0005 workbook globals, 0x0010 worksheet
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 0x0006);
    return d;
}

constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 NoStream = 0xFFFFFFFF;

// The name must fit the 64-byte field at the start, including its terminator: 31 UTF-16 units at
// most. The length at offset 64 is in bytes and counts the terminator, so "Workbook" gives 18,
// while an unused entry gives 0.
QByteArray dirEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    QByteArray n;
    putUtf16(n, name);
    if (!name.isEmpty()) put16(n, 0);
    std::memcpy(e.data(), n.constData(), size_t(n.size()));
    qToLittleEndian(quint16(n.size()), e.data() + 64);
    e[66] = char(type);
    e[67] = char(1); // black
    qToLittleEndian(NoStream, e.data() + 68);
    qToLittleEndian(NoStream, e.data() + 72);
    qToLittleEndian(child, e.data() + 76);
    qToLittleEndian(start, e.data() + 116);
    qToLittleEndian(size, e.data() + 120);
    return e;
}

} // namespace

int BiffWriter::addSheet(const QString& name)
{
    m_sheets.append(Sheet{name, {}});
    return m_sheets.size() - 1;
}

// The sheet argument must be an index returned by addSheet. Setting the same cell again replaces
// its value, and an empty text still creates a cell.
void BiffWriter::setText(int sheet, int row, int column, const QString& text)
{
    m_sheets[sheet].cells[{row, column}] = text;
}

void BiffWriter::setNumber(int sheet, int row, int column, double value)
{
    m_sheets[sheet].cells[{row, column}] = value;
}

void BiffWriter::setRow(int sheet, int row, const QStringList& texts)
{
    for (int c = 0; c < texts.size(); ++c) setText(sheet, row, c, texts[c]);
}

QByteArray BiffWriter::workbookStream() const
{
    // Shared strings, in first-use order.
    QStringList strings;
    int total = 0;
    for (const Sheet& s : m_sheets)
        for (const QVariant& v : s.cells)
            if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) {
                // Counts every use, while the list holds distinct texts: cells "a", "a", "b" give
                // a total of 3 and 2 strings.
                ++total;
                if (!strings.contains(v.toString())) strings << v.toString();
            }

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    {
        QByteArray d;
        put16(d, 0x04B0);
        record(globals, 0x0042, d);
    } // CODEPAGE: UTF-16
    // BOUNDSHEET records need the sheets' offsets: their size is known in advance.
    int boundsheetBytes = 0;
    // Record header (4), then offset, flags, length and encoding byte (8), then two bytes per
    // UTF-16 unit. A sheet named "Data" takes 20 bytes.
    for (const Sheet& s : m_sheets) boundsheetBytes += 4 + 8 + 2 * int(s.name.size());
    QByteArray sst;
    put32(sst, quint32(total));
    put32(sst, quint32(strings.size()));
    for (const QString& s : strings) {
        put16(sst, quint16(s.size()));
        sst.append(char(1));
        putUtf16(sst, s);
    }
    // The two fours are the SST record header and the empty EOF record.
    const int globalsEnd = globals.size() + boundsheetBytes + 4 + sst.size() + 4;

    QVector<QByteArray> sheetStreams;
    for (const Sheet& s : m_sheets) {
        QByteArray w;
        record(w, 0x0809, bof(0x0010));
        int rows = 0, cols = 0;
        for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it) {
            // The bounds are exclusive: a last cell at row 4, column 2 gives 5 rows and 3 columns.
            rows = qMax(rows, it.key().first + 1);
            cols = qMax(cols, it.key().second + 1);
        }
        {
            QByteArray d;
            put32(d, 0);
            put32(d, quint32(rows));
            put16(d, 0);
            put16(d, quint16(cols));
            put16(d, 0);
            record(w, 0x0200, d);
        }
        for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it) {
            QByteArray d;
            put16(d, quint16(it.key().first));
            put16(d, quint16(it.key().second));
            put16(d, 0);
            if (it.value().typeId() == QMetaType::QString && it.value().toString().isEmpty()) {
                // Excel keeps an empty cell as BLANK; a zero-length shared string is not read back.
                record(w, 0x0201, d); // BLANK
            } else if (it.value().typeId() == QMetaType::QString) {
                // The lookup always succeeds, because the table was collected from these same
                // non-empty text cells.
                put32(d, quint32(strings.indexOf(it.value().toString())));
                record(w, 0x00FD, d); // LABELSST
            } else {
                putDouble(d, it.value().toDouble());
                record(w, 0x0203, d); // NUMBER
            }
        }
        record(w, 0x000A, QByteArray());
        sheetStreams.append(w);
    }

    // Each offset is the position of a sheet's BOF record from the start of the stream, so sheets
    // must be appended in this same order.
    int offset = globalsEnd;
    for (int i = 0; i < m_sheets.size(); ++i) {
        QByteArray d;
        put32(d, quint32(offset));
        d.append(char(0));
        d.append(char(0));
        d.append(char(m_sheets[i].name.size()));
        d.append(char(1));
        putUtf16(d, m_sheets[i].name);
        record(globals, 0x0085, d);
        offset += sheetStreams[i].size();
    }
    record(globals, 0x00FC, sst);
    record(globals, 0x000A, QByteArray());
    Q_ASSERT(globals.size() == globalsEnd);

    QByteArray stream = globals;
    for (const QByteArray& w : sheetStreams) stream.append(w);
    return stream;
}

QByteArray BiffWriter::fileBytes() const
{
    QByteArray stream = workbookStream();
    // Streams below 4096 bytes belong in the mini stream; padding keeps this writer simple.
    if (stream.size() < 4096) stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Taken after the padding to 4096 but before the sector padding: 5000 bytes are recorded as
    // 5000, yet fill 10 sectors (5120 bytes).
    const quint32 streamSize = quint32(stream.size());
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const quint32 streamSectors = quint32(stream.size() / 512);

    // Sectors: FAT sectors first, then the stream, then one directory sector.
    quint32 fatSectors = 1;
    while (fatSectors * 128 < fatSectors + streamSectors + 1) ++fatSectors;
    // The header has room for 109 FAT sector numbers.
    if (fatSectors > 109) throw std::runtime_error("BiffWriter: workbook too large for a fixture");
    const quint32 firstStream = fatSectors;
    const quint32 dirSector = fatSectors + streamSectors;

    QVector<quint32> fat(int(fatSectors * 128), FreeSect);
    for (quint32 i = 0; i < fatSectors; ++i) fat[int(i)] = FatSect;
    // Each entry names the next sector. With one FAT sector and 8 stream sectors, entries 1 to 7
    // point to 2 to 8, and entry 8 ends the chain.
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[int(firstStream + i)] = i + 1 < streamSectors ? firstStream + i + 1 : EndOfChain;
    fat[int(dirSector)] = EndOfChain;

    QByteArray header(512, '\0');
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), sig, 8);
    qToLittleEndian(quint16(0x003E), header.data() + 24);
    qToLittleEndian(quint16(0x0003), header.data() + 26);
    qToLittleEndian(quint16(0xFFFE), header.data() + 28);
    // Sizes are powers of two: 9 means 512-byte sectors, 6 means 64-byte mini sectors.
    qToLittleEndian(quint16(9), header.data() + 30);
    qToLittleEndian(quint16(6), header.data() + 32);
    qToLittleEndian(fatSectors, header.data() + 44);
    qToLittleEndian(dirSector, header.data() + 48);
    qToLittleEndian(quint32(4096), header.data() + 56);
    qToLittleEndian(EndOfChain, header.data() + 60);
    qToLittleEndian(EndOfChain, header.data() + 68);
    // The FAT occupies the first sectors, so slot i simply holds sector number i.
    for (int i = 0; i < 109; ++i)
        qToLittleEndian(i < int(fatSectors) ? quint32(i) : FreeSect, header.data() + 76 + 4 * i);

    QByteArray out = header;
    for (quint32 v : fat) put32(out, v);
    out.append(stream);
    // Child 1 is the index of the Workbook entry, so it must come second. Four 128-byte entries
    // fill the directory sector exactly.
    out.append(dirEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0));
    out.append(dirEntry(QStringLiteral("Workbook"), 2, NoStream, firstStream, streamSize));
    out.append(dirEntry(QString(), 0, NoStream, 0, 0));
    out.append(dirEntry(QString(), 0, NoStream, 0, 0));
    return out;
}

bool BiffWriter::save(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = fileBytes();
    // A short write also reports false; exceptions from fileBytes pass through to the caller.
    return f.write(bytes) == bytes.size();
}
