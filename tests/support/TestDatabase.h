#pragma once
// A new database file for every test case, all in one temporary folder.

#include <QTemporaryDir>

#include "store/Store.h"

struct TestDatabase {
    QTemporaryDir dir;
    int run = 0;

    // Opens the next file, "<prefix><n>.tav", as the database `name`.
    bool openNext(const QString& name, const QString& prefix)
    {
        return db.open(name, dir.filePath(QStringLiteral("%1%2.tav").arg(prefix).arg(++run)));
    }
    // Drops what the test left uncommitted and closes the file.
    void close()
    {
        if (db.isOpen()) {
            db.rollback();
            db.close();
        }
    }
};
