#pragma once
// The voucher form's texts made into a VoucherPosting, without widgets. The form hands over what it
// shows; the workbook import hands over the cells of its sheet the same way.
//
// The texts are read in the posting's order and their own refusals stand where the posting's checks
// would have met them (VoucherPosting.h):
//   row 1 without an account code (silent) -> [posting "11", change] -> "2" number text not a
//   decimal 32-bit integer -> [posting "3"] -> "DATE_ERROR" / "TIME_ERROR" time not HH:MM -> [posting
//   "4"] -> per line "5" code text no number, "6" no leaf account with that code, "5" both sides,
//   "5" no side, "5" an amount text that is no typed amount (the walk's words: no number, past the
//   limit) -> [posting "7", "8", "9", picture].
// The amounts the lines carry are those the form's totals count: the amount cells are tidied as the
// form shows them (a non-zero debit wins over a credit). Line refusals name the grid row.

#include <QDate>
#include <QImage>
#include <QString>

#include "ledger/vouchers/VoucherPosting.h"
#include "ledger/vouchers/VoucherRules.h"

namespace lumora {

struct VoucherDraft {
    QString idText;          // the voucher number as typed
    bool nextNumber = false; // the ledger's next number in place of idText
    QDate date;              // the date picker's date
    QString timeText;        // "HH:MM"
    QString remark;
    VoucherRows rows;                         // the grid's rows, row 0 the caption row
    dbReference<GeneralLedger> editedVoucher; // null for a new voucher
    QImage picture;                           // null: no picture (an existing file is removed)
};

class VoucherSaver {
public:
    // Validates and stores through VoucherPosting::post; never commits. A refusal has undone this
    // save's own writes.
    static VoucherSaveResult save(const VoucherDraft& draft);

    // The refusal the texts of one line row give, in the save's order ("5" code no number, "6" no
    // leaf account with the code, "5" both sides, "5" no side or an amount that is no number); none
    // when the row reads, with `account` set to the leaf account. `line` is the number the refusal
    // names. Voucher samples read their rows through it too.
    static std::optional<VoucherRefusal> lineRefusal(const VoucherRow& row, int line, dbReference<AccCat>* account);
};

} // namespace lumora
