/*
 * Writes files into a backup archive and restores them, to and from a file, a chain of numbered
 * volumes or a stream. An archive is a header (title, byte total, file count), then entries of
 * name, date and data, then a zero name length. Data travels in runs: a marker, length-prefixed
 * pieces and a zero, which Writer::pieces produces and DeCompress consumes. Helpers throw, and the
 * run methods turn that into the first stored error code and a message. Archives and, unless
 * written in place, restored files are built as temporaries and renamed at the end, so a failure
 * before the renames leaves the old files alone.
 */
#include "backup/BackupFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/ProgramTemporary.h"

// Both zlib streams of a component, initialised once and reset between pieces: a reset stream gives
// the bytes of a fresh one.
struct TBackupZlib {
    z_stream def{};
    // The ready flags tell the destructor which streams were really initialised; defLevel
    // remembers the level the deflate stream was set up with, so that a change of level forces a
    // new setup.
    bool defReady = false;
    int defLevel = 0;
    z_stream inf{};
    bool infReady = false;
    ~TBackupZlib()
    {
        if (defReady) deflateEnd(&def);
        if (infReady) inflateEnd(&inf);
    }
};

namespace {

// Opens each run of pieces. The array holds exactly four bytes, the last one zero, and is compared
// with memcmp rather than as a C string.
const char kMarker[4] = {'E', 'C', '2', '\0'};
// An entry with this name carries the list of file IDs, not a user's file. Restoring skips its
// data.
const QByteArray kFileList = QByteArrayLiteral("FILE:LIST");
// Nine characters, followed by a three-digit volume number: NEXT:DISK002 makes the 12 bytes that a
// split record announces.
const QByteArray kNextDisk = QByteArrayLiteral("NEXT:DISK");
// Passed in place of an archive path to select stream mode.
const QString kStream = QStringLiteral(":STREAM");

// A failure that ends an operation with its error code and what the user reads about it.
struct Abort {
    // Not derived from std::exception, so each operation needs its own catch for it beside the one
    // for std::exception.
    int code;
    QString detail;
};

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString cannotRead(const QString& path, int errnum)
{
    return QStringLiteral("無法讀取檔案 %1: %2").arg(native(path), fileErrorCause(errnum));
}

QString cannotWriteFile(const QString& path, const QString& why)
{
    return QStringLiteral("無法寫入檔案 %1: %2").arg(native(path), why);
}

QString cannotWriteFile(const QString& path, int errnum) { return cannotWriteFile(path, fileErrorCause(errnum)); }

QString cannotWriteArchive(const QString& path, const QString& why)
{
    return QStringLiteral("無法寫入備份檔 %1: %2").arg(native(path), why);
}

QString compressionFailed(int zlibResult) { return QStringLiteral("壓縮資料出錯 (代碼 %1)").arg(zlibResult); }

// The volume size is the free space of the archive's disk (or the caller's limit).
QString volumeTooSmall(const QString& volume, qint64 size)
{
    return QStringLiteral("無法寫入備份檔 %1: 磁碟或資料夾已滿 (只可寫入 %2 位元組)").arg(native(volume)).arg(size);
}

// The archive's bytes are not what the writer makes.
[[noreturn]] void damaged(const char* what) { throw TBackupFormatError(std::string("備份檔已損壞: ") + what); }

int zlibLevel(TCompressionLevel level)
{
    switch (level) {
    case clFastest: return 1;
    case clNone: return 0;
    case clMax: return 9;
    case clDefault: break;
    }
    return Z_DEFAULT_COMPRESSION;
}

// Built byte by byte, so the archive is little-endian on every host: 12 becomes 0C 00 00 00.
// Negative values keep their two's complement bits, which the signed piece lengths rely on.
QByteArray le32(qint32 v)
{
    const quint32 u = quint32(v);
    const char b[4] = {char(u & 0xff), char((u >> 8) & 0xff), char((u >> 16) & 0xff), char((u >> 24) & 0xff)};
    return QByteArray(b, 4);
}

qint32 fromLe32(const char* p)
{
    // The unsigned view matters: a plain char of 0x80 or more could sign-extend and spoil the
    // higher bytes.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return qint32(quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24);
}

// The archive cannot be read (a disk pulled out, a read error): said with the system's cause, never
// as damage, since the archive itself may be whole.
[[noreturn]] void unreadable(QIODevice* dev, int errnum)
{
    const auto* file = qobject_cast<QFileDevice*>(dev);
    const QString cause = fileErrorCause(errnum);
    throw Abort{TBackupFile::errReadArchive, file ? QStringLiteral("無法讀取備份檔 %1: %2").arg(native(file->fileName()), cause)
                                                  : QStringLiteral("無法讀取備份檔: %1").arg(cause)};
}

// A short read is damage when the archive ends there, unreadable when the device reported an error.
[[noreturn]] void shortRead(QIODevice* dev, int errnum)
{
    const auto* file = qobject_cast<QFileDevice*>(dev);
    if (file && file->error() != QFileDevice::NoError) unreadable(dev, errnum ? errnum : EIO);
    damaged("檔案不完整");
}

// Loops because a device may deliver less than was asked for. A read of zero bytes ends in
// shortRead, which does not return, so the loop cannot spin at the end of the archive.
QByteArray readExact(QIODevice* dev, qint64 n)
{
    QByteArray b(n, Qt::Uninitialized);
    qint64 got = 0;
    while (got < n) {
        // Cleared so that a stale value from an earlier call is not reported as the cause; a
        // failure that sets nothing is reported as EIO.
        errno = 0;
        const qint64 r = dev->read(b.data() + got, n - got);
        if (r < 0) unreadable(dev, errno ? errno : EIO);
        if (r == 0) shortRead(dev, errno);
        got += r;
    }
    return b;
}

qint32 readI32(QIODevice* dev) { return fromLe32(readExact(dev, 4).constData()); }

void skipExact(QIODevice* dev, qint64 n)
{
    if (!dev->isSequential()) {
        // The end is checked before seeking because a file can be positioned past its end without
        // an error, and a cut-off archive would then go unnoticed here.
        if (dev->pos() + n > dev->size()) damaged("檔案不完整");
        errno = 0;
        if (!dev->seek(dev->pos() + n)) unreadable(dev, errno ? errno : EIO);
        return;
    }
    char buf[4096];
    while (n > 0) {
        errno = 0;
        const qint64 got = dev->read(buf, qMin<qint64>(n, sizeof buf));
        if (got < 0) unreadable(dev, errno ? errno : EIO);
        if (got == 0) shortRead(dev, errno);
        n -= got;
    }
}

// Names and titles: UTF-8 when the bytes are valid UTF-8, else Big5 (the Windows program's code page).
QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8(bytes);
    if (!utf8.hasError()) return s;
    QStringDecoder big5("Big5");
    // The Big5 codec depends on how Qt was built. Latin-1 is the last resort, as it maps every
    // byte to some character.
    if (big5.isValid()) return big5(bytes);
    return QString::fromLatin1(bytes);
}

