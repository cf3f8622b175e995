#pragma once
// The parts of the main window's start-up that need no window: where the
// company's database file lives (and the older file to move there), the books of
// another name found in the data folder, the first-run initialisation of a new
// database, and the ledger-settings row.

#include <QDateTime>
#include <QString>

#include "store/Store.h"

namespace lumora {

struct DatabaseLocation {
    QString workingDir; // as given, cleaned
    QString name;       // the company (database) name
    bool isRoot = false;
    QString dataFolder; // <working dir>/db
    QString oldPath;    // <working dir>/<name>.tav
    QString newPath;    // <working dir>/db/<name>.tav
};

class Startup {
public:
    // Where the database file of a working directory lives: db/<name>.tav, <name> the folder's name.
    static DatabaseLocation locateDatabase(const QString& workingDir);
    // The books of an older version to move into the data folder when it holds none of the company's
    // own: "<name>.tav", else "Lumora.tav" (not at the root), else the first "*.tav" in name order of the
    // working directory that is a database (a file that is none is never taken for books). Empty when
    // there are none, or the data folder is missing.
    static QString olderBooks(const DatabaseLocation& loc);

    // The books of other names in the data folder when it holds none of the company's own name (a company
    // folder renamed or copied): its "*.tav" files that are databases, the program's hidden temporaries
    // aside, in name order. Empty when the company's own file or the data folder is missing.
    static QStringList otherBooks(const DatabaseLocation& loc);
    // Makes the books at `other` (one of otherBooks, or olderBooks: none when empty) the company's own:
    // their log (or an older version's journal) is folded in first, so that one file carries them whole,
    // and that file is renamed to the company's file durably. A kill at any moment leaves the books whole
    // under one of the two names. Raises dbException when the books cannot be folded (another process
    // holds them, not a database, not writable); false with the cause in words when the rename fails.
    static bool adoptBooks(const DatabaseLocation& loc, const QString& other, QString* cause);

    // Initialises a database without a settings row: the Config row at the
    // current data version, the built-in chart (only when no account is stored
    // yet) with any missing top account, and the ledger settings (only when the
    // row is missing). Nothing is committed.
    static void initialiseNewDatabase(const QString& companyName, const QDateTime& now);

    // The ledger settings of a new database.
    static AccValue defaultLedgerSettings(const QDateTime& now);
    // Inserts the ledger settings when the row is missing; true when inserted.
    static bool ensureLedgerSettings(const QDateTime& now);
};

} // namespace lumora
