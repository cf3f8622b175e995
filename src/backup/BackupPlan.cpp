/*
 * Works out where an automatic backup goes and writes the archive of the books. The scheduling
 * functions read and change only the BackupRecord handed to them, with daily and exit backups
 * advancing one shared slot number. writeDatabaseArchive copies the open database to a snapshot,
 * adds the pictures and templates found beside it, and hands the list to TBackupFile. The name
 * tests decide which files of those two folders are taken. BackupSettingsCheck tests the entered
 * settings and changes nothing.
 */
#include "backup/BackupPlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include "platform/ProgramTemporary.h"
#include "backup/BackupFile.h"
#include "output/ReportTemplate.h"

int BackupPlan::keepCount(const BackupRecord& r)
{
    return r.totalBackup >= 1 ? r.totalBackup : 3; // a stored count is at most 127
}

// A slot outside the rotation falls back to 0, as when the count was lowered from 7 to 3 while
// slot 5 was stored; nextSlot then gives 1. With a count of 3, slot 2 is followed by 0.
int BackupPlan::slot(const BackupRecord& r)
{
    const int keep = keepCount(r);
    return r.lastBackup >= 0 && r.lastBackup < keep ? r.lastBackup : 0;
}

bool BackupPlan::dailyDue(const BackupRecord& r, const QDate& today)
{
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

// The slash is added only when absent, so "/b" and "/b/" both give "/b/books2T.tbf" for name
// "books", slot 2, on exit.
QString BackupPlan::archivePath(const QString& folder, const QString& name, int slot, bool onExit)
{
    QString f = folder;
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f + name + QString::number(slot) + (onExit ? QStringLiteral("T.tbf") : QStringLiteral(".tbf"));
}

void BackupPlan::markDaily(BackupRecord& r, const QDate& today)
{
    // Read before lastBackupDate is replaced below, or the kept time of day would be lost. A zero
    // stamp counts as midnight.
    const QString time = r.lastBackupDate.stamp == 0.0 ? QStringLiteral("00:00") : r.lastBackupDate.asHourMinuteText();
    tavixTDateTime d{today};
    d.setTime(time);
    r.lastBackupDate = d;
    r.lastBackup = int1(nextSlot(r));
    r.isEveryTime = false;
}

// Leaves lastBackupDate alone, so an exit backup does not stop the daily one from being due the
// same day.
void BackupPlan::markExit(BackupRecord& r)
{
    r.lastBackup = int1(nextSlot(r));
    r.isEveryTime = true;
}

bool BackupPlan::writeDatabaseArchive(TBackupFile& file, const QString& archive, QString* reason, QStringList* leftOut)
{
    const QString dbPath = QFileInfo(db.getFileName()).absoluteFilePath();
    const QString folder = QFileInfo(dbPath).absolutePath();
    // The snapshot is held (and its name the program's own) until the archive is written.
    const auto cannotCopy = [&folder](const QString& cause) {
        return QStringLiteral("無法在資料夾 %1 複製帳簿: %2").arg(QDir::toNativeSeparators(folder), cause);
    };
    ProgramTemporary snapshot;
    QString why;
    if (!snapshot.create(folder, ProgramTemporary::Snapshot, QFileInfo(dbPath).fileName(), &why)) {
        if (reason) *reason = cannotCopy(why);
        return false;
    }
    int osError = 0;
    // osError stays 0 when the failure has no system cause; the fixed text is then used instead.
    bool ok = db.snapshotTo(snapshot.path(), nullptr, &osError);
    if (!ok) {
        why = cannotCopy(osError ? fileErrorCause(osError) : QStringLiteral("帳簿無法讀取"));
    } else {
        // The pictures beside the books, read after the snapshot: a picture reaches images/ only after
        // its voucher's commit, so every voucher of the snapshot finds its picture here.
        QStringList files{dbPath};
        // The path in files and the key in StoredNames must be the same string, since the stored
        // name is looked up by listed path.
        for (const QString& picture : picturesIn(folder + QStringLiteral("/images"))) {
            files << picture;
            file.StoredNames.insert(picture, QStringLiteral("images/") + QFileInfo(picture).fileName());
        }
        // The templates a restore takes: those the template reader reads.
        if (leftOut) leftOut->clear();
        for (const QString& path : templatesIn(folder + QStringLiteral("/fr"))) {
            const QString stored = QStringLiteral("fr/") + QFileInfo(path).fileName();
            ReportTemplate t;
            QString unreadable;
            // The parsed template is thrown away; reading it serves only to learn whether it can
            // be read.
            if (!TemplateFile::read(path, t, &unreadable)) {
                if (leftOut) *leftOut << stored + QStringLiteral(": ") + unreadable;
                continue;
            }
            files << path;
            file.StoredNames.insert(path, stored);
        }
        // The caller's title is borrowed for this run and put back whether or not Backup succeeds.
        // StoredNames is emptied entirely, so entries the caller put there do not survive the
        // call.
        const QString title = file.BackupTitle;
        file.BackupTitle = picturesTitle();
        file.Substitutes.insert(dbPath, snapshot.path());
        ok = file.Backup(files, archive);
        file.Substitutes.remove(dbPath);
        file.StoredNames.clear();
        file.BackupTitle = title;
        // A stop without an error code leaves the reason empty, which lets the caller tell a
        // cancelled backup from a failed one.
        if (!ok) why = file.stopped() && file.errorCode() == 0 ? QString() : file.errorDetail();
    }
    if (reason) *reason = why;
    return ok;
}

bool BackupPlan::isPictureName(const QString& fileName)
{
    static const QRegularExpression picture(QStringLiteral("^-?[0-9]+\\.jpg$"));
    return picture.match(fileName).hasMatch();
}

// The limit counts UTF-8 bytes, not characters: 83 three-byte characters plus ".fr3" make 253 and
// pass, 84 make 256 and fail. A bare ".fr3" fails too, as a character other than a dot must come
// first.
bool BackupPlan::isTemplateName(const QString& fileName)
{
    static const QRegularExpression name(QStringLiteral("^[^./\\\\\\x00-\\x1f\\x7f][^/\\\\\\x00-\\x1f\\x7f]*\\.fr3$"));
    return name.match(fileName).hasMatch() && fileName.toUtf8().size() <= 255;
}

QStringList BackupPlan::templatesIn(const QString& folder)
{
    const QDir dir(folder);
    QStringList out;
    // QDir's filter ignores case, but isTemplateName does not, so "A.FR3" is dropped here.
    for (const QString& name : dir.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name))
        if (isTemplateName(name)) out << dir.absoluteFilePath(name);
    return out;
}

