#include "parties/PartyLineWalk.h"

#include "shell/Amounts.h"
#include "shell/FailureText.h"

using namespace lumora;

namespace {
constexpr int kAmount = colDebit;

void codeCell(WalkState& s, AccountLookup& lookup, const PartyWalkOptions& o)
{
    const int r = s.row;
    const QString t = s.cell(colCode, r);
    if (t.isEmpty()) {
        s.rows[size_t(r)] = VoucherRow{};
        s.focusSave = true;
        return;
    }
    if (!tryTextToInt(t)) {
        const QString key = o.upperSearchKey ? t.toUpper() : t;
        if (const auto hit = lookup.bySearchKey(key)) {
            const int page = hit->type - 1;
            if (page < 0 || page > 7) return;
            s.tabs.activePage = page;
            const int k = s.tabs.findCode(page, QString::number(hit->code));
            if (k == 0) return;   // not a leaf: only the tab changed
            VoucherLineWalk::selectTabRow(s, page, k);
            const AccountTabRow& acc = s.tabs.rows[size_t(page)][size_t(k - 1)];
            s.cell(colCode, r) = acc.code;
            s.cell(colName, r) = acc.name;
            VoucherLineWalk::descriptionDefault(s, r);
            s.col = colDesc;
            s.openEditor = true;
            return;
        }
    }
    // A code (a text that is no number finds none here): that account, else the active tab's row.
    if (const auto hit = lookup.byCode(t)) {
        s.cell(colCode, r) = QString::number(hit->code);
        s.cell(colName, r) = hit->name;
    } else if (const AccountTabRow* acc = s.tabs.selectedRow(s.tabs.activePage)) {
        s.cell(colCode, r) = acc->code;
        s.cell(colName, r) = acc->name;
    }
    s.col = colDesc;
    s.openEditor = true;
}
}  // namespace

void PartyLineWalk::key(WalkState& s, AccountLookup& lookup, const PartyWalkOptions& o)
{
    s.clearRequests();
    const int r = s.row;
    if (r < 1 || r >= s.rowCount()) return;
    switch (s.col) {
    case colCode:
        codeCell(s, lookup, o);
        return;
    case colDesc:
        s.col = kAmount;
        s.openEditor = true;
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
        QString& text = s.cell(kAmount, r);
        try {
            text = formatAmount(sumAmountText(text), false, -1);
        } catch (const ConversionError& e) {
            s.error = failureMessage(e);
            return;
        }
        if (r + 1 < s.rowCount()) {
            s.col = colCode;
            s.row = r + 1;
            s.currentRow = r + 1;
            follow(s, s.cell(colCode, r + 1));
        }
        s.openEditor = true;   // the last row keeps its amount cell
        return;
    }
    default:
        return;
    }
}

void PartyLineWalk::follow(WalkState& s, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.at(0) < QLatin1Char('1') || t.at(0) > QLatin1Char('8')) return;
    VoucherLineWalk::follow(s, t);
}

double PartyLineWalk::total(const VoucherRows& rows)
{
    double sum = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
        if (rows[r][colCode].isEmpty() || rows[r][kAmount].isEmpty()) continue;
        if (const auto v = tryAmountTextToNumber(rows[r][kAmount])) sum += *v;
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
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < partyColumns; ++c) out[r][size_t(c)] = rows[r][size_t(c)];
    return out;
}
