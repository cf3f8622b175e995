/*
 * Reads stored vouchers into plain data and turns them into report tables for the list print and
 * for its setup sample. ListPrintVoucher::read gathers heading and lines, startTable makes the
 * caption row, and appendPortrait or appendLandscape adds each voucher below it. Both builders
 * share these steps and differ in when they stop and in how the portrait rules are made. Captions
 * pass through a ListMessages function, so the caller can replace the default words.
 */
#include "ledger/vouchers/VoucherListPrint.h"

#include "platform/PageCanvas.h"
#include "core/Amounts.h"

#include <cmath>

// Ignores the key, so a caller that passes no messages gets the built-in captions.
QString defaultListMessage(const QString&, const QString& defaultText) { return defaultText; }

// ---- vouchers -------------------------------------------------------------------------------
ListPrintVoucher ListPrintVoucher::read(oid_t oid)
{
    // Without a heading the voucher goes back as it stands, with no lines.
    ListPrintVoucher v;
    GeneralLedger gl;
    if (!v.readHeading(oid, gl)) return v;
    for (const auto& ref : gl.vouchers) {
        Voucher line;
        // A reference whose line can't be fetched is left out, so the voucher can hold fewer lines
        // than the ledger record refers to.
        if (!db.fetchRecord(Voucher::dbDescriptor(), ref.getOid(), &line)) continue;
        ListPrintLine l;
        AccCat acc;
        // A line whose account is null or can't be fetched still prints, with code 0 and a blank
        // name.
        if (!line.accCat.isNull() && db.fetchRecord(AccCat::dbDescriptor(), line.accCat.getOid(), &acc)) {
            l.accCode = acc.accCode;
            l.name = acc.chinese;
        }
        l.description = line.description;
        l.value = line.value;
        v.lines.append(l);
    }
    return v;
}

QStringList ListPrintLine::cells() const
{
    // The sign picks the column: 250 fills the debit cell, -250 fills the credit cell as 250. An
    // amount of 0 goes to the credit side, as in totals().
    const bool isDebit = value > 0;
    return {QString::number(accCode), name, description, isDebit ? formatAmount(value, false, -1) : QString(),
            isDebit ? QString() : formatAmount(-value, false, -1)};
}

void ListPrintVoucher::totals(double& debit, double& credit) const
{
    // Both results are reset here, so callers may pass uninitialised variables. Lines of 100, -60
    // and -40 give debit 100 and credit 100.
    debit = credit = 0;
    for (const auto& l : lines) {
        if (l.value > 0)
            debit += l.value;
        else
            credit += -l.value;
    }
}

// ---- layouts ----------------------------------------------------------------------------------
QVector<ListPrintColumn> listPrintColumns(ListPrintLayout layout, const ListMessages& msg)
{
    // Each caption is looked up by its key, with the UTF-8 literal as the default text. The key is
    // also kept in the column.
    auto col = [&](QLatin1String key, const char* caption, int width) {
        return ListPrintColumn{key, msg(key, QString::fromUtf8(caption)), width};
    };
    // The last five columns of both layouts follow the order of ListPrintLine::cells(), which
    // fills them by position; a reordering here must be made there too.
    if (layout == ListPrintLayout::Portrait)
        return {col(voucherListKeys::PrintCode, "帳戶編號", 80), col(voucherListKeys::PrintName, "帳戶名稱", 120),
                col(voucherListKeys::PrintDesc, "摘要", 300), col(voucherListKeys::PrintDebit, "借項", 100),
                col(voucherListKeys::PrintCredit, "貸項", 100)};
    return {col(voucherListKeys::PrintId, "傳票編號", 80),        col(voucherListKeys::PrintDate, "日期", 40),
            col(voucherListKeys::PrintRemark, "備註", 250),       col(voucherListKeys::PrintCodeWide, "帳戶編號", 80),
            col(voucherListKeys::PrintNameWide, "帳戶名稱", 120), col(voucherListKeys::PrintDesc, "摘要", 250),
            col(voucherListKeys::PrintDebit, "借項", 100),        col(voucherListKeys::PrintCredit, "貸項", 100)};
}

// Zero-based index of the description column in each layout, so it must move with the column lists
// above.
int listPrintLastTextCol(ListPrintLayout layout) { return layout == ListPrintLayout::Portrait ? 2 : 5; }

int listPrintWidthType(ListPrintLayout layout) { return layout == ListPrintLayout::Portrait ? 11 : 12; }

QVector<int> loadListPrintWidths(ListPrintLayout layout, bool createMissing)
{
    // The defaults are listed in column order because widths are matched to columns by position.
    QVector<int> defaults;
    for (const auto& c : listPrintColumns(layout)) defaults << c.width;
    return loadColumnWidths(listPrintWidthType(layout), defaults, createMissing);
}

int listPrintSampleLimit(ListPrintLayout layout) { return layout == ListPrintLayout::Portrait ? 40 : 28; }

double dashWidthPx(const QFont& font)
{
    PageCanvas canvas;
    canvas.setUnit(PageUnit::Pixels);
    canvas.setFont(font);
    return canvas.textWidth(QStringLiteral("-"));
}

