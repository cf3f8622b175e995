// The database object, cursors and every record type over a real SQLite file: round trips, cascades,
// transactions and savepoints, crash safety, the one-user lock, the open rules and file errors.
#include <csignal>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>

#include <sqlite3.h>

#include "CompanyFixture.h"
#include "StoreLedger.h"
#include "store/Store.h"
#include "TestFiles.h"

namespace {
// ------------------------------------------------------------ generic records through their descriptors

struct Parents {
    std::map<QString, oid_t> owner;                 // table name -> an owner record
    std::map<QString, std::vector<oid_t>> children; // table name -> two element records
};

void fill(const dbTableDescriptor& t, void* rec, int seed, const Parents& p)
{
    for (const auto& f : t.fields) {
        void* a = f.address(rec);
        switch (f.kind) {
        case dbFieldKind::Bool: *static_cast<bool*>(a) = seed % 2 == 1; break;
        case dbFieldKind::Int1: *static_cast<int1*>(a) = int1(seed); break;
        case dbFieldKind::Int2: *static_cast<int2*>(a) = int2(seed * 100); break;
        case dbFieldKind::Int4: *static_cast<int4*>(a) = seed * 100000; break;
        case dbFieldKind::Int8: *static_cast<int8*>(a) = seed * 10000000000LL; break;
        case dbFieldKind::Real4: *static_cast<real4*>(a) = real4(seed) + 0.25f; break;
        case dbFieldKind::Real8: *static_cast<real8*>(a) = seed + 0.125; break;
        case dbFieldKind::String: *static_cast<QString*>(a) = QStringLiteral("名稱 '%_ %1 ").arg(seed) + f.name; break;
        case dbFieldKind::Date: *static_cast<tavixTDateTime*>(a) = tavixTDateTime(2023, 6, seed, 23, 59, 0); break;
        case dbFieldKind::Reference:
            *static_cast<dbAnyReference*>(a) =
                dbAnyReference(f.inverse.isEmpty() ? 1000 + seed : p.owner.at(f.refTable().name));
            break;
        case dbFieldKind::RefArray: {
            auto kids = p.children.at(f.refTable().name);
            if (seed % 2) std::reverse(kids.begin(), kids.end());
            f.writeRefs(rec, kids);
            break;
        }
        case dbFieldKind::ByteArray: {
            const int1 bytes[] = {int1(seed), 0, -1};
            static_cast<dbArray<int1>*>(a)->assign(bytes, 3);
            break;
        }
        case dbFieldKind::OwnerArray: break;
        }
    }
}

// The differences between two records, field by field ("" when equal).
QString differences(const dbTableDescriptor& t, void* x, void* y)
{
    QStringList out;
    for (const auto& f : t.fields) {
        const void* a = f.address(x);
        const void* b = f.address(y);
        bool same = true;
        switch (f.kind) {
        case dbFieldKind::Bool: same = *static_cast<const bool*>(a) == *static_cast<const bool*>(b); break;
        case dbFieldKind::Int1: same = *static_cast<const int1*>(a) == *static_cast<const int1*>(b); break;
        case dbFieldKind::Int2: same = *static_cast<const int2*>(a) == *static_cast<const int2*>(b); break;
        case dbFieldKind::Int4: same = *static_cast<const int4*>(a) == *static_cast<const int4*>(b); break;
        case dbFieldKind::Int8: same = *static_cast<const int8*>(a) == *static_cast<const int8*>(b); break;
        case dbFieldKind::Real4: same = *static_cast<const real4*>(a) == *static_cast<const real4*>(b); break;
        case dbFieldKind::Real8: same = *static_cast<const real8*>(a) == *static_cast<const real8*>(b); break;
        case dbFieldKind::String: same = *static_cast<const QString*>(a) == *static_cast<const QString*>(b); break;
        case dbFieldKind::Date:
            same = static_cast<const tavixTDateTime*>(a)->stamp == static_cast<const tavixTDateTime*>(b)->stamp;
            break;
        case dbFieldKind::Reference:
            same = *static_cast<const dbAnyReference*>(a) == *static_cast<const dbAnyReference*>(b);
            break;
        case dbFieldKind::RefArray: same = f.readRefs(x) == f.readRefs(y); break;
        case dbFieldKind::ByteArray:
            same = *static_cast<const dbArray<int1>*>(a) == *static_cast<const dbArray<int1>*>(b);
            break;
        case dbFieldKind::OwnerArray: break;
        }
        if (!same) out << f.name;
    }
    return out.join(QLatin1Char(','));
}

// "<first field>=" with the record's value of that field as a parameter.
dbQuery byFirstField(const dbTableDescriptor& t, void* rec)
{
    const dbFieldDescriptor& f = t.fields.front();
    const void* a = f.address(rec);
    dbQuery q;
    switch (f.kind) {
    case dbFieldKind::String: q.append(f.name + QStringLiteral("=")).bindString(*static_cast<const QString*>(a)); break;
    case dbFieldKind::Date:
        q.append(f.name + QStringLiteral(".stamp=")).bindRealValue(static_cast<const tavixTDateTime*>(a)->stamp);
        break;
    case dbFieldKind::Reference:
        q.append(f.name + QStringLiteral("="))
            .bindReferenceValue(static_cast<const dbAnyReference*>(a)->getOid(), f.refTable);
        break;
    case dbFieldKind::Real8: q.append(f.name + QStringLiteral("=")).bindRealValue(*static_cast<const real8*>(a)); break;
    case dbFieldKind::Int1: q.append(f.name + QStringLiteral("=")).bindIntValue(*static_cast<const int1*>(a)); break;
    case dbFieldKind::Int4: q.append(f.name + QStringLiteral("=")).bindIntValue(*static_cast<const int4*>(a)); break;
    default: break;
    }
    return q;
}

// A record type of another unit, registered while a database is open.
struct LateTable {
    int4 n = 0;
    dbArray<int1> bytes;
    real4 ratio = 0;
    static dbTableDescriptor& dbDescriptor()
    {
        static dbTableDescriptor d = dbTableDescriptor::make<LateTable>(
            "LateTable", {dbField("n", &LateTable::n), dbDescribeField("bytes", &LateTable::bytes),
                          dbField("ratio", &LateTable::ratio)});
        return d;
    }
};

// --------------------------------------------------------------------------- child-process roles

int childMain(const QString& role, const QString& path)
{
    if (role == QLatin1String("--hold-open")) {
        // Reports how many users it sees, then exits.
        const bool ok = db.open(QStringLiteral("Shop"), path);
        return ok ? 10 + db.userCount() : 1;
    }
    if (role == QLatin1String("--crash-mid-transaction")) {
        if (!db.open(QStringLiteral("Shop"), path)) return 1;
        GeneralLedger g;
        g.id = 1;
        insert(g);
        db.commit();
        // A small page cache makes the uncommitted pages spill into the file before the crash.
        dbStatement(QStringLiteral("PRAGMA cache_size=20")).execute();
        g.id = 2;
        const auto ref = insert(g);
        Voucher v;
        v.generalLedger = ref;
        v.value = 5;
        v.description = QString(1000, QLatin1Char('x'));
        for (int i = 0; i < 2000; ++i) insert(v);
        AccCat a;
        a.accCode = 9999;
        insert(a);
        dbCursor<GeneralLedger> c(dbCursorForUpdate);
        c.select("id=1");
        c->remark = QStringLiteral("changed, never committed");
        c.update();
        ::raise(SIGKILL);
    }
    if (role == QLatin1String("--hold-until-closed")) {
        // Holds the file until its input closes.
        if (!db.open(QStringLiteral("Shop"), path) || db.userCount() != 1) return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        char line[16];
        while (std::fgets(line, sizeof line, stdin)) {
        }
        db.close();
        return 0;
    }
    if (role == QLatin1String("--kill-after-commit")) {
        // Killed the moment a commit returns.
        if (!db.open(QStringLiteral("Shop"), path)) return 1;
        GeneralLedger g;
        g.id = 7;
        g.remark = QStringLiteral("committed, then killed");
        insert(g);
        db.commit();
        ::raise(SIGKILL);
    }
    if (role == QLatin1String("--commit-numbered")) {
        // Goes on from the vouchers stored, one voucher with a line per commit, and reports each number
        // once its commit has returned. Frequent checkpoints put some kills inside one.
        if (!db.open(QStringLiteral("Shop"), path) || db.userCount() != 1) return 1;
        dbStatement(QStringLiteral("PRAGMA wal_autocheckpoint=16")).execute();
        int n = dbCursor<GeneralLedger>().select();
        for (;;) {
            GeneralLedger g;
            g.id = ++n;
            g.remark = QString(200, QLatin1Char('r'));
            Voucher v;
            v.generalLedger = insert(g);
            v.value = n;
            v.description = QString(500, QLatin1Char('d'));
            insert(v);
            db.commit();
            std::printf("%d\n", n);
            std::fflush(stdout);
        }
    }
    if (role == QLatin1String("--crash-in-rollback-journal")) {
        // An older version's file: a rollback journal, killed with uncommitted pages in the file.
        sqlite3* h = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &h) != SQLITE_OK) return 1;
        const char* sql = "PRAGMA journal_mode=DELETE; PRAGMA cache_size=20; BEGIN; "
                          "UPDATE GeneralLedger SET remark='changed, never committed'; "
                          "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<2000) "
                          "INSERT INTO Voucher (description, value) SELECT printf('%.1000c', 'x'), i FROM k;";
        if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return 3;
        ::raise(SIGKILL);
    }
    return 2;
}

