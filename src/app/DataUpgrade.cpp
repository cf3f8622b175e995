/*
 * Brings stored rows up to date by walking kSteps in order and running each entry whose number is
 * above the stored version. The steps change rows through update cursors, mostly by way of
 * withAccValue for the settings row and forEachRow for a whole table. One Context is passed to all
 * of them, so they work with the same edition and the same time. Order matters, because a later
 * step may overwrite an earlier one's value, as step23 does with the beginDate of step4.
 */
#include "app/DataUpgrade.h"

#include <functional>

namespace lumora {

namespace {

struct Context {
    int edition;
    QDateTime now;
};

// Runs fn on the single ledger-settings row, when there is one, and stores it.
void withAccValue(const std::function<void(AccValue&)>& fn)
{
    dbCursor<AccValue> cursor(dbCursorForUpdate);
    if (cursor.select() > 0) {
        fn(*cursor.get());
        cursor.update();
    }
}

// Runs fn on every row of T and stores each.
template <class T> void forEachRow(const std::function<void(T&)>& fn)
{
    dbCursor<T> cursor(dbCursorForUpdate);
    // The loop below handles the current row before it moves on, so an empty table has to leave
    // here.
    if (cursor.select() == 0) return;
    do {
        fn(*cursor.get());
        cursor.update();
    } while (cursor.next());
}

// The date of a voucher header, or null when the reference leads nowhere.
bool voucherDate(const dbReference<GeneralLedger>& gl, tavixTDateTime* date)
{
    GeneralLedger header;
    // On failure date is left untouched, and step10 relies on that when it passes a row's own
    // field.
    if (gl.isNull() || !db.fetchRecord(GeneralLedger::dbDescriptor(), gl.getOid(), &header)) return false;
    *date = header.transDate;
    return true;
}

// True when at least one Link row refers to this voucher; Link can be any record with a gl
// reference.
template <class Link> bool isLinked(const dbReference<GeneralLedger>& gl)
{
    dbCursor<Link> cursor;
    dbQuery q;
    q = "gl=", gl;
    return cursor.select(q) > 0;
}

void midnight(tavixTDateTime& date) { date.setTime(QStringLiteral("00:00")); }

void step4(const Context& c)
{
    withAccValue([&](AccValue& v) { v.beginDate = DataUpgrade::defaultBeginDate(c.now); });
}

// A date set by step4 in the same pass is at midnight already; this matters for databases that
// start above version 4.
void step7(const Context&)
{
    withAccValue([](AccValue& v) { midnight(v.beginDate); });
}

// Gives each voucher a type from the first table that links to it: 1 Receivable, 2 Receive, 3
// Payable, 4 Pay, 0 for none. Edition 0 stores 0 throughout without searching the tables.
void step8(const Context& c)
{
    dbCursor<GeneralLedger> cursor(dbCursorForUpdate);
    if (cursor.select() == 0) return;
    do {
        int1 type = 0;
        if (c.edition != 0) {
            const dbReference<GeneralLedger> gl = cursor.currentId();
            if (isLinked<Receivable>(gl))
                type = 1;
            else if (isLinked<Receive>(gl))
                type = 2;
            else if (isLinked<Payable>(gl))
                type = 3;
            else if (isLinked<Pay>(gl))
                type = 4;
        }
        cursor->type = type;
        cursor.update();
    } while (cursor.next());
}

void step9(const Context&)
{
    forEachRow<Pay>([](Pay& p) { p.payable = true; });
    forEachRow<Receive>([](Receive& r) { r.receivable = true; });
}

// Runs before step13 cuts the voucher dates to midnight, so in a pass that includes both, the
// copied dates keep their time of day.
void step10(const Context&)
{
    // A payment or receipt whose voucher is gone keeps its own date.
    forEachRow<Pay>([](Pay& p) { voucherDate(p.gl, &p.transDate); });
    forEachRow<Receive>([](Receive& r) { voucherDate(r.gl, &r.transDate); });
}

void step11(const Context&)
{
    dbCursor<ColumnWidth> cursor(dbCursorForUpdate);
    dbQuery q;
    q = "type=", int4(2);
    if (cursor.select(q) > 0) cursor.removeAllSelected();
}

void step12(const Context&)
{
    withAccValue([](AccValue& v) { v.closeCat = nullptr; });
}

void step13(const Context&)
{
    forEachRow<GeneralLedger>([](GeneralLedger& g) { midnight(g.transDate); });
}

// The values set by steps 15, 17 and 19 are the ones Startup::defaultLedgerSettings gives a new
// company; keep the two in agreement.
void step15(const Context&)
{
    withAccValue([](AccValue& v) { v.dec_len = 2; });
}

void step17(const Context&)
{
    withAccValue([](AccValue& v) {
        v.orderMethod = 1;
        v.listCount = 1000;
    });
}

void step19(const Context&)
{
    withAccValue([](AccValue& v) { v.pageHeight = 297; });
}

// Replaces beginDate whatever it held, and clears yearEnd to the zero date that a new company also
// starts with.
void step23(const Context& c)
{
    dbCursor<BackupRecord> backup(dbCursorForUpdate);
    if (backup.select() > 0) {
        backup->lastBackupDate = tavixTDateTime(c.now);
        backup.update();
    }
    withAccValue([&](AccValue& v) {
        v.yearEnd = tavixTDateTime(0.0);
        v.beginDate = DataUpgrade::defaultBeginDate(c.now);
    });
}

// For numbers without row work: the version is still raised and the hook still called.
void noChange(const Context&) {}

std::function<void(int)>& afterStepHook()
{
    static std::function<void(int)> hook;
    return hook;
}

struct Step {
    int number;
    void (*work)(const Context&);
};

// Must stay ascending: run raises the version as it goes, so a lower number placed after a higher
// one would be skipped.
const Step kSteps[] = {
    {4, step4},   {6, noChange},  {7, step7},   {8, step8},   {9, step9},     {10, step10}, {11, step11}, {12, step12},
    {13, step13}, {14, noChange}, {15, step15}, {17, step17}, {18, noChange}, {19, step19}, {23, step23},
};

} // namespace

// Only the year of now counts: 10 February 2024 and 20 December 2024 both give 1 April 2023.
tavixTDateTime DataUpgrade::defaultBeginDate(const QDateTime& now)
{
    return tavixTDateTime(QDate(now.date().year() - 1, 4, 1));
}

void DataUpgrade::setAfterStepHook(std::function<void(int)> hook) { afterStepHook() = std::move(hook); }

const std::vector<int>& DataUpgrade::steps()
{
    static const std::vector<int> numbers = [] {
        std::vector<int> n;
        for (const Step& s : kSteps) n.push_back(s.number);
        return n;
    }();
    return numbers;
}

void DataUpgrade::run(tavixCursor<Config>& config, int edition, const QDateTime& now)
{
    const Context context{edition, now};
    for (const Step& step : kSteps) {
        // A database at version 12 skips the entries up to 12 and runs 13, 14, 15, 17, 18, 19 and
        // 23.
        if (config->version >= step.number) continue;
        config->version = int2(step.number);
        config.update();
        step.work(context);
        // Calling an empty std::function throws, hence the test first.
        if (afterStepHook()) afterStepHook()(step.number);
    }
}

} // namespace lumora
