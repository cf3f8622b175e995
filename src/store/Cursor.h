#pragma once
// Cursors: a selection of records of one table (oids in the selection's order) with a current row and a
// record buffer that the current record is fetched into.
//
// - select() selects every record in storage (oid) order; select(query) / select("condition text")
//   select with a condition in the store's dialect. A query that does not parse or names a missing field
//   selects no rows; file errors raise dbException.
// - The moves (gotoFirst/Next/Prev/Last) do not fetch; dbCursor<T>::next/prev/first/last and
//   tavixCursor<T>::next/atPosition/find/at do.
// - Records fetched are copies: changes reach the file only through update(), insert or remove.

#include <vector>

#include <QString>

#include "store/Database.h"
#include "store/Query.h"
#include "store/Reference.h"
#include "store/Schema.h"

class dbAnyCursor {
public:
    dbAnyCursor(dbTableDescriptor& table, dbCursorType type, void* record, dbDatabase* database = nullptr);
    virtual ~dbAnyCursor() = default;
    dbAnyCursor(const dbAnyCursor&) = delete;
    dbAnyCursor& operator=(const dbAnyCursor&) = delete;

    int select(); // all records, storage order
    int select(dbQuery& query);
    int select(dbQuery& query, dbCursorType type);
    int select(const char* condition);
    int select(const char* condition, dbCursorType type);
    int select(const QString& condition);

    int getNumberOfRecords() const { return int(selection_.size()); }
    bool isEmpty() const { return selection_.empty(); }
    bool hasCurrent() const { return pos_ >= 0; }

    bool gotoFirst();
    bool gotoLast();
    bool gotoNext();
    bool gotoPrev();

    void fetch();      // current record into the buffer; 15 without one, 14 when it was deleted
    void* fetchNext(); // gotoNext + fetch; null at the end
    void update();     // 16 read-only, 15 without a current record
    void remove();     // deletes the current record; the next becomes current (the previous at the end)
    void removeAllSelected();
    void reset();                               // no selection, no current record
    void setCurrent(const dbAnyReference& ref); // 8 for null; 14 for a deleted record; selection := that record

    oid_t currentOid() const { return pos_ >= 0 ? selection_[size_t(pos_)] : 0; }
    int currentRow() const { return pos_; }
    const std::vector<oid_t>& selection() const { return selection_; }

protected:
    int runSelect(const dbQuery* query);
    void raiseNoCurrent() const;

    dbDatabase* db_;
    dbTableDescriptor* table_;
    dbCursorType type_;
    void* record_;
    std::vector<oid_t> selection_;
    int pos_ = -1; // index of the current row, -1 none
};

template <class T> class dbCursor : public dbAnyCursor {
public:
    explicit dbCursor(dbCursorType type = dbCursorViewOnly) : dbAnyCursor(T::dbDescriptor(), type, &rec) {}
    explicit dbCursor(int type) : dbCursor(type ? dbCursorForUpdate : dbCursorViewOnly) {}
    dbCursor(dbDatabase* database, dbCursorType type = dbCursorViewOnly)
        : dbAnyCursor(T::dbDescriptor(), type, &rec, database)
    {}

    T* get() { return hasCurrent() ? &rec : nullptr; }
    T* operator->()
    {
        if (!hasCurrent()) throw dbException(dbNoCurrentRecord, QStringLiteral("No current record"));
        return &rec;
    }
    const T& operator*() { return *operator->(); }
    T* next()
    {
        if (!gotoNext()) return nullptr;
        fetch();
        return &rec;
    }
    T* prev()
    {
        if (!gotoPrev()) return nullptr;
        fetch();
        return &rec;
    }
    T* first()
    {
        if (!gotoFirst()) return nullptr;
        fetch();
        return &rec;
    }
    T* last()
    {
        if (!gotoLast()) return nullptr;
        fetch();
        return &rec;
    }
    T* at(const dbReference<T>& ref)
    {
        setCurrent(ref);
        return &rec;
    }
    dbReference<T> currentId() const { return dbReference<T>(currentOid()); }
    T& record() { return rec; }

private:
    T rec;
};

// A cursor that keeps the 0-based row of its current record within the selection (combo boxes map their
// item index to a record and back through it).
class tavixAnyCursor : public dbAnyCursor {
public:
    using dbAnyCursor::dbAnyCursor;
    bool gotoPosition(unsigned n); // false when there is no row n (the current row is then unchanged)
    unsigned getPosition() const { return pos_ < 0 ? 0u : unsigned(pos_); }
};

template <class T> class tavixCursor : public tavixAnyCursor {
public:
    explicit tavixCursor(dbCursorType type = dbCursorViewOnly) : tavixAnyCursor(T::dbDescriptor(), type, &rec) {}
    explicit tavixCursor(int type) : tavixCursor(type ? dbCursorForUpdate : dbCursorViewOnly) {}

    T* get() { return hasCurrent() ? &rec : nullptr; }
    T* operator->()
    {
        if (!hasCurrent()) throw dbException(dbAssertionFailed);
        return &rec;
    }
    T* next()
    {
        if (!gotoNext()) return nullptr;
        fetch();
        return &rec;
    }
    T* prev()
    {
        if (!gotoPrev()) return nullptr;
        fetch();
        return &rec;
    }
    T* first()
    {
        if (!gotoFirst()) return nullptr;
        fetch();
        return &rec;
    }
    T* last()
    {
        if (!gotoLast()) return nullptr;
        fetch();
        return &rec;
    }
    T* atPosition(unsigned n)
    {
        if (!gotoPosition(n)) return nullptr;
        fetch();
        return &rec;
    }
    // Walks the selection from the first row; null (cursor on the last row) when no row matches.
    T* find(const dbReference<T>& ref)
    {
        if (!gotoFirst()) return nullptr;
        do {
            if (currentOid() == ref.getOid()) {
                fetch();
                return &rec;
            }
        } while (gotoNext());
        return nullptr;
    }
    // Null, cursor unchanged, for a null reference or a deleted record.
    T* at(const dbReference<T>& ref)
    {
        if (ref.isNull() || !db_->exists(*table_, ref.getOid())) return nullptr;
        setCurrent(ref);
        return &rec;
    }
    dbReference<T> currentId() const { return dbReference<T>(currentOid()); }
    T& record() { return rec; }

private:
    T rec;
};
