#include "store/LedgerTotals.h"

#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>

#include "store/Database.h"
#include "store/Records.h"

namespace ledgerTotals {

namespace {

// The triggers carry the version of their text: a file with older ones is rebuilt.
QStringList triggersOf(int version, std::initializer_list<const char*> kinds)
{
    QStringList names;
    for (const char* what : kinds) names << QStringLiteral("lumora_totals%1_%2").arg(version).arg(QLatin1String(what));
    return names;
}
const QStringList triggerNames = triggersOf(4, {"line_delete", "line_update", "header_date", "header_delete"});
// What earlier versions kept (with month totals; keyed by account first; an insert trigger): dropped on a
// rebuild.
const QStringList olderTriggerNames = [] {
    QStringList names;
    for (int version : {1, 2, 3})
        names += triggersOf(version, {"line_insert", "line_delete", "line_update", "header_date", "header_delete"});
    return names;
}();
const QStringList olderTables = {QStringLiteral("LedgerMonthTotal")};

const QString table = QStringLiteral("LedgerDayTotal");

QString units(const QString& column) { return QString::fromLatin1(unitsOf).arg(column); }

// The day of a stamp expression, rounded down as dayOf does (a stamp before 1899-12-30 is negative: a
// cast alone would round it towards zero, into the next day). Written without floor(), which not every
// SQLite that may open the file has.
QString dayKey(const QString& stamp)
{
    return QStringLiteral("(CAST(%1 AS INTEGER) - (%1 < CAST(%1 AS INTEGER)))").arg(stamp);
}

// Rows given as a SELECT or as VALUES (...) added to the totals.
QString upsertRows(const QString& rows)
{
    return QStringLiteral("INSERT INTO %1 %2 ON CONFLICT DO UPDATE SET units = units + excluded.units;")
        .arg(table, rows);
}
QString upsert(const QString& select) { return upsertRows(QStringLiteral("SELECT ") + select); }

// One line (prefix NEW or OLD) added with the sign, at its header's date.
QString lineChange(const QString& row, const QString& sign)
{
    return upsert(QStringLiteral("%2, %1.accCat, %3%4 FROM GeneralLedger g WHERE g.oid = %1.generalLedger "
                                 "AND g.transDate IS NOT NULL AND %1.accCat IS NOT NULL")
                      .arg(row, dayKey(QStringLiteral("g.transDate")), sign, units(row + QStringLiteral(".value"))));
}

// Every line of a header (prefix NEW or OLD of GeneralLedger) added with the sign at the date.
QString headerChange(const QString& row, const QString& sign)
{
    return upsert(QStringLiteral("%1, v.accCat, %2total(%3) FROM Voucher v WHERE v.generalLedger = %4.oid "
                                 "AND v.accCat IS NOT NULL AND %4.transDate IS NOT NULL GROUP BY v.accCat")
                      .arg(dayKey(row + QStringLiteral(".transDate")), sign, units(QStringLiteral("v.value")), row));
}

void exec(dbDatabase& d, const QString& sql) { d.exec(sql.toUtf8().constData()); }

bool exists(dbDatabase& d, const QString& type, const QString& name)
{
    dbStatement st(d, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2"));
    st.bind(1, type).bind(2, name);
    return st.next();
}

void create(dbDatabase& d)
{
    // By day first: a save's lines, all of one day, move totals on one page; a period is one range.
    exec(d, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (day INTEGER NOT NULL, accCat INTEGER NOT NULL, "
                           "units INTEGER NOT NULL, PRIMARY KEY (day, accCat)) WITHOUT ROWID")
                .arg(table));
    // New lines are added by the store's insert (linesInserted), not by a trigger.
    exec(d, QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON Voucher BEGIN %2 END")
                .arg(triggerNames[0], lineChange(QStringLiteral("OLD"), QStringLiteral("-"))));
    exec(d, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF value, accCat, generalLedger ON Voucher BEGIN %2 %3 END")
                .arg(triggerNames[1], lineChange(QStringLiteral("OLD"), QStringLiteral("-")),
                     lineChange(QStringLiteral("NEW"), QString())));
    exec(d, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF transDate ON GeneralLedger "
                           "WHEN OLD.transDate IS NOT NEW.transDate BEGIN %2 %3 END")
                .arg(triggerNames[2], headerChange(QStringLiteral("OLD"), QStringLiteral("-")),
                     headerChange(QStringLiteral("NEW"), QString())));
    // A header's lines go after it (the cascade finds no header any more): they leave the totals here.
    exec(d, QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON GeneralLedger BEGIN %2 END")
                .arg(triggerNames[3], headerChange(QStringLiteral("OLD"), QStringLiteral("-"))));
}

void fill(dbDatabase& d)
{
    exec(d, QStringLiteral("DELETE FROM %1").arg(table));
    exec(d, QStringLiteral("INSERT INTO %1 SELECT %2, v.accCat, total(%3) FROM Voucher v "
                           "JOIN GeneralLedger g ON g.oid = v.generalLedger WHERE g.transDate IS NOT NULL "
                           "AND v.accCat IS NOT NULL GROUP BY 1, 2")
                .arg(table, dayKey(QStringLiteral("g.transDate")), units(QStringLiteral("v.value"))));
}

void drop(dbDatabase& d)
{
    for (const QString& name : triggerNames + olderTriggerNames)
        exec(d, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
    for (const QString& name : olderTables + QStringList{table})
        exec(d, QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
}

} // namespace

void linesInserted(dbDatabase& database, const std::vector<const void*>& lines)
{
    // The same units and day as the triggers take off again when a line goes or changes.
    static const QString add = upsertRows(
        QStringLiteral("VALUES (%1, ?2, %2)").arg(dayKey(QStringLiteral("?1")), units(QStringLiteral("?3"))));
    static const QString headerDate = QStringLiteral("SELECT transDate FROM GeneralLedger WHERE oid = ?1");
    oid_t header = 0;
    std::optional<double> stamp; // of `header`, when it exists
    for (const void* p : lines) {
        const Voucher& line = *static_cast<const Voucher*>(p);
        if (line.accCat.isNull() || line.generalLedger.isNull()) continue;
        if (line.generalLedger.getOid() != header) {
            header = line.generalLedger.getOid();
            dbStatement st(database, headerDate);
            st.bind(1, qint64(header));
            stamp = st.next() && !st.isNull(0) ? std::optional<double>(st.real(0)) : std::nullopt;
        }
        if (!stamp) continue;
        dbStatement st(database, add);
        st.bind(1, *stamp).bind(2, qint64(line.accCat.getOid())).bind(3, line.value);
        st.execute();
    }
}

qint64 dayOf(double stamp)
{
    // Beyond the year 29000 every stamp is the same far day (an open end such as "every later line").
    constexpr double far = 1e7;
    return qint64(std::floor(stamp < -far ? -far : stamp > far ? far : stamp));
}

bool present(dbDatabase& database)
{
    if (!exists(database, QStringLiteral("table"), table)) return false;
    for (const QString& name : triggerNames)
        if (!exists(database, QStringLiteral("trigger"), name)) return false;
    return true;
}

void ensure(dbDatabase& database)
{
    if (database.isReadOnly() || present(database)) return;
    rebuild(database);
}

void rebuild(dbDatabase& database)
{
    drop(database);
    create(database);
    fill(database);
}

} // namespace ledgerTotals
