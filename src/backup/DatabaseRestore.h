#pragma once
// Restoring a company's books from a backup archive, checked before anything is replaced. No widgets.
//
// The archive (every volume) is read into a temporary file of the program's own (ProgramTemporary) in
// the data folder; besides the file-ID list, the pictures and the report templates it must hold
// exactly one database, `<name>.tav`. Every entry is checked as it arrives, before anything takes
// effect, and a refusal names the entry and why: a name with a control character, a picture not named
// `images/<number>.jpg` or a template not named `fr/<name>.fr3` (a backslash, a part leading out of the
// folder), one picture or template twice, a picture that does not start as a JPEG or grows past the
// picture limit, a template past the template reader's 32 MB, books that do not start as an SQLite
// file. Once whole, a picture must be a JPEG within the picture limit by its header (PictureFile, the
// rule of an attached picture) and a template must read as the designer reads it (TemplateFile). On a
// connection of its own the books must pass `PRAGMA integrity_check`, hold the program's tables and a
// data version this program knows.
//
// The archive's books take the place of the company's books (`books`) whatever their name in the
// archive: books of another name only when the caller's question agrees. Only then is the open
// database closed (when it is the company's) and the file renamed over the company's, with the live
// file's permissions, flushed with its folder, with no journal of the old file beside it. Any failure
// removes the temporary file and leaves the database open and byte-identical.
//
// The pictures of an archive that holds them (BackupPlan::picturesTitle) and the archive's templates
// go with the books, all or nothing: they are read into staging folders in images/ and fr/
// (`.lumora-restore-images-XXXXXX`, `.lumora-restore-templates-XXXXXX`), each with a journal that
// names the books' temporary file. The rename of the books is the one moment the restore takes effect;
// after it the staged files take their places: images/ then holds exactly the archive's pictures (a
// picture the archive lacks belongs to no voucher of the restored books, or to a voucher of that
// number that had none), and fr/ holds the archive's templates in place of those of their names, the
// others kept. A journal whose books' temporary is still there belongs to a restore that never took
// effect and goes with its folder; one whose temporary is gone is finished, by the restore itself or,
// after a kill, by the next start (finishRestore). An archive without pictures (written before they
// went with the books) leaves images/ as it is; one without templates leaves fr/ as it is.

#include <QString>

#include <functional>

class TBackupFile;

class DatabaseRestore {
public:
    struct Result {
        bool ok = false;
        QString reason;            // why it failed, in the user's words (with a technical detail)
        QString target;            // the restored file
        int pictures = -1;         // the pictures restored; -1: the pictures were left as they were
        int templates = 0;         // the templates restored
        QString picturesPending;   // after a restore: why the pictures or templates are not all in place yet
    };
    // Asked when the archive's books carry another file name than the company's (both names given):
    // true restores them as the company's books.
    using OtherBooksQuestion = std::function<bool(const QString& archived, const QString& company)>;
    // `reader` is the screen's component: its progress, Stop and next-volume handlers apply. `books`
    // is the company's books file (`<data folder>/<name>.tav`); without a question, books of another
    // name are refused.
    static Result run(TBackupFile& reader, const QString& archive, const QString& books,
                      const OtherBooksQuestion& otherBooks = {});
    // Empty when `path` is a database of this program that may be opened; else the reason.
    static QString check(const QString& path);
    // Finishes the pictures and templates of a restore that took effect and removes the staging folders
    // of those that did not (at the start, before the data folder's leftover temporaries go). False with
    // the file and why when a step fails (its journal kept for the next run).
    static bool finishRestore(const QString& dataFolder, QString* error = nullptr);
    // Called once restored books took their place, before their pictures follow: a test stops the
    // program there. Null, the default: nobody watches.
    using TakenEffectObserver = void (*)();
    static void setTakenEffectObserver(TakenEffectObserver observer);
    // How an entry's name is shown in a refusal: control characters as their visible symbols.
    static QString entryText(const QString& stored);
};
