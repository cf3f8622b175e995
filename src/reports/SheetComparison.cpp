/*
 * Lays sheets of one layout side by side, a column per period end, with a difference and a
 * percentage added for exactly two. build supplies the balance sheet's texts and sheets, and
 * sideBySide joins them by row number, so row r has to mean the same line in each sheet.
 */
#include "reports/SheetComparison.h"

#include <algorithm>

#include "core/Amounts.h"

namespace lumora {

QString SheetComparison::change(const QString& earlier, const QString& later, const QString& na)
{
    const std::optional<double> e = tryAmountTextToNumber(earlier), l = tryAmountTextToNumber(later);
    // From 200 to 250 the change is (250 - 200) / 200 * 100 = 25. An earlier amount of zero gives
    // na, as there is nothing to divide by.
    if (!e || !l || *e == 0 || later == QLatin1String("0")) return na;
    return formatDecimals((*l - *e) / *e * 100.0);
}

Sheet SheetComparison::sideBySide(PeriodEnds::Kind kind, const std::vector<tavixTDateTime>& ends,
                                  const std::function<Sheet(size_t)>& sheetAt, const Columns& columns)
{
    const int n = int(ends.size());
    Sheet out;
    std::vector<Sheet> sheets;
    for (size_t i = 0; i < ends.size(); ++i) {
        sheets.push_back(sheetAt(i));
        // The first missing account ends the work: the later sheets are not asked for, and the
        // result carries the code without a table.
        if (sheets.back().missingCode) {
            out.missingCode = sheets.back().missingCode;
            return out;
        }
    }
    if (sheets.empty()) return out;
    QVector<int> widths(n + 1, 120);
    widths[0] = n == 2 ? 280 : 300;
    if (n == 2) widths << 100 << 60;
    out.table = ReportTable(widths);
    out.table.setLastTextCol(0);
    out.table.setRowNameColumns(1); // the row's label beside the figures of every printed page
    QStringList titles{QStringLiteral("每") + PeriodEnds::word(kind)};
    for (const tavixTDateTime& end : ends) titles << QStringLiteral("至 ") + end.asShortDateText();
    if (n == 2) titles << columns.diffTitle << columns.changeTitle;
    out.table.appendRow(titles);
    // The title row gets a code too, so that leafCodes keeps the same index as the table's rows.
    out.leafCodes.push_back(0);
    const Sheet& first = sheets.front();
    for (int r = 0; r < first.table.rowCount(); ++r) {
        QStringList cells{first.table.cell(0, r)};
        for (const Sheet& s : sheets) {
            QString amount = columns.emptyAmount;
            // The sheet's own width limits the search: with 4 columns and build's 1 << 20 the last
            // column looked at is 3.
            const int last = std::min(s.table.colCount() - 1, columns.amountColumns);
            for (int c = 1; c <= last; ++c)
                if (!s.table.cell(c, r).isEmpty()) {
                    amount = s.table.cell(c, r);
                    break;
                }
            cells << amount;
        }
        if (n == 2) cells << columns.difference(cells[1], cells[2]);
        out.table.appendRow(cells);
        out.leafCodes.push_back(first.leafCodes[size_t(r)]);
    }
    out.table.setFixedRows(1);
    return out;
}

Sheet SheetComparison::build(PeriodEnds::Kind kind, const std::vector<tavixTDateTime>& ends, const ReportTexts& texts)
{
    auto t = [&](int key) {
        const QString k = QString::number(key);
        return reportText(texts, k, defaultText(BalanceSheet::messages(), k));
    };
    Columns columns;
    columns.emptyAmount = t(52);
    columns.amountColumns = 1 << 20;
    columns.diffTitle = t(54);
    columns.changeTitle = t(55);
    columns.difference = [&t](const QString& earlier, const QString& later) {
        if (earlier.isEmpty() || later.isEmpty()) return QStringList{t(57), t(58)};
        const std::optional<double> e = tryAmountTextToNumber(earlier), l = tryAmountTextToNumber(later);
        return QStringList{e && l ? formatAmount(roundToLedger(*l - *e)) : t(57), change(earlier, later, t(56))};
    };
    // Built together beforehand; sideBySide asks for each index once, so a sheet can be moved out.
    std::vector<Sheet> sheets = BalanceSheet::buildEach(ends, texts);
    return sideBySide(
        kind, ends, [&](size_t i) { return std::move(sheets[i]); }, columns);
}

} // namespace lumora
