// The main window's start-up road in company folders of their own.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include "AppTestSupport.h"
#include "RecordBuilders.h"
#include "TestFiles.h"
#include "WhenModal.h"
#include "backup/BackupFile.h"
#include "backup/BackupPlan.h"
#include "backup/TBackupForm.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "ledger/vouchers/VoucherSaver.h"
#include "platform/BooksMark.h"
#include "platform/ProgramTemporary.h"
#include "platform/StringGrid.h"
#include "reports/ReportFrame.h"
#include "reports/TCheckLedgerForm.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "app/DataUpgrade.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "app/PasswordHash.h"
#include "shell/Services.h"
#include "app/TLoginForm.h"
#include "app/TMainForm.h"

using namespace apptest;
using lumora::ChartOfAccounts;
using lumora::ChartText;
using lumora::PasswordHash;
using lumora::VoucherPosting;

namespace {
const QDateTime kNow(QDate(2024, 6, 15), QTime(9, 0));

// Writes a database file with a settings row (and what else fill adds).
void writeFile(const QString& path, const QString& company, int version, const QString& password,
               const std::function<void()>& fill = {})
{
    QVERIFY(db.open(QStringLiteral("fixture"), path));
    Config c;
    c.companyName = company;
    c.version = int2(version);
    c.password = password;
    insert(c);
    if (fill) fill();
    db.commit();
    db.close();
}

// Runs this program as a child with the arguments: killed at the step `killedAt` (it reached it), or,
// with none, ended normally.
void runChild(const QStringList& arguments, const QString& killedAt)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(child.waitForFinished(60000));
    if (killedAt.isEmpty()) {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    } else {
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }
}

void withLedger()
{
    ChartOfAccounts chart;
    QVERIFY(chart.importBuiltin().ok());
    AccValue v;
    v.dec_len = 1;
    insert(v);
}

// The environment of a run of this program as another computer on a folder shared with this one: its
// store takes no file locks, as such a folder keeps none between the two.
QProcessEnvironment elsewhere(const QString& host)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMORA_STORE_VFS"), QStringLiteral("unix-none"));
    if (!host.isEmpty()) env.insert(QStringLiteral("LUMORA_HOST_NAME"), host);
    return env;
}

// A run of this program on a company folder driven line by line (serveCompany below): what it prints
// after its start and after each command, up to its "done".
struct Served {
    QProcess process;

    QStringList start(const QString& dir, const QString& host, int minutes, bool takeOver,
                      const QString& program = QString(), QStringList arguments = {})
    {
        process.setProcessEnvironment(elsewhere(host));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        arguments << QCoreApplication::applicationFilePath() << QStringLiteral("--serve") << dir
                  << QString::number(minutes) << (takeOver ? QStringLiteral("yes") : QStringLiteral("no"));
        if (program.isEmpty())
            process.start(arguments.takeFirst(), arguments);
        else
            process.start(program, arguments);
        return untilDone();
    }
    QStringList command(const QByteArray& line)
    {
        process.write(line + '\n');
        return untilDone();
    }
    QStringList untilDone()
    {
        QStringList out;
        for (;;) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line == QLatin1String("done")) return out;
                out << line;
            }
            if (!process.waitForReadyRead(30000)) return out << QStringLiteral("no answer");
        }
    }
    bool ended()
    {
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    ~Served()
    {
        if (process.state() == QProcess::NotRunning) return;
        ::kill(pid_t(process.processId()), SIGCONT);
        process.kill();
        process.waitForFinished(10000);
    }
};

// Sends a process a signal and waits until it is stopped ('T') or running again.
bool signalled(QProcess& process, int signal)
{
    const QString stat = QStringLiteral("/proc/%1/stat").arg(process.processId());
    if (::kill(pid_t(process.processId()), signal) != 0) return false;
    for (int i = 0; i < 500; ++i) {
        const QByteArray line = readFileBytes(stat);
        const bool stopped = line.mid(line.lastIndexOf(')') + 2, 1) == "T";
        if (stopped == (signal == SIGSTOP)) return true;
        QTest::qWait(10);
    }
    return false;
}

// The remarks of the vouchers stored in the company file at `path`, by number, read by a store of its own.
QStringList storedRemarks(const QString& path)
{
    QStringList remarks;
    if (!db.open(QStringLiteral("Shop"), path)) return {QStringLiteral("not opened")};
    {
        dbStatement st(QStringLiteral("SELECT id, remark FROM GeneralLedger ORDER BY id"));
        while (st.next()) remarks << QStringLiteral("%1 %2").arg(st.integer(0)).arg(st.text(1));
        dbStatement check(QStringLiteral("PRAGMA integrity_check"));
        if (!check.next() || check.text(0) != QLatin1String("ok")) remarks << QStringLiteral("damaged");
    }
    db.rollback();
    db.close();
    return remarks;
}

// The mark of books open on another computer since 08:58 of the tests' day.
lumora::BooksHolder farMark()
{
    lumora::BooksHolder holder;
    holder.host = QStringLiteral("far-pc");
    holder.pid = 4242;
    holder.user = QStringLiteral("clerk");
    holder.since = kNow.addSecs(-120);
    holder.boot = QStringLiteral("far-boot");
    holder.processStart = 77;
    holder.folder = QStringLiteral("/srv/books/Shop/db");
    return holder;
}
} // namespace

class StartupTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    FixedClock clock{kNow};
    std::unique_ptr<ScopedService<DialogService>> useDialogs;
    std::unique_ptr<ScopedService<DesktopService>> useDesktop;
    std::unique_ptr<ScopedService<Clock>> useClock;
    RecordingFactory* screens = nullptr;
    TMainForm* form = nullptr;
    int folders = 0;

    QString newCompany(const QString& name, bool withDataFolder = true)
    {
        return makeCompany(tmp, QString::number(++folders) + QLatin1Char('/') + name, withDataFolder);
    }

    TMainForm* start(const QString& dir, int edition = 2)
    {
        TMainFormOptions options;
        options.workingDir = dir;
        options.edition = edition;
        options.factory = &screens->factory;
        options.startWhenShown = false;
        form = new TMainForm(nullptr, options);
        form->FormShow();
        return form;
    }

    // A started company "Shop" with vouchers 15 ("fifteen", 3 May 2024) and 16 ("sixteen", 4 May),
    // those asked for, and an empty pictures folder; closed again for a child process to open.
    QString closedCompanyWithVouchers(const QList<int>& numbers)
    {
        const QString dir = newCompany(QStringLiteral("Shop"));
        start(dir);
        for (const int n : numbers)
            storeVoucher(n, tavixTDateTime(2024, 5, n - 12, 9, 0, 0),
                         n == 15 ? QStringLiteral("fifteen") : QStringLiteral("sixteen"),
                         {{1210, double(n), QString()}, {4100, -double(n), QString()}});
        db.commit();
        db.close();
        delete form;
        form = nullptr;
        QDir().mkpath(dir + QStringLiteral("/db/images"));
        return dir;
    }

    // Starts the company of `dir` in a second process of this program whose store takes no file locks, as
    // a folder shared with another computer keeps none between the two, on the computer `host` ("" this
    // one); the dialogs it shows are answered No. What it printed: "dialog <text>" for each dialog (line
    // breaks as "\n") and "state <start state>"; with `killed` it kills itself (kill -9) once running.
    static QStringList startElsewhere(const QString& dir, const QString& host, bool killed = false)
    {
        QProcess child;
        child.setProcessEnvironment(elsewhere(host));
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--start"), dir, killed ? QStringLiteral("killed") : QStringLiteral("ends")});
        if (!child.waitForFinished(60000)) return {QStringLiteral("no end")};
        QStringList out = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        if (killed && child.exitStatus() != QProcess::CrashExit) out << QStringLiteral("not killed");
        return out;
    }

    static QString stateLine(TMainForm::StartState state)
    {
        return QStringLiteral("state %1").arg(int(state));
    }

