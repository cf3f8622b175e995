#pragma once
// Posting, changing and deleting party documents, without widgets.
//
// A save turns the entry form's texts into one voucher through VoucherPosting (lines signed by the
// document and its mode, the balancing line last on the party's account or, for a direct payment
// or receipt, on the chosen leaf asset account; lines of 0 kept; no days-back limit; a change only
// of a voucher of the same type), one link record and one move of the party's balance, all in one
// savepoint. A change first gives back what the old link did (to the party the old link names) and
// removes the old link; the old voucher goes through the posting's replacement. Checks, first
// failing one refuses, nothing written:
//   row 1 without a code (silent) -> "7" no party with the id -> "ACCOUNT" the party's account is
//   no leaf -> "ASSET" direct mode without a leaf asset account -> "EDIT" the changed document's
//   voucher is gone or of another type / "10" it is closed -> "8" number text no whole number or
//   2147483647 -> "9" number in use -> "10" date at or before the latest closing -> per grid row
//   "11"..行帳戶編號錯誤. / "12"..行帳戶編號n. / "11"..行必須填寫借貸數值. / the conversion message.
// A receivable that takes the customer's balance above a credit limit (above 0, not equal within
// amountsEqual) is asked about only after every check, with nothing pending: the posting is undone,
// the question asked, and on Yes posted again.
//
// Nothing here commits; the forms and lists do.

#include <QString>
#include <functional>

#include "ledger/vouchers/VoucherPosting.h"
#include "parties/PartyDocument.h"
#include "store/Store.h"

struct PartyDocumentDraft {
    PartyDocumentKind kind = PartyDocumentKind::Payable;
    QString idText;      // the voucher number as typed
    tavixTDateTime when; // date and time of day
    QString remark;
    QString partyId;        // as typed, matched exactly
    QString description;    // the balancing line's description
    PartyRows rows;         // the grid, row 0 the caption row
    bool direct = false;    // settlements: against an asset account
    oid_t assetAccount = 0; // direct mode: the chosen account (0: none chosen)
    oid_t edited = 0;       // the link record being changed; 0 for a new document
};

// The keys of a party document's refusals: what the posting returns and the entry form shows.
namespace partyDocumentKeys {
inline constexpr QLatin1String PartyMissing("7");  // no party with the id
inline constexpr QLatin1String IdNotNumber("8");   // the number is no whole number
inline constexpr QLatin1String IdExists("9");      // the number is taken
inline constexpr QLatin1String BeforeClosing("10"); // the date lies in a closed period
inline constexpr QLatin1String LineFault("11");    // a line's code or amount cells are wrong
inline constexpr QLatin1String AccountMissing("12"); // a line's code names no leaf account
inline constexpr QLatin1String CreditLimit("13");  // the question on a receivable past the credit limit
// The entry form's own texts: the account page's captions and the question before adding rows (a
// payable's table is one entry shorter).
inline constexpr QLatin1String AccountCodeCaption("5");
inline constexpr QLatin1String AccountNameCaption("6");
inline constexpr QLatin1String PayableAddRows("22");
inline constexpr QLatin1String AddRows("23");
inline constexpr QLatin1String NoPartyAccount("ACCOUNT");
inline constexpr QLatin1String NoAssetAccount("ASSET");
inline constexpr QLatin1String EditError("EDIT");
inline constexpr QLatin1String Unsaved("UNSAVED"); // leaving a typed document: save it first?
inline constexpr QLatin1String NoAccount("NO_ACCOUNT"); // a typed code that finds no account
// Keys the posting returns that are never shown as such: the voucher's own words, a composed
// conversion message, and the party's own refusal standing for an input one.
inline constexpr QLatin1String Voucher("VOUCHER");
inline constexpr QLatin1String Conversion("CONVERSION");
inline constexpr QLatin1String Party("PARTY");
} // namespace partyDocumentKeys

struct PartyRefusal {
    enum class Focus { None, Id, TransDate, PartySearch };
    QString key;     // empty: the silent refusal
    int row = 0;     // grid row of a line refusal
    qint64 code = 0; // "12": the code
    QString tail;    // the fixed end of a line message
    QString text;    // a message composed already (the conversion message)
    Focus focus = Focus::None;
};

struct PartyPostResult {
    enum class Outcome { Nothing, Refused, Declined, Stored };
    Outcome outcome = Outcome::Nothing;
    PartyRefusal refusal;
    int number = 0;
    oid_t link = 0;
    bool stored() const { return outcome == Outcome::Stored; }
};

class PartyPosting {
public:
    using MessageFn = std::function<QString(const QString& key, const QString& defaultText)>;
    using Confirm = std::function<bool(const QString& question)>;

    // Saves the draft. `confirm` is asked the credit-limit question (none: Yes).
    static PartyPostResult save(const PartyDocumentDraft& draft, const Confirm& confirm = Confirm(),
                                const MessageFn& text = MessageFn());

    // The one move of a party's running balance: amount + delta, stored as exactly 0 when it equals
    // 0 within amountsEqual. Returns the stored balance (0 when the party is gone).
    static double moveBalance(PartyKind kind, oid_t party, double delta);

    // ---- deletion ------------------------------------------------------------------------------
    enum class DeleteRefusal { None, Missing, Closed, OtherType };
    // Whether the listed document may be deleted: a link that is gone (Missing), a voucher at or
    // before the latest closing, a voucher of another type. A link whose voucher is gone may go.
    static DeleteRefusal deleteRefusal(PartyDocumentKind kind, oid_t link);
    // Gives the balance back, removes the voucher with its lines and the link; never commits. Refuses as
    // deleteRefusal does, with nothing written.
    static DeleteRefusal remove(PartyDocumentKind kind, oid_t link);

    // ---- the ledger's reset ----------------------------------------------------------------------
    // Every voucher goes (VoucherPosting::emptyLedger) with every payable, receivable, payment and
    // receipt that names one, and every customer's and supplier's balance returns to 0: all in one
    // savepoint, never committed. Documents that name no voucher stay. The vouchers removed; `progress`
    // is told as the vouchers go.
    static int emptyLedger(const lumora::VoucherPosting::EmptyProgress& progress = {});

    // ---- messages ------------------------------------------------------------------------------
    // The entry form's message keys with their defaults, in the order the form registers them.
    static QList<QPair<QString, QString>> formMessages(PartyDocumentKind kind);
    static QString messageDefault(PartyDocumentKind kind, const QString& key);
    // The text shown for a refusal (keyed text through `text`, then row, code and tail).
    static QString message(PartyDocumentKind kind, const PartyRefusal& refusal, const MessageFn& text = MessageFn());
    // The credit-limit question.
    static QString creditQuestion(double balance, double limit, const MessageFn& text = MessageFn());
};
