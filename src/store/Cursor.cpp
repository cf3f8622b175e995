/*
 * Moves a position through a list of oids and copies the record there into a buffer owned by the
 * caller. A select fills the list and fetches its first record, while the goto methods change only
 * the position. Changes go from the buffer to the database through update(), and the removing
 * methods keep list, position and buffer in step.
 */
#include "store/Cursor.h"

// A null database means the global db. dbCursor passes the address of a member not yet
// constructed, so the record must not be touched here.
dbAnyCursor::dbAnyCursor(dbTableDescriptor& table, dbCursorType type, void* record, dbDatabase* database)
    : db_(database ? database : &db), table_(&table), type_(type), record_(record)
{}

void dbAnyCursor::reset()
{
    selection_.clear();
    pos_ = -1;
}

int dbAnyCursor::runSelect(const dbQuery* query)
{
    reset();
    if (!db_->selectOids(*table_, query, selection_)) {
        // A refused query looks like an empty result: 0 rows and no current record.
        reset();
        return 0;
    }
    if (!selection_.empty()) {
        pos_ = 0;
        fetch();
    }
    return int(selection_.size());
}

int dbAnyCursor::select() { return runSelect(nullptr); }
int dbAnyCursor::select(dbQuery& query) { return runSelect(&query); }
int dbAnyCursor::select(dbQuery& query, dbCursorType type)
{
    // The new type stays in force for later selects and updates.
    type_ = type;
    return runSelect(&query);
}
int dbAnyCursor::select(const char* condition)
{
    dbQuery q(condition);
    return runSelect(&q);
}
int dbAnyCursor::select(const char* condition, dbCursorType type)
{
    type_ = type;
    return select(condition);
}
int dbAnyCursor::select(const QString& condition)
{
    dbQuery q;
    q.append(condition);
    return runSelect(&q);
}

bool dbAnyCursor::gotoFirst()
{
    if (selection_.empty()) return false;
    pos_ = 0;
    return true;
}

bool dbAnyCursor::gotoLast()
{
    if (selection_.empty()) return false;
    pos_ = int(selection_.size()) - 1;
    return true;
}

bool dbAnyCursor::gotoNext()
{
    // On the last row this returns false and stays there; without a current row it does not start
    // at the first.
    if (pos_ < 0 || pos_ + 1 >= int(selection_.size())) return false;
    ++pos_;
    return true;
}

bool dbAnyCursor::gotoPrev()
{
    if (pos_ <= 0) return false;
    --pos_;
    return true;
}

void dbAnyCursor::raiseNoCurrent() const { throw dbException(dbNoCurrentRecord, QStringLiteral("No current record")); }

void dbAnyCursor::fetch()
{
    if (pos_ < 0) raiseNoCurrent();
    // A row deleted since the select is noticed only here, as the selection holds bare oids.
    if (!db_->fetchRecord(*table_, selection_[size_t(pos_)], record_))
        throw dbException(dbDeletedObject, QStringLiteral("Access to deleted object"));
}

void* dbAnyCursor::fetchNext()
{
    if (!gotoNext()) return nullptr;
    fetch();
    return record_;
}

void dbAnyCursor::update()
{
    if (type_ != dbCursorForUpdate) throw dbException(dbReadOnlyCursor, QStringLiteral("Cursor is read-only"));
    if (pos_ < 0) raiseNoCurrent();
    db_->updateRecord(*table_, selection_[size_t(pos_)], record_);
}

void dbAnyCursor::remove()
{
    if (type_ != dbCursorForUpdate) throw dbException(dbReadOnlyCursor, QStringLiteral("Cursor is read-only"));
    if (pos_ < 0) throw dbException(dbNoCurrentRecord, QStringLiteral("Attempt to remove unexisted record"));
    db_->removeRecord(*table_, selection_[size_t(pos_)]);
    // Erased only after the database has removed the record, so an exception there leaves the
    // selection whole. With oids 5, 7, 9 and the position on 7, the position then points at 9.
    selection_.erase(selection_.begin() + pos_);
    if (selection_.empty()) {
        pos_ = -1;
        table_->resetRecord(record_);
        return;
    }
    // Removing the last row steps back to the one before it.
    if (pos_ >= int(selection_.size())) pos_ = int(selection_.size()) - 1;
    // The next record may have gone with the removed one (an owner's elements): skip those.
    while (!selection_.empty()) {
        if (db_->fetchRecord(*table_, selection_[size_t(pos_)], record_)) return;
        selection_.erase(selection_.begin() + pos_);
        // Once the list is empty this gives -1 and the loop ends.
        if (pos_ >= int(selection_.size())) pos_ = int(selection_.size()) - 1;
    }
    pos_ = -1;
    table_->resetRecord(record_);
}

void dbAnyCursor::removeAllSelected()
{
    if (type_ != dbCursorForUpdate) throw dbException(dbReadOnlyCursor, QStringLiteral("Cursor is read-only"));
    for (oid_t oid : selection_) {
        // Removing an owner can delete elements that are also selected, and removeRecord throws
        // for a row already gone.
        if (db_->exists(*table_, oid)) db_->removeRecord(*table_, oid);
    }
    reset();
    table_->resetRecord(record_);
}

void dbAnyCursor::setCurrent(const dbAnyReference& ref)
{
    if (ref.isNull())
        throw dbException(dbNullReferenceError,
                          QStringLiteral("Attempt to set NULL reference as cursor current value"));
    // Fetched before the selection is replaced, so a deleted record leaves selection and position
    // as they were.
    if (!db_->fetchRecord(*table_, ref.getOid(), record_))
        throw dbException(dbDeletedObject, QStringLiteral("Access to deleted object"));
    selection_.assign(1, ref.getOid());
    pos_ = 0;
}

bool tavixAnyCursor::gotoPosition(unsigned n)
{
    // With three rows, 0 to 2 are accepted.
    if (n >= selection_.size()) return false;
    pos_ = int(n);
    return true;
}
