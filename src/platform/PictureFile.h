#pragma once
// Picture files within the program's memory limit: the one rule of a voucher's picture, whether it is
// attached from a file, shown with its voucher or restored from a backup. No widgets.
//
// A picture may take at most `limitMb` decoded at its own depth (an A4 page scanned at 600 dpi in
// colour takes some 139; 10000 x 15000 pixels take 572 in colour, 143 in grey, 18 in black and white);
// a grey or black-and-white page stays one byte or one bit a pixel.

#include <QImage>
#include <QSize>
#include <QString>

namespace PictureFile {

inline constexpr int limitMb = 512;

// Reads a picture file (by its content when no format is given); null when it cannot be read or
// needs more than limitMb decoded, *tooLarge then set to its size in pixels.
QImage read(const QString& path, const char* format = nullptr, QSize* tooLarge = nullptr);

// A voucher's stored picture checked as `read` takes it, from its header, without decoding it: empty
// when it is a JPEG within the limit, else why not, in the user's words.
QString jpegFault(const QString& path);

// The words of a picture beyond the limit: "<w> x <h> 像素, 需要的記憶體超過上限 512 MB."
QString tooLargeText(const QSize& size);

// The bytes every JPEG file starts with.
inline constexpr char jpegStart[] = "\xFF\xD8\xFF";

} // namespace PictureFile
