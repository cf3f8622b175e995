#include "store/Database.h"
#include "store/LedgerTotals.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

#include <sqlite3.h>

#include "store/Query.h"
#include "store/QueryTranslator.h"
#include "store/Records.h"

tavixDatabase db(dbDatabase::dbAllAccess, 0x100000, 0x400000, 0x80000, 1);

namespace {
int queryFailureCount = 0;

// Kept for the whole process (never destroyed), since the global db may close at exit after them.
std::vector<dbTableDescriptor*>& registry() {
    static auto* r = new std::vector<dbTableDescriptor*>;
    return *r;
}

// SQLite's own file layer refuses full paths longer than 512 bytes. This layer accepts longer ones and,
// when the full path is too long, keeps a path relative to the current directory as the file's name.
sqlite3_vfs* baseVfs = nullptr;
sqlite3_vfs longPathVfs;

int longFullPathname(sqlite3_vfs*, const char* name, int nOut, char* out) {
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

const char* vfsName() {
    if (!baseVfs) {
        baseVfs = sqlite3_vfs_find(nullptr);
        longPathVfs = *baseVfs;
        longPathVfs.zName = "lumora";
        longPathVfs.mxPathname = 4096;
        longPathVfs.xFullPathname = longFullPathname;
        longPathVfs.pNext = nullptr;
        sqlite3_vfs_register(&longPathVfs, 0);
    }
    return "lumora";
}

std::set<dbDatabase*>& openDatabases() {
    static auto* s = new std::set<dbDatabase*>;
    return *s;
}

QString q(const QString& ident) { return QLatin1Char('"') + ident + QLatin1Char('"'); }

bool queryLogOn() {
    const QByteArray v = qgetenv("LUMORA_QUERY_LOG");
    return !v.isEmpty() && v != "0";
}

void noteQueryFailure(const QString& table, const QString& reason, const QString& query) {
    ++queryFailureCount;
    if (queryLogOn()) qWarning().noquote() << "store: query on" << table << "selects nothing:" << reason << "|" << query;
}

void bindText(sqlite3_stmt* st, int idx, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(st, idx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
}

void bindField(sqlite3_stmt* st, int idx, const dbFieldDescriptor& f, const void* rec) {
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
        if (oid == 0) sqlite3_bind_null(st, idx);
        else sqlite3_bind_int64(st, idx, oid);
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

void readField(sqlite3_stmt* st, int col, const dbFieldDescriptor& f, void* rec) {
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
        *static_cast<dbAnyReference*>(a) = dbAnyReference(sqlite3_column_type(st, col) == SQLITE_NULL ? 0 : sqlite3_column_int64(st, col));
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


QString columnDefinition(const dbFieldDescriptor& f) {
    QString def = q(f.name) + QLatin1Char(' ') + QString::fromLatin1(f.sqlType());
    switch (f.kind) {
    case dbFieldKind::String: def += QStringLiteral(" NOT NULL DEFAULT ''"); break;
    case dbFieldKind::Reference:
        if (!f.inverse.isEmpty()) def += QStringLiteral(" REFERENCES %1(oid) ON DELETE CASCADE").arg(q(f.refTable().name));
        break;
    case dbFieldKind::ByteArray: break;
    default: def += QStringLiteral(" NOT NULL DEFAULT 0"); break;
    }
    return def;
}

// Statement texts per table, built once.
struct TableSql {
    QString insert, update, select, exists, remove;
};

const TableSql& tableSql(dbTableDescriptor& t) {
    static auto& cache = *new std::map<dbTableDescriptor*, TableSql>;
    auto it = cache.find(&t);
    if (it != cache.end()) return it->second;
    QStringList cols, params, sets;
    int n = 0;
    for (const auto& f : t.fields) {
        if (!f.isStored()) continue;
        ++n;
        cols << q(f.name);
        params << QStringLiteral("?%1").arg(n);
        sets << QStringLiteral("%1=?%2").arg(q(f.name)).arg(n);
    }
    TableSql s;
    s.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q(t.name), cols.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
    if (n == 0) s.insert = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(q(t.name));
    s.update = n ? QStringLiteral("UPDATE %1 SET %2 WHERE oid=?%3").arg(q(t.name), sets.join(QLatin1Char(','))).arg(n + 1)
                 : QStringLiteral("UPDATE %1 SET oid=oid WHERE oid=?1").arg(q(t.name));
    s.select = QStringLiteral("SELECT %1 FROM %2 WHERE oid=?1").arg(n ? cols.join(QLatin1Char(',')) : QStringLiteral("oid"), q(t.name));
    s.exists = QStringLiteral("SELECT 1 FROM %1 WHERE oid=?1").arg(q(t.name));
    s.remove = QStringLiteral("DELETE FROM %1 WHERE oid=?1").arg(q(t.name));
    return cache.emplace(&t, s).first->second;
}

// Holds a cached statement for one use.
class Stmt {
public:
    Stmt(dbDatabase& d, const QString& sql) : d(d), st(d.acquireStatement(sql)) {}
    ~Stmt() { d.releaseStatement(st); }
    operator sqlite3_stmt*() const { return st; }
    // Steps; true on a row, false when done; raises on errors.
    bool step(const char* what) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        d.raise(rc, QString::fromLatin1(what));
    }

private:
    dbDatabase& d;
    sqlite3_stmt* st;
};
}  // namespace

// ------------------------------------------------------------------------------------------ descriptors

const char* dbFieldDescriptor::sqlType() const {
    switch (kind) {
    case dbFieldKind::Real4:
    case dbFieldKind::Real8:
    case dbFieldKind::Date: return "REAL";
    case dbFieldKind::String: return "TEXT";
    case dbFieldKind::ByteArray: return "BLOB";
    default: return "INTEGER";
    }
}

const dbFieldDescriptor* dbTableDescriptor::find(const QString& fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

void dbRegisterTable(dbTableDescriptor& table) {
    auto& r = registry();
    for (auto* t : r)
        if (t == &table) return;
    r.push_back(&table);
    for (dbDatabase* d : openDatabases())
        if (d->userCount() == 1) d->adoptTable(table);
}

const std::vector<dbTableDescriptor*>& dbRegisteredTables() { return registry(); }

// --------------------------------------------------------------------------------------------- database

dbDatabase::dbDatabase(dbAccessType, size_t, size_t, size_t, int) {}

dbDatabase::~dbDatabase() {
    try {
        close();
    } catch (...) {
    }
}

int dbDatabase::queryFailures() { return queryFailureCount; }
void dbDatabase::resetQueryFailures() { queryFailureCount = 0; }

void dbDatabase::checkOpen() const {
    if (!handle_) throw dbException(dbNotOpen, QStringLiteral("Database is not open"));
    if (lockedByOther_) throw dbException(dbLockedByOtherProcess, QStringLiteral("Database is locked by another process"));
}

void dbDatabase::raise(int rc, const QString& context) const {
    const int primary = rc & 0xff;
    QString msg = context;
    if (handle_) msg += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(handle_));
    else msg += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errstr(rc));
    switch (primary) {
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

void dbDatabase::exec(const char* sql) {
    if (!handle_) throw dbException(dbNotOpen, QStringLiteral("Database is not open"));
    char* err = nullptr;
    const int rc = sqlite3_exec(handle_, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) raise(rc, QString::fromUtf8(sql));
}

bool dbDatabase::open(const QString& name, const QString& fileName, int waitLockTimeoutMsec, unsigned) {
    name_ = name;
    const QString path = fileName.isEmpty() ? name + QStringLiteral(".tav") : fileName;
    return openFile(path, waitLockTimeoutMsec);
}

namespace {
// The path as handed to SQLite: absolute, or relative to the current directory when the full path is
// too long for SQLite's file layer and the relative one is shorter.
QByteArray sqlitePath(const QString& path) {
    QByteArray p = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (p.size() > 500) {
        const QByteArray rel = QFile::encodeName(QDir::current().relativeFilePath(path));
        if (rel.size() < p.size()) p = rel;
    }
    return p;
}

// Whether this process may write the file (or create files in the folder) at `p`.
bool permitsWriting(const QByteArray& p, bool folder) {
    struct stat st;
    if (::stat(p.constData(), &st) != 0) return false;
    if (::access(p.constData(), folder ? (W_OK | X_OK) : W_OK) != 0) return false;   // modes, ACLs, read-only mounts
    // Root passes access(2) whatever the modes say; without any write bit the path is read-only for it too.
    if (::geteuid() == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return true;
}
}  // namespace

dbWriteBlock dbDatabase::probeWriting(const QString& path) {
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

dbFailureKind dbClassifyFailure(const dbException& e) {
    if (e.code() == dbLockedByOtherProcess) return dbFailureKind::Busy;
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

bool dbDatabase::openFile(const QString& path, int waitLockTimeoutMsec) {
    if (handle_) close();
    registerStoreTables();
    fileName_ = QFileInfo(path).absoluteFilePath();
    lockedByOther_ = false;
    createdNew_ = !QFileInfo::exists(path) || QFileInfo(path).size() == 0;
    // Running as root, SQLite would write a file and folder marked read-only: the store asks first and
    // opens such a file read-only itself, so the books behave alike for every user.
    readOnly_ = probeWriting(path) != dbWriteBlock::None;
    sqlite3* h = nullptr;
    const QByteArray p = sqlitePath(path);
    const int flags = readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(p.constData(), &h, flags, vfsName());
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", "Database open error");
        sqlite3_close_v2(h);
        return false;
    }
    handle_ = h;
    sqlite3_extended_result_codes(h, 1);
    sqlite3_busy_timeout(h, 0);
    try {
        // Take the file for this object at once: a second process finds it locked. A read-only file
        // takes the shared lock of its first read, which exclusive locking mode keeps until close.
        const char* take = readOnly_
            ? "PRAGMA locking_mode=EXCLUSIVE; PRAGMA foreign_keys=ON; PRAGMA case_sensitive_like=ON; "
              "BEGIN; SELECT count(*) FROM sqlite_master"
            : "PRAGMA locking_mode=EXCLUSIVE; PRAGMA foreign_keys=ON; PRAGMA case_sensitive_like=ON; "
              "PRAGMA synchronous=FULL; BEGIN EXCLUSIVE";
        const int rc = sqlite3_exec(h, take, nullptr, nullptr, nullptr);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
            if (!sqlite3_get_autocommit(h)) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            lockedByOther_ = true;
            openDatabases().insert(this);
            return true;
        }
        if (rc != SQLITE_OK) raise(rc, QStringLiteral("open"));
        exec("COMMIT");   // the lock stays with this connection
        if (!readOnly_) exec("PRAGMA journal_mode=DELETE");
        exec("BEGIN");
        for (dbTableDescriptor* t : registry()) ensureTable(*t);   // read-only: only when nothing is missing
        ledgerTotals::ensure(*this);
        exec("COMMIT");
        exec("BEGIN");
        if (waitLockTimeoutMsec > 0) sqlite3_busy_timeout(h, waitLockTimeoutMsec);
    } catch (const dbException& e) {
        close();
        if (e.code() == dbIncompatibleSchemaChange) throw;
        std::fprintf(stderr, "%s\n", "Database open error");
        return false;
    }
    openDatabases().insert(this);
    return true;
}

void dbDatabase::ensureTable(dbTableDescriptor& t) {
    // Does it exist, and with which columns?
    std::map<QString, QString> existing;   // name -> declared type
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
        exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(q(t.name), defs.join(QStringLiteral(", "))).toUtf8().constData());
    } else {
        for (const auto& f : t.fields) {
            if (!f.isStored()) continue;
            auto it = existing.find(f.name);
            if (it == existing.end()) {
                exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(q(t.name), columnDefinition(f)).toUtf8().constData());
            } else if (it->second != QLatin1String(f.sqlType())) {
                throw dbException(dbIncompatibleSchemaChange, QStringLiteral("Incompatible schema change"));
            }
        }
        for (const auto& [col, type] : existing) {
            if (col == QLatin1String("oid")) continue;
            const dbFieldDescriptor* f = t.find(col);
            if (f && f->isStored()) continue;
            if (!confirmDeleteColumns_) throw dbException(dbIncompatibleSchemaChange, QStringLiteral("Incompatible schema change"));
            // Indexes on the column go first.
            QStringList indexes;
            {
                Stmt st(*this, QStringLiteral("SELECT il.name FROM pragma_index_list(?1) il, pragma_index_info(il.name) ii WHERE ii.name = ?2"));
                bindText(st, 1, t.name);
                bindText(st, 2, col);
                while (st.step("index_list")) indexes << columnText(st, 0);
            }
            for (const QString& ix : indexes) exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(q(ix)).toUtf8().constData());
            exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(q(t.name), q(col)).toUtf8().constData());
        }
    }
    for (const auto& f : t.fields) {
        if (f.kind == dbFieldKind::RefArray) {
            const QString side = t.sideTable(f);
            exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (owner INTEGER NOT NULL REFERENCES %2(oid) ON DELETE CASCADE, "
                                "pos INTEGER NOT NULL, child INTEGER NOT NULL REFERENCES %3(oid) ON DELETE CASCADE, PRIMARY KEY(owner, pos))")
                     .arg(q(side), q(t.name), q(f.refTable().name))
                     .toUtf8()
                     .constData());
            exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(child)").arg(q(QStringLiteral("idx_") + side + QStringLiteral("_child")), q(side)).toUtf8().constData());
            continue;
        }
        if (!f.isStored()) continue;
        if (f.indexFlags || f.kind == dbFieldKind::Reference || f.kind == dbFieldKind::Date) {
            exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                     .arg(q(QStringLiteral("idx_%1_%2").arg(t.name, f.name)), q(t.name), q(f.name))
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
                 .arg(q(QStringLiteral("idx_%1_%2").arg(t.name, plain.join(QLatin1Char('_')))), q(t.name), quoted.join(QLatin1Char(',')))
                 .toUtf8()
                 .constData());
    }
}