// The target's data is written here; the target is replaced only when all of it arrived.
struct PendingFile {
    // temp stays null when the target is written in place. file is declared last and so destroyed
    // first, which closes the handle before the temporary is dropped.
    QString target;
    std::unique_ptr<ProgramTemporary> temp; // held until the file is renamed over the target or dropped
    qint32 date = 0;
    std::unique_ptr<QFile> file;
};

} // namespace

// Packs local time into 32 bits, date above time, so two packed values compare as plain numbers in
// time order. 2024-03-15 10:30:45 gives date 44<<9 | 3<<5 | 15 = 22639 and time 10<<11 | 30<<5 |
// 22 = 21462. Seconds are halved, so 45 comes back as 44. The year has seven bits, hence the
// clamping to 1980..2107.
quint32 toFatDateTime(const QDateTime& local)
{
    if (!local.isValid()) return (1u << 21) | (1u << 16); // 1980-01-01 00:00
    QDate d = local.date();
    QTime t = local.time();
    if (d.year() < 1980) {
        d = QDate(1980, 1, 1);
        t = QTime(0, 0);
    } else if (d.year() > 2107) {
        d = QDate(2107, 12, 31);
        t = QTime(23, 59, 58);
    }
    const quint32 date = quint32(d.year() - 1980) << 9 | quint32(d.month()) << 5 | quint32(d.day());
    const quint32 time = quint32(t.hour()) << 11 | quint32(t.minute()) << 5 | quint32(t.second() / 2);
    return date << 16 | time;
}

QDateTime fromFatDateTime(quint32 fat)
{
    const quint32 date = fat >> 16, time = fat & 0xffff;
    const QDate d(int(date >> 9) + 1980, int((date >> 5) & 15), int(date & 31));
    const QTime t(int(time >> 11), int((time >> 5) & 63), int(time & 31) * 2);
    // The bit fields can hold impossible values such as month 0 or minute 63. These give a null
    // QDateTime, and the restore then leaves the file time as it is.
    if (!d.isValid() || !t.isValid()) return {};
    return QDateTime(d, t);
}

QString TBackupFile::ErrorText(int code)
{
    switch (code) {
    case errReadFile: return QStringLiteral("Cannot read file");
    case errOverwrite: return QStringLiteral("Overwriting file failed");
    case errReadArchive: return QStringLiteral("Cannot read archive");
    case errWriteArchive: return QStringLiteral("Cannot write to archive");
    case errArchiveType: return QStringLiteral("Invalid archive type");
    case errCompression: return QStringLiteral("Compression error");
    case errTempFile: return QStringLiteral("Cannot create temporary file to save the file IDs");
    default: return QString();
    }
}

// Constructor and destructor are defined here because unique_ptr needs the complete TBackupZlib to
// delete it.
TBackupFile::TBackupFile() : m_zlib(std::make_unique<TBackupZlib>()) {}
TBackupFile::~TBackupFile() = default;

void TBackupFile::setBackupMode(TBackupMode mode)
{
    m_mode = mode;
    // Incremental mode forces the flag on; going back to another mode does not clear it.
    if (mode == bmIncremental) SetArchiveFlag = true;
}

// Swaps the extension for a three-digit number: "/b/shop.bak" with 2 gives "/b/shop.002". A dot in
// first place does not count as an extension, so "/b/.shop" gives "/b/.shop.002". The folder part
// is cut from the given string, so a relative path stays relative.
QString TBackupFile::volumeName(const QString& archive, int number)
{
    const QFileInfo fi(archive);
    const QString suffix = QStringLiteral(".%1").arg(number, 3, 10, QLatin1Char('0'));
    const QString name = fi.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString folder = archive.left(archive.size() - name.size());
    return folder + base + suffix;
}

void TBackupFile::fail(int code, const QString& detail)
{
    // The first failure wins; later ones that follow from it do not hide the cause. Clearing
    // m_continue stops the loops that test it.
    if (m_error == 0) {
        m_error = code;
        m_detail = detail;
    }
    m_continue = false;
}

