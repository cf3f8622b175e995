#include "platform/Big5Text.h"

#include <QStringDecoder>
#include <QStringEncoder>

std::optional<QByteArray> toBig5(const QString& text)
{
    if (text.contains(QChar(0))) return std::nullopt;
    QStringEncoder encoder("Big5", QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) return std::nullopt;
    const QByteArray bytes = encoder(text);
    if (encoder.hasError()) return std::nullopt;
    // A converter may put a substitute in place of a character it cannot carry without saying so:
    // the bytes must read back as the same text.
    const std::optional<QString> back = fromBig5(bytes);
    if (!back || *back != text) return std::nullopt;
    return bytes;
}

std::optional<QString> fromBig5(const QByteArray& bytes)
{
    QStringDecoder decoder("Big5", QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) return std::nullopt;
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}
