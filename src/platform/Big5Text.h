#pragma once
// Texts at the edges that speak Big5 (the wire of the online sales import): a text made into its
// Big5 bytes only when every character has a Big5 form (and none is a zero, which ends a text there),
// and Big5 bytes read back only when they are valid Big5.

#include <QByteArray>
#include <QString>
#include <optional>

std::optional<QByteArray> toBig5(const QString& text);
std::optional<QString> fromBig5(const QByteArray& bytes);
