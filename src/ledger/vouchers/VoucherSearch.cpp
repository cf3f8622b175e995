#include "ledger/vouchers/VoucherSearch.h"

#include "shell/Amounts.h"

QStringList VoucherListRow::cells() const
{
    return {transDate.asShortDateText(), QString::number(id), remark, formatAmount(debitTotal, false, -1),
            QString::number(oid)};
}

void VoucherHeading::setHeading(oid_t voucher, const GeneralLedger& gl)
{
    oid = voucher;
    id = gl.id;
    transDate = gl.transDate;
    remark = gl.remark;
}

bool VoucherHeading::readHeading(oid_t voucher, GeneralLedger& gl)
{
    if (voucher == 0 || !db.fetchRecord(GeneralLedger::dbDescriptor(), voucher, &gl)) return false;
    setHeading(voucher, gl);
    return true;
}

namespace {
VoucherListRow listRow(oid_t oid, const GeneralLedger& gl)
{
    VoucherListRow row;
    row.setHeading(oid, gl);
    row.type = gl.type;
    row.debitTotal = voucherDebitTotal(oid);
    return row;
}
}  // namespace

VoucherListRow VoucherListRow::read(oid_t oid)
{
    VoucherListRow row;
    GeneralLedger gl;
    if (!row.readHeading(oid, gl)) return row;
    return listRow(oid, gl);
}

double voucherDebitTotal(oid_t generalLedger)
{
    dbStatement st(QStringLiteral("SELECT total(value) FROM Voucher WHERE generalLedger=?1 AND value>0"));
    st.bind(1, qint64(generalLedger));
    return st.next() ? st.real(0) : 0.0;
}

QVector<VoucherListRow> searchVouchers(const VoucherSearchFilter& filter)
{
    // The texts are read before anything is selected: a bad one lists nothing.
    const bool byId = !filter.idText.trimmed().isEmpty();
    const int4 id = byId ? textToInt(filter.idText) : 0;
    const int listCount = textToInt(filter.listCountText);

    tavixTDateTime from = filter.from;
    tavixTDateTime to = filter.to;
    dbQuery q;
    if (byId) {
        q = "id=", id;
    } else {
        q = between("transDate", from, to);
        if (!filter.remark.isEmpty())
            q, "and remark like", QStringLiteral("%") + filter.remark + QStringLiteral("%");   // bound, never pasted
    }
    const bool desc = filter.order == VoucherSearchFilter::Descending;
    switch (filter.sortBy) {
    case VoucherSearchFilter::ById:
        q, desc ? "order by id desc" : "order by id";
        break;
    case VoucherSearchFilter::ByRemark:
        q, desc ? "order by remark desc" : "order by remark";
        break;
    default:
        q, "order by", desc ? tavixTDateTime::descent("transDate") : tavixTDateTime::ascent("transDate"), ",id desc";
        break;
    }

    dbCursor<GeneralLedger> cursor;
    QVector<VoucherListRow> rows;
    if (cursor.select(q) == 0) return rows;
    const int cap = qMax(1, listCount);
    for (;;) {
        rows.append(listRow(cursor.currentOid(), *cursor));
        if (rows.size() >= cap || !cursor.next()) break;
    }
    return rows;
}
