/*
 * Walks the party grid by changing the WalkState alone: key() chooses the step from the current
 * column, codeLeft() looks a code up without moving on. Look-ups, description defaults and the tab
 * follow are borrowed from VoucherLineWalk, so party rows pass through toWalkRows() and
 * fromWalkRows() around a walk. What happened is left in the state as cells, position, requests
 * and an error text.
 */
#include "parties/PartyLineWalk.h"

#include "core/Amounts.h"
#include "core/FailureText.h"

using namespace lumora;

namespace {
// The row conversions copy by index, so this must be the same column number as the party grid's
// pcAmount.
constexpr int kAmount = colDebit;

void codeCell(WalkState& s, AccountLookup& lookup, const PartyWalkOptions& o)
{
    const int r = s.row;
    const QString t = s.cell(colCode, r);
    if (t.isEmpty()) {
        // Clears the whole row, so a description or amount left beside an empty code goes too.
        s.rows[size_t(r)] = VoucherRow{};
        s.focusSave = true;
        return;
    }
    // By search key (upper-cased on the forms that ask it) or by code, as the voucher walk looks up;
    // only an account found by search key takes the description default.
    const auto hit = VoucherLineWalk::takeCode(s, r, lookup, o.upperSearchKey);
    if (!hit) {
        s.openEditor = bool(s.refusal); // refused: the code stays as typed, its editor open
        return;                         // not a leaf: only the tab changed
    }
    if (hit->bySearchKey) VoucherLineWalk::descriptionDefault(s, r);
    s.col = colDesc;
    s.openEditor = true;
}
} // namespace

void PartyLineWalk::key(WalkState& s, AccountLookup& lookup, const PartyWalkOptions& o)
{
    s.clearRequests();
    const int r = s.row;
    // Row 0 holds the captions and is not walked.
    if (r < 1 || r >= s.rowCount()) return;
    switch (s.col) {
    case colCode: codeCell(s, lookup, o); return;
    case colDesc:
        s.col = kAmount;
        s.openEditor = true;
        // A balance of 1000 with lines of 300 so far suggests 700, written over what the cell
        // held. The move to the amount cell is made beforehand, so a text that does not convert
        // leaves that cell unchanged, with its editor open and the error set.
        if (o.suggestAmount && !o.balanceText.isEmpty()) {
            try {
                s.cell(kAmount, r) =
                    formatAmount(amountTextToNumber(o.balanceText) - amountTextToNumber(o.totalText), false, -1);
            } catch (const ConversionError& e) {
                s.error = failureMessage(e);
            }
        }
        return;
    case kAmount: {
        // On failure the position stays on this amount.
        if (!sumAmountCell(s.cell(kAmount, r), r, &s.error)) return;
        if (r + 1 < s.rowCount()) {
            s.col = colCode;
            s.row = r + 1;
            s.currentRow = r + 1;
            // The tabs are brought to the code already standing in the next row.
            follow(s, s.cell(colCode, r + 1));
        }
        s.openEditor = true; // the last row keeps its amount cell
        return;
    }
    default: return;
    }
}

void PartyLineWalk::codeLeft(WalkState& s, int r, AccountLookup& lookup, const PartyWalkOptions& o)
{
    s.clearRequests();
    if (r < 1 || r >= s.rowCount() || s.cell(colCode, r).isEmpty()) return;
    const auto hit = VoucherLineWalk::takeCode(s, r, lookup, o.upperSearchKey);
    if (hit && hit->bySearchKey && s.cell(colDesc, r).isEmpty()) VoucherLineWalk::descriptionDefault(s, r);
}

void PartyLineWalk::follow(WalkState& s, const QString& text)
{
    const QString t = text.trimmed();
    // " 4100" is trimmed and followed; "9100" or "A1" leaves the tabs as they are.
    if (t.isEmpty() || t.at(0) < QLatin1Char('1') || t.at(0) > QLatin1Char('8')) return;
    VoucherLineWalk::follow(s, t);
}

double PartyLineWalk::total(const VoucherRows& rows)
{
    double sum = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
        // PartyPosting::save() skips rows without a code as well, so the total shown leaves out
        // the same rows.
        if (rows[r][colCode].isEmpty() || rows[r][kAmount].isEmpty()) continue;
        if (const auto v = tryTypedAmount(rows[r][kAmount])) sum += *v;
    }
    return sum;
}

QString PartyLineWalk::formatTotal(double total) { return formatAmount(total, false, -1); }

VoucherRows PartyLineWalk::toWalkRows(const PartyRows& rows)
{
    VoucherRows out(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < partyColumns; ++c) out[r][size_t(c)] = rows[r][size_t(c)];
    return out;
}

PartyRows PartyLineWalk::fromWalkRows(const VoucherRows& rows)
{
    PartyRows out(rows.size());
    // Cells beyond partyColumns are dropped here.
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < partyColumns; ++c) out[r][size_t(c)] = rows[r][size_t(c)];
    return out;
}
