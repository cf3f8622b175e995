/*
 * Refusal checks and removals both go through VoucherPosting, so a list can ask first with the
 * same rules that reverse applies, and the result of deleteVouchers is what removeDeletedPictures
 * later works from.
 */
#include "ledger/vouchers/VoucherDeletion.h"

#include "ledger/vouchers/VoucherPosting.h"
#include "ledger/closing/YearEndRules.h"

using lumora::VoucherPosting;

DeleteRefusal deletionRefusal(const GeneralLedger& voucher)
{
    return VoucherPosting::reversalRefusal(voucher, 0, lumora::YearEndRules::latestClosing());
}

DeleteRefusal deletionRefusal(oid_t voucher)
{
    GeneralLedger gl;
    // Number 0 counts as no voucher and skips the store; it and a failed fetch both answer
    // Missing.
    if (voucher == 0 || !db.fetchRecord(GeneralLedger::dbDescriptor(), voucher, &gl)) return DeleteRefusal::Missing;
    return deletionRefusal(gl);
}

VoucherDeletionResult deleteVouchers(const QVector<oid_t>& vouchers)
{
    VoucherDeletionResult result;
    for (oid_t oid : vouchers) {
        const VoucherPosting::Reversal r = VoucherPosting::reverse(dbReference<GeneralLedger>(oid));
        if (r.refusal != DeleteRefusal::None) {
            result.refusal = r.refusal;
            result.refusedOid = oid;
            result.refusedId = r.number;
            // Stopping here keeps removed and numbers in step: if the second of three vouchers is
            // refused, each holds one entry and the third is never tried.
            break;
        }
        result.removed.append(oid);
        result.numbers.append(r.number);
    }
    return result;
}

QStringList removeDeletedPictures(const VoucherDeletionResult& deletion)
{
    QStringList kept;
    for (int4 number : deletion.numbers)
        if (!VoucherPosting::removePictureOf(number)) kept << VoucherPosting::picturePath(number);
    return kept;
}
