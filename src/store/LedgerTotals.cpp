#include "store/LedgerTotals.h"

#include <QString>
#include <QStringList>
#include <cmath>

#include "store/Database.h"

namespace ledgerTotals {

namespace {

// The triggers carry the version of their text: a file with older ones is rebuilt.
QStringList triggersOf(int version)
{
    QStringList names;
    for (const char* what : {"line_insert", "line_delete", "line_update", "header_date", "header_delete"})
        names << QStringLiteral("lumora_totals%1_%2").arg(version).arg(QLatin1String(what));
    return names;
}
const QStringList triggerNames = triggersOf(3);
// What earlier versions kept (with month totals; keyed by account first): dropped on a rebuild.
const QStringList olderTriggerNames = triggersOf(1) + triggersOf(2);
const QStringList olderTables = {QStringLiteral("LedgerMonthTotal")};

const QString table = QStringLiteral("LedgerDayTotal");

QString units(const QString& column) { return QString::fromLatin1(unitsOf).arg(column); }

// The day of a stamp expression.
QString dayKey(const QString& stamp) { return QStringLiteral("CAST(%1 AS INTEGER)").arg(stamp); }

QString upsert(const QString& select)
{
    return QStringLiteral("INSERT INTO %1 SELECT %2 ON CONFLICT DO UPDATE SET units = units + excluded.units;")
        .arg(table, select);
}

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
    exec(d, QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON Voucher BEGIN %2 END")
                .arg(triggerNames[0], lineChange(QStringLiteral("NEW"), QString())));
    exec(d, QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON Voucher BEGIN %2 END")
                .arg(triggerNames[1], lineChange(QStringLiteral("OLD"), QStringLiteral("-"))));
    exec(d, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF value, accCat, generalLedger ON Voucher BEGIN %2 %3 END")
                .arg(triggerNames[2], lineChange(QStringLiteral("OLD"), QStringLiteral("-")),
                     lineChange(QStringLiteral("NEW"), QString())));
    exec(d, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF transDate ON GeneralLedger "
                           "WHEN OLD.transDate IS NOT NEW.transDate BEGIN %2 %3 END")
                .arg(triggerNames[3], headerChange(QStringLiteral("OLD"), QStringLiteral("-")),
                     headerChange(QStringLiteral("NEW"), QString())));
    // A header's lines go after it (the cascade finds no header any more): they leave the totals here.
    exec(d, QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON GeneralLedger BEGIN %2 END")
                .arg(triggerNames[4], headerChange(QStringLiteral("OLD"), QStringLiteral("-"))));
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
