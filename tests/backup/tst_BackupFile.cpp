// The backup archive byte for byte, against an independent Python reader and writer (tbf.py), split
// over volumes, its file list, and hostile archives: truncated, bit-flipped, with impossible lengths
// and names that lead out of the folder.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "TbfReader.h"
#include "TestFiles.h"
#include "backup/BackupFile.h"
#include "platform/AtomicFile.h"

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
// The build defines LUMORA_SOURCE_DIR as a string literal, which joins with the rest at compile
// time, so the script is found whatever folder the test is started from.
const QString kTbf = QStringLiteral(LUMORA_SOURCE_DIR "/tests/backup/tbf.py");

// A fixed seed gives the same bytes on every run, so a failing case can be repeated. Random bytes
// do not deflate, which makes the sizes of pieces and volumes predictable.
QByteArray randomBytes(qsizetype n, quint32 seed = 7)
{
    QRandomGenerator g(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) b[i] = char(g.bounded(256));
    return b;
}

// Text that compresses, but not to nothing: numbered ledger-like lines.
QByteArray ledgerText(qsizetype n)
{
    QByteArray b;
    QRandomGenerator g(11);
    // Whole lines are added until there are at least n bytes and the surplus is cut, so the last
    // line may end in the middle.
    while (b.size() < n)
        b += "voucher " + QByteArray::number(g.bounded(100000)) + " amount " + QByteArray::number(g.bounded(1000000)) +
             "\n";
    b.truncate(n);
    return b;
}