private Q_SLOTS:
    void initTestCase()
    {
        useDialogs = std::make_unique<ScopedService<DialogService>>(&dialogs);
        useDesktop = std::make_unique<ScopedService<DesktopService>>(&desktop);
        useClock = std::make_unique<ScopedService<Clock>>(&clock);
    }
    void init()
    {
        dialogs.asked.clear();
        dialogs.answers.clear();
        desktop.opened.clear();
        screens = new RecordingFactory;
        screens->registerAll();
        decimalPlaces = -1;
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
        delete screens;
        if (db.isOpen()) {
            db.rollback();
            db.close();
        }
    }

    void newCompanyIsInitialisedAndCommitted()
    {
        const QString dir = newCompany(QStringLiteral("Shop"));
        const QString help = dir + QStringLiteral("/db/help/index.htm");
        QDir().mkpath(dir + QStringLiteral("/db/help"));
        QFile(help).open(QIODevice::WriteOnly);
        start(dir);
        QCOMPARE(desktop.openedFiles(), QStringList{help}); // the first run shows the help page
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        QVERIFY(dialogs.asked.isEmpty());
        QVERIFY(QFileInfo(dir + QStringLiteral("/db/Shop.tav")).isFile());
        QCOMPARE(dataFolder(), dir + QStringLiteral("/db"));
        QCOMPARE(form->companyName->text(), QStringLiteral("Shop"));
        QCOMPARE(companyNameText(), QStringLiteral("Shop"));
        QCOMPARE(decimalPlaces, 2);
        QCOMPARE(form->windowTitle(), QStringLiteral("會計系統 (支票版)"));
        QCOMPARE(form->sTitleBar1->text(), QStringLiteral("會計系統 (支票版)"));
        QCOMPARE(screens->opened, (QStringList{QStringLiteral("TBalanceSheetForm::BuildSheet"),
                                               QStringLiteral("TBackupForm::CheckDailyBackup")}));

        // Committed: a rollback and a fresh open keep it all.
        db.rollback();
        db.close();
        QVERIFY(db.open(QStringLiteral("Shop"), dir + QStringLiteral("/db/Shop.tav")));
        dbCursor<Config> c;
        QCOMPARE(c.select(), 1);
        QCOMPARE(int(c->version), 23);
        QCOMPARE(c->companyName, QStringLiteral("Shop"));
        QVERIFY(c->everyday);
        QCOMPARE(int(c->totalBackup), 3);
        QVERIFY(c->password.isEmpty());
        dbCursor<AccCat> acc;
        QCOMPARE(acc.select(), 52);
        QCOMPARE(acc.select("length(childs)=0"), 35);
        dbCursor<AccValue> v;
        QCOMPARE(v.select(), 1);
        QCOMPARE(int(v->generalLedger), 1);
        QCOMPARE(v->beginDate.asDateTime(), QDateTime(QDate(2023, 4, 1), QTime(0, 0)));
        QCOMPARE(int(v->orderMethod), 1);
        QCOMPARE(int(v->listCount), 1000);
        QVERIFY(v->signature && v->showTime);
    }

    // Data of a first session keeps its times and kinds at the next start.
    void secondStartLeavesFreshDataAlone()
    {
        const QString dir = newCompany(QStringLiteral("Fresh"));
        start(dir);
        GeneralLedger g;
        g.id = 1;
        g.type = 4;
        g.transDate = tavixTDateTime(2024, 6, 14, 10, 30, 0);
        const dbReference<GeneralLedger> gl = insert(g);
        Pay p;
        p.gl = gl;
        p.payable = false; // a direct payment
        p.transDate = tavixTDateTime(2024, 6, 1, 0, 0, 0);
        insert(p);
        db.commit();
        db.close();
        delete form;
        form = nullptr;

        start(dir);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        dbCursor<GeneralLedger> c;
        QCOMPARE(c.select(), 1);
        QCOMPARE(c->transDate.hour(), 10);
        QCOMPARE(c->transDate.minute(), 30);
        QCOMPARE(int(c->type), 4);
        dbCursor<Pay> pay;
        pay.select();
        QVERIFY(!pay->payable);
        QCOMPARE(pay->transDate.asDate(), QDate(2024, 6, 1));
        dbCursor<AccCat> acc;
        QCOMPARE(acc.select(), 52);
    }

    // What runs killed half-way left in the data folder (a snapshot with its journal, a restore, an
    // archive) and in its pictures folder goes at the next start; a temporary held by a running
    // process and the user's files with names like them stay.
    void killedRunsLeftoversGoAtStart()
    {
        const QString dir = newCompany(QStringLiteral("Shop"));
        const QString data = dir + QStringLiteral("/db");
        const QString images = data + QStringLiteral("/images");
        start(dir);
        db.close();
        delete form;
        form = nullptr;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--leave"), data});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList before = filesIn(data);
        QCOMPARE(before.size(), 5);
        const QStringList users{QStringLiteral(".snapshot-a1B2c3.txt"), QStringLiteral(".lumora-restore-Shop.tav"),
                                QStringLiteral(".Shop.tav.a1B2c3"), QStringLiteral(".restore-a1B2")};
        for (const QString& u : users) writeFileBytes(data + QLatin1Char('/') + u, "mine");
        // An earlier version's leftovers, named as QTemporaryFile names.
        for (const char* earlier : {".snapshot-Qx7Lm2", ".restore-9aZbYc", ".restore-9aZbYc-wal"})
            writeFileBytes(data + QLatin1Char('/') + QLatin1String(earlier), "earlier");
        ProgramTemporary running;
        QVERIFY(running.create(data, ProgramTemporary::Backup, QStringLiteral("Other0.tbf"), nullptr));
        QVERIFY(QDir().mkpath(images));
        QVERIFY(writeFileBytes(images + QStringLiteral("/15.jpg"), "fifteen"));
        // An earlier version's pictures while they were written, named as QTemporaryFile names.
        for (const char* earlier : {".15.jpg.saving.Qx7Lm2", ".16.jpg.a1B2c3", ".15.jpg.saving1.9aZbYc"})
            QVERIFY(writeFileBytes(images + QLatin1Char('/') + QLatin1String(earlier), "earlier"));
        ProgramTemporary writing;
        QVERIFY(writing.create(images, ProgramTemporary::File, QStringLiteral("17.jpg"), nullptr));

        start(dir);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        QStringList expected = users;
        expected << QStringLiteral("Shop.tav") << QStringLiteral("books-in-use.lock") << QFileInfo(running.path()).fileName();
        expected.sort();
        QStringList left = filesIn(data);
        left.removeAll(QStringLiteral("Shop.tav-wal"));
        left.sort();
        QCOMPARE(left, expected);
        QCOMPARE(filesIn(images), (QStringList{QFileInfo(writing.path()).fileName(), QStringLiteral("15.jpg")}));
    }

    // The account enquiry's move (F4) of voucher 15 ("fifteen") down to 16 ("sixteen"), with the
    // pictures given ("<number>.jpg <content>"), in a child process killed (kill -9) at a step of the
    // move. Once the company is started again the move is whole (committed) or absent, each picture
    // belongs to its own voucher, the folder holds nothing else and nothing is left for the next start.
    void killedMoveIsWholeAtStart_data()
    {
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QString>("killedAt"); // empty: the move runs through
        QTest::addColumn<bool>("moved");
        const QStringList both{"15.jpg A", "16.jpg B"}, alike{"15.jpg A", "16.jpg A"};
        QTest::newRow("before the commit") << both << "recorded" << false;
        QTest::newRow("after the commit") << both << "finishing" << true;
        QTest::newRow("one picture aside") << both << "renamed1" << true;
        QTest::newRow("both pictures aside") << both << "renamed2" << true;
        QTest::newRow("one at its new name") << both << "renamed3" << true;
        QTest::newRow("all renamed, record not cleared") << both << "finished" << true;
        QTest::newRow("not killed") << both << "" << true;
        QTest::newRow("a single picture aside") << QStringList{"16.jpg B"} << "renamed1" << true;
        QTest::newRow("alike pictures, one at its new name") << alike << "renamed3" << true;
        QTest::newRow("alike pictures, record not cleared") << alike << "finished" << true;
    }

    void killedMoveIsWholeAtStart()
    {
        QFETCH(QStringList, pictures);
        QFETCH(QString, killedAt);
        QFETCH(bool, moved);
        const QString dir = closedCompanyWithVouchers({15, 16});
        const QString images = dir + QStringLiteral("/db/images");
        for (const QString& p : pictures)
            QVERIFY(writeFileBytes(images + u'/' + p.section(u' ', 0, 0), p.section(u' ', 1).toUtf8()));

        runChild({QStringLiteral("--move"), dir, killedAt}, killedAt);
        if (QTest::currentTestFailed()) return;

        start(dir);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        const int fifteen = moved ? 16 : 15, sixteen = moved ? 15 : 16;
        QCOMPARE(storedVoucher(fifteen).header.remark, QStringLiteral("fifteen"));
        QCOMPARE(storedVoucher(sixteen).header.remark, QStringLiteral("sixteen"));
        QStringList expected, found;
        for (const QString& p : pictures)
            expected << QStringLiteral("%1.jpg %2").arg(p.startsWith(QStringLiteral("15.")) ? fifteen : sixteen)
                            .arg(p.section(u' ', 1));
        for (const QString& name : filesIn(images))
            found << name + u' ' + QString::fromUtf8(readFileBytes(images + u'/' + name));
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
        db.rollback(); // the start committed the end of the move
        dbStatement recorded(QStringLiteral("SELECT count(*) FROM PictureMove"));
        QVERIFY(recorded.next());
        QCOMPARE(recorded.integer(0), 0);
    }

    // A voucher's change in the voucher form (remark "changed", its picture red before) with a blue
    // picture or none, in a child process killed (kill -9) at a step of the save. Once the company is
    // started again the voucher and its picture changed together or not at all, and the folder holds
    // nothing else.
    void killedChangeIsWholeAtStart_data()
    {
        QTest::addColumn<QString>("picture"); // the new picture: "blue" or "none"
        QTest::addColumn<QString>("killedAt");
        QTest::addColumn<bool>("changed");
        QTest::newRow("new picture, killed while written") << "blue" << "written" << false;
        QTest::newRow("new picture, before the commit") << "blue" << "recorded" << false;
        QTest::newRow("new picture, after the commit") << "blue" << "finishing" << true;
        QTest::newRow("new picture, record not cleared") << "blue" << "finished" << true;
        QTest::newRow("new picture, not killed") << "blue" << "" << true;
        QTest::newRow("picture taken away, before the commit") << "none" << "recorded" << false;
        QTest::newRow("picture taken away, after the commit") << "none" << "finishing" << true;
        QTest::newRow("picture taken away, old one aside") << "none" << "renamed1" << true;
    }

    void killedChangeIsWholeAtStart()
    {
        QFETCH(QString, picture);
        QFETCH(QString, killedAt);
        QFETCH(bool, changed);
        const QString dir = closedCompanyWithVouchers({15});
        const QString images = dir + QStringLiteral("/db/images");
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(images + QStringLiteral("/15.jpg"), "JPG"));

        runChild({QStringLiteral("--change"), dir, killedAt, picture}, killedAt);
        if (QTest::currentTestFailed()) return;

        start(dir);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        QCOMPARE(storedVoucher(15).header.remark, changed ? QStringLiteral("changed") : QStringLiteral("fifteen"));
        const QString shown = changed ? picture : QStringLiteral("red");
        QCOMPARE(filesIn(images), shown == QStringLiteral("none") ? QStringList() : QStringList{"15.jpg"});
        const QImage kept(images + QStringLiteral("/15.jpg"));
        const QString colour = kept.isNull()                                       ? QStringLiteral("none")
                               : kept.pixelColor(4, 4).red() > kept.pixelColor(4, 4).blue() ? QStringLiteral("red")
                                                                                            : QStringLiteral("blue");
        QCOMPARE(colour, shown);
    }

    // A company whose data folder and file are marked read-only starts and reads (for root too);
    // the store opened it read-only, so no save can change it, and the window says so as it opens: its
    // title marked, and a line saying why.
    void readOnlyCompanyStarts()
    {
        const QString dir = newCompany(QStringLiteral("Archive"));
        start(dir);
        QCOMPARE(form->windowTitle(), QStringLiteral("會計系統 (支票版)"));
        QCOMPARE(form->sTitleBar1->text(), QStringLiteral("會計系統 (支票版)"));
        db.close();
        delete form;
        form = nullptr;
        const QString folder = dir + QStringLiteral("/db"), file = folder + QStringLiteral("/Archive.tav");
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(file, readOnly));
        QVERIFY(QFile::setPermissions(folder, readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        start(dir);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("帳簿以唯讀方式開啟: 資料夾唯讀. 可以查看及列印, 但不能儲存任何更改.")});
        QCOMPARE(form->windowTitle(), QStringLiteral("會計系統 (支票版) (唯讀)"));
        QCOMPARE(form->sTitleBar1->text(), QStringLiteral("會計系統 (支票版) (唯讀)"));
        QVERIFY(db.isReadOnly());
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("Archive.tav")}); // nor a mark
        QCOMPARE(decimalPlaces, 2);
        QCOMPARE(form->companyName->text(), QStringLiteral("Archive"));
        db.close();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }

    void olderFilesAreMovedIntoTheDataFolder()
    {
        // "Lumora.tav" takes the company's name and moves into db/.
        QString dir = newCompany(QStringLiteral("Moved"));
        writeFile(dir + QStringLiteral("/Lumora.tav"), QStringLiteral("Old name"), 23, QString(), withLedger);
        start(dir);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        QVERIFY(!QFile::exists(dir + QStringLiteral("/Lumora.tav")));
        QVERIFY(!QFile::exists(dir + QStringLiteral("/Moved.tav")));
        QCOMPARE(db.getFileName(), dir + QStringLiteral("/db/Moved.tav"));
        QCOMPARE(form->companyName->text(), QStringLiteral("Old name"));
        QCOMPARE(decimalPlaces, 1);
        cleanup();
        init();

        // A file in db/ wins over one in the working directory, which stays.
        dir = newCompany(QStringLiteral("Both"));
        writeFile(dir + QStringLiteral("/Both.tav"), QStringLiteral("outer"), 23, QString(), withLedger);
        writeFile(dir + QStringLiteral("/db/Both.tav"), QStringLiteral("inner"), 23, QString(), withLedger);
        start(dir);
        QCOMPARE(form->companyName->text(), QStringLiteral("inner"));
        QVERIFY(QFile::exists(dir + QStringLiteral("/Both.tav")));
        cleanup();
        init();

        // Else the first *.tav of the working directory is taken.
        dir = newCompany(QStringLiteral("Any"));
        writeFile(dir + QStringLiteral("/b.tav"), QStringLiteral("b"), 23, QString(), withLedger);
        writeFile(dir + QStringLiteral("/a.tav"), QStringLiteral("a"), 23, QString(), withLedger);
        start(dir);
        QCOMPARE(form->companyName->text(), QStringLiteral("a"));
        QVERIFY(!QFile::exists(dir + QStringLiteral("/a.tav")));
        QVERIFY(QFile::exists(dir + QStringLiteral("/b.tav")));
    }

    // A company folder renamed or copied (also while its books were open: the commits still in the log
    // beside the file) holds the books of the old name. The start names them and asks; yes renames the
    // file with its log folded in and opens the old books with their pictures, no ends creating nothing.
    void booksOfAnotherNameAreAskedFor_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("yes");
        for (const bool yes : {true, false}) {
            const char* answer = yes ? ", yes" : ", no";
            QTest::newRow(QByteArray("renamed").append(answer)) << "renamed" << "Shop 2026" << yes;
            QTest::newRow(QByteArray("copied").append(answer)) << "copied" << "Shop copy" << yes;
            QTest::newRow(QByteArray("copied while open").append(answer)) << "open" << "Shop copy" << yes;
        }
    }
    void booksOfAnotherNameAreAskedFor()
    {
        QFETCH(QString, how);
        QFETCH(QString, folder);
        QFETCH(bool, yes);
        const QString dir = newCompany(QStringLiteral("Shop"));
        const QString target = QFileInfo(dir).path() + u'/' + folder;
        const auto copyCompany = [&] {
            for (const QString& sub : {QStringLiteral("/db"), QStringLiteral("/db/images")}) {
                QVERIFY(QDir().mkpath(target + sub));
                for (const QString& name : filesIn(dir + sub))
                    QVERIFY(QFile::copy(dir + sub + u'/' + name, target + sub + u'/' + name));
            }
        };
        start(dir);
        storeVoucher(1, tavixTDateTime(2024, 5, 2, 9, 0, 0), QStringLiteral("one"), {{1210, 1.0, QString()}, {4100, -1.0, QString()}});
        storeVoucher(15, tavixTDateTime(2024, 5, 3, 9, 0, 0), QStringLiteral("fifteen"), {{1210, 15.0, QString()}, {4100, -15.0, QString()}});
        db.commit();
        const QString images = dir + QStringLiteral("/db/images");
        QVERIFY(QDir().mkpath(images));
        QVERIFY(writeFileBytes(images + QStringLiteral("/1.jpg"), "picture of one"));
        QVERIFY(writeFileBytes(images + QStringLiteral("/15.jpg"), "picture of fifteen"));
        if (how == QLatin1String("open")) {
            copyCompany();
            QVERIFY(QFileInfo(target + QStringLiteral("/db/Shop.tav-wal")).size() > 0);
        }
        db.close();
        delete form;
        form = nullptr;
        if (how == QLatin1String("renamed")) QVERIFY(QDir().rename(dir, target));
        if (how == QLatin1String("copied")) copyCompany();
        const QString data = target + QStringLiteral("/db");
        const QStringList filesBefore = filesIn(data);
        const QByteArray fileBefore = readFileBytes(data + QStringLiteral("/Shop.tav"));

        dialogs.answer(yes);
        screens->opened.clear();
        start(target);
        const QString question = QStringLiteral("資料夾內沒有 '%1' 的帳簿, 但有 'Shop' 的帳簿:\n%2/Shop.tav\n以 '%1' 的名稱"
                                                "開啟這套帳簿嗎? 帳簿檔案會改名為 '%1.tav'. 選否則關閉系統, 不建立新帳簿.")
                                     .arg(folder, data);
        QCOMPARE(dialogs.texts(), QStringList{question});
        QCOMPARE(filesIn(data + QStringLiteral("/images")), (QStringList{"1.jpg", "15.jpg"}));
        if (!yes) {
            QCOMPARE(int(form->startState()), int(TMainForm::StartState::OtherBooksNotOpened));
            QVERIFY(!db.isOpen());
            // A mark copied along from the books still open elsewhere is no mark of these: it goes.
            QStringList left = filesBefore;
            QCOMPARE(left.removeAll(QStringLiteral("books-in-use.lock")), how == QLatin1String("open") ? 1 : 0);
            QCOMPARE(filesIn(data), left);
            QCOMPARE(readFileBytes(data + QStringLiteral("/Shop.tav")), fileBefore);
            QSignalSpy ends(form, &TMainForm::programEnds);
            QVERIFY(ends.wait(2000));
            QCOMPARE(dialogs.texts().size(), 1); // no closing question
            QVERIFY(screens->opened.isEmpty());  // nor a backup
            return;
        }
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        QCOMPARE(db.getFileName(), data + u'/' + folder + QStringLiteral(".tav"));
        QCOMPARE(filesIn(data), (QStringList{folder + QStringLiteral(".tav"), folder + QStringLiteral(".tav-wal"),
                                             QStringLiteral("books-in-use.lock")}));
        QCOMPARE(voucherCount(), 2);
        QCOMPARE(storedVoucher(1).header.remark, QStringLiteral("one"));
        QCOMPARE(form->companyName->text(), QStringLiteral("Shop"));
        // The next voucher saved keeps the pictures of the others.
        lumora::VoucherDraft draft;
        draft.nextNumber = true;
        draft.date = QDate(2024, 5, 4);
        draft.timeText = QStringLiteral("10:00");
        draft.rows = {lumora::VoucherRow{}, lumora::VoucherRow{"1210", "", "", "2.00", ""},
                      lumora::VoucherRow{"4100", "", "", "", "2.00"}};
        QVERIFY(lumora::VoucherSaver::save(draft).stored);
        db.commit();
        QCOMPARE(voucherCount(), 3);
        QCOMPARE(filesIn(data + QStringLiteral("/images")), (QStringList{"1.jpg", "15.jpg"}));
        QCOMPARE(readFileBytes(data + QStringLiteral("/images/1.jpg")), QByteArray("picture of one"));
        // The next start opens them unasked.
        db.close();
        delete form;
        form = nullptr;
        start(target);
        QCOMPARE(dialogs.texts().size(), 1);
        QCOMPARE(voucherCount(), 3);
    }

    // Books of several other names: which holds this company's work is not guessed; the start names
    // them and ends, creating nothing. Files that are no books, and the program's temporaries, are not
    // taken for books.
    void severalOtherBooksAreNamedNotOpened()
    {
        const QString dir = newCompany(QStringLiteral("Shop 2027"));
        const QString data = dir + QStringLiteral("/db");
        writeFile(data + QStringLiteral("/Shop.tav"), QStringLiteral("Shop"), 23, QString(), withLedger);
        writeFile(data + QStringLiteral("/Shop 2026.tav"), QStringLiteral("Shop"), 23, QString(), withLedger);
        for (const auto& [name, written] : {std::pair{"Shop.tav", QDateTime(QDate(2025, 12, 31), QTime(17, 2))},
                                            std::pair{"Shop 2026.tav", QDateTime(QDate(2026, 1, 2), QTime(9, 0))}}) {
            QFile f(data + u'/' + QLatin1String(name));
            QVERIFY(f.open(QIODevice::ReadOnly) && f.setFileTime(written, QFileDevice::FileModificationTime));
        }
        QVERIFY(writeFileBytes(data + QStringLiteral("/notes.tav"), "not books"));
        QVERIFY(writeFileBytes(data + QStringLiteral("/.lumora-restore-Shop.tav"), "SQLite format 3"));
        const QStringList before = filesIn(data);
        start(dir);
        QCOMPARE(dialogs.texts(),
                 QStringList{QStringLiteral("資料夾內沒有 'Shop 2027' 的帳簿, 但有多套其他帳簿:\n"
                                            "%1/Shop 2026.tav  (2026/01/02 09:00)\n%1/Shop.tav  (2025/12/31 17:02)\n"
                                            "請只留下要以 'Shop 2027' 的名稱開啟的一套, 再執行程式. 系統將關閉.")
                                 .arg(data)});
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::OtherBooksNotOpened));
        QVERIFY(!db.isOpen());
        QCOMPARE(filesIn(data), before);

        // With one of them left, that one is asked for; a file that is no books alone is not.
        cleanup();
        init();
        QVERIFY(QFile::remove(data + QStringLiteral("/Shop 2026.tav")));
        dialogs.answer(true);
        start(dir);
        QCOMPARE(dialogs.texts().size(), 1);
        QVERIFY(dialogs.texts().first().contains(QStringLiteral("但有 'Shop' 的帳簿")));
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        QCOMPARE(filesIn(data), (QStringList{".lumora-restore-Shop.tav", "Shop 2027.tav", "Shop 2027.tav-wal",
                                             "books-in-use.lock", "notes.tav"}));
    }

    // The books of another name held by another process are not taken: the start says so and ends.
    void otherBooksHeldElsewhereAreLeft()
    {
        const QString dir = newCompany(QStringLiteral("Shop copy"));
        const QString file = dir + QStringLiteral("/db/Shop.tav");
        writeFile(file, QStringLiteral("Shop"), 23, QString(), withLedger);
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), file});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));
        dialogs.answer(true);
        start(dir);
        QCOMPARE(dialogs.texts().size(), 2);
        QCOMPARE(dialogs.texts().last(), QStringLiteral("帳簿檔案不能改名為 'Shop copy.tav', 系統將關閉.\n"
                                                        "帳簿正被其他程式使用, 請稍後再試."));
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::OtherBooksNotOpened));
        QCOMPARE(filesIn(dir + QStringLiteral("/db")), (QStringList{"Shop.tav", "Shop.tav-wal"})); // the holder's
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
    }

    // While the program runs, the company file alone holds every saved voucher a moment after the save
    // (the log folded in when idle, never inside an open write): a copy of it opened elsewhere has it.
    void companyFileAloneHoldsTheSaveSoonAfter()
    {
        const QString dir = newCompany(QStringLiteral("Shop"));
        const QString file = dir + QStringLiteral("/db/Shop.tav");
        QTemporaryDir elsewhere;
        // The voucher numbers in a copy of the company file alone, read through SQLite ("" when it does not
        // open or has no voucher table).
        const auto copiedAlone = [&] {
            const QString copy = elsewhere.filePath(QStringLiteral("Shop.tav"));
            QFile::remove(copy);
            QStringList numbers;
            sqlite3* h = nullptr;
            sqlite3_stmt* ids = nullptr;
            if (QFile::copy(file, copy) && sqlite3_open(QFile::encodeName(copy).constData(), &h) == SQLITE_OK &&
                sqlite3_prepare_v2(h, "SELECT id FROM GeneralLedger ORDER BY id", -1, &ids, nullptr) == SQLITE_OK)
                while (sqlite3_step(ids) == SQLITE_ROW) numbers << QString::number(sqlite3_column_int(ids, 0));
            sqlite3_finalize(ids);
            sqlite3_close(h);
            return numbers.join(u',');
        };
        start(dir);
        QVERIFY(form->foldTimer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!db.logUnfolded(), 10000); // what the start wrote
        const QDateTime started = QFileInfo(file).lastModified();

        storeVoucher(1, tavixTDateTime(2024, 6, 14, 9, 0, 0), QStringLiteral("one"), {{1210, 1.0, QString()}, {4100, -1.0, QString()}});
        db.commit();
        QCOMPARE(copiedAlone(), QString()); // only in the log yet
        QTRY_COMPARE_WITH_TIMEOUT(copiedAlone(), QStringLiteral("1"), 10000);
        QVERIFY(QFileInfo(file).lastModified() >= started);

        // A write open when the moment comes: the fold waits for its end.
        storeVoucher(2, tavixTDateTime(2024, 6, 14, 10, 0, 0), QStringLiteral("two"), {{1210, 2.0, QString()}, {4100, -2.0, QString()}});
        db.commit();
        storeVoucher(3, tavixTDateTime(2024, 6, 14, 11, 0, 0), QStringLiteral("three"), {{1210, 3.0, QString()}, {4100, -3.0, QString()}});
        QTest::qWait(TMainForm::foldDelayMs + 1000);
        QVERIFY(db.logUnfolded());
        QCOMPARE(copiedAlone(), QStringLiteral("1"));
        db.rollback();
        QTRY_COMPARE_WITH_TIMEOUT(copiedAlone(), QStringLiteral("1,2"), 10000);

        // A fold that cannot write the file (it may not grow) is not shown and loses nothing: it is tried
        // again, and the next save's fold brings everything in.
        for (int n = 3; n <= 300; ++n)
            storeVoucher(n, tavixTDateTime(2024, 6, 15, 9, 0, 0), QString(200, u'r'), {{1210, 1.0, QString()}, {4100, -1.0, QString()}});
        db.commit();
        withFileSizeLimit(quint64(QFileInfo(file).size()), [&] { QTest::qWait(TMainForm::foldDelayMs + 1000); });
        QVERIFY(db.logUnfolded());
        QVERIFY(form->foldTimer->isActive());
        QCOMPARE(voucherCount(), 300);
        storeVoucher(301, tavixTDateTime(2024, 6, 15, 10, 0, 0), QStringLiteral("after"), {{1210, 1.0, QString()}, {4100, -1.0, QString()}});
        db.commit();
        QTRY_VERIFY_WITH_TIMEOUT(copiedAlone().endsWith(QStringLiteral(",299,300,301")), 10000);
        QVERIFY(dialogs.asked.isEmpty());
    }

    void refusedStartsEndThroughTheExitTimer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no data folder") << "nofolder"
                                        << "資料庫開啟錯誤.";
        QTest::newRow("not a database") << "garbage"
                                        << "資料庫開啟錯誤.";
        QTest::newRow("a database damaged inside") << "damaged"
                                                   << "資料庫開啟錯誤.";
        QTest::newRow("held by another process") << "held"
                                                 << "資料庫不能同時開啟.";
    }
    void refusedStartsEndThroughTheExitTimer()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString dir = newCompany(QStringLiteral("Refused"), kind != QLatin1String("nofolder"));
        const QString file = dir + QStringLiteral("/db/Refused.tav");
        QByteArray garbage;
        QProcess holder;
        if (kind == QLatin1String("garbage")) {
            garbage = QByteArray("This is no database at all.\n").repeated(50);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        } else if (kind == QLatin1String("damaged")) {
            // Whole books (no log beside them), their pages after the first written over: the file still
            // starts as a database, its tables do not read.
            writeFile(file, QStringLiteral("damaged"), 23, QString(), withLedger);
            QByteArray books = readFileBytes(file);
            QVERIFY(books.size() > 4096 && books.startsWith("SQLite format 3"));
            const int page = (quint8(books.at(16)) << 8) | quint8(books.at(17));
            for (qsizetype at = page; at < books.size(); ++at) books[at] = char(0x5a ^ (at & 0xff));
            QVERIFY(writeFileBytes(file, books));
            garbage = books;
        } else if (kind == QLatin1String("held")) {
            writeFile(file, QStringLiteral("held"), 23, QString(), withLedger);
            holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), file});
            QVERIFY(holder.waitForReadyRead(10000));
            QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));
        }

        const QStringList found = filesIn(dir + QStringLiteral("/db"));
        start(dir);
        QCOMPARE(dialogs.texts(), QStringList{message});
        QVERIFY(!db.isOpen());
        QVERIFY(form->exitTimer->isActive());
        QSignalSpy ends(form, &TMainForm::programEnds);
        QVERIFY(ends.wait(2000));
        QCOMPARE(dialogs.texts(), QStringList{message}); // no closing question
        QVERIFY(screens->opened.isEmpty());              // and no backup
        // A refused start leaves the folder as it found it: the book as it was, no log, no mark.
        if (!garbage.isEmpty()) QCOMPARE(readFileBytes(file), garbage);
        QCOMPARE(filesIn(dir + QStringLiteral("/db")), found);
        if (kind == QLatin1String("nofolder")) QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/db")));
        if (holder.state() != QProcess::NotRunning) {
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(10000));
        }
    }

    // A restore through the backup screen (F10, 執行修復) ends the program as a clean end does: the books
    // close, their log folded in, and their mark goes, so a start on another computer right after finds
    // the folder free and the restored books in it.
    void restoreEndsLeavingTheFolderFree()
    {
        const QString dir = newCompany(QStringLiteral("Shop"));
        const QString folder = dir + QStringLiteral("/db");
        RecordingProgramEnd ends;
        ScopedService<ProgramEnd> useEnd(&ends);
        start(dir);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        storeVoucher(1, tavixTDateTime(2024, 6, 14, 9, 0, 0), QStringLiteral("kept"), {{1210, 1.0, QString()}, {4100, -1.0, QString()}});
        db.commit();
        const QString archive = folder + QStringLiteral("/Shop0.tbf");
        TBackupFile written;
        QVERIFY(BackupPlan::writeDatabaseArchive(written, archive, nullptr));
        storeVoucher(2, tavixTDateTime(2024, 6, 15, 9, 0, 0), QStringLiteral("later"), {{1210, 2.0, QString()}, {4100, -2.0, QString()}});
        db.commit();
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/books-in-use.lock")));

        ScriptedFileChooser chooser;
        ScopedService<FileChooser> useChooser(&chooser);
        chooser.answers << archive;
        dialogs.answer(true); // replace the books with the archive's
        bool restored = false;
        screens->factory.registerScreen(QString::fromLatin1(lumora::screens::Backup), [&restored](QWidget* owner) {
            TBackupForm backup(owner);
            watchModal<QDialog>([&restored](QDialog* dialog) {
                auto* shown = qobject_cast<TBackupForm*>(dialog);
                if (!shown) return;
                QTest::mouseClick(shown->restore, Qt::LeftButton);
                restored = true;
                // Where the program ends, the screen goes with it: its close (the settings stored) never runs.
                shown->QDialog::done(QDialog::Rejected);
            });
            backup.exec();
        });
        form->backupAction->trigger();
        QVERIFY(restored);
        QCOMPARE(dialogs.texts().last(), QStringLiteral("修復完成. 請重新執行程式."));
        QCOMPARE(ends.codes, QList<int>{0});
        QVERIFY(!db.isOpen());
        QCOMPARE(filesIn(folder), (QStringList{QStringLiteral("Shop.tav"), QStringLiteral("Shop0.tbf")}));
        delete form;
        form = nullptr;

        QCOMPARE(startElsewhere(dir, QStringLiteral("far-pc")), QStringList{stateLine(TMainForm::StartState::Running)});
        QCOMPARE(storedRemarks(dir + QStringLiteral("/db/Shop.tav")), QStringList{QStringLiteral("1 kept")});
    }

    // Two computers on one shared folder whose file locks do not reach each other: the books open here
    // leave their mark (who, which process, since when, as text), and a start elsewhere, on this computer
    // or another, is refused naming the computer and the time; the books keep every save made here, and
    // a clean end removes the mark.
    void secondComputerIsRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("otherPath"); // the mark names the folder by another path, as a second mount does
        QTest::newRow("this computer, its own runtime folder") << QString() << false;
        QTest::newRow("this computer, the folder mounted twice") << QString() << true;
        QTest::newRow("another computer") << QStringLiteral("far-pc") << false;
    }
    void secondComputerIsRefused()
    {
        QFETCH(QString, host);
        QFETCH(bool, otherPath);
        const QString dir = newCompany(QStringLiteral("Shop"));
        const QString mark = dir + QStringLiteral("/db/books-in-use.lock");
        start(dir);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        storeVoucher(1, tavixTDateTime(2024, 6, 14, 9, 0, 0), QStringLiteral("a-one"), {{1210, 1.0, QString()}, {4100, -1.0, QString()}});
        db.commit();
        const QByteArray held = readFileBytes(mark);
        const QString pid = QString::number(QCoreApplication::applicationPid());
        for (const QString& line : {QStringLiteral("host=") + lumora::BooksMark::hostName(), QStringLiteral("pid=") + pid,
                                    QStringLiteral("user=") + lumora::BooksMark::userName(),
                                    QStringLiteral("since=2024-06-15T09:00:00")})
            QVERIFY2(QString::fromUtf8(held).split(u'\n').contains(line), qPrintable(line));
        if (otherPath) {
            // The same folder reached by another path; a copy of it would not be.
            const QString mount = QFileInfo(dir).path() + QStringLiteral("/mount");
            QVERIFY(QFile::link(dir, mount));
            QByteArray named = held;
            named.replace("folder=" + QFile::encodeName(QFileInfo(dir + QStringLiteral("/db")).canonicalFilePath()),
                          "folder=" + QFile::encodeName(mount + QStringLiteral("/db")));
            QVERIFY(named != held);
            QVERIFY(writeFileBytes(mark, named));
        }

        // Another computer is told when a start will ask whether this one stopped: five minutes after the
        // mark's last touch, the next whole minute.
        const QString refusal = QStringLiteral("dialog 資料庫不能同時開啟.\\n電腦 '%1' 自 2024/06/15 09:00 起開啟著這套帳簿 (使用者 %2).")
                                    .arg(lumora::BooksMark::hostName(), lumora::BooksMark::userName()) +
                                (host.isEmpty() ? QString() : QStringLiteral("\\n若那部電腦已停止使用這套帳簿卻沒有正常關閉, 請在 09:05 之後再開啟系統, "
                                                                             "屆時會詢問是否改在本電腦開啟."));
        const QByteArray before = readFileBytes(mark);
        QCOMPARE(startElsewhere(dir, host), (QStringList{refusal, stateLine(TMainForm::StartState::SecondUser)}));
        QCOMPARE(readFileBytes(mark), before);
        if (otherPath) QVERIFY(writeFileBytes(mark, held)); // as this process wrote it: still its own

        storeVoucher(2, tavixTDateTime(2024, 6, 14, 10, 0, 0), QStringLiteral("a-two"), {{1210, 2.0, QString()}, {4100, -2.0, QString()}});
        db.commit();
        dialogs.answer(true); // "關閉系統?"
        form->close();
        QVERIFY(!db.isOpen());
        QVERIFY(!QFileInfo::exists(mark));
        QVERIFY(db.open(QStringLiteral("Shop"), dir + QStringLiteral("/db/Shop.tav")));
        QCOMPARE(voucherCount(), 2);
        QCOMPARE(storedVoucher(2).header.remark, QStringLiteral("a-two"));
    }

    // A mark left by a run killed (kill -9) never locks the books for good: this computer's, its process
    // gone, is taken over unasked; another computer's still touched refuses; another computer's left
    // untouched is named with its time and opened only when the user says that computer no longer has
    // the books open (Enter: No).
    void leftMarkIsTakenOverOrAskedFor_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("untouched"); // seconds since the mark was last touched
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("unreaped"); // the killed run not yet reaped by its parent when the start looks
        QTest::newRow("this computer") << QString() << 0 << false << true << false;
        QTest::newRow("this computer, not yet reaped") << QString() << 0 << false << true << true;
        QTest::newRow("this computer, long ago") << QString() << 3600 << false << true << false;
        QTest::newRow("another computer, still touched") << QStringLiteral("far-pc") << 90 << true << false << false;
        QTest::newRow("another computer, left: no") << QStringLiteral("far-pc") << 3600 << false << false << false;
        QTest::newRow("another computer, left: yes") << QStringLiteral("far-pc") << 3600 << true << true << false;
    }
    // A process of this program killed and not reaped yet (a zombie): its files are closed, but its
    // process id and start stand in /proc until its parent reaps it. The mark is rewritten to name it.
    static pid_t markUnreaped(const QString& mark)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            ::pause();
            ::_exit(0);
        }
        ::kill(child, SIGKILL);
        // The 3rd field of its stat line turns "Z" once it is dead and waits for its parent.
        QByteArray stat;
        for (int i = 0; i < 500 && !stat.contains(") Z "); ++i) {
            QTest::qWait(10);
            stat = readFileBytes(QStringLiteral("/proc/%1/stat").arg(child));
        }
        lumora::BooksHolder holder = lumora::BooksHolder::parse(readFileBytes(mark));
        holder.pid = child;
        holder.processStart = stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(19).toLongLong();
        if (!stat.contains(") Z ") || holder.processStart == 0 || !writeFileBytes(mark, holder.text())) return -child;
        return child;
    }
    void leftMarkIsTakenOverOrAskedFor()
    {
        QFETCH(QString, host);
        QFETCH(int, untouched);
        QFETCH(bool, yes);
        QFETCH(bool, opens);
        QFETCH(bool, unreaped);
        const QString dir = newCompany(QStringLiteral("Shop"));
        const QString mark = dir + QStringLiteral("/db/books-in-use.lock");
        QCOMPARE(startElsewhere(dir, host, true), QStringList{});
        const pid_t zombie = unreaped ? markUnreaped(mark) : 0;
        const auto reap = qScopeGuard([zombie] {
            if (zombie != 0) ::waitpid(qAbs(zombie), nullptr, 0);
        });
        QVERIFY(zombie >= 0);
        const QByteArray left = readFileBytes(mark);
        const lumora::BooksHolder holder = lumora::BooksHolder::parse(left);
        QCOMPARE(holder.host, host.isEmpty() ? lumora::BooksMark::hostName() : host);
        QVERIFY(holder.pid > 0 && holder.pid != QCoreApplication::applicationPid());
        {
            QFile f(mark);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-untouched), QFileDevice::FileModificationTime));
        }

        const bool asked = !host.isEmpty() && untouched > lumora::BooksMark::staleSeconds;
        dialogs.answer(yes);
        start(dir);
        const QString since = QStringLiteral("電腦 'far-pc' 自 2024/06/15 09:00 起開啟");
        if (asked) {
            QCOMPARE(dialogs.asked.size(), 1);
            QCOMPARE(int(dialogs.asked.first().kind), int(ScriptedDialogs::Kind::YesNo));
            QVERIFY(!dialogs.asked.first().flag); // No has the focus: Enter does not open
            QCOMPARE(dialogs.texts().first(),
                     QStringLiteral("%1了這套帳簿 (使用者 %2), 但那部電腦已有一段時間沒有回應, 可能沒有正常關閉.\n"
                                    "請先確認那部電腦已不再開啟這套帳簿. 那部電腦已關閉這套帳簿了嗎? "
                                    "選是則在本電腦開啟, 選否則關閉系統.")
                         .arg(since, lumora::BooksMark::userName()));
        } else if (!opens) {
            QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("資料庫不能同時開啟.\n%1著這套帳簿 (使用者 %2).\n"
                                                                 "若那部電腦已停止使用這套帳簿卻沒有正常關閉, 請在 09:04 之後再開啟系統, "
                                                                 "屆時會詢問是否改在本電腦開啟.")
                                                      .arg(since, lumora::BooksMark::userName())});
        } else {
            QVERIFY(dialogs.asked.isEmpty());
        }
        if (!opens) {
            QCOMPARE(int(form->startState()), int(TMainForm::StartState::SecondUser));
            QVERIFY(!db.isOpen());
            QCOMPARE(readFileBytes(mark), left);
            return;
        }
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        const lumora::BooksHolder now = lumora::BooksHolder::parse(readFileBytes(mark));
        QCOMPARE(now.host, lumora::BooksMark::hostName());
        QCOMPARE(now.pid, QCoreApplication::applicationPid());
        QCOMPARE(form->companyName->text(), QStringLiteral("Shop"));
    }

    // Two computers on a folder that keeps no locks: A saves and sleeps (stopped); B finds A's mark
    // untouched, the user says A stopped, B takes the books over and saves. A wakes: its save is refused
    // naming B and since when, the typed voucher stays on the form, and A ends, folding nothing and
    // leaving B's mark; B saves again. Every voucher saved is in the file, none of A's after the wake.
    void takenOverHolderWritesNoMore()
    {
        const QString dir = newCompany(QStringLiteral("Shop"));
        const QString mark = dir + QStringLiteral("/db/books-in-use.lock");
        Served a, b;
        QCOMPARE(a.start(dir, QStringLiteral("pc-a"), 0, false), QStringList{stateLine(TMainForm::StartState::Running)});
        QCOMPARE(a.command("open"), QStringList{});
        QCOMPARE(a.command("save"), QStringList{QStringLiteral("form")}); // saved: the form starts the next
        QVERIFY(signalled(a.process, SIGSTOP));
        {
            QFile f(mark);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }

        const QStringList started = b.start(dir, QStringLiteral("pc-b"), 10, true);
        QCOMPARE(started.size(), 2);
        QVERIFY2(started.first().startsWith(QStringLiteral("dialog 電腦 'pc-a' 自 2024/06/15 09:00 起開啟了這套帳簿")),
                 qPrintable(started.first()));
        QCOMPARE(started.last(), stateLine(TMainForm::StartState::Running));
        QCOMPARE(b.command("open"), QStringList{});
        QCOMPARE(b.command("save"), QStringList{QStringLiteral("form")});
        const QByteArray bMark = readFileBytes(mark);
        QCOMPARE(lumora::BooksHolder::parse(bMark).host, QStringLiteral("pc-b"));

        QVERIFY(signalled(a.process, SIGCONT));
        const QString taken = QStringLiteral("dialog 電腦 'pc-b' 自 2024/06/15 09:10 起接手了這套帳簿 (使用者 %1), 本電腦不能再寫入帳簿.")
                                  .arg(lumora::BooksMark::userName());
        QCOMPARE(a.command("save"),
                 (QStringList{QStringLiteral("form pc-a 2 1210"), // the typed voucher stays
                              taken + QStringLiteral("\\n這次的更改沒有儲存. 請記下畫面上尚未儲存的資料, 然後關閉系統.")}));
        // Back at the main window, the program says so and ends.
        QCOMPARE(a.command("close"), (QStringList{QStringLiteral("dialog 傳票尚未儲存, 儲存嗎?"), taken + QStringLiteral("\\n系統將關閉.")}));
        QVERIFY(a.ended());
        QCOMPARE(readFileBytes(mark), bMark);

        QCOMPARE(b.command("save"), QStringList{QStringLiteral("form")});
        QCOMPARE(b.command("close"), QStringList{});
        QCOMPARE(b.command("end"), QStringList{QStringLiteral("dialog 關閉系統?")});
        QVERIFY(b.ended());
        QVERIFY(!QFileInfo::exists(mark));
        QCOMPARE(storedRemarks(dir + QStringLiteral("/db/Shop.tav")),
                 (QStringList{QStringLiteral("1 pc-a 1"), QStringLiteral("2 pc-b 1"), QStringLiteral("3 pc-b 2")}));
    }

    // A mark still being written (a start on a file system without links creates it, then writes it) is
    // read again before its holder is called unknown: the refusal names the computer that won.
    void markBeingWrittenIsReadAgain()
    {
        const QString dir = newCompany(QStringLiteral("Shop"));
        const QString mark = dir + QStringLiteral("/db/books-in-use.lock");
        QVERIFY(writeFileBytes(mark, QByteArray()));
        const QByteArray whole = farMark().text();
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            QFile f(mark);
            if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write(whole);
        });
        start(dir);
        writer.join();
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("資料庫不能同時開啟.\n電腦 'far-pc' 自 2024/06/15 08:58 起開啟著這套帳簿 (使用者 clerk).\n"
                                                             "若那部電腦已停止使用這套帳簿卻沒有正常關閉, 請在 09:05 之後再開啟系統, "
                                                             "屆時會詢問是否改在本電腦開啟.")});
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::SecondUser));
        QCOMPARE(readFileBytes(mark), whole);
    }

    // A mark whose name is listed but whose file does not open (a share's listing lagging behind the other
    // computer's clean end; here a link to nothing) holds nothing: the books open unasked, this start's
    // mark in its place.
    void markListedButGoneHoldsNothing()
    {
        const QString dir = newCompany(QStringLiteral("Shop"));
        const QString mark = dir + QStringLiteral("/db/books-in-use.lock");
        QVERIFY(QFile::link(dir + QStringLiteral("/db/removed-mark"), mark));
        start(dir);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        QCOMPARE(dialogs.texts(), QStringList{});
        QVERIFY(!QFileInfo(mark).isSymLink());
        QCOMPARE(lumora::BooksHolder::parse(readFileBytes(mark)).pid, QCoreApplication::applicationPid());
    }

    // A company folder that cannot be written (db/ without write permission, which holds for root too; a
    // read-only mount, where this machine allows mount namespaces), in a run of its own: books that no one
    // holds open read-only, and each save is refused in words with the typed voucher kept; a mark held
    // elsewhere refuses naming its holder; where the books cannot open, the message says why.
    void readOnlyFolderOpensOrSaysWhy_data()
    {
        QTest::addColumn<bool>("mount");
        QTest::addColumn<QString>("kind");
        for (const bool mount : {false, true})
            for (const char* kind : {"books", "held elsewhere", "left elsewhere", "mark listed, gone", "no books", "books with their log"})
                QTest::addRow("%s, %s", mount ? "read-only mount" : "folder without write permission", kind)
                    << mount << QString::fromLatin1(kind);
    }
    void readOnlyFolderOpensOrSaysWhy()
    {
        QFETCH(bool, mount);
        QFETCH(QString, kind);
        const QString dir = newCompany(QStringLiteral("Shop"));
        const QString folder = dir + QStringLiteral("/db"), file = folder + QStringLiteral("/Shop.tav");
        QStringList mountAndRun;
        if (mount) {
            // The company folder mounted read-only over itself, seen only by the run started under it.
            mountAndRun = {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                           QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("d=$1; shift; mount --bind \"$d\" \"$d\" && mount -o remount,bind,ro \"$d\" && exec \"$@\""),
                           QStringLiteral("sh"), dir};
            QProcess probe;
            probe.start(QStringLiteral("unshare"), QStringList(mountAndRun) << QStringLiteral("sh") << QStringLiteral("-c")
                                                                             << QStringLiteral("! touch \"$0/probe\" 2>/dev/null") << dir);
            if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
                QSKIP("this machine does not allow a read-only mount in a mount namespace (unshare -m)");
        }
        if (kind == QLatin1String("books with their log")) {
            // Copied with their log while open elsewhere.
            const QString source = newCompany(QStringLiteral("Src"));
            start(source);
            storeVoucher(1, tavixTDateTime(2024, 6, 14, 9, 0, 0), QStringLiteral("one"), {{1210, 1.0, QString()}, {4100, -1.0, QString()}});
            db.commit();
            const QString from = source + QStringLiteral("/db/Src.tav");
            QVERIFY(QFile::copy(from, file) && QFile::copy(from + QStringLiteral("-wal"), file + QStringLiteral("-wal")));
            delete form;
            form = nullptr;
        } else if (kind != QLatin1String("no books")) {
            start(dir);
            storeVoucher(1, tavixTDateTime(2024, 6, 14, 9, 0, 0), QStringLiteral("one"), {{1210, 1.0, QString()}, {4100, -1.0, QString()}});
            db.commit();
            delete form;
            form = nullptr;
        }
        if (kind.endsWith(QLatin1String("elsewhere"))) {
            const QString mark = folder + QStringLiteral("/books-in-use.lock");
            QVERIFY(writeFileBytes(mark, farMark().text()));
            QFile f(mark);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const int untouched = kind.startsWith(QLatin1String("left")) ? 3600 : 0;
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-untouched), QFileDevice::FileModificationTime));
        }
        if (kind == QLatin1String("mark listed, gone"))
            QVERIFY(QFile::link(folder + QStringLiteral("/removed-mark"), folder + QStringLiteral("/books-in-use.lock")));
        const QStringList files = filesIn(folder);
        const QByteArray before = readFileBytes(file);
        const auto writable = qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        if (!mount)
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner |
                                                      QFile::ExeGroup | QFile::ExeOther));

        const QString why = mount ? QStringLiteral("磁碟唯讀") : QStringLiteral("資料夾唯讀");
        Served run;
        const QStringList started = run.start(dir, QString(), 0, false, mount ? QStringLiteral("unshare") : QString(), mountAndRun);
        if (kind == QLatin1String("books") || kind == QLatin1String("left elsewhere") || kind == QLatin1String("mark listed, gone")) {
            // Said as the books open, not first at the first save.
            QCOMPARE(started, (QStringList{QStringLiteral("dialog 帳簿以唯讀方式開啟: %1. 可以查看及列印, 但不能儲存任何更改.").arg(why),
                                           stateLine(TMainForm::StartState::Running)}));
            QCOMPARE(run.command("open"), QStringList{});
            const QStringList saved = run.command("save");
            QCOMPARE(saved.size(), 2);
            QCOMPARE(saved.first(), QStringLiteral("form %1 1 1210").arg(lumora::BooksMark::hostName()));
            QVERIFY2(saved.last().startsWith(QStringLiteral("dialog 帳簿無法寫入: ") + why), qPrintable(saved.last()));
            QCOMPARE(run.command("close"), QStringList{QStringLiteral("dialog 傳票尚未儲存, 儲存嗎?")});
            QCOMPARE(run.command("end"), QStringList{QStringLiteral("dialog 關閉系統?")});
        } else if (kind == QLatin1String("held elsewhere")) {
            QCOMPARE(started, (QStringList{QStringLiteral("dialog 資料庫不能同時開啟.\\n電腦 'far-pc' 自 2024/06/15 08:58 起開啟著這套帳簿 (使用者 clerk)."),
                                           stateLine(TMainForm::StartState::SecondUser)}));
        } else {
            const QString cause = kind == QLatin1String("no books")
                                      ? QStringLiteral("資料夾內沒有帳簿, 也無法建立新帳簿: ") + why
                                      : QStringLiteral("帳簿尚有記錄檔 '%1-wal' 未併入, 必須能寫入資料夾才能開啟: %2").arg(file, why);
            QCOMPARE(started, (QStringList{QStringLiteral("dialog 資料庫開啟錯誤.\\n") + cause, stateLine(TMainForm::StartState::OpenFailed)}));
        }
        QVERIFY(run.ended());
        QCOMPARE(filesIn(folder), files);
        QCOMPARE(readFileBytes(file), before);
    }

    // Books of an older version in the company folder itself, with their log (a run killed right after a
    // save, the files then copied up out of db/), move into db/ whole: every saved voucher reads back
    // and no log stays behind. A file that is no books is never taken for them.
    void olderBooksMoveWithTheirLog_data()
    {
        QTest::addColumn<QString>("name"); // the books' file in the company folder; empty: none
        QTest::newRow("the company's name") << "Shop.tav";
        QTest::newRow("the old program's name") << "Lumora.tav";
        QTest::newRow("another name, after a text file") << "old.tav";
        QTest::newRow("only a text file") << "";
    }
    void olderBooksMoveWithTheirLog()
    {
        QFETCH(QString, name);
        const QString dir = newCompany(QStringLiteral("Shop"));
        QVERIFY(writeFileBytes(dir + QStringLiteral("/a.tav"), "not books"));
        if (!name.isEmpty()) {
            const QString source = newCompany(QStringLiteral("Src"));
            start(source);
            for (int n = 1; n <= 3; ++n) {
                storeVoucher(n, tavixTDateTime(2024, 6, 14, 9 + n, 0, 0), QStringLiteral("saved %1").arg(n),
                             {{1210, double(n), QString()}, {4100, -double(n), QString()}});
                db.commit();
            }
            const QString file = source + QStringLiteral("/db/Src.tav");
            QVERIFY(QFileInfo(file + QStringLiteral("-wal")).size() > 0);
            QVERIFY(QFile::copy(file, dir + u'/' + name));
            QVERIFY(QFile::copy(file + QStringLiteral("-wal"), dir + u'/' + name + QStringLiteral("-wal")));
            db.close();
            delete form;
            form = nullptr;
        }
        start(dir);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        QVERIFY(dialogs.asked.isEmpty());
        QCOMPARE(db.getFileName(), dir + QStringLiteral("/db/Shop.tav"));
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("a.tav")});
        QCOMPARE(readFileBytes(dir + QStringLiteral("/a.tav")), QByteArray("not books"));
        if (name.isEmpty()) {
            QCOMPARE(voucherCount(), 0);
            QCOMPARE(form->companyName->text(), QStringLiteral("Shop"));
            return;
        }
        QCOMPARE(voucherCount(), 3);
        for (int n = 1; n <= 3; ++n) QCOMPARE(storedVoucher(n).header.remark, QStringLiteral("saved %1").arg(n));
        QCOMPARE(form->companyName->text(), QStringLiteral("Src"));
    }

    void loginAsksUntilRightOrLeft_data()
    {
        QTest::addColumn<QStringList>("typed"); // "" for leaving
        QTest::addColumn<bool>("runs");
        QTest::addColumn<int>("wrongs");
        QTest::newRow("right") << QStringList{QStringLiteral("Secret")} << true << 0;
        QTest::newRow("wrong case, then right")
            << QStringList{QStringLiteral("secret"), QStringLiteral("Secret")} << true << 1;
        QTest::newRow("left") << QStringList{QString()} << false << 0;
        QTest::newRow("wrong, then left") << QStringList{QStringLiteral("x"), QString()} << false << 1;
    }
    void loginAsksUntilRightOrLeft()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, runs);
        QFETCH(int, wrongs);
        for (const bool oldClearText : {true, false}) {
            if (!oldClearText) init();
            const QString dir = newCompany(QStringLiteral("Login"));
            const QString stored =
                oldClearText ? QStringLiteral("Secret") : PasswordHash::make(QStringLiteral("Secret"));
            writeFile(dir + QStringLiteral("/db/Login.tav"), QStringLiteral("Login"), 23, stored, withLedger);

            auto answers = std::make_shared<QStringList>(typed);
            std::function<void(TLoginForm*)> answer = [answers, &answer](TLoginForm* login) {
                const QString text = answers->takeFirst();
                if (!answers->isEmpty()) whenModal<TLoginForm>(answer);
                if (text.isEmpty()) {
                    QTest::keyClick(login, Qt::Key_Escape);
                    return;
                }
                login->password->clear();
                QTest::keyClicks(login->password, text);
                QTest::keyClick(login->password, Qt::Key_Return);
            };
            whenModal<TLoginForm>(answer);
            start(dir);

            QVERIFY(answers->isEmpty());
            QCOMPARE(dialogs.texts().count(QStringLiteral("密碼錯誤")), wrongs);
            QCOMPARE(form->startState() == TMainForm::StartState::Running, runs);
            if (runs) {
                // Stored hashed from now on, and never in clear.
                db.rollback();
                dbCursor<Config> c;
                c.select();
                QVERIFY(PasswordHash::isHashed(c->password));
                QVERIFY(!c->password.contains(QStringLiteral("Secret")));
                QVERIFY(PasswordHash::verify(QStringLiteral("Secret"), c->password));
                QVERIFY(!PasswordHash::verify(QStringLiteral("secret"), c->password));
            } else {
                QCOMPARE(int(form->startState()), int(TMainForm::StartState::LoginCancelled));
                QSignalSpy ends(form, &TMainForm::programEnds);
                QVERIFY(ends.wait(2000));
                // The database stayed open: the backup on exit runs, no question is asked.
                QCOMPARE(screens->opened, QStringList{QStringLiteral("TBackupForm::BackupOnExit")});
                QVERIFY(!dialogs.texts().contains(QStringLiteral("關閉系統?")));
            }
            if (oldClearText) cleanup();
        }
    }

    void failedUpgradeKeepsTheFileAndEnds()
    {
        const QString dir = newCompany(QStringLiteral("Upgrade"));
        const QString file = dir + QStringLiteral("/db/Upgrade.tav");
        writeFile(file, QStringLiteral("Upgrade"), 8, QString(), [] {
            withLedger();
            GeneralLedger g;
            g.transDate = tavixTDateTime(2024, 1, 2, 10, 30, 0);
            insert(g);
        });
        lumora::DataUpgrade::setAfterStepHook([](int step) {
            if (step == 15) throw dbException(dbFileError, QStringLiteral("disk full"));
        });
        start(dir);
        lumora::DataUpgrade::setAfterStepHook(nullptr);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::StartFailed));
        QCOMPARE(dialogs.texts().size(), 1);
        // In the program's words alone: the store's own message stays off the screen.
        QCOMPARE(dialogs.texts().first(), QStringLiteral("資料庫更新失敗, 所有更改已取消, 系統將關閉."));
        QVERIFY(!db.isOpen());
        QSignalSpy ends(form, &TMainForm::programEnds);
        QVERIFY(ends.wait(2000));

        QVERIFY(db.open(QStringLiteral("Upgrade"), file));
        dbCursor<Config> c;
        c.select();
        QCOMPARE(int(c->version), 8);
        dbCursor<GeneralLedger> g;
        g.select();
        QCOMPARE(g->transDate.hour(), 10); // step 13 is undone
        dbCursor<AccValue> v;
        v.select();
        QCOMPARE(int(v->dec_len), 1);
    }

    void missingSettingsNeverDoubleTheChart()
    {
        // A settings row without its ledger settings: they come back, the chart stays.
        QString dir = newCompany(QStringLiteral("NoLedger"));
        writeFile(dir + QStringLiteral("/db/NoLedger.tav"), QStringLiteral("NoLedger"), 8, QString(), [] {
            ChartOfAccounts chart;
            QVERIFY(chart.importBuiltin().ok());
        });
        start(dir);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        dbCursor<AccValue> v;
        QCOMPARE(v.select(), 1);
        QCOMPARE(int(v->listCount), 1000);
        dbCursor<AccCat> acc;
        QCOMPARE(acc.select(), 52);
        QCOMPARE(decimalPlaces, 2);
        cleanup();
        init();

        // No settings row, but a chart: the chart is kept, only missing top accounts are added.
        dir = newCompany(QStringLiteral("OwnChart"));
        QVERIFY(db.open(QStringLiteral("x"), dir + QStringLiteral("/db/OwnChart.tav")));
        {
            ChartOfAccounts chart;
            chart.InsertSubtree(ChartText::load(QStringLiteral("1000 資產\n\t1100 現金\n\t1200 銀行\n")).roots.front());
        }
        db.commit();
        db.close();
        start(dir);
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        QCOMPARE(acc.select(), 3 + (52 - 12));
        QCOMPARE(acc.select("accCode=1000"), 1);
        QCOMPARE(acc.select("accCode=1100"), 1);
        QCOMPARE(acc.select("accCode=1110"), 0);
        dbCursor<Config> c;
        QCOMPARE(c.select(), 1);
        QCOMPARE(int(c->version), 23);
    }

    void editionAndCompanyNameShape_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("partyShown");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("inventoryShown");
        const QString name30(30, QChar(u'公'));
        QTest::newRow("edition 2, 30 characters") << 2 << name30 << "會計系統 (支票版)" << true << -1 << false;
        QTest::newRow("edition 0, 31 characters")
            << 0 << name30 + QChar(u'司') << "會計系統 (總帳版)" << false << 20 << false;
        QTest::newRow("edition 1") << 1 << QStringLiteral("Shop") << "會計系統 (應收付版)" << true << -1 << false;
        QTest::newRow("edition 3") << 3 << QStringLiteral("Shop") << "會計系統 (進銷存版)" << true << -1 << true;
    }
    void editionAndCompanyNameShape()
    {
        QFETCH(int, edition);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, partyShown);
        QFETCH(int, pointSize);
        QFETCH(bool, inventoryShown);
        const QString dir = newCompany(QStringLiteral("Look"));
        writeFile(dir + QStringLiteral("/db/Look.tav"), name, 23, QString(), withLedger);
        start(dir, edition);
        QCOMPARE(form->companyName->text(), name);
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->sTitleBar1->text(), caption);
        if (pointSize > 0)
            QCOMPARE(form->companyName->font().pointSize(), pointSize);
        else
            QCOMPARE(form->companyName->font().pixelSize(), 37);
        QCOMPARE(!form->hotkeyPanel->isHidden(), partyShown);
        QCOMPARE(form->receiableMenu->menuAction()->isVisible(), partyShown);
        QCOMPARE(form->payableMenu->menuAction()->isVisible(), partyShown);
        QCOMPARE(form->inventoryMenu->menuAction()->isVisible(), inventoryShown);
        if (partyShown) // edition 0 hides the whole hot-key panel instead
            for (QLabel* label : {form->productLabel, form->poLabel, form->soLabel, form->qLabel})
                QCOMPARE(!label->isHidden(), inventoryShown);
        // Only the inventory edition offers the purchase and sales report.
        QCOMPARE(form->saleReport->isVisible(), edition == 3);
    }
};

