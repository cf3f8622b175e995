// Backup archives on a generated ledger (LUMORA_BENCH_VOUCHERS voucher lines, two per voucher; 100,000 by
// default). Each pair compares the program's road with the raw work it rests on:
//   - writing an archive, snapshot included (BackupPlan::writeDatabaseArchive), against one SQLite backup
//     of the open file plus one level-1 compress2 of its bytes;
//   - a validated restore into another data folder (DatabaseRestore::run) against one inflate of those
//     bytes plus PRAGMA integrity_check on the restored file.
// And the refusal of crafted archives of a few megabytes whose picture entry inflates to a gigabyte of
// zeros: plain zeros (refused at their first piece: no JPEG), and zeros after a JPEG's first bytes
// (refused once past the picture limit of 512 MB): the time and the peak memory the refusal takes.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <zlib.h>

#include "BenchCompany.h"
#include "BenchMemory.h"
#include "backup/BackupFile.h"
#include "backup/BackupPlan.h"
#include "backup/DatabaseRestore.h"
#include "platform/PictureFile.h"

#include <algorithm>

namespace {

QString folderFile(const QString& name) { return QDir(benchFolder()).filePath(name); }

void openLedger()
{
    static bool opened = false;
    if (opened) return;
    opened = true;
    const std::vector<dbReference<AccCat>> leaves = openBenchCompanyLeaves();
    insertBenchVouchers(benchVoucherCount() / 2, leaves, [](int) { return 2; });
    db.commit();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) benchFailed("cannot read a file");
    return f.readAll();
}

QString archivePath() { return folderFile(QStringLiteral("Bench0.tbf")); }

void BM_RawBackupPlusCompress(benchmark::State& state)
{
    openLedger();
    const QString copy = folderFile(QStringLiteral("raw-copy.tav"));
    for (auto _ : state) {
        QString why;
        if (!db.snapshotTo(copy, &why)) benchFailed("the SQLite backup failed");
        const QByteArray bytes = readAll(copy);
        uLongf size = compressBound(uLong(bytes.size()));
        QByteArray out(int(size), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
                      uLong(bytes.size()), 1) != Z_OK)
            benchFailed("compress2 failed");
        benchmark::DoNotOptimize(size);
        QFile::remove(copy);
    }
}
BENCHMARK(BM_RawBackupPlusCompress)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteArchive(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        TBackupFile file;
        file.CompressionLevel = clFastest; // as the backup screen sets it
        QString why;
        if (!BackupPlan::writeDatabaseArchive(file, archivePath(), &why)) benchFailed("the archive was not written");
    }
}
BENCHMARK(BM_WriteArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawInflatePlusCheck(benchmark::State& state)
{
    openLedger();
    const QString copy = folderFile(QStringLiteral("raw-copy.tav"));
    QString why;
    if (!db.snapshotTo(copy, &why)) benchFailed("the SQLite backup failed");
    const QByteArray bytes = readAll(copy);
    uLongf packedSize = compressBound(uLong(bytes.size()));
    QByteArray packed(int(packedSize), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(bytes.constData()),
              uLong(bytes.size()), 1);
    const QString restored = folderFile(QStringLiteral("raw-restored.tav"));
    for (auto _ : state) {
        uLongf size = uLongf(bytes.size());
        QByteArray out(bytes.size(), Qt::Uninitialized);
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.constData()),
                       packedSize) != Z_OK)
            benchFailed("uncompress failed");
        QFile f(restored);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size())
            benchFailed("cannot write");
        f.close();
        sqlite3* h = nullptr;
        sqlite3_open_v2(QFile::encodeName(restored).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(h, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    QFile::remove(copy);
    QFile::remove(restored);
}
BENCHMARK(BM_RawInflatePlusCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValidatedRestore(benchmark::State& state)
{
    openLedger();
    if (!QFile::exists(archivePath())) {
        TBackupFile file;
        file.CompressionLevel = clFastest;
        QString why;
        if (!BackupPlan::writeDatabaseArchive(file, archivePath(), &why)) benchFailed("the archive was not written");
    }
    const QString other = folderFile(QStringLiteral("other/db"));
    QDir().mkpath(other);
    for (auto _ : state) {
        TBackupFile reader;
        const DatabaseRestore::Result r =
            DatabaseRestore::run(reader, archivePath(), other + QStringLiteral("/Bench.tav"));
        if (!r.ok) benchFailed("the restore was refused");
    }
}
BENCHMARK(BM_ValidatedRestore)->Unit(benchmark::kMillisecond)->UseRealTime();

// An archive whose one picture entry, images/10.jpg, is `start` followed by zeros up to a gigabyte
// (written from a sparse file).
QString craftedArchive(const QByteArray& start)
{
    const QString name = start.isEmpty() ? QStringLiteral("zeros") : QStringLiteral("jpeg-zeros");
    const QString archive = folderFile(name + QStringLiteral(".tbf"));
    if (QFile::exists(archive)) return archive;
    const QString entry = folderFile(name);
    {
        QFile sparse(entry);
        if (!sparse.open(QIODevice::WriteOnly) || sparse.write(start) != start.size() || !sparse.resize(qint64(1) << 30))
            benchFailed("cannot write the sparse entry");
    }
    TBackupFile w;
    w.BackupTitle = BackupPlan::picturesTitle();
    w.StoredNames.insert(entry, QStringLiteral("images/10.jpg"));
    if (!w.Backup({entry}, archive)) benchFailed("the crafted archive was not written");
    QFile::remove(entry);
    return archive;
}

void BM_RefuseCraftedPicture(benchmark::State& state)
{
    const bool jpegStart = state.range(0) == 1;
    const QString archive = craftedArchive(jpegStart ? QByteArray(PictureFile::jpegStart) : QByteArray());
    const QString other = folderFile(QStringLiteral("crafted/db"));
    QDir().mkpath(other);
    const QString limit = jpegStart ? QStringLiteral("大於圖片的上限 512 MB") : QStringLiteral("不是 JPEG 圖片");
    double grownKb = 0;
    for (auto _ : state) {
        resetPeak();
        const double before = statusKb("VmRSS:");
        TBackupFile reader;
        const DatabaseRestore::Result r = DatabaseRestore::run(reader, archive, other + QStringLiteral("/Bench.tav"));
        grownKb = std::max(grownKb, statusKb("VmHWM:") - before);
        if (r.ok || !r.reason.contains(QStringLiteral("images/10.jpg")) || !r.reason.contains(limit))
            benchFailed("the crafted archive was not refused for its picture");
    }
    state.counters["archive_MB"] = double(QFileInfo(archive).size()) / (1 << 20);
    state.counters["peak_MB"] = grownKb / 1024.0;
}
BENCHMARK(BM_RefuseCraftedPicture)->ArgName("jpeg_start")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
