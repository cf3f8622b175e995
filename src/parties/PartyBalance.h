#pragma once
// A party's balance as at the end of a day: the stored running balance less what the documents
// dated after 23:59:59.999 of that day did to it (their invoices added, their settlements that
// lowered the balance taken off). The same rule for every day, today included, so "as at today"
// and "as at tomorrow" agree when nothing lies between them.
//
// This is the one home of that figure: the list, the document forms' balance check, the statements
// and the aging reports ask it. It is computed in SQL, all parties of a list in one statement.

#include <QDate>
#include <map>

#include "parties/PartyRecord.h"
#include "store/DateTime.h"

struct PartyListFilter {
    oid_t category = 0; // 0: every category
    QString id;         // a part of the id, as typed (a filter of blanks only is none)
    QString name;       // a part of the name, likewise; % and _ are plain text
    int sortBy = 0;     // 0 by category (its identity), 1 by id, 2 by name
    QDate day;          // the balances as at the end of this day
};

struct PartyListRow {
    oid_t oid = 0;
    QString category; // the category's name
    QString id;
    QString name;
    QString person;
    QString telephone;
    double balance = 0; // rounded to the ledger's decimals
};

class PartyBalance {
public:
    explicit PartyBalance(PartyKind kind) : m_kind(kind) {}

    // The balance of one party as at the end of `day`.
    double asAt(oid_t party, const QDate& day) const;
    // The same as at a stamp: documents and settlements stamped after it are undone.
    double atStamp(oid_t party, const tavixTDateTime& stamp) const;
    // Every party's balance as at a stamp, by identity, in one statement.
    std::map<oid_t, double> allAt(const tavixTDateTime& stamp) const;
    // The parties the filter selects, in its order, each with its balance as at the end of its day.
    QVector<PartyListRow> list(const PartyListFilter& filter) const;

    // 23:59:59.999 of the day: documents stamped later are undone.
    static tavixTDateTime endOfDay(const QDate& day);

private:
    PartyKind m_kind;
};

// The sum of the rows' balances, rounded to the ledger's decimals.
double partyListTotal(const QVector<PartyListRow>& rows);
