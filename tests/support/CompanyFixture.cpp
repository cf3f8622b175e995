/*
 * Sets up and tears down one company database in a temporary folder for a test. The constructor
 * makes db/, points the global data folder at it and installs the requested dialogs and clock
 * before open() runs, so the database is built under them. The database itself is the global `db`,
 * so open(), reopen() and close() act on shared state, and two fixtures alive at once would share
 * it.
 */
#include "CompanyFixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "core/Amounts.h"
#include "store/Store.h"

CompanyFixture::CompanyFixture() : CompanyFixture(Options{}) {}

CompanyFixture::CompanyFixture(const Options& options) : m_name(options.name)
{
    decimalPlaces = 2;
    QDir(dir.path()).mkpath(QStringLiteral("db"));
    setDataFolder(dataFolder());
    if (options.scriptedDialogs) m_useDialogs = std::make_unique<ScopedService<DialogService>>(&dialogs);
    if (options.now.isValid()) {
        clock.set(options.now);
        m_useClock = std::make_unique<ScopedService<Clock>>(&clock);
    }
    if (options.opened) QVERIFY(open(options.contents));
}

CompanyFixture::~CompanyFixture()
{
    // The database closes while its folder still exists: `dir` is a member, so it is destroyed
    // only after this body.
    close();
    setDataFolder(QString()); // back to the current directory's db/
}

QString CompanyFixture::folder() const { return dir.path(); }

QString CompanyFixture::dataFolder() const { return dir.filePath(QStringLiteral("db")); }

QString CompanyFixture::path() const { return dir.filePath(QStringLiteral("db/%1.tav").arg(m_name)); }

bool CompanyFixture::open(Contents contents)
{
    // Closing comes first, so that the file removed next is not one that `db` still has open.
    close();
    QFile::remove(path());
    if (contents == BuiltinChart) registerScannerSetupTable();
    if (!db.open(m_name, path())) return false;
    if (contents == BuiltinChart) {
        lumora::ChartOfAccounts chart;
        if (!chart.importBuiltin().ok()) return false;
        AccValue settings;
        settings.generalLedger = 1;
        settings.day = 0;
        insert(settings);
    }
    db.commit();
    return true;
}

bool CompanyFixture::reopen()
{
    if (db.isOpen()) db.close();
    return db.open(m_name, path());
}

void CompanyFixture::close()
{
    if (!db.isOpen()) return;
    try {
        db.rollback();
    } catch (const std::exception&) {
        // A test that broke the file on purpose: closing is all that is left.
    }
    db.close();
}
