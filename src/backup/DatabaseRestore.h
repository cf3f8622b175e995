#pragma once
// Restoring a company database from a backup archive, checked before anything is replaced. No widgets.
//
// The archive (every volume) is read into a temporary file of the program's own (ProgramTemporary) in
// the data folder; it must hold exactly one database besides the file-ID list and the pictures, named
// `<name>.tav`. On a connection of its own the file must pass `PRAGMA integrity_check`, hold the
// program's tables and a data version this program knows. Only then is the open database closed (when
// the archive holds the open company) and the file renamed over `<data folder>/<name>.tav`, with the
// live file's permissions, flushed with its folder, with no journal of the old file beside it. Any
// failure removes the temporary file and leaves the database open and byte-identical.
//
// The pictures of an archive that holds them (BackupPlan::picturesTitle) go with the company's books,
// all or nothing: they are read into a staging folder in images/ (`.lumora-restore-images-XXXXXX`), and
// a journal there names the books' temporary file. The rename of the books is the one moment the
// restore takes effect; after it the staged pictures replace those of their numbers and every other
// picture goes, so images/ holds exactly the archive's pictures (a picture the archive lacks belongs to
// no voucher of the restored books, or to a voucher of that number that had none). A journal whose
// books' temporary is still there belongs to a restore that never took effect and goes with its
// folder; one whose temporary is gone is finished, by the restore itself or, after a kill, by the
// next start (finishPictures). An archive without pictures (written before they went with the books),
// or of another company's books, leaves images/ as it is.

#include <QString>

class TBackupFile;

class DatabaseRestore {
public:
    struct Result {
        bool ok = false;
        QString reason;            // why it failed, in the user's words (with a technical detail)
        QString target;            // the restored file
        int pictures = -1;         // the pictures restored; -1: the pictures were left as they were
        QString picturesPending;   // after a restore: why the pictures are not all in place yet
    };
    // `reader` is the screen's component: its progress, Stop and next-volume handlers apply.
    static Result run(TBackupFile& reader, const QString& archive, const QString& dataFolder);
    // Empty when `path` is a database of this program that may be opened; else the reason.
    static QString check(const QString& path);
    // Finishes the pictures of a restore that took effect and removes the staging folders of those that
    // did not (at the start, before the data folder's leftover temporaries go). False with the picture
    // and why when a step fails (its journal kept for the next run).
    static bool finishPictures(const QString& dataFolder, QString* error = nullptr);
    // Called once restored books took their place, before their pictures follow: a test stops the
    // program there. Null, the default: nobody watches.
    using TakenEffectObserver = void (*)();
    static void setTakenEffectObserver(TakenEffectObserver observer);
};
