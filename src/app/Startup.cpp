/*
 * Works out where a company's database file belongs, finds books lying elsewhere and fills a new
 * database. locateDatabase builds the paths the search and move methods take. olderBooks and
 * otherBooks answer only while newPath is missing and the data folder exists, and adoptBooks moves
 * a chosen file to newPath. initialiseNewDatabase and ensureLedgerSettings write rows instead, so
 * they need an open database; neither calls commit itself.
 */
#include "app/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ledger/accounts/ChartOfAccounts.h"
#include "platform/AtomicFile.h"
#include "platform/InstanceGuard.h"
#include "app/DataUpgrade.h"

namespace lumora {

DatabaseLocation Startup::locateDatabase(const QString& workingDir)
{
    DatabaseLocation loc;
    loc.workingDir = QDir::cleanPath(workingDir);
    loc.isRoot = QDir(loc.workingDir).isRoot();
    loc.name = companyNameFromDir(loc.workingDir);
    const QDir work(loc.workingDir);
    const QString fileName = loc.name + QStringLiteral(".tav");
    loc.oldPath = work.filePath(fileName);
    loc.dataFolder = work.filePath(QStringLiteral("db"));
    loc.newPath = QDir(loc.dataFolder).filePath(fileName);
    return loc;
}

QString Startup::olderBooks(const DatabaseLocation& loc)
{
    if (QFileInfo::exists(loc.newPath) || !QFileInfo(loc.dataFolder).isDir()) return {};
    const QDir work(loc.workingDir);
    // The order is the preference: the company's own name, then Lumora.tav unless this is a root
    // folder, then the rest by name. A file listed twice does no harm, as the first match is
    // returned.
    QStringList candidates{loc.oldPath};
    if (!loc.isRoot) candidates << work.filePath(QStringLiteral("Lumora.tav"));
    for (const QString& name :
         work.entryList({QStringLiteral("*.tav")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        candidates << work.filePath(name);
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile() && dbStartsAsDatabase(path)) return path;
    return {};
}

// Returns every match rather than the first, leaving the choice to the caller.
QStringList Startup::otherBooks(const DatabaseLocation& loc)
{
    QStringList found;
    if (QFileInfo::exists(loc.newPath) || !QFileInfo(loc.dataFolder).isDir()) return found;
    const QDir data(loc.dataFolder);
    // Hidden names are the program's own temporaries (".lumora-restore-<name>.tav", ...).
    for (const QString& name : data.entryList({QStringLiteral("*.tav")}, QDir::Files, QDir::Name))
        if (dbStartsAsDatabase(data.filePath(name))) found << data.filePath(name);
    return found;
}

bool Startup::adoptBooks(const DatabaseLocation& loc, const QString& other, QString* cause)
{
    // Empty is what olderBooks returns when it finds nothing, so having nothing to move counts as
    // success.
    if (other.isEmpty()) return true;
    // One file, whole on its own, moves in one rename: the log never travels apart from its file.
    dbDatabase::foldClosedFile(other);
    return renameDurably(other, loc.newPath, cause);
}

// A new database starts at kCurrentDataVersion, so values that upgrade steps give older books have
// to be set here as well.
AccValue Startup::defaultLedgerSettings(const QDateTime& now)
{
    AccValue v;
    v.generalLedger = 1;
    v.yearEnd = tavixTDateTime(0.0);
    v.beginDate = DataUpgrade::defaultBeginDate(now);
    v.signature = true;
    v.closeCat = nullptr;
    v.purchaseTax = nullptr;
    v.saleTax = nullptr;
    v.dec_len = 2;
    v.orderMethod = 1;
    v.listCount = 1000;
    v.pageHeight = 297;
    return v;
}

// True only when a row was added; an existing row is left as it is.
bool Startup::ensureLedgerSettings(const QDateTime& now)
{
    dbCursor<AccValue> cursor;
    if (cursor.select() > 0) return false;
    insert(defaultLedgerSettings(now));
    return true;
}

void Startup::initialiseNewDatabase(const QString& companyName, const QDateTime& now)
{
    Config config;
    config.version = int2(kCurrentDataVersion);
    config.lastBackupDate = tavixTDateTime(0.0);
    config.everytime = false;
    config.everyday = true;
    config.lastBackup = 0;
    config.totalBackup = 3;
    config.password = QString();
    config.companyName = companyName;
    insert(config);

    ChartOfAccounts chart;
    // A chart already stored (a file that lost only its settings row) is kept:
    // the built-in chart is loaded only into an empty table.
    if (ChartOfAccounts::accountCount() == 0) chart.importBuiltin();
    // Runs for a kept chart as well as for one just imported.
    chart.InsertMissingTopAccounts();

    ensureLedgerSettings(now);
}

} // namespace lumora
