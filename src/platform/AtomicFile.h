#pragma once
// Replacing a file safely: the new content goes to a temporary file in the target's folder (the
// program's own, ProgramTemporary.h, locked while it is written, so a killed write leaves a leftover
// the next clean-up knows), is flushed to disk and then renamed over the target in one step. When
// anything fails the temporary file is removed, the old target stays exactly as it was, and the
// error says so, naming the file and the cause.

#include <QByteArray>
#include <QString>

#include <functional>

// `write` fills the temporary file named by its first argument (it may truncate it, not recreate it:
// the lock holds the file created) and returns false with a reason on failure.
bool replaceFileAtomically(const QString& path,
                           const std::function<bool(const QString& tempPath, QString* error)>& write, QString* error);

// `written`, when given, is called once the bytes are in the temporary file, before it is renamed
// (a test stops the program there).
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         const std::function<void()>& written = {});

// fsync(2) of a file or a folder (a folder makes the renames in it durable).
bool syncToDisk(const QString& path);
// Renames `from` over `to` (same file system) and makes the rename durable; false with the reason.
bool renameDurably(const QString& from, const QString& to, QString* error);

// Gives the file at `path` the permissions (and the group, where allowed) of the file at `like`, or
// those a new file gets where there is none: the books a restore or a replacement puts beside others.
void takePermissions(const QString& path, const QString& like);

// Why a file operation failed, from its errno, in the user's words: "磁碟或資料夾已滿", "沒有權限", ...
QString fileErrorCause(int errnum);
