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
    if (voucher == 0 || !db.fetchRecord(GeneralLedger::dbDescriptor(), voucher, &gl)) return DeleteRefusal::Missing;
    return deletionRefusal(gl);
}

VoucherDeletionResult deleteVouchers(const QVector<oid_t>& vouchers)
{
    VoucherDeletionResult result;
    QVector<int4> numbers;
    try {
        for (oid_t oid : vouchers) {
            const VoucherPosting::Reversal r = VoucherPosting::reverse(dbReference<GeneralLedger>(oid));
            if (r.refusal != DeleteRefusal::None) {
                result.refusal = r.refusal;
                result.refusedOid = oid;
                result.refusedId = r.number;
                break;
            }
            result.removed.append(oid);
            numbers.append(r.number);
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
    for (int4 number : numbers)
        if (!VoucherPosting::removePictureOf(number)) result.picturesKept << VoucherPosting::picturePath(number);
    return result;
}
