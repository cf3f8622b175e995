/*
 * Builds the closing history with accounts down the side and closings across the top. The rows are
 * settled first, from the present leaf accounts, while two maps note each account's row and type
 * by oid. Each closing then appends a column and places its stored values through those maps, so
 * the account rows must be complete before the first column is added.
 */
#include "reports/YearEndHistory.h"

#include <QHash>

#include "ledger/closing/YearEndRules.h"
#include "core/Amounts.h"

namespace lumora {

namespace {

// The value as the history shows it: credit-side types negated; none for a type outside 1..8.
std::optional<double> shownValue(int type, double value)
{
    // A stored -500 on an account of type 4 is shown as 500; on type 1 it stays -500.
    switch (type) {
    case 1:
    case 5:
    case 6:
    case 8: return value;
    case 2:
    case 3:
    case 4:
    case 7: return -value;
    default: return std::nullopt;
    }
}

} // namespace

const QList<QPair<QString, QString>>& YearEndHistory::messages()
{
    static const QList<QPair<QString, QString>> m = {
        {QStringLiteral("1"), QString()},           {QStringLiteral("2"), QString()},
        {QStringLiteral("3"), QString()},           {QStringLiteral("4"), QStringLiteral("損益")},
        {QStringLiteral("5"), QStringLiteral("0")},
    };
    return m;
}

ReportTable YearEndHistory::build(const Texts& texts)
{
    const auto text = [&texts](int key) {
        // Keys count from 1 and the list from 0, so text(5) reads entry 4. The key must lie
        // between 1 and 5.
        const auto& m = messages().at(key - 1);
        return texts ? texts(m.first, m.second) : m.second;
    };
    std::vector<Closing> closings = YearEndRules::closings();
    if (closings.empty()) {
        ReportTable empty(QVector<int>{100, 100, 100, 100});
        // One row only, which is how the form tells an empty history from one with closings.
        empty.setRowCount(1);
        return empty;
    }
    // Drops entries from the front: of seven closings the first two go and the last five stay. The
    // size test keeps end() - shownClosings from pointing before the beginning.
    if (closings.size() > size_t(shownClosings)) closings.erase(closings.begin(), closings.end() - shownClosings);

    ReportTable table(QVector<int>{1, 160});
    table.setDefaultRowHeight(20);
    table.appendRow({text(1), text(2)});
    table.appendRow({text(3), text(4)});
    QHash<oid_t, int> rowOf;
    QHash<oid_t, int> typeOf;
    {
        // The inner block ends the cursor's life before the closings' values are read.
        dbCursor<AccCat> leaves;
        for (AccCat* a = leaves.select("length(childs)=0 order by accCode") ? leaves.first() : nullptr; a;
             a = leaves.next()) {
            const oid_t oid = leaves.currentOid();
            rowOf.insert(oid, table.appendRow({QString::number(oid), a->text()}));
            typeOf.insert(oid, a->type);
        }
    }
    table.setFixedRows(1);
    table.setLastTextCol(1);

    for (const Closing& closing : closings) {
        const int col = table.colCount();
        // The column must exist before its width and cells are set.
        table.setColCount(col + 1);
        table.setColWidth(col, 100);
        table.setAmount(col);
        table.setCell(col, 0, closing.stamp.asShortDateText());
        table.setCell(col, 1, formatAmount(-closing.profitLost, false, -1));
        // Every account starts with message "5"; stored values then overwrite it. Accounts without
        // a stored value, or with a type outside 1 to 8, keep it.
        for (int row = 2; row < table.rowCount(); ++row) table.setCell(col, row, text(5));
        for (const auto& [account, value] : YearEndRules::valuesAt(closing)) {
            const auto row = rowOf.constFind(account);
            if (row == rowOf.constEnd()) continue; // no longer a leaf account
            if (const std::optional<double> shown = shownValue(typeOf.value(account), value))
                table.setCell(col, *row, formatAmount(*shown, false, -1));
        }
    }
    return table;
}

} // namespace lumora
