// The remote-support download against a real FTP server on 127.0.0.1 (pyftpdlib): a whole download
// started with the desktop, a refused login, a server that drops half-way, one that sends more than
// it announced, one that never answers, and Cancel during a throttled transfer. Nothing half-written
// is ever left as tv.exe.

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

#include "CompanyFixture.h"
#include "TestFiles.h"
#include "shell/Services.h"
#include "backup/TTeamviewerForm.h"

namespace {

// Drives the form with real clicks against an FTP server running as a child process, and judges
// each run by the files left in the data folder, the dialogs raised and the files handed to a
// recording desktop. The server address reaches the form through an environment variable, which
// has to be set before the transfer starts. Each test gets a new company fixture, while the
// desktop recorder and the served folder are shared by all of them. The served bytes come from a
// fixed seed, so every run compares the same content.
QByteArray program(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator g(5);
    for (qsizetype i = 0; i < n; ++i) b[i] = char(g.bounded(256));
    return b;
}

// The server runs while the object lives.
class FtpServer {
public:
    // Blocks until the script prints its first line, taken as the port number. If nothing arrives
    // within 20 seconds, or the line is not a number, port stays 0, which is why tests check
    // s.port > 0.
    FtpServer(const QString& root, const QStringList& options)
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral(LUMORA_SOURCE_DIR "/tests/backup/ftp_server.py"), root} + options);
        if (m_process.waitForReadyRead(20000)) port = m_process.readLine().trimmed().toInt();
    }
    ~FtpServer()
    {
        // kill() returns at once; the wait lets the child end before QProcess is destroyed.
        m_process.kill();
        m_process.waitForFinished();
    }
    QString url(const QString& user = QStringLiteral("support"),
                const QString& password = QStringLiteral("secret")) const
    {
        // The two-string arg() fills %1 and %2 in one pass, leaving %3 as the lowest marker for
        // the port.
        return QStringLiteral("ftp://%1:%2@127.0.0.1:%3/public_html/tv.exe").arg(user, password).arg(port);
    }
    int port = 0;

private:
    QProcess m_process;
};

} // namespace

