#include "platform/PictureFile.h"

#include <QImageReader>

#include <algorithm>

namespace {

// What a picture decodes to at its own depth (rows of whole 32-bit words); -1 when its header does
// not say.
qint64 decodedBytes(QImageReader& reader, QSize* size)
{
    *size = reader.size();
    if (!size->isValid()) return -1;
    // A header the reader could not take leaves no format worth asking about.
    const QImage::Format format = reader.imageFormat();
    if (format <= QImage::Format_Invalid || format >= QImage::NImageFormats) return -1;
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (depth <= 0) return -1;
    return (qint64(size->width()) * depth + 31) / 32 * 4 * size->height();
}

constexpr qint64 limitBytes = qint64(PictureFile::limitMb) << 20;

} // namespace

QImage PictureFile::read(const QString& path, const char* format, QSize* tooLarge)
{
    QImageReader::setAllocationLimit(limitMb);
    QImageReader reader(path, format ? QByteArray(format) : QByteArray());
    reader.setDecideFormatFromContent(format == nullptr);
    QSize size;
    const qint64 bytes = decodedBytes(reader, &size);
    if (bytes < 0) return reader.read(); // Qt's own limit guards the read
    if (bytes > limitBytes) {
        if (tooLarge) *tooLarge = size;
        return QImage();
    }
    // Qt's reader counts four bytes a pixel whatever the depth: a picture within the limit at its
    // own depth is read under a limit that lets it through, then the limit is the program's again.
    const qint64 asQtCounts = qint64(size.width()) * size.height() * 4;
    QImageReader::setAllocationLimit(int(std::max<qint64>(limitMb, (asQtCounts >> 20) + 1)));
    const QImage picture = reader.read();
    QImageReader::setAllocationLimit(limitMb);
    return picture;
}

QString PictureFile::jpegFault(const QString& path)
{
    QImageReader reader(path, QByteArrayLiteral("jpg"));
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead()) return QStringLiteral("不是 JPEG 圖片");
    QSize size;
    const qint64 bytes = decodedBytes(reader, &size);
    if (bytes < 0) return QStringLiteral("JPEG 圖片的檔頭無法讀取");
    if (bytes > limitBytes) return tooLargeText(size);
    return {};
}

QString PictureFile::tooLargeText(const QSize& size)
{
    return QStringLiteral("%1 x %2 像素, 需要的記憶體超過上限 %3 MB.").arg(size.width()).arg(size.height()).arg(limitMb);
}
