// Scanning through the real SANE library and its "test" backend (no hardware): devices, frames of
// every layout the program reads, failures, cancel and a missing library.
#include <QtTest>

#include "SaneTestConfig.h"

#include <csignal>
#include "platform/Scanner.h"

// Runs SaneScanner's device listing and scanning against a test configuration of SANE and checks
// the outcome's status, picture and error text. Each test that uses the library builds a
// SaneTestConfig before it scans and keeps it alive until the test ends. The layout and helper
// tests are table-driven: a _data method fills rows that its namesake fetches by column name, so
// names and types must agree in both. The helper tests swap in a shell script for the scanning
// process, to produce silence, crashes and truncated output on demand.
class tst_Scanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsTheTestDevice();
    void noBackendFindsNoScanner();
    void missingLibrary();
    void scansEveryLayout_data();
    void scansEveryLayout();
    void failingScanGivesSanesText();
    void cancelStopsTheScan();
    void unknownDevice();
    void misbehavingHelper_data();
    void misbehavingHelper();
};

void tst_Scanner::listsTheTestDevice()
{
    SaneTestConfig sane(SaneTestConfig::colour());
    SaneScanner scanner;
    // Starts as the opposite of the expected result, so the check passes only if devices() really
    // writes the flag.
    bool loaded = false;
    const QVector<ScannerDevice> found = scanner.devices(&loaded);
    QVERIFY(loaded);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].name, QStringLiteral("test:0"));
    QVERIFY(!found[0].vendor.isEmpty());
    QVERIFY(!found[0].model.isEmpty());
}

void tst_Scanner::noBackendFindsNoScanner()
{
    SaneTestConfig sane({}, false);
    SaneScanner scanner;
    bool loaded = false;
    QVERIFY(scanner.devices(&loaded).isEmpty());
    // An empty list with the library loaded is a different result from a library that cannot load,
    // and scan() keeps the two apart as NoDevice and NoLibrary.
    QVERIFY(loaded);
    QCOMPARE(scanner.scan(QStringLiteral("test:0"), {}).status, ScanOutcome::NoDevice);
}

void tst_Scanner::missingLibrary()
{
    SaneTestConfig sane(SaneTestConfig::colour());
    SaneScanner scanner(QStringLiteral("libsane-not-there.so.9"));
    bool loaded = true;
    QVERIFY(scanner.devices(&loaded).isEmpty());
    QVERIFY(!loaded);
    QCOMPARE(scanner.scan(QStringLiteral("test:0"), {}).status, ScanOutcome::NoLibrary);
}

void tst_Scanner::scansEveryLayout_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("gray");
    QTest::addColumn<QRgb>("topLeft"); // the pattern's first pixel
    const QStringList black{QStringLiteral("test-picture \"Solid black\"")};
    const QStringList white{QStringLiteral("test-picture \"Solid white\"")};
    // Three depths with three rows each, plus the three-frame row below, make ten scans.
    for (const char* depth : {"1", "8", "16"}) {
        const QString d = QStringLiteral("depth ") + QLatin1String(depth);
        QTest::addRow("gray %s black", depth)
            << (QStringList{QStringLiteral("mode Gray"), d} << black) << true << qRgb(0, 0, 0);
        QTest::addRow("gray %s white", depth)
            << (QStringList{QStringLiteral("mode Gray"), d} << white) << true << qRgb(255, 255, 255);
        QTest::addRow("colour %s white", depth)
            << (QStringList{QStringLiteral("mode Color"), d} << white) << false << qRgb(255, 255, 255);
    }
    QTest::addRow("colour three frames")
        << (QStringList{QStringLiteral("mode Color"), QStringLiteral("three-pass true")} << white) << false
        << qRgb(255, 255, 255);
}

void tst_Scanner::scansEveryLayout()
{
    QFETCH(QStringList, options);
    QFETCH(bool, gray);
    QFETCH(QRgb, topLeft);
    SaneTestConfig sane(options);
    QVector<int> seen;
    const ScanOutcome out = SaneScanner().scan(QStringLiteral("test:0"), [&seen](int p) {
        seen << p;
        return true;
    });
    QVERIFY2(out.ok(), qPrintable(out.error));
    QVERIFY2(out.image.width() > 50 && out.image.height() > 50,
             qPrintable(QStringLiteral("%1x%2").arg(out.image.width()).arg(out.image.height())));
    // Compares two truths, so it fails both for a gray scan in another format and for a colour
    // scan that comes back as Grayscale8.
    QCOMPARE(out.image.format() == QImage::Format_Grayscale8, gray);
    QCOMPARE(out.image.pixel(0, 0), topLeft);
    // The picture is one solid colour, so the last pixel must equal the first; missing or
    // misplaced final rows would show here.
    QCOMPARE(out.image.pixel(out.image.width() - 1, out.image.height() - 1), topLeft);
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.last(), 100);
}

