#pragma once
// The database object over one SQLite file.
//
// - A transaction is always open: commit() = COMMIT + BEGIN, rollback() = ROLLBACK + BEGIN. The file
//   keeps a write-ahead log ("<file>-wal") while open: commit() returns once the log is synced
//   (synchronous=FULL), so a commit survives a crash or power cut; close() moves the log into the file
//   and removes it, and foldLog() copies it into the file while open (the program calls it when idle
//   after a commit, so the file alone soon holds every commit). The program's own copies still go
//   through snapshotTo() (the SQLite backup API), never by copying the file.
// - dbSavepoint undoes only the part of a save that it covers (a save that may be refused half-way).
// - The file is locked exclusively while open: a second process (or a second database object) that opens
//   the same file gets userCount() == 2 and must close again.
// - Query selections that do not parse select no rows (logged with LUMORA_QUERY_LOG=1 in the environment,
//   counted by dbDatabase::queryFailures()); file errors (I/O, corruption, disk full) raise dbException.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QString>
#include <QStringList>

#include "store/FileLife.h"
#include "store/Reference.h"
#include "store/Schema.h"
#include "store/Types.h"

struct sqlite3;
struct sqlite3_stmt;
struct dbTranslationCache;

// What keeps a database file from being written, as the disk says at the moment of asking.
enum class dbWriteBlock { None, ReadOnlyFile, ReadOnlyFolder, ReadOnlyMedia, MissingFolder };

// What a dbException of a file error means, from the SQLite code it carries (getArgument()); a commit
// whose outcome is unknown (dbCommitOutcomeUnknown) is OutcomeUnknown.
enum class dbFailureKind { Other, ReadOnly, CannotOpen, DiskFull, InputOutput, Corrupt, Busy, NoMemory, OutcomeUnknown };
dbFailureKind dbClassifyFailure(const dbException& e);

// The 16 bytes every SQLite 3 database file starts with ("SQLite format 3" and a NUL).
inline constexpr char dbFileStart[16] = "SQLite format 3";
// Whether the file at `path` can be read and starts as an SQLite 3 database.
bool dbStartsAsDatabase(const QString& path);

// What reopen did: the books opened again on the same path; opened again, but a check of the file found it
// damaged; not yet (the file is still out of reach); not now (a write is open or a statement still reads);
// failed (the file does not open again here: closed); the file at the path is not the books this object had
// open (another copy put in their place: nothing opened, replaced() from then on).
enum class dbReopen { Reopened, Damaged, NotYet, NotNow, Failed, Replaced };

// What foldLog did: the log copied into the file; nothing there to copy; not now (a write is open or a
// statement still reads: ask again later); failed (every commit stays in the log).
enum class dbLogFold { Folded, Nothing, NotNow, Failed };

class dbDatabase {
public:
    enum dbAccessType { dbReadOnly = 0, dbAllAccess = 1 };

    explicit dbDatabase(dbAccessType type = dbAllAccess, size_t dbInitSize = 0x100000,
                        size_t dbExtensionQuantum = 0x400000, size_t dbInitIndexSize = 0x80000, int nThreads = 1);
    virtual ~dbDatabase();
    dbDatabase(const dbDatabase&) = delete;
    dbDatabase& operator=(const dbDatabase&) = delete;

    // Opens (creating when missing) the file and every registered table. False when the file cannot be
    // opened, is not a database, or the folder is refused; raises dbException 17 when a stored table
    // conflicts with its record type. When another process holds the file the result is true and
    // userCount() is 2: close and give up.
    // A file that may not be written (probeWriting) is opened read-only: reading works, every write
    // raises dbException (dbFileError, SQLITE_READONLY) and changes nothing. Such a file holds only a
    // shared lock, so other readers may open it too (none of them can write).
    // The page size of a file this store creates (an existing file keeps its own).
    static constexpr int pageSizeOfNewFiles = 2048;
    virtual bool open(const QString& name, const QString& fileName = QString(), int waitLockTimeoutMsec = -1,
                      unsigned commitDelaySec = 0);
    virtual void close();
    bool isOpen() const { return handle_ != nullptr; }
    // True when the open file is read-only for this process.
    bool isReadOnly() const { return handle_ != nullptr && readOnly_; }
    // What keeps `path` (an existing database file, or one to create) from being written: a read-only
    // mount, a folder without write permission, a file without write permission. The kernel's
    // access(2) decides for an ordinary user; a privileged process (root) passes every permission
    // check, so for it a file or folder that carries no write bit at all also counts as read-only:
    // the owner's "read-only" mark on a company holds for every user.
    static dbWriteBlock probeWriting(const QString& path);
    // The same for the open file, asked now.
    dbWriteBlock writeBlock() const { return probeWriting(fileName_); }