void dbDatabase::adoptTable(dbTableDescriptor& table) {
    if (sqlite3_txn_state(handle_, "main") != SQLITE_TXN_WRITE) {
        // Nothing else is pending: the new table is committed at once.
        ensureTable(table);
        exec("COMMIT");
        exec("BEGIN");
    } else {
        // Created with the pending changes; a rollback creates it again.
        ensureTable(table);
        pendingTables_.push_back(&table);
    }
}

void dbDatabase::close() {
    if (!handle_) return;
    for (auto& [sql, st] : idle_) sqlite3_finalize(st);
    for (auto& [st, sql] : busy_) sqlite3_finalize(st);
    idle_.clear();
    busy_.clear();
    if (!sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
    lockedByOther_ = false;
    pendingTables_.clear();
    openDatabases().erase(this);
}

bool dbDatabase::snapshotTo(const QString& path, QString* error) {
    checkOpen();
    if (sqlite3_txn_state(handle_, "main") == SQLITE_TXN_WRITE) {
        if (error) *error = QStringLiteral("uncommitted changes");
        return false;
    }
    sqlite3* dest = nullptr;
    QFile::remove(path);
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfsName());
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
    if (sqlite3_close(dest) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_IOERR;
    if (rc != SQLITE_OK) QFile::remove(path);
    return rc == SQLITE_OK;
}

int dbDatabase::userCount() const {
    if (!handle_) return 0;
    return lockedByOther_ ? 2 : 1;
}

void dbDatabase::commit() {
    checkOpen();
    const int rc = sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "BEGIN", nullptr, nullptr, nullptr);
        raise(rc, QStringLiteral("COMMIT"));
    }
    pendingTables_.clear();
    exec("BEGIN");
}

