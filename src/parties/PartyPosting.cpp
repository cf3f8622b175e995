/*
 * Keeps three things in step for each party document: the voucher, the link record that names it
 * and the party's running balance. save() resolves party and accounts, builds the posting from the
 * grid while holding back the first fault in the typed texts, then undoes the old document, posts,
 * links and moves the balance in one attempt. remove() takes the same three apart, and
 * emptyLedger() clears them in bulk. save() and remove() change balances only through
 * moveBalance(), with the amount given by partyLinkEffect(). Refusals travel as keys or composed
 * texts, which message() turns into what is shown.
 */
#include "parties/PartyPosting.h"

#include "ledger/closing/YearEndRules.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "ledger/vouchers/VoucherRules.h"
#include "core/Amounts.h"
#include "core/FailureText.h"

using lumora::PostingInputRefusal;
using lumora::PostingLine;
using lumora::VoucherPosting;
using lumora::VoucherRefusal;
using lumora::VoucherSaveResult;
namespace voucherKeys = lumora::voucherKeys;

namespace {

// Serves the refusals that save() finds before a savepoint is open, so there is nothing to roll
// back.
PartyPostResult refused(const QString& key, PartyRefusal::Focus focus = PartyRefusal::Focus::None)
{
    PartyPostResult r;
    r.outcome = PartyPostResult::Outcome::Refused;
    r.refusal.key = key;
    r.refusal.focus = focus;
    return r;
}

// The account's code when it is a live leaf account (of `type` when above 0).
std::optional<int> leafAccountCode(oid_t account, int type = 0)
{
    const auto facts = VoucherPosting::accountFacts(dbReference<AccCat>(account));
    if (!facts || !facts->leaf || (type != 0 && facts->type != type)) return std::nullopt;
    return int(facts->code);
}

void removeLinkRecord(const PartyDocumentTraits& t, oid_t link)
{
    // A table name cannot be a bound parameter, so it is put into the text from the document's
    // traits; the oid is bound.
    dbStatement st(QStringLiteral("DELETE FROM %1 WHERE oid = ?1").arg(QLatin1String(t.link)));
    st.bind(1, qint64(link));
    st.execute();
}

oid_t insertLink(const PartyDocumentTraits& t, oid_t party, const dbReference<GeneralLedger>& gl, double amount,
                 bool flag, const tavixTDateTime& when)
{
    // A payable or receivable stores the date as its due date and ignores the flag. A payment or
    // receipt stores the flag, which save() sets to true for a settlement against the balance and
    // to false for a direct one.
    switch (t.kind) {
    case PartyDocumentKind::Payable: {
        Payable l;
        l.supplier = dbReference<Supplier>(party);
        l.dueDate = when;
        l.amount = amount;
        l.gl = gl;
        return insert(l).getOid();
    }
    case PartyDocumentKind::Receivable: {
        Receivable l;
        l.customer = dbReference<Customer>(party);
        l.dueDate = when;
        l.amount = amount;
        l.gl = gl;
        return insert(l).getOid();
    }
    case PartyDocumentKind::Payment: {
        Pay l;
        l.supplier = dbReference<Supplier>(party);
        l.gl = gl;
        l.amount = amount;
        l.payable = flag;
        l.transDate = when;
        return insert(l).getOid();
    }
    case PartyDocumentKind::Receipt: {
        Receive l;
        l.customer = dbReference<Customer>(party);
        l.gl = gl;
        l.amount = amount;
        l.receivable = flag;
        l.transDate = when;
        return insert(l).getOid();
    }
    }
    return 0;
}

// The posting's refusals in the entry form's keys.
PartyRefusal fromPosting(const VoucherRefusal& v)
{
    PartyRefusal r;
    if (v.key == voucherKeys::IdNotNumber) {
        r.key = partyDocumentKeys::IdNotNumber;
        r.focus = PartyRefusal::Focus::Id;
    } else if (v.key == voucherKeys::IdExists) {
        r.key = partyDocumentKeys::IdExists;
        // Two of the posting's refusals share this key: the user reads the closing text for both
        // and lands on the date.
        r.focus = PartyRefusal::Focus::Id;
    } else if (v.key == voucherKeys::BeforeClosing || v.key == voucherKeys::DateError) {
        r.key = partyDocumentKeys::BeforeClosing;
        r.focus = PartyRefusal::Focus::TransDate;
    } else if (v.key == voucherKeys::EditError) {
        r.key = partyDocumentKeys::EditError;
    } else {
        // The text is composed here because the same key can mean something else in the entry
        // form: "7" is a missing amount to the voucher but a missing party in partyDocumentKeys.
        // message() prefers a composed text to the key.
        r.text = VoucherPosting::message(v); // "7" (no amount at all) and the like, in the voucher's words
        r.key = partyDocumentKeys::Voucher;
    }
    return r;
}

// What an attempt posts. It is built once and used again when the credit question is answered with
// Yes.
struct Prepared {
    VoucherPosting posting;
    std::optional<PostingInputRefusal> input;
    double total = 0;
};

} // namespace

