#pragma once
// TBackupFile: packs a list of files into one compressed archive (a .tbf file, optionally split over
// volume files x.002, x.003, ...) and restores such an archive into a folder. No widgets: the screen
// that owns it answers its events.
//
// The byte format (every integer a signed 32-bit little-endian value; texts UTF-8 when written, read
// as UTF-8 when valid and else as Big5, the code page of archives of the Windows program):
//
//   header   titleLength, title, totalBytes (low 32 bits of the sum of the sizes), fileCount
//   entry    nameLength (> 0), name (the absolute path; "FILE:LIST" for the file-ID list),
//            fileDate (MS-DOS packed local date and time), then one run per volume the data spans
//   run      "EC2\0", pieces, 0. A piece is a length k and |k| bytes: k > 0 one whole zlib stream
//            inflating to at most 16384 bytes, k < 0 at most 16384 bytes as they are
//   split    12, "NEXT:DISK" and the next volume's three digits; only after a run end, last in its
//            volume; the next volume starts with the next run of the same file
//   end      0, only in the last volume
//
// Hardened against hostile archives: every length is checked before it is used (titles and names
// 1..4096 bytes, raw pieces 1..16384, compressed ones within zlib's bound and inflating to exactly one
// whole stream of at most 16384 bytes), an early end is an error code, and a name never leads outside
// the restore folder. An archive whose bytes are wrong or cut short is "damaged"; one the system cannot
// read (a disk pulled out, a read error) is "unreadable" with the system's cause, never damaged. Restored files are written under temporary names and renamed
// over their targets only once the archive was read to its end field; an archive is written under
// temporary names and renamed over the archive (and its volumes) only after its end field is on
// disk, so a failed or cancelled backup leaves an older archive as it was. The temporary names are
// the program's own (ProgramTemporary, held while in use): a backup first removes what a killed run
// left of its archives in the archive's folder. A failure's detail (errorDetail) is said in the
// user's words with its cause (the disk or folder full, no permission, ...).
//
// On Linux there is no archive attribute: SetArchiveFlag and bmIncremental are kept for their stored
// settings, and every listed file is taken.

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

class QFile;
class QIODevice;

enum TBackupMode { bmAll, bmIncremental };
enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };
enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
using TPercentage = int; // 0 to 100

// A fault of the archive's bytes, thrown by DeCompress and turned into an error code by every
// operation that reads an archive.
class TBackupFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// MS-DOS packed date and time (two-second resolution), years clamped to 1980..2107.
quint32 toFatDateTime(const QDateTime& local);
QDateTime fromFatDateTime(quint32 fat); // invalid for an impossible value

class TBackupFile {
public:
    using TProgressEvent =
        std::function<void(TBackupFile* sender, const QString& filename, TPercentage percent, bool& cont)>;
    using TNeedDiskEvent = std::function<void(TBackupFile* sender, quint16 diskId, bool& cont)>;
    using TRestoreFileEvent = std::function<void(TBackupFile* sender, QString& filename, qint32 fa, bool& doRestore)>;
    using TFileRestoredEvent = std::function<void(TBackupFile* sender, QString& filename, QFile& stream)>;
    using TBackupErrorEvent = std::function<void(TBackupFile* sender, qint32 error, const QString& errString)>;

    // Error codes (ErrorText gives their texts).
    enum {
        errReadFile = 1,
        errOverwrite = 2,
        errReadArchive = 3,
        errWriteArchive = 4,
        errArchiveType = 5,
        errCompression = 6,
        errTempFile = 7
    };
    static QString ErrorText(int code);

    static constexpr int kPiece = 16384;
    static constexpr int kSplitReserve = kPiece + 100;
    static constexpr int kMaxName = 4096;
    static constexpr qint64 kMaxFileList = 1 << 20;

    TBackupFile();
    ~TBackupFile();
    TBackupFile(const TBackupFile&) = delete;
    TBackupFile& operator=(const TBackupFile&) = delete;