void dbDatabase::rollback() {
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
        exec("BEGIN");
    }
}

void dbDatabase::savepoint(const QString& name) {
    checkOpen();
    exec(QStringLiteral("SAVEPOINT %1").arg(q(name)).toUtf8().constData());
}

void dbDatabase::releaseSavepoint(const QString& name) {
    checkOpen();
    // A commit or rollback since the savepoint has already ended it.
    sqlite3_exec(handle_, QStringLiteral("RELEASE %1").arg(q(name)).toUtf8().constData(), nullptr, nullptr, nullptr);
    if (sqlite3_get_autocommit(handle_)) exec("BEGIN");
}

void dbDatabase::rollbackToSavepoint(const QString& name) {
    checkOpen();
    const QByteArray n = q(name).toUtf8();
    const int rc = sqlite3_exec(handle_, ("ROLLBACK TO " + n).constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) sqlite3_exec(handle_, ("RELEASE " + n).constData(), nullptr, nullptr, nullptr);
    else if ((rc & 0xff) != SQLITE_ERROR) raise(rc, QStringLiteral("ROLLBACK TO"));
    if (sqlite3_get_autocommit(handle_)) exec("BEGIN");
    for (dbTableDescriptor* t : pendingTables_) ensureTable(*t);
}

sqlite3_stmt* dbDatabase::tryAcquireStatement(const QString& sql, QString* error) {
    checkOpen();
    auto it = idle_.find(sql);
    sqlite3_stmt* st = nullptr;
    if (it != idle_.end()) {
        st = it->second;
        idle_.erase(it);
    } else {
        const QByteArray u = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(handle_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            if ((rc & 0xff) == SQLITE_ERROR && error) {
                *error = QString::fromUtf8(sqlite3_errmsg(handle_));
                return nullptr;
            }
            raise(rc, sql);
        }
    }
    busy_[st] = sql;
    return st;
}

