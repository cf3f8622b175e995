#pragma once
// The parts of the main window's start-up that need no window: where the
// company's database file lives (and moving an older file there), the first-run
// initialisation of a new database, and the ledger-settings row.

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
    // Finds the database file of a working directory and moves an older one into
    // the data folder: "Lumora.tav" is renamed to "<name>.tav" (not at the root),
    // then "<name>.tav" or else the first "*.tav" of the working directory is
    // moved to db/<name>.tav unless that exists. A failed move is ignored; the
    // data folder is never created here.
    static DatabaseLocation locateDatabase(const QString& workingDir);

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