    // ---- properties ------------------------------------------------------------------------
    QString Version() const { return QStringLiteral("5.10"); }
    void setVersion(const QString&) {}
    QString BackupTitle;
    TBackupMode BackupMode() const { return m_mode; }
    void setBackupMode(TBackupMode mode); // bmIncremental also sets SetArchiveFlag
    TCompressionLevel CompressionLevel = clDefault;
    TRestoreMode RestoreMode = rmAll;
    qint32 MaxSize = 0; // volume size limit in bytes; 0: one file
    bool SetArchiveFlag = false;
    TProgressEvent OnProgress;
    TNeedDiskEvent OnNeedDisk; // without it a next volume is refused (writing) or must be there (reading)
    TRestoreFileEvent OnRestoreFile;
    TFileRestoredEvent OnFileRestored;
    TBackupErrorEvent OnError;
    bool RestoreFullPath = false;
    bool SaveFileID = false;
    // A listed path whose bytes and date come from another file (a database's snapshot stored under
    // the database's own name).
    QMap<QString, QString> Substitutes;
    // A listed path stored under another name (a voucher picture as "images/<n>.jpg").
    QMap<QString, QString> StoredNames;
    // Restored files are written straight to their targets, not under temporary names: the targets
    // are the caller's own temporaries, which it puts in place (and removes after a failure) itself.
    bool WriteInPlace = false;

    // What an entry may hold, set by OnRestoreFile for the entry it decides on (none by default): the
    // most bytes, and the bytes it must start with. The restore ends at the first piece beyond them,
    // before anything more of the entry is inflated, with the refusal's words as its detail.
    struct EntryBounds {
        qint64 maxBytes = -1; // -1: any size
        QString tooLarge;     // the detail when the entry grows past maxBytes
        QByteArray start;     // empty: any bytes
        QString wrongStart;   // the detail when it starts otherwise
    };
    void setEntryBounds(const EntryBounds& bounds) { m_bounds = bounds; }

    // ---- operations ------------------------------------------------------------------------
    bool Backup(const QStringList& files, const QString& archive);
    bool BackupToStream(const QStringList& files, QIODevice* stream);
    bool Restore(const QString& archive, const QString& folder);
    bool RestoreFromStream(QIODevice* stream, const QString& folder);
    QString GetArchiveTitle(const QString& archive, QStringList* fileIds);
    QString GetArchiveTitleFromStream(QIODevice* stream, QStringList* fileIds);
    // Reads one run from source; writes its data to target when write (throws TBackupFormatError).
    void DeCompress(QIODevice* source, QIODevice* target, bool write);
    void MessageError(int code);
    int CompressionRate() const;
    bool Busy() const { return m_busy; }
    void Stop() { m_continue = false; }

    // ---- run state -------------------------------------------------------------------------
    int errorCode() const { return m_error; }
    QString errorDetail() const { return m_detail; } // what went wrong, for the screen's second line
    bool stopped() const { return !m_continue; }
    qint64 totalBytes() const { return m_total; }
    qint32 fileCount() const { return m_fileCount; }
    int storedCount() const { return m_stored; }
    // The title of the archive the last Restore read.
    const QString& archiveTitle() const { return m_title; }
    // While OnRestoreFile decides: the entry's name as stored.
    const QString& entryName() const { return m_entry; }
    // The working list of the last Backup: every file it meant to store, in order.
    const QStringList& workingList() const { return m_list; }
    // The volumes written by the last successful Backup, first to last.
    const QStringList& volumes() const { return m_volumes; }

    // The volume file that follows `archive` as volume `number` (2 for x.002).
    static QString volumeName(const QString& archive, int number);

private:
    struct Writer;
    struct Reader;
    void expandBackupList(const QString& line, const QString& archive);
    bool runBackup(const QStringList& files, const QString& archive, QIODevice* stream);
    bool runRestore(const QString& archive, const QString& folder, QIODevice* stream);
    void fail(int code, const QString& detail);
    void progress(const QString& name, int percent = -1);
    QString targetFor(const QString& folder, const QString& stored) const;
    void boundEntry(const char* bytes, qint64 n);

    TBackupMode m_mode = bmAll;
    bool m_busy = false;
    bool m_continue = true;
    int m_error = 0;
    QString m_detail;
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_written = 0;
    QString m_current;
    QString m_title;
    QString m_entry;
    qint32 m_fileCount = 0;
    qint64 m_cap = -1; // most bytes DeCompress may write (the file-ID list), -1: no limit
    EntryBounds m_bounds; // those of the entry being restored
    qint64 m_entryBytes = 0;
    QByteArray m_entryStart; // its first bytes while fewer than m_bounds.start
    int m_stored = 0;
    QStringList m_list;
    QSet<QString> m_listed; // m_list as a set: a long list is checked for a second naming at once
    QStringList m_volumes;
    std::unique_ptr<struct TBackupZlib> m_zlib;
};
