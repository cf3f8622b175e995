#pragma once
// Stored fonts: each printed element of a cheque or receipt layout keeps its font as 60 bytes of the
// Windows logical-font record (five little-endian 32-bit numbers: height, width, escapement,
// orientation, weight; eight bytes: italic, underline, strike-out, character set, output precision,
// clip precision, quality, pitch and family; a 32-byte zero-terminated Big5 face name) and its colour
// as a 32-bit value (0x00BBGGRR, or 0x80000000 plus a system colour index).
//
// A font keeps its stored family (細明體 stays 細明體; mapFontFamily is applied only when drawing), and
// a save writes only what the font changed into the bytes it was read from, so bytes Qt has no use
// for (character set, precision, quality, pitch) and the sign of the height survive unchanged.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

#include "store/Reference.h"
#include "store/Types.h"

namespace lumora::cheques {

inline constexpr int storedFontSize = 60;
inline constexpr qint32 windowTextColor = qint32(0x80000008u);
inline constexpr quint8 big5Charset = 136;
inline constexpr quint8 defaultCharset = 1;

struct LogFont {
    qint32 height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
    quint8 italic = 0, underline = 0, strikeOut = 0, charSet = defaultCharset;
    quint8 outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    QString faceName;
};

// The 60 bytes of a font; nothing when the face name does not fit 31 Big5 bytes.
std::optional<QByteArray> logFontBytes(const LogFont& f);
// The font in 60 bytes; nothing when the field is not 60 bytes or the face name has no zero.
std::optional<LogFont> readLogFont(const QByteArray& bytes);

// A design font: face, character height in pixels (stored negative), underline, character set.
QByteArray designFontBytes(const QString& face, int pixelHeight, bool underline = false,
                           quint8 charSet = defaultCharset);

// The font of stored bytes (the stored family, pixel size, weight, italic, underline, strike-out);
// fallback when the bytes do not read.
QFont fontFromBytes(const QByteArray& bytes, const QFont& fallback);
// The bytes of font, written over `previous` (the bytes it was read from, or the design bytes): only
// what differs changes. Nothing when the face name does not fit 31 Big5 bytes.
std::optional<QByteArray> bytesFromFont(const QFont& font, const QByteArray& previous);

// Colours: a system colour reads as the window-text colour on screen and black on paper.
QColor screenColor(qint32 stored);
QColor paperColor(qint32 stored);
// A colour chosen by the user; the stored value stays when the colour is the one it shows.
qint32 storedColor(const QColor& chosen, qint32 previous);

// The bytes as the record's array and back.
QByteArray toBytes(const dbArray<int1>& a);
dbArray<int1> toArray(const QByteArray& b);

} // namespace lumora::cheques
