#pragma once
// Stored vouchers for tests that need a few in the company's database: an account found by its
// code, and a voucher with its lines put straight into the tables.

#include <QList>
#include <QString>
#include <stdexcept>
#include <tuple>

#include "store/Store.h"

// The stored account with that code; a code that is not in the chart stops the test.
inline dbReference<AccCat> accountByCode(int code)
{
    dbCursor<AccCat> c;
    dbQuery q;
    q = "accCode=", int4(code);
    if (c.select(q) != 1) throw std::runtime_error("no account");
    return c.currentId();
}

// A stored voucher: lines of (code, value, description).
inline dbReference<GeneralLedger> storeVoucher(int id, const tavixTDateTime& when, const QString& remark,
                                               const QList<std::tuple<int, double, QString>>& lines, int type = 0)
{
    GeneralLedger h;
    h.id = id;
    h.transDate = when;
    h.remark = remark;
    h.type = int1(type);
    const auto ref = insert(h);
    for (const auto& [code, value, desc] : lines) {
        Voucher v;
        v.accCat = accountByCode(code);
        v.value = value;
        v.description = desc;
        v.generalLedger = ref;
        insert(v);
    }
    return ref;
}
