#pragma once
// Validating and storing one general voucher, without widgets. The voucher form hands over what it
// shows; hidden forms driven by imports do the same.
//
// The checks run in a fixed order and the first failing one refuses the save:
//   row 1 without an account code (silent) -> "11" not balanced -> a change of a voucher that is gone
//   or posted by a party document ("EDIT_ERROR") or lies in a closed period ("4") -> "2" number not a
//   decimal 32-bit integer (or 2147483647, whose successor does not exist) -> "3" number in use ->
//   "TIME_ERROR" time not HH:MM -> "4" date at or before the latest closing -> per line "5"/"6"
//   (code, leaf account, one side, amount) -> "7" no line with an amount -> for a new voucher with a
//   days-back limit "8" after today / "9" too far back -> "PICTURE_ERROR" the picture file failed.
//
// Every write happens inside a savepoint: a refusal undoes only this save, never vouchers stored
// before it in the same transaction. Nothing here commits; the caller does. The picture file is
// written last, through a temporary file renamed over `<data folder>/images/<number>.jpg` once every
// database check has passed; a refusal leaves the old picture as it was.

#include <QDate>
#include <QImage>
#include <QString>
#include <functional>

#include "ledger/VoucherRules.h"

namespace lumora {

struct VoucherDraft {
    QString idText;                           // the voucher number as typed
    QDate date;                               // the date picker's date
    QString timeText;                         // "HH:MM"
    QString remark;
    VoucherRows rows;                         // the grid's rows, row 0 the caption row
    dbReference<GeneralLedger> editedVoucher; // null for a new voucher
    QImage picture;                           // null: no picture (an existing file is removed)
};

// The control a refusal points the user at.
enum class VoucherField { None, Id, TransDate, TransTime };

struct VoucherRefusal {
    QString key;          // message key; empty for the silent refusal (row 1 without a code)
    int row = 0;          // "5" / "6": the grid row
    qint64 code = 0;      // "6": the account code
    int days = 0;         // "9": AccValue.day
    QString detail;       // "PICTURE_ERROR": the path and the reason
    QString tail;         // the fixed end of a composed message
    VoucherField focus = VoucherField::None;
};

struct VoucherSaveResult {
    bool stored = false;
    VoucherRefusal refusal;                   // when not stored
    int number = 0;                           // the stored voucher's number
    dbReference<GeneralLedger> header;        // the stored header
};

class VoucherSaver {
public:
    using MessageFn = std::function<QString(const QString& key, const QString& defaultText)>;

    // Validates and stores; never commits. A refusal has undone this save's own writes.
    static VoucherSaveResult save(const VoucherDraft& draft);

    // The text shown for a refusal: the keyed text (through `text`, default from the message table),
    // then the row number, day count or code in decimal and the fixed tail, without blanks.
    static QString message(const VoucherRefusal& refusal, const MessageFn& text = MessageFn());

    // "<data folder>/images/<number>.jpg".
    static QString picturePath(int number);
};

}  // namespace lumora
