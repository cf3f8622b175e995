#pragma once
// File helpers for tests that check what was written and what was kept.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

QByteArray readFileBytes(const QString& path);
bool writeFileBytes(const QString& path, const QByteArray& bytes);
// Every file in a folder, hidden ones included (to find stray temporary files).
QStringList filesIn(const QString& folder);
// Runs `body` while the process may not write files larger than `bytes`: the write that passes the
// limit fails with "File too large", for root as for anybody, so a failing save can be tested
// without a read-only folder.
void withFileSizeLimit(quint64 bytes, const std::function<void()>& body);
