#include "backup/DatabaseRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "output/ReportTemplate.h"
#include "platform/AtomicFile.h"
#include "platform/PictureFile.h"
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

// The staging folders of restores in the images and fr folders, and the journal in each.
const QString kJournal = QStringLiteral("journal");
const QLatin1String kBooksLine("books\t");

// A folder whose files go with the books: the pictures (the archive's take the place of every other)
// and the templates (the archive's take the place of those of their names).
struct Kind {
    QLatin1String folder; // below the data folder, and the entries' first part
    QLatin1String staging;
    bool (*isName)(const QString&);
    bool exact; // the folder then holds exactly the archive's files
};
const Kind kPictures{QLatin1String("images"), QLatin1String(".lumora-restore-images-"), &BackupPlan::isPictureName, true};
const Kind kTemplates{QLatin1String("fr"), QLatin1String(".lumora-restore-templates-"), &BackupPlan::isTemplateName,
                      false};

// The restore's files of one kind, staged in a folder of their own until the books took their place.
struct Staging {
    explicit Staging(const Kind& k, const QString& dataFolder)
        : kind(k), folder(QDir(dataFolder).absoluteFilePath(QString(k.folder)))
    {
    }
    const Kind& kind;
    QString folder;
    std::unique_ptr<QTemporaryDir> dir;
    QStringList names;
    QSet<QString> taken;

    // The staging folder, made at the first file.
    bool make(QString* why)
    {
        if (dir) return true;
        if (!QDir().mkpath(folder)) {
            *why = QStringLiteral("無法建立資料夾 %1: %2").arg(QDir::toNativeSeparators(folder), fileErrorCause(errno));
            return false;
        }
        dir = std::make_unique<QTemporaryDir>(folder + QLatin1Char('/') + kind.staging + QStringLiteral("XXXXXX"));
        if (dir->isValid()) return true;
        *why = QStringLiteral("無法在資料夾 %1 建立暫存資料夾: %2").arg(QDir::toNativeSeparators(folder), fileErrorCause(errno));
        dir.reset();
        return false;
    }
    QString staged(const QString& name) const { return QDir(dir->path()).filePath(name); }
    // The journal: the books' temporary, then the files; flushed with the staged files. Empty when
    // written, else why not.
    QString writeJournal(const QString& booksTemporary)
    {
        QFile journal(staged(kJournal));
        const QByteArray text =
            (kBooksLine + booksTemporary + QLatin1Char('\n') + names.join(QLatin1Char('\n'))).toUtf8();
        if (!journal.open(QIODevice::WriteOnly) || journal.write(text) != text.size() || !journal.flush() ||
            ::fsync(journal.handle()) != 0 || !syncToDisk(dir->path()) || !syncToDisk(folder))
            return QStringLiteral("無法寫入檔案 %1: %2")
                .arg(QDir::toNativeSeparators(journal.fileName()), fileErrorCause(errno));
        return {};
    }
};

QString filePathText(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

// The files of one kind in `folder` (absolute paths).
QStringList filesOf(const Kind& kind, const QString& folder)
{
    return kind.exact ? BackupPlan::picturesIn(folder) : BackupPlan::templatesIn(folder);
}

// Puts a journal's staged files in place (and, for the pictures, removes every other picture); the
// journal's folder goes once all is done. False with the file and why.
bool applyJournal(const Kind& kind, const QString& folder, const QString& staging, const QStringList& names,
                  QString* error)
{
    const QDir from(staging), to(folder);
    for (const QString& name : names) {
        const QString staged = from.filePath(name);
        if (!QFileInfo::exists(staged)) continue; // in place already
        if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(to.filePath(name)).constData()) !=
            0) {
            if (error) *error = filePathText(folder, name) + QStringLiteral(": ") + fileErrorCause(errno);
            return false;
        }
    }
    if (kind.exact) {
        const QSet<QString> kept(names.begin(), names.end());
        for (const QString& path : filesOf(kind, folder)) {
            const QString name = QFileInfo(path).fileName();
            if (kept.contains(name) || QFile::remove(path)) continue;
            if (error) *error = filePathText(folder, name) + QStringLiteral(": ") + fileErrorCause(errno);
            return false;
        }
    }
    syncToDisk(folder);
    QDir(staging).removeRecursively();
    syncToDisk(folder);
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

