/*
 * Makes hidden work files that are held under an exclusive lock while in use, and clears away
 * those that nobody holds. create() picks a free name, opens and locks it; write() and sync() then
 * work on that descriptor, and renameTo() puts the finished file in place. The flag m_renamed
 * decides what the destructor does: close the descriptor or delete the file. The cleanup takes the
 * same lock through openLocked(), so a file in use elsewhere is passed over.
 */
#include "platform/ProgramTemporary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"

namespace {

const char* const kSqliteFiles[] = {"-journal", "-wal", "-shm"};

// The word becomes part of the file name, and ownName() lists the same four words. A kind added
// here but not there would be left lying by the cleanup.
QString kindName(ProgramTemporary::Kind kind)
{
    switch (kind) {
    case ProgramTemporary::Backup: return QStringLiteral("backup");
    case ProgramTemporary::Snapshot: return QStringLiteral("snapshot");
    case ProgramTemporary::Restore: return QStringLiteral("restore");
    case ProgramTemporary::File: return QStringLiteral("file");
    }
    return {};
}

// Every name this file makes, and SQLite's files beside them (group 1: the temporary's own name).
const QRegularExpression& ownName()
{
    // For ".lumora-file-12.jpg.Ab3dE9-wal" group 1 is ".lumora-file-12.jpg.Ab3dE9", the temporary
    // that the "-wal" file belongs to.
    static const QRegularExpression re(
        QStringLiteral("^(\\.lumora-(?:backup|snapshot|restore|file)-.+\\.[A-Za-z0-9]{6})(?:-journal|-wal|-shm)?$"));
    return re;
}

QString randomTail()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString t;
    // bounded(62) gives 0 to 61, the 62 characters without the closing null; ownName() expects six
    // of exactly these.
    for (int i = 0; i < 6; ++i) t += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return t;
}

// Returns the locked descriptor, or -1 with errno set. LOCK_NB makes a lock held elsewhere fail at
// once instead of waiting, and O_CLOEXEC keeps a started program from inheriting the descriptor
// and with it the lock.
int openLocked(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close() may change errno, and the callers read the cause of the failed lock from it.
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

void removeWithSqliteFiles(const QString& path)
{
    QFile::remove(path);
    removeSqliteFiles(path);
}

} // namespace

void removeSqliteFiles(const QString& path)
{
    for (const char* s : kSqliteFiles) QFile::remove(path + QLatin1String(s));
}

ProgramTemporary::~ProgramTemporary()
{
    if (m_renamed)
        close();
    else
        remove();
}

bool ProgramTemporary::fail(QString* error)
{
    // Reads errno, so it must be called before any other call can overwrite it.
    if (error) *error = fileErrorCause(errno);
    return false;
}

void ProgramTemporary::close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool ProgramTemporary::create(const QString& folder, Kind kind, const QString& stem, QString* error)
{
    remove();
    // Cleared after remove(), which reads the flag to decide whether the previous file is to be
    // deleted.
    m_renamed = false;
    m_size = 0;
    const QString base = QDir(folder).absolutePath() + QStringLiteral("/.lumora-") + kindName(kind) + QLatin1Char('-') +
                         stem + QLatin1Char('.');
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = base + randomTail();
        m_fd = openLocked(path, O_RDWR | O_CREAT | O_EXCL);
        if (m_fd < 0) {
            // A name already taken is worth another random tail; any other error ends the search.
            if (errno != EEXIST) return fail(error);
            continue;
        }
        // A cleanup may have taken the new file for a leftover before it was locked.
        struct stat held {
        }, named{};
        // fstat() describes the file held, stat() the one now under the name. Inode numbers are
        // unique only within a file system, so the device is compared too; on a mismatch the next
        // attempt draws a new name.
        if (::fstat(m_fd, &held) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
            m_path = path;
            return true;
        }
        close();
    }
    return fail(error);
}

bool ProgramTemporary::write(const char* data, qint64 size, QString* error)
{
    // write(2) may take part of the data: of 10000 bytes it may accept 4096, and the next round
    // sends the other 5904.
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(error);
        }
        if (n == 0) {
            // A return of 0 sets no errno, so one is supplied for fail() to tell.
            errno = ENOSPC;
            return fail(error);
        }
        data += n;
        size -= n;
        m_size += n;
    }
    return true;
}

bool ProgramTemporary::sync(QString* error)
{
    if (::fsync(m_fd) != 0) return fail(error);
    return true;
}

bool ProgramTemporary::renameTo(const QString& target, QString* error)
{
    if (!renameDurably(m_path, target, error)) return false;
    // Set only after success: when the rename fails, the destructor still deletes the temporary.
    m_renamed = true;
    return true;
}

// A lock belongs to the opened file, not to its name, so after a rename over path() the old
// descriptor guards a file that is no longer there. The new descriptor is read-only, which is
// enough for flock(2) but not for write().
bool ProgramTemporary::relock()
{
    close();
    m_fd = openLocked(m_path, O_RDONLY);
    return m_fd >= 0;
}

void ProgramTemporary::remove()
{
    close();
    if (!m_path.isEmpty() && !m_renamed) removeWithSqliteFiles(m_path);
    m_path.clear();
}

int removeLeftoverTemporaries(const QString& folder)
{
    const QDir dir(folder);
    int removed = 0;
    // Only the names made here are read, unsorted: the pictures folder holds every picture.
    for (const QString& name :
         dir.entryList({QStringLiteral(".lumora-*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        const QRegularExpressionMatch m = ownName().match(name);
        if (!m.hasMatch()) continue;
        const QString own = dir.filePath(m.captured(1));
        // A name longer than group 1 carries one of SQLite's endings.
        if (name.size() != m.capturedLength(1)) {
            // SQLite's file beside a temporary: a leftover when the temporary is gone.
            if (!QFileInfo::exists(own)) QFile::remove(dir.filePath(name));
            continue;
        }
        // Held by a running process: its lock cannot be taken.
        const int fd = openLocked(own, O_RDONLY);
        if (fd < 0) continue;
        // Deleted before the lock is released, so a create() that gets the lock afterwards finds
        // the name gone and draws another.
        removeWithSqliteFiles(own);
        ::close(fd);
        ++removed;
    }
    return removed;
}

int removeEarlierVersionTemporaries(const QString& folder, const QString& archive)
{
    QRegularExpression shape;
    if (archive.isEmpty()) {
        // The data folder's snapshots and restores, the pictures folder's pictures and a change's new
        // pictures ("<number>.jpg.saving<n>") while they were written.
        shape.setPattern(QStringLiteral("^\\.(?:(?:snapshot|restore)-[A-Za-z0-9]{6}(?:-journal|-wal|-shm)?|"
                                        "-?[0-9]+\\.jpg(?:\\.saving[0-9]*)?\\.[A-Za-z0-9]{6})$"));
    } else {
        // The archive `<stem>.tbf` and its volumes `<stem>.002`, `<stem>.003`, ...
        const QString stem = QRegularExpression::escape(QFileInfo(archive).completeBaseName());
        // The stem is escaped so that its dots match only dots: for "books.2024.tbf" the shape
        // fits ".books.2024.002.aB3dE9".
        shape.setPattern(QStringLiteral("^\\.%1\\.(?:tbf|[0-9]{3})\\.[A-Za-z0-9]{6}$").arg(stem));
    }
    const QDir dir(folder);
    int removed = 0;
    for (const QString& name :
         dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
        if (shape.match(name).hasMatch() && QFile::remove(dir.filePath(name))) ++removed;
    return removed;
}
