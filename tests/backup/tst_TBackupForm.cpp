// The backup screen on a real company: the automatic backups' rotation and locations, a location
// whose write fails, the settings checks on closing, the manual backup and the validated restore
// (a damaged or foreign archive leaves the open books byte-identical; a good one ends the program,
// and the next start sees the archive's vouchers).

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdio>

#include <csignal>

#include <sys/stat.h>

#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "TbfReader.h"
#include "TestFiles.h"
#include "backup/BackupFile.h"
#include "platform/ProgramTemporary.h"
#include "backup/BackupPlan.h"
#include "backup/DatabaseRestore.h"
#include "backup/TBackupForm.h"
#include "ledger/vouchers/VoucherPosting.h"

Q_DECLARE_METATYPE(BackupSettings)

namespace {

BackupRecord storedRecord()
{
    dbCursor<BackupRecord> c;
    return c.select() > 0 ? *c.get() : BackupRecord{};
}

void setRecord(const std::function<void(BackupRecord&)>& change)
{
    dbCursor<BackupRecord> c(dbCursorForUpdate);
    if (c.select() <= 0) {
        TBackupForm form; // inserts the row
        c.select();
    }
    change(*c.get());
    c.update();
    db.commit();
}

QStringList archivesIn(const QString& folder)
{
    QStringList out;
    for (const QString& f : filesIn(folder))
        if (f.endsWith(QLatin1String(".tbf"))) out << f;
    return out;
}

// The number of vouchers of an archive's database.
int vouchersIn(const QString& archive)
{
    QTemporaryDir out;
    TBackupFile r;
    if (!r.Restore(archive, out.path())) return -1;
    const QStringList files = filesIn(out.path());
    if (files.size() != 1) return -2;
    tavixDatabase other;
    if (!other.open(QStringLiteral("x"), out.filePath(files[0]))) return -3;
    dbStatement st(other, QStringLiteral("SELECT count(*) FROM GeneralLedger"));
    const int n = st.next() ? int(st.integer(0)) : -4;
    other.close();
    return n;
}

// Runs this test program as a child with `variable` set to `value`; `wrap` goes before it (a command
// and its arguments that end by starting the program).
QProcess* startChild(const char* variable, const QString& value, const QStringList& wrap = {})
{
    auto* child = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(variable), value);
    child->setProcessEnvironment(env);
    QStringList command = wrap;
    command << QCoreApplication::applicationFilePath();
    child->start(command.takeFirst(), command);
    return child;
}

// A voucher with a picture of one colour, through the posting road: the picture reaches
// images/<number>.jpg with the commit.
void storePictured(int number, Qt::GlobalColor colour)
{
    lumora::VoucherPosting p;
    p.number = number;
    p.when = tavixTDateTime(2024, 3, 9, 10, 0, 0);
    p.lines = {{accountByCode(1210), QString(), 100}, {accountByCode(4100), QString(), -100}};
    p.picture = QImage(40, 30, QImage::Format_RGB32);
    p.picture.fill(colour);
    QVERIFY(p.post().stored);
    db.commit();
    QVERIFY(QFile::exists(lumora::VoucherPosting::picturePath(number)));
}

// The files of a folder (the pictures folder's files by name, with their bytes).
QMap<QString, QByteArray> contentsOf(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        out.insert(name, readFileBytes(folder + QLatin1Char('/') + name));
    return out;
}

// The files of a folder whose names start with `prefix`.
QStringList named(const QString& folder, const char* prefix)
{
    QStringList out;
    for (const QString& f : filesIn(folder))
        if (f.startsWith(QLatin1String(prefix))) out << f;
    return out;
}

} // namespace

