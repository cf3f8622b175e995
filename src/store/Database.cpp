#include "store/Database.h"
#include "store/LedgerTotals.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QHash>

#include <sqlite3.h>

#include "store/Query.h"
#include "store/QueryTranslator.h"
#include "store/Records.h"

tavixDatabase db(dbDatabase::dbAllAccess, 0x100000, 0x400000, 0x80000, 1);

namespace {
int queryFailureCount = 0;

// Kept for the whole process (never destroyed), since the global db may close at exit after them.
std::vector<dbTableDescriptor*>& registry()
{
    static auto* r = new std::vector<dbTableDescriptor*>;
    return *r;
}

// SQLite's own file layer refuses full paths longer than 512 bytes. This layer accepts longer ones and,
// when the full path is too long, keeps a path relative to the current directory as the file's name.
sqlite3_vfs* baseVfs = nullptr;
sqlite3_vfs longPathVfs;

int longFullPathname(sqlite3_vfs*, const char* name, int nOut, char* out)
{
    const int baseOut = std::min(nOut, baseVfs->mxPathname + 1);
    const int rc = baseVfs->xFullPathname(baseVfs, name, baseOut, out);
    if (rc == SQLITE_OK) return rc;
    const size_t len = std::strlen(name);
    if (name[0] != '/' && len + 1 < size_t(nOut)) {
        std::memcpy(out, name, len + 1);
        return SQLITE_OK;
    }
    return rc;
}

// The write-ahead log gets its frames one header and one page at a time, each a write of its own. This
// layer gathers consecutive writes to the log and hands them to the file as one write when SQLite syncs,
// reads, sizes or truncates the log (or the gathered bytes reach the limit): a commit of ten pages is one
// write and one sync. A commit returns only after the sync (synchronous=FULL), so nothing it wrote waits
// here when it returns.
struct WalFile {
    sqlite3_file base;
    sqlite3_file* real; // the base layer's file, right after this struct
    char* buffer;
    sqlite3_int64 start; // where the gathered bytes go
    int length;
};
constexpr int walGatherLimit = 120 * 1024; // the unix layer writes at most 128 KiB - 1 in one call
sqlite3_io_methods walMethods;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<WalFile*>(f)->real; }

// The system's error of the last write to a log that failed (0: none failed since it was cleared). SQLite
// keeps no errno of a failed write to tell a write refused before it left (a share already gone) from one
// that may have reached the file.
thread_local int logWriteErrno = 0;

const QString replacedText = QStringLiteral("the books' file was replaced by another file");

// The mark of the last commit a connection's file holds (0: none); none when it cannot be read.
std::optional<qint64> commitMarkIn(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    std::optional<qint64> mark;
    if (sqlite3_prepare_v2(h, "SELECT mark FROM LastCommit WHERE id=1", -1, &st, nullptr) == SQLITE_OK) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) mark = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    }
    sqlite3_finalize(st);
    return mark;
}

int walWriteThrough(WalFile* w, const void* data, int amount, sqlite3_int64 offset)
{
    const int rc = w->real->pMethods->xWrite(w->real, data, amount, offset);
    if (rc != SQLITE_OK) logWriteErrno = errno;
    return rc;
}

int walFlush(WalFile* w)
{
    if (w->length == 0) return SQLITE_OK;
    const int length = w->length;
    w->length = 0;
    return walWriteThrough(w, w->buffer, length, w->start);
}

int walFlushed(sqlite3_file* f) { return walFlush(reinterpret_cast<WalFile*>(f)); }

int walClose(sqlite3_file* f)
{
    auto* w = reinterpret_cast<WalFile*>(f);
    const int flushed = walFlush(w);
    sqlite3_free(w->buffer);
    w->buffer = nullptr;
    const int rc = w->real->pMethods->xClose(w->real);
    return flushed != SQLITE_OK ? flushed : rc;
}

int walRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset)
{
    const int rc = walFlushed(f);
    return rc != SQLITE_OK ? rc : realOf(f)->pMethods->xRead(realOf(f), out, amount, offset);
}

int walWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    auto* w = reinterpret_cast<WalFile*>(f);
    if (w->length > 0 && offset == w->start + w->length && w->length + amount <= walGatherLimit) {
        std::memcpy(w->buffer + w->length, data, size_t(amount));
        w->length += amount;
        return SQLITE_OK;
    }
    const int rc = walFlush(w);
    if (rc != SQLITE_OK) return rc;
    if (amount > walGatherLimit) return walWriteThrough(w, data, amount, offset);
    if (!w->buffer && !(w->buffer = static_cast<char*>(sqlite3_malloc(walGatherLimit))))
        return walWriteThrough(w, data, amount, offset);
    std::memcpy(w->buffer, data, size_t(amount));
    w->start = offset;
    w->length = amount;
    return SQLITE_OK;
}

int walTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    const int rc = walFlushed(f);
    return rc != SQLITE_OK ? rc : realOf(f)->pMethods->xTruncate(realOf(f), size);
}

int walSync(sqlite3_file* f, int flags)
{
    const int rc = walFlushed(f);
    return rc != SQLITE_OK ? rc : realOf(f)->pMethods->xSync(realOf(f), flags);
}

int walFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    const int rc = walFlushed(f);
    return rc != SQLITE_OK ? rc : realOf(f)->pMethods->xFileSize(realOf(f), size);
}

int walFileControl(sqlite3_file* f, int op, void* arg)
{
    const int rc = walFlushed(f);
    return rc != SQLITE_OK ? rc : realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}

int walFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    const int rc = walFlushed(f);
    return rc != SQLITE_OK ? rc : realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}

// The other calls go to the base layer's file as they are.
int walLock(sqlite3_file* f, int lock) { return realOf(f)->pMethods->xLock(realOf(f), lock); }
int walUnlock(sqlite3_file* f, int lock) { return realOf(f)->pMethods->xUnlock(realOf(f), lock); }
int walCheckReservedLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int walSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int walDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int walShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int walShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void walShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int walShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int walUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, p);
}

int lumoraOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    if (!(flags & SQLITE_OPEN_WAL)) return baseVfs->xOpen(baseVfs, name, file, flags, outFlags);
    auto* w = reinterpret_cast<WalFile*>(file);
    std::memset(w, 0, sizeof(WalFile));
    w->real = reinterpret_cast<sqlite3_file*>(w + 1);
    std::memset(w->real, 0, size_t(baseVfs->szOsFile));
    const int rc = baseVfs->xOpen(baseVfs, name, w->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (w->real->pMethods) w->real->pMethods->xClose(w->real);
        return rc;
    }
    const sqlite3_io_methods* m = w->real->pMethods;
    if (walMethods.iVersion == 0) {
        walMethods = sqlite3_io_methods{std::min(m->iVersion, 3),
                                        walClose,
                                        walRead,
                                        walWrite,
                                        walTruncate,
                                        walSync,
                                        walFileSize,
                                        walLock,
                                        walUnlock,
                                        walCheckReservedLock,
                                        walFileControl,
                                        walSectorSize,
                                        walDeviceCharacteristics,
                                        walShmMap,
                                        walShmLock,
                                        walShmBarrier,
                                        walShmUnmap,
                                        walFetch,
                                        walUnfetch};
    }
    file->pMethods = &walMethods;
    return SQLITE_OK;
}

// SQLite's global memory statistics take a lock and count every allocation; nothing here reads them.
// Turned off before SQLite starts (at load time, ahead of any other call), which takes about a tenth
// off every statement.
const bool memoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

const char* vfsName()
{
    if (!baseVfs) {
        // LUMORA_STORE_VFS names another of SQLite's file layers to build on, for tests: "unix-none"
        // takes no locks, as a folder shared by computers whose locks do not reach each other.
        const QByteArray chosen = qgetenv("LUMORA_STORE_VFS");
        if (!chosen.isEmpty()) baseVfs = sqlite3_vfs_find(chosen.constData());
        if (!baseVfs) baseVfs = sqlite3_vfs_find(nullptr);
        longPathVfs = *baseVfs;
        longPathVfs.zName = "lumora";
        longPathVfs.mxPathname = 4096;
        longPathVfs.xFullPathname = longFullPathname;
        longPathVfs.szOsFile = int(sizeof(WalFile)) + baseVfs->szOsFile;
        longPathVfs.xOpen = lumoraOpen;
        longPathVfs.pNext = nullptr;
        sqlite3_vfs_register(&longPathVfs, 0);
    }
    return "lumora";
}

