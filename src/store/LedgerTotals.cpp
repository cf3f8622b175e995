#include "store/LedgerTotals.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>

#include "store/Database.h"

namespace ledgerTotals {

namespace {

const QDate epoch(1899, 12, 30);

// The triggers carry the version of their text: a file with older ones is rebuilt.
const QStringList triggerNames = {
    QStringLiteral("lumora_totals1_line_insert"), QStringLiteral("lumora_totals1_line_delete"),
    QStringLiteral("lumora_totals1_line_update"), QStringLiteral("lumora_totals1_header_date"),
    QStringLiteral("lumora_totals1_header_delete")};

QString units(const QString& column) { return QString::fromLatin1(unitsOf).arg(column); }

// The key of a stamp expression in a table: the day, or the month of that day.
QString dayKey(const QString& stamp) { return QStringLiteral("CAST(%1 AS INTEGER)").arg(stamp); }
QString monthKey(const QString& stamp)
{
    const QString julian = QStringLiteral("(CAST(%1 AS INTEGER) + 2415018.5)").arg(stamp);
    return QStringLiteral("(CAST(strftime('%Y', %1) AS INTEGER) * 12 + CAST(strftime('%m', %1) AS INTEGER) - 1)")
        .arg(julian);
}

struct Table {
    QString name;
    QString (*key)(const QString&);
};
const Table tables[] = {{QStringLiteral("LedgerDayTotal"), dayKey}, {QStringLiteral("LedgerMonthTotal"), monthKey}};

QString upsert(const Table& t, const QString& select)
{
    return QStringLiteral("INSERT INTO %1 SELECT %2 ON CONFLICT DO UPDATE SET units = units + excluded.units;")
        .arg(t.name, select);
}

// One line (prefix NEW or OLD) added with the sign, at its header's date.
QString lineChange(const Table& t, const QString& row, const QString& sign)
{
    return upsert(t, QStringLiteral("%1, %2.accCat, %3%4 FROM GeneralLedger g WHERE g.oid = %2.generalLedger "
                                    "AND g.transDate IS NOT NULL AND %2.accCat IS NOT NULL")
                         .arg(t.key(QStringLiteral("g.transDate")), row, sign, units(row + QStringLiteral(".value"))));
}

// Every line of a header (prefix NEW or OLD of GeneralLedger) added with the sign at the date.
QString headerChange(const Table& t, const QString& row, const QString& sign)
{
    return upsert(t, QStringLiteral("%1, v.accCat, %2total(%3) FROM Voucher v WHERE v.generalLedger = %4.oid "
                                    "AND v.accCat IS NOT NULL AND %4.transDate IS NOT NULL GROUP BY v.accCat")
                         .arg(t.key(row + QStringLiteral(".transDate")), sign, units(QStringLiteral("v.value")), row));
}

QString both(const std::function<QString(const Table&)>& make) { return make(tables[0]) + make(tables[1]); }

void exec(dbDatabase& d, const QString& sql) { d.exec(sql.toUtf8().constData()); }

bool exists(dbDatabase& d, const QString& type, const QString& name)
{
    dbStatement st(d, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2"));
    st.bind(1, type).bind(2, name);
    return st.next();
}

void create(dbDatabase& d)
{
    for (const Table& t : tables)
        exec(d, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 INTEGER NOT NULL, accCat INTEGER NOT NULL, "
                               "units INTEGER NOT NULL, PRIMARY KEY (%2, accCat)) WITHOUT ROWID")
                    .arg(t.name,
                         t.name == QLatin1String("LedgerDayTotal") ? QStringLiteral("day") : QStringLiteral("month")));
    exec(d, QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON Voucher BEGIN %2 END")
                .arg(triggerNames[0],
                     both([](const Table& t) { return lineChange(t, QStringLiteral("NEW"), QString()); })));
    exec(d, QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON Voucher BEGIN %2 END")
                .arg(triggerNames[1],
                     both([](const Table& t) { return lineChange(t, QStringLiteral("OLD"), QStringLiteral("-")); })));
    exec(d, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF value, accCat, generalLedger ON Voucher BEGIN %2 %3 END")
                .arg(triggerNames[2],
                     both([](const Table& t) { return lineChange(t, QStringLiteral("OLD"), QStringLiteral("-")); }),
                     both([](const Table& t) { return lineChange(t, QStringLiteral("NEW"), QString()); })));
    exec(d, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF transDate ON GeneralLedger "
                           "WHEN OLD.transDate IS NOT NEW.transDate BEGIN %2 %3 END")
                .arg(triggerNames[3],
                     both([](const Table& t) { return headerChange(t, QStringLiteral("OLD"), QStringLiteral("-")); }),
                     both([](const Table& t) { return headerChange(t, QStringLiteral("NEW"), QString()); })));
    // A header's lines go after it (the cascade finds no header any more): they leave the totals here.
    exec(d, QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON GeneralLedger BEGIN %2 END")
                .arg(triggerNames[4],
                     both([](const Table& t) { return headerChange(t, QStringLiteral("OLD"), QStringLiteral("-")); })));
}

void fill(dbDatabase& d)
{
    exec(d, QStringLiteral("DELETE FROM LedgerDayTotal"));
    exec(d, QStringLiteral("DELETE FROM LedgerMonthTotal"));
    exec(d, QStringLiteral("INSERT INTO LedgerDayTotal SELECT %1, v.accCat, total(%2) FROM Voucher v "
                           "JOIN GeneralLedger g ON g.oid = v.generalLedger WHERE g.transDate IS NOT NULL "
                           "AND v.accCat IS NOT NULL GROUP BY 1, 2")
                .arg(dayKey(QStringLiteral("g.transDate")), units(QStringLiteral("v.value"))));
    exec(d, QStringLiteral(
                "INSERT INTO LedgerMonthTotal SELECT %1, accCat, total(units) FROM LedgerDayTotal GROUP BY 1, 2")
                .arg(monthKey(QStringLiteral("day"))));
}

void drop(dbDatabase& d)
{
    for (const QString& name : triggerNames) exec(d, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
    for (const Table& t : tables) exec(d, QStringLiteral("DROP TABLE IF EXISTS %1").arg(t.name));
}

} // namespace

qint64 dayOf(double stamp)
{
    // Beyond the year 29000 every stamp is the same far day (an open end such as "every later line").
    constexpr double far = 1e7;
    return qint64(std::floor(stamp < -far ? -far : stamp > far ? far : stamp));
}

int monthOf(qint64 day)
{
    const QDate date = epoch.addDays(day);
    return date.year() * 12 + date.month() - 1;
}

qint64 firstDayOf(int month) { return epoch.daysTo(QDate(month / 12, month % 12 + 1, 1)); }

bool present(dbDatabase& database)
{
    for (const Table& t : tables)
        if (!exists(database, QStringLiteral("table"), t.name)) return false;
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
