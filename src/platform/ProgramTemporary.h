#pragma once
// The program's own temporary files, recognisable by their names and safe to clean up.
//
// A temporary is `<folder>/.lumora-<kind>-<stem>.<six letters or digits>` (kinds: backup, snapshot,
// restore, file: a file replaced through AtomicFile), created anew (never over an existing file) and
// held under an exclusive flock(2) for as long as its ProgramTemporary lives. The kernel drops the lock however the process ends, so a
// temporary nobody holds is the leftover of a run that was killed or lost its power:
// removeLeftoverTemporaries removes those, with SQLite's "-journal", "-wal" and "-shm" files beside
// them, and nothing whose name was not made here.
//
// The writes go straight to the file descriptor, so a failure keeps its errno and is told by
// fileErrorCause (AtomicFile.h) in the user's words.

#include <QString>

#include "platform/AtomicFile.h"

class ProgramTemporary {
public:
    enum Kind { Backup, Snapshot, Restore, File };

    ProgramTemporary() = default;
    // Closes the file (the lock ends) and removes it unless it was renamed away.
    ~ProgramTemporary();
    ProgramTemporary(const ProgramTemporary&) = delete;
    ProgramTemporary& operator=(const ProgramTemporary&) = delete;

    // Creates and locks a new temporary in `folder`; false with the reason in the user's words.
    bool create(const QString& folder, Kind kind, const QString& stem, QString* error);
    const QString& path() const { return m_path; }
    // Appends all bytes; false with the cause.
    bool write(const char* data, qint64 size, QString* error);
    qint64 size() const { return m_size; }
    // fsync(2); false with the cause.
    bool sync(QString* error);
    // Renames the file over `target` and makes the rename durable; the lock stays until destruction.
    bool renameTo(const QString& target, QString* error);
    // The file at path() was replaced by a rename: holds (locks) the new one instead.
    bool relock();
    // Closes and removes the file and its SQLite files.
    void remove();

private:
    bool fail(QString* error);
    void close();

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    bool m_renamed = false;
};

// Removes the program's temporaries in `folder` that no running process holds; returns how many
// temporaries (not counting SQLite's files beside them) were removed.
int removeLeftoverTemporaries(const QString& folder);

// Removes SQLite's "-journal", "-wal" and "-shm" files of the database at `path`.
void removeSqliteFiles(const QString& path);

// The program's earlier versions named their temporaries as QTemporaryFile does (a pattern ending in six
// letters or digits) and held no lock: in the data folder `.snapshot-XXXXXX` and `.restore-XXXXXX` (with
// SQLite's files beside them), in its pictures folder `.<number>.jpg.XXXXXX` and
// `.<number>.jpg.saving<n>.XXXXXX`, beside an archive `.<archive or volume name>.XXXXXX`. Only one copy
// runs for a company, so once its books are held none of them is in use. Removes the files in `folder`
// whose whole name has one of those shapes (`archive`: the archive's file name, or empty for the names
// of the data folder and its pictures folder); returns how many.
int removeEarlierVersionTemporaries(const QString& folder, const QString& archive = {});
