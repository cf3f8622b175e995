/*
 * Keeps party categories for suppliers and customers through one set of rules, with the party kind
 * choosing the record class and tables. The templates at the top do the typed storage work, and
 * the public methods check the input and then dispatch to them. Proposing an id only reads; the
 * counter moves when advance is called, so the two are separate steps for the caller. Refusals
 * come back as an Outcome, and nothing is written in those cases.
 */
#include "parties/PartyCategories.h"

#include <QSet>
#include <limits>

#include "core/Amounts.h"
#include "store/Store.h"

namespace {
template <class C> void fill(C& c, const QString& name, const QString& initString, int count)
{
    c.name = name;
    c.initString = initString;
    c.count = int4(count);
}

template <class C> QVector<PartyCategory> listAs()
{
    dbCursor<C> c;
    QVector<PartyCategory> out;
    // A failed select leaves r null, so the result is simply an empty list.
    for (C* r = c.select() ? c.first() : nullptr; r; r = c.next())
        out.append({c.currentOid(), r->name, r->initString, int(r->count)});
    return out;
}

template <class C> oid_t insertAs(const QString& name, const QString& initString, int count)
{
    C c;
    fill(c, name, initString, count);
    return insert(c).getOid();
}

template <class C> bool updateAs(oid_t oid, const std::function<void(C&)>& change)
{
    C c;
    // The stored record is loaded first and written back whole, so fields the change does not
    // touch keep their values. A missing oid writes nothing and returns false.
    if (!db.fetchRecord(C::dbDescriptor(), oid, &c)) return false;
    change(c);
    db.updateRecord(C::dbDescriptor(), oid, &c);
    return true;
}

dbTableDescriptor& descriptorOf(PartyKind kind)
{
    return kind == PartyKind::Customer ? CustomerCategory::dbDescriptor() : SupplierCategory::dbDescriptor();
}
} // namespace

std::optional<int> PartyCategories::counterValue(const QString& text)
{
    // Text that is no integer and negative numbers both give nullopt, which add and change report
    // as BadCounter.
    const std::optional<int> n = tryTextToInt(text);
    if (!n || *n < 0) return std::nullopt;
    return n;
}

QVector<PartyCategory> PartyCategories::list() const
{
    return m_kind == PartyKind::Customer ? listAs<CustomerCategory>() : listAs<SupplierCategory>();
}

bool PartyCategories::read(oid_t oid, PartyCategory& out) const
{
    for (const PartyCategory& c : list())
        if (c.oid == oid) {
            out = c;
            return true;
        }
    return false;
}

bool PartyCategories::nameTaken(const QString& name) const
{
    dbStatement st(
        QStringLiteral("SELECT 1 FROM %1 WHERE name = ?1 LIMIT 1").arg(QLatin1String(partyTables(m_kind).category)));
    st.bind(1, name);
    return st.next();
}

PartyCategories::Outcome PartyCategories::add(const Input& input, oid_t* added)
{
    // The checks run in a fixed order and the first failure is the one returned: an empty name
    // with a bad counter reports EmptyName.
    if (input.name.isEmpty()) return Outcome::EmptyName;
    const std::optional<int> count = counterValue(input.countText);
    if (!count) return Outcome::BadCounter;
    if (nameTaken(input.name)) return Outcome::DuplicateName;
    const oid_t oid = m_kind == PartyKind::Customer ? insertAs<CustomerCategory>(input.name, input.initString, *count)
                                                    : insertAs<SupplierCategory>(input.name, input.initString, *count);
    if (added) *added = oid;
    return Outcome::Done;
}

PartyCategories::Outcome PartyCategories::change(oid_t oid, const Input& input)
{
    PartyCategory stored;
    if (!read(oid, stored)) return Outcome::Missing;
    if (input.name.isEmpty()) return Outcome::EmptyName;
    const std::optional<int> count = counterValue(input.countText);
    if (!count) return Outcome::BadCounter;
    // The name is looked up only when it differs, because the query does not exclude this
    // category's own row and would call an unchanged name a duplicate.
    if (input.name != stored.name && nameTaken(input.name)) return Outcome::DuplicateName;
    auto write = [&](auto& c) { fill(c, input.name, input.initString, *count); };
    if (m_kind == PartyKind::Customer)
        updateAs<CustomerCategory>(oid, write);
    else
        updateAs<SupplierCategory>(oid, write);
    return Outcome::Done;
}

PartyCategories::Outcome PartyCategories::remove(oid_t oid)
{
    if (!db.exists(descriptorOf(m_kind), oid)) return Outcome::Missing;
    const PartyTables& t = partyTables(m_kind);
    // Parties refer to the category by oid, so removal is refused while a row still carries it;
    // one match is enough, hence LIMIT 1.
    dbStatement st(QStringLiteral("SELECT 1 FROM %1 WHERE category = ?1 LIMIT 1").arg(QLatin1String(t.party)));
    st.bind(1, qint64(oid));
    if (st.next()) return Outcome::InUse;
    db.removeRecord(descriptorOf(m_kind), oid);
    return Outcome::Done;
}

QString PartyCategories::proposal(oid_t oid) const
{
    PartyCategory c;
    if (!read(oid, c)) return QString();
    // The ids on file that begin with the prefix; the walk below passes at most that many.
    QSet<QString> taken;
    dbStatement st(
        QStringLiteral("SELECT id FROM %1 WHERE substr(id, 1, ?1) = ?2").arg(QLatin1String(partyTables(m_kind).party)));
    st.bind(1, int(c.initString.size())).bind(2, c.initString);
    while (st.next()) taken.insert(st.text(0));
    constexpr int top = std::numeric_limits<int>::max();
    // n is 64 bits wide so that the loop can step past 2147483647 and end; an int would overflow
    // there. With prefix "A", counter 7 and A7 and A8 on file, the result is A9. A negative stored
    // counter starts at 0.
    for (qint64 n = qMax(0, c.count); n <= top; ++n) {
        const QString id = c.initString + QString::number(n);
        if (!taken.contains(id)) return id;
    }
    return QString();
}

void PartyCategories::advance(oid_t oid)
{
    constexpr int top = std::numeric_limits<int>::max();
    auto step = [](auto& c) {
        // Moves by one even when the proposal skipped further ahead. After A9 was stored from
        // counter 7 the counter becomes 8, and the next proposal walks past A8 and A9 to A10. At
        // the top value it stays put instead of overflowing.
        if (c.count < top) c.count = c.count + 1;
    };
    if (m_kind == PartyKind::Customer)
        updateAs<CustomerCategory>(oid, step);
    else
        updateAs<SupplierCategory>(oid, step);
}
