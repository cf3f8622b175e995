#pragma once
// The stored chart of accounts as text rows, to compare a whole chart in one check.

#include <QStringList>

#include "ledger/accounts/ChartText.h"
#include "store/Store.h"

// A whole chart's text: the lines given, then the built-in chart's categories whose top account they
// do not name (the lines name top accounts at the start of a line, "1000 ...").
inline QString wholeChart(const QString& lines)
{
    QString text = lines;
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    const lumora::ChartTrees builtin = lumora::BuiltinChart::trees();
    for (int n = 1; n <= 8; ++n) {
        const QString top = QString::number(n * 1000) + QLatin1Char(' ');
        if (!lines.startsWith(top) && !lines.contains(QLatin1Char('\n') + top))
            text += lumora::ChartText::toText(builtin[size_t(n - 1)]);
    }
    return text;
}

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