// "--hold <file>": a second process that keeps a database open until its
// standard input closes.
static int holdDatabase(const char* file)
{
    if (!db.open(QStringLiteral("holder"), QString::fromLocal8Bit(file))) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {}
    db.close();
    return 0;
}

// "--leave <folder>": a process killed (kill -9) while it holds a temporary of each kind in the
// folder, a snapshot with its journal beside it.
static int leaveTemporaries(const QString& folder)
{
    ProgramTemporary snapshot, restore, backup;
    if (!snapshot.create(folder, ProgramTemporary::Snapshot, QStringLiteral("Shop.tav"), nullptr) ||
        !restore.create(folder, ProgramTemporary::Restore, QStringLiteral("Shop0.tbf"), nullptr) ||
        !backup.create(folder, ProgramTemporary::Backup, QStringLiteral("Shop0.tbf"), nullptr))
        return 1;
    QFile journal(snapshot.path() + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::WriteOnly) || journal.write("journal") != 7) return 1;
    journal.close();
    std::raise(SIGKILL);
    return 2;
}

// Opens the company of the folder in a process that kills itself (kill -9) at the named step of a
// picture's move: "written", "recorded", "finishing", "renamed<n>" or "finished" (empty: none).
static bool openStoppingAt(const QString& dir, const QByteArray& step)
{
    static QByteArray chosen;
    chosen = step;
    VoucherPosting::setPictureStepObserver([](VoucherPosting::PictureStep at, int count) {
        using Step = VoucherPosting::PictureStep;
        const QByteArray name = at == Step::Written     ? QByteArray("written")
                                : at == Step::Recorded  ? QByteArray("recorded")
                                : at == Step::Finishing ? QByteArray("finishing")
                                : at == Step::Renamed   ? "renamed" + QByteArray::number(count)
                                                        : QByteArray("finished");
        if (name == chosen) std::raise(SIGKILL);
    });
    setDataFolder(dir + QStringLiteral("/db"));
    return db.open(QStringLiteral("Shop"), dir + QStringLiteral("/db/Shop.tav"));
}

