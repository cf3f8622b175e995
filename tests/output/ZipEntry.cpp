/*
 * Pulls the bytes of one named member out of a zip archive. zipEntry chooses the way at each call:
 * the unzip program when it is found, else a reader that looks the name up in the central
 * directory and inflates the data itself. Failure is reported as an empty array, so a caller can't
 * tell it from a member with no content.
 */
#include "ZipEntry.h"
#include "TestFiles.h"

#include <QProcess>
#include <QStandardPaths>

#include <zlib.h>

namespace {

// Puts the bytes together by hand, least significant first, so the host's byte order and alignment
// don't matter. A read past either end gives 0, which matches no signature and so ends the
// directory walk.
quint32 le32(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size()) return 0;
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size()) return 0;
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// Zip members hold bare deflate data, without zlib's header and trailer; the negative window bits
// say so. The output gets its full size up front, so the single Z_FINISH call must reach the end
// of the stream, and data that inflates to more than size gives an empty array.
QByteArray inflateRaw(const QByteArray& data, quint32 size)
{
    QByteArray out(qsizetype(size), '\0');
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return QByteArray();
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace

QByteArray zipEntryWithZlib(const QString& archive, const QString& member)
{
    const QByteArray zip = readFileBytes(archive);
    // End of central directory: signature 06054b50, the last one in the file.
    const qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0) return QByteArray();
    const quint16 entries = le16(zip, eocd + 10);
    qsizetype at = le32(zip, eocd + 16);
    for (int i = 0; i < entries && le32(zip, at) == 0x02014b50; ++i) {
        const quint16 method = le16(zip, at + 10);
        const quint32 packed = le32(zip, at + 20);
        const quint32 size = le32(zip, at + 24);
        const quint16 nameLen = le16(zip, at + 28);
        const quint16 extraLen = le16(zip, at + 30);
        const quint16 commentLen = le16(zip, at + 32);
        const quint32 local = le32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        if (name == member) {
            // The name and extra lengths are read again from the local header, as they may differ
            // from those in the central directory; 30 is that header's fixed size.
            const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
            const QByteArray bytes = zip.mid(data, packed);
            if (method == 0) return bytes;
            if (method == 8) return inflateRaw(bytes, size);
            return QByteArray();
        }
        // Directory records vary in length: a fixed part of 46 bytes, then name, extra field and
        // comment.
        at += 46 + nameLen + extraLen + commentLen;
    }
    return QByteArray();
}

bool unzipInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(); }

QByteArray zipEntryWithUnzip(const QString& archive, const QString& member)
{
    if (!unzipInstalled()) return QByteArray();
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QByteArray();
    return p.readAllStandardOutput();
}

QByteArray zipEntry(const QString& archive, const QString& member)
{
    return unzipInstalled() ? zipEntryWithUnzip(archive, member) : zipEntryWithZlib(archive, member);
}
