#pragma once
// What the account enquiry does to the vouchers behind its rows, without widgets.
//   - open: a voucher at or before the latest closing (its stamp included) or posted by a document
//     (type other than 0) opens with saving disabled;
//   - delete: through deleteVouchers (refusals "YEAREND" closed, "NOGL" a document's voucher), the
//     picture after the commit;
//   - move: two neighbouring vouchers trade number and date in one savepoint and one commit; refused
//     ("NOMOVE") when either lies at or before the latest closing. After the commit their pictures
//     (images/<number>.jpg) trade names as well, so each picture stays with its voucher.

#include <QString>

#include "store/Store.h"

namespace lumora {

class EnquiryVoucherActions {
public:
    static const QList<QPair<QString, QString>>& messages(); // "DEL", "YEAREND", "NOGL", "NOMOVE"
    static bool savesAllowed(oid_t voucher);
    // Empty when the voucher may be deleted here, else the refusal's key.
    static QString deleteRefusal(oid_t voucher);
    // Deletes it (committed); the refusal's key when it was refused.
    static QString remove(oid_t voucher);
    // Exchanges number and date of the two vouchers (committed); the refusal's key when refused.
    // The same voucher twice changes nothing.
    static QString exchange(oid_t a, oid_t b);
    // The stamp of a voucher (0 when it is gone).
    static tavixTDateTime stampOf(oid_t voucher);
};

} // namespace lumora