void TBackupFile::progress(const QString& name, int percent)
{
    // A negative percent asks for the value to be worked out from m_done, rounded to nearest: 2 of
    // 3 bytes gives (200 + 1) / 3 = 67. The clamp is needed because the total read from an archive
    // can be smaller than the data. A total of zero counts as 100.
    if (percent < 0) {
        percent = 100;
        if (m_total > 0) percent = int(qBound(qint64(0), (m_done * 100 + m_total / 2) / m_total, qint64(100)));
    }
    if (OnProgress) {
        bool cont = m_continue;
        OnProgress(this, name, percent, cont);
        // The callback can stop the operation but not revive it: an answer of true leaves an
        // already cleared m_continue alone.
        if (!cont) m_continue = false;
    }
}

void TBackupFile::MessageError(int code)
{
    if (OnError) OnError(this, code, ErrorText(code));
}

int TBackupFile::CompressionRate() const
{
    if (m_total <= 0) return 0;
    // The percentage saved, rounded: 250 bytes written for 1000 gives 100 - 25 = 75. Markers and
    // piece lengths count as written, so data that does not shrink can give a negative rate.
    return int(100 - (m_written * 100 + m_total / 2) / m_total);
}

// ---- the file list ------------------------------------------------------------------------

void TBackupFile::expandBackupList(const QString& line, const QString& archive)
{
    // One line is a path or mask, optionally followed by " /s" for the subfolders. The files found
    // are appended to m_list, and m_listed holds the same paths for a quick duplicate check.
    QString mask = line.trimmed();
    bool recurse = false;
    // The space before /s is required, so that a path such as /data/s is not taken for the switch.
    // A line of just "/s" leaves an empty mask and adds nothing.
    if (mask.endsWith(QLatin1String(" /s"), Qt::CaseInsensitive) ||
        mask.compare(QLatin1String("/s"), Qt::CaseInsensitive) == 0) {
        recurse = true;
        mask = mask.left(mask.size() - 2).trimmed();
    }
    if (mask.isEmpty()) return;
    const QFileInfo maskInfo(mask);
    const QString pattern = maskInfo.fileName();
    const QDir folder = maskInfo.absoluteDir();
    auto take = [&](const QString& path) {
        const QString abs = QFileInfo(path).absoluteFilePath();
        // The archive must not back up itself, and a file matched by several lines is stored once.
        if (abs == archive || m_listed.contains(abs)) return;
        m_list << abs;
        m_listed.insert(abs);
    };
    if (recurse) {
        // Subfolders come before the folder's own files, both sorted by name, which fixes the
        // order of entries. The " /s" is added again so that each level descends further. Leaving
        // out the dot entries keeps the recursion from looping.
        const QStringList dirs =
            folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& d : dirs)
            expandBackupList(folder.filePath(d) + QLatin1Char('/') + pattern + QLatin1String(" /s"), archive);
    }
    const bool wildcard = pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'));
    if (!wildcard) {
        // A plain name that is missing or is a folder is passed over without an error.
        if (maskInfo.isFile()) take(maskInfo.absoluteFilePath());
        return;
    }
    const QStringList files = folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& f : files) take(folder.filePath(f));
}

// ---- writing ------------------------------------------------------------------------------

struct TBackupFile::Writer {
    Writer(TBackupFile& owner, const QString& name, QIODevice* to) : c(owner), archive(name), stream(to) {}
    TBackupFile& c;
    QString archive; // the final name of volume 1
    QIODevice* stream = nullptr;
    struct Volume {
        QString final;
        std::unique_ptr<ProgramTemporary> temp; // held (locked) until the archive is complete or dropped
    };
    std::vector<Volume> volumes;
    // Points into the last element of volumes and owns nothing. It survives growth of the vector
    // because the temporaries live on the heap behind unique_ptr.
    ProgramTemporary* file = nullptr; // the volume being written
    quint16 volume = 1;
    // Both buffers have the same size on purpose: a full piece that compression does not shrink
    // overruns packed, and that is the sign to store it raw.
    char in[kPiece];
    char packed[kPiece];

    [[noreturn]] void cannotWrite(const QString& cause) const
    {
        // In stream mode no volume exists, so volumes.back() must not be touched.
        throw Abort{errWriteArchive, cannotWriteArchive(stream ? QString() : volumes.back().final, cause)};
    }
    void put(const char* p, qint64 n)
    {
        QString why;
        if (stream) {
            if (stream->write(p, n) != n) cannotWrite(QStringLiteral("寫入失敗"));
        } else if (!file->write(p, n, &why)) {
            cannotWrite(why);
        }
    }
    void put(const QByteArray& b) { put(b.constData(), b.size()); }
    qint64 position() const { return stream ? stream->pos() : file->size(); }

    void openVolume()
    {
        if (stream) return;
        const QString final = volume == 1 ? archive : volumeName(archive, volume);
        const QFileInfo fi(final);
        // What a run that was killed or lost its power left of its archive in this folder goes first.
        if (volume == 1) {
            removeLeftoverTemporaries(fi.absolutePath());
            removeEarlierVersionTemporaries(fi.absolutePath(), fi.fileName());
        }
        // The temporary is made in the archive's own folder, so the later rename stays within one
        // file system.
        auto temp = std::make_unique<ProgramTemporary>();
        QString why;
        if (!temp->create(fi.absolutePath(), ProgramTemporary::Backup, fi.fileName(), &why))
            throw Abort{
                errWriteArchive,
                QStringLiteral("無法在資料夾 %1 建立備份檔: %2").arg(QDir::toNativeSeparators(fi.absolutePath()), why)};
        file = temp.get();
        volumes.push_back({final, std::move(temp)});
    }