// ------------------------------------------------------------------------------------------- save

PartyPostResult PartyPosting::save(const PartyDocumentDraft& draft, const Confirm& confirm, const MessageFn& text)
{
    const PartyDocumentTraits& t = PartyDocumentTraits::of(draft.kind);
    // Row 0 holds the captions, so the first entry is row 1. The default result has the outcome
    // Nothing and an empty key, for which message() gives no text.
    if (draft.rows.size() < 2 || draft.rows[1][pcCode].isEmpty()) return PartyPostResult{};

    const std::optional<PartyFacts> party = findPartyById(t.party, draft.partyId);
    if (!party) return refused(partyDocumentKeys::PartyMissing, PartyRefusal::Focus::PartySearch);
    // Required in direct mode too, although the balancing line then goes to the asset account.
    const std::optional<int> partyCode = leafAccountCode(party->account, partyAccountType(t.party));
    if (!partyCode) return refused(partyDocumentKeys::NoPartyAccount);
    // A document that is no settlement ignores draft.direct, whatever the form left in it.
    const bool direct = t.settlement && draft.direct;
    const std::optional<int> assetCode = direct ? leafAccountCode(draft.assetAccount, 1) : std::nullopt;
    if (direct && !assetCode) return refused(partyDocumentKeys::NoAssetAccount);

    PartyLink old;
    if (draft.edited != 0) {
        old = readPartyLink(draft.kind, draft.edited);
        if (!old.found) return refused(partyDocumentKeys::EditError);
    }

    // The posting: the texts read in the posting's order, their refusals where its checks stand.
    Prepared p;
    p.posting.type = t.type;
    p.posting.when = draft.when;
    p.posting.remark = draft.remark;
    p.posting.keepZeroLines = true;
    p.posting.noDayLimitForDocuments = true;
    p.posting.changeOfSameTypeOnly = true;
    // A link that names no voucher gives the posting nothing to replace, so it cannot be changed.
    if (old.found && old.voucher == 0) return refused(partyDocumentKeys::EditError);
    p.posting.replaces = dbReference<GeneralLedger>(old.voucher);
    using At = PostingInputRefusal::At;
    // The first of the texts' own refusals; the posting raises it where its check stands.
    std::optional<PartyRefusal> inputRefusal;
    // Faults in the typed texts are found before post() runs its own checks, yet have to appear in
    // the order of those checks. The marker tells post() only where the fault stands; the refusal
    // to show waits in inputRefusal, and attempt() swaps it in when the marker comes back. Later
    // faults are ignored: with a bad number and a bad code in row 3, the number is kept.
    const auto refuseInput = [&](At at, const PartyRefusal& r, int line = 0) {
        if (inputRefusal) return;
        VoucherRefusal marker;
        marker.key = partyDocumentKeys::Party;
        p.input = PostingInputRefusal{at, line, marker};
        inputRefusal = r;
    };

    const std::optional<int> number = tryTextToInt(draft.idText);
    if (number)
        p.posting.number = *number;
    else {
        PartyRefusal r;
        r.key = partyDocumentKeys::IdNotNumber;
        r.focus = PartyRefusal::Focus::Id;
        refuseInput(At::Number, r);
        // Only a filler, since the refusal noted above already stands for the number.
        p.posting.number = 0;
    }

    // Direct mode turns the whole voucher round. With a lineSign of 1 and a total of 100, a
    // settlement against the balance has lines of 100 and a balancing line of -100; a direct one
    // has lines of -100 and a balancing line of 100.
    const int sign = direct ? -t.lineSign : t.lineSign;
    // The total is added up in whole ledger units because sums of doubles drift: 0.1 + 0.2 is not
    // exactly 0.3, and the balancing line has to match the lines.
    qint64 totalUnits = 0;
    bool unitsOk = true;
    for (int row = 1; row < int(draft.rows.size()); ++row) {
        const PartyRow& cells = draft.rows[size_t(row)];
        if (cells[pcCode].isEmpty()) continue;
        PostingLine line;
        line.description = cells[pcDesc];
        const int lineIndex = int(p.posting.lines.size());
        const auto lineRefusal = [&](const QString& key, const QString& tail, qint64 code = 0) {
            PartyRefusal r;
            r.key = key;
            r.row = row;
            r.tail = tail;
            r.code = code;
            refuseInput(At::Line, r, lineIndex);
        };
        const std::optional<int> code = tryTextToInt(cells[pcCode]);
        if (!code)
            lineRefusal(partyDocumentKeys::LineFault, QStringLiteral("行帳戶編號錯誤."));
        else {
            // The cells are checked from here in a fixed order, account, empty amount, then
            // conversion, and the first fault ends the row's checks.
            line.account = VoucherPosting::leafAccountByCode(*code).value_or(dbReference<AccCat>());
            if (!line.account.isNull()) line.leafCode = *code;
            if (line.account.isNull())
                lineRefusal(partyDocumentKeys::AccountMissing, QString(), *code);
            else if (cells[pcAmount].isEmpty())
                lineRefusal(partyDocumentKeys::LineFault, QStringLiteral("行必須填寫借貸數值."));
            else {
                try {
                    const double amount = typedAmount(cells[pcAmount]);
                    // On overflow the builtin leaves a wrapped sum in totalUnits, so unitsOk is
                    // what tells whether the total may be used. The line's own amount is converted
                    // back from its units, so that it agrees with the total.
                    const std::optional<qint64> u = toLedgerUnits(amount);
                    if (!u || __builtin_add_overflow(totalUnits, *u, &totalUnits))
                        unitsOk = false;
                    else
                        line.amount = sign * fromLedgerUnits(*u);
                } catch (const ConversionError& e) {
                    PartyRefusal r;
                    r.key = partyDocumentKeys::Conversion;
                    r.row = row;
                    r.text = lineFailureMessage(row, e); // as the walk said it
                    refuseInput(At::Line, r, lineIndex);
                }
            }
        }
        // A faulty line is added as well; otherwise the index given to the marker would point at
        // another line.
        p.posting.lines.push_back(line);
    }
    p.total = unitsOk ? fromLedgerUnits(totalUnits) : 0;
    // Added after the grid's lines, which therefore keep the indexes their refusals were given.
    PostingLine balancing;
    balancing.account = dbReference<AccCat>(direct ? draft.assetAccount : party->account);
    balancing.leafCode = direct ? assetCode : partyCode;
    balancing.description = draft.description;
    balancing.amount = -sign * p.total;
    p.posting.lines.push_back(balancing);
    // An amount or total beyond the ledger's units ends here, before anything is written. If a
    // text fault is already waiting, the posting goes on and that fault is left to post().
    if (!unitsOk && !inputRefusal) {
        VoucherRefusal tooLarge;
        tooLarge.key = partyDocumentKeys::LineFault;
        PartyPostResult r;
        r.outcome = PartyPostResult::Outcome::Refused;
        r.refusal = fromPosting(tooLarge);
        return r;
    }

    // True means that the document works against the party's balance. The flag is stored in
    // payments and receipts and also decides the effect on the balance.
    const bool flag = !direct;
    const double effect = partyLinkEffect(draft.kind, p.total, flag);
    // Runs the whole change inside one savepoint. The old effect is taken off before the new one
    // is added: where 500 replaces 300, a balance of 1000 becomes 1000 - 300 + 500 = 1200, and the
    // credit limit is compared with 1200.
    const auto attempt = [&](bool askCredit, QString* question) -> PartyPostResult {
        dbSavepoint savepoint;
        if (old.found) {
            // Given back to the party named in the old link, which need not be the party now in
            // the draft.
            if (old.party != 0) moveBalance(t.party, old.party, -partyLinkEffect(draft.kind, old.amount, old.flag));
            removeLinkRecord(t, old.oid);
        }
        const VoucherSaveResult v = p.posting.post(p.input);
        if (!v.stored) {
            // Also restores the old link and the old party's balance, both already changed above.
            savepoint.rollback();
            PartyPostResult r;
            r.outcome = PartyPostResult::Outcome::Refused;
            r.refusal =
                v.refusal.key == partyDocumentKeys::Party && inputRefusal ? *inputRefusal : fromPosting(v.refusal);
            return r;
        }
        // Has to follow the posting, because the link stores the voucher header that post()
        // returned.
        const oid_t link = insertLink(t, party->oid, v.header, p.total, flag, draft.when);
        const double balance = moveBalance(t.party, party->oid, effect);
        if (askCredit && party->creditAmount > 0 && balance > party->creditAmount &&
            !amountsEqual(balance, party->creditAmount)) {
            *question = creditQuestion(balance, party->creditAmount, text);
            savepoint.rollback();
            PartyPostResult declined;
            declined.outcome = PartyPostResult::Outcome::Declined;
            return declined;
        }
        savepoint.release();
        PartyPostResult r;
        r.outcome = PartyPostResult::Outcome::Stored;
        r.number = v.number;
        r.link = link;
        return r;
    };

    QString question;
    // Only a receivable is tried with the credit check. Declined means that the attempt was rolled
    // back and the question filled in.
    PartyPostResult r = attempt(draft.kind == PartyDocumentKind::Receivable, &question);
    if (r.outcome != PartyPostResult::Outcome::Declined) return r;
    // Nothing is pending while the question is asked.
    if (confirm && !confirm(question)) return r;
    // Repeats everything from the old document's removal on, this time without the credit check,
    // so it cannot ask twice. The checks in post() run afresh, and the result may still be a
    // refusal.
    return attempt(false, &question);
}