// "--change <company folder> <step> <blue | none>": voucher 15 opened in the voucher form, its remark
// typed over with "changed" and its picture replaced by a blue one or taken away, saved (F4); the
// process kills itself (kill -9) at the named step of its picture.
static int changeAndStop(const QString& dir, const QByteArray& step, const QByteArray& picture)
{
    ScriptedDialogs dialogs;
    ScopedService<DialogService> useDialogs(&dialogs);
    if (!openStoppingAt(dir, step)) return 1;
    {
        TGeneralLedgerForm voucher;
        voucher.FillAccountTabs();
        dbCursor<GeneralLedger> fifteen;
        dbQuery q;
        q = "id=", int4(15);
        if (fifteen.select(q) != 1) return 2;
        voucher.loadVoucher(fifteen.currentId());
        voucher.show();
        if (!QTest::qWaitForWindowActive(&voucher) || !voucher.Image->hasPicture()) return 3;
        voucher.remark->setFocus();
        voucher.remark->selectAll();
        QTest::keyClicks(voucher.remark, QStringLiteral("changed"));
        if (picture == "blue") {
            QImage blue(8, 8, QImage::Format_RGB32);
            blue.fill(Qt::blue);
            voucher.Image->setPicture(blue);
        } else {
            voucher.Image->clearPicture();
        }
        voucher.saveAction->trigger();
        if (!dialogs.asked.isEmpty()) return 4;
    }
    db.close();
    return 0;
}

