/*
 * Builds queries as an ordered list of elements, one for each piece of text or bound parameter.
 * The append and bind methods each push an element and return the query, so calls can be chained.
 * Parameters bound by address are read by intNow, realNow and oidNow at the moment of the call,
 * while copied values sit in the element itself. The order of the elements is the order in which
 * the query is later read, and describe writes the same list out as text.
 */
#include "store/Query.h"

#include "store/Schema.h"

namespace {
// A null ptr marks a copied value; the caller then fills in the value field that fits the kind.
dbQueryElement element(dbQueryElement::Kind kind, const void* ptr = nullptr, int width = 8)
{
    dbQueryElement e;
    e.kind = kind;
    e.ptr = ptr;
    e.width = width;
    return e;
}
} // namespace

qint64 dbQueryElement::intNow() const
{
    if (!ptr) return intValue;
    if (kind == Bool) return *static_cast<const bool*>(ptr) ? 1 : 0;
    if (isUnsigned) {
        switch (width) {
        case 1: return *static_cast<const quint8*>(ptr);
        case 2: return *static_cast<const quint16*>(ptr);
        // The unsigned value is reinterpreted as signed, so 18446744073709551615 comes out as -1.
        case 8: return qint64(*static_cast<const quint64*>(ptr));
        default: return *static_cast<const quint32*>(ptr);
        }
    }
    switch (width) {
    case 1: return *static_cast<const int1*>(ptr);
    case 2: return *static_cast<const int2*>(ptr);
    case 8: return *static_cast<const int8*>(ptr);
    default: return *static_cast<const int4*>(ptr);
    }
}

double dbQueryElement::realNow() const
{
    if (!ptr) return realValue;
    // Width must match the bound variable: 4 reads a real4, anything else a full real8.
    return width == 4 ? double(*static_cast<const real4*>(ptr)) : *static_cast<const real8*>(ptr);
}

oid_t dbQueryElement::oidNow() const { return ptr ? static_cast<const dbAnyReference*>(ptr)->getOid() : intValue; }

dbQueryExpression& dbQueryExpression::text(const QString& t)
{
    elems.push_back(element(dbQueryElement::Text));
    elems.back().text = t;
    return *this;
}

dbQueryExpression& dbQueryExpression::bindReal(const double* p)
{
    elems.push_back(element(dbQueryElement::Real, p));
    return *this;
}

dbQueryExpression& dbQueryExpression::bindRealValue(double v)
{
    elems.push_back(element(dbQueryElement::Real));
    elems.back().realValue = v;
    return *this;
}

dbQuery& dbQuery::append(const char* text)
{
    // Null text adds no element, whereas a null text parameter is still bound, as a null QString.
    if (text) append(QString::fromUtf8(text));
    return *this;
}

dbQuery& dbQuery::append(const QString& text)
{
    elems.push_back(element(dbQueryElement::Text));
    elems.back().text = text;
    return *this;
}

dbQuery& dbQuery::add(const dbQueryExpression& expr)
{
    // The parentheses keep an "or" inside the expression from mixing with an "and" next to it.
    append(QStringLiteral("("));
    for (const auto& e : expr.elements()) elems.push_back(e);
    return append(QStringLiteral(")"));
}

dbQuery& dbQuery::add(const char16_t* v) { return bindString(v ? QString::fromUtf16(v) : QString()); }
dbQuery& dbQuery::add(const wchar_t* v) { return bindString(v ? QString::fromWCharArray(v) : QString()); }
dbQuery& dbQuery::addText(const char* v) { return bindString(v ? QString::fromUtf8(v) : QString()); }

// The variable behind p must stay alive as long as the query may be run or described.
dbQuery& dbQuery::bindInt(const void* p, int width, bool isUnsigned)
{
    elems.push_back(element(dbQueryElement::Int, p, width));
    elems.back().isUnsigned = isUnsigned;
    return *this;
}

dbQuery& dbQuery::bindIntValue(qint64 v)
{
    elems.push_back(element(dbQueryElement::Int));
    elems.back().intValue = v;
    return *this;
}

dbQuery& dbQuery::bindReal(const void* p, int width)
{
    elems.push_back(element(dbQueryElement::Real, p, width));
    return *this;
}

dbQuery& dbQuery::bindRealValue(double v)
{
    elems.push_back(element(dbQueryElement::Real));
    elems.back().realValue = v;
    return *this;
}

dbQuery& dbQuery::bindBool(const bool* p)
{
    elems.push_back(element(dbQueryElement::Bool, p));
    return *this;
}

dbQuery& dbQuery::bindBoolValue(bool v)
{
    elems.push_back(element(dbQueryElement::Bool));
    elems.back().intValue = v ? 1 : 0;
    return *this;
}

dbQuery& dbQuery::bindString(const QString& v)
{
    elems.push_back(element(dbQueryElement::String));
    elems.back().text = v;
    return *this;
}

dbQuery& dbQuery::bindReference(const dbAnyReference* r, dbTableDescriptor& (*table)())
{
    elems.push_back(element(dbQueryElement::Reference, r));
    elems.back().refTable = table;
    return *this;
}

dbQuery& dbQuery::bindReferenceValue(oid_t oid, dbTableDescriptor& (*table)())
{
    elems.push_back(element(dbQueryElement::Reference));
    elems.back().intValue = oid;
    elems.back().refTable = table;
    return *this;
}

QString dbQuery::describe() const
{
    QString out;
    for (const auto& e : elems) {
        // Adds a blank only where the previous piece did not end in one, so the pieces stay
        // separate words.
        if (!out.isEmpty() && !out.endsWith(QLatin1Char(' '))) out += QLatin1Char(' ');
        switch (e.kind) {
        case dbQueryElement::Text: out += e.text; break;
        case dbQueryElement::Int: out += QStringLiteral("[%1]").arg(e.intNow()); break;
        case dbQueryElement::Bool: out += e.intNow() ? QStringLiteral("[true]") : QStringLiteral("[false]"); break;
        // 17 significant digits show a double without loss.
        case dbQueryElement::Real: out += QStringLiteral("[%1]").arg(e.realNow(), 0, 'g', 17); break;
        case dbQueryElement::String: out += QStringLiteral("['%1']").arg(e.text); break;
        case dbQueryElement::Reference: out += QStringLiteral("[#%1]").arg(e.oidNow()); break;
        }
    }
    return out;
}

QString dbEscapeLike(const QString& text, QChar escape)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The escape character is itself escaped, or it would swallow the character after it. With
        // a backslash, 50%_a becomes 50\%\_a.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == escape) out += escape;
        out += c;
    }
    return out;
}
