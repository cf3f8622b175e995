#include "reports/SheetComparison.h"

#include "shell/Amounts.h"

namespace lumora {

QString SheetComparison::change(const QString& earlier, const QString& later, const QString& na)
{
    const std::optional<double> e = tryAmountTextToNumber(earlier), l = tryAmountTextToNumber(later);
    if (!e || !l || *e == 0 || later == QLatin1String("0")) return na;
    return formatDecimals((*l - *e) / *e * 100.0);
}

Sheet SheetComparison::build(PeriodEnds::Kind kind, const std::vector<tavixTDateTime>& ends, const ReportTexts& texts)
{
    auto t = [&](int key) {
        const QString k = QString::number(key);
        return reportText(texts, k, defaultText(BalanceSheet::messages(), k));
    };
    const int n = int(ends.size());
    Sheet out;
    std::vector<Sheet> sheets;
    for (const tavixTDateTime& end : ends) {
        sheets.push_back(BalanceSheet::build(end, texts));
        if (sheets.back().missingCode) {
            out.missingCode = sheets.back().missingCode;
            return out;
        }
    }
    if (sheets.empty()) return out;
    const Sheet& first = sheets.front();
    QVector<int> widths(n + 1, 120);
    widths[0] = n == 2 ? 280 : 300;
    if (n == 2) widths << 100 << 60;
    out.table = ReportTable(widths);
    out.table.setLastTextCol(0);
    QStringList titles{QStringLiteral("每") + PeriodEnds::word(kind)};
    for (const tavixTDateTime& end : ends) titles << QStringLiteral("至 ") + end.asShortDateText();
    if (n == 2) titles << t(54) << t(55);
    out.table.appendRow(titles);
    out.leafCodes.push_back(0);
    for (int r = 0; r < first.table.rowCount(); ++r) {
        QStringList cells{first.table.cell(0, r)};
        for (const Sheet& s : sheets) {
            QString amount = t(52);
            for (int c = 1; c < s.table.colCount(); ++c)
                if (!s.table.cell(c, r).isEmpty()) {
                    amount = s.table.cell(c, r);
                    break;
                }
            cells << amount;
        }
        if (n == 2) {
            if (!cells[1].isEmpty() && !cells[2].isEmpty()) {
                const std::optional<double> e = tryAmountTextToNumber(cells[1]), l = tryAmountTextToNumber(cells[2]);
                cells << (e && l ? formatAmount(roundToLedger(*l - *e)) : t(57)) << change(cells[1], cells[2], t(56));
            } else {
                cells << t(57) << t(58);
            }
        }
        out.table.appendRow(cells);
        out.leafCodes.push_back(first.leafCodes[size_t(r)]);
    }
    out.table.setFixedRows(1);
    return out;
}

} // namespace lumora