QString DatabaseRestore::entryText(const QString& stored)
{
    QString out;
    out.reserve(stored.size());
    for (const QChar c : stored)
        out += c.unicode() < 0x20 ? QChar(0x2400 + c.unicode()) : c.unicode() == 0x7f ? QChar(0x2421) : c;
    return out;
}

namespace {

// The words of a refused entry.
QString entryRefusal(const QString& stored, const QString& why)
{
    return QStringLiteral("備份檔中的 %1: %2").arg(DatabaseRestore::entryText(stored), why);
}

// What is wrong with the name of a picture or template entry ("images/..." or "fr/..."); empty when
// it names a file of that kind in its folder.
QString nameFault(const Kind& kind, const QString& stored)
{
    if (stored.contains(QLatin1Char('\\'))) return QStringLiteral("名稱含有反斜線 (\\)");
    const QStringList parts = stored.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part == QLatin1String("..") || part == QLatin1String(".") || part.isEmpty())
            return QStringLiteral("名稱指向資料夾 %1 以外").arg(QString(kind.folder));
    if (parts.size() != 2 || !kind.isName(parts[1]))
        return kind.exact ? QStringLiteral("不是憑證圖片的名稱 (應為 images/<號碼>.jpg)")
                          : QStringLiteral("不是報表格式的名稱 (應為 fr/<名稱>.fr3)");
    return {};
}

