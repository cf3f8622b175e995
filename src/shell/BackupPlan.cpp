/*
 * Decides from a backup record whether the daily backup is due, which folders receive it and how
 * the numbered archive is named, and writes the database into that archive. The mark functions
 * move the record to its next slot, and markDaily also stores the day that dailyDue compares. The
 * archive is made from a snapshot beside the database, not from the database file itself. A
 * separate check refuses unusable settings, reporting the first problem it meets.
 */
#include "shell/BackupPlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "shell/BackupFile.h"

int BackupPlan::keepCount(const BackupRecord& r)
{
    return r.totalBackup >= 1 ? r.totalBackup : 3; // a stored count is at most 127
}

int BackupPlan::slot(const BackupRecord& r)
{
    // A stored slot outside 0 to keep - 1 restarts at 0: with 3 kept, a lastBackup of 5 gives 0.
    const int keep = keepCount(r);
    return r.lastBackup >= 0 && r.lastBackup < keep ? r.lastBackup : 0;
}

bool BackupPlan::dailyDue(const BackupRecord& r, const QDate& today)
{
    // Any other day counts as due, even a stored date later than today.
    return r.everyday && r.lastBackupDate.asDateTime().date() != today;
}

QStringList BackupPlan::locations(const BackupRecord& r)
{
    QStringList out;
    const auto take = [&](bool use, const QString& text) {
        const QString folder = text.trimmed();
        if (use && !folder.isEmpty() && QFileInfo(folder).isDir()) out << folder;
    };
    take(r.backupPath, r.path);
    take(r.backupPath2, r.path2);
    return out;
}

QString BackupPlan::archivePath(const QString& folder, const QString& name, int slot, bool onExit)
{
    QString f = folder;
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    // Slot 2 of "books" in "/b" gives "/b/books2.tbf", or "/b/books2T.tbf" on exit, so the two
    // kinds never overwrite each other.
    return f + name + QString::number(slot) + (onExit ? QStringLiteral("T.tbf") : QStringLiteral(".tbf"));
}

void BackupPlan::markDaily(BackupRecord& r, const QDate& today)
{
    // Read before the date is replaced, because the new stamp keeps the old time of day.
    const QString time = r.lastBackupDate.stamp == 0.0 ? QStringLiteral("00:00") : r.lastBackupDate.asHourMinuteText();
    tavixTDateTime d{today};
    d.setTime(time);
    r.lastBackupDate = d;
    r.lastBackup = int1(nextSlot(r));
    r.isEveryTime = false;
}

void BackupPlan::markExit(BackupRecord& r)
{
    r.lastBackup = int1(nextSlot(r));
    r.isEveryTime = true;
}

bool BackupPlan::writeDatabaseArchive(TBackupFile& file, const QString& archive, QString* reason)
{
    const QString dbPath = QFileInfo(db.getFileName()).absoluteFilePath();
    QString snapshot;
    {
        // Only reserves a unique name; the block closes the file before the snapshot is written to
        // it.
        QTemporaryFile t(QFileInfo(dbPath).absolutePath() + QStringLiteral("/.snapshot-XXXXXX"));
        if (!t.open()) {
            if (reason) *reason = t.errorString();
            return false;
        }
        snapshot = t.fileName();
        t.setAutoRemove(false);
    }
    QString why;
    bool ok = db.snapshotTo(snapshot, &why);
    if (ok) {
        file.Substitutes.insert(dbPath, snapshot);
        ok = file.Backup({dbPath}, archive);
        file.Substitutes.remove(dbPath);
        if (!ok)
            why = file.stopped() && file.errorCode() == 0
                      ? QString()
                      : TBackupFile::ErrorText(file.errorCode()) + QStringLiteral(": ") + file.errorDetail();
    }
    // Runs after failure too; the empty suffix removes the snapshot itself.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(snapshot + QLatin1String(suffix));
    if (reason) *reason = why;
    return ok;
}

BackupSettingsCheck::Refusal BackupSettingsCheck::check(const BackupSettings& s)
{
    const QString one = s.path.trimmed(), two = s.path2.trimmed();
    if (s.useOne && (one.isEmpty() || !QFileInfo(one).isDir())) return {QStringLiteral("FOLDER"), s.path, Path};
    if (s.useTwo && (two.isEmpty() || !QFileInfo(two).isDir())) return {QStringLiteral("FOLDER"), s.path2, Path2};
    if (s.useOne && s.useTwo && QDir::cleanPath(one) == QDir::cleanPath(two))
        return {QStringLiteral("PATH2"), {}, None};
    if (s.keep > 127) return {QStringLiteral("KEEP128"), {}, None};
    bool numeric = false;
    const int hour = s.hour.trimmed().toInt(&numeric);
    // Text that is no number passes here and is refused below only when everyhour is set.
    if (numeric && hour > 127) return {QStringLiteral("HOUR128"), {}, None};
    if (s.everyhour && !s.everytime) return {QStringLiteral("EVERY_HOUR"), {}, None};
    if (s.everyhour && (!numeric || hour <= 0)) return {QStringLiteral("HOUR_RANGE"), {}, None};
    return {};
}