std::set<dbDatabase*>& openDatabases()
{
    static auto* s = new std::set<dbDatabase*>;
    return *s;
}

QString q(const QString& ident) { return QLatin1Char('"') + ident + QLatin1Char('"'); }

bool queryLogOn()
{
    const QByteArray v = qgetenv("LUMORA_QUERY_LOG");
    return !v.isEmpty() && v != "0";
}

void noteQueryFailure(const QString& table, const QString& reason, const QString& query)
{
    ++queryFailureCount;
    if (queryLogOn())
        qWarning().noquote() << "store: query on" << table << "selects nothing:" << reason << "|" << query;
}

void bindText(sqlite3_stmt* st, int idx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(st, idx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* st, int col)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
}

void bindField(sqlite3_stmt* st, int idx, const dbFieldDescriptor& f, const void* rec)
{
    const void* a = f.address(const_cast<void*>(rec));
    switch (f.kind) {
    case dbFieldKind::Bool: sqlite3_bind_int(st, idx, *static_cast<const bool*>(a) ? 1 : 0); break;
    case dbFieldKind::Int1: sqlite3_bind_int(st, idx, *static_cast<const int1*>(a)); break;
    case dbFieldKind::Int2: sqlite3_bind_int(st, idx, *static_cast<const int2*>(a)); break;
    case dbFieldKind::Int4: sqlite3_bind_int(st, idx, *static_cast<const int4*>(a)); break;
    case dbFieldKind::Int8: sqlite3_bind_int64(st, idx, *static_cast<const int8*>(a)); break;
    case dbFieldKind::Real4: sqlite3_bind_double(st, idx, double(*static_cast<const real4*>(a))); break;
    case dbFieldKind::Real8: sqlite3_bind_double(st, idx, *static_cast<const real8*>(a)); break;
    case dbFieldKind::String: bindText(st, idx, *static_cast<const QString*>(a)); break;
    case dbFieldKind::Date: sqlite3_bind_double(st, idx, static_cast<const tavixTDateTime*>(a)->stamp); break;
    case dbFieldKind::Reference: {
        const oid_t oid = static_cast<const dbAnyReference*>(a)->getOid();
        if (oid == 0)
            sqlite3_bind_null(st, idx);
        else
            sqlite3_bind_int64(st, idx, oid);
        break;
    }
    case dbFieldKind::ByteArray: {
        const auto* arr = static_cast<const dbArray<int1>*>(a);
        sqlite3_bind_blob(st, idx, arr->get(), int(arr->length()), SQLITE_TRANSIENT);
        break;
    }
    case dbFieldKind::OwnerArray:
    case dbFieldKind::RefArray: break;
    }
}

void readField(sqlite3_stmt* st, int col, const dbFieldDescriptor& f, void* rec)
{
    void* a = f.address(rec);
    switch (f.kind) {
    case dbFieldKind::Bool: *static_cast<bool*>(a) = sqlite3_column_int(st, col) != 0; break;
    case dbFieldKind::Int1: *static_cast<int1*>(a) = int1(sqlite3_column_int(st, col)); break;
    case dbFieldKind::Int2: *static_cast<int2*>(a) = int2(sqlite3_column_int(st, col)); break;
    case dbFieldKind::Int4: *static_cast<int4*>(a) = int4(sqlite3_column_int(st, col)); break;
    case dbFieldKind::Int8: *static_cast<int8*>(a) = sqlite3_column_int64(st, col); break;
    case dbFieldKind::Real4: *static_cast<real4*>(a) = real4(sqlite3_column_double(st, col)); break;
    case dbFieldKind::Real8: *static_cast<real8*>(a) = sqlite3_column_double(st, col); break;
    case dbFieldKind::String: *static_cast<QString*>(a) = columnText(st, col); break;
    case dbFieldKind::Date: static_cast<tavixTDateTime*>(a)->stamp = sqlite3_column_double(st, col); break;
    case dbFieldKind::Reference:
        *static_cast<dbAnyReference*>(a) =
            dbAnyReference(sqlite3_column_type(st, col) == SQLITE_NULL ? 0 : sqlite3_column_int64(st, col));
        break;
    case dbFieldKind::ByteArray: {
        auto* arr = static_cast<dbArray<int1>*>(a);
        const auto* p = static_cast<const int1*>(sqlite3_column_blob(st, col));
        arr->assign(p, p ? size_t(sqlite3_column_bytes(st, col)) : 0);
        break;
    }
    case dbFieldKind::OwnerArray:
    case dbFieldKind::RefArray: break;
    }
}

// True when column `col` of a fetched row already holds the record's value of `f`.
bool sameAsStored(sqlite3_stmt* st, int col, const dbFieldDescriptor& f, const void* rec)
{
    const void* a = f.address(const_cast<void*>(rec));
    switch (f.kind) {
    case dbFieldKind::Bool: return sqlite3_column_int64(st, col) == (*static_cast<const bool*>(a) ? 1 : 0);
    case dbFieldKind::Int1: return sqlite3_column_int64(st, col) == *static_cast<const int1*>(a);
    case dbFieldKind::Int2: return sqlite3_column_int64(st, col) == *static_cast<const int2*>(a);
    case dbFieldKind::Int4: return sqlite3_column_int64(st, col) == *static_cast<const int4*>(a);
    case dbFieldKind::Int8: return sqlite3_column_int64(st, col) == *static_cast<const int8*>(a);
    case dbFieldKind::Real4: return sqlite3_column_double(st, col) == double(*static_cast<const real4*>(a));
    case dbFieldKind::Real8: return sqlite3_column_double(st, col) == *static_cast<const real8*>(a);
    case dbFieldKind::String: return columnText(st, col) == *static_cast<const QString*>(a);
    case dbFieldKind::Date: return sqlite3_column_double(st, col) == static_cast<const tavixTDateTime*>(a)->stamp;
    case dbFieldKind::Reference: {
        const oid_t oid = static_cast<const dbAnyReference*>(a)->getOid();
        return sqlite3_column_type(st, col) == SQLITE_NULL ? oid == 0
                                                           : oid != 0 && sqlite3_column_int64(st, col) == oid;
    }
    case dbFieldKind::ByteArray: {
        const auto* arr = static_cast<const dbArray<int1>*>(a);
        const int n = sqlite3_column_bytes(st, col);
        return size_t(n) == arr->length() &&
               (n == 0 || std::memcmp(sqlite3_column_blob(st, col), arr->get(), size_t(n)) == 0);
    }
    case dbFieldKind::OwnerArray:
    case dbFieldKind::RefArray: return true;
    }
    return false;
}

QString columnDefinition(const dbFieldDescriptor& f)
{
    QString def = q(f.name) + QLatin1Char(' ') + QString::fromLatin1(f.sqlType());
    switch (f.kind) {
    case dbFieldKind::String: def += QStringLiteral(" NOT NULL DEFAULT ''"); break;
    case dbFieldKind::Reference:
        if (!f.inverse.isEmpty())
            def += QStringLiteral(" REFERENCES %1(oid) ON DELETE CASCADE").arg(q(f.refTable().name));
        break;
    case dbFieldKind::ByteArray: break;
    default: def += QStringLiteral(" NOT NULL DEFAULT 0"); break;
    }
    return def;
}

// Statement texts per table, built once.
struct TableSql {
    QString insert, select, exists, remove;
    QString insertInto; // "INSERT INTO t (columns)", for several rows at once; empty without stored columns
    int columns = 0;    // stored columns
    // UPDATE of the changed columns, by the changed columns ('1' per changed stored field).
    mutable std::map<QByteArray, QString> updates;
    // INSERT of several rows, by the number of rows.
    mutable std::map<size_t, QString> inserts;
    // By field, for array fields: the elements' oids in order, and for reference arrays the side table's
    // delete and insert.
    std::vector<QString> arraySelect, arrayDelete, arrayInsert;
};

