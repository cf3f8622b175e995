#pragma once
// The voucher list's search without widgets: which voucher headers a date range, a remark fragment or
// a voucher number selects, in which order, and how many of them are listed.
//
//   - A voucher number wins: it selects that number whatever the dates and the remark say.
//   - Otherwise the dates bound the selection, both included; the remark fragment is matched
//     anywhere in the remark, always bound as a parameter (a quote is an ordinary character), and
//     the '%' and '_' a user types keep their pattern meaning (any text, any one character).
//   - Date order puts the higher number first within one date and time, both ways.
//   - At least one voucher is listed whenever the selection is not empty, at most the list count.

#include <QString>
#include <QVector>

#include "store/Store.h"

struct VoucherSearchFilter {
    enum SortBy { ByDate = 0, ById = 1, ByRemark = 2 };
    enum Order { Ascending = 0, Descending = 1 };

    tavixTDateTime from;
    tavixTDateTime to;
    QString remark; // empty: any remark
    QString idText; // empty: no number search; else a whole number
    int sortBy = ByDate;
    int order = Ascending;
    QString listCountText = QStringLiteral("1000");
};

// What a voucher's header says: its identity, number, date and time, and remark.
struct VoucherHeading {
    oid_t oid = 0;
    int4 id = 0;
    tavixTDateTime transDate;
    QString remark;

    // Takes the heading of voucher `oid` from its header `gl`.
    void setHeading(oid_t oid, const GeneralLedger& gl);
    // Reads the header of voucher `oid` into `gl` and the heading; false (the heading left as it is)
    // when the voucher does not exist.
    bool readHeading(oid_t oid, GeneralLedger& gl);
};

// One listed voucher: what the list's five columns show.
struct VoucherListRow : VoucherHeading {
    double debitTotal = 0; // the sum of the voucher's lines above 0
    int1 type = 0;

    // The five cells of the list row: short date, number, remark, amount, identity.
    QStringList cells() const;
    static VoucherListRow read(oid_t oid); // oid 0 when the voucher does not exist
};

// Throws ConversionError (core/Amounts.h) when the number or the list count is no whole number.
QVector<VoucherListRow> searchVouchers(const VoucherSearchFilter& filter);

// The debit total of a voucher (its lines above 0).
double voucherDebitTotal(oid_t generalLedger);