// "--move <company folder> <step>": the account enquiry of 1210 moves voucher 15 (its first row) down
// with F4 as a person does, and the process kills itself (kill -9) at the named step of the move.
static int moveAndStop(const QString& dir, const QByteArray& step)
{
    ScriptedDialogs dialogs;
    ScopedService<DialogService> useDialogs(&dialogs);
    if (!openStoppingAt(dir, step)) return 1;
    {
        TCheckLedgerForm enquiry;
        enquiry.selectedAccCode = 1210;
        enquiry.fromDate->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        enquiry.toDate->setDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)));
        enquiry.sortBy->setCurrentIndex(1);
        enquiry.queryButtonClick();
        enquiry.show();
        if (!QTest::qWaitForWindowActive(&enquiry)) return 2;
        enquiry.grid->setFocus();
        if (enquiry.grid->selectedRow() != 1 || enquiry.grid->cell(2, 1) != QStringLiteral("fifteen")) return 3;
        QTest::keyClick(enquiry.grid, Qt::Key_F4);
        if (!dialogs.asked.isEmpty() || enquiry.grid->cell(2, 2) != QStringLiteral("fifteen")) return 4;
    }
    db.close();
    return 0;
}

// "--start <company folder> <ends | killed>": the main window's start in this process at the tests'
// time, its dialogs answered No; prints each dialog's text ("dialog <text>", line breaks as "\n") and
// "state <start state>", or with "killed" kills itself (kill -9) once the start runs.
static int startCompany(const QString& dir, bool killed)
{
    ScriptedDialogs dialogs;
    ScopedService<DialogService> useDialogs(&dialogs);
    FixedClock clock{kNow};
    ScopedService<Clock> useClock(&clock);
    RecordingFactory screens;
    screens.registerAll();
    TMainFormOptions options;
    options.workingDir = dir;
    options.factory = &screens.factory;
    options.startWhenShown = false;
    TMainForm form(nullptr, options);
    form.FormShow();
    if (killed && form.startState() == TMainForm::StartState::Running) std::raise(SIGKILL);
    for (QString text : dialogs.texts()) std::printf("dialog %s\n", qPrintable(text.replace(u'\n', QStringLiteral("\\n"))));
    std::printf("state %d\n", int(form.startState()));
    std::fflush(stdout);
    return 0;
}