class tst_TTeamviewerForm : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> f;
    // Declared before useDesktop, which holds its address, so it is destroyed after it.
    RecordingDesktop desktop;
    std::unique_ptr<ScopedService<DesktopService>> useDesktop;
    QTemporaryDir server;
    // 614400 bytes, well above the 300000 and 100000 used in failures_data(), so both limits fall
    // inside the file.
    QByteArray tv = program(600 * 1024);

    QString tvPath() const { return f->dataFolder() + QStringLiteral("/tv.exe"); }

    // Runs a download against the server address; the form afterwards.
    std::unique_ptr<TTeamviewerForm> download(const QString& url, int waitMs = 60000)
    {
        qputenv("LUMORA_SUPPORT_FTP", url.toUtf8());
        auto form = std::make_unique<TTeamviewerForm>();
        form->show();
        QTest::mouseClick(form->tavixButton, Qt::LeftButton);
        // The result is dropped: a wait that runs out shows up only in the caller's own checks.
        form->waitForTransfer(waitMs);
        return form;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QDir().mkpath(server.filePath(QStringLiteral("public_html")));
        writeFileBytes(server.filePath(QStringLiteral("public_html/tv.exe")), tv);
    }
    void init()
    {
        f = std::make_unique<CompanyFixture>(CompanyFixture::Options{.scriptedDialogs = true});
        // The recorder outlives each test, and startFails() leaves result false, so both are reset
        // here.
        desktop.opened.clear();
        desktop.result = true;
        useDesktop = std::make_unique<ScopedService<DesktopService>>(&desktop);
    }
    void cleanup()
    {
        // Undone in the reverse order of init(). This also runs after a failed check, so no
        // address or stall setting leaks into the next test.
        useDesktop.reset();
        f.reset();
        qunsetenv("LUMORA_SUPPORT_FTP");
        qunsetenv("LUMORA_SUPPORT_FTP_STALL");
    }

    // tv.exe already there: opened, no dialog.
    void presentProgramIsOpened()
    {
        writeFileBytes(tvPath(), "x");
        TTeamviewerForm::open(nullptr);
        QCOMPARE(desktop.openedFiles(), QStringList{tvPath()});
    }

    // A whole download: byte-identical, the progress at its size, the desktop asked to start it.
    void downloads()
    {
        FtpServer s(server.path(), {});
        QVERIFY(s.port > 0);
        auto form = download(s.url());
        QCOMPARE(readFileBytes(tvPath()), tv);
        // The cast gives both sides of QCOMPARE one type, as size() returns qsizetype.
        QCOMPARE(form->ProgressBar1->property("done").toLongLong(), qint64(tv.size()));
        QCOMPARE(form->ProgressBar1->property("bytes").toLongLong(), qint64(tv.size()));
        QCOMPARE(desktop.openedFiles(), QStringList{tvPath()});
        QCOMPARE(form->saleNote->toPlainText(), TTeamviewerForm::successText());
        QVERIFY(form->Image1->isHidden());
        QVERIFY(f->dialogs.asked.isEmpty());
        // filter() matches substrings, so a leftover such as tv.exe.part would be listed too and
        // fail the comparison.
        QCOMPARE(filesIn(f->dataFolder()).filter(QStringLiteral("tv.exe")), QStringList{QStringLiteral("tv.exe")});
    }

    // When the desktop cannot start it, the message names the file.
    void startFails()
    {
        FtpServer s(server.path(), {});
        // Must be set before the download, because the desktop is asked as soon as the file is
        // complete.
        desktop.result = false;
        auto form = download(s.url());
        QCOMPARE(readFileBytes(tvPath()), tv);
        QVERIFY(f->dialogs.texts().last().contains(tvPath()));
        QVERIFY(!form->Image1->isHidden());
    }

    // Failures: "無法連線", the download button hidden, no tv.exe and nothing half-written.
    void failures_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << QStringList{} << "wrong";
        QTest::newRow("drops half-way") << QStringList{"--drop-after", "300000"} << "secret";
        // Announces 100000 bytes for a file of 614400.
        QTest::newRow("more than its size") << QStringList{"--size", "100000"} << "secret";
        QTest::newRow("never answers") << QStringList{"--silent"} << "secret";
    }
    void failures()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, password);
        FtpServer s(server.path(), options);
        QVERIFY(s.port > 0);
        qputenv("LUMORA_SUPPORT_FTP_STALL", "2");
        auto form = download(s.url(QStringLiteral("support"), password));
        // Proves the transfer really ended, since download() also returns when its wait runs out.
        QVERIFY(!form->downloading());
        // The size is tested first so that [0] is never read from an empty list.
        QVERIFY2(f->dialogs.texts().size() == 1 && f->dialogs.texts()[0].startsWith(QStringLiteral("無法連線")),
                 qPrintable(f->dialogs.texts().join('|') + QStringLiteral(" opened %1").arg(desktop.opened.size())));
        QVERIFY(form->tavixButton->isHidden());
        QVERIFY(form->connectPanel->isHidden());
        QVERIFY(!QFile::exists(tvPath()));
        QCOMPARE(filesIn(f->dataFolder()).filter(QStringLiteral("tv.exe")), QStringList{});
        QVERIFY(desktop.opened.isEmpty());
    }

    // Cancel during a throttled transfer, then close: no file, nothing shown, nothing started.
    void cancelDuringTransfer()
    {
        FtpServer s(server.path(), {QStringLiteral("--throttle"), QStringLiteral("65536")});
        qputenv("LUMORA_SUPPORT_FTP", s.url().toUtf8());
        // Built here because download() would block until the transfer was over, leaving no moment
        // to cancel.
        TTeamviewerForm form;
        form.show();
        QTest::mouseClick(form.tavixButton, Qt::LeftButton);
        // Waits for the first bytes, so the click hits a running transfer and not one still
        // connecting.
        QTRY_VERIFY_WITH_TIMEOUT(form.ProgressBar1->property("done").toLongLong() > 0, 20000);
        QVERIFY(form.connectPanel->isVisible());
        QTest::mouseClick(form.cancelButton, Qt::LeftButton);
        // The folder is examined only after the transfer has wound down.
        QVERIFY(form.waitForTransfer(20000));
        form.close();
        QVERIFY(form.cancelled());
        QCOMPARE(filesIn(f->dataFolder()).filter(QStringLiteral("tv.exe")), QStringList{});
        QVERIFY(f->dialogs.asked.isEmpty());
        QVERIFY(desktop.opened.isEmpty());
    }

    // Closing during a transfer cancels it first.
    void closeDuringTransfer()
    {
        FtpServer s(server.path(), {QStringLiteral("--throttle"), QStringLiteral("65536")});
        qputenv("LUMORA_SUPPORT_FTP", s.url().toUtf8());
        auto form = std::make_unique<TTeamviewerForm>();
        form->show();
        QTest::mouseClick(form->tavixButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->ProgressBar1->property("done").toLongLong() > 0, 20000);
        form->close();
        // The form is destroyed before the folder is checked, so its teardown is covered as well.
        form.reset();
        QCOMPARE(filesIn(f->dataFolder()).filter(QStringLiteral("tv.exe")), QStringList{});
    }
};

// The .moc include below is needed because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_TTeamviewerForm)
#include "tst_TTeamviewerForm.moc"