const TableSql& tableSql(dbTableDescriptor& t)
{
    static auto& cache = *new std::map<dbTableDescriptor*, TableSql>;
    auto it = cache.find(&t);
    if (it != cache.end()) return it->second;
    QStringList cols, params;
    int n = 0;
    for (const auto& f : t.fields) {
        if (!f.isStored()) continue;
        ++n;
        cols << q(f.name);
        params << QStringLiteral("?%1").arg(n);
    }
    TableSql s;
    s.columns = n;
    if (n > 0) s.insertInto = QStringLiteral("INSERT INTO %1 (%2)").arg(q(t.name), cols.join(QLatin1Char(',')));
    s.insert = n ? s.insertInto + QStringLiteral(" VALUES (%1)").arg(params.join(QLatin1Char(',')))
                 : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(q(t.name));
    s.select = QStringLiteral("SELECT %1 FROM %2 WHERE oid=?1")
                   .arg(n ? cols.join(QLatin1Char(',')) : QStringLiteral("oid"), q(t.name));
    s.exists = QStringLiteral("SELECT 1 FROM %1 WHERE oid=?1").arg(q(t.name));
    s.remove = QStringLiteral("DELETE FROM %1 WHERE oid=?1").arg(q(t.name));
    for (const auto& f : t.fields) {
        QString select, remove, insert;
        if (f.kind == dbFieldKind::OwnerArray) {
            select =
                QStringLiteral("SELECT oid FROM %1 WHERE %2=?1 ORDER BY oid").arg(q(f.refTable().name), q(f.inverse));
        } else if (f.kind == dbFieldKind::RefArray) {
            const QString side = q(t.sideTable(f));
            select = QStringLiteral("SELECT child FROM %1 WHERE owner=?1 ORDER BY pos").arg(side);
            remove = QStringLiteral("DELETE FROM %1 WHERE owner=?1").arg(side);
            insert = QStringLiteral("INSERT INTO %1 (owner, pos, child) VALUES (?1, ?2, ?3)").arg(side);
        }
        s.arraySelect.push_back(select);
        s.arrayDelete.push_back(remove);
        s.arrayInsert.push_back(insert);
    }
    return cache.emplace(&t, s).first->second;
}

// Holds a cached statement for one use.
class Stmt {
public:
    Stmt(dbDatabase& d, const QString& sql) : d(d), st(d.acquireStatement(sql)) {}
    ~Stmt() { d.releaseStatement(st); }
    operator sqlite3_stmt*() const { return st; }
    // Steps; true on a row, false when done; raises on errors.
    bool step(const char* what)
    {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        d.raise(rc, QString::fromLatin1(what));
    }

private:
    dbDatabase& d;
    sqlite3_stmt* st;
};
} // namespace

// ------------------------------------------------------------------------------------------ descriptors

const char* dbFieldDescriptor::sqlType() const
{
    switch (kind) {
    case dbFieldKind::Real4:
    case dbFieldKind::Real8:
    case dbFieldKind::Date: return "REAL";
    case dbFieldKind::String: return "TEXT";
    case dbFieldKind::ByteArray: return "BLOB";
    default: return "INTEGER";
    }
}

const dbFieldDescriptor* dbTableDescriptor::find(const QString& fieldName) const
{
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

void dbRegisterTable(dbTableDescriptor& table)
{
    auto& r = registry();
    for (auto* t : r)
        if (t == &table) return;
    r.push_back(&table);
    for (dbDatabase* d : openDatabases())
        if (d->userCount() == 1) d->adoptTable(table);
}

const std::vector<dbTableDescriptor*>& dbRegisteredTables() { return registry(); }

// --------------------------------------------------------------------------------------------- database

// Translations of conditions by table and query shape (see dbQueryShape): a select run again, or another
// select of the same shape, reads its values again instead of parsing the condition again.
struct dbTranslationCache {
    struct Entry {
        bool ok = false;
        dbTranslation tr;
        QString error;
    };
    QHash<std::pair<const dbTableDescriptor*, QString>, Entry> entries;

    Entry& find(dbTableDescriptor& table, const dbQuery* query)
    {
        auto key = std::make_pair(static_cast<const dbTableDescriptor*>(&table), dbQueryShape(query));
        auto it = entries.find(key);
        if (it != entries.end()) {
            dbRefreshBindings(query, it->tr.binds);
            return *it;
        }
        if (entries.size() >= 1024) entries.clear(); // conditions made of changing texts
        Entry e;
        e.ok = dbTranslateSelect(table, query, e.tr, e.error);
        return *entries.insert(std::move(key), std::move(e));
    }
};

dbDatabase::dbDatabase(dbAccessType, size_t, size_t, size_t, int)
    : translations_(std::make_unique<dbTranslationCache>())
{}

dbDatabase::~dbDatabase()
{
    try {
        close();
    } catch (...) {}
}

int dbDatabase::queryFailures() { return queryFailureCount; }
void dbDatabase::resetQueryFailures() { queryFailureCount = 0; }

void dbDatabase::checkOpen() const
{
    if (!handle_) throw dbException(dbNotOpen, QStringLiteral("Database is not open"));
    if (life_.lost()) throw dbException(dbFileError, QStringLiteral("the books are out of reach"), SQLITE_IOERR);
    if (lockedByOther_)
        throw dbException(dbLockedByOtherProcess, QStringLiteral("Database is locked by another process"));
}

namespace {
// The exception of an SQLite result code: the file held by another, a file error, or an SQL error.
[[noreturn]] void raiseCode(int rc, const QString& msg)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: throw dbException(dbLockedByOtherProcess, msg, rc);
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_PROTOCOL:
    case SQLITE_PERM: throw dbException(dbFileError, msg, rc);
    default: throw dbException(dbSqlError, msg, rc);
    }
}
} // namespace

void dbDatabase::raise(int rc, const QString& context) const
{
    // Books another program took over may read as it left them, half new: a failure is said as that.
    if (writeCheck_ && handle_ && !readOnly_) writeCheck_();
    if (handle_ && life_.replaced()) throw dbException(dbBooksReplaced, replacedText);
    // An I/O error may be a share gone, or the connection to a share mounted again dead; a malformed read
    // may be the same seen through a dead connection. Either way the connection is no longer trusted.
    // A write to the log refused for a cause of this computer's own (the file may not grow, a quota) loses
    // nothing.
    const int primary = rc & 0xff;
    const bool local = logWriteErrno == EFBIG || logWriteErrno == EDQUOT || logWriteErrno == ENOSPC;
    logWriteErrno = 0;
    if (handle_ && ((primary == SQLITE_IOERR && !local) ||
                    ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && !life_.damaged))) {
        if (primary != SQLITE_IOERR) life_.suspect = true;
        life_.state = dbFileLife::State::Lost;
    }
    raiseCode(rc, context + QStringLiteral(": ") +
                      QString::fromUtf8(handle_ ? sqlite3_errmsg(handle_) : sqlite3_errstr(rc)));
}

void dbDatabase::exec(const char* sql)
{
    if (!handle_) throw dbException(dbNotOpen, QStringLiteral("Database is not open"));
    char* err = nullptr;
    const int rc = sqlite3_exec(handle_, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) raise(rc, QString::fromUtf8(sql));
}

bool dbDatabase::open(const QString& name, const QString& fileName, int waitLockTimeoutMsec, unsigned)
{
    name_ = name;
    const QString path = fileName.isEmpty() ? name + QStringLiteral(".tav") : fileName;
    return openFile(path, waitLockTimeoutMsec);
}

