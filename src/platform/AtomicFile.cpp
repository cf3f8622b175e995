#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}

QString failureText(const QString& path, const QString& reason)
{
    QString t = QStringLiteral("無法寫入檔案 %1: %2").arg(QDir::toNativeSeparators(path), reason);
    if (QFileInfo(path).isFile()) t += QStringLiteral(" (原有檔案保持不變)");
    return t;
}

} // namespace

bool syncToDisk(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool renameDurably(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        setError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    syncToDisk(QFileInfo(to).absolutePath());
    return true;
}

bool replaceFileAtomically(const QString& path, const std::function<bool(const QString&, QString*)>& write,
                           QString* error)
{
    const QFileInfo target(path);
    if (path.isEmpty()) {
        setError(error, QStringLiteral("沒有檔案名稱"));
        return false;
    }
    if (target.isDir()) {
        setError(error, failureText(path, QStringLiteral("同名的資料夾已存在")));
        return false;
    }
    const QDir folder = target.absoluteDir();
    if (!folder.exists()) {
        setError(error, failureText(path, QStringLiteral("資料夾不存在")));
        return false;
    }

    QString tempPath;
    {
        QTemporaryFile temp(folder.filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
        temp.setAutoRemove(false);
        if (!temp.open()) {
            setError(error, failureText(path, temp.errorString()));
            return false;
        }
        tempPath = temp.fileName();
        temp.close();
    }

    QString reason;
    bool ok = write(tempPath, &reason);
    if (ok && !syncToDisk(tempPath)) {
        ok = false;
        reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (ok) {
        // Keep the permissions of the file being replaced.
        if (target.exists())
            QFile::setPermissions(tempPath, QFile::permissions(path));
        else
            QFile::setPermissions(tempPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0) {
            ok = false;
            reason = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    if (!ok) {
        QFile::remove(tempPath);
        if (reason.isEmpty()) reason = QStringLiteral("寫入失敗");
        setError(error, failureText(path, reason));
        return false;
    }
    // Make the rename itself durable.
    syncToDisk(folder.absolutePath());
    if (error) error->clear();
    return true;
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    return replaceFileAtomically(
        path,
        [&data](const QString& tempPath, QString* why) {
            QFile f(tempPath);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                *why = f.errorString();
                return false;
            }
            if (f.write(data) != data.size() || !f.flush()) {
                *why = f.errorString();
                return false;
            }
            f.close();
            if (f.error() != QFileDevice::NoError) {
                *why = f.errorString();
                return false;
            }
            return true;
        },
        error);
}
