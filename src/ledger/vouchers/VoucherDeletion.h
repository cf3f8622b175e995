#pragma once
// The rules of deleting vouchers from the voucher list, without widgets; each voucher goes through
// VoucherPosting::reverse.
//
//   - A voucher dated at or before the latest closing belongs to a closed period and is refused.
//   - A voucher that another document posted (type other than 0) is refused.
//   - Deleting several vouchers takes them in order and stops at the first refused one; the removals
//     made before it stay for the caller's commit, so what the list shows afterwards is what the file
//     holds.
//   - A removed voucher's picture (<data folder>/images/<number>.jpg) is deleted only once the
//     removal is committed (removeDeletedPictures): a failed commit never leaves a voucher without
//     its picture.
// Nothing here commits; the screen does.

#include <QString>
#include <QVector>

#include "ledger/vouchers/VoucherPosting.h"
#include "store/Store.h"

// Why a voucher may not be deleted here: the reversal's refusals for general vouchers (OtherType: a
// voucher a receivable, receipt, payable or payment document posted).
using DeleteRefusal = lumora::VoucherPosting::ReversalRefusal;

DeleteRefusal deletionRefusal(const GeneralLedger& voucher);
DeleteRefusal deletionRefusal(oid_t voucher);

struct VoucherDeletionResult {
    QVector<oid_t> removed; // in the order taken
    QVector<int4> numbers;  // their numbers, same order
    DeleteRefusal refusal = DeleteRefusal::None;
    oid_t refusedOid = 0; // the voucher the deletion stopped at
    int4 refusedId = 0;   // its number

    bool stopped() const { return refusal != DeleteRefusal::None; }
};

// Reverses the vouchers (with their lines) in order up to the first refused one; never commits. A
// store error is raised with the removals pending (the caller rolls back).
VoucherDeletionResult deleteVouchers(const QVector<oid_t>& vouchers);
// Once the deletion is committed: deletes the removed vouchers' pictures
// (VoucherPosting::removePictureOf); the paths of those that could not be deleted.
QStringList removeDeletedPictures(const VoucherDeletionResult& deletion);