sqlite3_stmt* dbDatabase::acquireStatement(const QString& sql) { return tryAcquireStatement(sql, nullptr); }

void dbDatabase::releaseStatement(sqlite3_stmt* st) {
    if (!st) return;
    auto it = busy_.find(st);
    if (it == busy_.end()) return;   // the database was closed meanwhile
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (idle_.size() < 256) idle_.emplace(it->second, st);
    else sqlite3_finalize(st);
    busy_.erase(it);
}

oid_t dbDatabase::insertRecord(dbTableDescriptor& t, const void* rec) {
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

void dbDatabase::updateRecord(dbTableDescriptor& t, oid_t oid, const void* rec) {
    checkOpen();
    const TableSql& s = tableSql(t);
    {
        Stmt st(*this, s.update);
        int n = 0;
        for (const auto& f : t.fields)
            if (f.isStored()) bindField(st, ++n, f, rec);
        sqlite3_bind_int64(st, n + 1, oid);
        st.step("update");
        if (sqlite3_changes(handle_) == 0) throw dbException(dbDeletedObject, QStringLiteral("Access to deleted object"));
    }
    writeArrays(t, oid, rec, true);
}

void dbDatabase::writeArrays(dbTableDescriptor& t, oid_t oid, const void* rec, bool replace) {
    for (const auto& f : t.fields) {
        if (f.kind != dbFieldKind::RefArray) continue;
        const QString side = q(t.sideTable(f));
        if (replace) {
            Stmt del(*this, QStringLiteral("DELETE FROM %1 WHERE owner=?1").arg(side));
            sqlite3_bind_int64(del, 1, oid);
            del.step("array");
        }
        const std::vector<oid_t> items = f.readRefs(const_cast<void*>(rec));
        Stmt st(*this, QStringLiteral("INSERT INTO %1 (owner, pos, child) VALUES (?1, ?2, ?3)").arg(side));
        for (size_t i = 0; i < items.size(); ++i) {
            sqlite3_bind_int64(st, 1, oid);
            sqlite3_bind_int64(st, 2, qint64(i));
            sqlite3_bind_int64(st, 3, items[i]);
            st.step("array");
            sqlite3_reset(st);
        }
    }
}

void dbDatabase::removeRecord(dbTableDescriptor& t, oid_t oid) {
    checkOpen();
    Stmt st(*this, tableSql(t).remove);
    sqlite3_bind_int64(st, 1, oid);
    st.step("remove");
    if (sqlite3_changes(handle_) == 0) throw dbException(dbDeletedObject, QStringLiteral("Access to deleted object"));
}

bool dbDatabase::fetchRecord(dbTableDescriptor& t, oid_t oid, void* rec) {
    checkOpen();
    {
        Stmt st(*this, tableSql(t).select);
        sqlite3_bind_int64(st, 1, oid);
        if (!st.step("fetch")) return false;
        int col = 0;
        for (const auto& f : t.fields)
            if (f.isStored()) readField(st, col++, f, rec);
    }
    for (const auto& f : t.fields) {
        if (f.kind != dbFieldKind::OwnerArray && f.kind != dbFieldKind::RefArray) continue;
        std::vector<oid_t> items;
        const QString sql = f.kind == dbFieldKind::OwnerArray
                                ? QStringLiteral("SELECT oid FROM %1 WHERE %2=?1 ORDER BY oid").arg(q(f.refTable().name), q(f.inverse))
                                : QStringLiteral("SELECT child FROM %1 WHERE owner=?1 ORDER BY pos").arg(q(t.sideTable(f)));
        Stmt st(*this, sql);
        sqlite3_bind_int64(st, 1, oid);
        while (st.step("fetch array")) items.push_back(sqlite3_column_int64(st, 0));
        f.writeRefs(rec, items);
    }
    return true;
}

bool dbDatabase::exists(dbTableDescriptor& t, oid_t oid) {
    if (oid == 0) return false;
    checkOpen();
    Stmt st(*this, tableSql(t).exists);
    sqlite3_bind_int64(st, 1, oid);
    return st.step("exists");
}

QString dbDatabase::translate(dbTableDescriptor& table, const dbQuery& query, QString* error) {
    dbTranslation tr;
    QString err;
    if (!dbTranslateSelect(table, &query, tr, err)) {
        if (error) *error = err;
        return QString();
    }
    return tr.sql;
}

bool dbDatabase::selectOids(dbTableDescriptor& table, const dbQuery* query, std::vector<oid_t>& out) {
    checkOpen();
    out.clear();
    dbTranslation tr;
    QString err;
    if (!dbTranslateSelect(table, query, tr, err)) {
        noteQueryFailure(table.name, err, query ? query->describe() : QString());
        return false;
    }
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
            noteQueryFailure(table.name, QString::fromUtf8(sqlite3_errmsg(handle_)), query ? query->describe() : QString());
            return false;
        }
        raise(rc, QStringLiteral("select"));
    }
    releaseStatement(st);
    return true;
}

