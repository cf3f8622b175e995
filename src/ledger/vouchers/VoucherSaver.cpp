#include "ledger/vouchers/VoucherSaver.h"

#include "core/Amounts.h"
#include "core/FailureText.h"

namespace lumora {

namespace {

VoucherRefusal lineRefusal(const QString& key, int row, const QString& tail, qint64 code = 0)
{
    VoucherRefusal r;
    r.key = key;
    r.row = row;
    r.tail = tail;
    r.code = code;
    return r;
}

// The amount cell that stands refused: what the typing walk says of it (no number, past the limit),
// the row named by the message's head.
VoucherRefusal amountRefusal(int row, const QString& text)
{
    try {
        typedAmount(text);
    } catch (const ConversionError& e) {
        return lineRefusal(voucherKeys::LineFault, row, QStringLiteral("行") + failureMessage(e));
    }
    return lineRefusal(voucherKeys::LineFault, row, QStringLiteral("行必須填寫借貸數值."));
}

// The first refusal the texts of a line row give (`line` counts the lines from 1), or none; `found`
// (and `foundCode` when given) is set when the code names a leaf account. `sideReads` says whether the
// one amount cell that stands holds a number; it is asked only then.
template <class SideReads>
std::optional<VoucherRefusal> lineTextRefusal(const VoucherRow& row, int line, dbReference<AccCat>* found,
                                              SideReads sideReads, std::optional<int>* foundCode = nullptr)
{
    const std::optional<int> code = tryTextToInt(row[colCode]);
    if (!code) return lineRefusal(voucherKeys::LineFault, line, QStringLiteral("行帳戶編號錯誤."));
    const std::optional<dbReference<AccCat>> account = VoucherPosting::leafAccountByCode(*code);
    if (!account) return lineRefusal(voucherKeys::AccountMissing, line, QString(), *code);
    *found = *account;
    if (foundCode) *foundCode = *code;
    const QString& debit = row[colDebit];
    const QString& credit = row[colCredit];
    if (!debit.isEmpty() && !credit.isEmpty())
        return lineRefusal(voucherKeys::LineFault, line, QStringLiteral("行不能同時填寫借貸數值."));
    if (debit.isEmpty() && credit.isEmpty())
        return lineRefusal(voucherKeys::LineFault, line, QStringLiteral("行必須填寫借貸數值."));
    if (!sideReads()) return amountRefusal(line, debit.isEmpty() ? credit : debit);
    return std::nullopt;
}

} // namespace

std::optional<VoucherRefusal> VoucherSaver::lineRefusal(const VoucherRow& row, int line, dbReference<AccCat>* account)
{
    return lineTextRefusal(row, line, account, [&row] {
        return tryTypedAmount(row[colDebit].isEmpty() ? row[colCredit] : row[colDebit]).has_value();
    });
}

VoucherSaveResult VoucherSaver::save(const VoucherDraft& draft)
{
    // Row 1 without an account code: nothing to save, nothing said.
    if (draft.rows.size() < 2 || draft.rows[1][colCode].isEmpty()) return VoucherSaveResult{};

    using At = PostingInputRefusal::At;
    std::optional<PostingInputRefusal> input;
    const auto found = [&input](At at, VoucherRefusal refusal, int line = 0) {
        if (!input) input = PostingInputRefusal{at, line, std::move(refusal)};
    };
    const auto fieldRefusal = [](QLatin1String key, VoucherField focus) {
        VoucherRefusal r;
        r.key = key;
        r.focus = focus;
        return r;
    };

    VoucherPosting posting;
    posting.remark = draft.remark;
    posting.replaces = draft.editedVoucher;
    posting.picture = draft.picture;

    if (!draft.nextNumber) {
        const std::optional<int> number = tryTextToInt(draft.idText);
        if (number)
            posting.number = *number;
        else
            found(At::Number, fieldRefusal(voucherKeys::IdNotNumber, VoucherField::Id));
    }
    if (!draft.date.isValid()) {
        found(At::DateTime, fieldRefusal(voucherKeys::DateError, VoucherField::TransDate));
    } else {
        posting.when = tavixTDateTime(draft.date);
        if (!posting.when.setTime(draft.timeText))
            found(At::DateTime, fieldRefusal(voucherKeys::TimeError, VoucherField::TransTime));
    }

    // The lines: every row with a code, its amount as the totals count it.
    std::vector<int> gridRow; // the grid row of each line
    const int last = lastLineRow(draft.rows);
    for (int r = 1; r <= last; ++r) {
        if (draft.rows[size_t(r)][colCode].isEmpty()) continue;
        VoucherRow row = draft.rows[size_t(r)];
        PostingLine line;
        line.description = row[colDesc];
        const std::optional<double> amount = tidyLineAmount(row);
        line.amount = amount.value_or(0);
        if (!input) { // past the first refused line the accounts no longer matter
            const int position = int(posting.lines.size()) + 1;
            // The row is tidied: the cell left standing holds a number exactly when the tidy counted one.
            if (auto refusal = lineTextRefusal(
                    row, position, &line.account, [&amount] { return amount.has_value(); }, &line.leafCode))
                found(At::Line, *refusal, int(posting.lines.size()));
        }
        posting.lines.push_back(line);
        gridRow.push_back(r);
    }

    VoucherSaveResult result = posting.post(input);
    // Lines are counted from 1; the form's messages name grid rows.
    if (!result.stored && result.refusal.row >= 1 && result.refusal.row <= int(gridRow.size()))
        result.refusal.row = gridRow[size_t(result.refusal.row - 1)];
    return result;
}

} // namespace lumora