// ------------------------------------------------------------------------------------------ balance

double PartyPosting::moveBalance(PartyKind kind, oid_t party, double delta)
{
    // The statements' texts, made once per kind.
    struct Texts {
        QString read, write;
        explicit Texts(PartyKind k)
        {
            const QLatin1String table(partyTables(k).party);
            read = QStringLiteral("SELECT amount FROM %1 WHERE oid = ?1").arg(table);
            write = QStringLiteral("UPDATE %1 SET amount = ?1 WHERE oid = ?2").arg(table);
        }
    };
    static const Texts customers(PartyKind::Customer), suppliers(PartyKind::Supplier);
    const Texts& texts = kind == PartyKind::Customer ? customers : suppliers;
    dbStatement read(texts.read);
    read.bind(1, qint64(party));
    // Lets a change or deletion go on when the party of an old link is no longer there.
    if (!read.next()) return 0;
    double balance = read.real(0) + delta;
    // Removes the rest that doubles leave behind: 0.3 - 0.1 - 0.2 gives a tiny negative number
    // instead of 0.
    if (amountsEqual(balance, 0)) balance = 0;
    dbStatement write(texts.write);
    write.bind(1, balance).bind(2, qint64(party));
    write.execute();
    return balance;
}

// ----------------------------------------------------------------------------------------- deletion

