/*
 * Puts new content on disk under a given name, one whole file at a time. writeFileAtomically wraps
 * a byte array in a callback for replaceFileAtomically, which runs the steps in a fixed order:
 * temporary, content, sync, permissions, rename. Causes travel back as text through the error
 * pointer, which may be null; failureText adds the path to them. renameDurably and takePermissions
 * stand apart from that sequence, for callers that place files themselves.
 */
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ProgramTemporary.h"

namespace {

void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}

QString failureText(const QString& path, const QString& reason)
{
    // Both values go in with one arg() call, so a "%2" inside a path is not taken for the place of
    // the reason.
    QString t = QStringLiteral("無法寫入檔案 %1: %2").arg(QDir::toNativeSeparators(path), reason);
    if (QFileInfo(path).isFile()) t += QStringLiteral(" (原有檔案保持不變)");
    return t;
}

} // namespace

QString fileErrorCause(int errnum)
{
    switch (errnum) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁碟或資料夾已滿");
    case EACCES:
    case EPERM: return QStringLiteral("沒有權限");
    case EROFS: return QStringLiteral("磁碟唯讀");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("資料夾或檔案不存在");
    case EISDIR: return QStringLiteral("同名的資料夾已存在");
    case EEXIST: return QStringLiteral("檔案已存在");
    case EIO: return QStringLiteral("磁碟讀寫錯誤");
    case EFBIG: return QStringLiteral("檔案太大");
    case ENAMETOOLONG: return QStringLiteral("檔案名稱太長");
    case EMFILE:
    case ENFILE: return QStringLiteral("開啟的檔案太多");
    case ENOMEM: return QStringLiteral("記憶體不足");
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: return QStringLiteral("檔案正被使用");
    case EXDEV: return QStringLiteral("不在同一磁碟");
    case ENOTCONN:
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN: return QStringLiteral("磁碟已移除或無法連線");
    // Zero means that no system error was recorded, so the text claims no cause; unlisted codes
    // get the general text below.
    case 0: return QStringLiteral("原因不明");
    default: return QStringLiteral("系統無法完成這個檔案操作");
    }
}

bool syncToDisk(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Reading is the only mode in which a folder opens, and fsync accepts such a descriptor, so
    // one call serves both files and folders.
    const int fd = ::open(native.constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool renameDurably(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        setError(error, fileErrorCause(errno));
        return false;
    }
    // The new name is an entry of the folder, so it is the folder that gets synced. The rename
    // already stands here, and the sync's result does not change the answer.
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

    // The program's own temporary, locked while it is written: what a killed write leaves is known as
    // a leftover and removed (removeLeftoverTemporaries).
    ProgramTemporary temp;
    QString reason;
    // Created beside the target, so the later rename stays within one file system; rename cannot
    // cross to another (EXDEV).
    if (!temp.create(folder.absolutePath(), ProgramTemporary::File, target.fileName(), &reason)) {
        setError(error, failureText(path, reason));
        return false;
    }
    const QString tempPath = temp.path();
    // Synced before the rename: otherwise a power cut could leave the target's name on content
    // that never reached the disk.
    bool ok = write(tempPath, &reason) && temp.sync(&reason);
    if (ok) {
        // Keep the permissions of the file being replaced.
        if (target.exists())
            QFile::setPermissions(tempPath, QFile::permissions(path));
        else
            QFile::setPermissions(tempPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // Comes after the permissions are set, so the target's name never shows the temporary's
        // own.
        ok = temp.renameTo(path, &reason);
    }
    if (!ok) {
        temp.remove();
        // The callback may return false without giving a reason.
        if (reason.isEmpty()) reason = QStringLiteral("寫入失敗");
        setError(error, failureText(path, reason));
        return false;
    }
    if (error) error->clear();
    return true;
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         const std::function<void()>& written)
{
    // The lambda may capture by reference because replaceFileAtomically calls it before returning.
    return replaceFileAtomically(
        path,
        [&data, &written](const QString& tempPath, QString* why) {
            QFile f(tempPath);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                *why = fileErrorCause(errno);
                return false;
            }
            // A short write counts as a failure, and the flush brings out errors that QFile's
            // buffer would hold back, such as a full disk.
            if (f.write(data) != data.size() || !f.flush()) {
                *why = fileErrorCause(errno);
                return false;
            }
            f.close();
            if (f.error() != QFileDevice::NoError) {
                *why = fileErrorCause(errno);
                return false;
            }
            // The file is closed but not yet synced or renamed, so the target still has its old
            // content here.
            if (written) written();
            return true;
        },
        error);
}

void takePermissions(const QString& path, const QString& like)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat st {};
    // The mask keeps the permission bits and drops the file type: 0100640 becomes 0640. An owner
    // of -1 in the chown below leaves the owner as it is.
    if (::stat(QFile::encodeName(like).constData(), &st) == 0) {
        ::chmod(target.constData(), st.st_mode & 07777);
        if (st.st_gid != ::getegid() && ::chown(target.constData(), uid_t(-1), st.st_gid) != 0) {
            // Not a member of that file's group: the file keeps the user's.
        }
        return;
    }
    // umask can be read only by setting it, hence the second call that puts it back. A mask of 022
    // gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(target.constData(), 0666 & ~mask);
}
