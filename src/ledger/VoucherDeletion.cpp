/*
 * Decides whether a voucher may be deleted and deletes lists of them. Both deletionRefusal
 * overloads and deleteVouchers share refusalAt, so a single query and the real deletion apply the
 * same rules. A deletion runs in two phases: the records go and are committed, then the picture
 * files of the numbers collected on the way are removed.
 */
#include "ledger/VoucherDeletion.h"

#include "ledger/VoucherRules.h"
#include "ledger/VoucherSaver.h"

#include <QFile>

namespace {
// The closed period is tested first, so a non-general voucher inside it is reported as Closed.
DeleteRefusal refusalAt(const GeneralLedger& voucher, const std::optional<tavixTDateTime>& closing)
{
    if (lumora::inClosedPeriod(voucher.transDate, closing)) return DeleteRefusal::Closed;
    if (voucher.type != 0) return DeleteRefusal::NotGeneral;
    return DeleteRefusal::None;
}
}  // namespace

DeleteRefusal deletionRefusal(const GeneralLedger& voucher)
{
    return refusalAt(voucher, lumora::latestClosingStamp());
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
        // The closings stay as they are while the vouchers go: the latest one is read once.
        const std::optional<tavixTDateTime> closing = lumora::latestClosingStamp();
        for (oid_t oid : vouchers) {
            GeneralLedger gl;
            DeleteRefusal refusal = DeleteRefusal::Missing;
            if (oid != 0 && db.fetchRecord(GeneralLedger::dbDescriptor(), oid, &gl)) refusal = refusalAt(gl, closing);
            // The first refusal ends the loop but not the deletion: vouchers removed before it are
            // still committed below.
            if (refusal != DeleteRefusal::None) {
                result.refusal = refusal;
                result.refusedOid = oid;
                result.refusedId = refusal == DeleteRefusal::Missing ? 0 : gl.id;
                break;
            }
            db.removeRecord(GeneralLedger::dbDescriptor(), oid);   // its lines go with it
            result.removed.append(oid);
            numbers.append(gl.id);
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
    // Files cannot be rolled back, so they are touched only after the commit.
    for (int4 number : numbers) {
        // Another voucher may carry the same number: its picture stays.
        dbQuery q;
        q = "id=", int4(number);
        dbCursor<GeneralLedger> same;
        if (same.select(q) > 0) continue;
        const QString path = lumora::VoucherSaver::picturePath(number);
        // A voucher without a picture file is no failure; only a file that resists removal is
        // listed.
        if (QFile::exists(path) && !QFile::remove(path)) result.picturesKept << path;
    }
    return result;
}