// "--serve <company folder> <minutes> <yes | no>": the main window's start in this process at the tests'
// time and the minutes after it, the question whether a computer gone quiet stopped answered as told
// (the others no, "關閉系統?" yes); then, one line of the standard input each: "open" opens F3's voucher
// form; "save" types a voucher into it with keys (remark "<computer> <n>", 1210 debit and 4100 credit of
// n) and saves it with F4, printing what the form holds after the save ("form <remark> <line 1's code>");
// "close" leaves the form with Esc (said done when the main window has it back); "end" closes the window.
// Prints each dialog's text ("dialog <text>", line breaks as "\n"), the start's state, and "done" after
// the start and each command; ends when the window does.
static int serveCompany(const QString& dir, int minutes, bool takeOver)
{
    ScriptedDialogs dialogs;
    dialogs.responder = [takeOver](const ScriptedDialogs::Question& q) {
        ScriptedDialogs::Answer a;
        a.ok = q.text == QStringLiteral("關閉系統?") || (takeOver && q.text.contains(QStringLiteral("沒有回應")));
        return a;
    };
    ScopedService<DialogService> useDialogs(&dialogs);
    FixedClock clock{kNow.addSecs(60 * minutes)};
    ScopedService<Clock> useClock(&clock);
    lumora::ScreenFactory screens;
    screens.registerScreen(QString::fromLatin1(lumora::screens::NewVoucher),
                           [](QWidget* owner) { TGeneralLedgerForm::openNewVouchers(owner); });
    TMainFormOptions options;
    options.workingDir = dir;
    options.factory = &screens;
    options.startWhenShown = false;
    TMainForm form(nullptr, options);
    qsizetype said = 0;
    const auto print = [](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };
    const auto report = [&](const QString& last) {
        for (; said < dialogs.asked.size(); ++said)
            print(QStringLiteral("dialog ") + QString(dialogs.asked.at(said).text).replace(u'\n', QStringLiteral("\\n")));
        if (!last.isEmpty()) print(last);
        print(QStringLiteral("done"));
    };
    form.FormShow();
    report(QStringLiteral("state %1").arg(int(form.startState())));
    if (form.startState() != TMainForm::StartState::Running) return 0;
    form.show();
    QObject::connect(&form, &TMainForm::programEnds, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    int saves = 0;
    const auto voucherForm = [] { return qobject_cast<TGeneralLedgerForm*>(QApplication::activeModalWidget()); };
    const auto typeVoucher = [&] {
        TGeneralLedgerForm* voucher = voucherForm();
        if (!voucher) return print(QStringLiteral("no form"));
        QApplication::setActiveWindow(voucher);
        if (!QTest::qWaitForWindowActive(voucher)) return print(QStringLiteral("not active"));
        const QString amount = QString::number(++saves);
        voucher->remark->setFocus();
        QTest::keyClicks(voucher->remark, lumora::BooksMark::hostName() + u' ' + amount);
        voucher->grid->setFocus();
        voucher->grid->setCurrentCell(1, 0);
        for (const QString& keys : {QStringLiteral("1210"), QString(), amount, QStringLiteral("4100"), QString(), QString(), QString()}) {
            QTest::keyClicks(QApplication::focusWidget(), keys);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        print(QStringLiteral("form %1 %2").arg(voucher->remark->text(), voucher->grid->cell(0, 1)).trimmed());
    };
    QByteArray input;
    QSocketNotifier commands(0, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        if (got <= 0) {
            commands.setEnabled(false);
            return;
        }
        input.append(buffer, got);
        for (qsizetype end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
            const QByteArray line = input.left(end);
            input.remove(0, end + 1);
            if (line == "open") {
                // Said done once the form is open; said again once it closed ("close"), with what followed.
                QTimer::singleShot(0, [&] { report(voucherForm() ? QString() : QStringLiteral("no form")); });
                form.addGLAction->trigger();
                report(QString());
            } else if (line == "save") {
                typeVoucher();
                report(QString());
            } else if (line == "close") {
                if (TGeneralLedgerForm* voucher = voucherForm()) QTest::keyClick(voucher->focusWidget(), Qt::Key_Escape);
            } else if (line == "end") {
                form.close();
                report(QString());
            }
        }
    });
    return QCoreApplication::exec();
}

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--leave") {
        QCoreApplication app(argc, argv);
        return leaveTemporaries(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && QByteArray(argv[1]) == "--hold") {
        QCoreApplication app(argc, argv);
        return holdDatabase(argv[2]);
    }
    QApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--serve")
        return serveCompany(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), QByteArray(argv[4]) == "yes");
    if (argc == 4 && QByteArray(argv[1]) == "--start")
        return startCompany(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]) == "killed");
    if (argc == 4 && QByteArray(argv[1]) == "--move") return moveAndStop(QString::fromLocal8Bit(argv[2]), argv[3]);
    if (argc == 5 && QByteArray(argv[1]) == "--change")
        return changeAndStop(QString::fromLocal8Bit(argv[2]), argv[3], argv[4]);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Startup.moc"