void tst_Scanner::failingScanGivesSanesText()
{
    SaneTestConfig sane(SaneTestConfig::jammed());
    const ScanOutcome out = SaneScanner().scan(QStringLiteral("test:0"), {});
    QCOMPARE(out.status, ScanOutcome::Failed);
    QVERIFY(out.image.isNull());
    QVERIFY2(out.error.contains(QStringLiteral("jam"), Qt::CaseInsensitive), qPrintable(out.error));
}

void tst_Scanner::cancelStopsTheScan()
{
    SaneTestConfig sane(SaneTestConfig::colour());
    int calls = 0;
    // The first call gives 1 < 2 and lets the scan go on; the second gives 2 < 2, false, which
    // cancels. A count of exactly 2 afterwards shows that progress is not reported again after the
    // refusal.
    const ScanOutcome out = SaneScanner().scan(QStringLiteral("test:0"), [&calls](int) { return ++calls < 2; });
    QCOMPARE(out.status, ScanOutcome::Cancelled);
    QVERIFY(out.image.isNull());
    QCOMPARE(calls, 2);
    // The device is free again afterwards.
    QVERIFY(SaneScanner().scan(QStringLiteral("test:0"), {}).ok());
}

void tst_Scanner::unknownDevice()
{
    SaneTestConfig sane(SaneTestConfig::colour());
    const ScanOutcome out = SaneScanner().scan(QStringLiteral("test:7"), {});
    QCOMPARE(out.status, ScanOutcome::NoDevice);
}

void tst_Scanner::misbehavingHelper_data()
{
    // What the helper does (a shell script standing in for it), what the scan gives, and whether the
    // scan is cancelled from the first progress call on.
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("cancel");
    // With exec, sleep takes over the shell's process and keeps the pid written to the file.
    // Without it, sleep would be a child that could outlive a killed shell unnoticed by the pid
    // check.
    QTest::newRow("silent") << "exec sleep 60" << int(ScanOutcome::Failed) << "掃描器沒有回應." << false;
    QTest::newRow("silent after progress") << "echo progress 10; exec sleep 60" << int(ScanOutcome::Failed)
                                           << "掃描器沒有回應." << false;
    QTest::newRow("crashes") << "echo progress 10; kill -SEGV $$" << int(ScanOutcome::Failed)
                             << "掃描程式意外結束." << false;
    // The answer is percent-encoded, so %20 must come back as a space. The expected text shows
    // that an answer already given counts even though the helper never exits by itself.
    QTest::newRow("stuck after its answer")
        << "echo 'failed Document%20feeder%20jammed'; exec sleep 60" << int(ScanOutcome::Failed)
        << "Document feeder jammed" << false;
    QTest::newRow("deaf to the cancel") << "echo progress -1; exec sleep 60" << int(ScanOutcome::Cancelled) << ""
                                        << true;
    // The header announces 4 x 4 rgb pixels, 48 bytes at one byte per sample, but only 3 follow.
    QTest::newRow("picture cut short") << "echo 'ok 4 4 rgb'; printf abc" << int(ScanOutcome::Failed)
                                       << "掃描程式意外結束." << false;
}

void tst_Scanner::misbehavingHelper()
{
    QFETCH(QString, script);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(bool, cancel);
    QTemporaryDir dir;
    const QString helper = dir.filePath(QStringLiteral("helper.sh"));
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    QFile f(helper);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The pid is written before the row's script runs, so it is there even if the script crashes.
    // Both arguments go in in one pass, so a % sequence inside either is not taken for a place
    // marker.
    f.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\n%2\n").arg(pidFile, script).toUtf8());
    // Closing flushes the script, and Linux refuses to execute a file that is still open for
    // writing.
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);

    const ScanOutcome out = SaneScanner(QStringLiteral("libsane.so.1"), helper, 500)
                                .scan(QStringLiteral("test:0"), [cancel](int) { return !cancel; });
    QCOMPARE(int(out.status), status);
    QCOMPARE(out.error, error);
    QVERIFY(out.image.isNull());
    // The helper is gone once the scan returns: nothing is left running on the scanner.
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    const int helperPid = pid.readAll().trimmed().toInt();
    // Unreadable text converts to 0, and kill() with pid 0 addresses the test's own process group,
    // so the check below would say nothing about the helper.
    QVERIFY(helperPid > 0);
    // Signal 0 delivers nothing and only asks whether the process exists. An exited child that
    // nobody has waited for still exists, so the helper must be reaped as well as ended.
    QCOMPARE(::kill(helperPid, 0), -1);
}

QTEST_GUILESS_MAIN(tst_Scanner)
#include "tst_Scanner.moc"
