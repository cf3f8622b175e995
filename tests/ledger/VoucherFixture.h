/*
 * Constructing the fixture opens the global db in a new folder, imports the chart, stores one
 * settings row and commits. The static helpers work through cursors on that same db, so they need
 * a living fixture. They don't commit what they change.
 */
#pragma once
// A company folder in a temporary directory: the database with the built-in chart and the ledger
// settings row, and the data folder beside it.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/VoucherRules.h"
#include "shell/Amounts.h"
#include "shell/Services.h"
#include "store/Store.h"

struct VoucherFixture {
    // Members are destroyed after the destructor's body has run, so the database is closed before
    // its folder is deleted.
    QTemporaryDir dir;

    VoucherFixture() {
        decimalPlaces = 2;
        QDir(dir.path()).mkpath(QStringLiteral("db"));
        setDataFolder(dir.filePath(QStringLiteral("db")));
        registerScannerSetupTable();
        QVERIFY(db.open(QStringLiteral("Shop"), dir.filePath(QStringLiteral("db/Shop.tav"))));
        lumora::ChartOfAccounts chart;
        QVERIFY(chart.importBuiltin().ok());
        AccValue settings;
        settings.generalLedger = 1;
        settings.day = 0;
        insert(settings);
        db.commit();
    }
    ~VoucherFixture() {
        if (db.isOpen()) db.close();
    }

    static void setSearchKey(int code, const QString& key) {
        dbCursor<AccCat> c(dbCursorForUpdate);
        dbQuery q;
        q = "accCode=", int4(code);
        // Exactly one account must have the code; otherwise the helper returns here and changes
        // nothing.
        QVERIFY(c.select(q) == 1);
        c->searchKey = key;
        c.update();
    }
    static AccValue settings() {
        dbCursor<AccValue> c;
        c.select();
        return *c.first();
    }
    static void setDayLimit(int days) {
        dbCursor<AccValue> c(dbCursorForUpdate);
        c.select();
        c.first();
        c->day = days;
        c.update();
    }
    static int voucherCount() {
        dbCursor<GeneralLedger> c;
        return c.select();
    }
    // The stored voucher with that number: (code, description, value) per line in stored order.
    struct Stored {
        // Stays false for an unknown number, with a default header and no lines, so look at it
        // before the rest.
        bool found = false;
        GeneralLedger header;
        QList<std::tuple<int, QString, double>> lines;
    };
    static Stored stored(int number) {
        Stored s;
        dbCursor<GeneralLedger> c;
        dbQuery q;
        q = "id=", int4(number);
        if (c.select(q) == 0) return s;
        s.found = true;
        s.header = *c.first();
        dbCursor<Voucher> lines;
        dbQuery lq;
        lq = "generalLedger=", c.currentId();
        // An empty selection gives a null pointer and skips the loop without calling first().
        for (Voucher* v = lines.select(lq) ? lines.first() : nullptr; v; v = lines.next()) {
            dbCursor<AccCat> a;
            // The line holds only a reference to its account, so a second cursor follows it to
            // read the code.
            a.at(v->accCat);
            s.lines.append({a->accCode, v->description, v->value});
        }
        return s;
    }
    static void addClosing(const tavixTDateTime& when) {
        YearEnd y;
        y.transDate = when;
        insert(y);
    }
};
