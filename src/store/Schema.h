#pragma once
// Record descriptions. A record type is a plain struct that owns its values (QString texts) and declares
//
//     static dbTableDescriptor& dbDescriptor();
//
// defined in its unit as a function-local static built from its field list in declared order, e.g.
//
//     dbTableDescriptor& AccCat::dbDescriptor() {
//         static dbTableDescriptor d = dbTableDescriptor::make<AccCat>("AccCat", {
//             dbField("type", &AccCat::type), dbKey("accCode", &AccCat::accCode, HASHED),
//             dbField("chinese", &AccCat::chinese), dbField("childs", &AccCat::childs), ...});
//         return d;
//     }
//
// Registration (dbRegisterTable, or registerStoreTables for the tables of the store itself) makes a table
// part of every database opened afterwards; registering while a database is open creates it at once.
//
// Storage: one SQL table per record type with `oid INTEGER PRIMARY KEY AUTOINCREMENT` (never reused) and
// one column per field. A reference is an INTEGER oid (NULL for null). An owner array (dbOwner) has no
// column: its elements are the records of the child table whose inverse reference (dbRelation) names this
// record, in oid order, and they are deleted with it. Any other array of references is kept in the ordered
// side table "<Table>_<field>" (owner, pos, child). An array of int1 is a BLOB.

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "store/DateTime.h"
#include "store/Reference.h"
#include "store/Types.h"

enum dbIndexFlags { HASHED = 1, INDEXED = 2 };

enum class dbFieldKind {
    Bool,
    Int1,
    Int2,
    Int4,
    Int8,
    Real4,
    Real8,
    String,
    Date,
    Reference,
    OwnerArray,
    RefArray,
    ByteArray
};

struct dbFieldDescriptor {
    QString name;
    dbFieldKind kind = dbFieldKind::Int4;
    int indexFlags = 0;
    std::function<void*(void*)> address;        // the member inside a record object
    dbTableDescriptor& (*refTable)() = nullptr; // Reference / arrays of references: the target table
    QString inverse; // OwnerArray: the child's reference field; Reference: the owner's array field
    std::function<std::vector<oid_t>(void*)> readRefs; // arrays of references
    std::function<void(void*, const std::vector<oid_t>&)> writeRefs;

    bool isStored() const { return kind != dbFieldKind::OwnerArray && kind != dbFieldKind::RefArray; }
    const char* sqlType() const;
};

namespace dbDetail {
template <class M> struct KindOf;
template <> struct KindOf<bool> {
    static constexpr dbFieldKind kind = dbFieldKind::Bool;
};
template <> struct KindOf<int1> {
    static constexpr dbFieldKind kind = dbFieldKind::Int1;
};
template <> struct KindOf<int2> {
    static constexpr dbFieldKind kind = dbFieldKind::Int2;
};
template <> struct KindOf<int4> {
    static constexpr dbFieldKind kind = dbFieldKind::Int4;
};
template <> struct KindOf<int8> {
    static constexpr dbFieldKind kind = dbFieldKind::Int8;
};
template <> struct KindOf<real4> {
    static constexpr dbFieldKind kind = dbFieldKind::Real4;
};
template <> struct KindOf<real8> {
    static constexpr dbFieldKind kind = dbFieldKind::Real8;
};
template <> struct KindOf<QString> {
    static constexpr dbFieldKind kind = dbFieldKind::String;
};
template <> struct KindOf<tavixTDateTime> {
    static constexpr dbFieldKind kind = dbFieldKind::Date;
};
template <> struct KindOf<dbArray<int1>> {
    static constexpr dbFieldKind kind = dbFieldKind::ByteArray;
};
template <class U> struct KindOf<dbReference<U>> {
    static constexpr dbFieldKind kind = dbFieldKind::Reference;
    static dbTableDescriptor& table() { return dbTableOf<U>(); }
};
template <class U> struct KindOf<dbArray<dbReference<U>>> {
    static constexpr dbFieldKind kind = dbFieldKind::RefArray;
    static dbTableDescriptor& table() { return dbTableOf<U>(); }
};
template <class M> constexpr bool hasTable = false;
template <class U> constexpr bool hasTable<dbReference<U>> = true;
template <class U> constexpr bool hasTable<dbArray<dbReference<U>>> = true;
} // namespace dbDetail