PartyPosting::DeleteRefusal PartyPosting::deleteRefusal(PartyDocumentKind kind, oid_t link)
{
    // Only asks and writes nothing. remove() does not call this; it gets the same refusals from
    // VoucherPosting::reverse().
    const PartyLink l = readPartyLink(kind, link);
    if (!l.found) return DeleteRefusal::Missing;
    GeneralLedger gl;
    if (l.voucher == 0 || !db.fetchRecord(GeneralLedger::dbDescriptor(), l.voucher, &gl)) return DeleteRefusal::None;
    switch (VoucherPosting::reversalRefusal(gl, PartyDocumentTraits::of(kind).type,
                                            lumora::YearEndRules::latestClosing())) {
    case VoucherPosting::ReversalRefusal::Closed: return DeleteRefusal::Closed;
    case VoucherPosting::ReversalRefusal::OtherType: return DeleteRefusal::OtherType;
    default: return DeleteRefusal::None;
    }
}

PartyPosting::DeleteRefusal PartyPosting::remove(PartyDocumentKind kind, oid_t link)
{
    const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
    // Read before anything is deleted, since the party, amount and flag are needed to give the
    // balance back.
    const PartyLink l = readPartyLink(kind, link);
    if (!l.found) return DeleteRefusal::Missing;
    dbSavepoint savepoint;
    // The voucher first: its refusal (closed, another type) comes before anything is written; a voucher
    // already gone is none.
    switch (VoucherPosting::reverse(dbReference<GeneralLedger>(l.voucher), t.type).refusal) {
    case VoucherPosting::ReversalRefusal::Closed: savepoint.rollback(); return DeleteRefusal::Closed;
    case VoucherPosting::ReversalRefusal::OtherType: savepoint.rollback(); return DeleteRefusal::OtherType;
    default: break;
    }
    // The negated effect of the stored amount and flag cancels what save() added for this link.
    if (l.party != 0) moveBalance(t.party, l.party, -partyLinkEffect(kind, l.amount, l.flag));
    removeLinkRecord(t, link);
    savepoint.release();
    return DeleteRefusal::None;
}

