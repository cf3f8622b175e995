#pragma once
// An archive read back by the independent Python reader (tbf.py): title, total, count, entries (name,
// date, size, sha256, pieces per run), volumes. Empty when it could not read the archive.

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtDebug>

inline QJsonObject pythonRead(const QString& archive)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(LUMORA_SOURCE_DIR "/tests/backup/tbf.py"), QStringLiteral("read"), archive});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QString sha256(const QByteArray& b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}
