// The report table on a screen: the table model (rows below the captions, captions as the header,
// alignment and bold rows) and the view's string-grid accessors in table rows.

#include "DrawnTexts.h"
#include "platform/GridCells.h"
#include "platform/ReportGrid.h"

#include <QFont>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

namespace {
// A caption row and `rows` listed rows of four columns; column 3 an amount, column 4 a hidden identity.
ReportTable listTable(int rows)
{
    ReportTable t({90, 60, 200, 80, 0});
    t.setAmount(3);
    t.appendRow({"日期", "編號", "備註", "金額", "ID"});
    t.setFixedRows(1);
    for (int i = 1; i <= rows; ++i)
        t.appendRow({"2024/03/01", QString::number(i), QString("備註 %1").arg(i), QString("%1.00").arg(i),
                     QString::number(100 + i)});
    return t;
}
// Rows "<row>:<col>" formatted on reading, counting the cells it formatted.
struct CountingRows : ReportRowSource {
    int rows;
    mutable int formatted = 0;
    explicit CountingRows(int n) : rows(n) {}
    int rowCount() const override { return rows; }
    QString cell(int col, int row) const override
    {
        ++formatted;
        return QString("%1:%2").arg(row).arg(col);
    }
};
// CountingRows whose second column is an amount no wider than the bound it names.
struct BoundedRows : CountingRows {
    using CountingRows::CountingRows;
    QString widestFigure(int col) const override { return col == 1 ? QString("-88,888,888.88") : QString(); }
};
} // namespace

class ReportGridTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modelPresentsBodyRowsUnderCaptions();
    void viewAccessorsCountTableRows();
    void aLongTableOpensWhole();
    void sourceRowsFormattedWhenRead();
    void figuresShownWholeUnlessNarrowedByHand();
};

void ReportGridTest::modelPresentsBodyRowsUnderCaptions()
{
    ReportTableModel model;
    ReportTable t = listTable(3);
    t.setBold(3);
    model.setTable(t);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("備註"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("1"));
    QCOMPARE(model.data(model.index(2, 2)).toString(), QString("備註 3"));
    QCOMPARE(model.data(model.index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignLeft | Qt::AlignVCenter);
    QVERIFY(model.data(model.index(2, 0), Qt::FontRole).value<QFont>().bold()); // table row 3
    QVERIFY(!model.data(model.index(1, 0), Qt::FontRole).isValid());
    // Two caption rows head the column together.
    ReportTable two({50});
    two.appendRow({"上"});
    two.appendRow({"下"});
    two.appendRow({"1"});
    two.setFixedRows(2);
    model.setTable(two);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("上\n下"));

    // One row changed in place: the view hears of exactly that row.
    model.setTable(listTable(3));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setRowCells(2, {"2024/03/02", "2", "改", "9.00", "102"});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), 1);
    QCOMPARE(model.table().cell(2, 2), QString("改"));
    model.setRowCells(0, {"x"}); // the caption row is not a listed row
    QCOMPARE(model.table().cell(0, 0), QString("日期"));
    QCOMPARE(changed.size(), 1);
}

void ReportGridTest::viewAccessorsCountTableRows()
{
    TReportGrid grid;
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid.setTable(listTable(5));
    QCOMPARE(grid.rowCount(), 6);
    QCOMPARE(grid.colCount(), 5);
    QCOMPARE(grid.fixedRows(), 1);
    QCOMPARE(grid.cell(1, 1), QString("1"));
    QCOMPARE(grid.colWidth(2), 200); // the table's widths on first showing
    QCOMPARE(grid.row(), -1);
    // The user's widths and hidden columns stay when the next table comes.
    grid.setColWidth(2, 333);
    grid.setColumnHidden(4, true);
    grid.setTable(listTable(2));
    QCOMPARE(grid.colWidth(2), 333);
    QVERIFY(grid.isColumnHidden(4));
    QCOMPARE(grid.rowCount(), 3);
    // Current cell and selections in table rows.
    grid.setTable(listTable(5));
    grid.setCurrent(0, 2);
    QCOMPARE(grid.row(), 2);
    QCOMPARE(grid.col(), 0);
    QCOMPARE(grid.currentIndex().row(), 1);
    grid.clearSelection();
    grid.setRangeSelected(QTableWidgetSelectionRange(2, 0, 4, 4), true);
    const QList<QTableWidgetSelectionRange> ranges = grid.selectedRanges();
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(ranges[0].topRow(), 2);
    QCOMPARE(ranges[0].bottomRow(), 4);
    // A double click names the table row.
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicked(&grid, &TReportGrid::cellDoubleClicked);
    const QPoint at = grid.visualRect(grid.tableModel()->index(3, 2)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at); // a double click follows a press
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked[0][0].toInt(), 4);
    QCOMPARE(clicked[0][1].toInt(), 2);
    // A table without caption rows shows no header.
    grid.setTable(ReportTable({40}));
    QVERIFY(grid.horizontalHeader()->isHidden());
}