// -------------------------------------------------------------------------------------------- reset

int PartyPosting::emptyLedger(const lumora::VoucherPosting::EmptyProgress& progress)
{
    // The links go before the vouchers they name. Balances are set to 0 outright and not reduced
    // link by link, so a document that stays because it names no voucher no longer counts in its
    // party's balance.
    dbSavepoint savepoint;
    for (PartyDocumentKind kind : {PartyDocumentKind::Receivable, PartyDocumentKind::Receipt,
                                   PartyDocumentKind::Payable, PartyDocumentKind::Payment})
        dbStatement(QStringLiteral("DELETE FROM %1 WHERE gl IS NOT NULL AND gl != 0")
                        .arg(QLatin1String(PartyDocumentTraits::of(kind).link)))
            .execute();
    for (PartyKind kind : {PartyKind::Customer, PartyKind::Supplier})
        dbStatement(QStringLiteral("UPDATE %1 SET amount = 0 WHERE amount != 0")
                        .arg(QLatin1String(partyTables(kind).party)))
            .execute();
    const int removed = VoucherPosting::emptyLedger(progress);
    savepoint.release();
    return removed;
}

// ----------------------------------------------------------------------------------------- messages

QList<QPair<QString, QString>> PartyPosting::formMessages(PartyDocumentKind kind)
{
    const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
    const bool customer = t.party == PartyKind::Customer;
    QList<QPair<QString, QString>> m{
        {QStringLiteral("1"), QStringLiteral("帳戶編號")},
        {QStringLiteral("2"), QStringLiteral("帳戶名稱")},
        {QStringLiteral("3"), QStringLiteral("摘要")},
        {QStringLiteral("4"), QStringLiteral("金額")},
        {partyDocumentKeys::AccountCodeCaption, QStringLiteral("帳戶編號")},
        {partyDocumentKeys::AccountNameCaption, QStringLiteral("帳戶名稱")},
        {partyDocumentKeys::PartyMissing, customer ? QStringLiteral("找不到客戶編號.") : QStringLiteral("找不到供應商編號.")},
        {partyDocumentKeys::IdNotNumber, QStringLiteral("傳票編號必須是數值.")},
        {partyDocumentKeys::IdExists, QStringLiteral("傳票編號已存在.")},
        {partyDocumentKeys::BeforeClosing, QStringLiteral("傳票日期不能在年結之前.")},
        {partyDocumentKeys::LineFault, QStringLiteral("第")},
        {partyDocumentKeys::AccountMissing, QStringLiteral("找不到第")}};
    // From here the keys are running numbers, so each entry's place decides its key. The
    // receivable's extra text takes "13" and moves the rest up by one: its question on adding rows
    // gets "23", a payable's gets "22". A payment or receipt lacks that text but has the extra
    // account caption, and arrives at "23" again.
    int next = 13;
    const auto add = [&m, &next](const QString& text) { m.append({QString::number(next++), text}); };
    if (kind == PartyDocumentKind::Receivable) add(QStringLiteral("應收總金額 "));
    // The empty texts use up a number each; leaving one out would shift every running key after
    // it.
    for (int i = 0; i < 4; ++i) add(QString());
    add(QStringLiteral("傳票編號: "));
    add(customer ? QStringLiteral("客戶編號: ") : QStringLiteral("供應商編號: "));
    add(QStringLiteral("備註: "));
    add(QStringLiteral("摘要: "));
    add(customer ? QStringLiteral("應收帳戶: ") : QStringLiteral("應付帳戶: "));
    if (t.settlement) add(customer ? QStringLiteral("收款帳戶: ") : QStringLiteral("付款帳戶: "));
    add(QStringLiteral("輸入加入多少行數: "));
    add(QString());
    // Keys of this program's own refusals.
    m.append(
        {partyDocumentKeys::NoPartyAccount, customer ? QStringLiteral("請選擇應收帳戶.") : QStringLiteral("請選擇應付帳戶.")});
    m.append(
        {partyDocumentKeys::NoAssetAccount, customer ? QStringLiteral("請選擇收款帳戶.") : QStringLiteral("請選擇付款帳戶.")});
    m.append({partyDocumentKeys::EditError, QStringLiteral("這單據的傳票已被刪除, 已年結或不是這類單據, 不能更改.")});
    m.append({partyDocumentKeys::Unsaved, QString::fromUtf8(t.caption) + QStringLiteral("尚未儲存, 儲存嗎?")});
    m.append({partyDocumentKeys::NoAccount, QStringLiteral("帳戶編號 %1 不存在.")});
    return m;
}

