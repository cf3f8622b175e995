#pragma once
// The company every test that needs one stands on: a company folder in a temporary directory with
// db/ below it, the data folder set to db/, the database db/<name>.tav holding the built-in chart
// and the ledger settings row (AccValue: next voucher number 1, no days-back limit), two decimal
// places, and, when asked, scripted dialogs and a fixed clock installed for the fixture's life. When it
// ends, the database is closed and the data folder is the current directory's db/ again.
//
//     CompanyFixture f;                                        // a company with the built-in chart
//     CompanyFixture f({.now = QDateTime(...), .scriptedDialogs = true});
//     CompanyFixture f({.contents = CompanyFixture::Empty});   // a database without chart or settings
//     CompanyFixture f({.opened = false});                     // the folder only; reopen() opens the file
//
// A test that wants a new database for every case keeps one fixture and calls open() in init()
// and close() in cleanup().

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "core/Core.h"
#include "shell/Dialogs.h"
#include "store/Store.h"

class CompanyFixture {
public:
    enum Contents { BuiltinChart, Empty };
    struct Options {
        Contents contents = BuiltinChart;
        bool opened = true;           // open the database at once
        QDateTime now;                // a fixed clock at this time when valid
        bool scriptedDialogs = false; // answer dialogs through `dialogs`
        QString name = QStringLiteral("Shop");
    };

    CompanyFixture();
    explicit CompanyFixture(const Options& options);
    ~CompanyFixture();
    CompanyFixture(const CompanyFixture&) = delete;
    CompanyFixture& operator=(const CompanyFixture&) = delete;

    QTemporaryDir dir;       // the company folder (the working directory of the program)
    ScriptedDialogs dialogs; // installed when Options::scriptedDialogs
    FixedClock clock{QDateTime(QDate(2024, 1, 1), QTime(9, 0))}; // installed when Options::now is valid

    QString folder() const;     // the company folder
    QString dataFolder() const; // <folder>/db
    QString path() const;       // <folder>/db/<name>.tav

    // A new database at path() (a file left there is removed) with the contents, committed.
    bool open(Contents contents = BuiltinChart);
    // Opens path() as it is (creating an empty database when there is none).
    bool reopen();
    // Drops what is uncommitted and closes the database.
    void close();

private:
    QString m_name;
    std::unique_ptr<ScopedService<DialogService>> m_useDialogs;
    std::unique_ptr<ScopedService<Clock>> m_useClock;
};