// ------------------------------------------------------------------------------------------- savepoints

dbSavepoint::dbSavepoint(dbDatabase& database) : db_(database) {
    name_ = QStringLiteral("sp%1").arg(++db_.savepointSeq_);
    db_.savepoint(name_);
}

dbSavepoint::dbSavepoint() : dbSavepoint(db) {}

dbSavepoint::~dbSavepoint() {
    if (done_) return;
    try {
        rollback();
    } catch (...) {
    }
}

void dbSavepoint::release() {
    if (done_) return;
    done_ = true;
    db_.releaseSavepoint(name_);
}

void dbSavepoint::rollback() {
    if (done_) return;
    done_ = true;
    db_.rollbackToSavepoint(name_);
}

// ------------------------------------------------------------------------------------------- statements

dbStatement::dbStatement(const QString& sql) : dbStatement(db, sql) {}
dbStatement::dbStatement(dbDatabase& database, const QString& sql) : db_(database), st_(database.acquireStatement(sql)) {}
dbStatement::~dbStatement() { db_.releaseStatement(st_); }

dbStatement& dbStatement::bind(int index, qint64 v) { sqlite3_bind_int64(st_, index, v); return *this; }
dbStatement& dbStatement::bind(int index, double v) { sqlite3_bind_double(st_, index, v); return *this; }
dbStatement& dbStatement::bind(int index, const QString& v) { bindText(st_, index, v); return *this; }
dbStatement& dbStatement::bindNull(int index) { sqlite3_bind_null(st_, index); return *this; }
dbStatement& dbStatement::bind(int index, const dbAnyReference& r) {
    if (r.isNull()) sqlite3_bind_null(st_, index);
    else sqlite3_bind_int64(st_, index, r.getOid());
    return *this;
}

