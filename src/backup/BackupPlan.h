#pragma once
// The automatic backups' rules: when the daily backup is due, the one rotation slot shared by the
// daily and the exit backups, the archives of a slot per location, and a database archive written
// from a snapshot of the committed database. No widgets.
//
// An archive goes to `<folder>/<name><slot>.tbf` (daily) or `<name><slot>T.tbf` (on exit) in each
// chosen location that exists; when none of them got a copy, to the data folder. The day is marked
// done and the slot advanced only when at least one copy was written.
//
// Every archive holds the books, the voucher pictures and the report templates beside them: the books
// under their absolute path, each picture `images/<number>.jpg` and each template `fr/<name>.fr3`
// under that relative name, and the title picturesTitle(), which tells a restore that the archive
// holds every picture the books had. A template the template reader refuses is left out (a restore
// would refuse the archive for it), and said.

#include <QDate>
#include <QString>
#include <QStringList>

#include "store/Store.h"

class TBackupFile;

class BackupPlan {
public:
    // The number of rotation slots: the stored count when it is 1..127, else the first run's 3.
    static int keepCount(const BackupRecord& r);
    // The slot the next automatic backup writes: the stored one when inside the rotation, else 0.
    static int slot(const BackupRecord& r);
    static int nextSlot(const BackupRecord& r) { return (slot(r) + 1) % keepCount(r); }
    // Daily backups on, and the stored date (any time of day) is not today: earlier or later.
    static bool dailyDue(const BackupRecord& r, const QDate& today);
    // The chosen locations whose folder exists (trimmed texts), location one first.
    static QStringList locations(const BackupRecord& r);
    static QString archivePath(const QString& folder, const QString& name, int slot, bool onExit);
    // After a daily backup that wrote a copy: the day done (its time of day kept), the slot advanced.
    static void markDaily(BackupRecord& r, const QDate& today);
    // After an exit backup that wrote a copy.
    static void markExit(BackupRecord& r);

    // Writes the open database (`db`, committed first by the caller) into `archive` through `file`:
    // a snapshot taken with the SQLite backup API, stored under the database's own absolute path,
    // then the pictures of its images folder and the templates of its fr folder. False with the reason
    // (the snapshot or the archive failed; the component's error code set). `leftOut`: the templates
    // not archived, each "fr/<name>.fr3: <why>".
    static bool writeDatabaseArchive(TBackupFile& file, const QString& archive, QString* reason,
                                     QStringList* leftOut = nullptr);

    // The title of an archive that holds the books' pictures (archives titled otherwise hold the books alone).
    static QString picturesTitle() { return QStringLiteral("Backup Tavix images"); }
    // The name of a voucher's picture in the images folder: "<number>.jpg".
    static bool isPictureName(const QString& fileName);
    // The pictures in `folder` (absolute paths, by number).
    static QStringList picturesIn(const QString& folder);
    // A report template's file name in the fr folder: "<name>.fr3", no separator, no control
    // character, not hidden, at most 255 bytes.
    static bool isTemplateName(const QString& fileName);
    // The templates in `folder` (absolute paths, by name).
    static QStringList templatesIn(const QString& folder);
};

// The checks the backup screen runs when it closes, first failure first.
struct BackupSettings {
    bool useOne = false;
    QString path;
    bool useTwo = false;
    QString path2;
    int keep = 7;
    QString hour; // the hour text as shown
    bool everyhour = false;
    bool everytime = false;
};

// The keys of the refusals the check returns and the backup screen shows.
namespace backupSettingsKeys {
inline constexpr QLatin1String NoFolder("FOLDER");      // a chosen location is no folder
inline constexpr QLatin1String SameFolder("PATH2");     // both locations are one folder
inline constexpr QLatin1String Keep128("KEEP128");      // more than 127 copies kept
inline constexpr QLatin1String Hour128("HOUR128");      // an hour count above 127
inline constexpr QLatin1String EveryHour("EVERY_HOUR"); // every hour chosen without every exit
inline constexpr QLatin1String HourRange("HOUR_RANGE"); // every hour without a count from 1 to 127
} // namespace backupSettingsKeys

class BackupSettingsCheck {
public:
    enum Focus { None, Path, Path2 };
    struct Refusal {
        QString key;    // a backupSettingsKeys key; empty when the settings pass
        QString prefix; // the folder text before the NoFolder message
        Focus focus = None;
    };
    static Refusal check(const BackupSettings& s);
};
