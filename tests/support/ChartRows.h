#pragma once
// The stored chart of accounts as text rows, to compare a whole chart in one check.

#include <QStringList>

#include "store/Store.h"

// Every account in storage order as "code:name:type:children", children "1210,1220"; with the
// search key, "code:name:type:children:key".
inline QStringList storedAccounts(bool withSearchKey = false)
{
    QStringList rows;
    dbCursor<AccCat> c;
    if (c.select() == 0) return rows;
    do {
        QStringList kids;
        for (const dbReference<AccCat>& ref : c->childs) {
            AccCat child;
            if (db.fetchRecord(AccCat::dbDescriptor(), ref.getOid(), &child)) kids << QString::number(child.accCode);
        }
        QString row = QStringLiteral("%1:%2:%3:%4")
                          .arg(c->accCode)
                          .arg(c->chinese)
                          .arg(int(c->type))
                          .arg(kids.join(QLatin1Char(',')));
        if (withSearchKey) row += QLatin1Char(':') + c->searchKey;
        rows << row;
    } while (c.next());
    return rows;
}