void ReportGridTest::aLongTableOpensWhole()
{
    // A hundred thousand rows are all there, and the view reaches the last one.
    TReportGrid grid;
    grid.resize(600, 400);
    grid.setTable(listTable(100000));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.rowCount(), 100001);
    QCOMPARE(grid.tableModel()->rowCount(), 100000);
    grid.setCurrent(2, 100000);
    grid.scrollTo(grid.currentIndex());
    QCOMPARE(grid.rowAt(grid.visualRect(grid.currentIndex()).center().y()), 99999);
    QCOMPARE(grid.cell(2, grid.row()), QString("備註 100000"));
}

void ReportGridTest::sourceRowsFormattedWhenRead()
{
    // A view over a million source rows formats only the cells it draws.
    auto source = std::make_shared<CountingRows>(1000000);
    ReportTable t({60, 60});
    t.appendRow({"A", "B"});
    t.setFixedRows(1);
    t.setRowSource(source);
    QCOMPARE(t.rowCount(), 1000001);
    QCOMPARE(t.cell(1, 1000000), QString("999999:1"));
    TReportGrid grid;
    grid.resize(300, 300);
    grid.setTable(t);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.cell(0, 1), QString("0:0"));
    QVERIFY2(source->formatted < 1000, qPrintable(QString::number(source->formatted)));

    // Changing the table formats the rows into it; the copy that shares the source keeps reading it.
    ReportTable small({60, 60});
    small.appendRow({"A", "B"});
    small.setRowSource(std::make_shared<CountingRows>(3));
    ReportTable held = small;
    held.appendRow({"x", "y"});
    QCOMPARE(held.rowCount(), 5);
    QCOMPARE(held.row(3), QStringList({"2:0", "2:1"}));
    QCOMPARE(held.cell(0, 4), QString("x"));
    ReportTable changed = small;
    changed.setCell(1, 2, QString("set"));
    QCOMPARE(changed.cell(1, 2), QString("set"));
    QCOMPARE(small.cell(1, 2), QString("1:1"));
    QVERIFY(!(changed == small));
    changed.setCell(1, 2, QString("1:1"));
    QVERIFY(changed == small); // the same cells, held or read
    // Shrinking to the rows held drops the source's rows without formatting them.
    auto unread = std::make_shared<CountingRows>(5);
    ReportTable cut({60});
    cut.appendRow({"A"});
    cut.setRowSource(unread);
    cut.setRowCount(1);
    QCOMPARE(cut.rowCount(), 1);
    QVERIFY(!cut.hasRowSource());
    QCOMPARE(unread->formatted, 0);
}

// Filled, the amount column widens to its widest amount and a column to its caption; a column the user
// narrows by hand keeps the user's width, refilled too, and shows "###" with the amount in its tooltip;
// the widths set are the ones a screen stores. Rows read as drawn widen by their source's bound, unread.
void ReportGridTest::figuresShownWholeUnlessNarrowedByHand()
{
    ReportTable t = listTable(2);
    t.setCell(2, 0, QStringLiteral("客戶名稱及備註"));
    t.setColWidth(2, 40);
    const QString largest = QStringLiteral("999,999,999,999.99");
    t.appendRow({"2024/03/09", "3", "大", largest, "103"});
    TReportGrid grid;
    grid.resize(900, 300);
    grid.setTable(t);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QModelIndex cell = grid.tableModel()->index(2, 3);
    ShownCell shown = shownCell(&grid, cell);
    QCOMPARE(shown.text, largest);
    QVERIFY(shown.whole);
    QCOMPARE(shown.tooltip, largest); // every listed cell tells its text
    const QRect caption(grid.horizontalHeader()->sectionViewportPosition(2), 0, grid.columnWidth(2),
                        grid.horizontalHeader()->height());
    QCOMPARE(textIn(drawnTexts(grid.horizontalHeader()->viewport()), caption).text, QStringLiteral("客戶名稱及備註"));
    QVERIFY(grid.columnWidth(3) > 80);
    QCOMPARE(grid.colWidth(3), 80);
    QCOMPARE(grid.colWidth(2), 40);

    dragColumnBorder(&grid, 3, 50);
    QCOMPARE(grid.columnWidth(3), 50);
    QCOMPARE(grid.colWidth(3), 50);
    for (int pass = 0; pass < 2; ++pass) {
        shown = shownCell(&grid, cell);
        QCOMPARE(shown.text, QStringLiteral("###"));
        QCOMPARE(shown.tooltip, largest);
        QVERIFY(shownCell(&grid, grid.tableModel()->index(0, 3)).whole); // "1.00" fits still
        grid.setTable(t);
    }
    QCOMPARE(grid.columnWidth(3), 50);

    auto source = std::make_shared<BoundedRows>(1000000);
    ReportTable read({60, 40});
    read.setAmount(1);
    read.appendRow({"A", "B"});
    read.setFixedRows(1);
    read.setRowSource(source);
    TReportGrid bounded;
    bounded.resize(300, 300);
    bounded.setTable(read);
    QCOMPARE(source->formatted, 0);
    QVERIFY(bounded.columnWidth(1) >= QFontMetrics(bounded.font()).horizontalAdvance(QStringLiteral("-88,888,888.88")) +
                                       GridCellDelegate::margin);
}

QTEST_MAIN(ReportGridTest)
#include "tst_ReportGrid.moc"
