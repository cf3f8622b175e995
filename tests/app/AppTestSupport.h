#pragma once
// Helpers of the program-level tests: company folders, a screen registry that
// records what was opened, and answering the program's own modal forms.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "WhenModal.h"
#include "shell/ScreenFactory.h"
#include "store/Store.h"

namespace apptest {

// A company folder <tmp>/<name> (with db/ unless told otherwise).
inline QString makeCompany(const QTemporaryDir& tmp, const QString& name, bool withDataFolder = true)
{
    const QString dir = QDir(tmp.path()).filePath(name);
    QDir().mkpath(withDataFolder ? dir + QStringLiteral("/db") : dir);
    return dir;
}

// Every screen and hook name of the main window, each recording its opening.
struct RecordingFactory {
    lumora::ScreenFactory factory;
    QStringList opened;

    void registerAll()
    {
        using namespace lumora::screens;
        for (const char* name : {lumora::screens::AccCat,
                                 NewVoucher,
                                 VoucherList,
                                 TrialBalance,
                                 BalanceSheet,
                                 ProfitLoss,
                                 lumora::screens::YearEnd,
                                 Analyse,
                                 Backup,
                                 Quick,
                                 CustomerList,
                                 SupplierList,
                                 ReceivableList,
                                 ReceiveList,
                                 PayableList,
                                 PayList,
                                 Sample,
                                 CheckLedger,
                                 LedgerReport,
                                 ReceiveReport,
                                 PayReport,
                                 Teamviewer,
                                 BuildSheet,
                                 CheckDailyBackup,
                                 BackupOnExit})
            add(QString::fromLatin1(name));
    }
    void add(const QString& name)
    {
        factory.registerScreen(name, [this, name](QWidget*) { opened << name; });
    }
};

// Runs fn on the next modal form of type T as soon as it is open.
// The form is expected: on a loaded machine it may come late, and when it never comes the test fails
// and the modal form open then is closed, so a missed form never leaves a dialog waiting for nobody.
template <class T> void whenModal(std::function<void(T*)> fn, int timeoutMs = 30000)
{
    watchModal<T>(fn, {.intervalMs = 10,
                       .timeoutMs = timeoutMs,
                       .closeLeftOpen = false,
                       .closeOnTimeout = true,
                       .failOnTimeout = true});
}

inline int rowCount(dbTableDescriptor& table)
{
    std::vector<oid_t> oids;
    db.selectOids(table, nullptr, oids);
    return int(oids.size());
}

} // namespace apptest