bool dbStatement::next() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.raise(rc, QStringLiteral("statement"));
}

void dbStatement::reset() { sqlite3_reset(st_); }
qint64 dbStatement::integer(int col) const { return sqlite3_column_int64(st_, col); }
double dbStatement::real(int col) const { return sqlite3_column_double(st_, col); }
QString dbStatement::text(int col) const { return columnText(st_, col); }
bool dbStatement::isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }

int dbStatement::execute() {
    while (next()) {
    }
    return sqlite3_changes(db_.handle());
}

// -------------------------------------------------------------------------------------------- tavix

namespace {
tavixFolderProbe& folderProbe() {
    static tavixFolderProbe p;
    return p;
}
}  // namespace

void tavixDatabase::setFolderProbe(tavixFolderProbe probe) { folderProbe() = std::move(probe); }

tavixFolderKind tavixDatabase::probeFolder(const QString& folder) {
    struct statfs fs;
    const QByteArray p = QFile::encodeName(folder);
    if (::statfs(p.constData(), &fs) != 0) return tavixFolderKind::Missing;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:        // NFS
    case 0x517BUL:        // SMB
    case 0xFF534D42UL:    // CIFS
    case 0xFE534D42UL:    // SMB2
    case 0x73757245UL:    // Coda
    case 0x5346414FUL:    // AFS
    case 0x01021997UL:    // 9P
    case 0x564CUL:        // NCP
    case 0x00C36400UL:    // Ceph
        return tavixFolderKind::Network;
    case 0x9660UL:        // ISO 9660 (CD-ROM)
    case 0x15013346UL:    // UDF (DVD)
        return tavixFolderKind::ReadOnlyMedia;
    default: break;
    }
    struct statvfs vfs;
    if (::statvfs(p.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return tavixFolderKind::ReadOnlyMedia;
    return tavixFolderKind::Local;
}

bool tavixDatabase::open(const QString& name, const QString& fileName, int waitLockTimeoutMsec, unsigned commitDelaySec) {
    const QString path = fileName.isEmpty() ? name + QStringLiteral(".tav") : fileName;
    const QFileInfo info(path);
    rootPath_ = info.absolutePath();
    // Every open tests the folder: a network file system or read-only media is refused.
    const tavixFolderKind kind = folderProbe() ? folderProbe()(rootPath_) : probeFolder(rootPath_);
    if (kind != tavixFolderKind::Local) return false;
    // A file that is not an SQLite database is refused untouched.
    if (info.exists()) {
        if (!info.isFile()) return false;
        if (info.size() > 0) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "%s\n", "Database open error");
                return false;
            }
            const QByteArray head = f.read(16);
            if (head != QByteArray("SQLite format 3\0", 16)) {
                std::fprintf(stderr, "%s\n", "Database open error");
                return false;
            }
        }
    }
    if (!dbDatabase::open(name, path, waitLockTimeoutMsec, commitDelaySec)) return false;
    if (userCount() == 1) touchFile();
    return true;
}

void tavixDatabase::touchFile() {
    if (fileName_.isEmpty()) return;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, QFile::encodeName(fileName_).constData(), times, 0);
}
