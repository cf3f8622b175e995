#pragma once
// The one road by which vouchers enter and leave the ledger, without widgets. Every caller that
// stores a voucher (the voucher form through VoucherSaver, the workbook import, party documents, the
// cash book, the closing) hands a VoucherPosting to post(); every caller that takes one away calls
// reverse(). Nothing else writes GeneralLedger or Voucher rows: two vouchers trade places through
// exchange(), an account's open lines move through moveOpenLines(), the reset empties the ledger
// through emptyLedger().
//
// post() checks in a fixed order and the first failing check refuses:
//   "11" not balanced (the lines' amounts, each rounded to the ledger's decimals, summed in ledger
//   units) -> a change of a voucher that is gone or of another type ("EDIT_ERROR") or that lies in a
//   closed period ("4") -> "2" a number without a successor (2147483647) -> "3" number in use ->
//   "DATE_ERROR" a date that is no date -> "4" at or before the latest closing -> per line "6" not a
//   leaf account -> "7" no line with an amount -> for a new voucher with a days-back limit "8" after
//   today / "9" too far back -> "PICTURE_ERROR" the picture file failed.
//
// Every write happens inside a savepoint: a refusal undoes only this posting, never vouchers stored
// before it in the same transaction. Nothing here commits; the caller does. The ledger settings are
// read once per posting. The picture file is written last, once every database check has passed: a new
// voucher's through a temporary file renamed over `<data folder>/images/<number>.jpg`; a change's
// (replaces) is written aside and recorded, and takes its place (or the old picture goes) when the
// caller, having committed, calls finishPictureMoves().

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "ledger/closing/YearEndRules.h"
#include "store/Store.h"

namespace lumora {

// The part of a voucher a refusal points at (a screen puts its focus there).
enum class VoucherField { None, Id, TransDate, TransTime };

struct VoucherRefusal {
    QString key;     // message key; empty for the silent refusal (a form's row 1 without a code)
    int row = 0;     // "5" / "6": the line (from 1)
    qint64 code = 0; // "6": the account code
    int days = 0;    // "9": AccValue.day
    QString detail;  // "PICTURE_ERROR": the path and the reason
    QString tail;    // the fixed end of a composed message
    VoucherField focus = VoucherField::None;
};

struct VoucherSaveResult {
    bool stored = false;
    VoucherRefusal refusal;            // when not stored
    int number = 0;                    // the stored voucher's number
    dbReference<GeneralLedger> header; // the stored header
};

struct PostingLine {
    dbReference<AccCat> account; // a leaf account
    QString description;
    double amount = 0; // a debit above 0, a credit below; stored rounded to the ledger's decimals
    // Set by a caller that has just found `account` with leafAccountByCode(code): the posting's leaf
    // check is that finding, not a second read.
    std::optional<int> leafCode;
};

// A refusal the caller found in its own input while it made the posting (a number or time text that
// is no number or time, a line whose code or amount texts are unusable). post() raises it where its
// check stands among the posting's own, so a caller reading texts refuses in the same order.
struct PostingInputRefusal {
    enum class At { Number, DateTime, Line };
    At at = At::Number;
    int line = 0; // At::Line: the line's index in VoucherPosting::lines
    VoucherRefusal refusal;
};

struct VoucherPosting {
    std::optional<int> number; // none: the ledger's next number (AccValue.generalLedger)
    tavixTDateTime when;       // date and time of day
    QString remark;
    int type = 0; // 0 general, 1 receivable, 2 receipt, 3 payable, 4 payment
    std::vector<PostingLine> lines;
    QImage picture;                      // null: no picture (an existing file of the number is removed)
    dbReference<GeneralLedger> replaces; // the voucher this one changes; null for a new voucher

    // Options, each off as the voucher form has them.
    bool keepZeroLines = false;          // store lines of 0 (a voucher still needs one amount)
    bool keepZeroVoucher = false;        // with keepZeroLines: a voucher whose lines are all 0 is stored too
    bool noDayLimitForDocuments = false; // types 1 to 4 are not held to the days-back limit
    bool noDayLimit = false;             // no voucher is held to it (generated demonstration data)
    bool changeOfSameTypeOnly = false;   // replaces must be of this type (off: a general voucher)

    // Validates and stores; never commits. A refusal has undone this posting's own writes. The
    // stored lines hold their amounts rounded to the ledger's decimals; lines of 0 are left out
    // unless kept.
    VoucherSaveResult post(const std::optional<PostingInputRefusal>& input = std::nullopt) const;

    // ---- taking a voucher away -----------------------------------------------------------------
    enum class ReversalRefusal {
        None,      // may be reversed
        Closed,    // at or before the latest closing
        OtherType, // posted by another kind of document than the caller's type
        Missing    // the voucher no longer exists
    };
    // Whether a caller posting vouchers of `type` may reverse the voucher (closed period first).
    static ReversalRefusal reversalRefusal(const GeneralLedger& voucher, int type,
                                           const std::optional<Closing>& closing);
    struct Reversal {
        ReversalRefusal refusal = ReversalRefusal::None;
        int number = 0; // the voucher's number (0 when missing)
    };
    // Removes the voucher with its lines unless refused; never commits. Its picture stays until the
    // caller has committed and calls removePictureOf(number).
    static Reversal reverse(const dbReference<GeneralLedger>& voucher, int type = 0);
    // After a reversal is committed: deletes the number's picture unless another voucher carries the
    // number. False (the file kept) when it cannot be deleted.
    static bool removePictureOf(int number);