    // A commit whose COMMIT failed in the middle of writing to the file (an I/O error: a share gone as it
    // wrote) raises dbCommitOutcomeUnknown: the file may hold it or not, and only the file opened again
    // tells. Any other failed commit stored nothing.
    void commit();
    void rollback();

    // The books lost: an I/O error, or a check of the path (checkReach), showed the file out of reach (a
    // network share gone) or its connection dead (the share back: the connection still points at the file
    // of the old mount). From then on nothing is read or written (each use raises dbFileError, SQLITE_IOERR,
    // at once; a rollback only forgets) until reopen(). A read that found the file malformed loses the books
    // too, until a check of the file opened again says whether it is damaged.
    bool lost() const { return handle_ != nullptr && life_.lost(); }
    // True when a check of the file found it damaged (reopen after a malformed read).
    bool damaged() const { return handle_ != nullptr && life_.damaged; }
    // The books replaced: another file stands at their path (a copy restored by hand, a folder-sync tool),
    // or the log beside it is not theirs. The connection keeps the books it had (snapshotTo still copies
    // them while it reads); every commit raises dbBooksReplaced and writes nothing, and closing leaves the
    // files at the path as they stand. Found by checkReach, by the check before each commit and fold, or by reopen.
    bool replaced() const { return handle_ != nullptr && life_.replaced(); }
    // Whether the open file is still the file at its path, in reach and the books' own: false, and the books
    // lost, when the path cannot be reached or another mount answers there (a share mounted again); false,
    // and the books replaced, when another file stands there. A stat of the path and a read of its log.
    bool checkReach();
    // Whether the file at the open books' path reads as a database now.
    bool fileInReach() const { return dbStartsAsDatabase(fileName_); }
    // Opens lost books again on the same path: the file there is first checked to be the books this object
    // had open (its header and its log's as last seen, and the mark of the last commit): another copy is
    // not opened (Replaced). The dead connection goes without touching the file at the
    // path (its log stays where it is, for the new connection to read), the file is opened as at the start
    // (exclusive lock, log), and, when a malformed read lost the books, checked (quick_check). Then every
    // check handed to whenReopened runs once: what they found goes to `found`, and how many commits of
    // unknown outcome no check looked up to `unchecked`.
    dbReopen reopen(QStringList* found = nullptr, int* unchecked = nullptr);
    // A check to run once after the books are opened again: what it finds in the user's words (a save whose
    // outcome was unknown: stored or not).
    void whenReopened(std::function<QString()> check) { life_.reopenChecks.push_back(std::move(check)); }
    void beginTransaction(int lockType = dbSharedLock) { (void)lockType; } // one is always open

    // Copies the commits in the log into the file and syncs the file, so that the file alone (copied,
    // mailed, synced by date) holds every commit. Only between writes: while the transaction has written
    // or a statement still reads it does nothing (NotNow); the open transaction, having only read, ends
    // and begins again. A failure (its reason in `error`) loses nothing: the commits stay in the log, the
    // next fold or the close copies them. Nothing to do on a closed or read-only database.
    dbLogFold foldLog(QString* error = nullptr);
    // Whether commits went to the log since the open or the last fold.
    bool logUnfolded() const { return handle_ != nullptr && !readOnly_ && unfolded_; }
    // Called after each commit that wrote (the program folds the log a moment later); none by default.
    void setAfterWrite(std::function<void()> observer) { afterWrite_ = std::move(observer); }
    // Asked before each write to the books: before the first write of each transaction, before each
    // commit that wrote and before each fold of the log. It raises (dbBooksTakenOver) when this program
    // may not write them any more: nothing is written, the caller rolls back, and closing then leaves
    // the log unfolded beside the file. A failure of the file is asked about first too: books another
    // program writes may fail to read here, and that is what is said then. None by default.
    void setWriteCheck(std::function<void()> check) { writeCheck_ = std::move(check); }
    // Brings a closed file to one whole file: its log folded in and removed, a hot journal rolled back.
    // Raises dbException: dbLockedByOtherProcess when another process holds it, dbFileError when it
    // cannot be opened or written (not a database, read-only, disk full) or its log stays beside it.
    static void foldClosedFile(const QString& path);