namespace {
// The path as handed to SQLite: absolute, or relative to the current directory when the full path is
// too long for SQLite's file layer and the relative one is shorter.
QByteArray sqlitePath(const QString& path)
{
    QByteArray p = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (p.size() > 500) {
        const QByteArray rel = QFile::encodeName(QDir::current().relativeFilePath(path));
        if (rel.size() < p.size()) p = rel;
    }
    return p;
}

// Whether this process may write the file (or create files in the folder) at `p`.
bool permitsWriting(const QByteArray& p, bool folder)
{
    struct stat st;
    if (::stat(p.constData(), &st) != 0) return false;
    if (::access(p.constData(), folder ? (W_OK | X_OK) : W_OK) != 0) return false; // modes, ACLs, read-only mounts
    // Root passes access(2) whatever the modes say; without any write bit the path is read-only for it too.
    if (::geteuid() == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return true;
}
} // namespace

dbWriteBlock dbDatabase::probeWriting(const QString& path)
{
    if (path.isEmpty()) return dbWriteBlock::None;
    const QByteArray file = sqlitePath(path);
    const int slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
    struct stat st;
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return dbWriteBlock::MissingFolder;
    struct statvfs vfs;
    if (::statvfs(folder.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return dbWriteBlock::ReadOnlyMedia;
    // SQLite writes its journal beside the file: a folder that takes no new file makes the books read-only.
    if (!permitsWriting(folder, true)) return dbWriteBlock::ReadOnlyFolder;
    if (::stat(file.constData(), &st) == 0 && !permitsWriting(file, false)) return dbWriteBlock::ReadOnlyFile;
    return dbWriteBlock::None;
}

dbFailureKind dbClassifyFailure(const dbException& e)
{
    if (e.code() == dbLockedByOtherProcess) return dbFailureKind::Busy;
    if (e.code() == dbCommitOutcomeUnknown) return dbFailureKind::OutcomeUnknown;
    if (e.code() != dbFileError) return dbFailureKind::Other;
    switch (e.getArgument() & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM: return dbFailureKind::ReadOnly;
    case SQLITE_CANTOPEN: return dbFailureKind::CannotOpen;
    case SQLITE_FULL: return dbFailureKind::DiskFull;
    case SQLITE_IOERR: return dbFailureKind::InputOutput;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return dbFailureKind::Corrupt;
    case SQLITE_NOMEM: return dbFailureKind::NoMemory;
    default: return dbFailureKind::Other;
    }
}

bool dbDatabase::openFile(const QString& path, int waitLockTimeoutMsec)
{
    if (handle_) close();
    registerStoreTables();
    fileName_ = QFileInfo(path).absoluteFilePath();
    lockedByOther_ = false;
    createdNew_ = !QFileInfo::exists(path) || QFileInfo(path).size() == 0;
    // Running as root, SQLite would write a file and folder marked read-only: the store asks first and
    // opens such a file read-only itself, so the books behave alike for every user.
    readOnly_ = probeWriting(path) != dbWriteBlock::None;
    sqlite3* h = nullptr;
    QByteArray p = sqlitePath(path);
    // One connection per file, used from one thread at a time: no per-call connection lock.
    int flags = (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    if (readOnly_) {
        // A file in write-ahead-log form can be read without writing only as an unchanging file. Its
        // log is folded in and removed at every close; a log still beside it holds commits that only a
        // writable folder can bring back, so such books are not opened half-read.
        const QFileInfo log(path + QStringLiteral("-wal"));
        if (log.exists() && log.size() > 0) {
            std::fprintf(stderr, "%s\n", "Database open error: a write-ahead log remains beside a read-only file");
            return false;
        }
        p = "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    // A refused open leaves the folder as it found it: no log, index or journal it did not have.
    const char* const sideFiles[] = {"-wal", "-shm", "-journal"};
    bool hadSide[3];
    for (int i = 0; i < 3; ++i) hadSide[i] = QFileInfo::exists(path + QLatin1String(sideFiles[i]));
    int rc = sqlite3_open_v2(p.constData(), &h, flags, vfsName());
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", "Database open error");
        sqlite3_close_v2(h);
        return false;
    }
    handle_ = h;
    sqlite3_extended_result_codes(h, 1);
    sqlite3_busy_timeout(h, 0);
    qint64 mark = 0; // the mark of the last commit the file holds
    try {
        // Take the file for this object at once: a second process finds it locked. A read-only file
        // takes the shared lock of its first read, which exclusive locking mode keeps until close.
        // A new file gets pages of 2 KiB (the setting does nothing to an existing file, which keeps its
        // own): a save writes each page it touches to the log and checksums it there, and a voucher with
        // its party link touches some sixteen pages, so half-size pages halve what a commit writes and
        // syncs. Set before the first read; on a file another process holds, its read is the one that
        // finds the file locked.
        const QByteArray pages =
            "PRAGMA locking_mode=EXCLUSIVE; PRAGMA page_size=" + QByteArray::number(pageSizeOfNewFiles) + "; ";
        const QByteArray take =
            pages + (readOnly_ ? "PRAGMA foreign_keys=ON; PRAGMA case_sensitive_like=ON; "
                                 "BEGIN; SELECT count(*) FROM sqlite_master"
                               : "PRAGMA foreign_keys=ON; PRAGMA case_sensitive_like=ON; "
                                 "PRAGMA synchronous=FULL; BEGIN EXCLUSIVE");
        const int rc = sqlite3_exec(h, take.constData(), nullptr, nullptr, nullptr);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
            if (!sqlite3_get_autocommit(h)) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            lockedByOther_ = true;
            openDatabases().insert(this);
            return true;
        }
        if (rc != SQLITE_OK) raise(rc, QStringLiteral("open"));
        exec("COMMIT"); // the exclusive lock stays with this connection
        // Write-ahead log under the exclusive lock: the log's index lives in this process's memory (no
        // -shm file), every commit is synced to the log, and closing checkpoints the log into the file
        // and removes it. A file of an older version (rollback journal) is converted here, after a hot
        // journal left by a crash has been rolled back by the first read above.
        if (!readOnly_) {
            walMode();
            // The log is folded into the file every 10,000 pages (about 40 MB) rather than every 1,000: a
            // day's saves rewrite the same pages, so folding them less often writes each far fewer times.
            // Every commit is still synced to the log; closing folds it in and removes it.
            exec("PRAGMA wal_autocheckpoint=10000");
            // A save's savepoints keep their statement journals in memory, not in temporary files.
            exec("PRAGMA temp_store=MEMORY");
        }
        unfolded_ = !readOnly_; // the log may hold commits: of this open, or of a run that ended killed
        exec("BEGIN");
        for (dbTableDescriptor* t : registry()) ensureTable(*t); // read-only: only when nothing is missing
        ledgerTotals::ensure(*this);
        // The mark of the last commit: every commit that writes draws a new one (commit()).
        if (!readOnly_) exec("CREATE TABLE IF NOT EXISTS LastCommit(id INTEGER PRIMARY KEY, mark INTEGER NOT NULL)");
        mark = commitMarkIn(h).value_or(0);
        if (!readOnly_ && mark == 0) {
            mark = dbNewCommitMark();
            exec(("INSERT OR REPLACE INTO LastCommit(id, mark) VALUES(1, " + QByteArray::number(mark) + ")").constData());
        }
        exec("COMMIT");
        exec("BEGIN");
        if (waitLockTimeoutMsec > 0) sqlite3_busy_timeout(h, waitLockTimeoutMsec);
    } catch (const dbException& e) {
        // What the refused open wrote goes with the files it made, removed while the file is still held.
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        for (int i = 0; i < 3; ++i)
            if (!hadSide[i]) QFile::remove(path + QLatin1String(sideFiles[i]));
        close();
        if (e.code() == dbIncompatibleSchemaChange) throw;
        std::fprintf(stderr, "%s\n", "Database open error");
        return false;
    }
    openDatabases().insert(this);
    life_.opened(fileName_, handle_, mark);
    return true;
}

void dbDatabase::walMode()
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(handle_, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
    QString mode;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) mode = columnText(st, 0);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) raise(rc, QStringLiteral("journal_mode"));
    if (mode != QLatin1String("wal")) throw dbException(dbFileError, QStringLiteral("journal_mode: ") + mode);
}

void dbDatabase::ensureTable(dbTableDescriptor& t)
{
    translations_->entries.clear();
    // Does it exist, and with which columns?
    std::map<QString, QString> existing; // name -> declared type
    {
        Stmt st(*this, QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"));
        bindText(st, 1, t.name);
        while (st.step("table_info")) existing[columnText(st, 0)] = columnText(st, 1).toUpper();
    }
    if (existing.empty()) {
        QStringList defs;
        defs << QStringLiteral("oid INTEGER PRIMARY KEY AUTOINCREMENT");
        for (const auto& f : t.fields)
            if (f.isStored()) defs << columnDefinition(f);
        exec(QStringLiteral("CREATE TABLE %1 (%2)")
                 .arg(q(t.name), defs.join(QStringLiteral(", ")))
                 .toUtf8()
                 .constData());
    } else {
        for (const auto& f : t.fields) {
            if (!f.isStored()) continue;
            auto it = existing.find(f.name);
            if (it == existing.end()) {
                exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                         .arg(q(t.name), columnDefinition(f))
                         .toUtf8()
                         .constData());
            } else if (it->second != QLatin1String(f.sqlType())) {
                throw dbException(dbIncompatibleSchemaChange, QStringLiteral("Incompatible schema change"));
            }
        }
        for (const auto& [col, type] : existing) {
            if (col == QLatin1String("oid")) continue;
            const dbFieldDescriptor* f = t.find(col);
            if (f && f->isStored()) continue;
            if (!confirmDeleteColumns_)
                throw dbException(dbIncompatibleSchemaChange, QStringLiteral("Incompatible schema change"));
            // Indexes on the column go first.
            QStringList indexes;
            {
                Stmt st(*this, QStringLiteral("SELECT il.name FROM pragma_index_list(?1) il, "
                                              "pragma_index_info(il.name) ii WHERE ii.name = ?2"));
                bindText(st, 1, t.name);
                bindText(st, 2, col);
                while (st.step("index_list")) indexes << columnText(st, 0);
            }
            for (const QString& ix : indexes)
                exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(q(ix)).toUtf8().constData());
            exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(q(t.name), q(col)).toUtf8().constData());
        }
    }
    for (const auto& f : t.fields) {
        if (f.kind == dbFieldKind::RefArray) {
            const QString side = t.sideTable(f);
            exec(QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS %1 (owner INTEGER NOT NULL REFERENCES %2(oid) ON DELETE CASCADE, "
                     "pos INTEGER NOT NULL, child INTEGER NOT NULL REFERENCES %3(oid) ON DELETE CASCADE, PRIMARY "
                     "KEY(owner, pos))")
                     .arg(q(side), q(t.name), q(f.refTable().name))
                     .toUtf8()
                     .constData());
            exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(child)")
                     .arg(q(QStringLiteral("idx_") + side + QStringLiteral("_child")), q(side))
                     .toUtf8()
                     .constData());
            continue;
        }
        if (!f.isStored()) continue;
        if (f.indexFlags || f.kind == dbFieldKind::Reference || f.kind == dbFieldKind::Date) {
            // A wider index that starts with the column serves its lookups: one index less to write.
            const bool served =
                std::any_of(t.extraIndexes.begin(), t.extraIndexes.end(),
                            [&f](const std::vector<QString>& cols) { return !cols.empty() && cols.front() == f.name; });
            const QString index = q(QStringLiteral("idx_%1_%2").arg(t.name, f.name));
            if (served)
                exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(index).toUtf8().constData());
            else
                exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                         .arg(index, q(t.name), q(f.name))
                         .toUtf8()
                         .constData());
        }
    }
    for (const auto& cols : t.extraIndexes) {
        QStringList quoted, plain;
        for (const auto& c : cols) {
            quoted << q(c);
            plain << c;
        }
        exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                 .arg(q(QStringLiteral("idx_%1_%2").arg(t.name, plain.join(QLatin1Char('_')))), q(t.name),
                      quoted.join(QLatin1Char(',')))
                 .toUtf8()
                 .constData());
    }
}

