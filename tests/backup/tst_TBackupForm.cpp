// The backup screen on a real company: the automatic backups' rotation and locations, a location
// whose write fails, the settings checks on closing, the manual backup and the validated restore
// (a damaged or foreign archive leaves the open books byte-identical; a good one ends the program,
// and the next start sees the archive's vouchers).

#include <QApplication>
#include <QBuffer>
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
#include "output/ReportTemplate.h"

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
                                   << "b.tav: 帳簿 %1 以外的另一個檔案";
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
        if (what == QLatin1String("text")) {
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
        QVERIFY2(shown.startsWith(QStringLiteral("修復失敗. 帳簿保持不變, 可以繼續使用.\n")) &&
                     shown.contains(QString(reason).replace(QStringLiteral("%1"), content)),
                 qPrintable(shown));
        // No English: the entries are named, the reasons in words.
        const QString words = QString(shown).remove(content).remove(work + QStringLiteral("/b.tav"));
        QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(shown));
        QVERIFY(db.isOpen());
        QCOMPARE(readFileBytes(f->path()), before);
        QCOMPARE(storedRecord().totalBackup, int1(3)); // the books still answer
        for (const QString& name : filesIn(f->dataFolder()))
            QVERIFY2(name.startsWith(QLatin1String("Shop.tav")), qPrintable(name));
    }

    // A backup of "Shop" restored in "Shop 2026": the question names both books. Yes: the archive's
    // books, pictures and templates take the place of the company's own (nothing written beside them),
    // and the next start shows the archive's vouchers. No: nothing changes and the screen says the
    // restore was not done.
    void restoreOtherName_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void restoreOtherName()
    {
        QFETCH(bool, yes);
        storePictured(5, Qt::red);
        writeTemplate(QStringLiteral("TGeneralLedgerForm.fr3"), "of Shop");
        const QString archive = places.filePath(QStringLiteral("Shop0.tbf"));
        TBackupFile w;
        QVERIFY(BackupPlan::writeDatabaseArchive(w, archive, nullptr));
        const QMap<QString, QByteArray> shopPictures = contentsOf(f->dataFolder() + QStringLiteral("/images"));
        const QMap<QString, QByteArray> shopTemplates = contentsOf(f->dataFolder() + QStringLiteral("/fr"));

        // The company folder copied for a new year: books of its own name, with their own work.
        f.reset();
        f = std::make_unique<CompanyFixture>(CompanyFixture::Options{
            .now = QDateTime(QDate(2024, 3, 10), QTime(9, 0)), .scriptedDialogs = true, .name = "Shop 2026"});
        for (int n = 1; n <= 3; ++n) storeVoucher(n, tavixTDateTime(2024, 3, 9, 0, 0, 0), QString(), {{1210, 5, QString()}});
        storePictured(7, Qt::blue);
        writeTemplate(QStringLiteral("TGeneralLedgerForm.fr3"), "of Shop 2026");
        db.commit();
        const CompanyFiles before = companyFiles();

        bool ended = false;
        const QString said = restoreThroughScreen(archive, &ended, {yes});
        QCOMPARE(f->dialogs.asked.size(), 3);
        QCOMPARE(f->dialogs.asked[1].text, QStringLiteral("備份檔中的帳簿是 Shop.tav, 不是本公司的帳簿 Shop 2026.tav.\n"
                                                          "要用備份檔中的帳簿取代 Shop 2026.tav 嗎?"));
        if (!yes) {
            QCOMPARE(said, QStringLiteral("修復失敗. 帳簿保持不變, 可以繼續使用.\n已取消"));
            QVERIFY(!ended);
            QVERIFY(db.isOpen());
            QVERIFY(companyFiles() == before);
            QCOMPARE(voucherCount(), 4);
            return;
        }
        QCOMPARE(said, QStringLiteral("修復完成. 請重新執行程式."));
        QVERIFY(ended);
        QCOMPARE(filesIn(f->dataFolder()), QStringList{QStringLiteral("Shop 2026.tav")});
        QCOMPARE(contentsOf(f->dataFolder() + QStringLiteral("/images")), shopPictures);
        QCOMPARE(contentsOf(f->dataFolder() + QStringLiteral("/fr")), shopTemplates);
        QVERIFY(f->reopen());
        QCOMPARE(voucherCount(), 1);
        dbCursor<GeneralLedger> v;
        QCOMPARE(v.select(), 1);
        QCOMPARE(int(v->id), 5);
    }

    // The templates designed in the report designer go into every archive beside the books and the
    // pictures (one the template reader refuses is left out, and the manual backup says so) and come
    // back with the books, all or nothing: a refused restore leaves the templates as they are; a good
    // one puts the archive's in place of those of their names and keeps the others; an archive without
    // templates leaves the current ones.
    void templatesGoWithTheBooks()
    {
        const QString fr = f->dataFolder() + QStringLiteral("/fr");
        writeTemplate(QStringLiteral("TGeneralLedgerForm.fr3"), "the voucher");
        writeTemplate(QStringLiteral("TCustomerForm.fr3"), "the envelope");
        writeFileBytes(fr + QStringLiteral("/TBroken.fr3"), "<TfrxReport>");
        writeFileBytes(fr + QStringLiteral("/notes.txt"), "mine");
        storeVoucher(1, tavixTDateTime(2024, 3, 9, 0, 0, 0), QString(), {{1210, 5, QString()}});
        db.commit();
        const QMap<QString, QByteArray> atBackup = contentsOf(fr);
        const QString archive = places.filePath(QStringLiteral("with.tbf"));
        {
            ScriptedFileChooser chooser;
            ScopedService<FileChooser> use(&chooser);
            chooser.answers << archive;
            TBackupForm().backupClick();
        }
        QCOMPARE(f->dialogs.asked.last().text,
                 QStringLiteral("備份完成.\n以下報表格式無法讀取, 沒有放入備份:\nfr/TBroken.fr3: 檔案不完整 (第 1 行)"));
        const QJsonArray entries = pythonRead(archive).value("entries").toArray();
        QMap<QString, QString> archived;
        for (const QJsonValue& e : entries)
            archived.insert(e.toObject().value("name").toString(), e.toObject().value("sha256").toString());
        QCOMPARE(archived.keys(), (QStringList{f->path(), QStringLiteral("fr/TCustomerForm.fr3"),
                                               QStringLiteral("fr/TGeneralLedgerForm.fr3")}));
        for (const char* name : {"TCustomerForm.fr3", "TGeneralLedgerForm.fr3"})
            QCOMPARE(archived.value(QStringLiteral("fr/") + QLatin1String(name)),
                     sha256(atBackup.value(QLatin1String(name))));

        // The day goes on: the voucher's template redesigned, the envelope's removed, a new one, a voucher.
        writeTemplate(QStringLiteral("TGeneralLedgerForm.fr3"), "the voucher, redesigned");
        QFile::remove(fr + QStringLiteral("/TCustomerForm.fr3"));
        writeTemplate(QStringLiteral("TPayForm.fr3"), "the payment");
        storeVoucher(2, tavixTDateTime(2024, 3, 9, 0, 0, 0), QString(), {{1210, 7, QString()}});
        db.commit();
        const QMap<QString, QByteArray> now = contentsOf(fr);

        // Refused: books and templates as they were.
        const QByteArray bytes = readFileBytes(archive);
        const QString cut = places.filePath(QStringLiteral("cut.tbf"));
        writeFileBytes(cut, bytes.left(bytes.size() - 10));
        const QByteArray books = readFileBytes(f->path());
        bool ended = false;
        QVERIFY(restoreThroughScreen(cut, &ended).startsWith(QStringLiteral("修復失敗. 帳簿保持不變, 可以繼續使用.\n")));
        QVERIFY(!ended);
        QCOMPARE(contentsOf(fr), now);
        QCOMPARE(readFileBytes(f->path()), books);

        QCOMPARE(restoreThroughScreen(archive, &ended), QStringLiteral("修復完成. 請重新執行程式."));
        QVERIFY(ended);
        QMap<QString, QByteArray> expected = now;
        for (const char* name : {"TCustomerForm.fr3", "TGeneralLedgerForm.fr3"})
            expected.insert(QLatin1String(name), atBackup.value(QLatin1String(name)));
        QCOMPARE(contentsOf(fr), expected);
        QVERIFY(f->reopen());
        QCOMPARE(voucherCount(), 1);

        // The books and pictures alone, as archives were written until now: the templates stay.
        const QString old = places.filePath(QStringLiteral("old.tbf"));
        {
            TBackupFile plain;
            plain.BackupTitle = BackupPlan::picturesTitle();
            const QString copy = places.filePath(QStringLiteral("Shop.tav"));
            QVERIFY(db.snapshotTo(copy));
            plain.Substitutes.insert(f->path(), copy);
            QVERIFY(plain.Backup({f->path()}, old));
        }
        writeTemplate(QStringLiteral("TGeneralLedgerForm.fr3"), "the voucher, once more");
        const QMap<QString, QByteArray> before = contentsOf(fr);
        QCOMPARE(restoreThroughScreen(old, &ended), QStringLiteral("修復完成. 請重新執行程式."));
        QCOMPARE(contentsOf(fr), before);
    }

    // Crafted archives: every picture and template entry is checked before anything takes effect, and
    // the refusal names the entry and the real reason; the books, pictures and templates stay
    // byte-identical and the program goes on with them. The zeros are a gigabyte in an archive of a
    // few megabytes.
    void craftedEntriesAreRefused_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("said");
        const QString jpg = QStringLiteral("images/10.jpg");
        QTest::newRow("1 GB of zeros") << QStringList{jpg} << "zeros 1G" << "images/10.jpg: 不是 JPEG 圖片";
        QTest::newRow("not a JPEG") << QStringList{jpg} << "png" << "images/10.jpg: 不是 JPEG 圖片";
        QTest::newRow("a JPEG cut in its header") << QStringList{jpg} << "cut jpeg"
                                                  << "images/10.jpg: JPEG 圖片的檔頭無法讀取";
        QTest::newRow("too big decoded") << QStringList{jpg} << "huge jpeg"
                                         << "images/10.jpg: 20000 x 30000 像素, 需要的記憶體超過上限 512 MB.";
        QTest::newRow("out of the folder") << QStringList{"images/../../x.jpg"} << "jpeg"
                                           << "images/../../x.jpg: 名稱指向資料夾 images 以外";
        QTest::newRow("a NUL") << QStringList{QStringLiteral("images/1") + QChar(0) + QStringLiteral(".jpg")}
                               << "jpeg" << QStringLiteral("images/1\u2400.jpg: 名稱含有控制字元");
        QTest::newRow("a backslash") << QStringList{"images\\5.jpg"} << "jpeg" << "images\\5.jpg: 名稱含有反斜線 (\\)";
        QTest::newRow("a subfolder") << QStringList{"images/a/5.jpg"} << "jpeg"
                                     << "images/a/5.jpg: 不是憑證圖片的名稱 (應為 images/<號碼>.jpg)";
        QTest::newRow("the same picture twice") << QStringList{"images/5.jpg", "images/5.jpg"} << "jpeg"
                                                << "images/5.jpg: 同一張圖片出現兩次";
        QTest::newRow("a template that is not whole") << QStringList{"fr/TGeneralLedgerForm.fr3"} << "cut template"
                                                      << "fr/TGeneralLedgerForm.fr3: 報表格式無法讀取: 檔案不完整";
        QTest::newRow("a template past 32 MB") << QStringList{"fr/TGeneralLedgerForm.fr3"} << "zeros 40M"
                                               << "fr/TGeneralLedgerForm.fr3: 大於報表格式的上限 32 MB";
        QTest::newRow("a template's name") << QStringList{"fr/TGeneralLedgerForm.txt"} << "template"
                                           << "fr/TGeneralLedgerForm.txt: 不是報表格式的名稱 (應為 fr/<名稱>.fr3)";
        QTest::newRow("a template out of the folder") << QStringList{"fr/../Shop.fr3"} << "template"
                                                      << "fr/../Shop.fr3: 名稱指向資料夾 fr 以外";
        QTest::newRow("the same template twice") << QStringList{"fr/TPayForm.fr3", "fr/TPayForm.fr3"} << "template"
                                                 << "fr/TPayForm.fr3: 同一個報表格式出現兩次";
    }
    void craftedEntriesAreRefused()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, content);
        QFETCH(QString, said);
        storePictured(5, Qt::red);
        writeTemplate(QStringLiteral("TGeneralLedgerForm.fr3"), "the voucher");
        const QString work = places.filePath(QStringLiteral("crafted"));
        QDir().mkpath(work);
        // The entries' bytes.
        QByteArray bytes;
        qint64 zeros = 0;
        if (content.startsWith(QLatin1String("zeros"))) {
            zeros = content.endsWith(QLatin1String("1G")) ? qint64(1) << 30 : qint64(40) << 20;
        } else if (content.endsWith(QLatin1String("template"))) {
            ReportTemplate t = ReportTemplate::builtIn();
            bytes = t.toXml();
            if (content.startsWith(QLatin1String("cut"))) bytes.chop(40);
        } else {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::green);
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(picture.save(&buffer, content == QLatin1String("png") ? "PNG" : "JPG"));
            if (content == QLatin1String("cut jpeg")) bytes = bytes.left(20);
            if (content == QLatin1String("huge jpeg")) {
                // The frame's height and width as a 20000 x 30000 picture's.
                const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
                QVERIFY(frame > 0);
                bytes[frame + 5] = char(30000 >> 8);
                bytes[frame + 6] = char(30000 & 0xff);
                bytes[frame + 7] = char(20000 >> 8);
                bytes[frame + 8] = char(20000 & 0xff);
            }
        }
        db.commit();
        const QString copy = work + QStringLiteral("/books.tav");
        QVERIFY(db.snapshotTo(copy));
        TBackupFile w;
        w.BackupTitle = BackupPlan::picturesTitle();
        w.Substitutes.insert(f->path(), copy);
        QStringList list{f->path()};
        for (int i = 0; i < names.size(); ++i) {
            const QString file = work + QStringLiteral("/entry") + QString::number(i);
            if (zeros > 0) {
                QFile sparse(file);
                QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(zeros));
            } else {
                QVERIFY(writeFileBytes(file, bytes));
            }
            list << file;
            w.StoredNames.insert(file, names[i]);
        }
        const QString archive = places.filePath(QStringLiteral("crafted.tbf"));
        QVERIFY(w.Backup(list, archive));
        if (zeros > qint64(1) << 29) QVERIFY(QFileInfo(archive).size() < 4 << 20);

        const CompanyFiles before = companyFiles();
        bool ended = true;
        const QString shown = restoreThroughScreen(archive, &ended);
        QVERIFY2(shown.startsWith(QStringLiteral("修復失敗. 帳簿保持不變, 可以繼續使用.\n備份檔中的 ") + said),
                 qPrintable(shown));
        QVERIFY(!ended);
        QVERIFY(db.isOpen());
        QVERIFY(companyFiles() == before);
        QCOMPARE(voucherCount(), 1);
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
    void dailyBackupHoldsThePicturesAndTemplates()
    {
        storePictured(5, Qt::red);
        storePictured(12, Qt::blue);
        writeTemplate(QStringLiteral("TGeneralLedgerForm.fr3"), "our voucher");
        const QString images = f->dataFolder() + QStringLiteral("/images");
        const QMap<QString, QByteArray> pictures = contentsOf(images);
        const QMap<QString, QByteArray> templates = contentsOf(f->dataFolder() + QStringLiteral("/fr"));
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
        QCOMPARE(names, (QStringList{f->path(), QStringLiteral("images/5.jpg"), QStringLiteral("images/12.jpg"),
                                     QStringLiteral("fr/TGeneralLedgerForm.fr3")}));
        QCOMPARE(entries[1].toObject().value("sha256").toString(), sha256(pictures.value(QStringLiteral("5.jpg"))));
        QCOMPARE(entries[2].toObject().value("sha256").toString(), sha256(pictures.value(QStringLiteral("12.jpg"))));
        QCOMPARE(entries[3].toObject().value("sha256").toString(),
                 sha256(templates.value(QStringLiteral("TGeneralLedgerForm.fr3"))));

        // A new computer: a fresh company of the same name, without pictures or templates.
        f.reset();
        f = std::make_unique<CompanyFixture>(
            CompanyFixture::Options{.now = QDateTime(QDate(2024, 3, 10), QTime(9, 0)), .scriptedDialogs = true});
        const QString fresh = f->dataFolder() + QStringLiteral("/images");
        QVERIFY(!QFileInfo::exists(fresh));
        bool ended = false;
        QCOMPARE(restoreThroughScreen(archive, &ended), QStringLiteral("修復完成. 請重新執行程式."));
        QVERIFY(ended);
        QCOMPARE(contentsOf(fresh), pictures);
        QCOMPARE(contentsOf(f->dataFolder() + QStringLiteral("/fr")), templates);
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

    // A restore killed (kill -9) while it reads the pictures leaves books, pictures and templates as they
    // were; one killed right after its books took their place leaves the pictures and templates to the
    // next start, which puts the archive's in place. Either way the start leaves no staging behind.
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
        const QString fr = f->dataFolder() + QStringLiteral("/fr");
        QMap<QString, QByteArray> templatesAtBackup;
        const QMap<QString, QByteArray> atBackup = archivedThenChanged(archive, &templatesAtBackup);
        const QMap<QString, QByteArray> later = contentsOf(images), templatesLater = contentsOf(fr);
        QVERIFY(templatesLater != templatesAtBackup);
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
        QVERIFY(DatabaseRestore::finishRestore(f->dataFolder()));
        removeLeftoverTemporaries(f->dataFolder());
        QVERIFY(f->reopen());
        if (when == QLatin1String("reading")) {
            QCOMPARE(contentsOf(images), later);
            QCOMPARE(contentsOf(fr), templatesLater);
            QCOMPARE(voucherCount(), 3);
        } else {
            QCOMPARE(contentsOf(images), atBackup);
            QCOMPARE(contentsOf(fr), templatesAtBackup);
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
    // Vouchers 5 and 12 with pictures and the voucher's template, archived into `archive` (their
    // pictures then: returned); then the day goes on: 5 loses its picture, 30 is new with one, the
    // template is redesigned.
    QMap<QString, QByteArray> archivedThenChanged(const QString& archive, QMap<QString, QByteArray>* templates = nullptr)
    {
        storePictured(5, Qt::red);
        storePictured(12, Qt::blue);
        writeTemplate(QStringLiteral("TGeneralLedgerForm.fr3"), "at the backup");
        const QString images = f->dataFolder() + QStringLiteral("/images");
        const QMap<QString, QByteArray> atBackup = contentsOf(images);
        if (templates) *templates = contentsOf(f->dataFolder() + QStringLiteral("/fr"));
        TBackupFile w;
        if (!BackupPlan::writeDatabaseArchive(w, archive, nullptr)) return {};
        QFile::remove(images + QStringLiteral("/5.jpg"));
        storePictured(30, Qt::green);
        writeTemplate(QStringLiteral("TGeneralLedgerForm.fr3"), "redesigned later");
        return atBackup;
    }
    // Restores `archive` through the screen, the replacement agreed to: what the screen said last;
    // `ended`: whether it ended the program.
    // `later`: the answers to the questions after that one.
    QString restoreThroughScreen(const QString& archive, bool* ended = nullptr, const QList<bool>& later = {})
    {
        ScriptedFileChooser chooser;
        ScopedService<FileChooser> use(&chooser);
        RecordingProgramEnd ends;
        ScopedService<ProgramEnd> useEnd(&ends);
        chooser.answers << archive;
        f->dialogs.asked.clear();
        f->dialogs.answer(true);
        for (const bool yes : later) f->dialogs.answer(yes);
        TBackupForm().restoreClick();
        if (ended) *ended = ends.codes == QList<int>{0};
        return f->dialogs.asked.isEmpty() ? QString() : f->dialogs.asked.last().text;
    }
    // The company's files as they stand (the books committed): the books, the pictures, the templates
    // and the names in the data folder.
    struct CompanyFiles {
        QByteArray books;
        QMap<QString, QByteArray> pictures, templates;
        QStringList names;
        bool operator==(const CompanyFiles&) const = default;
    };
    CompanyFiles companyFiles() const
    {
        db.commit();
        return {readFileBytes(f->path()), contentsOf(f->dataFolder() + QStringLiteral("/images")),
                contentsOf(f->dataFolder() + QStringLiteral("/fr")), filesIn(f->dataFolder())};
    }
    // A report template in the company's fr folder, as the designer writes it: the built-in page
    // with `words` in its title.
    void writeTemplate(const QString& name, const char* words)
    {
        ReportTemplate t = ReportTemplate::builtIn();
        t.find(QStringLiteral("Memo2")).setMemoText(QString::fromUtf8(words));
        QDir().mkpath(f->dataFolder() + QStringLiteral("/fr"));
        QString why;
        QVERIFY2(TemplateFile::write(f->dataFolder() + QStringLiteral("/fr/") + name, t, &why), qPrintable(why));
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
        DatabaseRestore::run(file, parts[2], dbFile.absoluteFilePath());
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
    DatabaseRestore::run(file, parts[2], dbFile.absoluteFilePath());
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