// A plain field (optionally with index flags HASHED / INDEXED).
template <class T, class M> dbFieldDescriptor dbField(const char* name, M T::*member, int indexFlags = 0)
{
    dbFieldDescriptor f;
    f.name = QString::fromLatin1(name);
    f.kind = dbDetail::KindOf<M>::kind;
    f.indexFlags = indexFlags;
    f.address = [member](void* rec) -> void* { return &(static_cast<T*>(rec)->*member); };
    if constexpr (dbDetail::hasTable<M>) f.refTable = &dbDetail::KindOf<M>::table;
    if constexpr (dbDetail::KindOf<M>::kind == dbFieldKind::RefArray) {
        f.readRefs = [member](void* rec) {
            std::vector<oid_t> out;
            for (const auto& r : (static_cast<T*>(rec)->*member)) out.push_back(r.getOid());
            return out;
        };
        f.writeRefs = [member](void* rec, const std::vector<oid_t>& oids) {
            auto& arr = static_cast<T*>(rec)->*member;
            arr.clear();
            for (oid_t o : oids) arr.append(typename M::value_type(o));
        };
    }
    return f;
}
template <class T, class M> dbFieldDescriptor dbKey(const char* name, M T::*member, int indexFlags)
{
    return dbField(name, member, indexFlags);
}
template <class T, class M> dbFieldDescriptor dbDescribeField(const char* name, M T::*member, int indexFlags = 0)
{
    return dbField(name, member, indexFlags);
}

// An owner array: the records of the child table whose reference field `inverse` names this record.
template <class T, class U>
dbFieldDescriptor dbOwner(const char* name, dbArray<dbReference<U>> T::*member, const char* inverse)
{
    dbFieldDescriptor f = dbField(name, member);
    f.kind = dbFieldKind::OwnerArray;
    f.inverse = QString::fromLatin1(inverse);
    return f;
}
// The child side of an owner array: deleting the owner deletes this record.
template <class T, class U>
dbFieldDescriptor dbRelation(const char* name, dbReference<U> T::*member, const char* inverse, int indexFlags = 0)
{
    dbFieldDescriptor f = dbField(name, member, indexFlags);
    f.inverse = QString::fromLatin1(inverse);
    return f;
}

class dbTableDescriptor {
public:
    template <class T> static dbTableDescriptor make(const char* name, std::vector<dbFieldDescriptor> fields)
    {
        dbTableDescriptor d;
        d.name = QString::fromLatin1(name);
        d.fields = std::move(fields);
        d.resetRecord = [](void* p) { *static_cast<T*>(p) = T(); };
        d.newRecord = [] { return std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); }); };
        return d;
    }

    QString name;
    std::vector<dbFieldDescriptor> fields;
    std::function<void(void*)> resetRecord;           // give the record its default values
    std::function<std::shared_ptr<void>()> newRecord; // a default record of this type

    const dbFieldDescriptor* find(const QString& fieldName) const;
    QString sideTable(const dbFieldDescriptor& f) const { return name + QLatin1Char('_') + f.name; }
    // Columns that are not fields but should be indexed together, e.g. {"accCat","generalLedger"}.
    std::vector<std::vector<QString>> extraIndexes;
};

// Make a table part of every database opened from now on (and create it now when one is open).
void dbRegisterTable(dbTableDescriptor& table);
template <class T> void dbRegisterTable() { dbRegisterTable(T::dbDescriptor()); }
const std::vector<dbTableDescriptor*>& dbRegisteredTables();