class tst_TBackupForm : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> f;
    QTemporaryDir places;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<CompanyFixture>(
            CompanyFixture::Options{.now = QDateTime(QDate(2024, 3, 10), QTime(9, 0)), .scriptedDialogs = true});
        QDir(places.path()).removeRecursively();
        QDir().mkpath(places.path());
    }
    void cleanup() { f.reset(); }

    // First use: the row is made with today, three slots, no daily backup; the spinner shows the 3.
    void firstUse()
    {
        TBackupForm form;
        const BackupRecord r = storedRecord();
        QCOMPARE(r.lastBackupDate.asDateTime(), QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
        QCOMPARE(int(r.totalBackup), 3);
        QVERIFY(!r.everyday);
        QCOMPARE(form.totalBackup->value(), 3);
        setRecord([](BackupRecord& b) { b.everyday = true; });
        TBackupForm().CheckDailyBackup();
        QCOMPARE(archivesIn(f->dataFolder()), QStringList());
    }

    // The daily check by the stored date and slot; the day marked, the slot advanced once.
    void daily_data()
    {
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<int>("next");
        QTest::newRow("yesterday") << QDate(2024, 3, 9) << 0 << 3 << "Shop0.tbf" << 1;
        QTest::newRow("a future date") << QDate(2024, 5, 1) << 1 << 3 << "Shop1.tbf" << 2;
        QTest::newRow("slot 2 of 3") << QDate(2024, 3, 9) << 2 << 3 << "Shop2.tbf" << 0;
        QTest::newRow("a slot beyond the count") << QDate(2024, 3, 9) << 9 << 3 << "Shop0.tbf" << 1;
        QTest::newRow("a count of 0") << QDate(2024, 3, 9) << 2 << 0 << "Shop2.tbf" << 0;
        QTest::newRow("today") << QDate(2024, 3, 10) << 1 << 3 << "" << 1;
    }
    void daily()
    {
        QFETCH(QDate, stored);
        QFETCH(int, slot);
        QFETCH(int, keep);
        QFETCH(QString, archive);
        QFETCH(int, next);
        setRecord([&](BackupRecord& b) {
            b.everyday = true;
            b.lastBackupDate = tavixTDateTime(stored);
            b.lastBackupDate.setTime("23:58");
            b.lastBackup = int1(slot);
            b.totalBackup = int1(keep);
        });
        TBackupForm().CheckDailyBackup();
        TBackupForm().CheckDailyBackup(); // the same day again: nothing
        QCOMPARE(archivesIn(f->dataFolder()), archive.isEmpty() ? QStringList() : QStringList{archive});
        const BackupRecord r = storedRecord();
        QCOMPARE(int(r.lastBackup), next);
        QCOMPARE(r.lastBackupDate.asDateTime(),
                 QDateTime(archive.isEmpty() ? stored : QDate(2024, 3, 10), QTime(23, 58)));
        if (!archive.isEmpty()) QCOMPARE(vouchersIn(f->dataFolder() + QLatin1Char('/') + archive), 0);
        QVERIFY(f->dialogs.asked.isEmpty());
    }

    // Daily then exit take consecutive slots; both locations get each copy, the data folder none;
    // a vanished location leaves its copy to the data folder.
    void locationsAndExit()
    {
        const QString one = places.filePath(QStringLiteral("one")), two = places.filePath(QStringLiteral("two"));
        QDir().mkpath(one);
        QDir().mkpath(two);
        setRecord([&](BackupRecord& b) {
            b.everyday = true;
            b.everytime = true;
            b.lastBackupDate = tavixTDateTime(QDate(2024, 3, 9));
            b.lastBackup = 4;
            b.totalBackup = 7;
            b.backupPath = b.backupPath2 = true;
            b.path = QStringLiteral(" ") + one + QStringLiteral(" ");
            b.path2 = two;
        });
        storeVoucher(1, tavixTDateTime(2024, 3, 9, 0, 0, 0), QString(), {{1210, 5, QString()}});
        db.commit();
        TBackupForm().CheckDailyBackup();
        TBackupForm().BackupOnExit();
        for (const QString& folder : {one, two})
            QCOMPARE(archivesIn(folder), (QStringList{QStringLiteral("Shop4.tbf"), QStringLiteral("Shop5T.tbf")}));
        QCOMPARE(archivesIn(f->dataFolder()), QStringList());
        QCOMPARE(vouchersIn(two + QStringLiteral("/Shop5T.tbf")), 1);
        QCOMPARE(int(storedRecord().lastBackup), 6);
        QVERIFY(storedRecord().isEveryTime);

        QDir(one).removeRecursively();
        QDir(two).removeRecursively();
        TBackupForm().BackupOnExit();
        QCOMPARE(archivesIn(f->dataFolder()), QStringList{QStringLiteral("Shop6T.tbf")});
        QCOMPARE(int(storedRecord().lastBackup), 0);
    }

    // A location whose write fails keeps its older archive, says "FAIL" naming the archive once, and the data
    // folder gets the copy; when no copy is written anywhere the day stays due and the slot stays.
    void failingLocation()
    {
        const QString one = places.filePath(QStringLiteral("one"));
        QDir().mkpath(one);
        const QByteArray old = "the archive of an earlier day";
        writeFileBytes(one + QStringLiteral("/Shop1.tbf"), old);
        setRecord([&](BackupRecord& b) {
            b.everyday = true;
            b.lastBackupDate = tavixTDateTime(QDate(2024, 3, 9));
            b.lastBackup = 1;
            b.backupPath = true;
            b.path = one;
        });
        for (const bool everywhere : {false, true}) {
            TBackupForm form;
            // Another program removes the archive being written in the failing folders.
            const auto shown = form.BackupFile1.OnProgress;
            form.BackupFile1.OnProgress = [&](TBackupFile* s, const QString& n, TPercentage p, bool& c) {
                QStringList folders{one};
                if (everywhere) folders << f->dataFolder();
                for (const QString& folder : folders)
                    for (const QString& file : filesIn(folder))
                        if (file.startsWith(QLatin1String(".lumora-backup-Shop1.tbf.")))
                            QFile::remove(folder + QLatin1Char('/') + file);
                shown(s, n, p, c);
            };
            f->dialogs.asked.clear();
            form.CheckDailyBackup();
            QCOMPARE(readFileBytes(one + QStringLiteral("/Shop1.tbf")), old);
            QCOMPARE(filesIn(one), QStringList{QStringLiteral("Shop1.tbf")});
            QVERIFY(!f->dialogs.asked.isEmpty());
            const QString said = f->dialogs.asked[0].text;
            QVERIFY2(said.startsWith(QStringLiteral("備份失敗.\n無法寫入備份檔 ")), qPrintable(said));
            QCOMPARE(said.count(one + QStringLiteral("/Shop1.tbf")), 1);
            if (!everywhere) {
                QCOMPARE(f->dialogs.asked.size(), 1);
                QCOMPARE(archivesIn(f->dataFolder()), QStringList{QStringLiteral("Shop1.tbf")});
                QCOMPARE(int(storedRecord().lastBackup), 2);
                // Due again for the second half.
                QFile::remove(f->dataFolder() + QStringLiteral("/Shop1.tbf"));
                setRecord([](BackupRecord& b) {
                    b.lastBackupDate = tavixTDateTime(QDate(2024, 3, 9));
                    b.lastBackup = 1;
                });
            } else {
                QCOMPARE(f->dialogs.asked.size(), 2);
                QCOMPARE(archivesIn(f->dataFolder()), QStringList());
                QCOMPARE(int(storedRecord().lastBackup), 1);
                QVERIFY(BackupPlan::dailyDue(storedRecord(), QDate(2024, 3, 10)));
            }
        }
    }

    // The closing checks, first failure first; the screen stays open with the message.
    void closingChecks_data()
    {
        QTest::addColumn<BackupSettings>("s");
        QTest::addColumn<QString>("key");
        const QString here = QDir::tempPath();
        QTest::newRow("location one missing")
            << BackupSettings{true, "/nowhere", true, "/nowhere2", 300, "300", true, false} << "FOLDER";
        QTest::newRow("location two missing")
            << BackupSettings{true, here, true, "/nowhere2", 300, "300", true, false} << "FOLDER";
        QTest::newRow("the same folder") << BackupSettings{true, here, true, here + "/", 300, "300", true, false}
                                         << "PATH2";
        QTest::newRow("keep 128") << BackupSettings{false, "", false, "", 128, "300", true, false} << "KEEP128";
        QTest::newRow("hour 128") << BackupSettings{false, "", false, "", 7, "128", true, false} << "HOUR128";
        QTest::newRow("every hour without exit")
            << BackupSettings{false, "", false, "", 7, "0", true, false} << "EVERY_HOUR";
        QTest::newRow("hour 0") << BackupSettings{false, "", false, "", 7, "0", true, true} << "HOUR_RANGE";
        QTest::newRow("fine") << BackupSettings{true, here, false, "/nowhere", 127, "24", true, true} << "";
    }
    void closingChecks()
    {
        QFETCH(BackupSettings, s);
        QFETCH(QString, key);
        QCOMPARE(BackupSettingsCheck::check(s).key, key);
    }

    // On the screen: Esc with "每隔" and no "每次離開" is refused with its message, the screen stays;
    // a missing folder names it and takes the focus; fixed, the settings are stored.
    void closingTheScreen()
    {
        TBackupForm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.everyhour->setChecked(true);
        form.backupPath->setChecked(true);
        form.path->setText(QStringLiteral("/nowhere"));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        QCOMPARE(f->dialogs.asked.last().text, QStringLiteral("/nowhere資料夾不存在."));
        form.path->setText(places.path());
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        QCOMPARE(f->dialogs.asked.last().text, QStringLiteral("如選擇每小時, 必須選擇每次離開"));
        form.everytime->setChecked(true);
        form.backupTime->setTime(QTime(21, 30));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        const BackupRecord r = storedRecord();
        QVERIFY(r.everyhour && r.everytime && r.backupPath);
        QCOMPARE(r.path, places.path());
        QCOMPARE(r.lastBackupDate.asHourMinuteText(), QStringLiteral("21:30"));
    }

    // The manual backup: the chosen file replaced only when agreed, the archive holding the books.
    void manualBackup()
    {
        storeVoucher(1, tavixTDateTime(2024, 3, 9, 0, 0, 0), QString(), {{1210, 5, QString()}});
        db.commit();
        ScriptedFileChooser chooser;
        ScopedService<FileChooser> use(&chooser);
        const QString target = places.filePath(QStringLiteral("hand"));
        writeFileBytes(target + QStringLiteral(".tbf"), "old");
        TBackupForm form;
        chooser.answers << target;
        f->dialogs.answer(false); // do not replace
        form.backupClick();
        QCOMPARE(readFileBytes(target + QStringLiteral(".tbf")), QByteArray("old"));
        chooser.answers << target + QStringLiteral(".tbf");
        f->dialogs.answer(true);
        form.backupClick();
        QCOMPARE(f->dialogs.asked.first().text, target + QStringLiteral(".tbf已存在, 取代它嗎?"));
        QCOMPARE(f->dialogs.asked.last().text, QStringLiteral("備份完成."));
        QCOMPARE(vouchersIn(target + QStringLiteral(".tbf")), 1);
        QCOMPARE(chooser.asked.first().dir, f->dataFolder() + QStringLiteral("/Shop.tbf"));
        QCOMPARE(filesIn(places.path()), QStringList{QStringLiteral("hand.tbf")});
        QVERIFY(!form.ProgressBar1->isVisible());
    }

    // The next-volume prompt asks for the volume by number with its own buttons.
    void nextVolumePrompt()
    {
        TBackupForm form;
        f->dialogs.answer(false);
        bool cont = true;
        form.BackupFile1NeedDisk(2, cont);
        QVERIFY(!cont);
        QCOMPARE(f->dialogs.asked.last().text, QStringLiteral("請輸入磁碟片#2"));
    }

    // Archives that are not our books: refused with the reason; the open database byte-identical.
    void refusedRestores_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not SQLite") << "text"
                                    << "不是資料庫";
        QTest::newRow("SQLite without our tables") << "foreign"
                                                   << "不是本系統的資料庫";
        QTest::newRow("a newer data version") << "newer"
                                              << "比本系統新";
        QTest::newRow("two files") << "two"
                                   << "多於一個檔案";
        QTest::newRow("a cut archive") << "cut"
                                       << "\n備份檔已損壞: 檔案不完整"; // right after the screen's words
        QTest::newRow("cancelled") << "cancel"
                                   << "已取消";
    }
    void refusedRestores()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        const QString work = places.filePath(QStringLiteral("work"));
        QDir().mkpath(work);
        const QString content = work + QStringLiteral("/Shop.tav");
        if (what == QLatin1String("text") || what == QLatin1String("two")) {
            writeFileBytes(content, QByteArray(5000, 'x'));
        } else {
            QFile::remove(content);
            if (what == QLatin1String("foreign")) {
                // An SQLite file of another program.
                QProcess p;
                p.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"),
                         QStringLiteral("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute('create table "
                                        "t(a)'); c.commit()"),
                         content});
                QVERIFY(p.waitForFinished() && p.exitCode() == 0);
            } else {
                // Our own books, as the program writes them (through a company database of its own).
                db.commit();
                QVERIFY(db.snapshotTo(content));
                if (what == QLatin1String("newer")) {
                    QProcess p;
                    p.start(
                        QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"),
                         QStringLiteral("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute('delete from "
                                        "Config'); c.execute('insert into Config(version) values(24)'); c.commit()"),
                         content});
                    QVERIFY(p.waitForFinished() && p.exitCode() == 0);
                }
            }
        }
        const QString archive = places.filePath(QStringLiteral("in.tbf"));
        TBackupFile w;
        QStringList list{content};
        if (what == QLatin1String("two")) list << file(work, "b.tav");
        QVERIFY(w.Backup(list, archive));
        if (what == QLatin1String("cut")) {
            QByteArray b = readFileBytes(archive);
            writeFileBytes(archive, b.left(b.size() - 3));
        }

        db.commit();
        const QByteArray before = readFileBytes(f->path());
        ScriptedFileChooser chooser;
        ScopedService<FileChooser> use(&chooser);
        RecordingProgramEnd ends;
        ScopedService<ProgramEnd> useEnd(&ends);
        chooser.answers << archive;
        f->dialogs.answer(true); // replace
        TBackupForm form;
        form.show();
        if (what == QLatin1String("cancel"))
            QTimer::singleShot(0, form.cancelButton, [&] { QTest::mouseClick(form.cancelButton, Qt::LeftButton); });
        form.restoreClick();
        QCOMPARE(ends.codes, QList<int>());
        const QString shown = f->dialogs.asked.last().text;
        QVERIFY2(shown.startsWith(QStringLiteral("修復失敗. 帳簿保持不變, 可以繼續使用.\n")) && shown.contains(reason),
                 qPrintable(shown));
        QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(shown));
        QVERIFY(db.isOpen());
        QCOMPARE(readFileBytes(f->path()), before);
        QCOMPARE(storedRecord().totalBackup, int1(3)); // the books still answer
        for (const QString& name : filesIn(f->dataFolder()))
            QVERIFY2(name.startsWith(QLatin1String("Shop.tav")), qPrintable(name));
    }

    // An archive of another database name is restored beside the books, which stay as they are.
    void restoreOtherName()
    {
        const QString work = places.filePath(QStringLiteral("other"));
        QDir().mkpath(work);
        db.commit();
        QVERIFY(db.snapshotTo(work + QStringLiteral("/Other.tav")));
        TBackupFile w;
        QVERIFY(w.Backup({work + QStringLiteral("/Other.tav")}, places.filePath(QStringLiteral("other.tbf"))));
        const QByteArray before = readFileBytes(f->path());
        ScriptedFileChooser chooser;
        ScopedService<FileChooser> use(&chooser);
        RecordingProgramEnd ends;
        ScopedService<ProgramEnd> useEnd(&ends);
        chooser.answers << places.filePath(QStringLiteral("other.tbf"));
        f->dialogs.answer(true);
        TBackupForm form;
        form.restoreClick();
        // The pictures stay with the books they belong to.
        QCOMPARE(f->dialogs.asked.last().text,
                 QStringLiteral("修復完成. 請重新執行程式.\n備份檔沒有憑證圖片, 現有的圖片保持不變."));
        QCOMPARE(ends.codes, QList<int>{0});
        QCOMPARE(readFileBytes(f->path()), before);
        QVERIFY(QFile::exists(f->dataFolder() + QStringLiteral("/Other.tav")));
        QVERIFY(db.isOpen());
    }

    // A real process: an archive made before a voucher was added is restored, the program ends with
    // 0, and the books opened again hold the archive's vouchers, with no journal beside the file.
    void restoreEndsTheProgram()
    {
        storeVoucher(1, tavixTDateTime(2024, 3, 9, 0, 0, 0), QString(), {{1210, 5, QString()}});
        db.commit();
        const QString archive = places.filePath(QStringLiteral("before.tbf"));
        TBackupFile w;
        QVERIFY(BackupPlan::writeDatabaseArchive(w, archive, nullptr));
        storeVoucher(2, tavixTDateTime(2024, 3, 9, 0, 0, 0), QString(), {{1210, 7, QString()}});
        db.commit();
        QCOMPARE(voucherCount(), 2);
        const QString path = f->path();
        f->close();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMORA_RESTORE_CHILD"), path + QLatin1Char('|') + archive);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), QStringLiteral("restored"));
        for (const char* s : {"-journal", "-wal", "-shm"}) QVERIFY(!QFile::exists(path + QLatin1String(s)));
        QVERIFY(f->reopen());
        QCOMPARE(voucherCount(), 1);
    }

    // A backup and a restore killed half-way (kill -9) leave their temporaries; the next backup to the
    // folder removes the archive's, the start-up's cleanup of the data folder the snapshot and the
    // restore's. Files of the user with names like them stay.
    void killedRunsLeaveNothingForever()
    {
        for (int i = 0; i < 30; ++i)
            storeVoucher(i + 1, tavixTDateTime(2024, 3, 9, 0, 0, 0), QString(), {{1210, 5, QString()}});
        db.commit();
        const QString good = places.filePath(QStringLiteral("good.tbf"));
        TBackupFile w;
        QVERIFY(BackupPlan::writeDatabaseArchive(w, good, nullptr));
        const QString path = f->path(), data = f->dataFolder(), folder = places.path();
        f->close();
        for (const QString& mode : {QStringLiteral("backup"), QStringLiteral("restore")}) {
            const QString archive =
                mode == QLatin1String("backup") ? places.filePath(QStringLiteral("kill.tbf")) : good;
            std::unique_ptr<QProcess> child(startChild("LUMORA_KILLED_CHILD", mode + '|' + path + '|' + archive));
            QVERIFY(child->waitForFinished(60000));
            QCOMPARE(child->exitStatus(), QProcess::CrashExit);
        }
        QCOMPARE(named(data, ".lumora-snapshot-Shop.tav.").size(), 1);
        QCOMPARE(named(data, ".lumora-restore-").size(), 1); // the restore's file, read into in place
        QCOMPARE(named(folder, ".lumora-backup-kill.tbf.").size(), 1);
        QVERIFY(!QFile::exists(places.filePath(QStringLiteral("kill.tbf"))));
        const QStringList users{QStringLiteral(".snapshot-a1B2c3.txt"),
                                QStringLiteral("restore-a1B2c3"),
                                QStringLiteral(".kill.tbf.a1B2c3"),
                                QStringLiteral(".lumora-backup-kill.tbf"),
                                QStringLiteral(".lumora-snapshot-Shop.tav.a1B2c3.txt"),
                                QStringLiteral("lumora-restore-Shop.tav.a1B2c3")};
        for (const QString& u : users) {
            writeFileBytes(data + QLatin1Char('/') + u, "mine");
            writeFileBytes(folder + QLatin1Char('/') + u, "mine");
        }
        // What the program's earlier versions left, named as QTemporaryFile names: beside the archive
        // now written and in the data folder.
        for (const char* earlier : {".next.tbf.Qx7Lm2", ".next.002.Qx7Lm2"})
            writeFileBytes(folder + QLatin1Char('/') + QLatin1String(earlier), "earlier");
        for (const char* earlier : {".snapshot-Qx7Lm2", ".restore-9aZbYc", ".restore-9aZbYc-journal"})
            writeFileBytes(data + QLatin1Char('/') + QLatin1String(earlier), "earlier");
        QVERIFY(f->reopen());

        ScriptedFileChooser chooser;
        ScopedService<FileChooser> use(&chooser);
        chooser.answers << places.filePath(QStringLiteral("next.tbf"));
        TBackupForm form;
        form.backupClick();
        QCOMPARE(f->dialogs.asked.last().text, QStringLiteral("備份完成."));
        QStringList expected = users;
        expected << QStringLiteral("good.tbf") << QStringLiteral("next.tbf");
        expected.sort();
        QStringList all = filesIn(folder);
        all.sort();
        QCOMPARE(all, expected);
        QCOMPARE(vouchersIn(places.filePath(QStringLiteral("next.tbf"))), 30);

        QCOMPARE(removeLeftoverTemporaries(data), 2);
        QCOMPARE(removeEarlierVersionTemporaries(data), 3);
        expected = users;
        expected << QStringLiteral("Shop.tav");
        expected.sort();
        QStringList left = filesIn(data);
        left.removeAll(QStringLiteral("Shop.tav-wal"));
        left.sort();
        QCOMPARE(left, expected);
        for (const QString& u : users) QCOMPARE(readFileBytes(folder + QLatin1Char('/') + u), QByteArray("mine"));
    }

    // A backup running now keeps its temporary while another backup to the same folder cleans up:
    // both archives are written whole.
    void aBackupRunningNowKeepsItsTemporary()
    {
        storeVoucher(1, tavixTDateTime(2024, 3, 9, 0, 0, 0), QString(), {{1210, 5, QString()}});
        db.commit();
        ScriptedFileChooser chooser;
        ScopedService<FileChooser> use(&chooser);
        chooser.answers << places.filePath(QStringLiteral("first.tbf"));
        TBackupForm form;
        const auto shown = form.BackupFile1.OnProgress;
        bool other = false;
        form.BackupFile1.OnProgress = [&](TBackupFile* s, const QString& n, TPercentage p, bool& c) {
            if (!other && !n.isEmpty()) {
                other = true;
                QCOMPARE(named(places.path(), ".lumora-backup-first.tbf.").size(), 1);
                TBackupFile second;
                QVERIFY(
                    BackupPlan::writeDatabaseArchive(second, places.filePath(QStringLiteral("second.tbf")), nullptr));
                QCOMPARE(named(places.path(), ".lumora-backup-first.tbf.").size(), 1);
            }
            shown(s, n, p, c);
        };
        form.backupClick();
        QVERIFY(other);
        QCOMPARE(f->dialogs.asked.last().text, QStringLiteral("備份完成."));
        QCOMPARE(filesIn(places.path()), (QStringList{QStringLiteral("first.tbf"), QStringLiteral("second.tbf")}));
        QCOMPARE(vouchersIn(places.filePath(QStringLiteral("first.tbf"))), 1);
        QCOMPARE(vouchersIn(places.filePath(QStringLiteral("second.tbf"))), 1);
    }

    // A backup to a full or read-only disk (a tiny tmpfs of a child process) names the cause in the
    // user's words and leaves nothing there: the manual backup (whose volume size is the free space)
    // and the daily one (which fills the disk while writing; the data folder then gets the copy).
    void fullDiskSaysWhy_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("manual, full") << "manual"
                                      << "size=4k"
                                      << QStringList{"備份失敗.", "無法寫入備份檔 %1/full.tbf: 磁碟或資料夾已滿"};
        QTest::newRow("manual, read-only")
            << "manual"
            << "size=4k,ro" << QStringList{"備份失敗.", "無法在資料夾 %1 建立備份檔: 磁碟唯讀"};
        QTest::newRow("daily, full while writing")
            << "daily"
            << "size=8k" << QStringList{"備份失敗.", "無法寫入備份檔 %1/Shop0.tbf: 磁碟或資料夾已滿"};
    }
    void fullDiskSaysWhy()
    {
        QFETCH(QString, mode);
        QFETCH(QString, options);
        QFETCH(QStringList, said);
        setRecord([](BackupRecord&) {});
        for (int i = 0; i < 30; ++i)
            storeVoucher(i + 1, tavixTDateTime(2024, 3, 9, 0, 0, 0), QString(), {{1210, 5, QString()}});
        db.commit();
        const QString path = f->path(), disk = places.filePath(QStringLiteral("disk"));
        QDir().mkpath(disk);
        f->close();
        std::unique_ptr<QProcess> child(startChild(
            "LUMORA_FULL_CHILD", mode + '|' + path + '|' + disk,
            {QStringLiteral("unshare"), QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("mount -t tmpfs -o %1 tmpfs \"$0\" || exit 77; exec \"$1\"").arg(options), disk}));
        QVERIFY(child->waitForFinished(60000));
        if (child->exitCode() == 77 || child->error() == QProcess::FailedToStart) QSKIP("no tmpfs can be mounted here");
        QCOMPARE(child->exitCode(), 0);
        const QStringList lines = QString::fromUtf8(child->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QString(said[0]).replace(QStringLiteral("%1"), disk));
        QVERIFY2(lines[1].startsWith(QString(said[1]).replace(QStringLiteral("%1"), disk)), qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("left:")); // nothing of the archive stays on the disk
        QVERIFY(f->reopen());
        if (mode == QLatin1String("daily")) QCOMPARE(vouchersIn(f->dataFolder() + QStringLiteral("/Shop0.tbf")), 30);
    }

    // The daily backup after pictures were attached holds them beside the books (read back by the
    // independent reader); restored into a fresh company on another computer, the books come back with
    // every picture.
    void dailyBackupHoldsThePictures()
    {
        storePictured(5, Qt::red);
        storePictured(12, Qt::blue);
        const QString images = f->dataFolder() + QStringLiteral("/images");
        const QMap<QString, QByteArray> pictures = contentsOf(images);
        QCOMPARE(pictures.keys(), (QStringList{QStringLiteral("12.jpg"), QStringLiteral("5.jpg")}));
        setRecord([](BackupRecord& b) {
            b.everyday = true;
            b.lastBackupDate = tavixTDateTime(QDate(2024, 3, 9));
        });
        TBackupForm().CheckDailyBackup();
        const QString archive = places.filePath(QStringLiteral("Shop0.tbf"));
        QVERIFY(QFile::copy(f->dataFolder() + QStringLiteral("/Shop0.tbf"), archive));
        const QJsonObject read = pythonRead(archive);
        QCOMPARE(read.value("title").toString(), QStringLiteral("Backup Tavix images"));
        const QJsonArray entries = read.value("entries").toArray();
        QStringList names;
        for (const QJsonValue& e : entries) names << e.toObject().value("name").toString();
        QCOMPARE(names, (QStringList{f->path(), QStringLiteral("images/5.jpg"), QStringLiteral("images/12.jpg")}));
        QCOMPARE(entries[1].toObject().value("sha256").toString(), sha256(pictures.value(QStringLiteral("5.jpg"))));
        QCOMPARE(entries[2].toObject().value("sha256").toString(), sha256(pictures.value(QStringLiteral("12.jpg"))));

        // A new computer: a fresh company of the same name, without pictures.
        f.reset();
        f = std::make_unique<CompanyFixture>(
            CompanyFixture::Options{.now = QDateTime(QDate(2024, 3, 10), QTime(9, 0)), .scriptedDialogs = true});
        const QString fresh = f->dataFolder() + QStringLiteral("/images");
        QVERIFY(!QFileInfo::exists(fresh));
        bool ended = false;
        QCOMPARE(restoreThroughScreen(archive, &ended), QStringLiteral("修復完成. 請重新執行程式."));
        QVERIFY(ended);
        QCOMPARE(contentsOf(fresh), pictures);
        QVERIFY(f->reopen());
        QCOMPARE(voucherCount(), 2);
    }

    // A restore over books whose pictures changed since the backup: a refused one (a cut archive, an
    // unreadable one) leaves books and pictures as they are; a good one brings back the archive's
    // pictures and no other, all with the books: a voucher number the restored books hold shows no
    // picture the archive lacks. A user's own file in the folder stays. An archive of the books alone,
    // as written until now, restores the books and leaves the pictures.
    void restoreBringsThePicturesBackWithTheBooks()
    {
        const QString images = f->dataFolder() + QStringLiteral("/images");
        const QString archive = places.filePath(QStringLiteral("with.tbf"));
        const QMap<QString, QByteArray> atBackup = archivedThenChanged(archive);
        QCOMPARE(atBackup.keys(), (QStringList{QStringLiteral("12.jpg"), QStringLiteral("5.jpg")}));
        // The books alone, as archives were written until now.
        const QString old = places.filePath(QStringLiteral("old.tbf"));
        {
            TBackupFile plain;
            plain.BackupTitle = QStringLiteral("Backup Tavix");
            db.commit();
            const QString copy = places.filePath(QStringLiteral("Shop.tav"));
            QVERIFY(db.snapshotTo(copy));
            plain.Substitutes.insert(f->path(), copy);
            QVERIFY(plain.Backup({f->path()}, old));
        }
        // And 12 gets another picture.
        writeFileBytes(images + QStringLiteral("/12.jpg"), "another picture of 12");
        writeFileBytes(images + QStringLiteral("/notes.txt"), "mine");
        QCOMPARE(voucherCount(), 3);
        const QMap<QString, QByteArray> now = contentsOf(images);
        bool ended = false;
        // Refused: the books and every picture as they were, no staging left.
        QByteArray bytes = readFileBytes(archive);
        const QString cut = places.filePath(QStringLiteral("cut.tbf"));
        writeFileBytes(cut, bytes.left(bytes.size() - 10));
        db.commit();
        const QByteArray books = readFileBytes(f->path());
        QVERIFY(restoreThroughScreen(cut, &ended)
                    .startsWith(QStringLiteral("修復失敗. 帳簿保持不變, 可以繼續使用.\n備份檔已損壞")));
        QVERIFY(!ended);
        QCOMPARE(contentsOf(images), now);
        QCOMPARE(readFileBytes(f->path()), books);

        QCOMPARE(restoreThroughScreen(archive, &ended), QStringLiteral("修復完成. 請重新執行程式."));
        QVERIFY(ended);
        QMap<QString, QByteArray> expected = atBackup;
        expected.insert(QStringLiteral("notes.txt"), "mine");
        QCOMPARE(contentsOf(images), expected);
        QVERIFY(f->reopen());
        QCOMPARE(voucherCount(), 2);

        // The books alone: restored, the pictures untouched, and the screen says so.
        storePictured(30, Qt::green);
        const QMap<QString, QByteArray> before = contentsOf(images);
        QCOMPARE(restoreThroughScreen(old),
                 QStringLiteral("修復完成. 請重新執行程式.\n備份檔沒有憑證圖片, 現有的圖片保持不變."));
        QCOMPARE(contentsOf(images), before);
        QVERIFY(f->reopen());
        QCOMPARE(voucherCount(), 3);
    }

    // An archive the system cannot read is said to be unreadable with its cause, not damaged; the
    // books stay open and unchanged.
    void unreadableArchiveIsNotCalledDamaged()
    {
        const QString archive = places.filePath(QStringLiteral("stick.tbf"));
        // Its reads fail with EIO, as those of a stick pulled out: /proc/self/mem at an address nothing maps.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), archive));
        db.commit();
        const QByteArray before = readFileBytes(f->path());
        bool ended = true;
        QCOMPARE(restoreThroughScreen(archive, &ended),
                 QStringLiteral("修復失敗. 帳簿保持不變, 可以繼續使用.\n無法讀取備份檔 %1: 磁碟讀寫錯誤").arg(archive));
        QVERIFY(!ended);
        QVERIFY(db.isOpen());
        QCOMPARE(readFileBytes(f->path()), before);
    }

    // A restore killed (kill -9) while it reads the pictures leaves books and pictures as they were; one
    // killed right after its books took their place leaves the pictures to the next start, which puts
    // the archive's in place. Either way the start leaves no staging behind.
    void killedRestoreOfPictures_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("reading the pictures") << "reading";
        QTest::newRow("after the books") << "after";
    }
    void killedRestoreOfPictures()
    {
        QFETCH(QString, when);
        const QString images = f->dataFolder() + QStringLiteral("/images");
        const QString archive = places.filePath(QStringLiteral("kill.tbf"));
        const QMap<QString, QByteArray> atBackup = archivedThenChanged(archive);
        const QMap<QString, QByteArray> later = contentsOf(images);
        const QString path = f->path();
        f->close();
        const QByteArray books = readFileBytes(path);
        std::unique_ptr<QProcess> child(startChild("LUMORA_PICTURES_CHILD", when + '|' + path + '|' + archive));
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);
        const QStringList staging = QDir(images).entryList({QStringLiteral(".lumora-restore-images-*")},
                                                          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(staging.size(), 1);
        if (when == QLatin1String("reading")) QCOMPARE(readFileBytes(path), books);

        // The start.
        QVERIFY(DatabaseRestore::finishPictures(f->dataFolder()));
        removeLeftoverTemporaries(f->dataFolder());
        QVERIFY(f->reopen());
        if (when == QLatin1String("reading")) {
            QCOMPARE(contentsOf(images), later);
            QCOMPARE(voucherCount(), 3);
        } else {
            QCOMPARE(contentsOf(images), atBackup);
            QCOMPARE(voucherCount(), 2);
        }
        QCOMPARE(named(f->dataFolder(), ".lumora-"), QStringList());
    }

    // The restored books keep the permissions of the file they replace (a shared office folder's
    // other accounts keep reading them).
    void restoreKeepsPermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0644") << 0644;
        QTest::newRow("0664") << 0664;
    }
    void restoreKeepsPermissions()
    {
        QFETCH(int, mode);
        const QString archive = places.filePath(QStringLiteral("perm.tbf"));
        TBackupFile w;
        QVERIFY(BackupPlan::writeDatabaseArchive(w, archive, nullptr));
        QVERIFY(::chmod(QFile::encodeName(f->path()).constData(), mode_t(mode)) == 0);
        bool ended = false;
        QCOMPARE(restoreThroughScreen(archive, &ended), QStringLiteral("修復完成. 請重新執行程式."));
        QVERIFY(ended);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(f->path()).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
    }