// The archive's integers are 32-bit little-endian whatever the machine: le(12) is 0C 00 00 00 and
// le(-5) is FB FF FF FF.
QByteArray le(qint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

// The arguments after "write" are the archive, the title, the zlib level, optionally --big5, then
// one name=source pair per file. A run over 60 seconds or an exit code other than 0 counts as
// failure, with the script's error output in the test log.
bool pythonWrite(const QStringList& args)
{
    QProcess p;
    p.start(kPython, QStringList{kTbf, QStringLiteral("write")} + args);
    const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
    if (!ok) qWarning() << p.readAllStandardError();
    return ok;
}

// A hand-made archive: header, then whatever the case puts after it.
QByteArray header(int files = 1) { return le(12) + "Backup Tavix" + le(100) + le(files); }
// The length counts bytes, not characters, and is taken from the name itself. Rows that need a
// wrong length write the field by hand instead.
QByteArray entry(const QByteArray& name) { return le(qint32(name.size())) + name + le(0x58210000); }
// One piece's zlib stream without its length field; callers put le(size) before it, or a wrong
// size where that is the fault under test.
QByteArray packed(const QByteArray& data)
{
    QByteArray out(int(compressBound(uLong(data.size()))), 0);
    // compress2 reads n as the room in the buffer and writes back the length used. compressBound
    // gives the worst case, so the stream fits, and the truncate below drops the unused end.
    uLongf n = uLongf(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 1);
    out.truncate(int(n));
    return out;
}

// A stream that gives its bytes up to a point and then fails as a pulled-out disk does.
class FailingStream : public QIODevice {
public:
    // failAt must not be larger than the number of bytes, as readData copies up to it without
    // looking at the size of m_bytes.
    FailingStream(QByteArray bytes, qint64 failAt) : m_bytes(std::move(bytes)), m_failAt(failAt) {}
    // A sequential device has no size to ask for and cannot seek, so the restore meets the failure
    // only by reading up to it.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // The position is counted here because QIODevice keeps none for a sequential device.
        const qint64 pos = m_read;
        // The result -1 means an error, where 0 would look like a plain end of data. errno is set
        // right before returning, so the cause is still there for the restore to turn into words.
        if (pos >= m_failAt) {
            errno = ENOTCONN;
            return -1;
        }
        // A read that crosses failAt gets the bytes before it, and the next one fails. With failAt
        // 100, a first read of 64 gives 64, a second gives 36, a third gives -1.
        const qint64 n = qMin(max, m_failAt - pos);
        std::memcpy(data, m_bytes.constData() + pos, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_failAt;
    qint64 m_read = 0;
};

} // namespace

// Tests of TBackupFile on real files. The slots share one temporary folder, deleted with the
// object, so each test works under file names of its own and a new test must not reuse them.
// Sources are made with file(), archives go through Backup and Restore, and results are compared
// with the bytes on disk or with what the Python script reads.
class tst_BackupFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes the bytes and gives back the full path, ready for a Backup list. A name with a
    // subfolder needs that folder made first, as storedNames does.
    QString file(const QString& name, const QByteArray& bytes)
    {
        writeFileBytes(path(name), bytes);
        return path(name);
    }
    // `data` as `<stem>.tav` in an archive of two volumes in the folder `stem`: the volumes.
    QStringList twoVolumes(const QString& stem, const QByteArray& data)
    {
        const QString source = file(stem + QStringLiteral(".tav"), data);
        TBackupFile w;
        // This is 200 bytes above the 16484 that failedBackupKeepsOldArchive shows to be too small
        // for a piece. 30000 bytes make two pieces, 16384 and 13616, and the second one goes to
        // the second volume.
        w.MaxSize = 16484 + 200;
        w.OnNeedDisk = [](TBackupFile*, quint16, bool& cont) { cont = true; };
        QDir().mkpath(path(stem));
        // A failed backup gives an empty list, which the callers catch by checking for two volumes
        // before they index it.
        if (!w.Backup({source}, path(stem + QLatin1Char('/') + stem + QStringLiteral(".tbf")))) return {};
        return w.volumes();
    }
    // Restores into a new empty folder; the folder's files after it.
    QStringList restoreInto(TBackupFile& b, const QString& archive, const QString& folderName, bool* ok)
    {
        // What an earlier restore left is removed first, so the list returned shows this restore
        // alone, and an empty list means it left no file.
        const QString folder = path(folderName);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        *ok = b.Restore(archive, folder);
        return filesIn(folder);
    }

private Q_SLOTS:
    // When this check fails Qt Test runs none of the test functions, so they can rely on the
    // folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The format table's examples, read back by the Python reader piece by piece.
    void pieces_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<int>>("sizes"); // inflated size of each piece
        QTest::addColumn<QList<bool>>("raw");  // stored as it is
        QTest::newRow("empty") << QByteArray() << QList<int>{} << QList<bool>{};
        // A piece holds at most 16384 bytes before deflating: 20000 = 16384 + 3616.
        QTest::newRow("20000") << ledgerText(20000) << QList<int>{16384, 3616} << QList<bool>{false, false};
        // An exact multiple, 2 x 16384, must not produce an empty third piece.
        QTest::newRow("32768") << ledgerText(32768) << QList<int>{16384, 16384} << QList<bool>{false, false};
        // The full random piece is expected raw, since deflating cannot shrink it; the 100-byte
        // tail is expected deflated although it is just as random.
        QTest::newRow("incompressible with a short tail")
            << randomBytes(16384 + 100) << QList<int>{16384, 100} << QList<bool>{true, false};
    }
    void pieces()
    {
        QFETCH(QByteArray, data);
        QFETCH(QList<int>, sizes);
        QFETCH(QList<bool>, raw);
        const QString source = file(QStringLiteral("piece.bin"), data);
        TBackupFile b;
        b.BackupTitle = QStringLiteral("Backup Tavix");
        b.CompressionLevel = clFastest;
        const QString archive = path(QStringLiteral("piece.tbf"));
        QVERIFY(b.Backup({source}, archive));
        // A reader that fails gives an empty object, so the title check below fails first instead
        // of a later index.
        const QJsonObject r = pythonRead(archive);
        QCOMPARE(r.value("title").toString(), QStringLiteral("Backup Tavix"));
        QCOMPARE(r.value("total").toInt(), int(data.size()));
        const QJsonArray entries = r.value("entries").toArray();
        QCOMPARE(entries.size(), 1);
        const QJsonObject e = entries[0].toObject();
        QCOMPARE(e.value("name").toString(), source);
        QCOMPARE(e.value("sha256").toString(), sha256(data));
        const QJsonArray runs = e.value("pieces").toArray();
        // One run, because the archive is a single volume; a file split over volumes has its
        // pieces in several runs.
        QCOMPARE(runs.size(), 1);
        const QJsonArray got = runs[0].toArray();
        QCOMPARE(got.size(), sizes.size());
        for (int i = 0; i < sizes.size(); ++i) {
            // The reader gives a pair for each piece: the length field as stored, then the
            // inflated size. A negative length field marks bytes stored raw.
            QCOMPARE(got[i].toArray()[1].toInt(), sizes[i]);
            QCOMPARE(got[i].toArray()[0].toInt() < 0, raw[i]);
        }
        if (data.isEmpty()) {
            // entry, "EC2", a zero byte, 0; then the end field.
            const QByteArray bytes = readFileBytes(archive);
            // The length 4 is given because the marker contains a zero byte, at which a plain
            // literal would end. The first le(0) closes the file's run of pieces, the second
            // stands where the next entry would begin.
            QVERIFY(bytes.endsWith(QByteArray("EC2\0", 4) + le(0) + le(0)));
        }
    }

    // Our bytes equal the Python writer's, at the fastest and at the default level.
    void sameBytesAsPython_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("fastest") << int(clFastest);
        QTest::newRow("default") << int(clDefault);
    }
    void sameBytesAsPython()
    {
        QFETCH(int, level);
        // Compressible, empty and incompressible content in one archive: 50000 + 0 + 40000 bytes,
        // the 90000 checked at the end.
        const QStringList files{file(QStringLiteral("a.tav"), ledgerText(50000)), file(QStringLiteral("empty.txt"), {}),
                                file(QStringLiteral("r.bin"), randomBytes(40000))};
        TBackupFile b;
        b.BackupTitle = QStringLiteral("Backup Tavix");
        b.CompressionLevel = TCompressionLevel(level);
        const QString ours = path(QStringLiteral("ours.tbf")), theirs = path(QStringLiteral("theirs.tbf"));
        QVERIFY(b.Backup(files, ours));
        // Both sides must deflate at the same level or the bytes differ: 1 is zlib's fastest, -1
        // its default.
        QStringList args{theirs, QStringLiteral("Backup Tavix"), QString::number(level == clFastest ? 1 : -1)};
        // The name is stored as our writer stores it, as the full source path, so the same path
        // stands on both sides of the equals sign.
        for (const QString& f : files) args << f + QLatin1Char('=') + f;
        QVERIFY(pythonWrite(args));
        QCOMPARE(readFileBytes(ours), readFileBytes(theirs));
        QCOMPARE(b.storedCount(), 3);
        QCOMPARE(b.totalBytes(), 90000);
    }

    // A Windows archive with a Big5 path restores under its file name.
    void big5ArchiveRestores()
    {
        const QByteArray data = ledgerText(30000);
        const QString source = file(QStringLiteral("src.tav"), data);
        const QString archive = path(QStringLiteral("win.tbf"));
        // The stored name has a drive, backslashes and Chinese folders, none of which is a path on
        // this system; the source after the equals sign only supplies the content.
        QVERIFY(pythonWrite({archive, QStringLiteral("Backup Tavix"), QStringLiteral("1"), QStringLiteral("--big5"),
                             QStringLiteral("C:\\帳務\\db\\公司.tav=") + source}));
        TBackupFile b;
        bool ok = false;
        const QStringList files = restoreInto(b, archive, QStringLiteral("big5"), &ok);
        QVERIFY(ok);
        QCOMPARE(files, QStringList{QStringLiteral("公司.tav")});
        QCOMPARE(readFileBytes(path(QStringLiteral("big5/公司.tav"))), data);
        // With the full path, below the folder without the drive.
        b.RestoreFullPath = true;
        restoreInto(b, archive, QStringLiteral("big5full"), &ok);
        QVERIFY(ok);
        QCOMPARE(readFileBytes(path(QStringLiteral("big5full/帳務/db/公司.tav"))), data);
    }

    // Volumes: x.tbf, x.002, x.003; a split record ends each volume but the last; all read back.
    void volumes()
    {
        // 80000 bytes are four pieces of 16384 and one of 14464. With 40000 a volume takes two
        // full pieces (32768) but not three (49152), so the pieces fall 2, 2 and 1 and make three
        // volumes.
        const QByteArray data = randomBytes(80000, 3);
        const QString source = file(QStringLiteral("big.bin"), data);
        TBackupFile b;
        b.MaxSize = 40000;
        QList<int> asked;
        // The callback is asked before each further volume, not for the first, hence 2 and 3 for
        // three volumes.
        b.OnNeedDisk = [&](TBackupFile*, quint16 id, bool& cont) {
            asked << id;
            cont = true;
        };
        const QString archive = path(QStringLiteral("vol/x.tbf"));
        QDir().mkpath(path(QStringLiteral("vol")));
        QVERIFY(b.Backup({source}, archive));
        QCOMPARE(asked, (QList<int>{2, 3}));
        QCOMPARE(b.volumes(),
                 (QStringList{archive, path(QStringLiteral("vol/x.002")), path(QStringLiteral("vol/x.003"))}));
        // The whole folder is compared, so a temporary file left beside the volumes would fail the
        // test too.
        QCOMPARE(filesIn(path(QStringLiteral("vol"))),
                 (QStringList{QStringLiteral("x.002"), QStringLiteral("x.003"), QStringLiteral("x.tbf")}));
        for (const QString& v : b.volumes().mid(0, 2)) {
            const QByteArray bytes = readFileBytes(v);
            QVERIFY(bytes.size() <= 40000);
            // The split record takes the place of the next entry: le(0) closes the run, then a
            // length of 12 and 12 bytes of text, "NEXT:DISK" and three digits. The first volume
            // names 002, the second 003.
            QVERIFY2(bytes.endsWith(le(0) + le(12) + "NEXT:DISK" + (v.endsWith("tbf") ? "002" : "003")), qPrintable(v));
        }
        QVERIFY(readFileBytes(b.volumes().last()).endsWith(le(0) + le(0)));
        const QJsonObject r = pythonRead(archive);
        QCOMPARE(r.value("volumes").toArray().size(), 3);
        QCOMPARE(r.value("entries").toArray()[0].toObject().value("sha256").toString(), sha256(data));
        // And ours reads every volume.
        bool ok = false;
        QCOMPARE(restoreInto(b, archive, QStringLiteral("volout"), &ok), QStringList{QStringLiteral("big.bin")});
        QVERIFY(ok);
        QCOMPARE(readFileBytes(path(QStringLiteral("volout/big.bin"))), data);
    }

    // A backup that stops (Cancel at the prompt, a volume too small, the 1000th volume, a full disk)
    // returns false and leaves the older archive byte-identical, without temporary files.
    void failedBackupKeepsOldArchive_data()
    {
        QTest::addColumn<int>("maxSize");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("asks");
        QTest::addColumn<int>("error");
        QTest::addColumn<qint64>("diskLimit");
        // Two full pieces fill the first volume, so the prompt for volume 2 comes once and is
        // refused. Cancelling is no error: the code stays 0.
        QTest::newRow("cancel at the prompt") << 40000 << 100000 << true << 1 << 0 << qint64(0);
        // 16484 leaves only 100 bytes beyond a full piece, too few for what surrounds it, so the
        // backup fails before it asks for a volume.
        QTest::newRow("a volume holds no piece") << 16484 << 100000 << false << 0 << 4 << qint64(0);
        QTest::newRow("a negative size") << -5 << 100000 << false << 0 << 4 << qint64(0);
        // Five bytes more than the row above let one full piece into a volume, so 1000 pieces need
        // 1000 volumes. Volumes 2 to 999 are asked for, which is 998 questions; the number 1000 no
        // longer fits a three-digit extension.
        QTest::newRow("the 1000th volume") << 16489 << 1000 * 16384 << false << 998 << 4 << qint64(0);
        // A size of 0 means no splitting, so nothing is asked; the writing itself fails once the
        // file would pass 30000 bytes.
        QTest::newRow("a full disk") << 0 << 100000 << false << 0 << 4 << qint64(30000);
    }
    void failedBackupKeepsOldArchive()
    {
        QFETCH(int, maxSize);
        QFETCH(int, size);
        QFETCH(bool, cancel);
        QFETCH(int, asks);
        QFETCH(int, error);
        QFETCH(qint64, diskLimit);
        const QString folder = path(QStringLiteral("keep"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString archive = folder + QStringLiteral("/x.tbf");
        const QByteArray old = "an older archive";
        writeFileBytes(archive, old);
        const QString source = file(QStringLiteral("keep.bin"), randomBytes(size, 5));
        TBackupFile b;
        b.MaxSize = maxSize;
        int asked = 0;
        b.OnNeedDisk = [&](TBackupFile*, quint16, bool& cont) {
            ++asked;
            cont = !cancel;
        };
        int reported = 0;
        b.OnError = [&](TBackupFile*, qint32 code, const QString&) { reported = code; };
        // Starts as true so that the check for failure passes only if Backup really ran and
        // returned false.
        bool ok = true;
        // The limit covers the backup alone; the checks below run without it.
        if (diskLimit > 0)
            withFileSizeLimit(quint64(diskLimit), [&] { ok = b.Backup({source}, archive); });
        else
            ok = b.Backup({source}, archive);
        QVERIFY(!ok);
        QCOMPARE(asked, asks);
        QCOMPARE(b.errorCode(), error);
        QCOMPARE(reported, error);
        // The older archive may be replaced only by a complete new one. The folder check after it
        // shows that neither later volumes nor temporary files remain.
        QCOMPARE(readFileBytes(archive), old);
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("x.tbf")});
        QVERIFY(!b.Busy());
    }

    // The working list: the archive itself and a second naming of a file are taken once; " /s"
    // takes subfolders first, depth first; "/s" inside a path is a path.
    void fileList()
    {
        const QString root = path(QStringLiteral("list"));
        QDir().mkpath(root + QStringLiteral("/b/c"));
        QDir().mkpath(root + QStringLiteral("/a"));
        QDir().mkpath(root + QStringLiteral("/s data"));
        for (const QString& f :
             {QStringLiteral("z.tav"), QStringLiteral("a/y.tav"), QStringLiteral("b/x.tav"),
              QStringLiteral("b/c/w.tav"), QStringLiteral("b/note.txt"), QStringLiteral("s data/v.tav")})
            writeFileBytes(root + QLatin1Char('/') + f, "x");
        // The archive has the name of a source that the mask matches, so z.tav is the target here
        // and must not appear in the working list.
        const QString archive = root + QStringLiteral("/z.tav");
        TBackupFile b;
        // The mask already finds b/x.tav and "s data/v.tav"; naming them again must not store them
        // twice. The list expected below has a/y before b, and within b the subfolder's w before
        // x.
        QVERIFY(b.Backup({root + QStringLiteral("/*.tav /s"), root + QStringLiteral("/b/x.tav"),
                          root + QStringLiteral("/s data/v.tav")},
                         archive));
        QCOMPARE(b.workingList(),
                 (QStringList{root + QStringLiteral("/a/y.tav"), root + QStringLiteral("/b/c/w.tav"),
                              root + QStringLiteral("/b/x.tav"), root + QStringLiteral("/s data/v.tav")}));
        QCOMPARE(b.storedCount(), 4);
        TBackupFile plain;
        // Spaces around a name are trimmed, so both spellings are one file, and the "/s" of the
        // folder "s data" is not taken for the subfolder switch.
        QVERIFY(plain.Backup(
            {root + QStringLiteral("/s data/v.tav"), QStringLiteral("  ") + root + QStringLiteral("/s data/v.tav ")},
            path(QStringLiteral("plain.tbf"))));
        QCOMPARE(plain.workingList(), QStringList{root + QStringLiteral("/s data/v.tav")});
    }

    // Hand-made archives with faults: refused with an error code, nothing written in the folder.
    void hostileArchives_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fullPath");
        const QByteArray run = QByteArray("EC2\0", 4);
        // One byte more than a piece may inflate to. Its deflated length is small and plausible,
        // so the fault shows only while inflating.
        const QByteArray ok16385 = packed(QByteArray(16385, 'a'));
        const QByteArray p = packed(QByteArray("hello"));
        // The smallest 32-bit integer has no positive counterpart, so turning the sign of a raw
        // length around overflows for this value unless it is checked first.
        QTest::newRow("length -2^31") << header() + entry("a.tav") + run + le(INT_MIN) + le(0) + le(0) << false;
        // A length of 2 GB with three bytes behind it: the length alone must not decide how much
        // is read or allocated.
        QTest::newRow("length 2^31-1") << header() + entry("a.tav") + run + le(INT_MAX) + "abc" << false;
        QTest::newRow("raw length 16385")
            << header() + entry("a.tav") + run + le(-16385) + QByteArray(16385, 'a') + le(0) + le(0) << false;
        QTest::newRow("inflating to 16385")
            << header() + entry("a.tav") + run + le(qint32(ok16385.size())) + ok16385 + le(0) + le(0) << false;
        // A zlib stream ends with a four-byte checksum. Without its last byte "hello" still
        // inflates in full, so the stream has to be seen to end, not just to give data.
        QTest::newRow("cut zlib stream") << header() + entry("a.tav") + run + le(qint32(p.size() - 1)) +
                                                p.left(p.size() - 1) + le(0) + le(0)
                                         << false;
        // Here the stream ends properly, one byte before the piece's length says it should.
        QTest::newRow("bytes after the stream")
            << header() + entry("a.tav") + run + le(qint32(p.size() + 1)) + p + "x" + le(0) + le(0) << false;
        QTest::newRow("no marker") << header() + entry("a.tav") + "EC3" + QByteArray(1, 0) + le(0) + le(0) << false;
        QTest::newRow("name ..") << header() + entry("..") + run + le(0) + le(0) << false;
        QTest::newRow("name .") << header() + entry(".") + run + le(0) + le(0) << false;
        // Nothing remains after the last slash, so there is no file name to restore under.
        QTest::newRow("name ending in /") << header() + entry("/etc/") + run + le(0) + le(0) << false;
        QTest::newRow("full path C:\\..\\x") << header() + entry("C:\\..\\x") + run + le(0) + le(0) << true;
        // Taking off the drive and one slash leaves /etc/x, which still leads out of the restore
        // folder.
        QTest::newRow("full path still absolute") << header() + entry("C://etc/x") + run + le(0) + le(0) << true;
        QTest::newRow("full path with ..") << header() + entry("/a/../../x") + run + le(0) + le(0) << true;
        QTest::newRow("name of 4097 bytes") << header() + entry(QByteArray(4097, 'a')) + run + le(0) + le(0) << false;
        QTest::newRow("negative name length") << header() + le(-4) + le(0) << false;
        QTest::newRow("title of -1") << le(-1) + le(0) + le(0) + le(0) << false;
        QTest::newRow("split with letters")
            << header() + entry("a.tav") + run + le(-5) + "hello" + le(0) + le(12) + "NEXT:DISK0a2" << false;
        // After the first volume only 002 can follow, so a well-formed record that names 003 is
        // refused.
        QTest::newRow("split to volume 3")
            << header() + entry("a.tav") + run + le(0) + le(12) + "NEXT:DISK003" << false;
        QTest::newRow("split of 13 bytes")
            << header() + entry("a.tav") + run + le(0) + le(13) + "NEXT:DISK0023" << false;
        // The file itself is complete, and only the closing le(0) is absent. The restore must
        // still fail and take back the file it has already read.
        QTest::newRow("no end field") << header() + entry("a.tav") + run + le(-5) + "hello" + le(0) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void hostileArchives()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fullPath);
        const QString archive = file(QStringLiteral("hostile.tbf"), bytes);
        // A second volume lies ready, so a restore that went on in spite of a bad split record
        // would find one to open.
        writeFileBytes(path(QStringLiteral("hostile.002")), header() + entry("b.tav") + le(0));
        TBackupFile b;
        b.RestoreFullPath = fullPath;
        bool ok = true;
        // The target lies one level down, so a name that climbs out with ".." would land in "out",
        // which the last check finds empty.
        const QStringList files = restoreInto(b, archive, QStringLiteral("out/in"), &ok);
        QVERIFY(!ok);
        QVERIFY(b.errorCode() != 0);
        QCOMPARE(files, QStringList());
        QCOMPARE(filesIn(path(QStringLiteral("out"))), QStringList{});
    }

    // Every prefix of both volumes of a two-volume archive, and 1000 single-bit flips: refused with
    // an empty folder, or (a flip in the title, a count or a date) the file restored whole.
    void damagedArchives()
    {
        const QByteArray data = ledgerText(30000);
        const QStringList volumes = twoVolumes(QStringLiteral("d"), data);
        QCOMPARE(volumes.size(), 2);
        const QString archive = volumes[0];
        const QByteArray v1 = readFileBytes(volumes[0]), v2 = readFileBytes(volumes[1]);
        // One object serves all the restores, so anything a failed one left behind in it would
        // show in the next.
        TBackupFile r;
        int failures = 0;
        // The checks inside return from this lambda, not from the test, so the loops go on after a
        // failed case; what and at tell which case it was.
        auto check = [&](const QByteArray& a, const QByteArray& b, bool mustFail, const char* what, int at) {
            writeFileBytes(archive, a);
            writeFileBytes(volumes[1], b);
            bool ok = false;
            const QStringList files = restoreInto(r, archive, QStringLiteral("dmgout"), &ok);
            if (!ok) {
                ++failures;
                QVERIFY2(files.isEmpty(),
                         qPrintable(
                             QStringLiteral("%1 %2: %3 (%4)").arg(what).arg(at).arg(files.join(','), r.errorDetail())));
                return;
            }
            QVERIFY2(!mustFail, qPrintable(QStringLiteral("%1 %2 restored").arg(what).arg(at)));
            QCOMPARE(files.size(), 1);
            // The file is read under whatever name it got, since a flipped bit in the stored name
            // may rename it; the content must be whole all the same.
            QCOMPARE(readFileBytes(path(QStringLiteral("dmgout/")) + files[0]), data);
        };
        // Starts with an empty file and stops one byte short of the whole volume. The other volume
        // is written back intact each time.
        for (int n = 0; n < v1.size(); ++n) check(v1.left(n), v2, true, "prefix of volume 1", n);
        for (int n = 0; n < v2.size(); ++n) check(v1, v2.left(n), true, "prefix of volume 2", n);
        QRandomGenerator g(99);
        for (int i = 0; i < 1000; ++i) {
            QByteArray a = v1, b = v2;
            // The bit is counted over both volumes as if they were joined. If the first had 6000
            // bytes, bit 48003 would be in byte 6000, so byte 0 of the second volume, with mask 1
            // << 3.
            const int bit = int(g.bounded(quint32((a.size() + b.size()) * 8)));
            QByteArray& target = bit / 8 < a.size() ? a : b;
            const int byte = bit / 8 < a.size() ? bit / 8 : bit / 8 - int(a.size());
            target[byte] = char(target[byte] ^ (1 << (bit % 8)));
            check(a, b, false, "flip", bit);
        }
        // Every prefix has to fail, which already gives v1.size() + v2.size() failures; one more
        // proves that at least one flip was refused too.
        QVERIFY(failures > v1.size() + v2.size());
    }

    // An archive the system cannot read (a volume whose read fails with EIO, a stream cut off as a pulled
    // disk is) is unreadable with its cause, never "damaged"; the same archive readable again restores
    // whole. Only bytes that end early are damage.
    void unreadableIsNotDamaged()
    {
        const QByteArray data = ledgerText(30000);
        const QStringList volumes = twoVolumes(QStringLiteral("u"), data);
        QCOMPARE(volumes.size(), 2);
        const QString archive = volumes[0], second = volumes[1];
        const QByteArray kept = readFileBytes(second);
        // The second volume's reads fail with EIO: /proc/self/mem at an address nothing maps.
        QVERIFY(QFile::remove(second));
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), second));
        TBackupFile r;
        bool ok = true;
        QCOMPARE(restoreInto(r, archive, QStringLiteral("unreadout"), &ok), QStringList());
        QVERIFY(!ok);
        QCOMPARE(r.errorCode(), int(TBackupFile::errReadArchive));
        // The message names the volume that could not be read, not the archive the restore was
        // started with.
        QCOMPARE(r.errorDetail(), QStringLiteral("無法讀取備份檔 %1: 磁碟讀寫錯誤").arg(second));
        // The link goes first: writing through it would reach this process's own memory instead of
        // making the volume file again.
        QVERIFY(QFile::remove(second));
        writeFileBytes(second, kept);
        QCOMPARE(restoreInto(r, archive, QStringLiteral("unreadout"), &ok), QStringList{QStringLiteral("u.tav")});
        QVERIFY(ok);
        QCOMPARE(readFileBytes(path(QStringLiteral("unreadout/u.tav"))), data);

        // A stream that fails half-way (the stick's "not connected"), and one that ends there.
        TBackupFile one;
        const QString whole = path(QStringLiteral("whole.tbf"));
        // The source is the u.tav that twoVolumes wrote; without a MaxSize it makes a single
        // volume, which a stream can carry.
        QVERIFY(one.Backup({path(QStringLiteral("u.tav"))}, whole));
        const QByteArray bytes = readFileBytes(whole);
        QDir().mkpath(path(QStringLiteral("streamout")));
        FailingStream cut(bytes, bytes.size() / 2);
        QVERIFY(cut.open(QIODevice::ReadOnly));
        QVERIFY(!r.RestoreFromStream(&cut, path(QStringLiteral("streamout"))));
        QCOMPARE(r.errorCode(), int(TBackupFile::errReadArchive));
        // A stream has no path, so the message gives the cause without a file name.
        QCOMPARE(r.errorDetail(), QStringLiteral("無法讀取備份檔: 磁碟已移除或無法連線"));
        QBuffer shorter;
        // The same first half of the bytes as above, but the buffer then reports a normal end.
        // That difference alone must turn the error from unreadable into damaged.
        shorter.setData(bytes.left(bytes.size() / 2));
        QVERIFY(shorter.open(QIODevice::ReadOnly));
        QVERIFY(!r.RestoreFromStream(&shorter, path(QStringLiteral("streamout"))));
        QCOMPARE(r.errorCode(), int(TBackupFile::errArchiveType));
        QCOMPARE(r.errorDetail(), QStringLiteral("備份檔已損壞: 檔案不完整"));
        QCOMPARE(filesIn(path(QStringLiteral("streamout"))), QStringList());
    }

    // Whatever the system answers, a file's failure is said in words: no bare code, no English.
    void everyCauseInWords()
    {
        // The range includes 0 and numbers the system does not define, which need words as well.
        for (int errnum = 0; errnum < 200; ++errnum) {
            const QString cause = fileErrorCause(errnum);
            QVERIFY2(!cause.isEmpty(), qPrintable(QString::number(errnum)));
            // Characters above 0x7f pass; below that only spaces and punctuation do. A text such
            // as "Error 5" would fail at its first letter.
            for (const QChar c : cause)
                QVERIFY2(c.unicode() > 0x7f || !c.isLetterOrNumber(),
                         qPrintable(QStringLiteral("%1: %2").arg(errnum).arg(cause)));
        }
        QCOMPARE(fileErrorCause(ENOTCONN), QStringLiteral("磁碟已移除或無法連線"));
    }

    // A long list (a book's thousands of pictures) is taken whole, each file once, under the names
    // asked for, and read back by the Python reader.
    void storedNames()
    {
        const QString folder = path(QStringLiteral("many"));
        QDir().mkpath(folder);
        QStringList files;
        TBackupFile b;
        for (int i = 0; i < 3000; ++i) {
            files << file(QStringLiteral("many/%1.jpg").arg(i), QByteArray::number(i));
            // The key is the source path exactly as it stands in the list given to Backup.
            b.StoredNames.insert(files.last(), QStringLiteral("images/%1.jpg").arg(i));
        }
        const QString archive = path(QStringLiteral("many.tbf"));
        // The first ten files are listed again at the end: 3010 names, 3000 entries. The last
        // entry is still number 2999, so the order of the list is kept.
        QVERIFY(b.Backup(files + files.mid(0, 10), archive));
        QCOMPARE(b.storedCount(), 3000);
        const QJsonArray entries = pythonRead(archive).value("entries").toArray();
        QCOMPARE(entries.size(), 3000);
        QCOMPARE(entries[2999].toObject().value("name").toString(), QStringLiteral("images/2999.jpg"));
        QCOMPARE(entries[2999].toObject().value("sha256").toString(), sha256("2999"));
    }

    // Counters: a total of 0 gives 100 % and a rate of 0.
    void emptyTotals()
    {
        TBackupFile b;
        QList<int> percents;
        b.OnProgress = [&](TBackupFile*, const QString&, TPercentage p, bool&) { percents << p; };
        QVERIFY(b.Backup({file(QStringLiteral("nothing.txt"), {})}, path(QStringLiteral("nothing.tbf"))));
        QCOMPARE(b.CompressionRate(), 0);
        // Exactly two reports for an empty file, the start and the end; with a total of 0 there is
        // nothing to divide by.
        QCOMPARE(percents, (QList<int>{0, 100}));
        QCOMPARE(b.GetArchiveTitle(path(QStringLiteral("nothing.tbf")), nullptr), QString());
        QCOMPARE(b.fileCount(), 1);
    }

    // The file-ID list is stored first and never restored.
    void fileIdList()
    {
        const QString a = file(QStringLiteral("fid.tav"), ledgerText(1000));
        TBackupFile b;
        b.SaveFileID = true;
        b.BackupTitle = QStringLiteral("t");
        const QString archive = path(QStringLiteral("fid.tbf"));
        QVERIFY(b.Backup({a}, archive));
        QStringList ids;
        QCOMPARE(b.GetArchiveTitle(archive, &ids), QStringLiteral("t"));
        QCOMPARE(ids.size(), 1);
        // A line of the list begins with the file's path and a tab and ends with "=" and its size,
        // here the 1000 bytes of fid.tav.
        QVERIFY(ids[0].startsWith(a + QLatin1Char('\t')));
        QVERIFY(ids[0].endsWith(QStringLiteral("=1000")));
        bool ok = false;
        // The target folder holds fid.tav alone, so the list was read past and not written out as
        // a file.
        QCOMPARE(restoreInto(b, archive, QStringLiteral("fidout"), &ok), QStringList{QStringLiteral("fid.tav")});
        QVERIFY(ok);
    }
};

// Runs with a QCoreApplication, so the test needs no display. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_BackupFile)
#include "tst_BackupFile.moc"
