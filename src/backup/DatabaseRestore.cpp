#include "backup/DatabaseRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>

#include "platform/AtomicFile.h"
#include "platform/ProgramTemporary.h"
#include "backup/BackupFile.h"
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

} // namespace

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
    int entries = 0;
    QString entryName;
    const auto savedHandler = reader.OnRestoreFile;
    const TRestoreMode savedMode = reader.RestoreMode;
    const bool savedFullPath = reader.RestoreFullPath;
    reader.RestoreMode = rmAll;
    reader.RestoreFullPath = false;
    reader.OnRestoreFile = [&](TBackupFile* sender, QString& filename, qint32, bool& doRestore) {
        if (++entries == 1) {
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

    auto refuse = [&](const QString& reason) {
        temp.remove();
        result.reason = reason;
        return result;
    };
    // The file read in was renamed over the temporary's name: hold it again.
    temp.relock();
    if (entries > 1) return refuse(QStringLiteral("備份檔含有多於一個檔案"));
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
    if (!syncToDisk(temp.path())) return refuse(QStringLiteral("無法寫入還原的資料庫: %1").arg(fileErrorCause(errno)));

    const QString target = QDir(dataFolder).absoluteFilePath(entryName);
    const bool isOpen =
        db.isOpen() && QFileInfo(db.getFileName()).absoluteFilePath() == QFileInfo(target).absoluteFilePath();
    const QString name = db.getName(), fileName = db.getFileName();
    if (isOpen) db.close();
    removeSqliteFiles(target);
    if (!temp.renameTo(target, &why)) {
        if (isOpen) db.open(name, fileName);
        return refuse(QStringLiteral("無法取代資料庫: %1").arg(why));
    }
    result.ok = true;
    result.target = target;
    return result;
}
