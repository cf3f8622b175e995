// One running copy per company name, and the program itself started twice.

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/InstanceGuard.h"
#include "store/Store.h"

using lumora::InstanceGuard;

// Tests the guard first with several objects inside one process, then with a process that has
// ended, and finally with the built program started twice. The cases share one runtime folder,
// where the guards meet, so each case uses company names of its own and cannot run into another's
// lock.
class InstanceTest : public QObject {
    Q_OBJECT
    QTemporaryDir runtime;

private Q_SLOTS:
    void companyName_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("name");
        QTest::newRow("folder") << "/home/u/ShopA"
                                << "ShopA";
        QTest::newRow("trailing slash") << "/home/u/ShopA/"
                                        << "ShopA";
        // The root folder has no last component to take a name from, so the fallback name is
        // expected.
        QTest::newRow("root") << "/"
                              << "Lumora";
        QTest::newRow("blank in the name") << "/srv/My Shop"
                                           << "My Shop";
    }
    void companyName()
    {
        QFETCH(QString, dir);
        QFETCH(QString, name);
        QCOMPARE(lumora::companyNameFromDir(dir), name);
    }

    void oneCopyPerName()
    {
        // Held by pointer so that this copy can be ended in the middle of the test.
        auto first = std::make_unique<InstanceGuard>(QStringLiteral("Shop"), runtime.path());
        QVERIFY(first->tryAcquire());
        QSignalSpy raised(first.get(), &InstanceGuard::showRequested);

        InstanceGuard second(QStringLiteral("Shop"), runtime.path());
        QVERIFY(!second.tryAcquire());
        InstanceGuard other(QStringLiteral("Shop B"), runtime.path());
        QVERIFY(other.tryAcquire());

        QVERIFY(second.notifyRunningCopy());
        // The wait runs the event loop for up to 3 seconds and counts only a signal emitted during
        // it, so the request must arrive through the loop and not inside notifyRunningCopy.
        QVERIFY(raised.wait(3000));
        QCOMPARE(raised.count(), 1);

        first.reset(); // the first copy ended
        QVERIFY(second.tryAcquire());
    }

    void lockOfAnEndedCopyIsTakenOver()
    {
        QProcess ended;
        ended.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
        QVERIFY(ended.waitForStarted());
        // Read while the process is still running, because QProcess reports 0 once it has ended.
        const qint64 deadPid = ended.processId();
        QVERIFY(ended.waitForFinished());
        InstanceGuard guard(QStringLiteral("Crashed"), runtime.path());
        QFile lock(guard.lockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // Written in QLockFile's layout: process id, program name and host name, one per line. The
        // host must be this machine, since a process id can be checked only where it was issued.
        lock.write(QByteArray::number(deadPid) + "\nlumora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        // Closing flushes the text to disk before the guard reads it.
        lock.close();
        QVERIFY(guard.tryAcquire());
    }

    // The program in a new company folder: the database is created with the
    // built-in chart, and a second start ends at once with exit code 0.
    void programStartsOncePerCompany()
    {
        QTemporaryDir home;
        const QString company = home.filePath(QStringLiteral("Lumora"));
        QDir().mkpath(company + QStringLiteral("/db"));
        const QString file = company + QStringLiteral("/db/Lumora.tav");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Both starts get the same runtime folder; with different ones the second would not find
        // the first.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        const QString program = QStringLiteral(LUMORA_BINARY_DIR "/src/app/lumora");

        QProcess first;
        first.setProcessEnvironment(env);
        first.setWorkingDirectory(company);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // The first start stores the new company (the file stays locked while it runs;
        // its commits are in the write-ahead log beside it until it closes).
        const auto stored = [&file] {
            // QFileInfo gives size 0 for a file that does not exist, so the sum also works before
            // either file is there.
            return QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
        };
        QElapsedTimer waited;
        waited.start();
        while (stored() < 100000 && waited.elapsed() < 20000) QTest::qWait(100);
        QTest::qWait(500);

        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(company);
        second.start(program, {});
        QVERIFY(second.waitForFinished(10000));
        // Checked apart from the exit code, so that a crash is not mistaken for an orderly end.
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // Killing gives the program no chance to close its books, so the open below must also find
        // what was committed to the log.
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(db.open(QStringLiteral("Lumora"), file));
        dbCursor<Config> c;
        QCOMPARE(c.select(), 1);
        QCOMPARE(int(c->version), 23);
        QCOMPARE(c->companyName, QStringLiteral("Lumora"));
        dbCursor<AccCat> acc;
        QCOMPARE(acc.select(), 52);
        // 35 of the 52 accounts have no children, which leaves 17 that group others.
        QCOMPARE(acc.select("length(childs)=0"), 35);
        db.close();
    }
};

QTEST_GUILESS_MAIN(InstanceTest)
#include "tst_InstanceGuard.moc"
