#pragma once
// Translation of the condition dialect to SQL (internal to the store).

#include <vector>

#include <QString>

class dbQuery;
class dbTableDescriptor;

struct dbSqlBinding {
    enum Type { Null, Int, Real, Text };
    Type type = Null;
    qint64 i = 0;
    double r = 0;
    QString s;
    int element = -1; // the query element the value is read from; -1: a text written in the condition
};

struct dbTranslation {
    QString sql;                     // SELECT t0.oid FROM ... WHERE ... ORDER BY ...
    std::vector<dbSqlBinding> binds; // ?1, ?2, ...
};

// Translates a selection of `table` by `query` (null: every record). False with a reason when the text
// does not parse, names a field the table does not have, or mixes types.
bool dbTranslateSelect(dbTableDescriptor& table, const dbQuery* query, dbTranslation& out, QString& error);

// The shape of a query: the condition texts and the kind of each parameter (for a reference, its table
// and whether it is null). Queries of one shape over one table translate to the same SQL, their values
// read from the same elements, so a translation can be kept and its values read again.
QString dbQueryShape(const dbQuery* query);

// Reads again, from the query's elements, the values of the bindings that come from parameters.
void dbRefreshBindings(const dbQuery* query, std::vector<dbSqlBinding>& binds);
