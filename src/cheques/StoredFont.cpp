/*
 * Converts fonts and colours between Qt's types and the stored layout values. Reading goes from
 * the 60 bytes through LogFont to a QFont; saving lays the QFont's properties over the LogFont of
 * the earlier bytes and packs it again. Failures come back as an empty optional, an empty array or
 * the given fallback. Colours are separate 32-bit values, resolved for screen or paper.
 */
#include "cheques/StoredFont.h"

#include <QGuiApplication>
#include <QPalette>
#include <QtEndian>

#include "platform/Big5Text.h"

namespace lumora::cheques {

std::optional<QByteArray> logFontBytes(const LogFont& f)
{
    const auto face = toBig5(f.faceName);
    // At most 31 bytes leave a closing zero in the 32-byte name field, which starts at 28, after
    // five numbers (20 bytes) and eight flags.
    if (!face || face->size() > 31) return std::nullopt;
    QByteArray b(storedFontSize, '\0');
    char* p = b.data();
    const qint32 numbers[] = {f.height, f.width, f.escapement, f.orientation, f.weight};
    for (int i = 0; i < 5; ++i) qToLittleEndian<qint32>(numbers[i], p + 4 * i);
    const quint8 flags[] = {f.italic,       f.underline,     f.strikeOut, f.charSet,
                            f.outPrecision, f.clipPrecision, f.quality,   f.pitchAndFamily};
    for (int i = 0; i < 8; ++i) p[20 + i] = char(flags[i]);
    std::copy(face->begin(), face->end(), p + 28);
    return b;
}

std::optional<LogFont> readLogFont(const QByteArray& bytes)
{
    if (bytes.size() != storedFontSize) return std::nullopt;
    const QByteArray faceBytes = bytes.mid(28, 32);
    const int zero = faceBytes.indexOf('\0');
    if (zero < 0) return std::nullopt;
    const auto face = fromBig5(faceBytes.left(zero));
    if (!face) return std::nullopt;
    LogFont f;
    const char* p = bytes.constData();
    f.height = qFromLittleEndian<qint32>(p);
    f.width = qFromLittleEndian<qint32>(p + 4);
    f.escapement = qFromLittleEndian<qint32>(p + 8);
    f.orientation = qFromLittleEndian<qint32>(p + 12);
    f.weight = qFromLittleEndian<qint32>(p + 16);
    quint8* flags[] = {&f.italic,       &f.underline,     &f.strikeOut, &f.charSet,
                       &f.outPrecision, &f.clipPrecision, &f.quality,   &f.pitchAndFamily};
    for (int i = 0; i < 8; ++i) *flags[i] = quint8(p[20 + i]);
    f.faceName = *face;
    return f;
}

QByteArray designFontBytes(const QString& face, int pixelHeight, bool underline, quint8 charSet)
{
    LogFont f;
    f.height = -pixelHeight;
    f.underline = underline ? 1 : 0;
    f.charSet = charSet;
    f.faceName = face;
    // A face that cannot be stored gives an empty array, which readLogFont refuses by its size, so
    // fontFromBytes then returns its fallback.
    return logFontBytes(f).value_or(QByteArray());
}

QFont fontFromBytes(const QByteArray& bytes, const QFont& fallback)
{
    const auto f = readLogFont(bytes);
    if (!f || f->faceName.isEmpty()) return fallback;
    QFont font(f->faceName);
    // The sign of the height is dropped, and a height of 0 reads as 16 pixels.
    font.setPixelSize(qMax(1, qAbs(f->height) ? qAbs(f->height) : 16));
    font.setWeight(f->weight >= 1 && f->weight <= 1000 ? QFont::Weight(f->weight) : QFont::Normal);
    font.setItalic(f->italic);
    font.setUnderline(f->underline);
    font.setStrikeOut(f->strikeOut);
    return font;
}

std::optional<QByteArray> bytesFromFont(const QFont& font, const QByteArray& previous)
{
    LogFont f = readLogFont(previous).value_or(LogFont{});
    const QFont before = fontFromBytes(previous, QFont());
    // A font sized in points has a pixelSize of -1; 12 points become 16 pixels at 96 per inch.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0);
    // A stored 19 stays positive while the font has 19 pixels, but a change to 21 stores -21.
    if (pixels != qAbs(f.height)) f.height = -pixels;
    // Comparing with the font as read keeps a stored weight outside 1 to 1000, such as 0, which
    // shows as normal.
    if (font.weight() != before.weight() || readLogFont(previous) == std::nullopt) f.weight = font.weight();
    f.italic = font.italic() ? 1 : 0;
    f.underline = font.underline() ? 1 : 0;
    f.strikeOut = font.strikeOut() ? 1 : 0;
    f.faceName = font.family();
    return logFontBytes(f);
}

QColor screenColor(qint32 stored)
{
    if (quint32(stored) & 0x80000000u) return QGuiApplication::palette().color(QPalette::WindowText);
    const quint32 v = quint32(stored);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

QColor paperColor(qint32 stored) { return quint32(stored) & 0x80000000u ? QColor(Qt::black) : screenColor(stored); }

qint32 storedColor(const QColor& chosen, qint32 previous)
{
    // Keeps a system colour index when the chosen colour is the one it shows; another choice
    // becomes a plain value with red in the lowest byte, so 255, 128, 0 gives 0x000080FF.
    if (chosen.rgb() == screenColor(previous).rgb()) return previous;
    return qint32(quint32(chosen.red()) | quint32(chosen.green()) << 8 | quint32(chosen.blue()) << 16);
}

// The bytes are copied, so the result may outlive the array.
QByteArray toBytes(const dbArray<int1>& a)
{
    return QByteArray(reinterpret_cast<const char*>(a.get()), qsizetype(a.size()));
}

dbArray<int1> toArray(const QByteArray& b)
{
    return dbArray<int1>(reinterpret_cast<const int1*>(b.constData()), size_t(b.size()));
}

} // namespace lumora::cheques