QByteArray fileHeader(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(100) : QByteArray();
}

// Runs a child role over the file; true when the child ended killed.
bool childKilled(const char* role, const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(role), path});
    return child.waitForFinished(30000) && child.exitStatus() == QProcess::CrashExit;
}

QString pragmaText(const char* pragma)
{
    dbStatement st(QString::fromLatin1(pragma));
    return st.next() ? st.text(0) : QString();
}
} // namespace

class TestStoreDatabase : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx;

    // `n` voucher lines stored, uncommitted: "line 0" ... with their numbers as values.
    static void insertLines(int n)
    {
        for (int i = 0; i < n; ++i) {
            Voucher v;
            v.value = i;
            v.description = QStringLiteral("line %1").arg(i);
            insert(v);
        }
    }
    // Every voucher line read through a cursor; how many there are.
    static int readAllLines()
    {
        dbCursor<Voucher> c;
        const int n = c.select("value>=0");
        for (int i = 0; i < n; ++i) c.next();
        return n;
    }

private slots:
    void init()
    {
        tavixDatabase::setFolderProbe({});
        dbDatabase::resetQueryFailures();
        fx = std::make_unique<CompanyFixture>(
            CompanyFixture::Options{.contents = CompanyFixture::Empty, .opened = false});
        QVERIFY(fx->reopen());
    }
    void cleanup()
    {
        db.close();
        db.setConfirmDeleteColumns(false);
        fx.reset();
    }

    // Every record type: insert, select, update, commit, rollback, remove.
    void everyRecordType_data()
    {
        QTest::addColumn<QString>("table");
        registerStoreTables();
        for (dbTableDescriptor* t : dbRegisteredTables()) QTest::newRow(t->name.toUtf8().constData()) << t->name;
        QVERIFY(dbRegisteredTables().size() >= 21);
    }
    void everyRecordType()
    {
        QFETCH(QString, table);
        dbTableDescriptor* t = registeredTable(table);
        QVERIFY(t);
        Parents p;
        for (const auto& f : t->fields) {
            if (f.kind == dbFieldKind::Reference && !f.inverse.isEmpty())
                p.owner[f.refTable().name] = db.insertRecord(f.refTable(), f.refTable().newRecord().get());
            if (f.kind == dbFieldKind::RefArray)
                for (int i = 0; i < 2; ++i)
                    p.children[f.refTable().name].push_back(
                        db.insertRecord(f.refTable(), f.refTable().newRecord().get()));
        }
        db.commit();

        auto r7 = t->newRecord(), r8 = t->newRecord(), r9 = t->newRecord(), buf = t->newRecord();
        fill(*t, r7.get(), 7, p);
        fill(*t, r8.get(), 8, p);
        fill(*t, r9.get(), 9, p);
        const oid_t oid = db.insertRecord(*t, r7.get());

        dbAnyCursor c(*t, dbCursorForUpdate, buf.get());
        dbQuery q7 = byFirstField(*t, r7.get());
        QCOMPARE(c.select(q7), 1);
        QCOMPARE(c.currentOid(), oid);
        QCOMPARE(differences(*t, buf.get(), r7.get()), QString());

        fill(*t, buf.get(), 8, p);
        c.update();
        db.commit();
        fill(*t, buf.get(), 9, p);
        c.update();
        QVERIFY(db.fetchRecord(*t, oid, buf.get()));
        QCOMPARE(differences(*t, buf.get(), r9.get()), QString());
        db.rollback();
        QVERIFY(db.fetchRecord(*t, oid, buf.get()));
        QCOMPARE(differences(*t, buf.get(), r8.get()), QString());

        dbQuery q8 = byFirstField(*t, r8.get());
        QCOMPARE(c.select(q8), 1);
        c.remove();
        QVERIFY(!c.hasCurrent());
        db.commit();
        QCOMPARE(c.select(q8), 0);
        QVERIFY(!db.exists(*t, oid));
        QCOMPARE(dbDatabase::queryFailures(), 0);
    }

    // Every table of the store with its fields (names, types, declared order) as query texts name them;
    // a new file holds them all, with indexes on the dated, referring and identifying columns.
    void schemaOfANewFile_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("fields");
        const QString party = QStringLiteral(
            "id:s name:s address1:s address2:s address3:s person:s telephone:s fax:s email:s website:s remark:s "
            "removed:b category:>%1 account:>AccCat amount:r8 ");
        const std::pair<const char*, QString> tables[] = {
            {"Config", "companyName:s version:i2 lastBackupDate:d everytime:b everyday:b lastBackup:i1 totalBackup:i1 "
                       "password:s"},
            {"ColumnWidth", "type:i1 col:i1 width:i2"},
            {"AccCat", "type:i1 accCode:i4 chinese:s childs:[AccCat] searchKey:s"},
            {"AccValue", "generalLedger:i4 yearEnd:d beginDate:d signature:b closeCat:>AccCat purchaseTax:>AccCat "
                         "saleTax:>AccCat dec_len:i1 "
                         "orderMethod:i1 listCount:i4 pageHeight:i2 day:i4 showTime:b"},
            {"GeneralLedger", "id:i4 remark:s vouchers:[Voucher.generalLedger] type:i1 transDate:d"},
            {"Voucher", "accCat:>AccCat description:s value:r8 generalLedger:>GeneralLedger.vouchers"},
            {"GLSample", "remark:s voucherSamples:[VoucherSample.glSample] name:s"},
            {"VoucherSample", "accCat:>AccCat description:s value:r8 glSample:>GLSample.voucherSamples"},
            {"GLDescription", "position:i4 description:s"},
            {"YearEnd", "profitLost:r8 yearEndValues:[YearEndValue.yearEnd] transDate:d"},
            {"YearEndValue", "accCat:>AccCat value:r8 yearEnd:>YearEnd.yearEndValues"},
            {"BackupRecord", "lastBackupDate:d everytime:b everyday:b lastBackup:i1 totalBackup:i1 path:s path2:s "
                             "backupPath:b backupPath2:b "
                             "everyhour:b hour:i1 isEveryTime:b"},
            {"PrintPreviewSetup", "pageSize:i1 pageHeight:r8 pageWidth:r8"},
            {"CustomerCategory", "name:s initString:s count:i4"},
            {"SupplierCategory", "name:s initString:s count:i4"},
            {"Customer", party.arg(QLatin1String("CustomerCategory")) + QStringLiteral("creditAmount:r8")},
            {"Supplier", party.arg(QLatin1String("SupplierCategory")) + QStringLiteral("chequeBack:s")},
            {"Payable", "supplier:>Supplier dueDate:d amount:r8 gl:>GeneralLedger"},
            {"Receivable", "customer:>Customer dueDate:d amount:r8 gl:>GeneralLedger"},
            {"Pay", "supplier:>Supplier gl:>GeneralLedger amount:r8 payable:b transDate:d"},
            {"Receive", "customer:>Customer gl:>GeneralLedger amount:r8 receivable:b transDate:d"},
        };
        for (const auto& [name, fields] : tables) QTest::newRow(name) << QString::fromLatin1(name) << fields;
    }
    void schemaOfANewFile()
    {
        QFETCH(QString, table);
        QFETCH(QString, fields);
        dbTableDescriptor* t = registeredTable(table);
        QVERIFY(t);
        QStringList declared, stored;
        for (const auto& f : t->fields) {
            QString k;
            switch (f.kind) {
            case dbFieldKind::Bool: k = QStringLiteral("b"); break;
            case dbFieldKind::Int1: k = QStringLiteral("i1"); break;
            case dbFieldKind::Int2: k = QStringLiteral("i2"); break;
            case dbFieldKind::Int4: k = QStringLiteral("i4"); break;
            case dbFieldKind::Real8: k = QStringLiteral("r8"); break;
            case dbFieldKind::String: k = QStringLiteral("s"); break;
            case dbFieldKind::Date: k = QStringLiteral("d"); break;
            case dbFieldKind::Reference:
                k = QLatin1Char('>') + f.refTable().name +
                    (f.inverse.isEmpty() ? QString() : QLatin1Char('.') + f.inverse);
                break;
            case dbFieldKind::OwnerArray:
                k = QLatin1Char('[') + f.refTable().name + QLatin1Char('.') + f.inverse + QLatin1Char(']');
                break;
            case dbFieldKind::RefArray: k = QLatin1Char('[') + f.refTable().name + QLatin1Char(']'); break;
            default: k = QStringLiteral("?"); break;
            }
            declared << f.name + QLatin1Char(':') + k;
            if (f.isStored()) stored << f.name;
        }
        QCOMPARE(declared.join(QLatin1Char(' ')), fields);

        QStringList columns;
        dbStatement info(QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE name != 'oid' ORDER BY cid"));
        info.bind(1, table);
        while (info.next()) columns << info.text(0);
        QCOMPARE(columns, stored);

        QStringList indexed;
        dbStatement idx(QStringLiteral(
            "SELECT ii.name FROM pragma_index_list(?1) il, pragma_index_info(il.name) ii WHERE ii.seqno = 0"));
        idx.bind(1, table);
        while (idx.next()) indexed << idx.text(0);
        for (const auto& f : t->fields) {
            const bool wanted = f.kind == dbFieldKind::Date || f.kind == dbFieldKind::Reference ||
                                (f.name == QLatin1String("id") &&
                                 (table == QLatin1String("Customer") || table == QLatin1String("Supplier")));
            if (wanted) QVERIFY2(indexed.contains(f.name), qPrintable(f.name));
        }
    }

    void defaultsOfNewRecords()
    {
        Voucher v;
        QVERIFY(v.accCat.isNull() && v.generalLedger.isNull());
        AccValue a;
        QCOMPARE(a.generalLedger, 1);
        QCOMPARE(a.yearEnd.stamp, 0.0);
        QCOMPARE(a.signature, true);
        QVERIFY(a.closeCat.isNull() && a.purchaseTax.isNull() && a.saleTax.isNull());
        QCOMPARE(int(a.dec_len), 2);
        QCOMPARE(int(a.orderMethod), 0);
        QCOMPARE(int(a.pageHeight), 297);
        QCOMPARE(a.day, 0);
        QCOMPARE(a.showTime, true);
        // An empty wide text reads back empty, a long one whole.
        GeneralLedger g;
        tavixWBuffer w;
        g.remark = QString::fromUtf16(w.add(QString()));
        const auto r1 = insert(g);
        g.remark = QString(100000, QChar(0x5E33));
        const auto r2 = insert(g);
        dbCursor<GeneralLedger> c;
        QCOMPARE(c.at(r1)->remark, QString());
        QCOMPARE(c.at(r2)->remark, g.remark);
    }

    void ownerArraysCascadeAndKeepOrder()
    {
        Ledger l;
        l.build();
        dbCursor<GeneralLedger> g(dbCursorForUpdate);
        QCOMPARE(g.select("id=1"), 1);
        QCOMPARE(int(g->vouchers.length()), 2);
        dbCursor<Voucher> v;
        QCOMPARE(v.at(g->vouchers[0])->value, 100.0); // oid order: as inserted
        QCOMPARE(v.at(g->vouchers[1])->value, -100.0);
        QVERIFY_THROWS_EXCEPTION(dbException, g->vouchers[2]);
        const auto first = g->vouchers[0];
        g.remove();
        QCOMPARE(v.select("generalLedger.id=1"), 0);
        QCOMPARE(v.select(), 4);
        try {
            v.at(first);
            QFAIL("a deleted line was fetched");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), 14);
            QCOMPARE(QString::fromUtf8(e.getMsg()), QStringLiteral("Access to deleted object"));
        }

        // Samples and closings own their lines the same way.
        GLSample s;
        s.name = QStringLiteral("租金");
        const auto sr = insert(s);
        for (int i = 0; i < 3; ++i) {
            VoucherSample vs;
            vs.glSample = sr;
            vs.value = i;
            insert(vs);
        }
        dbCursor<GLSample> sc(dbCursorForUpdate);
        QCOMPARE(sc.select(), 1);
        QCOMPARE(int(sc->voucherSamples.length()), 3);
        sc.removeAllSelected();
        QCOMPARE(dbCursor<VoucherSample>().select(), 0);
        dbCursor<YearEnd> yc(dbCursorForUpdate);
        QCOMPARE(yc.select(), 1);
        yc.remove();
        QCOMPARE(dbCursor<YearEndValue>().select(), 0);

        // A party document's voucher goes, the link stays and its reference is safe.
        dbCursor<Pay> pc;
        QCOMPARE(pc.select(), 1);
        dbCursor<GeneralLedger> g2(dbCursorForUpdate);
        g2.at(pc->gl);
        g2.remove();
        tavixCursor<GeneralLedger> tg;
        QVERIFY(tg.at(pc->gl) == nullptr);
        QVERIFY_THROWS_EXCEPTION(dbException, dbCursor<GeneralLedger>().at(pc->gl));
        QCOMPARE(dbCursor<Voucher>().select("generalLedger.id=2"), 0);
    }

    void nullReferenceOnAPathSkipsOnlyItsRow()
    {
        Ledger l;
        l.build();
        Pay direct; // no voucher linked
        direct.amount = 7;
        insert(direct);
        dbCursor<Pay> c;
        QCOMPARE(c.select("gl.remark like '%'"), 1);
        QCOMPARE(c->amount, 50.0);
        QCOMPARE(c.select("gl.id=2 or amount=7"), 2);
        QCOMPARE(dbDatabase::queryFailures(), 0);
    }

    void childsKeepTheirOrder()
    {
        Ledger l;
        l.build();
        dbCursor<AccCat> c(dbCursorForUpdate);
        QCOMPARE(c.select("accCode=1100"), 1);
        AccCat extra;
        extra.accCode = 1105;
        const auto e = insert(extra);
        c->childs.insert(e, 0);
        c.update();
        db.commit();
        c.select("accCode=1100");
        QStringList codes;
        dbCursor<AccCat> k;
        for (const auto& r : c->childs) codes << QString::number(k.at(r)->accCode);
        QCOMPARE(codes, QStringList({"1105", "1110", "1120"}));
        // A removed child leaves its parent's list.
        k.select("accCode=1105");
        dbCursor<AccCat> kr(dbCursorForUpdate);
        kr.at(k.currentId());
        kr.remove();
        c.select("accCode=1100");
        QCOMPARE(int(c->childs.length()), 2);
    }

    // An update writes the columns and lists that changed, and no index of an unchanged column: the
    // pages a commit adds to the log show it.
    void updateWritesOnlyWhatChanged()
    {
        Ledger l;
        l.build();
        AccValue settings;
        settings.closeCat = l.acc.at(2100);
        settings.yearEnd = tavixTDateTime(2023, 12, 31, 23, 59, 0);
        insert(settings);
        db.commit();
        const auto pagesOfCommit = [](const std::function<void()>& change) {
            db.commit(); // ends the read, so the log can be emptied
            dbStatement(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).execute();
            change();
            db.commit();
            dbStatement log(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            return log.next() ? int(log.integer(1)) : -1;
        };
        // Every commit that writes also writes the page of its mark (LastCommit).
        dbCursor<AccValue> c(dbCursorForUpdate);
        QCOMPARE(c.select(), 1);
        QCOMPARE(pagesOfCommit([&] { c.update(); }), 0);
        QCOMPARE(pagesOfCommit([&] {
                     c->generalLedger = 42; // the next number: the record's page only
                     c.update();
                 }),
                 1 + 1);
        QCOMPARE(pagesOfCommit([&] {
                     c->closeCat = l.acc.at(1110); // and the page of its index
                     c.update();
                 }),
                 2 + 1);
        QCOMPARE(c.select(), 1);
        QCOMPARE(c->generalLedger, 42);
        QVERIFY(c->closeCat == l.acc.at(1110));
        QCOMPARE(c->yearEnd.stamp, tavixTDateTime(2023, 12, 31, 23, 59, 0).stamp);

        dbCursor<AccCat> a(dbCursorForUpdate);
        QCOMPARE(a.select("accCode=1100"), 1);
        a->chinese = QStringLiteral("流動");
        QCOMPARE(pagesOfCommit([&] { a.update(); }), 1 + 1); // the list of children stays
        std::swap(a->childs[0], a->childs[1]);
        a.update();
        db.commit();
        QCOMPARE(a.select("accCode=1100"), 1);
        QCOMPARE(a->chinese, QStringLiteral("流動"));
        dbCursor<AccCat> k;
        QCOMPARE(k.at(a->childs[0])->accCode, 1120);

        // A record removed meanwhile is not brought back, changed or not.
        dbCursor<AccValue> other(dbCursorForUpdate);
        other.select();
        other.remove();
        try {
            c.update();
            QFAIL("no exception");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), int(dbDeletedObject));
        }
    }

    void tableRegisteredWhileOpenSurvivesRollback()
    {
        GLDescription d;
        insert(d); // an uncommitted change
        dbRegisterTable<LateTable>();
        db.rollback();
        LateTable t;
        t.n = 3;
        const int1 raw[] = {1, -2, 3};
        t.bytes.assign(raw, 3);
        t.ratio = 0.5f;
        insert(t);
        db.commit();
        db.close();
        QVERIFY(fx->reopen());
        dbCursor<LateTable> c;
        QCOMPARE(c.select("n=3"), 1);
        QCOMPARE(c->bytes, dbArray<int1>({1, -2, 3}));
        QCOMPARE(c->ratio, 0.5f);
        QCOMPARE(dbCursor<GLDescription>().select(), 0);
    }

    void oidsAreNeverReused()
    {
        GLDescription d;
        const auto a = insert(d);
        dbCursor<GLDescription> c(dbCursorForUpdate);
        c.at(a);
        c.remove();
        db.commit();
        const auto b = insert(d);
        QVERIFY(b.getOid() > a.getOid());
    }

    void cursorEdges()
    {
        tavixCursor<AccCat> t;
        QCOMPARE(t.select("accCode=1"), 0);
        QVERIFY(t.atPosition(0) == nullptr);
        try {
            t->accCode = 1;
            QFAIL("no exception");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), 0);
            QVERIFY(e.getMsg() == nullptr);
        }
        dbCursor<AccCat> d;
        d.select("accCode=1");
        try {
            d->accCode = 1;
            QFAIL("no exception");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), 15);
            QCOMPARE(QString::fromUtf8(e.getMsg()), QStringLiteral("No current record"));
        }

        for (int i = 0; i < 3000; ++i) {
            AccCat a;
            a.accCode = 10000 + i;
            a.type = 1;
            insert(a);
        }
        AccCat outside;
        outside.type = 2;
        const auto outsideRef = insert(outside);
        // A query selection.
        QCOMPARE(t.select("type=1 order by accCode"), 3000);
        QCOMPARE(t.atPosition(2500)->accCode, 12500);
        QCOMPARE(t.getPosition(), 2500u);
        QCOMPARE(t.next()->accCode, 12501);
        QCOMPARE(t.getPosition(), 2501u);
        QVERIFY(t.atPosition(3000) == nullptr);
        QCOMPARE(t.getPosition(), 2501u); // unchanged
        QVERIFY(t.find(outsideRef) == nullptr);
        QCOMPARE(t.getPosition(), 2999u); // left on the last row
        QVERIFY(t.next() == nullptr);
        QCOMPARE(t.getPosition(), 2999u);
        const auto ref = t.atPosition(17) ? t.currentId() : dbReference<AccCat>();
        t.gotoFirst();
        QCOMPARE(t.find(ref)->accCode, 10017);
        QCOMPARE(t.getPosition(), 17u);
        // An all-record selection.
        QCOMPARE(t.select(), 3001);
        QCOMPARE(t.getPosition(), 0u);
        QCOMPARE(t.atPosition(2999)->accCode, 12999);
        QCOMPARE(t.atPosition(5)->accCode, 10005);
        QVERIFY(t.atPosition(3001) == nullptr);
        QVERIFY(t.at(outsideRef) != nullptr);
        QCOMPARE(t.getNumberOfRecords(), 1);

        // Moves at the ends; read-only and missing records.
        dbCursor<AccCat> c;
        QCOMPARE(c.select("accCode<10003 and type=1"), 3);
        QVERIFY(c.prev() == nullptr);
        QCOMPARE(c.last()->accCode, 10002);
        QVERIFY(c.next() == nullptr);
        QCOMPARE(c->accCode, 10002);
        QCOMPARE(c.first()->accCode, 10000);
        QVERIFY_THROWS_EXCEPTION(dbException, c.update());
        try {
            c.remove();
            QFAIL("no exception");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), 16);
            QCOMPARE(QString::fromUtf8(e.getMsg()), QStringLiteral("Cursor is read-only"));
        }
        try {
            c.at(dbReference<AccCat>());
            QFAIL("no exception");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), 8);
            QCOMPARE(QString::fromUtf8(e.getMsg()),
                     QStringLiteral("Attempt to set NULL reference as cursor current value"));
        }

        dbCursor<AccCat> u(dbCursorForUpdate);
        QCOMPARE(u.select("accCode<10003 and type=1"), 3);
        u.remove(); // the next becomes current
        QCOMPARE(u->accCode, 10001);
        u.last();
        u.remove(); // at the end: the previous
        QCOMPARE(u->accCode, 10001);
        u.remove();
        QVERIFY(u.get() == nullptr);
        try {
            u.remove();
            QFAIL("no exception");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), 15);
            QCOMPARE(QString::fromUtf8(e.getMsg()), QStringLiteral("Attempt to remove unexisted record"));
        }
        QVERIFY_THROWS_EXCEPTION(dbException, u.update());
        QCOMPARE(u.select("type=1"), 2997);
        u.removeAllSelected();
        QCOMPARE(u.select("type=1"), 0);
        // A record deleted behind a cursor's back cannot be fetched.
        QCOMPARE(c.select("type=2"), 1);
        u.at(outsideRef);
        u.remove();
        QVERIFY_THROWS_EXCEPTION(dbException, c.fetch());
    }

    void rollbackAcrossTables()
    {
        Ledger l;
        l.build();
        AccCat a;
        a.accCode = 7777;
        insert(a);
        dbCursor<Customer> c(dbCursorForUpdate);
        c.select();
        c->amount = 999;
        c.update();
        dbCursor<GeneralLedger> g(dbCursorForUpdate);
        g.select("id=3");
        g.remove();
        db.rollback();
        QCOMPARE(dbCursor<AccCat>().select("accCode=7777"), 0);
        QCOMPARE(dbCursor<Customer>().select("amount=0"), 1);
        QCOMPARE(dbCursor<GeneralLedger>().select(), 3);
        QCOMPARE(dbCursor<Voucher>().select(), 6);
    }

    void savepointsUndoOnlyThemselves()
    {
        GLDescription d;
        d.position = 1;
        insert(d);
        {
            dbSavepoint sp;
            d.position = 2;
            insert(d);
        } // refused half-way: undone
        {
            dbSavepoint sp;
            d.position = 3;
            insert(d);
            sp.release();
        }
        {
            dbSavepoint outer;
            d.position = 4;
            insert(d);
            dbSavepoint inner;
            d.position = 5;
            insert(d);
            inner.rollback();
            outer.release();
        }
        db.commit();
        dbCursor<GLDescription> c;
        QStringList got;
        for (int n = c.select("order by position"), i = 0; i < n; ++i, c.next()) got << QString::number(c->position);
        QCOMPARE(got, QStringList({"1", "3", "4"}));
        // A savepoint still alive across a commit does no harm.
        {
            dbSavepoint sp;
            d.position = 6;
            insert(d);
            db.commit();
        }
        QCOMPARE(c.select("position=6"), 1);
    }

    // Records inserted together keep their order, each row as a single insert would store it (the totals'
    // trigger sees every line); a table with arrays takes them one by one, arrays and all.
    void insertAllStoresEveryRecord()
    {
        GeneralLedger g;
        g.id = 77;
        g.transDate = tavixTDateTime(2025, 5, 2, 9, 0, 0);
        const dbReference<GeneralLedger> header = insert(g);
        AccCat leaf;
        leaf.accCode = 8801;
        const dbReference<AccCat> account = insert(leaf);
        std::vector<Voucher> lines(3);
        for (int i = 0; i < 3; ++i) {
            lines[size_t(i)].accCat = account;
            lines[size_t(i)].description = QStringLiteral("line %1").arg(i + 1);
            lines[size_t(i)].value = 1.25 * (i + 1);
            lines[size_t(i)].generalLedger = header;
        }
        insertAll(lines);
        dbStatement st(QStringLiteral("SELECT description, value FROM Voucher WHERE generalLedger = ?1 ORDER BY oid"));
        st.bind(1, header);
        QStringList got;
        while (st.next()) got << st.text(0) + QLatin1Char('=') + QString::number(st.real(1));
        QCOMPARE(got, QStringList({"line 1=1.25", "line 2=2.5", "line 3=3.75"}));
        dbStatement total(QStringLiteral("SELECT units FROM LedgerDayTotal5 WHERE accCat = ?1"));
        total.bind(1, account);
        QVERIFY(total.next());
        QCOMPARE(total.integer(0), qint64(75000));

        std::vector<AccCat> parents(2);
        parents[0].accCode = 8800;
        parents[0].childs.append(account);
        parents[1].accCode = 8900;
        insertAll(parents);
        dbCursor<AccCat> c;
        QCOMPARE(c.select("accCode=8800"), 1);
        QCOMPARE(int(c->childs.length()), 1);
        QCOMPARE(c.select("accCode=8900"), 1);
        db.rollback();
    }

    // Savepoints taken with nothing written yet (no SQL savepoint behind them) undo and keep exactly as
    // the others do, nested or not, and end with the transaction.
    void savepointsOnACleanTransaction()
    {
        auto positions = [] {
            dbCursor<GLDescription> c;
            QStringList got;
            for (int n = c.select("order by position"), i = 0; i < n; ++i, c.next())
                got << QString::number(c->position);
            return got;
        };
        auto add = [](int position) {
            GLDescription d;
            d.position = position;
            insert(d);
        };
        db.commit();
        { // undone, nested ones with it
            dbSavepoint sp;
            add(1);
            dbSavepoint inner;
            add(2);
            inner.release();
        }
        QCOMPARE(positions(), QStringList());
        { // kept
            dbSavepoint sp;
            add(3);
            sp.release();
        }
        db.commit();
        { // a clean inner one undone: the outer one still undoes what came after
            dbSavepoint outer;
            dbSavepoint inner;
            add(4);
            inner.rollback();
            add(5);
            outer.rollback();
        }
        QCOMPARE(positions(), QStringList({"3"}));
        { // ended by a commit: its rollback changes nothing
            dbSavepoint sp;
            add(6);
            db.commit();
            add(7);
            sp.rollback();
        }
        QCOMPARE(positions(), QStringList({"3", "6", "7"}));
        db.commit();
        { // ended by a rollback of the whole transaction: what came after stays
            dbSavepoint sp;
            add(8);
            db.rollback();
            add(9);
            sp.rollback();
        }
        QCOMPARE(positions(), QStringList({"3", "6", "7", "9"}));
        db.rollback();
        QCOMPARE(positions(), QStringList({"3", "6", "7"}));
    }

    void snapshotHoldsTheCommittedState()
    {
        QVERIFY(db.createdNew());
        Ledger l;
        l.build();
        const QString copy = fx->dir.filePath(QStringLiteral("copy.tav"));
        AccCat a;
        a.accCode = 5555;
        insert(a);
        QString why;
        QVERIFY(!db.snapshotTo(copy, &why)); // not with uncommitted changes
        QCOMPARE(why, QStringLiteral("uncommitted changes"));
        db.rollback();
        QVERIFY(db.snapshotTo(copy));
        db.close();
        QVERIFY(db.open(QStringLiteral("copy"), copy));
        QVERIFY(!db.createdNew());
        QCOMPARE(dbCursor<GeneralLedger>().select(), 3);
        QCOMPARE(dbCursor<AccCat>().select("accCode=5555"), 0);
    }

    void reopenShowsTheLastCommit()
    {
        // Every commit is synced to a write-ahead log before it returns; the log's index is kept in
        // memory under the exclusive lock, so there is no -shm file.
        QCOMPARE(pragmaText("PRAGMA synchronous"), QStringLiteral("2")); // FULL
        QCOMPARE(pragmaText("PRAGMA journal_mode"), QStringLiteral("wal"));
        QCOMPARE(pragmaText("PRAGMA locking_mode"), QStringLiteral("exclusive"));
        Ledger l;
        l.build();
        AccCat a;
        a.accCode = 5555;
        insert(a); // never committed
        QVERIFY(QFileInfo(fx->path() + QStringLiteral("-wal")).size() > 0);
        QVERIFY(!QFile::exists(fx->path() + QStringLiteral("-shm")));
        db.close();
        QVERIFY(!db.isOpen());
        // Closing moved the log into the file: the file alone, copied elsewhere, holds every commit.
        QVERIFY(!QFile::exists(fx->path() + QStringLiteral("-wal")));
        const QString copy = fx->dir.filePath(QStringLiteral("copied.tav"));
        QVERIFY(QFile::copy(fx->path(), copy));
        for (const QString& path : {fx->path(), copy}) {
            QVERIFY(db.open(QStringLiteral("Shop"), path));
            QCOMPARE(dbCursor<GeneralLedger>().select(), 3);
            QCOMPARE(dbCursor<AccCat>().select("accCode=5555"), 0);
            dbCursor<AccCat> c;
            QCOMPARE(c.select("accCode=1100"), 1);
            QCOMPARE(int(c->childs.length()), 2);
            db.close();
        }
    }

    // While the database is open, the file alone (copied elsewhere) holds a commit only once the log is
    // folded into it. A fold waits while a write is open, ends a transaction that only read (a savepoint
    // taken in it still undoes what follows), and one that cannot write the file (it may not grow) loses
    // nothing: the commits stay in the log (the file alone is torn until a fold succeeds), read and fold
    // later.
    void foldedFileAloneHoldsEveryCommit()
    {
        QTemporaryDir elsewhere;
        // The vouchers in a copy of the file alone; -1 when the copy has no voucher table.
        const auto inCopyAlone = [&] {
            const QString copy = elsewhere.filePath(QStringLiteral("alone.tav"));
            QFile::remove(copy);
            if (!QFile::copy(fx->path(), copy)) return -2;
            sqlite3* h = nullptr;
            sqlite3_stmt* st = nullptr;
            int n = -1;
            if (sqlite3_open(QFile::encodeName(copy).constData(), &h) == SQLITE_OK &&
                sqlite3_prepare_v2(h, "SELECT count(*) FROM GeneralLedger", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            sqlite3_close(h);
            return n;
        };
        QCOMPARE(inCopyAlone(), -1); // a new file: its tables are in the log only
        QVERIFY(db.logUnfolded());
        QCOMPARE(db.foldLog(), dbLogFold::Folded);
        QCOMPARE(db.foldLog(), dbLogFold::Nothing);
        QCOMPARE(inCopyAlone(), 0);

        int told = 0;
        db.setAfterWrite([&told] { ++told; });
        Ledger l;
        l.build();
        db.commit();
        db.commit(); // nothing written: nothing told
        QCOMPARE(told, 1);
        QCOMPARE(inCopyAlone(), 0);
        GeneralLedger g;
        g.id = 90;
        insert(g);
        QCOMPARE(db.foldLog(), dbLogFold::NotNow); // never inside a write
        QCOMPARE(inCopyAlone(), 0);
        db.rollback();
        QCOMPARE(dbCursor<GeneralLedger>().select(), 3); // a read holds the transaction open
        {
            dbSavepoint save;
            QCOMPARE(db.foldLog(), dbLogFold::Folded);
            insert(g);
            save.rollback();
        }
        QCOMPARE(dbCursor<GeneralLedger>().select("id=90"), 0);
        QCOMPARE(inCopyAlone(), 3);

        // The file may not grow: the fold fails, every commit stays readable and is folded later.
        for (int i = 0; i < 500; ++i) {
            Voucher v;
            v.generalLedger = l.gl.at(1);
            v.description = QString(1000, QLatin1Char('x'));
            insert(v);
        }
        g.id = 91;
        insert(g);
        db.commit();
        QCOMPARE(told, 2);
        QString why;
        dbLogFold failed = dbLogFold::Folded;
        withFileSizeLimit(quint64(QFileInfo(fx->path()).size()), [&] { failed = db.foldLog(&why); });
        QCOMPARE(failed, dbLogFold::Failed);
        QVERIFY(!why.isEmpty());
        QVERIFY(db.logUnfolded());
        QCOMPARE(dbCursor<GeneralLedger>().select(), 4);
        QCOMPARE(dbCursor<Voucher>().select(), 506);
        g.id = 92;
        insert(g);
        db.commit();
        QCOMPARE(db.foldLog(), dbLogFold::Folded);
        QCOMPARE(inCopyAlone(), 5);
        QCOMPARE(pragmaText("PRAGMA integrity_check"), QStringLiteral("ok"));
        db.setAfterWrite({});
    }

    // The check a program installs before writing is asked before a transaction's first write, before a
    // commit that wrote and before a fold. Refused, nothing more reaches the file or its log, reads go on
    // (one that fails says the check's refusal), and closing leaves the log beside the file as it was,
    // unfolded: the books may be another's now.
    void refusedWriteCheckWritesNothing()
    {
        Ledger l;
        l.build();
        db.commit();
        const int stored = dbCursor<GeneralLedger>().select();
        int asked = 0;
        bool refuse = false;
        db.setWriteCheck([&] {
            ++asked;
            if (refuse) throw dbException(dbBooksTakenOver, QStringLiteral("taken"));
        });
        const auto unset = qScopeGuard([] { db.setWriteCheck({}); });
        const auto refusal = [](const std::function<void()>& write) {
            try {
                write();
            } catch (const dbException& e) {
                return e.code();
            }
            return -1;
        };
        GeneralLedger g;
        g.id = 90;
        insert(g);
        g.id = 91;
        insert(g);
        QCOMPARE(asked, 1); // the first write only
        db.commit();
        QCOMPARE(asked, 2);
        QCOMPARE(dbCursor<GeneralLedger>().select(), stored + 2);
        db.commit(); // nothing written: not asked
        QCOMPARE(asked, 2);
        const QString log = fx->path() + QStringLiteral("-wal");
        const QByteArray fileBefore = readFileBytes(fx->path()), logBefore = readFileBytes(log);
        QVERIFY(logBefore.size() > 0);

        refuse = true;
        g.id = 92;
        QCOMPARE(refusal([&] { insert(g); }), int(dbBooksTakenOver));
        db.rollback();
        refuse = false;
        g.id = 93;
        insert(g);
        refuse = true; // refused between the first write and the commit
        QCOMPARE(refusal([] { db.commit(); }), int(dbBooksTakenOver));
        db.rollback();
        QCOMPARE(dbCursor<GeneralLedger>().select(), stored + 2); // reads go on
        // A read that fails is said as the takeover: the pages it met may be the other program's.
        QCOMPARE(refusal([] { dbStatement(QStringLiteral("SELECT nothing FROM nowhere")).next(); }), int(dbBooksTakenOver));
        QCOMPARE(refusal([] { db.foldLog(); }), int(dbBooksTakenOver));
        db.close();
        QCOMPARE(readFileBytes(fx->path()), fileBefore);
        QCOMPARE(readFileBytes(log), logBefore);

        db.setWriteCheck({});
        QVERIFY(fx->reopen());
        QCOMPARE(dbCursor<GeneralLedger>().select(), stored + 2);
        QCOMPARE(dbCursor<GeneralLedger>().select("id=90 or id=91"), 2);
    }

    // A transaction far larger than the page cache: pages go to the log before the commit, are read back
    // from it and written again; the log is moved into the file on close.
    void largeTransactionThroughTheLog()
    {
        dbStatement(QStringLiteral("PRAGMA cache_size=20")).execute();
        GeneralLedger g;
        g.id = 1;
        Voucher v;
        v.generalLedger = insert(g);
        v.description = QString(1000, QLatin1Char('x'));
        for (int i = 1; i <= 3000; ++i) {
            v.value = i;
            insert(v);
        }
        dbCursor<Voucher> c(dbCursorForUpdate);
        QCOMPARE(c.select("value <= 1500"), 1500);
        do {
            c->value = -c->value;
            c->description = QStringLiteral("changed");
            c.update();
        } while (c.next());
        db.commit();
        const auto check = [] {
            dbStatement sums(QStringLiteral("SELECT count(*), sum(value), sum(description = 'changed') FROM Voucher"));
            QVERIFY(sums.next());
            QCOMPARE(sums.integer(0), 3000);
            QCOMPARE(sums.real(1), double(3000 * 3001 / 2 - 2 * (1500 * 1501 / 2)));
            QCOMPARE(sums.integer(2), 1500);
            QCOMPARE(pragmaText("PRAGMA integrity_check"), QStringLiteral("ok"));
        };
        check();
        db.close();
        QVERIFY(!QFile::exists(fx->path() + QStringLiteral("-wal")));
        QVERIFY(fx->reopen());
        check();
    }

    void olderRollbackJournalFileIsConverted()
    {
        Ledger l;
        l.build();
        db.close();
        // An older version crashed mid-transaction and left a hot rollback journal.
        QVERIFY(childKilled("--crash-in-rollback-journal", fx->path()));
        QVERIFY(QFile::exists(fx->path() + QStringLiteral("-journal")));
        QCOMPARE(int(fileHeader(fx->path()).at(18)), 1); // rollback journal format
        QVERIFY(fx->reopen());
        QCOMPARE(pragmaText("PRAGMA journal_mode"), QStringLiteral("wal"));
        QVERIFY(!QFile::exists(fx->path() + QStringLiteral("-journal")));
        QCOMPARE(dbCursor<Voucher>().select(), 6);
        QCOMPARE(dbCursor<GeneralLedger>().select("remark='changed, never committed'"), 0);
        QCOMPARE(pragmaText("PRAGMA integrity_check"), QStringLiteral("ok"));
        GeneralLedger g;
        g.id = 4;
        insert(g);
        db.commit();
        db.close();
        QCOMPARE(int(fileHeader(fx->path()).at(18)), 2); // write-ahead log format
        QVERIFY(!QFile::exists(fx->path() + QStringLiteral("-wal")));
        QVERIFY(fx->reopen());
        QCOMPARE(dbCursor<GeneralLedger>().select(), 4);
    }

    // A new file gets the store's page size; a file made with larger pages keeps them and is read and
    // written as before.
    void pageSizeOfNewAndOlderFiles()
    {
        QCOMPARE(pragmaText("PRAGMA page_size").toInt(), dbDatabase::pageSizeOfNewFiles);
        db.close();
        QVERIFY(QFile::remove(fx->path()));
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(fx->path()).constData(), &h), SQLITE_OK);
        QCOMPARE(sqlite3_exec(h, "PRAGMA page_size=8192; CREATE TABLE older(x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
        QVERIFY(fx->reopen());
        Ledger l;
        l.build();
        db.commit();
        db.close();
        QVERIFY(fx->reopen());
        QCOMPARE(pragmaText("PRAGMA page_size"), QStringLiteral("8192"));
        QCOMPARE(dbCursor<GeneralLedger>().select(), 3);
        QCOMPARE(pragmaText("PRAGMA integrity_check"), QStringLiteral("ok"));
    }

    // The lines' account lookups are served by the index that starts with the account; an older file's
    // index of the account alone is dropped, so a saved line writes one index page less.
    void accountIndexOfAnOlderFileIsDropped()
    {
        const auto accountIndexes = [] {
            QStringList names;
            dbStatement idx(
                QStringLiteral("SELECT il.name FROM pragma_index_list('Voucher') il, pragma_index_info(il.name) ii "
                               "WHERE ii.seqno = 0 AND ii.name = 'accCat' ORDER BY il.name"));
            while (idx.next()) names << idx.text(0);
            return names;
        };
        QCOMPARE(accountIndexes(), QStringList({"idx_Voucher_accCat_generalLedger_value"}));
        db.exec("CREATE INDEX idx_Voucher_accCat ON Voucher(accCat)");
        db.commit();
        db.close();
        QVERIFY(fx->reopen());
        QCOMPARE(accountIndexes(), QStringList({"idx_Voucher_accCat_generalLedger_value"}));
    }

    void killedMidTransactionKeepsTheLastCommit()
    {
        db.close();
        QVERIFY(childKilled("--crash-mid-transaction", fx->path()));
        // The uncommitted pages did reach the log.
        QVERIFY(QFileInfo(fx->path() + QStringLiteral("-wal")).size() > 1000000);
        QVERIFY(fx->reopen());
        dbCursor<GeneralLedger> g;
        QCOMPARE(g.select(), 1);
        QCOMPARE(g->id, 1);
        QCOMPARE(g->remark, QString());
        QCOMPARE(dbCursor<Voucher>().select(), 0);
        QCOMPARE(dbCursor<AccCat>().select(), 0);
        QCOMPARE(pragmaText("PRAGMA integrity_check"), QStringLiteral("ok"));
    }

    void killedRightAfterACommitKeepsIt()
    {
        db.close();
        QVERIFY(childKilled("--kill-after-commit", fx->path()));
        // Read-only, the commit still in the log cannot be brought back: the books are not opened
        // half-read, and nothing is touched.
        const QByteArray file = readFileBytes(fx->path());
        const QByteArray log = readFileBytes(fx->path() + QStringLiteral("-wal"));
        QVERIFY(!log.isEmpty());
        QVERIFY(QFile::setPermissions(fx->path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(!fx->reopen());
        QCOMPARE(readFileBytes(fx->path()), file);
        QCOMPARE(readFileBytes(fx->path() + QStringLiteral("-wal")), log);
        QVERIFY(QFile::setPermissions(fx->path(), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(fx->reopen());
        dbCursor<GeneralLedger> g;
        QCOMPARE(g.select(), 1);
        QCOMPARE(g->id, 7);
        QCOMPARE(g->remark, QStringLiteral("committed, then killed"));
    }

    // A closed file brought whole on its own: a log a killed run left is folded in and removed, an older
    // version's hot journal rolled back; a file held by another, or no database, raises and stays as it was.
    void closedFileIsFoldedIntoOneFile()
    {
        QVERIFY_THROWS_EXCEPTION(dbException, dbDatabase::foldClosedFile(fx->path())); // held (by db)
        QVERIFY(QFileInfo(fx->path() + QStringLiteral("-wal")).exists());
        db.close();
        QVERIFY(childKilled("--kill-after-commit", fx->path()));
        QVERIFY(QFileInfo(fx->path() + QStringLiteral("-wal")).size() > 0);
        try {
            dbDatabase::foldClosedFile(fx->path());
        } catch (const dbException& e) {
            QFAIL(qPrintable(e.getMsg()));
        }
        QVERIFY(!QFile::exists(fx->path() + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(fx->path() + QStringLiteral("-shm")));
        QVERIFY(fx->reopen());
        dbCursor<GeneralLedger> g;
        QCOMPARE(g.select(), 1);
        QCOMPARE(g->remark, QStringLiteral("committed, then killed"));
        // Held by another process.
        db.close();
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-until-closed"), fx->path()});
        QVERIFY(holder.waitForReadyRead(30000));
        try {
            dbDatabase::foldClosedFile(fx->path());
            QFAIL("a file another process holds was folded");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), int(dbLockedByOtherProcess));
        }
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));

        // An older version's hot journal.
        QVERIFY(childKilled("--crash-in-rollback-journal", fx->path()));
        QVERIFY(QFileInfo(fx->path() + QStringLiteral("-journal")).size() > 0);
        dbDatabase::foldClosedFile(fx->path());
        QVERIFY(!QFile::exists(fx->path() + QStringLiteral("-journal")));
        QVERIFY(fx->reopen());
        QCOMPARE(dbCursor<GeneralLedger>().select("remark='changed, never committed'"), 0);
        QCOMPARE(dbCursor<Voucher>().select(), 0);
        db.close();

        const QString garbage = fx->dir.filePath(QStringLiteral("db/garbage.tav"));
        const QByteArray bytes = QByteArray("no database here\n").repeated(300);
        QVERIFY(writeFileBytes(garbage, bytes));
        try {
            dbDatabase::foldClosedFile(garbage);
            QFAIL("no database was folded");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), int(dbFileError));
        }
        QCOMPARE(readFileBytes(garbage), bytes);
    }

    // Kills at random moments while a child commits numbered vouchers: every number the child reported
    // after its commit returned is there after reopening, and the numbers have no gaps.
    void killsAtRandomMomentsLoseNoCommit()
    {
        db.close();
        int reported = 0;
        QStringList delays;
        for (int round = 0; round < 6; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--commit-numbered"), fx->path()});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(30000)); // committing
            const int delay = int(QRandomGenerator::global()->bounded(1, 300));
            delays << QString::number(delay);
            QTest::qWait(delay);
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
            for (const QByteArray& line : lines)
                if (!line.isEmpty()) reported = std::max(reported, line.toInt());
            QVERIFY(fx->reopen());
            const QString where = QStringLiteral("kills after %1 ms").arg(delays.join(QStringLiteral(", ")));
            QVERIFY2(pragmaText("PRAGMA integrity_check") == QLatin1String("ok"), qPrintable(where));
            dbCursor<GeneralLedger> g;
            const int stored = g.select("order by id desc");
            QVERIFY2(stored >= reported,
                     qPrintable(where + QStringLiteral(": %1 stored, %2 reported").arg(stored).arg(reported)));
            QCOMPARE(g->id, stored); // 1..stored, no gaps
            dbCursor<Voucher> v;
            QCOMPARE(v.select(), stored);
            db.close();
        }
        QVERIFY(reported > 0);
    }

    void secondUserIsRefused()
    {
        QCOMPARE(db.userCount(), 1);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-open"), fx->path()});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 12); // opened, saw two users
        // A second database object in this process is refused the same way.
        tavixDatabase other;
        QVERIFY(other.open(QStringLiteral("Shop"), fx->path()));
        QCOMPARE(other.userCount(), 2);
        QVERIFY_THROWS_EXCEPTION(dbException, other.commit());
        other.close();
        // Once the holder closes, the file is free again.
        db.close();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-open"), fx->path()});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 11);
    }

    // A file its owner marked read-only (root included) opens read-only: it reads, every write raises
    // a read-only file error and changes nothing; a second reader may read it too.
    void readOnlyFileOpensReadOnly()
    {
        GeneralLedger g;
        g.id = 7;
        insert(g);
        db.commit();
        db.close();
        QCOMPARE(dbDatabase::probeWriting(fx->path()), dbWriteBlock::None);
        QVERIFY(QFile::setPermissions(fx->path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QCOMPARE(dbDatabase::probeWriting(fx->path()), dbWriteBlock::ReadOnlyFile);
        QVERIFY(fx->reopen());
        QVERIFY(db.isReadOnly());
        QCOMPARE(db.writeBlock(), dbWriteBlock::ReadOnlyFile);
        dbCursor<GeneralLedger> c(dbCursorForUpdate);
        QCOMPARE(c.select(), 1);
        try {
            insert(g);
            QFAIL("a read-only file took a row");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), int(dbFileError));
            QCOMPARE(dbClassifyFailure(e), dbFailureKind::ReadOnly);
        }
        c->remark = QStringLiteral("changed");
        QVERIFY_THROWS_EXCEPTION(dbException, c.update());
        db.rollback();
        tavixDatabase other;
        QVERIFY(other.open(QStringLiteral("Shop"), fx->path()));
        QVERIFY(other.isReadOnly());
        QCOMPARE(other.userCount(), 1);
        other.close();
        db.close();
        QVERIFY(QFile::setPermissions(fx->path(), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(fx->reopen());
        QVERIFY(!db.isReadOnly());
        dbCursor<GeneralLedger> again;
        QCOMPARE(again.select(), 1);
        QCOMPARE(again->remark, QString());
    }

    void notADatabaseIsLeftUntouched()
    {
        db.close();
        const QString path = fx->dir.filePath(QStringLiteral("notes.tav"));
        QByteArray content = "These are not the pages of a database.\n";
        content += QByteArray(5000, 'x');
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QVERIFY(!db.open(QStringLiteral("notes"), path));
        QVERIFY(!db.isOpen());
        QCOMPARE(readFileBytes(path), content);
        QCOMPARE(QFileInfo(path).lastModified(), old);
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }

    void openTouchesTheFileAndNamesIt()
    {
        db.close();
        const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
        {
            QFile f(fx->path());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QVERIFY(fx->reopen());
        QVERIFY(QFileInfo(fx->path()).lastModified().secsTo(QDateTime::currentDateTime()) < 60);
        db.close();
        // Without a file name: "<name>.tav" in the current directory.
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(fx->dir.path()));
        const bool ok = db.open(QStringLiteral("公司甲"));
        QDir::setCurrent(cwd);
        QVERIFY(ok);
        QVERIFY(QFile::exists(fx->dir.filePath(QStringLiteral("公司甲.tav"))));
        QCOMPARE(db.getName(), QStringLiteral("公司甲"));
    }

    void networkAndReadOnlyFoldersAreRefused()
    {
        db.close();
        QCOMPARE(tavixDatabase::probeFolder(fx->dir.path()), tavixFolderKind::Local);
        QCOMPARE(tavixDatabase::probeFolder(fx->dir.filePath(QStringLiteral("missing"))), tavixFolderKind::Missing);
        QStringList asked;
        tavixFolderKind answer = tavixFolderKind::Network;
        tavixDatabase::setFolderProbe([&](const QString& folder) {
            asked << folder;
            return answer;
        });
        const QString fresh = fx->dir.filePath(QStringLiteral("new.tav"));
        QVERIFY(!db.open(QStringLiteral("new"), fresh));
        answer = tavixFolderKind::ReadOnlyMedia;
        QVERIFY(!db.open(QStringLiteral("new"), fresh)); // every open tests the folder again
        QVERIFY(!QFile::exists(fresh));
        answer = tavixFolderKind::Local;
        QVERIFY(db.open(QStringLiteral("new"), fresh));
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.first(), fx->dir.path());
        QVERIFY(!db.open(QStringLiteral("x"), fx->dir.filePath(QStringLiteral("no/such/folder/x.tav"))));
    }

    void longPathsAndNames()
    {
        db.close();
        QString folder = fx->dir.path();
        for (int i = 0; i < 5; ++i) folder += QLatin1Char('/') + QString(60, QChar(0x516C + i));
        QVERIFY(QDir().mkpath(folder));
        const QString name = QString(80, QChar(0x5E97)); // 240 bytes, near the longest file name
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".tav");
        QVERIFY(QFile::encodeName(file).size() > 1000);
        // The program runs in its company folder; a data file below it opens whatever the full path's length.
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder));
        const bool opened = db.open(name, file);
        if (opened) {
            QCOMPARE(db.getFileName(), file);
            Config c;
            c.companyName = name;
            insert(c);
            db.commit();
            db.close();
            QVERIFY(db.open(name, file));
            dbCursor<Config> cc;
            QCOMPARE(cc.select(), 1);
            QCOMPARE(cc->companyName, name);
            db.close();
        }
        QDir::setCurrent(cwd);
        QVERIFY(opened);
        QVERIFY(QFile::exists(file));
    }

    void droppedColumnsNeedConfirmation()
    {
        db.close();
        const QString path = fx->dir.filePath(QStringLiteral("old.tav"));
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
        QCOMPARE(sqlite3_exec(h,
                              "CREATE TABLE \"GLDescription\" (oid INTEGER PRIMARY KEY AUTOINCREMENT, \"position\" "
                              "INTEGER NOT NULL DEFAULT 0, "
                              "\"oldField\" TEXT); CREATE INDEX ix_old ON \"GLDescription\"(\"oldField\"); "
                              "INSERT INTO \"GLDescription\" (\"position\", \"oldField\") VALUES (4, 'x');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(h);
        try {
            db.open(QStringLiteral("old"), path);
            QFAIL("no exception");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), 17);
            QCOMPARE(QString::fromUtf8(e.getMsg()), QStringLiteral("Incompatible schema change"));
        }
        QVERIFY(!db.isOpen());
        db.setConfirmDeleteColumns(true);
        QVERIFY(db.open(QStringLiteral("old"), path));
        dbCursor<GLDescription> c;
        QCOMPARE(c.select("position=4"), 1);
        QCOMPARE(c->description, QString()); // the new column, added with its default
    }

    void fileErrorsRaise()
    {
        insertLines(20000);
        db.commit();
        db.close();
        QVERIFY(fx->reopen());
        QVERIFY(::truncate(QFile::encodeName(fx->path()).constData(), QFileInfo(fx->path()).size() / 2) == 0);
        try {
            readAllLines();
            QFAIL("a damaged file read as rows");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), int(dbFileError));
        }
        QCOMPARE(dbDatabase::queryFailures(), 0);
    }

    // Books whose path names another file now (a share mounted again behind a dead connection) are lost:
    // every use fails at once as an I/O error, a rollback only forgets, and they open again on the file at
    // the path. A read that finds the file malformed loses them too, and only the check of the file opened
    // again calls them damaged; a file the check passes is not.
    void lostBooksOpenAgain()
    {
        insertLines(5000);
        db.commit();
        QCOMPARE(db.foldLog(), dbLogFold::Folded);
        const QString path = fx->path();
        QVERIFY(db.checkReach());
        QCOMPARE(db.reopen(), dbReopen::NotNow); // nothing lost
        // The file moved out of reach and back: the same books.
        const QString aside = path + QStringLiteral(".aside");
        QVERIFY(::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0);
        QVERIFY(!db.checkReach());
        QVERIFY(db.lost() && !db.replaced());
        try {
            readAllLines();
            QFAIL("lost books read");
        } catch (const dbException& e) {
            QCOMPARE(dbClassifyFailure(e), dbFailureKind::InputOutput);
        }
        db.rollback();
        QCOMPARE(db.reopen(), dbReopen::NotYet);
        QVERIFY(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) == 0);
        QCOMPARE(db.reopen(), dbReopen::Reopened);
        QVERIFY(!db.lost() && !db.damaged());
        QCOMPARE(readAllLines(), 5000);

        // A page in the middle of the lines spoiled.
        db.close();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek((file.size() / 2 / 2048) * 2048));
            QVERIFY(file.write(QByteArray(2048, '\x5a')) == 2048);
        }
        QVERIFY(fx->reopen());
        try {
            readAllLines();
            QFAIL("a damaged file read as rows");
        } catch (const dbException& e) {
            QCOMPARE(dbClassifyFailure(e), dbFailureKind::Corrupt);
        }
        QVERIFY(db.lost() && !db.damaged());
        QCOMPARE(db.reopen(), dbReopen::Damaged);
        QVERIFY(db.damaged() && !db.lost());
        try {
            readAllLines();
            QFAIL("a damaged file read as rows");
        } catch (const dbException& e) {
            QCOMPARE(dbClassifyFailure(e), dbFailureKind::Corrupt);
        }
        QVERIFY(!db.lost());
    }

    // Another copy of the books put in their place, as a person restoring a copy by hand or a folder-sync
    // tool does (written beside and renamed over the file, its log removed or left), while they are open or
    // while they are out of reach: never taken for the books. The books open keep every commit (a snapshot
    // of them holds it), nothing is written to either file, and closing leaves the file at the path as it
    // was put there, without the books' log beside it.
    void replacedBooksAreNeverTakenForTheirOwn_data()
    {
        QTest::addColumn<bool>("whileAway");
        QTest::addColumn<bool>("logRemoved");
        QTest::newRow("renamed over, its log removed") << false << true;
        QTest::newRow("renamed over, the log left") << false << false;
        QTest::newRow("removed, an older copy put back") << true << true;
    }
    void replacedBooksAreNeverTakenForTheirOwn()
    {
        QFETCH(bool, whileAway);
        QFETCH(bool, logRemoved);
        const QString path = fx->path(), log = path + QStringLiteral("-wal");
        insertLines(100);
        db.commit();
        QCOMPARE(db.foldLog(), dbLogFold::Folded);
        const QByteArray older = readFileBytes(path); // the copy, taken whole
        insertLines(50);
        db.commit(); // in the log only
        insertLines(25);
        db.commit();
        QVERIFY(db.checkReach());

        const QString copy = path + QStringLiteral(".copy");
        QVERIFY(writeFileBytes(copy, older));
        if (whileAway) {
            QVERIFY(QFile::remove(path));
            QVERIFY(!db.checkReach());
            QVERIFY(db.lost());
            db.rollback();
        }
        QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);
        if (logRemoved) QVERIFY(QFile::remove(log));
        if (whileAway) {
            QCOMPARE(db.reopen(), dbReopen::Replaced);
        } else {
            QVERIFY(!db.checkReach());
        }
        QVERIFY(db.replaced() && !db.lost());
        QCOMPARE(db.reopen(), dbReopen::Replaced); // asked again: still not the books
        QCOMPARE(readAllLines(), 175);             // the books open read on

        // Nothing written to either file: each commit refused as the books replaced.
        insertLines(1);
        try {
            db.commit();
            QFAIL("a commit to replaced books");
        } catch (const dbException& e) {
            QCOMPARE(e.code(), int(dbBooksReplaced));
        }
        db.rollback();
        QCOMPARE(db.foldLog(), dbLogFold::Failed);

        const QString kept = path + QStringLiteral(".kept");
        QVERIFY(db.snapshotTo(kept));
        db.close();
        QCOMPARE(readFileBytes(path), older);
        QVERIFY(!QFileInfo::exists(log)); // none was put there; the books' own went with them
        QVERIFY(fx->reopen());
        QCOMPARE(readAllLines(), 100); // the copy, as it was put there
        db.close();
        QVERIFY(db.open(QStringLiteral("kept"), kept));
        QCOMPARE(readAllLines(), 175); // the books kept hold every commit
    }

    // A prepared statement is kept for the next use of its text, reset and without its old values; one
    // still in use is never handed out twice; closing ends them all, even one still held.
    void statementsAreKeptPerText()
    {
        const QString text = QStringLiteral("SELECT ?1");
        const auto value = [](sqlite3_stmt* st) {
            if (sqlite3_step(st) != SQLITE_ROW) return QStringLiteral("no row");
            return sqlite3_column_type(st, 0) == SQLITE_NULL ? QStringLiteral("null")
                                                             : QString::number(sqlite3_column_int64(st, 0));
        };
        sqlite3_stmt* first = db.acquireStatement(text);
        sqlite3_bind_int64(first, 1, 5);
        QCOMPARE(value(first), QStringLiteral("5"));
        sqlite3_stmt* second = db.acquireStatement(text); // the first is still in use
        QVERIFY(second != first);
        QCOMPARE(value(second), QStringLiteral("null"));
        db.releaseStatement(first);
        sqlite3_stmt* again = db.acquireStatement(text);
        QCOMPARE(again, first);
        QCOMPARE(value(again), QStringLiteral("null")); // run again from the start, the 5 cleared
        db.releaseStatement(again);
        db.close();
        db.releaseStatement(second); // held across the close: nothing left to do
        QVERIFY(fx->reopen());
        dbStatement fresh(text);
        fresh.bind(1, 7);
        QVERIFY(fresh.next());
        QCOMPARE(fresh.integer(0), 7);
    }

    void aggregatesThroughStatements()
    {
        Ledger l;
        l.build();
        tavixTDateTime from(2023, 6, 1, 0, 0, 0), till(2023, 6, 30, 23, 59, 0);
        dbStatement sum(
            QStringLiteral("SELECT total(v.value) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
                           "WHERE v.accCat = ?1 AND g.transDate BETWEEN ?2 AND ?3"));
        sum.bind(1, l.acc.at(1110)).bind(2, from).bind(3, till);
        QVERIFY(sum.next());
        double viaCursor = 0;
        dbCursor<Voucher> c;
        dbReference<AccCat> a = l.acc.at(1110);
        dbQuery q;
        q = between("generalLedger.transDate", from, till), "and accCat=", a;
        for (int n = c.select(q), i = 0; i < n; ++i, c.next()) viaCursor += c->value;
        QCOMPARE(sum.real(0), viaCursor);
        QCOMPARE(viaCursor, 70.0);
        // A text parameter is bound, whatever it holds.
        dbStatement find(QStringLiteral("SELECT count(*) FROM GeneralLedger WHERE remark = ?1"));
        find.bind(1, QStringLiteral("O'Brien_x"));
        QVERIFY(find.next());
        QCOMPARE(find.integer(0), 1);
        QVERIFY_THROWS_EXCEPTION(dbException, dbStatement(QStringLiteral("SELECT nosuch FROM Voucher")));
        // The per-account read uses an index, not a scan of the lines.
        dbStatement plan(QStringLiteral(
            "EXPLAIN QUERY PLAN SELECT total(v.value) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
            "WHERE v.accCat = ?1 AND g.transDate BETWEEN ?2 AND ?3"));
        QString steps;
        while (plan.next()) steps += plan.text(3) + QLatin1Char('\n');
        QVERIFY2(!steps.contains(QLatin1String("SCAN v")), qPrintable(steps));
    }

    void closedDatabaseRaises()
    {
        db.close();
        QVERIFY(!db.isOpen());
        QCOMPARE(db.userCount(), 0);
        try {
            db.commit();
            QFAIL("no exception");
        } catch (const dbException& e) {
            QCOMPARE(e.getErrCode(), int(dbNotOpen));
        }
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]).startsWith("--"))
        return childMain(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]));
    TestStoreDatabase t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_StoreDatabase.moc"
