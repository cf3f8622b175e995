#pragma once
// Basic types of the data store: the integer and real widths that record fields use,
// object identities and the store's exception.

#include <cstdint>
#include <exception>
#include <string>

#include <QString>

using int1 = std::int8_t;
using int2 = std::int16_t;
using int4 = std::int32_t;
using int8 = std::int64_t;
using real4 = float;
using real8 = double;
using oid_t = std::int64_t; // 0 is the null identity

enum dbCursorType { dbCursorViewOnly = 0, dbCursorForUpdate = 1 };
enum dbLockType { dbNoLock = 0, dbSharedLock = 1, dbUpdateLock = 2, dbExclusiveLock = 3 };

// Error codes carried by dbException.
enum dbErrorCode {
    dbAssertionFailed = 0,           // no message (also a cursor's arrow without a current record)
    dbDatabaseOpenError = 4,         // "Database open error"
    dbFileError = 5,                 // an I/O, disk-full or corruption error of the file
    dbLockedByOtherProcess = 6,      // the file is held by another process
    dbNullReferenceError = 8,        // "Attempt to set NULL reference as cursor current value"
    dbDeletedObject = 14,            // "Access to deleted object"
    dbNoCurrentRecord = 15,          // "No current record" / "Attempt to remove unexisted record"
    dbReadOnlyCursor = 16,           // "Cursor is read-only"
    dbIncompatibleSchemaChange = 17, // "Incompatible schema change"
    dbNotOpen = 18,                  // "Database is not open"
    dbSqlError = 19,                 // a statement of the hot-path helper failed, or a constraint
    dbCommitOutcomeUnknown = 20,     // a commit sent to the file whose answer was lost: stored or not
    dbBooksTakenOver = 21,           // another program took the books over: this one writes them no more
                                     // (the message says who, in the user's words)
    dbBooksReplaced = 22             // another file stands at the books' path: nothing is written to either
};

// The store's exception: a code, a message (may be empty) and an integer argument.
class dbException : public std::exception {
public:
    explicit dbException(int code, const QString& message = QString(), int arg = 0)
        : code_(code), arg_(arg), message_(message), utf8_(message.toStdString())
    {}
    int getErrCode() const noexcept { return code_; }
    int code() const noexcept { return code_; }
    int getArgument() const noexcept { return arg_; }
    // The message, or null when there is none.
    const char* getMsg() const noexcept { return message_.isEmpty() ? nullptr : utf8_.c_str(); }
    QString message() const { return message_; }
    const char* what() const noexcept override { return message_.isEmpty() ? "dbException" : utf8_.c_str(); }

private:
    int code_;
    int arg_;
    QString message_;
    std::string utf8_;
};
