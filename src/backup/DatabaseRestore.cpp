#include "backup/DatabaseRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/ProgramTemporary.h"
#include "backup/BackupFile.h"
#include "backup/BackupPlan.h"
#include "core/Core.h"
#include "store/Store.h"

namespace {

QString oneValue(sqlite3* h, const char* sql, int* rc)
{
    sqlite3_stmt* st = nullptr;
    *rc = sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    QString v;
    if (*rc == SQLITE_OK) {
        *rc = sqlite3_step(st);
        if (*rc == SQLITE_ROW) {
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            *rc = SQLITE_OK;
        } else if (*rc == SQLITE_DONE) {
            *rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return v;
}

// The staging folders of restores in the images folder, and the journal in each.
const QString kStagingPrefix = QStringLiteral(".lumora-restore-images-");
const QString kJournal = QStringLiteral("journal");
const QLatin1String kBooksLine("books\t");

// A picture entry "images/<number>.jpg" (either separator): the picture's file name; else empty.
QString pictureOfEntry(const QString& stored)
{
    static const QRegularExpression entry(QStringLiteral("^images[/\\\\]([^/\\\\]+)$"));
    const QRegularExpressionMatch m = entry.match(stored);
    return m.hasMatch() && BackupPlan::isPictureName(m.captured(1)) ? m.captured(1) : QString();
}

// The restored books take the permissions (and the group, where allowed) of the file they replace, or
// those a new file gets.
void takePermissions(const QString& restored, const QString& live)
{
    const QByteArray path = QFile::encodeName(restored);
    struct stat st {};
    if (::stat(QFile::encodeName(live).constData(), &st) == 0) {
        ::chmod(path.constData(), st.st_mode & 07777);
        if (st.st_gid != ::getegid() && ::chown(path.constData(), uid_t(-1), st.st_gid) != 0) {
            // Not a member of the live file's group: the file keeps the user's.
        }
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(path.constData(), 0666 & ~mask);
}

QString picturePathText(const QString& images, const QString& name)
{
    return QDir::toNativeSeparators(QDir(images).filePath(name));
}

// Puts a journal's staged pictures in place and removes every other picture; the journal's folder goes
// once all is done. False with the picture and why.
bool applyJournal(const QString& images, const QString& staging, const QStringList& names, QString* error)
{
    const QDir from(staging), to(images);
    for (const QString& name : names) {
        const QString staged = from.filePath(name);
        if (!QFileInfo::exists(staged)) continue; // in place already
        if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(to.filePath(name)).constData()) !=
            0) {
            if (error) *error = picturePathText(images, name) + QStringLiteral(": ") + fileErrorCause(errno);
            return false;
        }
    }
    const QSet<QString> kept(names.begin(), names.end());
    for (const QString& path : BackupPlan::picturesIn(images)) {
        const QString name = QFileInfo(path).fileName();
        if (kept.contains(name) || QFile::remove(path)) continue;
        if (error) *error = picturePathText(images, name) + QStringLiteral(": ") + fileErrorCause(errno);
        return false;
    }
    syncToDisk(images);
    QDir(staging).removeRecursively();
    syncToDisk(images);
    return true;
}

DatabaseRestore::TakenEffectObserver takenEffectObserver = nullptr;

} // namespace

void DatabaseRestore::setTakenEffectObserver(TakenEffectObserver observer) { takenEffectObserver = observer; }

QString DatabaseRestore::check(const QString& path)
{
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    QString reason;
    auto failed = [&](const QString& why) {
        reason = why;
        return true;
    };
    // Why a step failed: the system's cause when it was the system's, else the file is no database.
    auto cause = [&] {
        const int os = h ? sqlite3_system_errno(h) : 0;
        return os != 0 ? fileErrorCause(os) : QStringLiteral("檔案格式不對");
    };
    if (rc != SQLITE_OK) {
        failed(QStringLiteral("無法開啟備份中的資料庫: %1").arg(cause()));
    } else {
        sqlite3_busy_timeout(h, 0);
        oneValue(h, "PRAGMA locking_mode=EXCLUSIVE", &rc);
        const QString integrity = rc == SQLITE_OK ? oneValue(h, "PRAGMA integrity_check", &rc) : QString();
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || (rc != SQLITE_OK && integrity.isEmpty())) {
            failed(rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT
                       ? QStringLiteral("備份中的檔案不是資料庫")
                       : QStringLiteral("無法讀取備份中的資料庫: %1").arg(cause()));
        } else if (integrity != QLatin1String("ok")) {
            failed(QStringLiteral("備份中的資料庫已損壞"));
        } else {
            for (const char* table : {"Config", "AccValue", "AccCat", "GeneralLedger", "Voucher"}) {
                const QString sql =
                    QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='%1'")
                        .arg(QLatin1String(table));
                if (oneValue(h, sql.toUtf8().constData(), &rc) != QLatin1String("1")) {
                    failed(QStringLiteral("備份中的檔案不是本系統的資料庫"));
                    break;
                }
            }
            if (reason.isEmpty()) {
                const QString version = oneValue(h, "SELECT max(version) FROM Config", &rc);
                bool numeric = false;
                const int v = version.toInt(&numeric);
                // Without a settings row the start-up makes one, as for new books.
                if (numeric && v > lumora::kCurrentDataVersion)
                    failed(QStringLiteral("備份中的資料庫版本 (%1) 比本系統新").arg(v));
            }
            // The file goes in place as a plain file; opening it turns the log on again.
            if (reason.isEmpty() && oneValue(h, "PRAGMA journal_mode=DELETE", &rc) != QLatin1String("delete"))
                failed(QStringLiteral("無法寫入還原的資料庫: %1").arg(cause()));
        }
    }
    if (sqlite3_close(h) != SQLITE_OK && reason.isEmpty()) failed(QStringLiteral("無法關閉還原的資料庫"));
    return reason;
}

