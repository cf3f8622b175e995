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
};

struct dbTranslation {
    QString sql;                         // SELECT t0.oid FROM ... WHERE ... ORDER BY ...
    std::vector<dbSqlBinding> binds;     // ?1, ?2, ...
};

// Translates a selection of `table` by `query` (null: every record). False with a reason when the text
// does not parse, names a field the table does not have, or mixes types.
bool dbTranslateSelect(dbTableDescriptor& table, const dbQuery* query, dbTranslation& out, QString& error);
