#include "platform/BooksMark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/ProgramTemporary.h"

namespace lumora {

namespace {

constexpr qint64 markLimit = 64 * 1024; // a mark is a few lines; anything longer is not one
const QString sinceFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// The first `markLimit` bytes of a file; `missing` says whether it failed to open for want of the file
// (ENOENT), as a file still listed by a share whose listing lags behind its server does.
QByteArray readSmall(const QString& path, bool* missing = nullptr)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (missing) *missing = fd < 0 && errno == ENOENT;
    if (fd < 0) return {};
    QByteArray text(markLimit, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < markLimit) {
        const ssize_t n = ::read(fd, text.data() + got, size_t(markLimit - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    text.truncate(got);
    return text;
}

// A mark as a start writes it: every line of BooksHolder::text().
bool wholeMark(const QByteArray& text) { return !text.isEmpty() && BooksHolder::parse(text).text() == text; }

// The mark at `path`, read again for a moment while it does not read whole: a start on a file system
// without links creates it before writing it. Whatever it holds then (garbage stays garbage); `missing`:
// its name still listed, the file itself did not open at the last read (removed).
QByteArray readWhole(const QString& path, bool* missing = nullptr)
{
    constexpr int tries = 20, pauseMs = 25; // half a second in all
    QByteArray text = readSmall(path, missing);
    for (int i = 1; i < tries && !wholeMark(text) && QFileInfo::exists(path); ++i) {
        QThread::msleep(pauseMs);
        text = readSmall(path, missing);
    }
    return text;
}

QString bootId()
{
    return QString::fromLatin1(readSmall(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
}

// When the process started, in clock ticks after the boot (0 when it is not running: gone, or killed and
// not yet reaped by its parent, its files already closed).
qint64 processStartOf(qint64 pid)
{
    const QByteArray stat = readSmall(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype name = stat.lastIndexOf(')'); // the command's name may hold spaces and parentheses
    if (name < 0) return 0;
    const QList<QByteArray> fields = stat.mid(name + 2).split(' ');
    if (fields.size() <= 19 || fields.at(0) == "Z" || fields.at(0) == "X") return 0; // the 3rd field: its state
    return fields.at(19).toLongLong(); // the 22nd field of the line
}

// Whether the process the mark names still runs on this computer.
bool stillRunning(const BooksHolder& h)
{
    if (h.pid <= 0) return false;
    const QString boot = bootId();
    if (!h.boot.isEmpty() && !boot.isEmpty() && h.boot != boot) return false;
    if (::kill(pid_t(h.pid), 0) != 0 && errno != EPERM) return false;
    const qint64 start = processStartOf(h.pid);
    return start != 0 && (h.processStart == 0 || start == h.processStart);
}

// The modification time of a file, in milliseconds since the epoch; -1 when it cannot be read.
qint64 modifiedMs(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

bool linkUnsupported(int e) { return e == EPERM || e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS || e == EMLINK || e == EXDEV; }

} // namespace

QByteArray BooksHolder::text() const
{
    QByteArray t;
    const auto line = [&t](const char* key, const QString& value) {
        t += key;
        t += '=';
        t += value.toUtf8();
        t += '\n';
    };
    line("host", host);
    line("pid", QString::number(pid));
    line("user", user);
    line("since", since.toString(sinceFormat));
    line("boot", boot);
    line("process", QString::number(processStart));
    line("folder", folder);
    return t;
}

BooksHolder BooksHolder::parse(const QByteArray& text)
{
    BooksHolder h;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "host") h.host = value;
        else if (key == "pid") h.pid = value.toLongLong();
        else if (key == "user") h.user = value;
        else if (key == "since") h.since = QDateTime::fromString(value, sinceFormat);
        else if (key == "boot") h.boot = value;
        else if (key == "process") h.processStart = value.toLongLong();
        else if (key == "folder") h.folder = value;
    }
    return h;
}

BooksMark::BooksMark(const QString& folder, QObject* parent)
    : QObject(parent), folder_(QDir(folder).absolutePath()),
      path_(QDir(folder_).filePath(QString::fromLatin1(fileName)))
{}

BooksMark::~BooksMark() { release(); }

QString BooksMark::hostName()
{
    const QString forTests = qEnvironmentVariable("LUMORA_HOST_NAME");
    return forTests.isEmpty() ? QSysInfo::machineHostName() : forTests;
}

QString BooksMark::userName()
{
    if (const passwd* pw = ::getpwuid(::geteuid())) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

void BooksMark::describeSelf(const QDateTime& since)
{
    const QString canonical = QFileInfo(folder_).canonicalFilePath();
    self_ = {hostName(), qint64(::getpid()), userName(), since, bootId(), processStartOf(::getpid()),
             canonical.isEmpty() ? folder_ : canonical};
    text_ = self_.text();
}

BooksMark::Outcome BooksMark::take(const QDateTime& since, QString* error)
{
    if (held_) return Outcome::Taken;
    describeSelf(since);

    // Written whole under a name of its own first, so the mark is never seen half-written.
    temp_ = std::make_unique<ProgramTemporary>();
    if (!temp_->create(folder_, ProgramTemporary::File, QString::fromLatin1(fileName), error) ||
        !temp_->write(text_.constData(), text_.size(), error) || !temp_->sync(error))
        return Outcome::Failed;
    // Readable by every user of the folder: whoever starts next reads whose mark it is.
    QFile::setPermissions(temp_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    // A mark removed between finding it and reading it is tried for again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (place(error)) {
        case Placed::Done: syncToDisk(folder_); return hold();
        case Placed::Failed: return Outcome::Failed;
        case Placed::Exists:
            if (QFileInfo::exists(path_)) return judgeFound(error);
            break;
        }
    }
    return judgeFound(error);
}

BooksMark::Placed BooksMark::place(QString* error)
{
    const QByteArray mark = QFile::encodeName(path_);
    if (::link(QFile::encodeName(temp_->path()).constData(), mark.constData()) == 0) return Placed::Done;
    if (errno == EEXIST) return Placed::Exists;
    if (!linkUnsupported(errno)) {
        if (error) *error = fileErrorCause(errno);
        return Placed::Failed;
    }
    // A file system without links (FAT, some shares): created exclusively, then written.
    const int fd = ::open(mark.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return Placed::Exists;
        if (error) *error = fileErrorCause(errno);
        return Placed::Failed;
    }
    const bool written = ::write(fd, text_.constData(), size_t(text_.size())) == text_.size() && ::fsync(fd) == 0;
    const int cause = errno;
    ::close(fd);
    if (written) return Placed::Done;
    ::unlink(mark.constData());
    if (error) *error = fileErrorCause(cause);
    return Placed::Failed;
}

BooksMark::Outcome BooksMark::hold()
{
    held_ = true;
    temp_.reset();
    if (!refreshTimer_) {
        refreshTimer_ = new QTimer(this);
        refreshTimer_->setInterval(refreshSeconds * 1000);
        connect(refreshTimer_, &QTimer::timeout, this, &BooksMark::refresh);
    }
    refreshTimer_->start();
    return Outcome::Taken;
}

BooksMark::Found BooksMark::judge()
{
    bool missing = false;
    holder_ = BooksHolder::parse(readWhole(path_, &missing));
    // A mark whose name is listed but whose file does not open, read again for half a second, is gone:
    // a share's listing may show a mark its holder removed at a clean end for some seconds more.
    if (missing) {
        holder_ = {};
        return Found::Gone;
    }
    // The folder's own clock, read from the temporary just written (the clock of this computer where
    // nothing can be written), against the mark's last touch: the two computers' clocks never meet.
    const qint64 touched = modifiedMs(path_);
    const qint64 now = temp_ ? modifiedMs(temp_->path()) : QDateTime::currentMSecsSinceEpoch();
    if (holder_.host.isEmpty() && !holder_.since.isValid() && touched >= 0)
        holder_.since = QDateTime::fromMSecsSinceEpoch(touched);
    if (holder_.host.compare(self_.host, Qt::CaseInsensitive) == 0 && !holder_.host.isEmpty()) {
        // The folder the mark names is this one when this start's temporary shows there too (the same
        // share mounted twice); a copied folder's mark names the folder it was copied from.
        const bool thisFolder =
            holder_.folder.isEmpty() || holder_.folder == self_.folder ||
            (temp_ && QFileInfo::exists(QDir(holder_.folder).filePath(QFileInfo(temp_->path()).fileName())));
        return stillRunning(holder_) && thisFolder ? Found::HeldHere : Found::LeftHere;
    }
    // A mark touched after the temporary was written (read again while being written) was touched just now.
    const qint64 age = touched < 0 || now < 0 ? 0 : std::max<qint64>(0, now - touched);
    msUntilLeft_ = qint64(staleSeconds) * 1000 - age;
    return msUntilLeft_ > 0 ? Found::HeldElsewhere : Found::LeftElsewhere;
}

BooksMark::Outcome BooksMark::judgeFound(QString* error)
{
    switch (judge()) {
    case Found::HeldHere: return Outcome::HeldHere;
    case Found::LeftHere:
    case Found::Gone: return replace(error);
    case Found::HeldElsewhere: return Outcome::HeldElsewhere;
    case Found::LeftElsewhere: break;
    }
    return Outcome::LeftElsewhere;
}

BooksMark::Outcome BooksMark::look()
{
    if (held_) return Outcome::Taken;
    describeSelf(QDateTime());
    if (!QFileInfo::exists(path_)) return Outcome::Free;
    switch (judge()) {
    case Found::HeldHere: return Outcome::HeldHere;
    case Found::HeldElsewhere: return Outcome::HeldElsewhere;
    case Found::LeftHere:
    case Found::LeftElsewhere:
    case Found::Gone: break;
    }
    return Outcome::Free;
}

BooksMark::Outcome BooksMark::takeOver(QString* error)
{
    if (held_) return Outcome::Taken;
    if (!temp_) return Outcome::Failed;
    return replace(error);
}

BooksMark::Outcome BooksMark::replace(QString* error)
{
    // One rename puts this mark in place of the one left: there is no moment without a mark.
    if (!temp_->renameTo(path_, error)) return Outcome::Failed;
    temp_.reset();
    if (!stillOurs()) {
        // Another start took it over at the same moment.
        holder_ = BooksHolder::parse(readSmall(path_));
        return holder_.host.compare(self_.host, Qt::CaseInsensitive) == 0 ? Outcome::HeldHere : Outcome::HeldElsewhere;
    }
    return hold();
}

bool BooksMark::stillOurs() const { return readSmall(path_) == text_; }

void BooksMark::refresh()
{
    if (!held_) return;
    // Taken over from another computer, the mark is not this process's to touch or remove any more; one
    // that cannot be read is kept: the folder may come back.
    if (standing() != Standing::Ours) return;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path_).constData(), times, 0);
}

BooksMark::Standing BooksMark::standing()
{
    if (takenOver_) return Standing::TakenOver;
    QByteArray text;
    // Read through the descriptor, whose errors tell a mark gone from a folder out of reach: a share that
    // dropped may still answer a stat of its files from the kernel's cache, and one unmounted shows an
    // empty folder in its place.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) return Standing::Unreadable;
    if (fd < 0) {
        struct stat st;
        if (::stat(QFile::encodeName(folder_).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Standing::Unreadable;
    }
    if (fd >= 0) {
        text.resize(markLimit);
        const ssize_t got = ::read(fd, text.data(), size_t(text.size()));
        ::close(fd);
        if (got < 0) return Standing::Unreadable;
        text.truncate(got);
        if (text == text_) return Standing::Ours;
    }
    // Replaced by another start's mark, or removed: the books are another's from now on.
    takenOver_ = true;
    held_ = false;
    if (refreshTimer_) refreshTimer_->stop();
    holder_ = BooksHolder::parse(fd < 0 ? QByteArray() : readWhole(path_));
    return Standing::TakenOver;
}

void BooksMark::release()
{
    if (refreshTimer_) refreshTimer_->stop();
    temp_.reset();
    if (!held_) return;
    held_ = false;
    if (!stillOurs()) return;
    QFile::remove(path_);
    syncToDisk(folder_);
}

} // namespace lumora