    // Named savepoints (prefer the RAII class dbSavepoint).
    void savepoint(const QString& name);
    void releaseSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name); // undoes since the savepoint and releases it

    void setConfirmDeleteColumns(bool on) { confirmDeleteColumns_ = on; }

    // 0 when closed, 1 when this object holds the file, 2 when another process holds it.
    int userCount() const;
    // True when the last open created the file (or found it empty): a new database.
    bool createdNew() const { return createdNew_; }
    // Writes a consistent copy of the committed database to `path` (replacing its content in place: an
    // existing file keeps its inode, so a lock held on it stays). Refused (false, with the reason) while
    // the open transaction holds uncommitted changes: commit first. `osError`: the system's errno of a
    // failed write (0 when the failure was not the system's).
    bool snapshotTo(const QString& path, QString* error = nullptr, int* osError = nullptr);
    QString getName() const { return name_; }
    QString getFileName() const { return fileName_; }

    // Record access by table descriptor (what cursors and insert<T> use).
    oid_t insertRecord(dbTableDescriptor& table, const void* record);
    // Inserts the records with one statement (a table without array fields; others one by one).
    void insertRecords(dbTableDescriptor& table, const std::vector<const void*>& records);
    void updateRecord(dbTableDescriptor& table, oid_t oid, const void* record);
    void removeRecord(dbTableDescriptor& table, oid_t oid);
    bool fetchRecord(dbTableDescriptor& table, oid_t oid, void* record); // false: no such record
    bool exists(dbTableDescriptor& table, oid_t oid);
    template <class T> dbReference<T> insert(const T& record)
    {
        return dbReference<T>(insertRecord(T::dbDescriptor(), &record));
    }
    template <class T> bool isLive(const dbReference<T>& r)
    {
        return !r.isNull() && exists(T::dbDescriptor(), r.getOid());
    }

    // Selection of oids for a cursor. Returns false (and logs) when the query does not translate or
    // compile; raises dbException on file errors.
    bool selectOids(dbTableDescriptor& table, const class dbQuery* query, std::vector<oid_t>& out);

    // Translates a query to SQL (for tests and diagnostics): empty string and the error when it fails.
    static QString translate(dbTableDescriptor& table, const dbQuery& query, QString* error = nullptr);

    static int queryFailures(); // selections that failed to translate or compile, since start
    static void resetQueryFailures();

    sqlite3* handle() const { return handle_; }
    sqlite3_stmt* acquireStatement(const QString& sql);                    // cached; raise on failure
    sqlite3_stmt* tryAcquireStatement(const QString& sql, QString* error); // null on SQL error, raise on file error
    void releaseStatement(sqlite3_stmt* st);
    void exec(const char* sql); // raise on failure
    [[noreturn]] void raise(int rc, const QString& context) const;
    void ensureTable(dbTableDescriptor& table);
    void adoptTable(dbTableDescriptor& table); // a table registered while open
    void checkOpen() const;

protected:
    bool openFile(const QString& path, int waitLockTimeoutMsec);
    void walMode();                  // raises when the file cannot use a write-ahead log
    void restartLog();               // after a fold: the log begun afresh, so the next commit syncs once
    int runKept(const QString& sql); // one step of a kept statement: SQLITE_OK when done
    void writeArrays(dbTableDescriptor& table, oid_t oid, const void* record, bool replace);

    sqlite3* handle_ = nullptr;
    QString name_;
    QString fileName_;
    bool confirmDeleteColumns_ = false;
    bool lockedByOther_ = false;
    bool createdNew_ = false;
    bool readOnly_ = false;
    bool unfolded_ = false;                // commits in the log since the open or the last fold
    mutable dbFileLife life_;              // which file is open, and what became of it
    bool pathHoldsLastCommit();            // whether the file at the path holds it (opened aside to read)
    void checkStillOurs();                 // raises dbBooksReplaced when another file stands at the path
    std::function<void()> afterWrite_;     // told after each commit that wrote
    std::function<void()> writeCheck_;     // asked before writing
    void confirmWriting(sqlite3_stmt* st = nullptr); // raises when writeCheck_ refuses (st: only when it writes first)
    bool writingConfirmed();
    std::vector<dbTableDescriptor*> pendingTables_; // created inside a transaction not yet committed
    int savepointSeq_ = 0;
    // Moves on at every end of a transaction but a clean savepoint's own rollback (see dbSavepoint).
    quint64 transactionEnds_ = 0;
    void rollbackUncounted();
    // Prepared statements by their SQL text: the idle ones, reset with their bindings cleared, are reused
    // by the next statement of the same text; the busy ones are in use, each with the list it returns to
    // (entries of idle_ stay until close). Closing finalizes them all.
    std::unordered_map<QString, std::vector<sqlite3_stmt*>> idle_;
    size_t idleCount_ = 0;
    std::vector<std::pair<sqlite3_stmt*, std::vector<sqlite3_stmt*>*>> busy_;
    std::unique_ptr<dbTranslationCache> translations_; // condition SQL by table and query shape

    friend class dbSavepoint;
};

