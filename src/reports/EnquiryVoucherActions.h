#pragma once
// What the account enquiry does to the vouchers behind its rows, without widgets. Nothing here
// commits: the enquiry screen commits each change at its edge.
//   - open: a voucher at or before the latest closing (its stamp included) or posted by a document
//     (type other than 0) opens with saving disabled;
//   - delete: through deleteVouchers (refusals "YEAREND" closed, "NOGL" a document's voucher); the
//     picture goes once the caller has committed (removeDeletedPictures);
//   - move: two neighbouring vouchers trade number and date, their pictures (images/<number>.jpg)
//     trading names with them, through VoucherPosting::exchange; refused ("NOMOVE") when either
//     lies at or before the latest closing, and ("NOPICTURE", nothing changed) when a picture
//     cannot take its new name. The pictures are renamed once the move is committed
//     (finishMove); when that fails ("PICTURELATER") the next move or opening finishes it.

#include <QString>

#include "ledger/vouchers/VoucherDeletion.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "store/Store.h"

namespace lumora {

// The keys of the enquiry's voucher messages that its screen shows as they are.
namespace enquiryActionKeys {
inline constexpr QLatin1String DeleteQuestion("DEL"); // the question before a delete
} // namespace enquiryActionKeys

class EnquiryVoucherActions {
public:
    // "DEL", "YEAREND", "NOGL", "NOMOVE", "NOPICTURE", "PICTURELATER"
    static const QList<QPair<QString, QString>>& messages();
    static bool savesAllowed(oid_t voucher);
    // Empty when the voucher may be deleted here, else the refusal's key.
    static QString deleteRefusal(oid_t voucher);
    // Deletes it, uncommitted; the refusal's key when it was refused. *deletion tells what went.
    static QString remove(oid_t voucher, VoucherDeletionResult* deletion = nullptr);
    struct Move {
        QString refusal; // the refusal's key; empty when exchanged (or nothing to do)
        QString detail;  // "NOPICTURE": the picture and why
    };
    // Exchanges number and date of the two vouchers, uncommitted. The same voucher twice, or a
    // voucher that is gone, changes nothing.
    static Move exchange(oid_t a, oid_t b);
    // Once the move is committed: the pictures take their new names, the record of the renames
    // removed (uncommitted). False with the picture and why ("PICTURELATER") when one cannot.
    static bool finishMove(QString* detail);
    // The stamp of a voucher (0 when it is gone).
    static tavixTDateTime stampOf(oid_t voucher);
};

} // namespace lumora