private:
    // Vouchers 5 and 12 with pictures, archived into `archive` (their pictures then: returned); then
    // the day goes on: 5 loses its picture, 30 is new with one.
    QMap<QString, QByteArray> archivedThenChanged(const QString& archive)
    {
        storePictured(5, Qt::red);
        storePictured(12, Qt::blue);
        const QString images = f->dataFolder() + QStringLiteral("/images");
        const QMap<QString, QByteArray> atBackup = contentsOf(images);
        TBackupFile w;
        if (!BackupPlan::writeDatabaseArchive(w, archive, nullptr)) return {};
        QFile::remove(images + QStringLiteral("/5.jpg"));
        storePictured(30, Qt::green);
        return atBackup;
    }
    // Restores `archive` through the screen, the replacement agreed to: what the screen said last;
    // `ended`: whether it ended the program.
    QString restoreThroughScreen(const QString& archive, bool* ended = nullptr)
    {
        ScriptedFileChooser chooser;
        ScopedService<FileChooser> use(&chooser);
        RecordingProgramEnd ends;
        ScopedService<ProgramEnd> useEnd(&ends);
        chooser.answers << archive;
        f->dialogs.answer(true);
        TBackupForm().restoreClick();
        if (ended) *ended = ends.codes == QList<int>{0};
        return f->dialogs.asked.isEmpty() ? QString() : f->dialogs.asked.last().text;
    }
    static QString file(const QString& folder, const char* name)
    {
        writeFileBytes(folder + QLatin1Char('/') + QLatin1String(name), "x");
        return folder + QLatin1Char('/') + QLatin1String(name);
    }
};