// Undoes everything since its construction unless release() was called; rollback() undoes explicitly.
// Taken while the open transaction has written nothing, it is no SQL savepoint at all: undoing is
// rolling the transaction back and keeping is doing nothing (a save's first write then needs no copy of
// each page it changes). Either way a commit or rollback of the whole transaction ends it, as it ends
// an SQL savepoint: a later rollback() of it then changes nothing.
class dbSavepoint {
public:
    explicit dbSavepoint(dbDatabase& database);
    dbSavepoint(); // on the global db
    ~dbSavepoint();
    dbSavepoint(const dbSavepoint&) = delete;
    dbSavepoint& operator=(const dbSavepoint&) = delete;
    void release();
    void rollback();

private:
    dbDatabase& db_;
    QString name_;
    bool done_ = false;
    bool clean_ = false;        // taken with nothing written: no SQL savepoint
    quint64 transaction_ = 0;   // the transaction it was taken in (clean ones)
};

// A prepared SQL statement with bound parameters for hot paths (reports over years of data):
//     dbStatement st("SELECT sum(value) FROM Voucher WHERE accCat=?1");
//     st.bind(1, ref); if (st.next()) total = st.real(0);
// Raises dbException on SQL and file errors. Parameters are 1-based, columns 0-based.
class dbStatement {
public:
    explicit dbStatement(const QString& sql);
    dbStatement(dbDatabase& database, const QString& sql);
    ~dbStatement();
    dbStatement(const dbStatement&) = delete;
    dbStatement& operator=(const dbStatement&) = delete;

    dbStatement& bind(int index, qint64 v);
    dbStatement& bind(int index, int v) { return bind(index, qint64(v)); }
    dbStatement& bind(int index, double v);
    dbStatement& bind(int index, const QString& v);
    dbStatement& bind(int index, const dbAnyReference& r); // null reference binds NULL
    dbStatement& bind(int index, const tavixTDateTime& d) { return bind(index, d.stamp); }
    bool next();  // true: a row is ready
    void reset(); // run again with new bindings
    qint64 integer(int col) const;
    double real(int col) const;
    QString text(int col) const;
    // The column's text as its UTF-8 bytes, valid until the next step (no copy).
    QByteArrayView utf8(int col) const;
    bool isNull(int col) const;
    int execute(); // runs to the end; the number of rows changed

private:
    dbDatabase& db_;
    sqlite3_stmt* st_ = nullptr;
};

// A file system check for tavixDatabase::open: refuses folders on network file systems and on CDs and
// DVDs; a read-only mount of another file system is Local (its books open read-only).
enum class tavixFolderKind { Local, Network, ReadOnlyMedia, Missing };
using tavixFolderProbe = std::function<tavixFolderKind(const QString& folder)>;

class tavixDatabase : public dbDatabase {
public:
    using dbDatabase::dbDatabase;

    // name: the database (company) name; fileName: the file, "<name>.tav" in the current directory when
    // empty. Refuses (false) a folder on a network file system, a CD or a DVD, and a file that is not
    // an SQLite database (left byte-identical). Touches the file's modification time.
    bool open(const QString& name, const QString& fileName = QString(), int waitLockTimeoutMsec = -1,
              unsigned commitDelaySec = 0) override;
    void touchFile();
    QString rootPath() const { return rootPath_; }

    static tavixFolderKind probeFolder(const QString& folder); // statfs / statvfs
    static void setFolderProbe(tavixFolderProbe probe);        // tests inject; empty restores the default

private:
    QString rootPath_;
};

extern tavixDatabase db;

template <class T> dbReference<T> insert(const T& record) { return db.insert(record); }
// Inserts every record of `records` with one statement where the table allows it.
template <class T> void insertAll(const std::vector<T>& records)
{
    std::vector<const void*> all;
    all.reserve(records.size());
    for (const T& r : records) all.push_back(&r);
    db.insertRecords(T::dbDescriptor(), all);
}
