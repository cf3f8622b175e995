/*
 * Describes each party record type (customers, suppliers, their categories, what they owe or are
 * owed, and what was paid) to the database layer as a table name with a list of named member
 * pointers. Each dbDescriptor builds its description on the first call and hands back the same
 * object from then on. The two party tables start from one common field list and append a field of
 * their own, while the four tables of dues and payments also pass through a helper that adds an
 * index. The register functions at the end enter these types with the database in groups, so a
 * caller chooses which tables take part.
 */
#include "store/PartyRecords.h"

dbTableDescriptor& CustomerCategory::dbDescriptor()
{
    // A function-local static is built once, even when threads make the first call together. The
    // reference returned is to that one object, so a change made through it is seen by every later
    // caller.
    static dbTableDescriptor d = dbTableDescriptor::make<CustomerCategory>(
        "CustomerCategory", {
                                dbField("name", &CustomerCategory::name),
                                dbField("initString", &CustomerCategory::initString),
                                dbField("count", &CustomerCategory::count),
                            });
    return d;
}

dbTableDescriptor& SupplierCategory::dbDescriptor()
{
    static dbTableDescriptor d = dbTableDescriptor::make<SupplierCategory>(
        "SupplierCategory", {
                                dbField("name", &SupplierCategory::name),
                                dbField("initString", &SupplierCategory::initString),
                                dbField("count", &SupplierCategory::count),
                            });
    return d;
}

namespace {
// A shared field, addressed within the party record itself.
template <class P, class M> dbFieldDescriptor shared(const char* name, M PartyFields::*member, int indexFlags = 0)
{
    // For a member inherited from PartyFields, &P::id has the type of a pointer into PartyFields,
    // and deduction would describe a field of that class. The cast and the explicit arguments make
    // it a field of P, as the descriptor of P needs.
    return dbField<P, M>(name, static_cast<M P::*>(member), indexFlags);
}

// Customer and Supplier share every field but the last.
template <class P> std::vector<dbFieldDescriptor> partyFields()
{
    // Only id carries an index flag. The last three go straight to dbField, without the conversion
    // from the base that shared makes.
    return {
        shared<P>("id", &P::id, HASHED),       shared<P>("name", &P::name),         shared<P>("address1", &P::address1),
        shared<P>("address2", &P::address2),   shared<P>("address3", &P::address3), shared<P>("person", &P::person),
        shared<P>("telephone", &P::telephone), shared<P>("fax", &P::fax),           shared<P>("email", &P::email),
        shared<P>("website", &P::website),     shared<P>("remark", &P::remark),     shared<P>("removed", &P::removed),
        dbField("category", &P::category),     dbField("account", &P::account),     dbField("amount", &P::amount),
    };
}
} // namespace

dbTableDescriptor& Customer::dbDescriptor()
{
    // The lambda lets the common list be extended before make takes it, and still runs only once,
    // as the initializer of the static.
    static dbTableDescriptor d = [] {
        auto f = partyFields<Customer>();
        f.push_back(dbField("creditAmount", &Customer::creditAmount));
        // The list is local and not used again, so it is moved rather than copied.
        return dbTableDescriptor::make<Customer>("Customer", std::move(f));
    }();
    return d;
}

dbTableDescriptor& Supplier::dbDescriptor()
{
    static dbTableDescriptor d = [] {
        auto f = partyFields<Supplier>();
        // Appended to Supplier's own copy of the list: partyFields returns a new vector on each
        // call, so Customer's fields are untouched.
        f.push_back(dbField("chequeBack", &Supplier::chequeBack));
        return dbTableDescriptor::make<Supplier>("Supplier", std::move(f));
    }();
    return d;
}

namespace {
// A party's rows after a stamp (its balance as at the stamp) lie in one range of one index.
dbTableDescriptor byPartyAndDate(dbTableDescriptor t, const char* party, const char* date)
{
    // The order of the pair matters: with entries (7, 100), (7, 120), (9, 90), party 7 after 110
    // is one unbroken run, while date first would mix other parties into it. Both names must match
    // fields of the same table. The assignment replaces the whole list of extra indexes, so a
    // second call would not add to the first.
    t.extraIndexes = {{QLatin1String(party), QLatin1String(date)}};
    return t;
}
} // namespace

dbTableDescriptor& Payable::dbDescriptor()
{
    static dbTableDescriptor d =
        byPartyAndDate(dbTableDescriptor::make<Payable>("Payable",
                                                        {
                                                            dbField("supplier", &Payable::supplier),
                                                            dbField("dueDate", &Payable::dueDate),
                                                            dbField("amount", &Payable::amount),
                                                            dbField("gl", &Payable::gl),
                                                        }),
                       "supplier", "dueDate");
    return d;
}

dbTableDescriptor& Receivable::dbDescriptor()
{
    static dbTableDescriptor d =
        byPartyAndDate(dbTableDescriptor::make<Receivable>("Receivable",
                                                           {
                                                               dbField("customer", &Receivable::customer),
                                                               dbField("dueDate", &Receivable::dueDate),
                                                               dbField("amount", &Receivable::amount),
                                                               dbField("gl", &Receivable::gl),
                                                           }),
                       "customer", "dueDate");
    return d;
}

dbTableDescriptor& Pay::dbDescriptor()
{
    // The date indexed here is transDate, where Payable uses dueDate.
    static dbTableDescriptor d = byPartyAndDate(dbTableDescriptor::make<Pay>("Pay",
                                                                             {
                                                                                 dbField("supplier", &Pay::supplier),
                                                                                 dbField("gl", &Pay::gl),
                                                                                 dbField("amount", &Pay::amount),
                                                                                 dbField("payable", &Pay::payable),
                                                                                 dbField("transDate", &Pay::transDate),
                                                                             }),
                                                "supplier", "transDate");
    return d;
}

dbTableDescriptor& Receive::dbDescriptor()
{
    static dbTableDescriptor d =
        byPartyAndDate(dbTableDescriptor::make<Receive>("Receive",
                                                        {
                                                            dbField("customer", &Receive::customer),
                                                            dbField("gl", &Receive::gl),
                                                            dbField("amount", &Receive::amount),
                                                            dbField("receivable", &Receive::receivable),
                                                            dbField("transDate", &Receive::transDate),
                                                        }),
                       "customer", "transDate");
    return d;
}

void registerCustomerTables()
{
    // Covers the category and party tables only; Receivable and Receive have register functions of
    // their own.
    dbRegisterTable<CustomerCategory>();
    dbRegisterTable<Customer>();
}

void registerSupplierTables()
{
    dbRegisterTable<SupplierCategory>();
    dbRegisterTable<Supplier>();
}

void registerPayableTable() { dbRegisterTable<Payable>(); }
void registerReceivableTable() { dbRegisterTable<Receivable>(); }
void registerPayTable() { dbRegisterTable<Pay>(); }
void registerReceiveTable() { dbRegisterTable<Receive>(); }
