#include "ledger/vouchers/VoucherSearch.h"

#include "core/Amounts.h"

#include <optional>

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
} // namespace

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

namespace {
// The newest (or oldest) voucher stamp between two stamps; none when no voucher lies between them.
std::optional<double> endStamp(bool newest, double from, double to)
{
    dbStatement st(newest
                       ? QStringLiteral("SELECT max(transDate) FROM GeneralLedger WHERE transDate BETWEEN ?1 AND ?2")
                       : QStringLiteral("SELECT min(transDate) FROM GeneralLedger WHERE transDate BETWEEN ?1 AND ?2"));
    st.bind(1, from);
    st.bind(2, to);
    if (!st.next() || st.isNull(0)) return std::nullopt;
    return st.real(0);
}
} // namespace

QVector<VoucherListRow> searchVouchers(const VoucherSearchFilter& filter)
{
    // The texts are read before anything is selected: a bad one lists nothing.
    const bool byId = !filter.idText.trimmed().isEmpty();
    const int4 id = byId ? textToInt(filter.idText) : 0;
    const int listCount = textToInt(filter.listCountText);

    const bool desc = filter.order == VoucherSearchFilter::Descending;
    const int cap = qMax(1, listCount);
    // The selection between two stamps (both included), in the list's order.
    auto select = [&](dbCursor<GeneralLedger>& cursor, double from, double to) {
        dbQuery q;
        if (byId) {
            q = "id=", id;
        } else {
            q = between("transDate", tavixTDateTime(from), tavixTDateTime(to));
            if (!filter.remark.isEmpty())
                q, "and remark like", QStringLiteral("%") + filter.remark + QStringLiteral("%"); // bound, never pasted
        }
        switch (filter.sortBy) {
        case VoucherSearchFilter::ById: q, desc ? "order by id desc" : "order by id"; break;
        case VoucherSearchFilter::ByRemark: q, desc ? "order by remark desc" : "order by remark"; break;
        default:
            q, "order by", desc ? tavixTDateTime::descent("transDate") : tavixTDateTime::ascent("transDate"),
                ",id desc";
            break;
        }
        return cursor.select(q);
    };

    dbCursor<GeneralLedger> cursor;
    const double from = filter.from.stamp, to = filter.to.stamp;
    if (!byId && filter.sortBy == VoucherSearchFilter::ByDate) {
        // In date order the first rows listed lie at one end of the range: a window of days from the
        // voucher at that end, widened until it holds enough vouchers or the whole range, selects the
        // same first rows as the whole range (every voucher outside the window comes later in the
        // order) without sorting every voucher of a long range.
        const std::optional<double> end = endStamp(desc, from, to);
        if (!end) return {};
        for (double days = 31;; days *= 4) {
            const double lo = desc ? qMax(from, *end - days) : from;
            const double hi = desc ? to : qMin(to, *end + days);
            if (select(cursor, lo, hi) >= cap || (lo <= from && hi >= to)) break;
        }
    } else {
        select(cursor, from, to);
    }
    QVector<VoucherListRow> rows;
    if (cursor.isEmpty()) return rows;
    for (;;) {
        rows.append(listRow(cursor.currentOid(), *cursor));
        if (rows.size() >= cap || !cursor.next()) break;
    }
    return rows;
}