void dbDatabase::adoptTable(dbTableDescriptor& table)
{
    if (sqlite3_txn_state(handle_, "main") != SQLITE_TXN_WRITE) {
        // Nothing else is pending: the new table is committed at once.
        ensureTable(table);
        ++transactionEnds_;
        exec("COMMIT");
        if (!readOnly_) life_.committed(handle_, 0);
        exec("BEGIN");
    } else {
        // Created with the pending changes; a rollback creates it again.
        ensureTable(table);
        pendingTables_.push_back(&table);
    }
}

void dbDatabase::close()
{
    if (!handle_) return;
    for (auto& [sql, list] : idle_)
        for (sqlite3_stmt* st : list) sqlite3_finalize(st);
    for (auto& [st, sql] : busy_) sqlite3_finalize(st);
    idle_.clear();
    idleCount_ = 0;
    busy_.clear();
    translations_->entries.clear();
    if (!sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
    ++transactionEnds_;
    // Books replaced leave the file now at their path as it stands, and a log beside it that is not theirs:
    // the log a close removes is named by the path. Their own log beside another file goes (whatever of the
    // books is kept was copied through this connection), or the next open of that file would read it as its
    // own.
    const bool ownLogThere = life_.replaced() && life_.logAtPathIsOwn(fileName_, handle_);
    if (life_.lost() || life_.replaced()) {
        // A dead connection knows nothing true of the file at its path (a share mounted again may hold
        // commits it never saw): closing it leaves the log there, never removed by a checkpoint that found
        // nothing to copy.
        int keep = 1;
        sqlite3_file_control(handle_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    }
    // Books another program took over keep their log as it is: folding it now would write over theirs.
    if (life_.replaced() || !writingConfirmed()) sqlite3_db_config(handle_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(handle_);
    if (ownLogThere) QFile::remove(fileName_ + QStringLiteral("-wal"));
    handle_ = nullptr;
    lockedByOther_ = false;
    life_ = dbFileLife();
    pendingTables_.clear();
    openDatabases().erase(this);
}

bool dbDatabase::snapshotTo(const QString& path, QString* error, int* osError)
{
    checkOpen();
    if (osError) *osError = 0;
    if (sqlite3_txn_state(handle_, "main") == SQLITE_TXN_WRITE) {
        if (error) *error = QStringLiteral("uncommitted changes");
        return false;
    }
    sqlite3* dest = nullptr;
    // An empty file is an empty database: the copy starts from nothing in the same file.
    if (QFileInfo::exists(path)) QFile::resize(path, 0);
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             vfsName());
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", handle_, "main");
        if (b) {
            rc = sqlite3_backup_step(b, -1);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            const int fin = sqlite3_backup_finish(b);
            if (rc == SQLITE_OK) rc = fin;
        } else {
            rc = sqlite3_errcode(dest);
        }
    }
    if (rc != SQLITE_OK && error) *error = QString::fromUtf8(sqlite3_errstr(rc));
    if (rc != SQLITE_OK && osError && dest) *osError = sqlite3_system_errno(dest);
    if (sqlite3_close(dest) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_IOERR;
    if (rc != SQLITE_OK) QFile::remove(path);
    return rc == SQLITE_OK;
}

int dbDatabase::userCount() const
{
    if (!handle_) return 0;
    return lockedByOther_ ? 2 : 1;
}

int dbDatabase::runKept(const QString& sql)
{
    sqlite3_stmt* st = acquireStatement(sql);
    const int rc = sqlite3_step(st);
    releaseStatement(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void dbDatabase::confirmWriting(sqlite3_stmt* st)
{
    if (readOnly_) return;
    if (st && (sqlite3_stmt_readonly(st) || sqlite3_txn_state(handle_, "main") == SQLITE_TXN_WRITE)) return;
    if (writeCheck_) writeCheck_();
    // Whether the file at the path is still the books is asked where a write would reach it: at the
    // commit and the fold (a transaction's pages stay in memory until then).
    if (!st) checkStillOurs();
}

void dbDatabase::checkStillOurs()
{
    if (!life_.replaced()) {
        // Lost books say so through their own failure; a path that names another mount is for the reach
        // check to find.
        if (life_.lost() || life_.atPath(fileName_, handle_) != dbFileAtPath::Replaced) return;
        life_.state = dbFileLife::State::Replaced;
    }
    throw dbException(dbBooksReplaced, replacedText);
}


bool dbDatabase::writingConfirmed()
{
    // Only whether this program may still write the books at all (not taken over).
    if (!writeCheck_ || readOnly_) return true;
    try {
        writeCheck_();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void dbDatabase::commit()
{
    checkOpen();
    const bool wrote = sqlite3_txn_state(handle_, "main") == SQLITE_TXN_WRITE;
    logWriteErrno = 0;
    if (wrote) confirmWriting();
    // Every commit that writes leaves a new mark in the books: a file at their path that does not hold it
    // is not what was last committed here.
    const qint64 mark = wrote ? dbNewCommitMark() : 0;
    if (wrote) {
        sqlite3_stmt* st = acquireStatement(QStringLiteral("UPDATE LastCommit SET mark=?1 WHERE id=1"));
        sqlite3_bind_int64(st, 1, mark);
        const int marked = sqlite3_step(st);
        releaseStatement(st);
        if (marked != SQLITE_DONE) raise(marked, QStringLiteral("mark"));
    }
    const int rc = runKept(QStringLiteral("COMMIT"));
    const int cause = logWriteErrno;
    if (rc == SQLITE_OK || sqlite3_get_autocommit(handle_)) ++transactionEnds_;
    if (rc != SQLITE_OK) {
        if (sqlite3_get_autocommit(handle_)) runKept(QStringLiteral("BEGIN"));
        // A write the file system refused as not connected never left this computer (a share already
        // gone), and the commit's last frame, the one that makes it a commit, goes in the last write: the
        // commit is not in the file. Any other I/O error may have come after the frames reached the file
        // (a share that dropped as they went, or before it answered the sync): only the file opened again
        // can tell.
        const bool neverSent = rc == SQLITE_IOERR_WRITE && cause == ENOTCONN;
        if (wrote && (rc & 0xff) == SQLITE_IOERR && !neverSent) {
            life_.state = dbFileLife::State::Lost;
            life_.commitUnknown(mark);
            throw dbException(dbCommitOutcomeUnknown, QStringLiteral("COMMIT: ") + QString::fromUtf8(sqlite3_errstr(rc)), rc);
        }
        raise(rc, QStringLiteral("COMMIT"));
    }
    pendingTables_.clear();
    const int begun = runKept(QStringLiteral("BEGIN"));
    if (begun != SQLITE_OK) raise(begun, QStringLiteral("BEGIN"));
    if (wrote) {
        life_.committed(handle_, mark);
        unfolded_ = true;
        if (afterWrite_) afterWrite_();
    }
}

dbLogFold dbDatabase::foldLog(QString* error)
{
    if (!logUnfolded()) return dbLogFold::Nothing;
    if (life_.lost() || life_.replaced()) return dbLogFold::Failed; // the file opened again folds what its log holds
    // Never inside a write, nor under a statement still reading: its read would hold the log's frames.
    if (sqlite3_txn_state(handle_, "main") == SQLITE_TXN_WRITE || !busy_.empty()) return dbLogFold::NotNow;
    confirmWriting();
    // A checkpoint runs outside any transaction of its connection. The open one has only read (or not
    // begun): ending it changes nothing, and it is not counted as an end (a savepoint taken in it still
    // undoes what follows).
    if (!sqlite3_get_autocommit(handle_) && sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "BEGIN", nullptr, nullptr, nullptr);
        return dbLogFold::NotNow;
    }
    int logged = 0, copied = 0;
    // Passive: under the exclusive lock no reader holds a frame back, so every frame is copied; the file
    // is synced after the copy (synchronous=FULL), so what it holds survives a power cut. The log keeps
    // its size for the next commits, which write it again from its start.
    const int rc = sqlite3_wal_checkpoint_v2(handle_, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
    const QString why = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(handle_));
    if ((rc & 0xff) == SQLITE_IOERR) {
        life_.foldCut();
        checkReach(); // a share gone loses the books; a full disk does not
    }
    const int begun = sqlite3_exec(handle_, "BEGIN", nullptr, nullptr, nullptr);
    if (begun != SQLITE_OK) raise(begun, QStringLiteral("BEGIN"));
    if (rc != SQLITE_OK) {
        if (error) *error = why;
        return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? dbLogFold::NotNow : dbLogFold::Failed;
    }
    if (copied < logged) return dbLogFold::NotNow;
    unfolded_ = false;
    if (logged > 0) restartLog();
    life_.committed(handle_, 0); // the file's header as the fold left it, the log's as it starts over
    return dbLogFold::Folded;
}

void dbDatabase::restartLog()
{
    // A log folded whole is written again from its start by the next commit, which then syncs the log's
    // new header before its own pages: one sync more for the save that follows a fold. The restart is
    // made here instead, while the program is idle, by a commit that writes the first page as it is (the
    // user version set to itself): the log then holds that one page, which the file already holds but
    // for its change counter, and the next save's commit syncs once. Nothing is lost when it fails.
    sqlite3_stmt* st = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(handle_, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    const QByteArray same = "PRAGMA user_version=" + QByteArray::number(version) + "; COMMIT";
    if (sqlite3_exec(handle_, same.constData(), nullptr, nullptr, nullptr) != SQLITE_OK &&
        !sqlite3_get_autocommit(handle_))
        sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (sqlite3_get_autocommit(handle_)) exec("BEGIN");
}

void dbDatabase::foldClosedFile(const QString& path)
{
    const QString context = QStringLiteral("fold ") + path;
    if (!QFileInfo(path).isFile()) raiseCode(SQLITE_CANTOPEN, context + QStringLiteral(": no such file"));
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(sqlitePath(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, vfsName());
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(h, 1);
        sqlite3_busy_timeout(h, 0);
        // Taken exclusively as the store takes it (no -shm file; another holder makes it busy); the first
        // read rolls a hot journal back or reads the log, and closing copies the log in and removes it.
        rc = sqlite3_exec(h,
                          "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=FULL; "
                          "BEGIN; SELECT count(*) FROM sqlite_master; COMMIT",
                          nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    const QString why = QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
    const int closed = sqlite3_close(h);
    if (rc != SQLITE_OK) raiseCode(rc, context + QStringLiteral(": ") + why);
    if (closed != SQLITE_OK) raiseCode(SQLITE_IOERR, context + QStringLiteral(": not closed"));
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0 || QFileInfo(path + QStringLiteral("-journal")).size() > 0)
        raiseCode(SQLITE_IOERR, context + QStringLiteral(": its log stays beside it"));
}

void dbDatabase::rollback()
{
    ++transactionEnds_;
    rollbackUncounted();
}

void dbDatabase::rollbackUncounted()
{
    if (lost() || replaced()) {
        // Nothing reaches the file (or the file at the path is not the books'): what the transaction wrote
        // is only forgotten.
        if (!sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "BEGIN", nullptr, nullptr, nullptr);
        pendingTables_.clear();
        return;
    }
    checkOpen();
    if (!sqlite3_get_autocommit(handle_)) {
        const int rc = sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(handle_)) raise(rc, QStringLiteral("ROLLBACK"));
    }
    exec("BEGIN");
    if (!pendingTables_.empty()) {
        for (dbTableDescriptor* t : pendingTables_) ensureTable(*t);
        pendingTables_.clear();
        exec("COMMIT");
        life_.committed(handle_, 0);
        exec("BEGIN");
    }
}

bool dbDatabase::checkReach()
{
    if (!handle_ || readOnly_) return true;
    if (life_.lost() || life_.replaced()) return false;
    switch (life_.atPath(fileName_, handle_)) {
    case dbFileAtPath::Ours: return true;
    case dbFileAtPath::Gone:
    case dbFileAtPath::Remounted: life_.state = dbFileLife::State::Lost; break;
    case dbFileAtPath::Replaced: life_.state = dbFileLife::State::Replaced; break;
    }
    return false;
}

bool dbDatabase::pathHoldsLastCommit()
{
    // Read through a connection of its own that writes nothing and leaves the files as it found them (a log
    // it had to create goes again).
    const QString log = fileName_ + QStringLiteral("-wal");
    const bool logWas = QFileInfo::exists(log);
    sqlite3* h = nullptr;
    std::optional<qint64> mark;
    if (sqlite3_open_v2(sqlitePath(fileName_).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        vfsName()) == SQLITE_OK) {
        sqlite3_busy_timeout(h, 0);
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        int keep = 1;
        sqlite3_file_control(h, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
        if (sqlite3_exec(h, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK)
            mark = commitMarkIn(h);
    }
    sqlite3_close(h);
    if (!logWas && QFileInfo(log).size() == 0) QFile::remove(log);
    return mark && life_.holdsLastCommit(*mark);
}

dbReopen dbDatabase::reopen(QStringList* found, int* unchecked)
{
    if (handle_ && life_.replaced()) return dbReopen::Replaced;
    if (!handle_ || !life_.lost()) return dbReopen::NotNow;
    if (sqlite3_txn_state(handle_, "main") == SQLITE_TXN_WRITE || !busy_.empty()) return dbReopen::NotNow;
    if (!fileInReach()) return dbReopen::NotYet;
    // Only the books this object had open are opened again: a copy put in their place while they were
    // away is not theirs, however it came (its inode may even be theirs on a share that numbers by path).
    const dbFileAtPath at = life_.atPath(fileName_, handle_);
    if (at == dbFileAtPath::Gone) return dbReopen::NotYet;
    if (at == dbFileAtPath::Replaced ||
        (at == dbFileAtPath::Remounted && (!life_.mayBeOurs(fileName_) || !pathHoldsLastCommit()))) {
        life_.state = dbFileLife::State::Replaced;
        return dbReopen::Replaced;
    }
    const QString name = name_, path = fileName_;
    const bool check = life_.suspect;
    std::vector<std::function<QString()>> checks = std::move(life_.reopenChecks);
    const int unknown = life_.unknownCommits();
    close();
    bool opened = false;
    try {
        opened = open(name, path);
    } catch (const dbException&) {
        opened = false;
    }
    if (!opened || userCount() != 1) {
        if (isOpen()) close();
        return dbReopen::Failed;
    }
    if (check) {
        sqlite3_stmt* st = nullptr;
        QString verdict;
        if (sqlite3_prepare_v2(handle_, "PRAGMA quick_check(1)", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            verdict = columnText(st, 0);
        sqlite3_finalize(st);
        if (verdict != QLatin1String("ok")) {
            life_.damaged = true;
            return dbReopen::Damaged;
        }
    }
    QStringList said;
    for (const auto& c : checks) said << c();
    if (found) *found = said;
    if (unchecked) *unchecked = std::max(0, unknown - int(checks.size()));
    return dbReopen::Reopened;
}

void dbDatabase::savepoint(const QString& name)
{
    checkOpen();
    exec(QStringLiteral("SAVEPOINT %1").arg(q(name)).toUtf8().constData());
}

void dbDatabase::releaseSavepoint(const QString& name)
{
    checkOpen();
    // A commit or rollback since the savepoint has already ended it.
    sqlite3_exec(handle_, QStringLiteral("RELEASE %1").arg(q(name)).toUtf8().constData(), nullptr, nullptr, nullptr);
    if (sqlite3_get_autocommit(handle_)) exec("BEGIN");
}

void dbDatabase::rollbackToSavepoint(const QString& name)
{
    checkOpen();
    const QByteArray n = q(name).toUtf8();
    const int rc = sqlite3_exec(handle_, ("ROLLBACK TO " + n).constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_exec(handle_, ("RELEASE " + n).constData(), nullptr, nullptr, nullptr);
    else if ((rc & 0xff) != SQLITE_ERROR)
        raise(rc, QStringLiteral("ROLLBACK TO"));
    if (sqlite3_get_autocommit(handle_)) exec("BEGIN");
    for (dbTableDescriptor* t : pendingTables_) ensureTable(*t);
}

sqlite3_stmt* dbDatabase::tryAcquireStatement(const QString& sql, QString* error)
{
    checkOpen();
    // The list of kept statements of this text; texts made up on the fly beyond the first 1024 get none.
    std::vector<sqlite3_stmt*>* kept = nullptr;
    auto it = idle_.find(sql);
    if (it != idle_.end())
        kept = &it->second;
    else if (idle_.size() < 1024)
        kept = &idle_[sql];
    sqlite3_stmt* st = nullptr;
    if (kept && !kept->empty()) {
        st = kept->back();
        kept->pop_back();
        --idleCount_;
    } else {
        const QByteArray u = sql.toUtf8();
        const int rc =
            sqlite3_prepare_v3(handle_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            if ((rc & 0xff) == SQLITE_ERROR && error) {
                *error = QString::fromUtf8(sqlite3_errmsg(handle_));
                return nullptr;
            }
            raise(rc, sql);
        }
    }
    busy_.emplace_back(st, kept);
    try {
        confirmWriting(st); // the transaction's first write
    } catch (...) {
        releaseStatement(st);
        throw;
    }
    return st;
}

sqlite3_stmt* dbDatabase::acquireStatement(const QString& sql) { return tryAcquireStatement(sql, nullptr); }

void dbDatabase::releaseStatement(sqlite3_stmt* st)
{
    if (!st) return;
    // Statements are mostly released in the reverse order of their acquiring.
    auto it = std::find_if(busy_.rbegin(), busy_.rend(), [st](const auto& b) { return b.first == st; });
    if (it == busy_.rend()) return; // the database was closed meanwhile
    std::vector<sqlite3_stmt*>* kept = it->second;
    busy_.erase(std::next(it).base());
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!kept || idleCount_ >= 256) {
        sqlite3_finalize(st);
        return;
    }
    kept->push_back(st);
    ++idleCount_;
}

oid_t dbDatabase::insertRecord(dbTableDescriptor& t, const void* rec)
{
    checkOpen();
    const TableSql& s = tableSql(t);
    oid_t oid;
    {
        Stmt st(*this, s.insert);
        int n = 0;
        for (const auto& f : t.fields)
            if (f.isStored()) bindField(st, ++n, f, rec);
        st.step("insert");
        oid = sqlite3_last_insert_rowid(handle_);
    }
    writeArrays(t, oid, rec, false);
    return oid;
}

void dbDatabase::insertRecords(dbTableDescriptor& t, const std::vector<const void*>& records)
{
    checkOpen();
    const TableSql& s = tableSql(t);
    const bool arrays =
        std::any_of(t.fields.begin(), t.fields.end(), [](const dbFieldDescriptor& f) { return !f.isStored(); });
    if (records.size() < 2 || arrays || s.columns == 0) {
        for (const void* rec : records) insertRecord(t, rec);
        return;
    }
    // One statement: its per-statement work (the AUTOINCREMENT sequence read and written, the statement's
    // own start and end) is done once for all the rows.
    auto it = s.inserts.find(records.size());
    if (it == s.inserts.end()) {
        QString sql = s.insertInto + QLatin1String(" VALUES ");
        int n = 0;
        for (size_t r = 0; r < records.size(); ++r) {
            sql += r ? QLatin1String(",(") : QLatin1String("(");
            for (int c = 0; c < s.columns; ++c)
                sql += (c ? QLatin1String(",?") : QLatin1String("?")) + QString::number(++n);
            sql += QLatin1Char(')');
        }
        it = s.inserts.emplace(records.size(), sql).first;
    }
    Stmt st(*this, it->second);
    int n = 0;
    for (const void* rec : records)
        for (const auto& f : t.fields)
            if (f.isStored()) bindField(st, ++n, f, rec);
    st.step("insert");
}

void dbDatabase::updateRecord(dbTableDescriptor& t, oid_t oid, const void* rec)
{
    checkOpen();
    const TableSql& s = tableSql(t);
    // Only the columns that changed are written: an unchanged indexed column leaves its index alone, so
    // a commit writes fewer pages.
    QByteArray changed;
    {
        Stmt st(*this, s.select);
        sqlite3_bind_int64(st, 1, oid);
        if (!st.step("update")) throw dbException(dbDeletedObject, QStringLiteral("Access to deleted object"));
        int col = 0;
        for (const auto& f : t.fields)
            if (f.isStored()) changed += sameAsStored(st, col++, f, rec) ? '0' : '1';
    }
    if (changed.contains('1')) {
        auto it = s.updates.find(changed);
        if (it == s.updates.end()) {
            QStringList sets;
            int col = 0;
            for (const auto& f : t.fields)
                if (f.isStored() && changed[col++] == '1')
                    sets << QStringLiteral("%1=?%2").arg(q(f.name)).arg(sets.size() + 1);
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE oid=?%3")
                                    .arg(q(t.name), sets.join(QLatin1Char(',')))
                                    .arg(sets.size() + 1);
            it = s.updates.emplace(changed, sql).first;
        }
        Stmt st(*this, it->second);
        int col = 0, n = 0;
        for (const auto& f : t.fields)
            if (f.isStored() && changed[col++] == '1') bindField(st, ++n, f, rec);
        sqlite3_bind_int64(st, n + 1, oid);
        st.step("update");
    }
    writeArrays(t, oid, rec, true);
}

void dbDatabase::writeArrays(dbTableDescriptor& t, oid_t oid, const void* rec, bool replace)
{
    const TableSql& sql = tableSql(t);
    for (size_t k = 0; k < t.fields.size(); ++k) {
        const auto& f = t.fields[k];
        if (f.kind != dbFieldKind::RefArray) continue;
        const std::vector<oid_t> items = f.readRefs(const_cast<void*>(rec));
        if (replace) {
            std::vector<oid_t> stored;
            {
                Stmt st(*this, sql.arraySelect[k]);
                sqlite3_bind_int64(st, 1, oid);
                while (st.step("array")) stored.push_back(sqlite3_column_int64(st, 0));
            }
            if (stored == items) continue;
            Stmt del(*this, sql.arrayDelete[k]);
            sqlite3_bind_int64(del, 1, oid);
            del.step("array");
        }
        if (items.empty()) continue;
        Stmt st(*this, sql.arrayInsert[k]);
        for (size_t i = 0; i < items.size(); ++i) {
            sqlite3_bind_int64(st, 1, oid);
            sqlite3_bind_int64(st, 2, qint64(i));
            sqlite3_bind_int64(st, 3, items[i]);
            st.step("array");
            sqlite3_reset(st);
        }
    }
}

void dbDatabase::removeRecord(dbTableDescriptor& t, oid_t oid)
{
    checkOpen();
    Stmt st(*this, tableSql(t).remove);
    sqlite3_bind_int64(st, 1, oid);
    st.step("remove");
    if (sqlite3_changes(handle_) == 0) throw dbException(dbDeletedObject, QStringLiteral("Access to deleted object"));
}

bool dbDatabase::fetchRecord(dbTableDescriptor& t, oid_t oid, void* rec)
{
    checkOpen();
    const TableSql& sql = tableSql(t);
    {
        Stmt st(*this, sql.select);
        sqlite3_bind_int64(st, 1, oid);
        if (!st.step("fetch")) return false;
        int col = 0;
        for (const auto& f : t.fields)
            if (f.isStored()) readField(st, col++, f, rec);
    }
    for (size_t k = 0; k < t.fields.size(); ++k) {
        const auto& f = t.fields[k];
        if (f.kind != dbFieldKind::OwnerArray && f.kind != dbFieldKind::RefArray) continue;
        std::vector<oid_t> items;
        Stmt st(*this, sql.arraySelect[k]);
        sqlite3_bind_int64(st, 1, oid);
        while (st.step("fetch array")) items.push_back(sqlite3_column_int64(st, 0));
        f.writeRefs(rec, items);
    }
    return true;
}

bool dbDatabase::exists(dbTableDescriptor& t, oid_t oid)
{
    if (oid == 0) return false;
    checkOpen();
    Stmt st(*this, tableSql(t).exists);
    sqlite3_bind_int64(st, 1, oid);
    return st.step("exists");
}

QString dbDatabase::translate(dbTableDescriptor& table, const dbQuery& query, QString* error)
{
    dbTranslation tr;
    QString err;
    if (!dbTranslateSelect(table, &query, tr, err)) {
        if (error) *error = err;
        return QString();
    }
    return tr.sql;
}

bool dbDatabase::selectOids(dbTableDescriptor& table, const dbQuery* query, std::vector<oid_t>& out)
{
    checkOpen();
    out.clear();
    const dbTranslationCache::Entry& entry = translations_->find(table, query);
    if (!entry.ok) {
        noteQueryFailure(table.name, entry.error, query ? query->describe() : QString());
        return false;
    }
    const dbTranslation& tr = entry.tr;
    QString err;
    sqlite3_stmt* st = tryAcquireStatement(tr.sql, &err);
    if (!st) {
        noteQueryFailure(table.name, err, query ? query->describe() : QString());
        return false;
    }
    for (size_t i = 0; i < tr.binds.size(); ++i) {
        const auto& b = tr.binds[i];
        const int idx = int(i) + 1;
        switch (b.type) {
        case dbSqlBinding::Null: sqlite3_bind_null(st, idx); break;
        case dbSqlBinding::Int: sqlite3_bind_int64(st, idx, b.i); break;
        case dbSqlBinding::Real: sqlite3_bind_double(st, idx, b.r); break;
        case dbSqlBinding::Text: bindText(st, idx, b.s); break;
        }
    }
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            out.push_back(sqlite3_column_int64(st, 0));
            continue;
        }
        if (rc == SQLITE_DONE) break;
        releaseStatement(st);
        out.clear();
        if ((rc & 0xff) == SQLITE_ERROR) {
            noteQueryFailure(table.name, QString::fromUtf8(sqlite3_errmsg(handle_)),
                             query ? query->describe() : QString());
            return false;
        }
        raise(rc, QStringLiteral("select"));
    }
    releaseStatement(st);
    return true;
}

// ------------------------------------------------------------------------------------------- savepoints

dbSavepoint::dbSavepoint(dbDatabase& database) : db_(database)
{
    db_.checkOpen();
    sqlite3* h = db_.handle_;
    if (!sqlite3_get_autocommit(h) && sqlite3_txn_state(h, nullptr) != SQLITE_TXN_WRITE) {
        clean_ = true;
        transaction_ = db_.transactionEnds_;
        return;
    }
    name_ = QStringLiteral("sp%1").arg(++db_.savepointSeq_);
    db_.savepoint(name_);
}

dbSavepoint::dbSavepoint() : dbSavepoint(db) {}

dbSavepoint::~dbSavepoint()
{
    if (done_) return;
    try {
        rollback();
    } catch (...) {}
}

void dbSavepoint::release()
{
    if (done_) return;
    done_ = true;
    if (!clean_) db_.releaseSavepoint(name_);
}

void dbSavepoint::rollback()
{
    if (done_) return;
    done_ = true;
    if (!clean_)
        db_.rollbackToSavepoint(name_);
    else if (db_.transactionEnds_ == transaction_)
        db_.rollbackUncounted();
}

// ------------------------------------------------------------------------------------------- statements

dbStatement::dbStatement(const QString& sql) : dbStatement(db, sql) {}
dbStatement::dbStatement(dbDatabase& database, const QString& sql) : db_(database), st_(database.acquireStatement(sql))
{}
dbStatement::~dbStatement() { db_.releaseStatement(st_); }

dbStatement& dbStatement::bind(int index, qint64 v)
{
    sqlite3_bind_int64(st_, index, v);
    return *this;
}
dbStatement& dbStatement::bind(int index, double v)
{
    sqlite3_bind_double(st_, index, v);
    return *this;
}
dbStatement& dbStatement::bind(int index, const QString& v)
{
    bindText(st_, index, v);
    return *this;
}
dbStatement& dbStatement::bind(int index, const dbAnyReference& r)
{
    if (r.isNull())
        sqlite3_bind_null(st_, index);
    else
        sqlite3_bind_int64(st_, index, r.getOid());
    return *this;
}

bool dbStatement::next()
{
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.raise(rc, QStringLiteral("statement"));
}

void dbStatement::reset() { sqlite3_reset(st_); }
qint64 dbStatement::integer(int col) const { return sqlite3_column_int64(st_, col); }
double dbStatement::real(int col) const { return sqlite3_column_double(st_, col); }
QString dbStatement::text(int col) const { return columnText(st_, col); }

QByteArrayView dbStatement::utf8(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
    return p ? QByteArrayView(p, sqlite3_column_bytes(st_, col)) : QByteArrayView();
}
bool dbStatement::isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }

int dbStatement::execute()
{
    while (next()) {}
    return sqlite3_changes(db_.handle());
}

// -------------------------------------------------------------------------------------------- tavix

namespace {
tavixFolderProbe& folderProbe()
{
    static tavixFolderProbe p;
    return p;
}
} // namespace

void tavixDatabase::setFolderProbe(tavixFolderProbe probe) { folderProbe() = std::move(probe); }

tavixFolderKind tavixDatabase::probeFolder(const QString& folder)
{
    struct statfs fs;
    const QByteArray p = QFile::encodeName(folder);
    if (::statfs(p.constData(), &fs) != 0) return tavixFolderKind::Missing;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x73757245UL: // Coda
    case 0x5346414FUL: // AFS
    case 0x01021997UL: // 9P
    case 0x564CUL:     // NCP
    case 0x00C36400UL: // Ceph
        return tavixFolderKind::Network;
    case 0x9660UL:     // ISO 9660 (CD-ROM)
    case 0x15013346UL: // UDF (DVD)
        return tavixFolderKind::ReadOnlyMedia;
    default: break;
    }
    // Any other file system mounted read-only (a share mounted so, a read-only bind mount) is a drive
    // like any: its books open read-only (probeWriting).
    return tavixFolderKind::Local;
}

bool dbStartsAsDatabase(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) &&
           file.read(sizeof dbFileStart) == QByteArrayView(dbFileStart, sizeof dbFileStart);
}

bool tavixDatabase::open(const QString& name, const QString& fileName, int waitLockTimeoutMsec, unsigned commitDelaySec)
{
    const QString path = fileName.isEmpty() ? name + QStringLiteral(".tav") : fileName;
    const QFileInfo info(path);
    rootPath_ = info.absolutePath();
    // Every open tests the folder: a network file system or read-only media is refused.
    const tavixFolderKind kind = folderProbe() ? folderProbe()(rootPath_) : probeFolder(rootPath_);
    if (kind != tavixFolderKind::Local) return false;
    // A file that is not an SQLite database is refused untouched.
    if (info.exists()) {
        if (!info.isFile()) return false;
        if (info.size() > 0 && !dbStartsAsDatabase(path)) {
            std::fprintf(stderr, "%s\n", "Database open error");
            return false;
        }
    }
    if (!dbDatabase::open(name, path, waitLockTimeoutMsec, commitDelaySec)) return false;
    if (userCount() == 1) touchFile();
    return true;
}

void tavixDatabase::touchFile()
{
    if (fileName_.isEmpty()) return;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, QFile::encodeName(fileName_).constData(), times, 0);
}
