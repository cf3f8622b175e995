#include <QHeaderView>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <array>
#include <QStyle>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include "DrawnTexts.h"
#include "GridEditor.h"
#include "platform/StringGrid.h"

namespace {

QString periodName(int r) { return QStringLiteral("預付租金及管理費%1").arg(r); }

// Accounts (code, name, remark) with 24 periods' figures, wider than the window, the code and name frozen,
// shown at 900x300 in the screens' font; the widths set.
QVector<int> periodsGrid(TStringGrid& g)
{
    QFont screen(QStringLiteral("AR PL UMing TW"));
    screen.setPixelSize(16);
    g.setFont(screen);
    const int periods = 24, cols = 3 + periods, rows = 40;
    g.setColCount(cols);
    g.setRowCount(rows);
    g.setFixedRows(1);
    QVector<int> set{60, 200, 120};
    for (int c = 3; c < cols; ++c) set << 80;
    for (int c = 0; c < cols; ++c) {
        g.setColWidth(c, set[c]);
        if (c >= 3) g.setFigureColumn(c);
    }
    g.setCell(0, 0, QStringLiteral("編號"));
    g.setCell(1, 0, QStringLiteral("帳戶名稱"));
    g.setCell(2, 0, QStringLiteral("備註"));
    for (int c = 3; c < cols; ++c) g.setCell(c, 0, QStringLiteral("2024/%1").arg(c - 2));
    for (int r = 1; r < rows; ++r) {
        g.setCell(0, r, QString::number(1200 + r));
        g.setCell(1, r, periodName(r));
        g.setCell(2, r, QStringLiteral("辦公室租金"));
        for (int c = 3; c < cols; ++c) g.setCell(c, r, QStringLiteral("%1,234,567.89").arg(c));
    }
    g.setFrozenCols(2);
    g.resize(900, 300);
    g.show();
    return set;
}

} // namespace

class StringGridTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Filled, a figure column (amount, percentage, date) widens to its widest figure and every column to
    // its title, from the width set, which stays what the screen stores; a text is never "###", however
    // narrow its column; emptied, the columns go back to their widths set.
    void figuresAndTitlesShownWhole()
    {
        TStringGrid g;
        g.setColCount(6);
        g.setRowCount(3);
        g.setFixedRows(1);
        const QVector<int> set{2, 60, 60, 40, 40, 40};
        for (int c = 0; c < 6; ++c) g.setColWidth(c, set[c]);
        for (int c : {2, 3, 4}) g.setFigureColumn(c);
        g.setCell(5, 0, QStringLiteral("供應商編號"));
        g.setCell(0, 0, QStringLiteral("ID"));
        const QStringList row{"17", "0912345678", "1,234,567,890.12", "1726.85%", "2024/04/01", "S"};
        for (int c = 0; c < 6; ++c) g.setCell(c, 1, row[c]);
        g.resize(700, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));

        for (int c : {2, 3, 4}) {
            const ShownCell shown = shownCell(&g, g.model()->index(1, c));
            QCOMPARE(shown.text, row[c]);
            QVERIFY2(shown.whole, qPrintable(row[c]));
        }
        const ShownCell title = shownCell(&g, g.model()->index(0, 5));
        QCOMPARE(title.text, QStringLiteral("供應商編號"));
        QVERIFY(title.whole);
        // The phone number is text: with room to spare its column widens to it; narrowed by hand it is
        // elided as text is, never the figures' mark.
        const ShownCell phone = shownCell(&g, g.model()->index(1, 1));
        QCOMPARE(phone.text, row[1]);
        QVERIFY(phone.whole);
        QVERIFY(g.columnWidth(1) > 60);
        QCOMPARE(g.columnWidth(0), 2); // kept out of sight, title and all
        for (int c = 0; c < 6; ++c) QCOMPARE(g.colWidth(c), set[c]);

        g.setCell(5, 0, QString());
        g.clearCells();
        for (int c = 2; c < 6; ++c) QCOMPARE(g.columnWidth(c), set[c]);
        // The same figures shown from a table: its amount and date columns are the figure columns.
        ReportTable t({60, 40, 40});
        t.setAmount(1);
        t.setDate(2);
        t.appendRow({"x", "999,999.99", "2024/04/01"});
        toGrid(t, g);
        QVERIFY(g.isFigureColumn(1) && g.isFigureColumn(2) && !g.isFigureColumn(0));
        QCOMPARE(shownCell(&g, g.model()->index(0, 1)).text, QStringLiteral("999,999.99"));
        QVERIFY(shownCell(&g, g.model()->index(0, 2)).whole);
    }

    // The text columns share the room the view leaves: with room to spare a cut text widens into it;
    // where the columns are wider than the view, the texts give up width, elided, and the figures stay
    // whole in sight; only where the figures alone are wider does the grid scroll sideways. A column
    // narrowed by hand keeps the user's width. The widths set never change.
    void textColumnsShareTheRoom()
    {
        TStringGrid g;
        QFont screen(QStringLiteral("AR PL UMing TW"));
        screen.setPixelSize(16);
        g.setFont(screen);
        g.setColCount(5);
        g.setRowCount(2);
        g.setFixedRows(1);
        const QVector<int> set{60, 300, 80, 60, 60};
        for (int c = 0; c < 5; ++c) g.setColWidth(c, set[c]);
        for (int c : {0, 3, 4}) g.setFigureColumn(c);
        const QStringList titles{"日期", "備註", "電話", "借方", "結餘"};
        const QString remark = QStringLiteral("支付本年度第一季辦公室租金及大樓管理費用與水電費");
        const QStringList row{"2024/04/01", remark, "02-20002999", "1,234,567.89", "123,456,789.01"};
        for (int c = 0; c < 5; ++c) {
            g.setCell(c, 0, titles[c]);
            g.setCell(c, 1, row[c]);
        }
        g.resize(1000, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        auto shown = [&](int c) { return shownCell(&g, g.model()->index(1, c)); };
        auto figuresInSight = [&] {
            QCOMPARE(g.horizontalScrollBar()->maximum(), 0);
            for (int c : {0, 3, 4}) {
                QCOMPARE(shown(c).text, row[c]);
                QVERIFY(shown(c).whole);
                QVERIFY(g.visualRect(g.model()->index(1, c)).right() < g.viewport()->width());
            }
        };
        // Room to spare: every text whole.
        figuresInSight();
        for (int c : {1, 2}) {
            QCOMPARE(shown(c).text, row[c]);
            QVERIFY(shown(c).whole);
        }
        QVERIFY(g.columnWidth(2) > 80);

        // Narrower: the widest text gives up width first, elided; the figures stay in sight.
        const int figures = g.columnWidth(0) + g.columnWidth(3) + g.columnWidth(4);
        g.resize(figures + 200, 200);
        QTRY_VERIFY(g.columnWidth(1) < 300);
        figuresInSight();
        const ShownCell cut = shown(1);
        QVERIFY2(cut.text.endsWith(QStringLiteral("…")) && remark.startsWith(cut.text.chopped(1)), qPrintable(cut.text));
        QVERIFY(cut.whole);
        QCOMPARE(cut.tooltip, remark);

        // Narrower than the figures alone: narrowing the texts would bring no figure into view, so they keep
        // their widths and the grid scrolls sideways.
        g.resize(figures - 40, 200);
        QTRY_VERIFY(g.horizontalScrollBar()->maximum() > 0);
        QCOMPARE(g.columnWidth(1), 300);
        QCOMPARE(shownCell(&g, g.model()->index(0, 1)).text, titles[1]);
        QVERIFY(shownCell(&g, g.model()->index(0, 1)).whole);

        // A text column narrowed by hand keeps the user's width, elided, never "###", even with room.
        g.resize(1000, 200);
        QTRY_COMPARE(g.horizontalScrollBar()->maximum(), 0);
        dragColumnBorder(&g, 2, 40);
        QCOMPARE(g.columnWidth(2), 40);
        const ShownCell phone = shown(2);
        QVERIFY2(phone.text.startsWith(QStringLiteral("02")) && phone.text.endsWith(QStringLiteral("…")),
                 qPrintable(phone.text));
        QCOMPARE(phone.tooltip, row[2]);
        QCOMPARE(shown(1).text, remark);
        for (int c = 0; c < 5; ++c) QCOMPARE(g.colWidth(c), c == 2 ? 40 : set[c]);
    }

    // A grid whose figures are wider than the window: the row's names (code and name) keep their width,
    // whole, and so does a remark beside them (narrowing it would bring no figure into view); scrolled
    // sideways, the names stay in view beside the figures, with their caption, whole, as drawn by the
    // grid's own cells (elided with a tooltip where narrowed by hand); a click on a name selects its row
    // in the grid, a double click is the grid's; keys bring a figure out from under the names. The widths
    // set never change.
    void namesStayInViewWhileFiguresScroll()
    {
        TStringGrid g;
        const QVector<int> set = periodsGrid(g);
        const int cols = g.colCount();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        auto shown = [&](int c, int r) { return shownCell(&g, g.model()->index(r, c)); };
        auto namesWhole = [&](int r) {
            QCOMPARE(shown(0, r).text, g.cell(0, r));
            QCOMPARE(shown(1, r).text, periodName(r));
            QVERIFY(shown(0, r).whole);
            QVERIFY(shown(1, r).whole);
        };
        QVERIFY(g.horizontalScrollBar()->maximum() > 0);
        namesWhole(1);
        QVERIFY(g.columnWidth(1) >= 200);
        QCOMPARE(g.columnWidth(2), 120);
        QCOMPARE(shown(2, 1).text, g.cell(2, 1));

        // Sideways to the last period, and down: the names, the caption and the last figures whole in sight.
        g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
        g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum());
        const int last = g.rowAt(g.viewport()->height() - 1);
        QVERIFY(last > 20);
        namesWhole(last);
        QCOMPARE(shown(1, 0).text, QStringLiteral("帳戶名稱"));
        QVERIFY(shown(1, 0).whole);
        QCOMPARE(shown(cols - 1, last).text, g.cell(cols - 1, last));
        QVERIFY(shown(cols - 1, last).whole);
        QCOMPARE(shown(cols - 1, 0).text, g.cell(cols - 1, 0));
        // The figures beside the names start right beside them.
        int beside = 3;
        while (g.visualRect(g.model()->index(last, beside)).right() < g.columnWidth(0) + g.columnWidth(1)) ++beside;
        QCOMPARE(g.visualRect(g.model()->index(last, beside)).left(), g.columnWidth(0) + g.columnWidth(1));
        QVERIFY(shown(beside, last).whole);

        // A click on a name selects its row in the grid; a double click is the grid's.
        auto* names = g.findChild<QTableView*>(QStringLiteral("frozenColumns"));
        QVERIFY(names && names->isVisible());
        const int across = g.horizontalScrollBar()->value();
        QSignalSpy doubled(&g, &QTableWidget::cellDoubleClicked);
        const QPoint onName = names->visualRect(g.model()->index(last, 1)).center();
        g.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g));
        g.clearFocus();
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, onName);
        QVERIFY(g.hasFocus());
        QCOMPARE(g.row(), last);
        QCOMPARE(g.col(), 1);
        QCOMPARE(g.horizontalScrollBar()->value(), across); // the figures stay where they were
        QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, onName);
        QCOMPARE(doubled.size(), 1);
        QCOMPARE(doubled.first().value(0).toInt(), last);

        // Right from the name: the first figure beyond the names comes out from under them, whole.
        QTest::keyClick(&g, Qt::Key_Right);
        QTest::keyClick(&g, Qt::Key_Right);
        QCOMPARE(g.col(), 3);
        QCOMPARE(g.visualRect(g.model()->index(last, 3)).left(), g.columnWidth(0) + g.columnWidth(1) + g.columnWidth(2) -
                                                                     g.horizontalScrollBar()->value());
        QVERIFY(g.visualRect(g.model()->index(last, 3)).left() >= g.columnWidth(0) + g.columnWidth(1));
        QVERIFY(shown(3, last).whole);
        namesWhole(last);

        // A name narrowed by hand shows elided beside the scrolled figures, the whole name its tooltip.
        g.horizontalScrollBar()->setValue(0);
        dragColumnBorder(&g, 1, 80);
        g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
        const ShownCell cut = shown(1, last);
        QVERIFY2(cut.text.endsWith(QStringLiteral("…")) && periodName(last).startsWith(cut.text.chopped(1)), qPrintable(cut.text));
        QVERIFY(cut.whole);
        QCOMPARE(cut.tooltip, periodName(last));
        for (int c = 0; c < cols; ++c) QCOMPARE(g.colWidth(c), c == 1 ? 80 : set[c]);
    }

    // However the figures are moved sideways (keys, the wheel, the scroll bar's arrows, trough and slider, a
    // resize, a column widening to a longer figure), only whole columns lie beside the names: the first right
    // beside them, its figures and its title whole, never a figure showing only its last digits; the end
    // shows the last period whole. Home and Ctrl+Home bring the first periods back beside the names.
    void onlyWholeColumnsBesideTheNames()
    {
        TStringGrid g;
        periodsGrid(g);
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const int cols = g.colCount();
        QScrollBar* across = g.horizontalScrollBar();
        const int names = g.columnWidth(0) + g.columnWidth(1);
        g.verticalScrollBar()->setValue(10); // the caption row over the grid, as a pane
        auto faults = [&] {
            const int middle = g.rowAt(g.viewport()->height() / 2);
            QString cut = cutBesideFrozen(&g, 2, {0, middle, g.rowAt(g.rowHeight(0) + 2)});
            if (across->value() > 0) {
                int beside = 2;
                while (g.visualRect(g.model()->index(middle, beside)).right() < names) ++beside;
                if (g.visualRect(g.model()->index(middle, beside)).left() != names)
                    cut += QStringLiteral("\ncolumn %1 starts at %2").arg(beside).arg(g.visualRect(g.model()->index(middle, beside)).left());
            }
            auto* captions = g.findChild<QTableView*>(QStringLiteral("frozenRows"));
            if (!captions || !captions->isVisible() || captions->horizontalScrollBar()->value() != across->value())
                cut += QStringLiteral("\nthe caption row is not over the columns");
            return cut;
        };
        auto wheel = [&](int turn) { turnWheelSideways(g.viewport(), turn); };
        auto click = [&](QStyle::SubControl part) { QTest::mouseClick(across, Qt::LeftButton, {}, scrollBarPart(across, part)); };
        const QList<std::pair<QString, std::function<void()>>> moves{
            {"Right from the remark", [&] { g.setFocus(); g.setCurrent(2, 12); for (int i = 0; i < 7; ++i) QTest::keyClick(&g, Qt::Key_Right); }},
            {"End", [&] { QTest::keyClick(&g, Qt::Key_End); }},
            {"Left", [&] { for (int i = 0; i < 9; ++i) QTest::keyClick(&g, Qt::Key_Left); }},
            {"the wheel to the left", [&] { wheel(120); }},
            {"the wheel to the right", [&] { wheel(-120); wheel(-120); }},
            {"the right arrow", [&] { click(QStyle::SC_ScrollBarAddLine); }},
            {"the trough to the right", [&] { click(QStyle::SC_ScrollBarAddPage); }},
            {"the trough to the left", [&] { click(QStyle::SC_ScrollBarSubPage); }},
            {"the left arrow", [&] { click(QStyle::SC_ScrollBarSubLine); }},
            {"the slider dragged", [&] {
                 const QPoint from = scrollBarPart(across, QStyle::SC_ScrollBarSlider);
                 QTest::mousePress(across, Qt::LeftButton, {}, from);
                 for (int dx = 7; dx <= 140; dx += 19) QTest::mouseMove(across, from + QPoint(dx, 0));
                 QTest::mouseRelease(across, Qt::LeftButton, {}, from + QPoint(140, 0));
             }},
            {"narrower", [&] { g.resize(700, 300); }},
            {"wider", [&] { g.resize(1000, 300); }},
            {"longer figures scrolled past", [&] {
                 g.setCell(4, 5, QStringLiteral("123,456,789,012.34"));
                 g.setCell(6, 5, QStringLiteral("-23,456,789,012.34"));
             }},
            {"the scroll bar's end", [&] { across->setValue(across->maximum()); }},
        };
        int moved = 0;
        for (const auto& [what, move] : moves) {
            const int before = across->value();
            move();
            QTRY_VERIFY2(faults().isEmpty(), qPrintable(what + QStringLiteral(": ") + faults()));
            moved += across->value() != before;
        }
        QVERIFY(moved >= moves.size() - 3);
        // A click on the code of the row half in sight at the bottom brings the row up (as a click on its
        // figures does, once the click is no double click's first), the figures stay where they were beside
        // the names.
        const int bottom = g.rowAt(g.viewport()->height() - 1);
        QVERIFY(g.visualRect(g.model()->index(bottom, 0)).bottom() >= g.viewport()->height());
        const int end = across->value();
        auto* codes = g.findChild<QTableView*>(QStringLiteral("frozenColumns"));
        QTest::mouseClick(codes->viewport(), Qt::LeftButton, {},
                          QPoint(5, codes->viewport()->height() - 2));
        QCOMPARE(g.row(), bottom);
        QTRY_VERIFY(g.visualRect(g.model()->index(bottom, 0)).bottom() < g.viewport()->height());
        QCOMPARE(across->value(), end);
        QVERIFY(codes->isVisible());
        QVERIFY2(faults().isEmpty(), qPrintable(faults()));

        // At the end the last period and its title read whole.
        QVERIFY(across->value() > 0);
        QCOMPARE(shownCell(&g, g.model()->index(12, cols - 1)).text, g.cell(cols - 1, 12));
        QVERIFY(shownCell(&g, g.model()->index(12, cols - 1)).whole);
        QCOMPARE(shownCell(&g, g.model()->index(0, cols - 1)).text, g.cell(cols - 1, 0));

        // Home, and Ctrl+Home after Ctrl+End: the first periods beside the names, which the grid shows itself.
        auto atStart = [&] {
            QCOMPARE(across->value(), 0);
            QCOMPARE(g.col(), 0);
            QVERIFY(!g.findChild<QTableView*>(QStringLiteral("frozenColumns"))->isVisible());
            QCOMPARE(shownCell(&g, g.model()->index(g.row() == 0 ? 0 : g.row(), 3)).text, g.cell(3, g.row()));
            QVERIFY(cutBesideFrozen(&g, 2, {g.row()}).isEmpty());
        };
        g.setFocus();
        g.setCurrent(5, 12);
        QTest::keyClick(&g, Qt::Key_End);
        QVERIFY(across->value() > 0);
        QTest::keyClick(&g, Qt::Key_Home);
        atStart();
        QCOMPARE(g.row(), 12);
        QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(g.row(), g.rowCount() - 1);
        QVERIFY(across->value() > 0);
        QTest::keyClick(&g, Qt::Key_Home, Qt::ControlModifier);
        atStart();
        QCOMPARE(g.row(), 0);
        QCOMPARE(g.verticalScrollBar()->value(), 0);
    }

    void cellsAreAddressedColumnFirst()
    {
        TStringGrid g;
        g.setColCount(3);
        g.setRowCount(4);
        g.setCell(2, 1, "x");
        QCOMPARE(g.cell(2, 1), QString("x"));
        QCOMPARE(g.item(1, 2)->text(), QString("x")); // QTableWidget counts (row, column)
        QVERIFY(g.cell(1, 2).isEmpty());
        // Out of range writes are ignored, reads give an empty text.
        g.setCell(3, 0, "no");
        g.setCell(0, 4, "no");
        QCOMPARE(g.rowCount(), 4);
        QCOMPARE(g.colCount(), 3);
        QVERIFY(g.cell(5, 5).isEmpty());
    }

    void fixedRowsAreBoldAndNeverEditable()
    {
        TStringGrid g;
        g.setColCount(2);
        g.setRowCount(3);
        g.setEditable(true);
        g.setCell(0, 0, "帳戶編號");
        g.setCell(0, 1, "1110");
        QVERIFY(g.item(0, 0)->font().bold());
        QVERIFY(!(g.item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(g.item(1, 0)->flags() & Qt::ItemIsEditable);
        g.setFixedRows(0);
        QVERIFY(!g.item(0, 0)->font().bold());
        QVERIFY(g.item(0, 0)->flags() & Qt::ItemIsEditable);
        QCOMPARE(g.cell(0, 0), QString("帳戶編號")); // restyling keeps the texts
    }

    void rowsInsertedLaterTakeTheColumnAlignment()
    {
        TStringGrid g;
        g.setColCount(2);
        g.setRowCount(2);
        g.setColAlignment(1, Qt::AlignRight);
        g.setCell(1, 1, "1,000.00");
        g.setRowCount(3);
        g.setCell(1, 2, "2.00");
        QVERIFY(Qt::Alignment(g.item(1, 1)->textAlignment()) & Qt::AlignRight);
        QVERIFY(Qt::Alignment(g.item(2, 1)->textAlignment()) & Qt::AlignRight);
        g.setCell(1, 0, "借項");
        QVERIFY(!(Qt::Alignment(g.item(0, 1)->textAlignment()) & Qt::AlignRight)); // caption row stays left
    }

    void copyKeepsSizesWidthsAndTexts()
    {
        TStringGrid a;
        a.setColCount(3);
        a.setRowCount(3);
        a.setFixedRows(1);
        a.setColWidth(0, 2); // a hidden identity column
        a.setColWidth(2, 120);
        a.setCell(0, 1, "17");
        a.setCell(2, 2, "末");
        TStringGrid b;
        b.setColCount(9);
        b.setRowCount(9);
        b.setCell(8, 8, "old");
        b.copyFrom(a);
        QCOMPARE(b.colCount(), 3);
        QCOMPARE(b.rowCount(), 3);
        QCOMPARE(b.fixedRows(), 1);
        QCOMPARE(b.colWidth(0), 2);
        QCOMPARE(b.colWidth(2), 120);
        QCOMPARE(b.cell(0, 1), QString("17"));
        QCOMPARE(b.cell(2, 2), QString("末"));
    }

    void captionRowStaysInViewWhileScrolling()
    {
        TStringGrid g;
        g.setColCount(2);
        g.setRowCount(100);
        g.setCell(0, 0, "帳戶編號");
        for (int r = 1; r < 100; ++r) g.setCell(0, r, QString::number(r));
        g.resize(300, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        auto caption = [&g] { return g.findChild<QTableView*>(QStringLiteral("frozenRows")); };
        QVERIFY(!caption() || !caption()->isVisible()); // at the top the grid's own row 0 shows

        g.setCurrent(0, 60);
        g.scrollTo(g.model()->index(60, 0));
        QVERIFY(g.verticalScrollBar()->value() > 0);
        QVERIFY(caption() && caption()->isVisible());
        QCOMPARE(caption()->height(), g.rowHeight(0));
        QCOMPARE(caption()->indexAt(QPoint(3, 3)).row(), 0);
        QCOMPARE(caption()->model()->data(caption()->indexAt(QPoint(3, 3))).toString(), QString("帳戶編號"));
        // The current row is not hidden under the caption row.
        QVERIFY(g.visualRect(g.model()->index(60, 0)).top() >= g.rowHeight(0));

        // Moving up row by row never lets the current row slip under the caption row.
        for (int r = 59; r >= 1; --r) {
            g.setCurrent(0, r);
            g.scrollTo(g.model()->index(r, 0));
            QVERIFY2(g.visualRect(g.model()->index(r, 0)).top() >= g.rowHeight(0) ||
                         g.verticalScrollBar()->value() == 0,
                     qPrintable(QString::number(r)));
        }
        g.verticalScrollBar()->setValue(0);
        QVERIFY(!caption()->isVisible());
    }

    // Rows picked with clicks on the names (on the pane of frozen columns while the figures are scrolled
    // sideways) and on the figures beside them are one selection: a shift-click extends it from the row
    // last clicked wherever either click was, as shift and an arrow key do after a click on a name; a
    // ctrl-click adds a row, a drag down the names takes the rows dragged over. Each click is written
    // "row" and "n" (a name) or "f" (a figure), "+" before it with shift held, "^" with ctrl; "a>b" a drag
    // from a to b; "+down" shift and the down arrow.
    void oneSelectionOverNamesAndFigures_data()
    {
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QString>("selected"); // rows, "3-6" or "3,6-8"
        const QList<std::array<const char*, 3>> cases{
            {"a name, then a figure shift-clicked", "3n +6f", "3-6"},
            {"the other way round", "8n 3f +5n", "3-5"},
            {"a figure, then a name shift-clicked upwards", "7f +4n", "4-7"},
            {"names only", "3n +6n", "3-6"},
            {"figures only", "6f +3f", "3-6"},
            {"shift and down after a name", "3n +down +down", "3-5"},
            {"shift and down after a figure", "8n 4f +down", "4-5"},
            {"a ctrl-click on a figure, then a shift-click on a name", "3n ^6f +8n", "3,6-8"},
            {"a ctrl-click on a name, then a shift-click on a figure", "3f ^6n +8f", "3,6-8"},
            {"a drag down the names, then a shift-click on a figure", "3n>5n +7f", "3-7"},
        };
        for (const bool scrolled : {false, true})
            for (const auto& [what, clicks, selected] : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(what), scrolled ? "scrolled" : "unscrolled")))
                    << scrolled << QString::fromLatin1(clicks) << QString::fromLatin1(selected);
    }
    void oneSelectionOverNamesAndFigures()
    {
        QFETCH(bool, scrolled);
        QFETCH(QString, clicks);
        QFETCH(QString, selected);
        TStringGrid g;
        periodsGrid(g);
        g.setSelectionBehavior(QAbstractItemView::SelectRows);
        g.setSelectionMode(QAbstractItemView::ExtendedSelection);
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g));
        const int figure = scrolled ? 12 : 3;
        const int names = g.columnWidth(0) + g.columnWidth(1);
        if (scrolled) g.horizontalScrollBar()->setValue(g.horizontalHeader()->sectionPosition(figure) - names);
        QCOMPARE(g.columnViewportPosition(figure), scrolled ? names : names + g.columnWidth(2));
        auto* pane = g.findChild<QTableView*>(QStringLiteral("frozenColumns"));
        QCOMPARE(pane && pane->isVisible(), scrolled);

        QWindow* window = g.windowHandle();
        auto place = [&](const QString& cell) { // "3n": where a person sees it, in the window
            const QModelIndex index = g.model()->index(cell.chopped(1).toInt(), cell.endsWith(u'n') ? 1 : figure);
            QAbstractItemView* view = viewShowing(&g, index);
            return window->mapFromGlobal(view->viewport()->mapToGlobal(view->visualRect(index).center()));
        };
        int last = -1;
        for (QString click : (QStringLiteral("1f ") + clicks).split(u' ')) { // an earlier click, on row 1
            Qt::KeyboardModifiers held;
            if (click.startsWith(u'+')) held = Qt::ShiftModifier;
            if (click.startsWith(u'^')) held = Qt::ControlModifier;
            if (held) click.remove(0, 1);
            if (click == QLatin1String("down")) {
                QTest::keyClick(&g, Qt::Key_Down, held);
                ++last;
            } else if (click.contains(u'>')) {
                const QStringList ends = click.split(u'>');
                QTest::mousePress(window, Qt::LeftButton, held, place(ends[0]));
                QTest::mouseMove(window, place(ends[0]) + QPoint(0, 3));
                QTest::mouseMove(window, place(ends[1]));
                QTest::mouseRelease(window, Qt::LeftButton, held, place(ends[1]));
                last = ends[1].chopped(1).toInt();
            } else {
                QTest::mouseClick(window, Qt::LeftButton, held, place(click));
                last = click.chopped(1).toInt();
            }
            QVERIFY(g.hasFocus());
            QCOMPARE(g.row(), last);
        }
        QList<int> expected;
        for (const QString& part : selected.split(u',')) {
            const QStringList ends = part.split(u'-');
            for (int r = ends.first().toInt(); r <= ends.last().toInt(); ++r) expected << r;
        }
        QList<int> rows;
        for (const QModelIndex& i : g.selectionModel()->selectedRows()) rows << i.row();
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, expected);
        // Nothing scrolled sideways by a click: the figures stay beside the names.
        QCOMPARE(g.columnViewportPosition(figure), scrolled ? names : names + g.columnWidth(2));
    }

    void clearCellsLeavesTheCaptionRow()
    {
        TStringGrid g;
        g.setColCount(2);
        g.setRowCount(3);
        g.setCell(0, 0, "cap");
        g.setCell(0, 1, "a");
        g.setCell(1, 2, "b");
        g.clearCells();
        QCOMPARE(g.cell(0, 0), QString("cap"));
        QVERIFY(g.cell(0, 1).isEmpty());
        QVERIFY(g.cell(1, 2).isEmpty());
        QCOMPARE(g.rowCount(), 3);
    }
};

QTEST_MAIN(StringGridTest)
#include "tst_StringGrid.moc"
