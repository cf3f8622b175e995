#include "reports/EnquiryVoucherActions.h"

#include <QFile>

#include "ledger/closing/YearEndRules.h"
#include "ledger/vouchers/VoucherDeletion.h"
#include "ledger/vouchers/VoucherPosting.h"

namespace lumora {

const QList<QPair<QString, QString>>& EnquiryVoucherActions::messages()
{
    static const QList<QPair<QString, QString>> list = {
        {QStringLiteral("DEL"), QStringLiteral("刪除傳票編號")},
        {QStringLiteral("YEAREND"), QStringLiteral("這傳票已結帳, 不能刪除.")},
        {QStringLiteral("NOGL"), QStringLiteral("這不是總帳, 不能在此刪除.")},
        {QStringLiteral("NOMOVE"), QStringLiteral("這傳票已結帳, 不能移動.")},
    };
    return list;
}

namespace {

bool fetch(oid_t voucher, GeneralLedger& g) { return db.fetchRecord(GeneralLedger::dbDescriptor(), voucher, &g); }

QString keyOf(DeleteRefusal refusal)
{
    switch (refusal) {
    case DeleteRefusal::Closed: return QStringLiteral("YEAREND");
    case DeleteRefusal::OtherType: return QStringLiteral("NOGL");
    default: return QString();
    }
}

} // namespace

tavixTDateTime EnquiryVoucherActions::stampOf(oid_t voucher)
{
    GeneralLedger g;
    return fetch(voucher, g) ? g.transDate : tavixTDateTime();
}

bool EnquiryVoucherActions::savesAllowed(oid_t voucher) { return deletionRefusal(voucher) == DeleteRefusal::None; }

QString EnquiryVoucherActions::deleteRefusal(oid_t voucher) { return keyOf(deletionRefusal(voucher)); }

QString EnquiryVoucherActions::remove(oid_t voucher)
{
    const VoucherDeletionResult result = deleteVouchers({voucher});
    return keyOf(result.refusal);
}

QString EnquiryVoucherActions::exchange(oid_t a, oid_t b)
{
    if (a == b) return QString();
    GeneralLedger ga, gb;
    if (!fetch(a, ga) || !fetch(b, gb)) return QString();
    const auto latest = YearEndRules::latestClosing();
    if (YearEndRules::isClosed(ga.transDate, latest) || YearEndRules::isClosed(gb.transDate, latest))
        return QStringLiteral("NOMOVE");
    const int numberA = ga.id, numberB = gb.id;
    {
        dbSavepoint sp;
        dbCursor<GeneralLedger> ca(dbCursorForUpdate), cb(dbCursorForUpdate);
        ca.at(dbReference<GeneralLedger>(a));
        cb.at(dbReference<GeneralLedger>(b));
        std::swap(ca->transDate, cb->transDate);
        std::swap(ca->id, cb->id);
        cb.update();
        ca.update();
        sp.release();
    }
    db.commit();
    // The pictures follow their vouchers: each takes the voucher's new number.
    const QString pa = VoucherPosting::picturePath(numberA), pb = VoucherPosting::picturePath(numberB);
    const QString swap = pa + QStringLiteral(".swap");
    const bool hasA = QFile::exists(pa), hasB = QFile::exists(pb);
    if (hasA) QFile::rename(pa, swap);
    if (hasB) QFile::rename(pb, pa);
    if (hasA) QFile::rename(swap, pb);
    return QString();
}

} // namespace lumora