QStringList BackupPlan::picturesIn(const QString& folder)
{
    const QDir dir(folder);
    QList<std::pair<qint64, QString>> found;
    for (const QString& name : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::NoSort))
        if (isPictureName(name)) found.append({name.chopped(4).toLongLong(), name});
    // Sorts by number, then by name: "2.jpg" comes before "10.jpg", which a plain text sort would
    // reverse, and "01.jpg" before "1.jpg".
    std::sort(found.begin(), found.end());
    QStringList out;
    out.reserve(found.size());
    for (const auto& [number, name] : found) out << dir.absoluteFilePath(name);
    return out;
}

BackupSettingsCheck::Refusal BackupSettingsCheck::check(const BackupSettings& s)
{
    const QString one = s.path.trimmed(), two = s.path2.trimmed();
    if (s.useOne && (one.isEmpty() || !QFileInfo(one).isDir())) return {backupSettingsKeys::NoFolder, s.path, Path};
    if (s.useTwo && (two.isEmpty() || !QFileInfo(two).isDir())) return {backupSettingsKeys::NoFolder, s.path2, Path2};
    // cleanPath compares text only: "/b/" and "/b" count as one folder, while a symbolic link to
    // it does not.
    if (s.useOne && s.useTwo && QDir::cleanPath(one) == QDir::cleanPath(two))
        return {backupSettingsKeys::SameFolder, {}, None};
    if (s.keep > 127) return {backupSettingsKeys::Keep128, {}, None};
    bool numeric = false;
    const int hour = s.hour.trimmed().toInt(&numeric);
    if (numeric && hour > 127) return {backupSettingsKeys::Hour128, {}, None};
    if (s.everyhour && !s.everytime) return {backupSettingsKeys::EveryHour, {}, None};
    // Hours above 127 have already returned, so only the lower bound is left to test. Text that is
    // no number is refused only here, when every hour is chosen.
    if (s.everyhour && (!numeric || hour <= 0)) return {backupSettingsKeys::HourRange, {}, None};
    return {};
}