// The child of restoreEndsTheProgram: opens the books, restores through the screen with the real
// end of the process, and fails (exit 3) if it ever returns.
static int restoreChild(const QString& spec)
{
    const QStringList parts = spec.split(QLatin1Char('|'));
    const QFileInfo dbFile(parts[0]);
    setDataFolder(dbFile.absolutePath());
    if (!db.open(dbFile.completeBaseName(), dbFile.absoluteFilePath())) return 2;
    struct Saying : ScriptedDialogs {
        void showInfo(const QString& text, QWidget* owner) override
        {
            if (text.startsWith(QStringLiteral("修復完成"))) std::puts("restored");
            ScriptedDialogs::showInfo(text, owner);
        }
    } dialogs;
    ScopedService<DialogService> useDialogs(&dialogs);
    dialogs.answer(true); // replace the books
    ScriptedFileChooser chooser;
    chooser.answers << parts[1];
    ScopedService<FileChooser> use(&chooser);
    TBackupForm form;
    form.restoreClick();
    return 3;
}

// The children of killedRunsLeaveNothingForever: a backup or a restore of the books killed (kill -9)
// after its first piece.
static int killedChild(const QString& spec)
{
    const QStringList parts = spec.split(QLatin1Char('|'));
    const QFileInfo dbFile(parts[1]);
    setDataFolder(dbFile.absolutePath());
    if (!db.open(dbFile.completeBaseName(), dbFile.absoluteFilePath())) return 2;
    TBackupFile file;
    file.OnProgress = [](TBackupFile*, const QString& name, TPercentage, bool&) {
        if (!name.isEmpty()) std::raise(SIGKILL);
    };
    if (parts[0] == QLatin1String("backup"))
        BackupPlan::writeDatabaseArchive(file, parts[2], nullptr);
    else
        DatabaseRestore::run(file, parts[2], dbFile.absolutePath());
    return 3;
}

