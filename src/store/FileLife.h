#pragma once
// The life of the file an open database holds, kept apart from the data in it: which file it is, and what
// became of it since it was opened (in reach, lost with its folder, replaced by another file at its path).
//
// A file is known by more than its path: by its identity on the disk (device and inode, where the file
// system keeps them), by its first bytes and those of its write-ahead log (the log's header carries salts
// drawn anew each time the log starts over, so no other file's log carries them), and by the mark of the
// last commit (a random number each commit writes into the books, LastCommit). A file put in place of the
// books (a copy restored by hand, a folder-sync tool) or a share that comes back holding an older copy is
// told from the books themselves by these, never taken for them.

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

struct sqlite3;

// What the path of open books names now.
enum class dbFileAtPath {
    Ours,      // the file this connection holds, with its log
    Gone,      // nothing answers at the path (a share away)
    Remounted, // another mount answers at the path: only the file opened again tells whose it is
    Replaced,  // another file stands at the path, or the log beside it is not this connection's
};

class dbFileLife {
public:
    enum class State { Closed, Open, Lost, Replaced };

    // A new life starts at each open (a default one: closed).
    State state = State::Closed;
    bool suspect = false;  // lost by a malformed read: checked when opened again
    bool damaged = false;  // a check of the file found it damaged
    std::vector<std::function<QString()>> reopenChecks;

    bool lost() const { return state == State::Lost; }
    bool replaced() const { return state == State::Replaced; }
    // Commits of unknown outcome since the books were lost.
    int unknownCommits() const { return int(maybeMarks_.size()); }

    // The books opened at `path` through `h`: their identity taken, the mark the file holds (0: none).
    void opened(const QString& path, sqlite3* h, qint64 mark);
    // After each commit that wrote, each fold and each restart of the log: the headers as they stand now,
    // read through the connection's own handles.
    void committed(sqlite3* h, qint64 mark);
    // A commit whose outcome is unknown: the file may hold its mark or the one before; its log may have
    // started over and its header moved on.
    void commitUnknown(qint64 markSent);
    // A fold of the log that failed part-way: the file's header may have moved on.
    void foldCut() { headUncertain_ = true; }

    // What the path names now: asked of the disk (a stat of the path) and of the log beside it, read afresh
    // and held against this connection's own log.
    dbFileAtPath atPath(const QString& path, sqlite3* h) const;
    // Whether the log beside the path is this connection's own log.
    bool logAtPathIsOwn(const QString& path, sqlite3* h) const { return compareLogs(path, h) == Logs::Same; }
    // Whether the file at the path may be the books this connection last saw, before it is opened again
    // (the file's and the log's headers, where nothing since may have changed them).
    bool mayBeOurs(const QString& path) const;
    // Whether a mark read from a file is the mark of what was last committed here (or of a commit of
    // unknown outcome).
    bool holdsLastCommit(qint64 mark) const;

private:
    // The log at the path against this connection's own: the same file, another (or none), the path does
    // not answer (a share away), or only this connection's own does not (its file gone from under it).
    enum class Logs { Same, Differ, NoAnswer, OwnDead };
    Logs compareLogs(const QString& path, sqlite3* h) const;

    quint64 device_ = 0, node_ = 0;
    QByteArray head_;    // the file's first 100 bytes as this connection last read them
    QByteArray logHead_; // the log's first 32 bytes (empty: nothing written in it yet)
    bool logSeen_ = false;
    qint64 mark_ = 0;
    std::vector<qint64> maybeMarks_;
    bool headUncertain_ = false, logUncertain_ = false;
};

// A fresh random mark for a commit (never 0).
qint64 dbNewCommitMark();
