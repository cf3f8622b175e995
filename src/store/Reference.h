/*
 * Represents a link between records as a bare 64-bit identity, and a list field as a wrapper over
 * std::vector whose indexed access is bounds-checked. The typed reference adds only its target
 * type to the untyped one, so a field's type is enough to find the target table, while comparisons
 * and null tests look at the identity alone. Following a reference is not done here: nothing in
 * these types loads a record or checks that one exists.
 */
#pragma once
// References between records (an object identity, 0 = null) and the array type of record fields.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "store/Types.h"

class dbTableDescriptor;

// The table descriptor of record type T (every record type declares `static dbTableDescriptor& dbDescriptor()`).
template <class T> dbTableDescriptor& dbTableOf() { return T::dbDescriptor(); }

class dbAnyReference {
public:
    dbAnyReference() = default;
    explicit dbAnyReference(oid_t oid) : oid(oid) {}
    oid_t getOid() const { return oid; }
    bool isNull() const { return oid == 0; }
    friend bool operator==(const dbAnyReference& a, const dbAnyReference& b) { return a.oid == b.oid; }
    friend bool operator!=(const dbAnyReference& a, const dbAnyReference& b) { return a.oid != b.oid; }

protected:
    oid_t oid = 0;
};

// T is only a tag and is never stored, so a declared but not yet defined record type will do. Two
// record types can therefore refer to each other.
template <class T> class dbReference : public dbAnyReference {
public:
    dbReference() = default;
    explicit dbReference(oid_t oid) : dbAnyReference(oid) {}
    // Implicit, unlike the oid constructor, so nullptr can be passed or returned where a reference
    // is expected.
    dbReference(std::nullptr_t) {}
    dbReference& operator=(std::nullptr_t)
    {
        oid = 0;
        return *this;
    }
    bool operator==(const dbReference& o) const { return oid == o.oid; }
    bool operator!=(const dbReference& o) const { return oid != o.oid; }
};

class dbAnyArray {};

// A growable array that owns its elements. Element access beyond the length is an assertion of the
// store (dbException code 0, "index < len").
template <class T> class dbArray : public dbAnyArray {
public:
    using value_type = T;
    dbArray() = default;
    dbArray(std::initializer_list<T> init) : items(init) {}
    dbArray(const T* ptr, size_t len) : items(ptr, ptr + len) {}

    size_t length() const { return items.size(); }
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    const T& operator[](size_t i) const
    {
        check(i);
        return items[i];
    }
    T& operator[](size_t i)
    {
        check(i);
        return items[i];
    }
    const T* get() const { return items.data(); }
    // Raw access without the index check. The pointer stops being valid once an append, insert or
    // resize reallocates the vector.
    T* update() { return items.data(); }
    void append(const T& v) { items.push_back(v); }
    // A position past the end is clamped, so insert(v, 10) on 3 elements appends. Without a
    // position the element goes to the front.
    void insert(const T& v, size_t pos = 0) { items.insert(items.begin() + std::min(pos, items.size()), v); }
    void remove(size_t pos, size_t n = 1)
    {
        if (pos >= items.size()) return;
        // The end is clamped to the length: with 5 elements, remove(3, 4) gives min(5, 7) = 5 and
        // erases elements 3 and 4.
        items.erase(items.begin() + pos, items.begin() + std::min(items.size(), pos + n));
    }
    void resize(size_t n) { items.resize(n); }
    void clear() { items.clear(); }
    void assign(const T* ptr, size_t len, bool /*copy*/ = true) { items.assign(ptr, ptr + len); }
    int indexOf(const T& v) const
    {
        // Linear search by ==. Of several equal elements the first one's index is returned.
        auto it = std::find(items.begin(), items.end(), v);
        return it == items.end() ? -1 : int(it - items.begin());
    }
    typename std::vector<T>::const_iterator begin() const { return items.begin(); }
    typename std::vector<T>::const_iterator end() const { return items.end(); }
    bool operator==(const dbArray& o) const { return items == o.items; }
    std::vector<T>& vector() { return items; }
    const std::vector<T>& vector() const { return items; }

private:
    void check(size_t i) const
    {
        // One comparison is enough because size_t is unsigned: an index of -1 arrives as a huge
        // value and is refused too.
        if (i >= items.size()) throw dbException(dbAssertionFailed, QStringLiteral("index < len"));
    }
    std::vector<T> items;
};