// The child of killedRestoreOfPictures: a restore of the books with their pictures killed (kill -9)
// while it reads the first picture, or right after the books took their place.
static int picturesChild(const QString& spec)
{
    const QStringList parts = spec.split(QLatin1Char('|'));
    const QFileInfo dbFile(parts[1]);
    setDataFolder(dbFile.absolutePath());
    if (!db.open(dbFile.completeBaseName(), dbFile.absoluteFilePath())) return 2;
    TBackupFile file;
    if (parts[0] == QLatin1String("reading"))
        file.OnProgress = [](TBackupFile*, const QString& name, TPercentage, bool&) {
            if (name.endsWith(QLatin1String(".jpg"))) std::raise(SIGKILL);
        };
    else
        DatabaseRestore::setTakenEffectObserver([] { std::raise(SIGKILL); });
    DatabaseRestore::run(file, parts[2], dbFile.absolutePath());
    return 3;
}

// The child of fullDiskSaysWhy: a manual backup into the folder, or a daily one with the folder as
// location one, through the screen; prints what it said and what is left in the folder.
static int fullDiskChild(const QString& spec)
{
    const QStringList parts = spec.split(QLatin1Char('|'));
    const QFileInfo dbFile(parts[1]);
    const QString folder = parts[2];
    setDataFolder(dbFile.absolutePath());
    if (!db.open(dbFile.completeBaseName(), dbFile.absoluteFilePath())) return 2;
    ScriptedDialogs dialogs;
    ScopedService<DialogService> useDialogs(&dialogs);
    ScriptedFileChooser chooser;
    chooser.answers << folder + QStringLiteral("/full.tbf");
    ScopedService<FileChooser> use(&chooser);
    if (parts[0] == QLatin1String("manual")) {
        TBackupForm().backupClick();
    } else {
        setRecord([&](BackupRecord& b) {
            b.everyday = true;
            b.lastBackupDate = tavixTDateTime(QDate(2000, 1, 1));
            b.lastBackup = 0;
            b.backupPath = true;
            b.path = folder;
        });
        TBackupForm().CheckDailyBackup();
    }
    for (const QString& t : dialogs.texts()) std::printf("%s\n", t.toUtf8().constData());
    std::printf("left:%s\n", filesIn(folder).join(' ').toUtf8().constData());
    db.close();
    return 0;
}

int main(int argc, char** argv)
{
    const QByteArray child = qgetenv("LUMORA_RESTORE_CHILD");
    QApplication app(argc, argv);
    if (!child.isEmpty()) return restoreChild(QString::fromUtf8(child));
    if (qEnvironmentVariableIsSet("LUMORA_KILLED_CHILD"))
        return killedChild(qEnvironmentVariable("LUMORA_KILLED_CHILD"));
    if (qEnvironmentVariableIsSet("LUMORA_PICTURES_CHILD"))
        return picturesChild(qEnvironmentVariable("LUMORA_PICTURES_CHILD"));
    if (qEnvironmentVariableIsSet("LUMORA_FULL_CHILD")) return fullDiskChild(qEnvironmentVariable("LUMORA_FULL_CHILD"));
    tst_TBackupForm t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_TBackupForm.moc"