DatabaseRestore::Result DatabaseRestore::run(TBackupFile& reader, const QString& archive, const QString& dataFolder)
{
    Result result;
    if (!QFileInfo(archive).isFile()) {
        result.reason = QStringLiteral("檔案不存在: %1").arg(QDir::toNativeSeparators(archive));
        return result;
    }
    // The archive's database arrives here; it is removed whatever ends the restore short of success.
    ProgramTemporary temp;
    QString why;
    if (!temp.create(dataFolder, ProgramTemporary::Restore, QFileInfo(archive).fileName(), &why)) {
        result.reason = QStringLiteral("無法在資料夾 %1 建立暫存檔: %2").arg(QDir::toNativeSeparators(dataFolder), why);
        return result;
    }
    // The archive's pictures arrive in a staging folder, made at the first one (removed before the
    // books' temporary: a journal never outlives a restore that did not take effect).
    const QString images = QDir(dataFolder).absoluteFilePath(QStringLiteral("images"));
    std::unique_ptr<QTemporaryDir> staging;
    const auto makeStaging = [&]() {
        if (staging) return true;
        if (!QDir().mkpath(images)) {
            why = QStringLiteral("無法建立資料夾 %1: %2").arg(QDir::toNativeSeparators(images), fileErrorCause(errno));
            return false;
        }
        staging = std::make_unique<QTemporaryDir>(images + QLatin1Char('/') + kStagingPrefix + QStringLiteral("XXXXXX"));
        if (staging->isValid()) return true;
        why = QStringLiteral("無法在資料夾 %1 建立暫存資料夾: %2").arg(QDir::toNativeSeparators(images), fileErrorCause(errno));
        staging.reset();
        return false;
    };
    QStringList pictures;
    QSet<QString> pictureSet;
    QString stagingFailure;
    int entries = 0;
    QString entryName;
    const auto savedHandler = reader.OnRestoreFile;
    const TRestoreMode savedMode = reader.RestoreMode;
    const bool savedFullPath = reader.RestoreFullPath;
    const bool savedInPlace = reader.WriteInPlace;
    reader.RestoreMode = rmAll;
    reader.RestoreFullPath = false;
    reader.WriteInPlace = true; // every target below is a temporary of this restore
    reader.OnRestoreFile = [&](TBackupFile* sender, QString& filename, qint32, bool& doRestore) {
        const QString picture = pictureOfEntry(sender->entryName());
        if (!picture.isEmpty() && !pictureSet.contains(picture)) {
            doRestore = makeStaging();
            if (!doRestore) {
                stagingFailure = why;
                sender->Stop();
                return;
            }
            filename = QDir(staging->path()).filePath(picture);
            pictures << picture;
            pictureSet.insert(picture);
        } else if (++entries == 1) {
            entryName = QFileInfo(filename).fileName();
            filename = temp.path();
            doRestore = true;
        } else {
            doRestore = false;
            sender->Stop();
        }
    };
    const bool read = reader.Restore(archive, dataFolder);
    reader.OnRestoreFile = savedHandler;
    reader.RestoreMode = savedMode;
    reader.RestoreFullPath = savedFullPath;
    reader.WriteInPlace = savedInPlace;

    auto refuse = [&](const QString& reason) {
        staging.reset();
        temp.remove();
        result.reason = reason;
        return result;
    };
    if (entries > 1) return refuse(QStringLiteral("備份檔含有多於一個檔案"));
    if (!stagingFailure.isEmpty()) return refuse(stagingFailure);
    if (!read) {
        if (reader.errorCode() == 0) return refuse(QStringLiteral("已取消"));
        // The reader's detail says what failed ("備份檔已損壞: ...", the file that cannot be read).
        const QString detail = reader.errorDetail();
        return refuse(detail.isEmpty() ? QStringLiteral("無法讀取備份檔") : detail);
    }
    if (entries == 0) return refuse(QStringLiteral("備份檔沒有資料庫"));
    if (!entryName.endsWith(QLatin1String(".tav"), Qt::CaseInsensitive) || entryName.size() <= 4)
        return refuse(QStringLiteral("備份中的檔案 %1 不是本系統的資料庫").arg(entryName));
    const QString bad = check(temp.path());
    if (!bad.isEmpty()) return refuse(bad);

    const QString target = QDir(dataFolder).absoluteFilePath(entryName);
    takePermissions(temp.path(), target);
    if (!syncToDisk(temp.path())) return refuse(QStringLiteral("無法寫入還原的資料庫: %1").arg(fileErrorCause(errno)));
    // The pictures go with the company's own books only.
    const bool books = QFileInfo(db.getFileName()).absoluteFilePath() == QFileInfo(target).absoluteFilePath();
    const bool holdsPictures = books && reader.archiveTitle() == BackupPlan::picturesTitle();
    // Nothing to put in place or remove: no journal.
    const bool withPictures = holdsPictures && (!pictures.isEmpty() || !BackupPlan::picturesIn(images).isEmpty());
    if (withPictures) {
        for (const QString& name : std::as_const(pictures))
            if (QFileInfo(QDir(images).filePath(name)).isDir())
                return refuse(picturePathText(images, name) + QStringLiteral(": 同名的資料夾已存在"));
        if (!makeStaging()) return refuse(why);
        // The journal: the books' temporary, then the pictures; flushed with the staged pictures.
        QFile journal(QDir(staging->path()).filePath(kJournal));
        const QByteArray text = (kBooksLine + QFileInfo(temp.path()).fileName() + QLatin1Char('\n') +
                                 pictures.join(QLatin1Char('\n')))
                                    .toUtf8();
        if (!journal.open(QIODevice::WriteOnly) || journal.write(text) != text.size() || !journal.flush() ||
            ::fsync(journal.handle()) != 0 || !syncToDisk(staging->path()) || !syncToDisk(images))
            return refuse(QStringLiteral("無法寫入檔案 %1: %2")
                              .arg(QDir::toNativeSeparators(journal.fileName()), fileErrorCause(errno)));
        journal.close();
    }

    const bool isOpen = db.isOpen() && books;
    const QString name = db.getName(), fileName = db.getFileName();
    if (isOpen) db.close();
    removeSqliteFiles(target);
    if (!temp.renameTo(target, &why)) {
        if (isOpen) db.open(name, fileName);
        return refuse(QStringLiteral("無法取代資料庫: %1").arg(why));
    }
    // The restore has taken effect: the pictures follow (or, should that fail, at the next start).
    if (takenEffectObserver) takenEffectObserver();
    if (holdsPictures) result.pictures = int(pictures.size());
    if (withPictures) {
        staging->setAutoRemove(false);
        finishPictures(dataFolder, &result.picturesPending);
    }
    result.ok = true;
    result.target = target;
    return result;
}

bool DatabaseRestore::finishPictures(const QString& dataFolder, QString* error)
{
    const QDir folder(dataFolder);
    const QString images = folder.absoluteFilePath(QStringLiteral("images"));
    const QDir dir(images);
    bool ok = true;
    for (const QString& name :
         dir.entryList({kStagingPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort)) {
        const QString staging = dir.filePath(name);
        QFile journal(QDir(staging).filePath(kJournal));
        QStringList lines;
        if (journal.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(journal.readAll()).split(QLatin1Char('\n'));
        journal.close();
        const QString books = !lines.isEmpty() && lines[0].startsWith(kBooksLine) ? lines[0].mid(kBooksLine.size()) : QString();
        // No journal, or the books' temporary still there: the restore never took effect.
        if (books.isEmpty() || books.contains(QLatin1Char('/')) || QFileInfo::exists(folder.filePath(books))) {
            QDir(staging).removeRecursively();
            continue;
        }
        lines.removeFirst();
        lines.removeIf([](const QString& line) { return !BackupPlan::isPictureName(line); });
        if (!applyJournal(images, staging, lines, error)) ok = false;
    }
    return ok;
}