QString PartyPosting::messageDefault(PartyDocumentKind kind, const QString& key)
{
    // A key outside the kind's table gives an empty text.
    for (const auto& m : formMessages(kind))
        if (m.first == key) return m.second;
    return QString();
}

QString PartyPosting::message(PartyDocumentKind kind, const PartyRefusal& refusal, const MessageFn& text)
{
    // Has to come first: the VOUCHER and CONVERSION keys have no entry in the table, so only the
    // composed text can be shown for them.
    if (!refusal.text.isEmpty()) return refusal.text;
    if (refusal.key.isEmpty()) return QString();
    const QString def = messageDefault(kind, refusal.key);
    const QString head = text ? text(refusal.key, def) : def;
    // An empty amount in row 3 reads 第3行必須填寫借貸數值. with the default head.
    if (refusal.key == partyDocumentKeys::LineFault) return head + QString::number(refusal.row) + refusal.tail;
    // With code 4100 in row 3 the default text becomes 找不到第3行帳戶編號4100.
    if (refusal.key == partyDocumentKeys::AccountMissing)
        return head + QString::number(refusal.row) + QStringLiteral("行帳戶編號") + QString::number(refusal.code) +
               QStringLiteral(".");
    return head;
}

QString PartyPosting::creditQuestion(double balance, double limit, const MessageFn& text)
{
    // The default is written out because no document kind is passed in to look it up with, and
    // only the receivable's table holds this text under the key.
    const QString head =
        text ? text(partyDocumentKeys::CreditLimit, QStringLiteral("應收總金額 ")) : QStringLiteral("應收總金額 ");
    return head + formatAmount(balance, false, -1) + QStringLiteral(" 大過客戶信貸額 ") +
           formatAmount(limit, false, -1) + QStringLiteral(". 加入這記錄嗎.");
}