QString ruleCell(int widthPx, double dashPx)
{
    // A 100 pixel column with 5 pixel dashes gives 20 - 3 = 17 dashes. A dash width of 0 or less
    // skips the division and gives one dash, and so does a column too narrow for more.
    const int k = dashPx > 0 ? int(std::floor(widthPx / dashPx)) - 3 : 1;
    return QString(qMax(1, k), QLatin1Char('-'));
}

namespace {
ReportTable startTable(ListPrintLayout layout, const QVector<int>& widths, const ListMessages& msg)
{
    const auto cols = listPrintColumns(layout, msg);
    QStringList captions;
    QVector<int> w;
    for (int c = 0; c < cols.size(); ++c) {
        captions << cols[c].caption;
        // A width list shorter than the layout is filled up with the default widths of the
        // remaining columns.
        w << (c < widths.size() ? widths[c] : cols[c].width);
    }
    ReportTable t(w);
    t.appendRow(captions);
    t.setFixedRows(1);
    t.setLastTextCol(listPrintLastTextCol(layout));
    return t;
}

// Portrait: header row, rule, lines, rule, totals. `setup` gives the setup screen's fixed rows.
void appendPortrait(ReportTable& t, const ListPrintVoucher& v, double dashPx, bool setup, const ListMessages& msg)
{
    const QString date = v.transDate.asShortDateText();
    const QString remark = msg(voucherListKeys::PageRemark, QStringLiteral("備註: ")) + v.remark;
    if (setup)
        t.appendRow({msg(voucherListKeys::SampleId, QStringLiteral("傳票編號:")), QString::number(v.id), remark,
                     msg(voucherListKeys::SampleDate, QStringLiteral("傳票日期:")), date});
    else
        t.appendRow({msg(voucherListKeys::PageId, QStringLiteral("傳票編號:")), QString::number(v.id), remark,
                     msg(voucherListKeys::PageDate, QStringLiteral("傳票日期:")), date});
    // The key matters only for the setup sample, where the rule is a message of 52 dashes by
    // default; the print measures each rule against its column and ignores the key.
    auto rule = [&](QLatin1String key) {
        QStringList r;
        for (int c = 0; c < 5; ++c)
            r << (setup ? msg(key, QString(52, QLatin1Char('-'))) : ruleCell(t.colWidth(c), dashPx));
        t.appendRow(r);
    };
    rule(voucherListKeys::SampleRuleTop);
    for (const auto& l : v.lines) t.appendRow(l.cells());
    double debit, credit;
    v.totals(debit, credit);
    rule(voucherListKeys::SampleRuleBottom);
    t.appendRow({QString(), QString(), setup ? msg(voucherListKeys::SampleTotal, QStringLiteral("合計:")) : QString(),
                 formatAmount(debit, false, -1), formatAmount(credit, false, -1)});
}

void appendLandscape(ReportTable& t, const ListPrintVoucher& v)
{
    // Day and month only, each padded to two digits: 5 March becomes 05/03.
    const QString date = QStringLiteral("%1/%2")
                             .arg(v.transDate.day(), 2, 10, QLatin1Char('0'))
                             .arg(v.transDate.month(), 2, 10, QLatin1Char('0'));
    bool first = true;
    for (const auto& l : v.lines) {
        // Three heading cells plus the five of cells() make up the eight columns. After the first
        // line the heading cells are blank, so the voucher reads as one block.
        QStringList r =
            first ? QStringList{QString::number(v.id), date, v.remark} : QStringList{QString(), QString(), QString()};
        r << l.cells();
        t.appendRow(r);
        first = false;
    }
    if (first) // a voucher without lines still shows its header
        t.appendRow({QString::number(v.id), date, v.remark});
}
} // namespace

ReportTable buildListPrint(ListPrintLayout layout, const QVector<ListPrintVoucher>& vouchers,
                           const QVector<int>& widths, double dashPx, const ListMessages& msg)
{
    ReportTable t = startTable(layout, widths, msg);
    bool first = true;
    for (const auto& v : vouchers) {
        // A blank row separates vouchers, with none before the first.
        if (!first) t.appendRow({});
        first = false;
        if (layout == ListPrintLayout::Portrait)
            appendPortrait(t, v, dashPx, false, msg);
        else
            appendLandscape(t, v);
    }
    return t;
}

ReportTable buildListPrintSample(ListPrintLayout layout, const QVector<ListPrintVoucher>& vouchers,
                                 const QVector<int>& widths, const ListMessages& msg)
{
    ReportTable t = startTable(layout, widths, msg);
    const int limit = listPrintSampleLimit(layout);
    bool first = true;
    for (const auto& v : vouchers) {
        // rowCount() already includes the captions and the earlier vouchers. In landscape, a first
        // voucher of 10 lines leaves 11 rows, so a second of 18 lines makes 29, above 28, and the
        // sample ends. Later, shorter vouchers are not tried.
        if (!first && v.lines.size() + t.rowCount() > limit) break;
        if (!first) t.appendRow({});
        first = false;
        // The dash width of 0 is never used here, since the setup rules come from messages.
        if (layout == ListPrintLayout::Portrait)
            appendPortrait(t, v, 0, true, msg);
        else
            appendLandscape(t, v);
    }
    while (t.rowCount() < 2) t.appendRow({});
    return t;
}
