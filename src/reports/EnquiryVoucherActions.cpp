/*
 * Carries out the account enquiry's deletes and moves by handing them to deleteVouchers and
 * VoucherPosting, and turns their refusals into message keys the screen can look up in messages().
 * An empty key means that no refusal is reported. A move takes two calls: exchange() first, then
 * finishMove() once the caller has committed.
 */
#include "reports/EnquiryVoucherActions.h"

#include "ledger/vouchers/VoucherDeletion.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "reports/AccountEnquiry.h"

namespace lumora {

const QList<QPair<QString, QString>>& EnquiryVoucherActions::messages()
{
    // YEAREND and NOGL are spelled out again in keyOf, so a change to either key must be made in
    // both places.
    static const QList<QPair<QString, QString>> list = {
        {enquiryActionKeys::DeleteQuestion, QStringLiteral("刪除傳票編號")},
        {QStringLiteral("YEAREND"), QStringLiteral("這傳票已結帳, 不能刪除.")},
        {QStringLiteral("NOGL"), QStringLiteral("這不是總帳, 不能在此刪除.")},
        {enquiryKeys::MoveClosed, QStringLiteral("這傳票已結帳, 不能移動.")},
        {enquiryKeys::MovePicture, QStringLiteral("傳票圖片無法改名, 傳票沒有移動: ")},
        {enquiryKeys::MovedPictureLate, QStringLiteral("傳票已移動, 圖片將於下次開啟時改名: ")},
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
    // None lands here too, which is why an empty key stands for permission.
    default: return QString();
    }
}

} // namespace

tavixTDateTime EnquiryVoucherActions::stampOf(oid_t voucher)
{
    GeneralLedger g;
    return fetch(voucher, g) ? g.transDate : tavixTDateTime();
}

// Saving follows the same rule as deleting: whatever refuses a delete also disables saving.
bool EnquiryVoucherActions::savesAllowed(oid_t voucher) { return deletionRefusal(voucher) == DeleteRefusal::None; }

QString EnquiryVoucherActions::deleteRefusal(oid_t voucher) { return keyOf(deletionRefusal(voucher)); }

QString EnquiryVoucherActions::remove(oid_t voucher, VoucherDeletionResult* deletion)
{
    VoucherDeletionResult result = deleteVouchers({voucher});
    // The key is taken before the result is moved into the caller's object.
    const QString key = keyOf(result.refusal);
    if (deletion) *deletion = std::move(result);
    return key;
}

EnquiryVoucherActions::Move EnquiryVoucherActions::exchange(oid_t a, oid_t b)
{
    VoucherPosting::Exchange done =
        VoucherPosting::exchange(dbReference<GeneralLedger>(a), dbReference<GeneralLedger>(b));
    Move move;
    switch (done.refusal) {
    case VoucherPosting::ExchangeRefusal::Closed: move.refusal = enquiryKeys::MoveClosed; break;
    case VoucherPosting::ExchangeRefusal::Picture: move.refusal = enquiryKeys::MovePicture; break;
    // Any other outcome leaves the refusal empty.
    default: break;
    }
    move.detail = done.detail;
    return move;
}

bool EnquiryVoucherActions::finishMove(QString* detail) { return VoucherPosting::finishPictureMoves(detail); }

} // namespace lumora
