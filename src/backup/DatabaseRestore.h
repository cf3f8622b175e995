#pragma once
// Restoring a company database from a backup archive, checked before anything is replaced. No widgets.
//
// The archive (every volume) is read into a temporary file of the program's own (ProgramTemporary) in
// the data folder; it must hold exactly
// one file besides the file-ID list, named `<name>.tav`. On a connection of its own the file must pass
// `PRAGMA integrity_check`, hold the program's tables and a data version this program knows. Only then
// is the open database closed (when the archive holds the open company) and the file renamed over
// `<data folder>/<name>.tav`, flushed with its folder, with no journal of the old file beside it. Any
// failure removes the temporary file and leaves the database open and byte-identical.

#include <QString>

class TBackupFile;

class DatabaseRestore {
public:
    struct Result {
        bool ok = false;
        QString reason;            // why it failed, in the user's words (with a technical detail)
        QString target;            // the restored file
    };
    // `reader` is the screen's component: its progress, Stop and next-volume handlers apply.
    static Result run(TBackupFile& reader, const QString& archive, const QString& dataFolder);
    // Empty when `path` is a database of this program that may be opened; else the reason.
    static QString check(const QString& path);
};
