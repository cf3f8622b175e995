#pragma once
// Reads one member of a zip archive (an .xlsx) for tests: through `unzip -p` when that program is
// installed, else through the archive's central directory and zlib.

#include <QByteArray>
#include <QString>

QByteArray zipEntryWithZlib(const QString& archive, const QString& member);
QByteArray zipEntryWithUnzip(const QString& archive, const QString& member); // empty without unzip
bool unzipInstalled();
QByteArray zipEntry(const QString& archive, const QString& member);
