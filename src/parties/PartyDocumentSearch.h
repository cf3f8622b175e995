#pragma once
// The rows of a party document list, without widgets: the links of one kind dated from a day on,
// joined with their voucher and party, in date order, at most `count` of them (at least one when
// any match). Every typed text is bound. A link whose voucher or party is gone (older files) is
// listed with what exists.

#include <QString>
#include <QVector>

#include "parties/PartyDocument.h"
#include "store/DateTime.h"

struct PartyDocumentFilter {
    tavixTDateTime from; // documents dated at or after it
    QString number;      // the voucher number as typed; when not empty it alone filters
    QString partyId;     // the party's id, exactly
    QString remark;      // a part of the voucher's remark (% and _ plain text)
    bool descending = false;
    QString count; // how many rows at most, as typed
};

struct PartyDocumentRow {
    oid_t link = 0;
    QString number; // empty when the voucher is gone
    QString partyId;
    QString partyName;
    QString date; // short date text
    QString remark;
    QString description; // the balancing line's description (receivables list)
    double amount = 0;
};

class PartyDocumentSearch {
public:
    // Throws ConversionError when the number or the count is not a whole number.
    static QVector<PartyDocumentRow> rows(PartyDocumentKind kind, const PartyDocumentFilter& filter);
};
