#include "store/FileLife.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>

#include <sqlite3.h>

namespace {

constexpr int headBytes = 100; // a database file's header
constexpr int logHeadBytes = 32; // a write-ahead log's header: magic, sizes, checkpoint count, salts, checksum

// What a read of a file's first bytes found: the bytes, no such file, or no answer (a share away).
enum class Found { Bytes, Missing, Failed };

// The first `n` bytes of the connection's own file or log (`op`: SQLITE_FCNTL_FILE_POINTER or
// SQLITE_FCNTL_JOURNAL_POINTER), read through the connection's handle, never through the path; Missing
// when the connection has no such file open. A file shorter than `n` reads as empty: a log is empty or
// holds at least its header, the books hold at least theirs.
Found readOwn(sqlite3* h, int op, int n, QByteArray* out)
{
    out->clear();
    sqlite3_file* f = nullptr;
    if (!h || sqlite3_file_control(h, "main", op, &f) != SQLITE_OK || !f || !f->pMethods) return Found::Missing;
    out->resize(n);
    const int rc = f->pMethods->xRead(f, out->data(), n, 0);
    if (rc == SQLITE_IOERR_SHORT_READ) out->clear();
    return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ ? Found::Bytes : Found::Failed;
}

// The first `n` bytes of the file at `path`, read afresh (shorter: empty, as readOwn reads it). Only for a
// log, or a file whose descriptor died with its share: closing a descriptor of the books' own file would
// drop this process's locks on it.
Found readPath(const QString& path, int n, QByteArray* out)
{
    out->clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Found::Missing : Found::Failed;
    out->resize(n);
    const ssize_t got = ::pread(fd, out->data(), size_t(n), 0);
    ::close(fd);
    if (got < 0) return Found::Failed;
    if (got < n) out->clear();
    return Found::Bytes;
}

QString logOf(const QString& path) { return path + QStringLiteral("-wal"); }

} // namespace

qint64 dbNewCommitMark()
{
    qint64 m = 0;
    while (m == 0) m = qint64(QRandomGenerator::system()->generate64() >> 1);
    return m;
}

void dbFileLife::opened(const QString& path, sqlite3* h, qint64 mark)
{
    state = State::Open;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        device_ = quint64(st.st_dev);
        node_ = quint64(st.st_ino);
    }
    committed(h, mark);
}

void dbFileLife::committed(sqlite3* h, qint64 mark)
{
    if (mark != 0) mark_ = mark;
    maybeMarks_.clear();
    const Found head = readOwn(h, SQLITE_FCNTL_FILE_POINTER, headBytes, &head_);
    const Found log = readOwn(h, SQLITE_FCNTL_JOURNAL_POINTER, logHeadBytes, &logHead_);
    logSeen_ = log != Found::Missing;
    headUncertain_ = head != Found::Bytes;
    logUncertain_ = log == Found::Failed;
}

void dbFileLife::commitUnknown(qint64 markSent)
{
    maybeMarks_.push_back(markSent);
    // Its frames may have started the log over (new salts) and a checkpoint run inside it may have
    // written the file.
    headUncertain_ = logUncertain_ = true;
}

dbFileAtPath dbFileLife::atPath(const QString& path, sqlite3* h) const
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return dbFileAtPath::Gone;
    if (quint64(st.st_dev) != device_) return dbFileAtPath::Remounted;
    if (quint64(st.st_ino) != node_) return dbFileAtPath::Replaced;
    // The same inode number may name another file (a share that numbers files by their path): the log
    // beside it must be this connection's own, header for header. A log that does not answer is a share
    // away, not another file.
    switch (compareLogs(path, h)) {
    case Logs::Same: return dbFileAtPath::Ours;
    case Logs::Differ: return dbFileAtPath::Replaced;
    case Logs::NoAnswer: return dbFileAtPath::Gone;
    case Logs::OwnDead: break;
    }
    return dbFileAtPath::Remounted;
}

dbFileLife::Logs dbFileLife::compareLogs(const QString& path, sqlite3* h) const
{
    // The connection's own log read now (a checkpoint run by any statement may have emptied or restarted
    // it), first, then the path's: a share that caches by inode number then shows the path's file as it is.
    QByteArray own, there;
    const Found ownLog = readOwn(h, SQLITE_FCNTL_JOURNAL_POINTER, logHeadBytes, &own);
    const Found pathLog = readPath(logOf(path), logHeadBytes, &there);
    if (pathLog == Found::Failed) return Logs::NoAnswer;
    // A log this connection has open, which the share no longer lists (removed on the server: the share
    // may then not even read it through its open descriptor), is not the log at the path.
    if (ownLog == Found::Failed) return pathLog == Found::Missing ? Logs::Differ : Logs::OwnDead;
    return ownLog == pathLog && own == there ? Logs::Same : Logs::Differ;
}

bool dbFileLife::mayBeOurs(const QString& path) const
{
    if (!headUncertain_) {
        // The books' own descriptor died with the share: reading the file afresh drops no lock of theirs.
        QByteArray head;
        if (readPath(path, headBytes, &head) != Found::Bytes || head != head_) return false;
    }
    if (logUncertain_) return true;
    QByteArray log;
    const Found there = readPath(logOf(path), logHeadBytes, &log);
    return there != Found::Failed && (there == Found::Bytes) == logSeen_ && log == logHead_;
}

bool dbFileLife::holdsLastCommit(qint64 mark) const
{
    return mark == mark_ || std::find(maybeMarks_.begin(), maybeMarks_.end(), mark) != maybeMarks_.end();
}