// The kind of an entry by its first part: a picture, a template, else the books.
const Kind* kindOf(const QString& stored)
{
    for (const Kind* kind : {&kPictures, &kTemplates}) {
        const QString folder = kind->folder;
        if (stored.size() > folder.size() && stored.startsWith(folder) &&
            (stored[folder.size()] == QLatin1Char('/') || stored[folder.size()] == QLatin1Char('\\')))
            return kind;
    }
    return nullptr;
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

DatabaseRestore::Result DatabaseRestore::run(TBackupFile& reader, const QString& archive, const QString& books,
                                             const OtherBooksQuestion& otherBooks)
{
    Result result;
    if (!QFileInfo(archive).isFile()) {
        result.reason = QStringLiteral("檔案不存在: %1").arg(QDir::toNativeSeparators(archive));
        return result;
    }
    const QString target = QFileInfo(books).absoluteFilePath();
    const QString dataFolder = QFileInfo(target).absolutePath();
    // The archive's database arrives here; it is removed whatever ends the restore short of success.
    ProgramTemporary temp;
    QString why;
    if (!temp.create(dataFolder, ProgramTemporary::Restore, QFileInfo(archive).fileName(), &why)) {
        result.reason = QStringLiteral("無法在資料夾 %1 建立暫存檔: %2").arg(QDir::toNativeSeparators(dataFolder), why);
        return result;
    }
    // The archive's pictures and templates arrive in staging folders, made at the first one (removed
    // before the books' temporary: a journal never outlives a restore that did not take effect).
    Staging pictures(kPictures, dataFolder), templates(kTemplates, dataFolder);
    QString refusal; // the first entry refused, and why
    QString booksEntry, entryName;
    struct Current {
        QString stored;
        const Kind* kind = nullptr;
    } current;
    const auto savedHandler = reader.OnRestoreFile;
    const auto savedRestored = reader.OnFileRestored;
    const TRestoreMode savedMode = reader.RestoreMode;
    const bool savedFullPath = reader.RestoreFullPath;
    const bool savedInPlace = reader.WriteInPlace;
    reader.RestoreMode = rmAll;
    reader.RestoreFullPath = false;
    reader.WriteInPlace = true; // every target below is a temporary of this restore
    const auto refuse = [&](TBackupFile* sender, const QString& stored, const QString& reason) {
        refusal = entryRefusal(stored, reason);
        sender->Stop();
    };
    reader.OnRestoreFile = [&](TBackupFile* sender, QString& filename, qint32, bool& doRestore) {
        const QString stored = sender->entryName();
        doRestore = false;
        current = {stored, kindOf(stored)};
        if (hasControlCharacter(stored)) return refuse(sender, stored, QStringLiteral("名稱含有控制字元"));
        if (const Kind* kind = current.kind) {
            Staging& staging = kind == &kPictures ? pictures : templates;
            if (const QString fault = nameFault(*kind, stored); !fault.isEmpty()) return refuse(sender, stored, fault);
            const QString name = stored.mid(stored.indexOf(QLatin1Char('/')) + 1);
            if (staging.taken.contains(name))
                return refuse(sender, stored,
                              kind->exact ? QStringLiteral("同一張圖片出現兩次") : QStringLiteral("同一個報表格式出現兩次"));
            if (!staging.make(&why)) {
                refusal = why;
                sender->Stop();
                return;
            }
            TBackupFile::EntryBounds bounds;
            if (kind->exact) {
                bounds.maxBytes = qint64(PictureFile::limitMb) << 20;
                bounds.tooLarge = entryRefusal(stored, QStringLiteral("大於圖片的上限 %1 MB").arg(PictureFile::limitMb));
                bounds.start = QByteArray(PictureFile::jpegStart);
                bounds.wrongStart = entryRefusal(stored, QStringLiteral("不是 JPEG 圖片"));
            } else {
                bounds.maxBytes = TemplateFile::maxBytes;
                bounds.tooLarge = entryRefusal(stored, QStringLiteral("大於報表格式的上限 %1 MB").arg(TemplateFile::maxBytes >> 20));
            }
            sender->setEntryBounds(bounds);
            filename = staging.staged(name);
            staging.names << name;
            staging.taken.insert(name);
            doRestore = true;
            return;
        }
        if (!booksEntry.isEmpty())
            return refuse(sender, stored, QStringLiteral("帳簿 %1 以外的另一個檔案").arg(entryText(booksEntry)));
        booksEntry = stored;
        entryName = QFileInfo(filename).fileName();
        if (!entryName.endsWith(QLatin1String(".tav"), Qt::CaseInsensitive) || entryName.size() <= 4)
            return refuse(sender, stored, QStringLiteral("不是本系統的資料庫"));
        sender->setEntryBounds({-1, QString(), QByteArray(dbFileStart, sizeof dbFileStart),
                                entryRefusal(stored, QStringLiteral("不是資料庫"))});
        filename = temp.path();
        doRestore = true;
    };
    // A picture or template is checked once whole, before the next entry is read.
    reader.OnFileRestored = [&](TBackupFile* sender, QString& filename, QFile&) {
        if (current.kind == &kPictures) {
            if (const QString fault = PictureFile::jpegFault(filename); !fault.isEmpty())
                refuse(sender, current.stored, fault);
        } else if (current.kind == &kTemplates) {
            ReportTemplate t;
            QString unreadable;
            if (!TemplateFile::read(filename, t, &unreadable))
                refuse(sender, current.stored, QStringLiteral("報表格式無法讀取: %1").arg(unreadable));
        }
    };
    const bool read = reader.Restore(archive, dataFolder);
    reader.OnRestoreFile = savedHandler;
    reader.OnFileRestored = savedRestored;
    reader.RestoreMode = savedMode;
    reader.RestoreFullPath = savedFullPath;
    reader.WriteInPlace = savedInPlace;

    auto refused = [&](const QString& reason) {
        pictures.dir.reset();
        templates.dir.reset();
        temp.remove();
        result.reason = reason;
        return result;
    };
    if (!refusal.isEmpty()) return refused(refusal);
    if (!read) {
        if (reader.errorCode() == 0) return refused(QStringLiteral("已取消"));
        // The reader's detail says what failed ("備份檔已損壞: ...", the entry beyond its bounds, the file
        // that cannot be read).
        const QString detail = reader.errorDetail();
        return refused(detail.isEmpty() ? QStringLiteral("無法讀取備份檔") : detail);
    }
    if (booksEntry.isEmpty()) return refused(QStringLiteral("備份檔沒有資料庫"));
    const QString bad = check(temp.path());
    if (!bad.isEmpty()) return refused(bad);
    // The archive's books become the company's, whatever their name there: asked when it differs.
    const QString company = QFileInfo(target).fileName();
    if (entryName != company) {
        if (!otherBooks)
            return refused(QStringLiteral("備份檔中的帳簿 %1 不是本公司的帳簿 %2").arg(entryName, company));
        if (!otherBooks(entryName, company)) return refused(QStringLiteral("已取消"));
    }

    takePermissions(temp.path(), target);
    if (!syncToDisk(temp.path()))
        return refused(QStringLiteral("無法寫入還原的資料庫: %1").arg(fileErrorCause(errno)));
    const bool holdsPictures = reader.archiveTitle() == BackupPlan::picturesTitle();
    // Nothing to put in place or remove: no journal.
    const bool withPictures =
        holdsPictures && (!pictures.names.isEmpty() || !BackupPlan::picturesIn(pictures.folder).isEmpty());
    const bool withTemplates = !templates.names.isEmpty();
    const QString booksTemporary = QFileInfo(temp.path()).fileName();
    for (Staging* staging : {&pictures, &templates}) {
        if (staging == &pictures ? !withPictures : !withTemplates) continue;
        for (const QString& name : std::as_const(staging->names))
            if (QFileInfo(QDir(staging->folder).filePath(name)).isDir())
                return refused(filePathText(staging->folder, name) + QStringLiteral(": 同名的資料夾已存在"));
        if (!staging->make(&why)) return refused(why);
        if (const QString failed = staging->writeJournal(booksTemporary); !failed.isEmpty()) return refused(failed);
    }

    const bool isOpen = db.isOpen() && QFileInfo(db.getFileName()).absoluteFilePath() == target;
    const QString name = db.getName(), fileName = db.getFileName();
    if (isOpen) db.close();
    removeSqliteFiles(target);
    if (!temp.renameTo(target, &why)) {
        if (isOpen) db.open(name, fileName);
        return refused(QStringLiteral("無法取代資料庫: %1").arg(why));
    }
    // The restore has taken effect: the pictures and templates follow (or, should that fail, at the next start).
    if (takenEffectObserver) takenEffectObserver();
    if (holdsPictures) result.pictures = int(pictures.names.size());
    result.templates = int(templates.names.size());
    if (withPictures) pictures.dir->setAutoRemove(false);
    if (withTemplates) templates.dir->setAutoRemove(false);
    if (withPictures || withTemplates) finishRestore(dataFolder, &result.picturesPending);
    result.ok = true;
    result.target = target;
    return result;
}

bool DatabaseRestore::finishRestore(const QString& dataFolder, QString* error)
{
    bool ok = true;
    for (const Kind* kind : {&kPictures, &kTemplates}) {
        const QString folder = QDir(dataFolder).absoluteFilePath(QString(kind->folder));
        const QDir dir(folder);
        for (const QString& name : dir.entryList({kind->staging + QLatin1Char('*')},
                                                 QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort)) {
            const QString staging = dir.filePath(name);
            QFile journal(QDir(staging).filePath(kJournal));
            QStringList lines;
            if (journal.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(journal.readAll()).split(QLatin1Char('\n'));
            journal.close();
            const QString books =
                !lines.isEmpty() && lines[0].startsWith(kBooksLine) ? lines[0].mid(kBooksLine.size()) : QString();
            // No journal, or the books' temporary still there: the restore never took effect.
            if (books.isEmpty() || books.contains(QLatin1Char('/')) || QFileInfo::exists(QDir(dataFolder).filePath(books))) {
                QDir(staging).removeRecursively();
                continue;
            }
            lines.removeFirst();
            lines.removeIf([kind](const QString& line) { return !kind->isName(line); });
            if (!applyJournal(*kind, folder, staging, lines, error)) ok = false;
        }
    }
    return ok;
}