    // ---- moving vouchers and lines --------------------------------------------------------------
    enum class ExchangeRefusal {
        None,    // exchanged (or the same voucher twice: nothing to do)
        Missing, // either voucher is gone: nothing changed
        Closed,  // either lies at or before the latest closing
        Picture  // a picture cannot take its new name: nothing changed (detail: the path and why)
    };
    struct Exchange {
        ExchangeRefusal refusal = ExchangeRefusal::None;
        QString detail;
    };
    // Two vouchers trade number and date; each keeps its remark, type and lines, and its picture
    // (images/<number>.jpg) takes the voucher's new number. The headers change in a savepoint and the
    // picture renames are recorded with them (uncommitted); no file is touched yet. Refused with
    // nothing changed when a new name is taken by something that does not move or the folder may
    // not be written. Never commits: the caller commits, then calls finishPictureMoves(), then
    // commits again. Moves recorded earlier and not yet finished are finished first.
    static Exchange exchange(const dbReference<GeneralLedger>& a, const dbReference<GeneralLedger>& b);
    // Carries out the picture renames that committed exchanges and changes recorded and forgets them
    // (uncommitted: the caller commits). Each moving picture goes to a free name beside it, then, once
    // every one is aside, to its new name; a change's new picture replaces the old one, a removed one
    // goes; each step is durable. It may run again over whatever state a run killed half-way left (the
    // next opening does): a picture still at its old name is known by its content, one aside goes on
    // to its new name, one already there stays. False (the record kept for the next run) with the
    // path and why when a step fails.
    static bool finishPictureMoves(QString* error = nullptr);
    // At the start, once nothing recorded is left to finish: removes the new pictures of changes that
    // were never committed ("<number>.jpg.saving").
    static void removeUnsavedPictures();
    // The steps of a picture move as they happen, for a test that stops the program between them:
    // written (a picture's file is written under its temporary name, not yet renamed), recorded (by
    // exchange or a change's posting, before the caller's commit), finishing (nothing renamed yet), renamed
    // (count: the renames done so far), finished (the record removed, not yet committed). Null, the
    // default: nobody watches.
    enum class PictureStep { Written, Recorded, Finishing, Renamed, Finished };
    using PictureStepObserver = void (*)(PictureStep step, int count);
    static void setPictureStepObserver(PictureStepObserver observer);

    // The account's lines that may still change: those of vouchers dated after the latest closing.
    static std::vector<oid_t> openLinesOf(const dbReference<AccCat>& account);
    // Gives the account's open lines to `to`, a leaf account other than `from`, in one savepoint;
    // the number of lines moved (0, nothing written, when `to` is no such account). Never commits.
    static int moveOpenLines(const dbReference<AccCat>& from, const dbReference<AccCat>& to);

    // Told how far the reset got: `done` of `count` vouchers removed (0 first, count last).
    using EmptyProgress = std::function<void(int done, int count)>;
    // Removes every voucher with its lines, closed periods too (the ledger's reset); the number of
    // vouchers removed. Set-wise, a run of vouchers at a time, with the day totals set aside while the
    // rows go and built once at the end (ledgerTotals::rebuildAround). Pictures stay. Never commits.
    static int emptyLedger(const EmptyProgress& progress = {});

    // ---- accounts a line may post to ------------------------------------------------------------
    // The leaf account with the code (the first stored); none when no leaf account carries it.
    static std::optional<dbReference<AccCat>> leafAccountByCode(int code);
    struct AccountFacts {
        qint64 code = 0;
        int type = 0;
        bool leaf = false; // no child accounts: lines may post to it
    };
    // What a line's check needs of a stored account; none when the account is not there.
    static std::optional<AccountFacts> accountFacts(const dbReference<AccCat>& account);

    // ---- messages and files --------------------------------------------------------------------
    using MessageFn = std::function<QString(const QString& key, const QString& defaultText)>;
    // The text shown for a refusal: the keyed text (through `text`, default from the voucher form's
    // message table), then the row number, day count or code in decimal and the fixed tail, without
    // blanks.
    static QString message(const VoucherRefusal& refusal, const MessageFn& text = MessageFn());
    // "<data folder>/images/<number>.jpg".
    static QString picturePath(int number);
    // "<data folder>/images".
    static QString picturesFolder();
    // Writes a picture file in `format` ("JPG" or "BMP") through a temporary file renamed over `path`
    // (AtomicFile); false with the file and the cause in the user's words. Every picture the program
    // writes goes this way.
    static bool writePictureFile(const QString& path, const QImage& picture, const char* format, QString* error);
};

} // namespace lumora
