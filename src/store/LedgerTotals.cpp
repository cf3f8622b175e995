#include "store/LedgerTotals.h"

#include <QString>
#include <QStringList>
#include <cmath>
#include <map>

#include "store/Database.h"

namespace ledgerTotals {

namespace {

// Every trigger of every version of the totals starts with this name; the current version's carry its number.
const QString triggerPrefix = QStringLiteral("lumora_totals");
QString triggerName(const char* what) { return QStringLiteral("%1%2_%3").arg(triggerPrefix).arg(version).arg(QLatin1String(what)); }

// Every version's day totals table starts with this name; the first version kept month totals beside.
const QString tablePrefix = QStringLiteral("LedgerDayTotal");
const QString monthTable = QStringLiteral("LedgerMonthTotal");

const QString table = QString::fromLatin1(dayTable);

QString units(const QString& column) { return QString::fromLatin1(unitsOf).arg(column); }

// The day of a stamp expression, rounded down as dayOf does (a stamp before 1899-12-30 is negative: a
// cast alone would round it towards zero, into the next day). Written without floor(), which not every
// SQLite that may open the file has.
QString dayKey(const QString& stamp)
{
    return QStringLiteral("(CAST(%1 AS INTEGER) - (%1 < CAST(%1 AS INTEGER)))").arg(stamp);
}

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

// Every line of a header (prefix NEW or OLD of GeneralLedger) added with the sign at the date, one upsert
// per line (a header has a handful; grouping them would open a sorter on every new header, mostly for none).
QString headerChange(const QString& row, const QString& sign)
{
    return upsert(QStringLiteral("%1, v.accCat, %2%3 FROM Voucher v WHERE v.generalLedger = %4.oid "
                                 "AND v.accCat IS NOT NULL AND %4.transDate IS NOT NULL")
                      .arg(dayKey(row + QStringLiteral(".transDate")), sign, units(QStringLiteral("v.value")), row));
}

// The statements that create the current totals: the table first, then its triggers, each with its name.
// Lines count once they and their header both exist (the readers join them), so a header that arrives after
// its lines or takes another number brings them in.
const std::vector<std::pair<QString, QString>>& definitions()
{
    static const std::vector<std::pair<QString, QString>> all = [] {
        const QString NEW = QStringLiteral("NEW"), OLD = QStringLiteral("OLD"), minus = QStringLiteral("-");
        std::vector<std::pair<QString, QString>> d;
        // By day first: a save's lines, all of one day, move totals on one page; a period is one range.
        d.emplace_back(table, QStringLiteral("CREATE TABLE %1 (day INTEGER NOT NULL, accCat INTEGER NOT NULL, "
                                             "units INTEGER NOT NULL, PRIMARY KEY (day, accCat)) WITHOUT ROWID")
                                  .arg(table));
        auto trigger = [&](const char* what, const QString& when, const QString& body) {
            const QString name = triggerName(what);
            d.emplace_back(name, QStringLiteral("CREATE TRIGGER %1 %2 BEGIN %3 END").arg(name, when, body));
        };
        trigger("line_insert", QStringLiteral("AFTER INSERT ON Voucher"), lineChange(NEW, QString()));
        trigger("line_delete", QStringLiteral("AFTER DELETE ON Voucher"), lineChange(OLD, minus));
        trigger("line_update", QStringLiteral("AFTER UPDATE OF value, accCat, generalLedger ON Voucher"),
                lineChange(OLD, minus) + QLatin1Char(' ') + lineChange(NEW, QString()));
        trigger("header_insert", QStringLiteral("AFTER INSERT ON GeneralLedger"), headerChange(NEW, QString()));
        trigger("header_update",
                QStringLiteral("AFTER UPDATE OF transDate, oid ON GeneralLedger "
                               "WHEN OLD.transDate IS NOT NEW.transDate OR OLD.oid IS NOT NEW.oid"),
                headerChange(OLD, minus) + QLatin1Char(' ') + headerChange(NEW, QString()));
        // A header's lines go after it (the cascade finds no header any more): they leave the totals here.
        trigger("header_delete", QStringLiteral("BEFORE DELETE ON GeneralLedger"), headerChange(OLD, minus));
        return d;
    }();
    return all;
}

void exec(dbDatabase& d, const QString& sql) { d.exec(sql.toUtf8().constData()); }

// The file's totals and every totals trigger of any version, by name, with the text that created them.
std::map<QString, QString> stored(dbDatabase& d)
{
    dbStatement st(d, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE (type = 'trigger' AND substr(name, 1, "
                                     "?1) = ?2) OR (type = 'table' AND (substr(name, 1, ?3) = ?4 OR name = ?5))"));
    st.bind(1, triggerPrefix.size()).bind(2, triggerPrefix).bind(3, tablePrefix.size()).bind(4, tablePrefix).bind(5, monthTable);
    std::map<QString, QString> found;
    while (st.next()) found[st.text(0)] = st.text(1);
    return found;
}

void fill(dbDatabase& d)
{
    exec(d, QStringLiteral("INSERT INTO %1 SELECT %2, v.accCat, total(%3) FROM Voucher v "
                           "JOIN GeneralLedger g ON g.oid = v.generalLedger WHERE g.transDate IS NOT NULL "
                           "AND v.accCat IS NOT NULL GROUP BY 1, 2")
                .arg(table, dayKey(QStringLiteral("g.transDate")), units(QStringLiteral("v.value"))));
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
    const std::map<QString, QString> found = stored(database);
    for (const auto& [name, sql] : definitions())
        if (!found.count(name)) return false;
    return true;
}

bool current(dbDatabase& database)
{
    std::map<QString, QString> wanted;
    for (const auto& [name, sql] : definitions()) wanted[name] = sql;
    return stored(database) == wanted;
}

void ensure(dbDatabase& database)
{
    if (database.isReadOnly() || current(database)) return;
    rebuild(database);
}

void rebuild(dbDatabase& database) { rebuildAround(database, {}); }

void rebuildAround(dbDatabase& database, const std::function<void()>& change)
{
    // Whatever set the file holds goes, whichever version wrote it, and the current one is made anew.
    for (const auto& [name, sql] : stored(database)) {
        const bool isTable = sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive);
        exec(database, QStringLiteral("DROP %1 IF EXISTS \"%2\"")
                           .arg(isTable ? QStringLiteral("TABLE") : QStringLiteral("TRIGGER"), name));
    }
    if (change) change();
    for (const auto& [name, sql] : definitions()) exec(database, sql);
    fill(database);
}

} // namespace ledgerTotals
