#pragma once
// Queries: a condition built from text pieces and bound parameters, in the store's condition dialect
// ("accCode=", code, "and length(childs)=0 order by accCode"). Text pieces are query text written by the
// program; every value — numbers, texts, references, dates — travels as a bound parameter and is never
// pasted into SQL. Numbers, references and dates passed as variables are read through their address when
// the select runs (so a query built once can be run again after the variable changes); texts are copied
// when they are added. Temporaries (literals, expressions) are copied as values.

#include <type_traits>
#include <vector>

#include <QString>

#include "store/Reference.h"
#include "store/Types.h"

class dbTableDescriptor;

struct dbQueryElement {
    enum Kind { Text, Int, Real, Bool, String, Reference };
    Kind kind = Text;
    QString text;              // Text: the query text; String: the bound text
    const void* ptr = nullptr; // Int/Real/Bool/Reference bound by address (null: use the copied value)
    int width = 4;             // Int: size of the bound integer in bytes; Real: 4 or 8
    bool isUnsigned = false;   // Int: an unsigned integer
    qint64 intValue = 0;       // copied values
    double realValue = 0;
    dbTableDescriptor& (*refTable)() = nullptr; // Reference: the referenced table

    qint64 intNow() const; // the value read now (through the address when bound by address)
    double realNow() const;
    oid_t oidNow() const;
};

// A piece of query built by the program (for example the date builders of tavixTDateTime).
// Appended to a dbQuery it stands in parentheses.
class dbQueryExpression {
public:
    dbQueryExpression() = default;
    dbQueryExpression& text(const QString& t);
    dbQueryExpression& bindReal(const double* p);
    dbQueryExpression& bindRealValue(double v);
    const std::vector<dbQueryElement>& elements() const { return elems; }
    std::vector<dbQueryElement> elems;
};

class dbQuery {
public:
    dbQuery() = default;
    dbQuery(const char* condition) { append(condition); }

    dbQuery& reset()
    {
        elems.clear();
        return *this;
    }
    bool isEmpty() const { return elems.empty(); }

    // Start again with a condition text / with an expression (in parentheses).
    dbQuery& operator=(const char* condition)
    {
        reset();
        return append(condition);
    }
    dbQuery& operator=(const dbQueryExpression& e)
    {
        reset();
        return add(e);
    }

    // Query text written by the program.
    dbQuery& append(const char* text);
    dbQuery& append(const QString& text);
    dbQuery& add(const char* text) { return append(text); }
    dbQuery& operator,(const char* text) { return append(text); }

    // An expression, in parentheses.
    dbQuery& add(const dbQueryExpression& e);
    dbQuery& operator,(const dbQueryExpression& e) { return add(e); }

    // Numbers: a variable is bound by address (read when the select runs), a temporary by value.
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) dbQuery& operator,(const I& v)
    {
        return bindInt(&v, int(sizeof(I)), std::is_unsigned_v<I>);
    }
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) dbQuery& operator,(I&& v)
    {
        return bindIntValue(qint64(v));
    }
    template <class F>
    requires std::is_floating_point_v<F> dbQuery &operator,(const F&v)
    {
        if constexpr (sizeof(F) == sizeof(real4))
            return bindReal(&v, 4);
        else if constexpr (sizeof(F) == sizeof(real8))
            return bindReal(&v, 8);
        else
            return bindRealValue(double(v));
    }
    template <class F>
    requires std::is_floating_point_v<F> dbQuery &operator,(F&&v) { return bindRealValue(double(v)); }
    dbQuery& operator,(const bool& v) { return bindBool(&v); }
    dbQuery& operator,(bool&& v) { return bindBoolValue(v); }
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) dbQuery& add(const I& v)
    {
        return bindInt(&v, int(sizeof(I)), std::is_unsigned_v<I>);
    }

    // Texts (narrow or wide alike): always a bound parameter, copied now.
    dbQuery& operator,(const QString& v) { return bindString(v); }
    dbQuery& add(const QString& v) { return bindString(v); }
    dbQuery& add(const char16_t* v);
    dbQuery& add(const wchar_t* v);
    dbQuery& operator,(const char16_t* v) { return add(v); }
    dbQuery& operator,(const wchar_t* v) { return add(v); }
    dbQuery& addText(const char* narrowParam); // a narrow text as a parameter (UTF-8)

    // References: a variable is bound by address, a temporary by value.
    template <class T> dbQuery& operator,(const dbReference<T>& r) { return bindReference(&r, &dbTableOf<T>); }
    template <class T> dbQuery& operator,(dbReference<T>&& r) { return bindReferenceValue(r.getOid(), &dbTableOf<T>); }
    template <class T> dbQuery& add(const dbReference<T>& r) { return bindReference(&r, &dbTableOf<T>); }

    dbQuery& bindInt(const void* p, int width, bool isUnsigned = false);
    dbQuery& bindIntValue(qint64 v);
    dbQuery& bindReal(const void* p, int width);
    dbQuery& bindRealValue(double v);
    dbQuery& bindBool(const bool* p);
    dbQuery& bindBoolValue(bool v);
    dbQuery& bindString(const QString& v);
    dbQuery& bindReference(const dbAnyReference* r, dbTableDescriptor& (*table)());
    dbQuery& bindReferenceValue(oid_t oid, dbTableDescriptor& (*table)());

    const std::vector<dbQueryElement>& elements() const { return elems; }
    // The query as readable text, parameters shown with their current values (for logs and messages).
    QString describe() const;

private:
    std::vector<dbQueryElement> elems;
};

// A user's text made literal inside a like pattern: '%', '_' and the escape character are escaped, for
// use with "like" <pattern> "escape '\\'", e.g. q = "remark like", "%" + dbEscapeLike(text) + "%", "escape '\\'".
QString dbEscapeLike(const QString& text, QChar escape = QLatin1Char('\\'));