    // Every volume flushed to disk, then renamed over its name, the first volume last.
    void commit()
    {
        // Flushing everything before the first rename means a full disk shows up while the old
        // archive is still untouched. Reading starts at volume 1, so its new version appears only
        // once the volumes it leads to are in place.
        QString why;
        for (const Volume& v : volumes)
            if (!v.temp->sync(&why))
                throw Abort{errWriteArchive, cannotWriteArchive(v.final, why)};
        for (auto it = volumes.rbegin(); it != volumes.rend(); ++it)
            if (!it->temp->renameTo(it->final, &why))
                throw Abort{errWriteArchive, cannotWriteArchive(it->final, why)};
    }

    // One run of the current file: pieces until the file ends, the operation stops or the volume is full.
    void pieces(QFile& src, qint64& left)
    {
        // Takes up the file where src stands and lowers left by what it read. An empty file still
        // gets a run, made of the marker and the closing zero.
        put(kMarker, 4);
        c.m_written += 4;
        // The position before the marker; zero means that this volume holds nothing except this
        // run.
        const qint64 runStart = position() - 4;
        int count = 0;
        bool split = false;
        TBackupZlib& z = *c.m_zlib;
        while (left > 0 && c.m_continue) {
            // The limit is tested before a piece is written, so the last piece, the closing zero
            // and the split record have to fit into kSplitReserve. A MaxSize of 0 means no limit.
            if (c.MaxSize != 0 && position() >= qint64(c.MaxSize) - kSplitReserve) {
                split = true;
                break;
            }
            const qint64 n = src.read(in, qMin<qint64>(left, kPiece));
            // left comes from the size measured at opening. A read of zero bytes means the file
            // has shrunk since, and left could then never reach zero.
            if (n <= 0) throw Abort{errWriteArchive, cannotRead(src.fileName(), n < 0 ? errno : 0)};
            left -= n;
            c.m_done += n;
            const int level = zlibLevel(c.CompressionLevel);
            // A change of compression level needs a new setup, since a reset keeps the old level.
            // Otherwise the reset spares the allocation for each piece.
            if (!z.defReady || z.defLevel != level) {
                if (z.defReady) deflateEnd(&z.def);
                z.def = z_stream{};
                z.defReady = deflateInit2(&z.def, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
                z.defLevel = level;
                if (!z.defReady) throw Abort{errCompression, compressionFailed(Z_MEM_ERROR)};
            } else if (deflateReset(&z.def) != Z_OK) {
                throw Abort{errCompression, compressionFailed(Z_STREAM_ERROR)};
            }
            z.def.next_in = reinterpret_cast<Bytef*>(in);
            z.def.avail_in = uInt(n);
            z.def.next_out = reinterpret_cast<Bytef*>(packed);
            z.def.avail_out = kPiece;
            // Z_FINISH in a single call makes each piece a complete zlib stream, so the reader can
            // unpack or skip it without the pieces before it.
            const int r = deflate(&z.def, Z_FINISH);
            qint32 k;
            if (r == Z_STREAM_END) {
                // A positive length means compressed data: a piece that packs into 400 bytes is
                // written as 400 and those bytes.
                k = qint32(kPiece - z.def.avail_out);
                put(le32(k));
                put(packed, k);
            } else if ((r == Z_OK || r == Z_BUF_ERROR) && z.def.avail_out == 0) {
                // The output buffer filled up before the stream ended, so the piece goes in as it
                // is, with its length negated to tell the reader: 1000 raw bytes would be written
                // as -1000.
                k = -qint32(n);
                put(le32(k));
                put(in, n);
            } else {
                throw Abort{errCompression, compressionFailed(r)};
            }
            c.m_written += qAbs(qint64(k)) + 4;
            ++count;
            c.progress(c.m_current);
        }
        // The zero closes the run on this volume even when the file goes on in the next one.
        put(le32(0));
        if (!split || !c.m_continue) return;
        // A volume that cannot take one piece would ask for volumes forever.
        if (count == 0 && runStart == 0) throw Abort{errWriteArchive, volumeTooSmall(volumes.back().final, c.MaxSize)};
        // Volume numbers have three digits in both the file name and the split record.
        if (volume >= 999) throw Abort{errWriteArchive, QStringLiteral("備份需要多於999份磁碟片")};
        ++volume;
        put(le32(12));
        // Still goes to the full volume, because file changes only in openVolume below. The number
        // is that of the next volume, so the first split writes 002.
        put(kNextDisk + QByteArray::number(volume).rightJustified(3, '0'));
        bool cont = true;
        if (c.OnNeedDisk)
            c.OnNeedDisk(&c, volume, cont);
        else
            cont = false;
        if (!cont) {
            c.m_continue = false;
            return;
        }
        // The caller loops while left is above zero and calls pieces again, so the new volume
        // begins directly with a marker, without a title or file name.
        openVolume();
    }
};

bool TBackupFile::Backup(const QStringList& files, const QString& archive)
{
    // Refuses a second start while one is running, for example from inside a callback.
    if (m_busy) return false;
    return runBackup(files, archive, nullptr);
}

bool TBackupFile::BackupToStream(const QStringList& files, QIODevice* stream)
{
    if (!stream || m_busy) return false;
    // A stream cannot be split, so the limit is cleared, and it stays cleared afterwards.
    MaxSize = 0;
    try {
        return runBackup(files, kStream, stream);
    } catch (...) {
        // Some callbacks run outside the try block of runBackup. If one throws, m_busy must be
        // cleared here or the object would refuse further work.
        m_busy = false;
        return false;
    }
}

bool TBackupFile::runBackup(const QStringList& files, const QString& archive, QIODevice* stream)
{
    m_error = 0;
    m_detail.clear();
    m_busy = true;
    m_continue = true;
    m_list.clear();
    m_listed.clear();
    m_volumes.clear();
    m_stored = 0;
    m_total = m_done = m_written = 0;
    m_current.clear();
    const bool streamMode = archive == kStream;
    const QString archivePath = streamMode ? QString() : QFileInfo(archive).absoluteFilePath();
    for (const QString& line : files) expandBackupList(line, archivePath);
    progress(QString(), 0);

    Writer w(*this, archivePath, stream);
    std::unique_ptr<QTemporaryFile> fid;
    bool result = false;
    try {
        if (streamMode && !stream) throw Abort{errWriteArchive, QStringLiteral("沒有寫入的目標")};
        QStringList ids;
        for (const QString& f : std::as_const(m_list)) {
            // A substitute supplies the contents while the entry keeps the name belonging to f.
            QFile src(Substitutes.value(f, f));
            // Files that have vanished since the listing are left out, here and again when
            // writing.
            if (!src.exists()) continue;
            if (!src.open(QIODevice::ReadOnly)) throw Abort{errReadFile, cannotRead(f, errno)};
            m_total += src.size();
            if (SaveFileID)
                ids << f + QLatin1Char('\t') + QString::number(toFatDateTime(QFileInfo(src).lastModified())) +
                           QLatin1Char('=') + QString::number(src.size());
        }
        struct Item {
            QByteArray name;
            QString source;
        };
        std::vector<Item> items;
        if (SaveFileID) {
            // One line per file: path, tab, packed date, equals sign, size. This text becomes the
            // first entry, where GetArchiveTitleFromStream looks for it.
            const QByteArray text = ids.join(QStringLiteral("\r\n")).toUtf8();
            fid = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/FIDXXXXXX"));
            if (!fid->open() || fid->write(text) != text.size() || !fid->flush())
                throw Abort{errTempFile, cannotWriteFile(fid->fileName(), errno)};
            // Closed because the entry loop reads it back by name; fid keeps the temporary file
            // alive until this function returns.
            fid->close();
            m_total += text.size();
            items.push_back({kFileList, fid->fileName()});
        }
        for (const QString& f : std::as_const(m_list))
            items.push_back({StoredNames.value(f, f.trimmed()).toUtf8(), Substitutes.value(f, f)});

        w.openVolume();
        // A folder that cannot be written says so first.
        if (!streamMode && (MaxSize < 0 || (MaxSize > 0 && MaxSize <= kSplitReserve)))
            throw Abort{errWriteArchive, volumeTooSmall(archivePath, MaxSize)};
        const QByteArray title = BackupTitle.toUtf8();
        m_fileCount = qint32(m_list.size());
        w.put(le32(qint32(title.size())));
        w.put(title);
        // The field holds just the low 32 bits: a total of 5 GiB is stored as 1 GiB. The reader
        // uses it for progress, which is clamped at 100.
        w.put(le32(qint32(quint32(quint64(m_total) & 0xffffffffu))));
        w.put(le32(m_fileCount));
        for (const Item& item : items) {
            if (!m_continue) break;
            QFile src(item.source);
            if (!src.exists()) continue;
            // An empty name would write a length of zero, which the reader takes for the end of
            // the archive. The upper limit is the same one the reader enforces.
            if (item.name.isEmpty() || item.name.size() > kMaxName)
                throw Abort{errWriteArchive, QStringLiteral("檔案名稱太長: %1").arg(QString::fromUtf8(item.name))};
            m_current = QString::fromUtf8(item.name);
            w.put(le32(qint32(item.name.size())));
            w.put(item.name);
            if (!src.open(QIODevice::ReadOnly)) throw Abort{errReadFile, cannotRead(m_current, errno)};
            w.put(le32(qint32(toFatDateTime(QFileInfo(src).lastModified()))));
            qint64 left = src.size();
            // Each pass fills one volume's share. The body runs at least once, so empty files get
            // their run too.
            do w.pieces(src, left);
            while (left > 0 && m_continue);
            if (item.name != kFileList) ++m_stored;
        }
        if (m_continue) {
            // A zero where a name length is expected ends the archive. The volumes are renamed
            // only after it was written, so a stopped run leaves no archive under the final name.
            w.put(le32(0));
            if (!streamMode) {
                w.commit();
                for (const auto& v : w.volumes) m_volumes << v.final;
            }
            result = true;
        }
    } catch (const Abort& a) {
        fail(a.code, a.detail);
    } catch (const std::exception& e) {
        fail(errWriteArchive, QString::fromUtf8(e.what()));
    }
    // A volume not renamed over its name (a failed or stopped run) is removed with its temporary.
    w.volumes.clear();
    m_current.clear();
    // The outcome is settled by now, so a handler that answers the last progress call with a stop
    // must not change m_continue.
    const bool cont = m_continue;
    progress(QString(), 100);
    m_continue = cont;
    m_busy = false;
    // Reported after m_busy is cleared, so the handler is free to start another operation.
    if (m_error) MessageError(m_error);
    return result;
}

// ---- reading ------------------------------------------------------------------------------

QString TBackupFile::targetFor(const QString& folder, const QString& stored) const
{
    // Maps a stored name to a path under folder, which the caller passes with a trailing slash. An
    // empty result means the name is unusable, and the caller reports the archive as damaged.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QString rel;
    if (RestoreFullPath && !folder.isEmpty()) {
        rel = stored;
        // The drive or one leading separator is cut off: with folder "/r/", "C:\data\a.txt"
        // becomes "/r/data/a.txt". Both kinds of slash separate parts, because archives may come
        // from Windows.
        static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[/\\\\]"));
        if (drive.match(rel).hasMatch())
            rel = rel.mid(3);
        else if (rel.startsWith(QLatin1Char('/')) || rel.startsWith(QLatin1Char('\\')))
            rel = rel.mid(1);
        // A separator still in front after the cut, as in "//host/a", is refused.
        if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || rel.startsWith(QLatin1Char('\\'))) return {};
        const QStringList parts = rel.split(separators, Qt::SkipEmptyParts);
        if (parts.isEmpty()) return {};
        // A single ".." could climb out of the folder, so one such part rejects the whole name.
        for (const QString& p : parts)
            if (p == QLatin1String("..") || p == QLatin1String(".")) return {};
        return folder + parts.join(QLatin1Char('/'));
    }
    const QString part =
        stored.mid(qMax(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return {};
    return folder.isEmpty() ? stored : folder + part;
}

void TBackupFile::DeCompress(QIODevice* source, QIODevice* target, bool write)
{
    // Reads one run as pieces writes it, up to the closing zero. When write is false the data is
    // passed over but the source still ends up at the next record.
    const QByteArray marker = readExact(source, 4);
    if (std::memcmp(marker.constData(), kMarker, 4) != 0) damaged("資料段的標記不對");
    TBackupZlib& z = *m_zlib;
    char out[kPiece];
    const qint64 maxPacked = qint64(compressBound(kPiece));
    while (m_continue) {
        const qint32 k = readI32(source);
        if (k == 0) break;
        // INT_MIN is tested first because negating it overflows. The bounds keep a damaged length
        // from asking for a huge buffer, or for raw data larger than a piece.
        if (k == INT_MIN || (k < 0 && -k > kPiece) || (k > 0 && k > maxPacked)) damaged("資料段的長度不可能");
        const qint64 n = qAbs(qint64(k));
        if (!write) {
            skipExact(source, n);
            continue;
        }
        const QByteArray data = readExact(source, n);
        const char* bytes = data.constData();
        // Raw pieces go out as read; for packed ones produced and bytes are switched to the
        // unpacked data below.
        qint64 produced = n;
        if (k > 0) {
            if (!z.infReady) {
                z.inf = z_stream{};
                if (inflateInit2(&z.inf, 15) != Z_OK) throw Abort{errCompression, compressionFailed(Z_MEM_ERROR)};
                z.infReady = true;
            } else if (inflateReset(&z.inf) != Z_OK) {
                throw Abort{errCompression, compressionFailed(Z_STREAM_ERROR)};
            }
            z.inf.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
            z.inf.avail_in = uInt(n);
            z.inf.next_out = reinterpret_cast<Bytef*>(out);
            z.inf.avail_out = kPiece;
            const int r = inflate(&z.inf, Z_FINISH);
            // One whole stream that uses every byte of the piece and fits the piece buffer.
            if (r != Z_STREAM_END || z.inf.avail_in != 0) damaged("壓縮的資料段無法解壓");
            produced = kPiece - z.inf.avail_out;
            bytes = out;
        }
        // m_cap is set only while the file list is read into memory; otherwise it is negative. The
        // test comes before the write, so the buffer does not grow past the cap.
        if (m_cap >= 0 && target && target->size() + produced > m_cap) damaged("檔案清單超過 1 MiB");
        // Checked before writing, so the bytes that break a bound do not reach the target.
        if (target && m_cap < 0) boundEntry(bytes, produced);
        if (target && target->write(bytes, produced) != produced)
            throw Abort{errReadFile, cannotWriteFile(m_current, errno)};
        // Progress is counted for real files; the in-memory file list leaves m_done alone.
        if (qobject_cast<QFile*>(target)) {
            m_done += produced;
            progress(m_current);
        }
    }
}

void TBackupFile::boundEntry(const char* bytes, qint64 n)
{
    // Collects the first bytes of an entry until there are as many as the expected start, however
    // the pieces are cut. If "ABCD" is expected, a first piece of "AB" passes as a prefix, while
    // "AX" fails at once. An empty start switches the check off.
    if (m_entryStart.size() < m_bounds.start.size()) {
        m_entryStart.append(bytes, qMin<qint64>(n, m_bounds.start.size() - m_entryStart.size()));
        if (!m_bounds.start.startsWith(m_entryStart)) throw Abort{errArchiveType, m_bounds.wrongStart};
    }
    // The count is reset per entry and not per volume, so the limit covers an entry that spans
    // volumes. A negative maxBytes means no limit.
    m_entryBytes += n;
    if (m_bounds.maxBytes >= 0 && m_entryBytes > m_bounds.maxBytes) throw Abort{errArchiveType, m_bounds.tooLarge};
}

bool TBackupFile::Restore(const QString& archive, const QString& folder)
{
    if (m_busy) return false;
    return runRestore(archive, folder, nullptr);
}

bool TBackupFile::RestoreFromStream(QIODevice* stream, const QString& folder)
{
    if (!stream || m_busy) return false;
    try {
        return runRestore(kStream, folder, stream);
    } catch (...) {
        m_busy = false;
        return false;
    }
}

bool TBackupFile::runRestore(const QString& archive, const QString& folderIn, QIODevice* stream)
{
    QString folder = folderIn;
    // targetFor joins the folder and the name by simple concatenation, so the slash has to be
    // there.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const bool streamMode = archive == kStream;
    m_error = 0;
    m_detail.clear();
    m_stored = 0;
    m_continue = true;
    m_total = m_done = 0;
    m_current.clear();
    m_title.clear();
    m_entry.clear();
    m_bounds = EntryBounds{};
    // A missing archive gives a plain false, with no error code and no call of OnError.
    if (!streamMode && !QFileInfo(archive).isFile()) return false;
    std::unique_ptr<QFile> volumeFile;
    QIODevice* src = stream;
    // Unbuffered: a failing read reaches the reader with the system's cause.
    const QIODevice::OpenMode reading = QIODevice::ReadOnly | QIODevice::Unbuffered;
    if (!streamMode) {
        volumeFile = std::make_unique<QFile>(archive);
        if (!volumeFile->open(reading)) {
            fail(errReadArchive, cannotRead(archive, errno));
            MessageError(m_error);
            return false;
        }
        src = volumeFile.get();
    }
    m_busy = true;
    PendingFile pending;
    std::vector<PendingFile> done; // whole files, put in place once the end field was read
    bool havePending = false;      // the last entry, whose data may continue in the next volume
    bool pendingWrites = false;
    int volume = 1;

    // Completes the last entry. It has to wait until the next name or the end field is read,
    // because a split record there means that more data follows in another volume.
    auto finishPending = [&]() {
        if (!havePending) return;
        havePending = false;
        if (!pendingWrites) return;
        pendingWrites = false;
        // The handler gets the file while it is still open, before the flush, the time stamp and
        // the sync.
        if (OnFileRestored) OnFileRestored(this, pending.target, *pending.file);
        if (!pending.file->flush()) throw Abort{errReadFile, cannotWriteFile(pending.target, errno)};
        const QDateTime when = fromFatDateTime(quint32(pending.date));
        // Set before the close, since setFileTime needs an open file, and after the handler, whose
        // writing would change the time again.
        if (when.isValid()) pending.file->setFileTime(when, QFileDevice::FileModificationTime);
        QString why;
        // A file written in place has no temporary to sync it, so it is synced through its own
        // handle.
        if (!pending.temp && ::fsync(pending.file->handle()) != 0)
            throw Abort{errReadFile, cannotWriteFile(pending.target, errno)};
        pending.file->close();
        if (pending.temp && !pending.temp->sync(&why))
            throw Abort{errReadFile, cannotWriteFile(pending.target, why)};
        pending.file.reset();
        // The rename is put off until the whole archive has been read, so damage near the end does
        // not leave half of the files replaced.
        done.push_back(std::move(pending));
        pending = PendingFile{};
    };

    try {
        const qint32 titleLength = readI32(src);
        if (titleLength < 0 || titleLength > kMaxName) damaged("標題的長度不可能");
        m_title = decodeText(readExact(src, titleLength));
        // The cast to unsigned keeps totals from 2 to 4 GiB from turning negative.
        m_total = quint32(readI32(src));
        m_fileCount = readI32(src);
        while (m_continue) {
            const qint32 n = readI32(src);
            if (n == 0) {
                finishPending();
                break;
            }
            if (n < 0 || n > kMaxName) damaged("檔案名稱的長度不可能");
            const QByteArray text = readExact(src, n);
            // A split record stands where a name would, so it is recognised before the text is
            // treated as one.
            if (text.startsWith(kNextDisk)) {
                static const QRegularExpression digits(QStringLiteral("^\\d{3}$"));
                const QString number = QString::fromLatin1(text.mid(kNextDisk.size()));
                // The number must follow on directly: while volume 1 is read, only 002 is
                // accepted. There must also be an entry to continue, and a stream has no further
                // volumes.
                if (n != 12 || !digits.match(number).hasMatch() || number.toInt() != volume + 1 || !havePending ||
                    streamMode)
                    damaged("分割記錄不對");
                volume = number.toInt();
                const QString next = volumeName(archive, volume);
                volumeFile.reset();
                // Asks again until the volume is there or the handler declines, which ends the
                // restore without an error code.
                while (!QFileInfo(next).isFile()) {
                    bool cont = true;
                    if (OnNeedDisk)
                        OnNeedDisk(this, quint16(volume), cont);
                    else
                        throw Abort{errReadArchive, cannotRead(next, ENOENT)};
                    if (!cont) {
                        m_continue = false;
                        break;
                    }
                }
                if (!m_continue) break;
                volumeFile = std::make_unique<QFile>(next);
                if (!volumeFile->open(reading)) throw Abort{errReadArchive, cannotRead(next, errno)};
                src = volumeFile.get();
                // Continues the entry that was cut off, or passes over its remainder if it is not
                // being restored.
                DeCompress(src, pendingWrites ? pending.file.get() : nullptr, pendingWrites);
                continue;
            }
            finishPending();
            const QString name = decodeText(text);
            const qint32 date = readI32(src);
            // Set for skipped entries as well, so that a split record inside their data is still
            // accepted.
            havePending = true;
            if (text == kFileList) {
                DeCompress(src, nullptr, false);
                continue;
            }
            QString target = targetFor(folder, name);
            if (target.isEmpty())
                throw TBackupFormatError(
                    QStringLiteral("備份檔已損壞: 檔案名稱 %1 指向資料夾以外").arg(name).toStdString());
            // The target is looked at only when the mode asks (its name is checked by OnRestoreFile).
            const QFileInfo existing(RestoreMode == rmAll ? QString() : target);
            const bool exists = RestoreMode != rmAll && existing.exists();
            const quint32 theirs = exists ? toFatDateTime(existing.lastModified()) : 0;
            bool doRestore = false;
            switch (RestoreMode) {
            case rmAll: doRestore = true; break;
            case rmNoOverwrite: doRestore = !exists; break;
            // Strictly older in packed form, so files whose times fall into the same two-second
            // step count as equal and are not replaced.
            case rmNewer: doRestore = !exists || theirs < quint32(date); break;
            case rmExisting: doRestore = exists; break;
            case rmExistingNewer: doRestore = exists && theirs < quint32(date); break;
            }
            m_entry = name;
            // Reset before the handler runs, so bounds that applied to the previous entry do not
            // carry over to this one.
            m_bounds = EntryBounds{};
            m_entryBytes = 0;
            m_entryStart.clear();
            if (OnRestoreFile) OnRestoreFile(this, target, date, doRestore);
            m_entry.clear();
            const QFileInfo targetInfo(doRestore ? target : QString());
            if (doRestore && !QDir().mkpath(targetInfo.absolutePath())) doRestore = false;
            if (doRestore && targetInfo.isDir()) throw Abort{errReadFile, cannotWriteFile(target, EISDIR)};
            if (!doRestore) {
                // The data still has to be consumed, or the next read would take piece bytes for a
                // name length.
                DeCompress(src, nullptr, false);
                continue;
            }
            std::unique_ptr<ProgramTemporary> temp;
            if (!WriteInPlace) {
                temp = std::make_unique<ProgramTemporary>();
                QString why;
                if (!temp->create(targetInfo.absolutePath(), ProgramTemporary::Restore, targetInfo.fileName(), &why))
                    throw Abort{errReadFile, cannotWriteFile(target, why)};
            }
            pending = PendingFile{target, std::move(temp), date, nullptr};
            // The data goes either to the temporary's path or straight to the target, which the
            // Truncate flag empties at once.
            pending.file = std::make_unique<QFile>(pending.temp ? pending.temp->path() : target);
            if (!pending.file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
                throw Abort{errReadFile, cannotWriteFile(target, errno)};
            pendingWrites = true;
            m_current = target;
            DeCompress(src, pending.file.get(), true);
        }
    } catch (const Abort& a) {
        fail(a.code, a.detail);
    } catch (const TBackupFormatError& e) {
        // Damage gets its own code, so this handler has to stand before the general one for
        // std::exception.
        fail(errArchiveType, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        fail(errReadArchive, QString::fromUtf8(e.what()));
    }
    // Drops the unfinished entry; its file is closed before the temporary goes.
    pending.file.reset();
    pending.temp.reset();
    volumeFile.reset();
    for (PendingFile& f : done) {
        QString why;
        // The first rename that fails sets m_error, and the files after it are then neither
        // renamed nor counted. Files written in place have no temporary and are just counted.
        if (m_error == 0 && m_continue && f.temp && !f.temp->renameTo(f.target, &why))
            fail(errReadFile, cannotWriteFile(f.target, why));
        if (m_error == 0 && m_continue) ++m_stored;
    }
    done.clear(); // the ones not renamed are removed
    const bool ok = m_error == 0 && m_continue;
    m_current.clear();
    const bool cont = m_continue;
    progress(QString(), 100);
    m_continue = cont;
    m_busy = false;
    if (m_error) MessageError(m_error);
    return ok;
}

QString TBackupFile::GetArchiveTitle(const QString& archive, QStringList* fileIds)
{
    m_total = 0;
    m_fileCount = 0;
    m_stored = 0;
    if (archive == kStream) return {};
    if (!QFileInfo(archive).isFile()) return {};
    QFile f(archive);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = errReadArchive;
        m_detail = cannotRead(archive, errno);
        MessageError(m_error);
        return {};
    }
    return GetArchiveTitleFromStream(&f, fileIds);
}

// Reads the header and, if fileIds is given, the file list, but no further. When the first entry
// is not the list, fileIds keeps its old contents.
QString TBackupFile::GetArchiveTitleFromStream(QIODevice* stream, QStringList* fileIds)
{
    if (!stream) return {};
    m_error = 0;
    m_detail.clear();
    m_total = 0;
    m_fileCount = 0;
    QString title;
    try {
        const qint32 titleLength = readI32(stream);
        if (titleLength < 0 || titleLength > kMaxName) damaged("標題的長度不可能");
        title = decodeText(readExact(stream, titleLength));
        m_total = quint32(readI32(stream));
        m_fileCount = readI32(stream);
        const qint32 n = readI32(stream);
        if (n > 0 && fileIds) {
            if (n > kMaxName) damaged("檔案名稱的長度不可能");
            if (readExact(stream, n) == kFileList) {
                // Steps over the entry's date, which is not needed here.
                readI32(stream);
                QBuffer list;
                list.open(QIODevice::WriteOnly);
                // An earlier operation that was stopped leaves this false, and DeCompress would
                // then read nothing.
                m_continue = true;
                m_cap = kMaxFileList; // read into memory: bounded
                try {
                    DeCompress(stream, &list, true);
                } catch (...) {
                    // Cleared on both ways out; a cap left behind would limit the files of a later
                    // restore.
                    m_cap = -1;
                    throw;
                }
                m_cap = -1;
                const QString text = decodeText(list.data());
                fileIds->clear();
                for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) *fileIds << line;
            }
        }
    } catch (const Abort& a) {
        // Read errors and damage share this code here; the detail still tells them apart.
        m_error = errArchiveType;
        m_detail = a.detail;
    } catch (const std::exception& e) {
        m_error = errArchiveType;
        m_detail = QString::fromUtf8(e.what());
    }
    if (m_error) {
        MessageError(m_error);
        return {};
    }
    return title;
}
