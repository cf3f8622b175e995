// The voucher list screen driven through its actions: F4 of the main window opens it, searching,
// changing a voucher through the voucher form, deleting one or several, the list print and the
// voucher pages in the preview, the print setup's stored widths, the workbook import, and the
// voucher form's own print (F11).

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include "DrawnTexts.h"
#include "ProgressWatch.h"
#include "RecordBuilders.h"
#include "WhenModal.h"
#include "BiffWriter.h"
#include "HandWrittenXlsx.h"
#include "TestFiles.h"
#include "SheetRows.h"
#include "CompanyFixture.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/VoucherRules.h"
#include "core/Amounts.h"
#include "shell/Services.h"
#include "shell/DateField.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/TGeneralLedgerListForm.h"
#include "ledger/vouchers/VoucherSaver.h"
#include "ledger/vouchers/VoucherSearch.h"
#include "output/TGLListPrintForm.h"
#include "output/TPrintPreviewUForm.h"
#include "output/TReportDesignerForm.h"
#include <QPlainTextEdit>
#include "platform/PageRenderer.h"
#include "platform/ReportGrid.h"
#include "PageChecks.h"
#include "TemplateChecks.h"
#include "platform/StringGrid.h"
#include "platform/Workbook.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/ScreenFactory.h"
#include "app/TMainForm.h"
#include "TestMainWindow.h"

namespace {

// Runs fn on the next modal form of type T once it is open, then closes it.
template <class T> void whenModal(std::function<void(T*)> fn, bool* seen = nullptr)
{
    watchModal<T>(fn, {.seen = seen});
}

oid_t addVoucher(int id, const tavixTDateTime& when, const QString& remark, double amount, int type = 0)
{
    return storeVoucher(id, when, remark,
                        {{1210, amount, QStringLiteral("摘要1210")}, {4100, -amount, QStringLiteral("摘要4100")}}, type)
        .getOid();
}

// Vouchers 1..4 in March 2024, 3 posted by a receivable; the filters start at 2024-01-01.
struct ListFixture : CompanyFixture {
    oid_t v[5] = {};

    ListFixture() : CompanyFixture({.now = QDateTime(QDate(2024, 3, 31), QTime(10, 0)), .scriptedDialogs = true})
    {
        dbCursor<AccValue> s(dbCursorForUpdate);
        s.select();
        s->beginDate = tavixTDateTime(QDate(2024, 1, 1));
        s->generalLedger = 5;
        s.update();
        v[1] = addVoucher(1, tavixTDateTime(2024, 3, 1, 9, 0, 0), QStringLiteral("一"), 10);
        v[2] = addVoucher(2, tavixTDateTime(2024, 3, 2, 9, 0, 0), QStringLiteral("二"), 20);
        v[3] = addVoucher(3, tavixTDateTime(2024, 3, 3, 9, 0, 0), QStringLiteral("三"), 30, 1);
        v[4] = addVoucher(4, tavixTDateTime(2024, 3, 4, 9, 0, 0), QStringLiteral("四"), 40);
        db.commit();
    }
};

// The cells of one column below the caption row, of the list's grid or a report table.
template <class Grid> QStringList column(const Grid& g, int col)
{
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r) out << g.cell(col, r);
    return out;
}

void selectRows(TGeneralLedgerListForm& f, int first, int last)
{
    f.grid->clearSelection();
    f.grid->setCurrent(0, first);
    f.grid->setRangeSelected(QTableWidgetSelectionRange(first, 0, last, 4), true);
}

} // namespace

class TGeneralLedgerListFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void voucherFormTemplateRoad();
    void mainWindowF4OpensTheList();
    void searchFromTheFilters();
    void largestAmountNeverShownCut();
    void countWholeWhenNarrowed_data();
    void countWholeWhenNarrowed();
    void typedFilterDates_data();
    void typedFilterDates();
    void changeThroughTheVoucherForm();
    void deleteOneAndRefusals();
    void stoppedMultipleDeletionRefreshesTheList();
    void printTheListAndVoucherPages();
    void printSetupStoresWidths();
    void voucherPagesShowProgressAndStopOnEsc();
    void importFromAWorkbook();
    void importFromAnXlsWorkbook();
    void importTheSameVoucherFromEachWriter_data();
    void importTheSameVoucherFromEachWriter();
    void importSaysWhyItReadNoVoucher_data();
    void importSaysWhyItReadNoVoucher();
    void importOfALargeWorkbookShowsProgressAndStopsLosingNothing();
    void importRefusesACraftedWorkbook();
    void voucherFormPrintsItsVoucher();
};

void TGeneralLedgerListFormTest::mainWindowF4OpensTheList()
{
    ListFixture f;
    TMainForm main(nullptr, companyWindowOptions(f.dir.path()));
    QVERIFY(showActive(main));
    bool seen = false;
    QStringList ids;
    whenModal<TGeneralLedgerListForm>(
        [&](TGeneralLedgerListForm* list) {
            ids = column(*list->grid, 1);
            QVERIFY(!list->onlineImportButton->isEnabled());
            QCOMPARE(list->onlineImportButton->text(), QStringLiteral("線上匯入"));
            list->grid->setColWidth(2, 333);
            list->grid->setColWidth(0, 30); // too narrow for a date
            QTest::keyClick(list, Qt::Key_Escape);
        },
        &seen);
    QTest::keyClick(&main, Qt::Key_F4);
    main.hide();
    QVERIFY(seen);
    QCOMPARE(ids, (QStringList{"1", "2", "3", "4"})); // date order, ascending as the settings say
    // The widths dragged are stored on close and restored on the next opening; the date column
    // never comes back narrower than a date.
    TGeneralLedgerListForm again;
    QCOMPARE(again.grid->colWidth(2), 333);
    const QString date = again.grid->cell(0, 1);
    QCOMPARE(date, tavixTDateTime(2024, 3, 1, 9, 0, 0).asShortDateText());
    QVERIFY(again.grid->colWidth(0) > QFontMetrics(again.grid->font()).horizontalAdvance(date));
}

void TGeneralLedgerListFormTest::typedFilterDates_data()
{
    QTest::addColumn<bool>("intoTo");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("ids"); // empty: refused, the list as it was
    QTest::newRow("from, as shown") << false << "2024/03/02" << QStringList{"2", "3", "4"};
    QTest::newRow("from, digits only") << false << "20240304" << QStringList{"4"};
    QTest::newRow("to keeps the end of the day") << true << "2024/3/3" << QStringList{"1", "2", "3"};
    QTest::newRow("from, 30 February") << false << "2024/02/30" << QStringList{};
    QTest::newRow("to, month 13") << true << "2024/13/45" << QStringList{};
}

// Dates typed into the filters are the dates searched, or refused with a message and the focus
// back on the box, the list as it was.
void TGeneralLedgerListFormTest::typedFilterDates()
{
    QFETCH(bool, intoTo);
    QFETCH(QString, typed);
    QFETCH(QStringList, ids);
    ListFixture f;
    TGeneralLedgerListForm list;
    list.show();
    QApplication::setActiveWindow(&list);
    QVERIFY(QTest::qWaitForWindowActive(&list));
    DateField* box = intoTo ? list.toDate : list.fromDate;
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, typed);
    QTest::mouseClick(list.queryButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (!ids.isEmpty()) {
        QCOMPARE(f.dialogs.asked.size(), 0);
        QCOMPARE(column(*list.grid, 1), ids);
    } else {
        QCOMPARE(f.dialogs.texts(), QStringList{box->invalidMessage()});
        QCOMPARE(list.focusWidget(), box);
        QCOMPARE(box->text(), typed);
        QCOMPARE(column(*list.grid, 1), (QStringList{"1", "2", "3", "4"}));
    }
    list.reject();
}

void TGeneralLedgerListFormTest::searchFromTheFilters()
{
    ListFixture f;
    TGeneralLedgerListForm list;
    QCOMPARE(list.listAmount->text(), QStringLiteral("數量: 4"));
    QVERIFY(list.printAction->isEnabled());
    QCOMPARE(list.toDate->dateTime().time().toString(QStringLiteral("HH:mm")), QStringLiteral("23:59"));

    // A number wins over dates: Enter in the number box searches.
    list.fromDate->setDate(QDate(2024, 3, 4));
    list.id->setFocus();
    list.id->setText(QStringLiteral("2"));
    QTest::keyClick(list.id, Qt::Key_Return);
    QCOMPARE(column(*list.grid, 1), QStringList{"2"});
    QCOMPARE(column(*list.grid, 3), QStringList{"20.00"});

    list.id->setText(QStringLiteral("99"));
    list.queryButton->click();
    QCOMPARE(list.grid->rowCount(), 1);
    QCOMPARE(list.listAmount->text(), QStringLiteral("數量: 0"));
    QVERIFY(!list.printAction->isEnabled());

    // A number that is no number: a message, the list as it was.
    list.id->setText(QStringLiteral("x"));
    list.queryButton->click();
    QCOMPARE(f.dialogs.asked.size(), 1);
    QCOMPARE(list.listAmount->text(), QStringLiteral("數量: 0"));

    list.id->clear();
    list.fromDate->setDate(QDate(2024, 3, 2));
    list.sortBy->setCurrentIndex(1); // number order runs the search itself
    QCOMPARE(column(*list.grid, 1), (QStringList{"2", "3", "4"}));
    list.remark->setText(QStringLiteral("三"));
    list.queryButton->click();
    QCOMPARE(column(*list.grid, 1), QStringList{"3"});

    // A count that is no number: a message, the list as it was.
    list.listCount->setText(QStringLiteral("1e3"));
    list.queryButton->click();
    QCOMPARE(f.dialogs.asked.size(), 2);
    QCOMPARE(column(*list.grid, 1), QStringList{"3"});
    QCOMPARE(list.listAmount->text(), QStringLiteral("數量: 1"));
}

// A voucher of the largest amount the ledger takes, listed at the default widths: its amount and date
// read whole, the column wider than its width set. Narrowed by hand below the amount: "###" with the
// whole amount in its tooltip, a listed amount that fits whole; the user's width is the one stored.
// The list made narrower than its controls ask for, as a window manager makes it (a window beside others):
// the count of the vouchers listed reads whole, on a line of its own where the row it stands in is too wide.
void TGeneralLedgerListFormTest::countWholeWhenNarrowed_data()
{
    narrowedWindowRows(330, 330);
}

void TGeneralLedgerListFormTest::countWholeWhenNarrowed()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    ListFixture f;
    for (int id = 5; id <= 229; ++id)
        addVoucher(id, tavixTDateTime(QDateTime(QDate(2024, 1, 1).addDays(id % 80), QTime(9, 0))),
                   QStringLiteral("r%1").arg(id), id);
    db.commit();
    TGeneralLedgerListForm list;
    list.resize(screen);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.listAmount->text(), QStringLiteral("數量: 229"));
    const int line = list.listAmount->y();
    QVERIFY(sizeAsWindowManager(&list, window));
    QCOMPARE(labelNotWhole(list.listAmount), QString());
    QVERIFY(list.listAmount->y() > line); // on a line of its own
    // A search that lists fewer says so whole too; back at the screen's width, one line again.
    list.listCount->setText(QStringLiteral("7"));
    QTest::mouseClick(list.queryButton, Qt::LeftButton);
    QCOMPARE(list.listAmount->text(), QStringLiteral("數量: 7"));
    QCOMPARE(labelNotWhole(list.listAmount), QString());
    QVERIFY(sizeAsWindowManager(&list, screen));
    QCOMPARE(labelNotWhole(list.listAmount), QString());
    QCOMPARE(list.listAmount->y(), line);
}

void TGeneralLedgerListFormTest::largestAmountNeverShownCut()
{
    ListFixture f;
    addVoucher(5, tavixTDateTime(2024, 3, 5, 9, 0, 0), QStringLiteral("五"), 999999999999.99);
    db.commit();
    auto list = std::make_unique<TGeneralLedgerListForm>();
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    const QString amount = QStringLiteral("999,999,999,999.99");
    QCOMPARE(column(*list->grid, 3).last(), amount);
    const QModelIndex cell = list->grid->model()->index(list->grid->rowCount() - 2, 3);
    ShownCell shown = shownCell(list->grid, cell);
    QCOMPARE(shown.text, amount);
    QVERIFY(shown.whole);
    QVERIFY(shownCell(list->grid, list->grid->model()->index(0, 0)).whole); // the date
    QVERIFY(list->grid->columnWidth(3) > 100);
    QCOMPARE(list->grid->colWidth(3), 100);

    dragColumnBorder(list->grid, 3, 60);
    shown = shownCell(list->grid, cell);
    QCOMPARE(shown.text, QStringLiteral("###"));
    QCOMPARE(shown.tooltip, amount);
    shown = shownCell(list->grid, list->grid->model()->index(0, 3));
    QCOMPARE(shown.text, QStringLiteral("10.00"));
    QVERIFY(shown.whole);
    list->closeAction->trigger();
    list.reset();
    TGeneralLedgerListForm again;
    QCOMPARE(again.grid->colWidth(3), 60);
}

void TGeneralLedgerListFormTest::changeThroughTheVoucherForm()
{
    ListFixture f;
    TGeneralLedgerListForm list;
    list.sortBy->setCurrentIndex(1); // 1, 2, 3, 4
    // Voucher 2 is changed: its remark is rewritten in place.
    selectRows(list, 2, 2);
    bool seen = false;
    whenModal<TGeneralLedgerForm>(
        [&](TGeneralLedgerForm* form) {
            QVERIFY(form->saveAction->isEnabled());
            QCOMPARE(form->id->text(), QStringLiteral("2"));
            form->remark->setText(QStringLiteral("二改"));
            form->saveAction->trigger();
        },
        &seen);
    list.updateAction->trigger();
    QVERIFY(seen);
    QCOMPARE(list.grid->cell(2, 2), QStringLiteral("二改"));
    QCOMPARE(storedVoucher(2).header.remark, QStringLiteral("二改"));
    QCOMPARE(list.rowVoucher(2), VoucherListRow::read(list.rowVoucher(2)).oid);

    // A receivable's voucher opens for viewing only.
    selectRows(list, 3, 3);
    bool disabled = false;
    whenModal<TGeneralLedgerForm>([&](TGeneralLedgerForm* form) { disabled = !form->saveAction->isEnabled(); });
    emit list.grid->cellDoubleClicked(3, 0);
    QVERIFY(disabled);

    // So does a voucher dated exactly at the latest closing.
    storeClosing(tavixTDateTime(2024, 3, 1, 9, 0, 0));
    db.commit();
    selectRows(list, 1, 1);
    disabled = false;
    whenModal<TGeneralLedgerForm>([&](TGeneralLedgerForm* form) { disabled = !form->saveAction->isEnabled(); });
    list.updateAction->trigger();
    QVERIFY(disabled);
}

void TGeneralLedgerListFormTest::deleteOneAndRefusals()
{
    ListFixture f;
    storeClosing(tavixTDateTime(2024, 3, 1, 9, 0, 0)); // exactly voucher 1's stamp
    db.commit();
    TGeneralLedgerListForm list;
    list.sortBy->setCurrentIndex(1);

    selectRows(list, 1, 1);
    list.deleteAction->trigger();
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("這傳票已結帳, 不能刪除."));
    selectRows(list, 3, 3);
    list.deleteAction->trigger();
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("這不是總帳, 不能在此刪除."));
    QCOMPARE(voucherCount(), 4);

    selectRows(list, 2, 2);
    f.dialogs.answer(false);
    list.deleteAction->trigger();
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("刪除傳票編號2 ?"));
    QCOMPARE(voucherCount(), 4);
    f.dialogs.answer(true);
    list.deleteAction->trigger();
    QCOMPARE(voucherCount(), 3);
    QCOMPARE(column(*list.grid, 1), (QStringList{"1", "3", "4"}));
}

void TGeneralLedgerListFormTest::stoppedMultipleDeletionRefreshesTheList()
{
    ListFixture f;
    TGeneralLedgerListForm list;
    list.sortBy->setCurrentIndex(1);
    QDir().mkpath(dataFolderPath(QStringLiteral("images")));
    for (int n : {2, 4}) {
        QFile pic(lumora::VoucherPosting::picturePath(n));
        QVERIFY(pic.open(QIODevice::WriteOnly));
    }
    selectRows(list, 2, 4); // 2, 3 (a receivable's), 4
    f.dialogs.answer(true);
    list.deleteAction->trigger();
    QCOMPARE(f.dialogs.asked[0].text, QStringLiteral("刪除以下數量的傳票 3 ?"));
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("傳票編號不是總帳, 不能在此刪除: 3"));
    db.rollback(); // the removal of 2 was committed
    QCOMPARE(column(*list.grid, 1), (QStringList{"1", "3", "4"}));
    for (int r = 1; r < list.grid->rowCount(); ++r)
        QVERIFY(db.exists(GeneralLedger::dbDescriptor(), list.rowVoucher(r)));
    QVERIFY(!QFile::exists(lumora::VoucherPosting::picturePath(2)));
    QVERIFY(QFile::exists(lumora::VoucherPosting::picturePath(4)));
}

void TGeneralLedgerListFormTest::printTheListAndVoucherPages()
{
    ListFixture f;
    setCompanyNameText(QStringLiteral("小公司"));
    TGeneralLedgerListForm list;
    list.sortBy->setCurrentIndex(1);
    list.orderMethod->setCurrentIndex(1);
    list.queryButton->click();
    QCOMPARE(column(*list.grid, 1), (QStringList{"4", "3", "2", "1"}));

    // One row: the whole list. Asked to turn it ascending: no keeps it descending.
    selectRows(list, 1, 1);
    QStringList headers;
    int rows = 0;
    QString firstHeader;
    auto watchPreview = [&] {
        whenModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
            headers = QStringList{p->header1, p->header2, p->header3};
            rows = p->table().rowCount();
            firstHeader = p->table().cell(1, 1);
        });
    };
    f.dialogs.answer(false);
    f.dialogs.answer(true);
    watchPreview();
    list.printAction->trigger();
    QCOMPARE(firstHeader, QStringLiteral("4"));
    QCOMPARE(list.orderMethod->currentIndex(), 1);
    f.dialogs.asked.clear();

    // Yes turns the list ascending before it prints; then portrait (yes).
    f.dialogs.answer(true);
    f.dialogs.answer(true);
    watchPreview();
    list.printAction->trigger();
    QCOMPARE(column(*list.grid, 1), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(f.dialogs.asked[0].text, QStringLiteral("列印現在是倒序, 要改為順序嗎?"));
    QCOMPARE(f.dialogs.asked[1].text, QStringLiteral("請選擇列印方式."));
    QCOMPARE(headers[0], QStringLiteral("小公司"));
    QCOMPARE(headers[1], QStringLiteral("傳票列表"));
    QCOMPARE(headers[2], QStringLiteral("由") + tavixTDateTime(QDate(2024, 1, 1)).asShortDateText() +
                             QStringLiteral("至") + tavixTDateTime(QDate(2024, 3, 31)).asShortDateText());
    QCOMPARE(rows, 1 + 4 * 7 - 1);
    QCOMPARE(firstHeader, QStringLiteral("1"));
    QCOMPARE(list.orderMethod->currentIndex(), 0);

    // Two rows: a page each.
    selectRows(list, 2, 3);
    f.dialogs.answer(true);
    int pages = 0;
    whenModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) { pages = p->document().pageCount(); });
    list.printAction->trigger();
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("列印傳票數量 2 ?"));
    QCOMPARE(pages, 2);
    // The pages are laid out with the voucher form's stored widths: wider than 700 pixels, on their side.
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    auto watchOrientation = [&] {
        whenModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) { orientation = p->document().setup().orientation; });
    };
    f.dialogs.answer(true);
    watchOrientation();
    list.printAction->trigger();
    QCOMPARE(orientation, QPageLayout::Portrait);
    loadColumnWidths(0, QVector<int>(5, 90), true); // the rows a voucher form makes
    storeColumnWidths(0, {80, 200, 400, 90, 90});
    f.dialogs.answer(true);
    watchOrientation();
    list.printAction->trigger();
    QCOMPARE(orientation, QPageLayout::Landscape);
}

void TGeneralLedgerListFormTest::voucherPagesShowProgressAndStopOnEsc()
{
    ListFixture f;
    for (int id = 5; id <= 300; ++id)
        addVoucher(id, tavixTDateTime(2024, 3, 5, 9, 0, 0), QStringLiteral("多"), id);
    TGeneralLedgerListForm list;
    list.show();
    const int n = list.grid->rowCount() - 1;
    QCOMPARE(n, 300);
    selectRows(list, 1, n);

    // The preparation shows its progress over the list from the start, up to the last voucher;
    // then the preview shows every page.
    {
        ProgressWatch progress;
        f.dialogs.answer(true);
        int pages = 0;
        whenModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) { pages = p->document().pageCount(); });
        list.printAction->trigger();
        QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("列印傳票數量 300 ?"));
        QCOMPARE(progress.shown.size(), 1);
        QCOMPARE(progress.text, QStringLiteral("準備列印傳票中..."));
        QCOMPARE(progress.owner, &list);
        QCOMPARE(progress.maximum, n);
        QCOMPARE(progress.values.last(), n);
        QCOMPARE(pages, n);
    }

    // Esc pressed as soon as the progress shows reaches it and stops the preparation: no preview,
    // and the list stays open.
    {
        ProgressWatch progress;
        progress.onShow = [](QProgressDialog* dialog) {
            QTimer::singleShot(0, dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Escape); });
        };
        f.dialogs.answer(true);
        bool previewed = false;
        watchModal<TPrintPreviewUForm>([](TPrintPreviewUForm*) {}, {.timeoutMs = 500, .seen = &previewed});
        list.printAction->trigger();
        QCOMPARE(progress.shown.size(), 1);
        QVERIFY(progress.values.last() < n);
        QTest::qWait(600);
        QVERIFY(!previewed);
        QVERIFY(list.isVisible());
        QVERIFY(!qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()));
    }
}

void TGeneralLedgerListFormTest::printSetupStoresWidths()
{
    ListFixture f;
    TGeneralLedgerListForm list;
    selectRows(list, 1, 1);
    // The landscape list print with its default widths (above 700 pixels) lies on its side.
    auto printedOrientation = [&] {
        f.dialogs.answer(false); // landscape layout
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        int lastText = -1;
        whenModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
            orientation = p->document().setup().orientation;
            lastText = p->lastTextCol;
        });
        list.printAction->trigger();
        return lastText == 5 ? orientation : QPageLayout::Orientation(-1);
    };
    QCOMPARE(printedOrientation(), QPageLayout::Landscape);

    f.dialogs.answer(false); // landscape
    int rows = 0, lastText = 0;
    whenModal<TGLListPrintForm>([&](TGLListPrintForm* setup) {
        rows = setup->grid->rowCount();
        lastText = setup->lastTextCol;
        setup->grid->setColWidth(2, 111);
        setup->grid->setColWidth(5, 9); // 80+40+111+80+120+9+100+100 = 640
    });
    list.printSetupButton->click();
    QCOMPARE(lastText, 5);
    QCOMPARE(rows, 1 + 4 * 2 + 3);
    QCOMPARE(loadColumnWidths(12, QVector<int>(8, 0), false).value(2), 111);
    // Narrowed to 700 pixels or less, the same layout prints upright.
    QCOMPARE(printedOrientation(), QPageLayout::Portrait);
}

void TGeneralLedgerListFormTest::importFromAWorkbook()
{
    ListFixture f;
    Workbook book = Workbook::withOneSheet();
    book.sheets[0] = sheetOf(
        {
            {"日期", "備註", "帳戶", "摘要", "借", "貸"},
            {"2024/03/10", "匯一", "1210", "a", "15", ""},
            {"", "", "4100", "b", "", "15"},
            {"", "", "", "", "", ""},
            {"2024/03/11", "匯二", "1210", "a", "25", ""},
            {"", "", "4100", "b", "", "26"}, // unbalanced
            {"2024/03/12", "匯三", "1210", "a", "35", ""},
            {"", "", "4100", "b", "", "35"},
        },
        book.sheets[0].name());
    const QString path = f.dir.filePath(QStringLiteral("vouchers.xlsx"));
    QVERIFY(book.save(path));
    // The next number names vouchers on file: the import takes the first free one, as F3 offers it.
    setNextVoucherNumber(3);
    db.commit();
    ScriptedFileChooser chooser;
    ScopedService<FileChooser> useChooser(&chooser);
    chooser.answers << path;

    TGeneralLedgerListForm list;
    list.ImportButton->click();
    const QStringList infos = f.dialogs.texts(ScriptedDialogs::Kind::Info);
    QVERIFY2(infos.size() >= 3, qPrintable(infos.join('|')));
    // The save's own refusal first, then where the import stopped.
    QCOMPARE(infos[infos.size() - 3], QStringLiteral("借貸未平."));
    QCOMPARE(infos[infos.size() - 2],
             QStringLiteral("匯入到以下行數出問題, 那行後的資料無法匯入, 請修改後重新匯入: 6"));
    QCOMPARE(infos.last(), QStringLiteral("成功匯入傳票數量 1"));
    db.rollback();
    QCOMPARE(voucherCount(), 5);
    const auto stored = storedVoucher(5);
    QCOMPARE(stored.header.remark, QStringLiteral("匯一"));
    QCOMPARE(stored.header.transDate.asDate(), QDate(2024, 3, 10));
    QCOMPARE(ledgerSettings().generalLedger, 6);
    QVERIFY(column(*list.grid, 1).contains(QStringLiteral("5")));

    // A file that is no workbook: a message, nothing stored.
    QFile bad(f.dir.filePath(QStringLiteral("bad.xls")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("no workbook here");
    bad.close();
    chooser.answers << bad.fileName();
    f.dialogs.asked.clear();
    list.ImportButton->click();
    // The failure alone, said once: no count of vouchers imported.
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("無法讀取活頁簿 ") + bad.fileName() +
                                            QStringLiteral(": 不是 Excel 活頁簿 (.xlsx 或 .xls)")});
    QCOMPARE(voucherCount(), 5);
}

void TGeneralLedgerListFormTest::importFromAnXlsWorkbook()
{
    ListFixture f;
    BiffWriter xls;
    const int sheet = xls.addSheet(QStringLiteral("Sheet1"));
    xls.setRow(sheet, 0, {"日期", "備註", "帳戶", "摘要", "借", "貸"});
    xls.setRow(sheet, 1, {"2024-03-20", "舊格式", "1210", "甲"});
    xls.setNumber(sheet, 1, 4, 12.5);
    xls.setText(sheet, 2, 2, QStringLiteral("4100"));
    xls.setText(sheet, 2, 3, QStringLiteral("乙"));
    xls.setNumber(sheet, 2, 5, 12.5);
    // Chosen by content, whatever the name says.
    const QString path = f.dir.filePath(QStringLiteral("old.xlsx"));
    QVERIFY(xls.save(path));
    ScriptedFileChooser chooser;
    ScopedService<FileChooser> useChooser(&chooser);
    chooser.answers << path;

    TGeneralLedgerListForm list;
    list.ImportButton->click();
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("成功匯入傳票數量 1"));
    const auto stored = storedVoucher(5);
    QVERIFY(stored.found);
    QCOMPARE(stored.header.remark, QStringLiteral("舊格式"));
    QCOMPARE(stored.header.transDate.asDate(), QDate(2024, 3, 20));
    QCOMPARE(stored.lines.size(), 2);
    QCOMPARE(std::get<2>(stored.lines[1]), -12.5);
}

namespace {

// The vouchers every writer below writes: (code, description, value) lines, debits positive.
struct SheetVoucher {
    QDate date;
    QString remark;
    QList<std::tuple<int, QString, double>> lines;
};
const QList<SheetVoucher> kSheetVouchers{
    {QDate(2026, 11, 2),
     QStringLiteral("十一月進貨"),
     {{1210, QStringLiteral("現金"), 1234.5},
      {6100, QStringLiteral("運費"), 0.25},
      {4100, QStringLiteral("銷貨"), -1234.75}}},
    {QDate(2026, 11, 3), QStringLiteral("退款"), {{4100, QStringLiteral("退"), 20}, {1210, QStringLiteral("付"), -20}}},
};

// Our own writer: dates as date cells, amounts as numbers, codes as texts.
bool writeWithOurWriter(const QString& path, QString* why)
{
    Workbook book = Workbook::withOneSheet();
    WorkbookSheet& s = book.sheets[0];
    s = sheetOf({{"日期", "備註", "帳戶", "摘要", "借", "貸"}}, s.name());
    int r = 1;
    for (const SheetVoucher& v : kSheetVouchers) {
        s.setCell(0, r, WorkbookCell::fromVariant(v.date));
        s.setCell(1, r, WorkbookCell::fromText(v.remark));
        for (const auto& [code, description, value] : v.lines) {
            s.setCell(2, r, WorkbookCell::fromText(QString::number(code)));
            s.setCell(3, r, WorkbookCell::fromText(description));
            s.setCell(value > 0 ? 4 : 5, r, WorkbookCell::fromNumber(std::fabs(value)));
            ++r;
        }
    }
    return book.save(path, why);
}

// python3-openpyxl as a spreadsheet user's script writes it: a real date (one with a time of day),
// codes and amounts as numbers (openpyxl marks them t="n"), dates as serials under a date style.
// Debian's own interpreter, which the package list provides the module for.
bool writeWithOpenpyxl(const QString& path, QString* why)
{
    const QString script = QStringLiteral(R"(
import datetime, sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["日期", "備註", "帳戶", "摘要", "借", "貸"])
ws.append([datetime.datetime(2026, 11, 2), "十一月進貨", 1210, "現金", 1234.5, None])
ws.append([None, None, 6100, "運費", 0.25, None])
ws.append([None, None, 4100, "銷貨", None, 1234.75])
ws.append([datetime.datetime(2026, 11, 3, 15, 30), "退款", 4100, "退", 20, None])
ws.append([None, None, 1210, "付", None, 20])
wb.save(sys.argv[1])
)");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = p.errorString() + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

// The smallest file by hand: no styles, no shared strings, cells without r, inline strings (one in
// runs), formula results (t="str"), an ISO date (t="d"), rows out of order and without r.
QByteArray handWrittenVoucherRows(const QByteArray& lastCredit = "<v>20</v>")
{
    auto is = [](const char* text) { return QByteArray("<c t=\"inlineStr\"><is><t>") + text + "</t></is></c>"; };
    return "<row r=\"1\">" + is("日期") + is("備註") + is("帳戶") + is("摘要") + is("借") + is("貸") + "</row>" +
           "<row r=\"3\"><c r=\"C3\" t=\"str\"><f>\"61\"&amp;\"00\"</f><v>6100</v></c>"
           "<c r=\"D3\" t=\"inlineStr\"><is><t>運費</t></is></c><c r=\"E3\" t=\"n\"><v>0.25</v></c></row>" +
           "<row r=\"2\"><c r=\"A2\" t=\"d\"><v>2026-11-02T00:00:00</v></c>" + is("十一月進貨") + "<c><v>1210</v></c>" +
           "<c t=\"inlineStr\"><is><r><t>現</t></r><r><t>金</t></r></is></c><c><v>1234.5</v></c></row>" +
           "<row r=\"4\"><c r=\"C4\" t=\"inlineStr\"><is><t>4100</t></is></c>" + is("銷貨") +
           "<c r=\"F4\" t=\"str\"><f>E2+E3</f><v>1234.75</v></c></row>" + "<row>" + is("2026/11/03") + is("退款") +
           is("4100") + is("退") + "<c><v>20</v></c></row>" + "<row><c/><c/><c><v>1210</v></c>" + is("付") + "<c/><c" +
           (lastCredit.contains("#") ? " t=\"e\"" : "") + ">" + lastCredit + "</c></row>";
}

bool writeByHand(const QString& path, QString*)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(storedZip(minimalXlsxParts(handWrittenVoucherRows()))) > 0;
}

using SheetWriter = bool (*)(const QString&, QString*);

} // namespace

void TGeneralLedgerListFormTest::importTheSameVoucherFromEachWriter_data()
{
    QTest::addColumn<SheetWriter>("writer");
    QTest::newRow("our writer") << SheetWriter(writeWithOurWriter);
    QTest::newRow("openpyxl") << SheetWriter(writeWithOpenpyxl);
    QTest::newRow("by hand") << SheetWriter(writeByHand);
}

void TGeneralLedgerListFormTest::importTheSameVoucherFromEachWriter()
{
    QFETCH(SheetWriter, writer);
    ListFixture f;
    const QString path = f.dir.filePath(QStringLiteral("vouchers.xlsx"));
    QString why;
    QVERIFY2(writer(path, &why), qPrintable(why));
    ScriptedFileChooser chooser;
    ScopedService<FileChooser> useChooser(&chooser);
    chooser.answers << path;

    TGeneralLedgerListForm list;
    list.ImportButton->click();
    QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::Info), QStringList{QStringLiteral("成功匯入傳票數量 2")});
    db.rollback();
    for (int i = 0; i < kSheetVouchers.size(); ++i) {
        const SheetVoucher& expected = kSheetVouchers[i];
        const auto stored = storedVoucher(5 + i);
        QVERIFY(stored.found);
        QCOMPARE(stored.header.transDate.asDate(), expected.date);
        QCOMPARE(stored.header.remark, expected.remark);
        QCOMPARE(stored.lines, expected.lines);
    }
    QCOMPARE(voucherCount(), 4 + 2);
}

void TGeneralLedgerListFormTest::importSaysWhyItReadNoVoucher_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("imported");
    QTest::newRow("only the header") << QByteArray("<row><c t=\"inlineStr\"><is><t>日期</t></is></c></row>")
                                     << QStringList{QStringLiteral(
                                            "找不到可匯入的傳票資料列. 第 2 行起沒有資料 (第 1 行是標題, 不匯入).")}
                                     << 0;
    QTest::newRow("no date in A")
        << QByteArray(
               "<row><c t=\"inlineStr\"><is><t>日期</t></is></c></row><row r=\"3\"><c r=\"C3\"><v>1210</v></c></row>")
        << QStringList{QStringLiteral(
               "找不到可匯入的傳票資料列. 第 3 行: A 欄沒有日期 (每張傳票的第一行要在 A 欄填日期).")}
        << 0;
    QTest::newRow("a date as a plain number")
        << QByteArray(
               "<row><c "
               "t=\"inlineStr\"><is><t>日期</t></is></c></row><row><c><v>46328</v></c><c/><c><v>1210</v></c></row>")
        << QStringList{QStringLiteral("找不到可匯入的傳票資料列. 第 2 行: A 欄不是日期: 46328")} << 0;
    QTest::newRow("an error value where an amount is needed")
        << handWrittenVoucherRows("<v>#N/A</v>")
        << QStringList{QStringLiteral(
                           "第 6 行: F 欄是錯誤值, 沒有可匯入的內容: #N/A\n那行後的資料無法匯入, 請修改後重新匯入."),
                       QStringLiteral("成功匯入傳票數量 1")}
        << 1;
}

void TGeneralLedgerListFormTest::importSaysWhyItReadNoVoucher()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QStringList, messages);
    QFETCH(int, imported);
    ListFixture f;
    const QString path = f.dir.filePath(QStringLiteral("vouchers.xlsx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(storedZip(minimalXlsxParts(sheetData)));
    file.close();
    ScriptedFileChooser chooser;
    ScopedService<FileChooser> useChooser(&chooser);
    chooser.answers << path;

    TGeneralLedgerListForm list;
    list.ImportButton->click();
    QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::Info), messages);
    db.rollback();
    QCOMPARE(voucherCount(), 4 + imported);
}

// A workbook of `vouchers` balanced two-line vouchers (remarks "匯1", "匯2", ...) after its caption row,
// its sheet padded with empty rows past the size from which a read tells its progress.
static QByteArray largeVoucherWorkbook(int vouchers)
{
    const auto is = inlineCell;
    QByteArray rows = "<row>" + is("日期") + is("備註") + is("帳戶") + is("摘要") + is("借") + is("貸") + "</row>";
    for (int i = 1; i <= vouchers; ++i)
        rows += "<row>" + is("2024/03/10") + is("匯" + QByteArray::number(i)) + is("1210") + "<c/><c><v>" +
                QByteArray::number(i) + "</v></c></row><row><c/><c/>" + is("4100") + "<c/><c/><c><v>" +
                QByteArray::number(i) + "</v></c></row>";
    return paddedXlsx(rows, workbookLimits::progressFromBytes);
}

void TGeneralLedgerListFormTest::importOfALargeWorkbookShowsProgressAndStopsLosingNothing()
{
    ListFixture f;
    const QString path = f.dir.filePath(QStringLiteral("large.xlsx"));
    QVERIFY(writeFileBytes(path, largeVoucherWorkbook(300)));
    ScriptedFileChooser chooser;
    ScopedService<FileChooser> useChooser(&chooser);
    TGeneralLedgerListForm list;
    const int before = voucherCount();

    // The read and the import each show their progress over the list; stopped while the vouchers
    // are stored, every voucher stored so far stays, committed, and the message says where it stopped.
    int stored = 0;
    {
        ProgressWatch progress;
        QStringList texts;
        progress.onShow = [&](QProgressDialog* dialog) { texts << dialog->labelText(); };
        progress.onValue = [&](QProgressDialog* dialog, int value) {
            if (dialog->labelText() == QStringLiteral("匯入傳票中...") && value > 0)
                dialog->findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
        };
        chooser.answers << path;
        list.ImportButton->click();
        QCOMPARE(texts, (QStringList{QStringLiteral("讀取活頁簿中..."), QStringLiteral("匯入傳票中...")}));
        QCOMPARE(progress.owner, &list);
        const QStringList infos = f.dialogs.texts(ScriptedDialogs::Kind::Info);
        QCOMPARE(infos.size(), 2);
        stored = infos.last().mid(infos.last().lastIndexOf(QLatin1Char(' ')) + 1).toInt();
        QVERIFY2(stored > 0 && stored < 300, qPrintable(infos.join('|')));
        QCOMPARE(infos.first(), QStringLiteral("匯入已停止: 第 %1 行起的資料沒有匯入, 之前匯入的傳票已儲存.").arg(2 + 2 * stored));
        QCOMPARE(infos.last(), QStringLiteral("成功匯入傳票數量 %1").arg(stored));
        db.rollback(); // what was committed stays
        QCOMPARE(voucherCount(), before + stored);
        const auto last = storedVoucher(ledgerSettings().generalLedger - 1);
        QCOMPARE(last.header.remark, QStringLiteral("匯%1").arg(stored));
    }

    // Not stopped, the whole sheet is imported.
    ProgressWatch again;
    f.dialogs.asked.clear();
    chooser.answers << path;
    list.ImportButton->click();
    QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::Info), QStringList{QStringLiteral("成功匯入傳票數量 300")});
    QCOMPARE(again.shown.size(), 2);
    QCOMPARE(voucherCount(), before + stored + 300);
}

void TGeneralLedgerListFormTest::importRefusesACraftedWorkbook()
{
    ListFixture f;
    // A sheet that unpacks to a gigabyte from a file of a few megabytes: refused before it is unpacked,
    // naming the file, the part and the limit; nothing stored.
    const QString path = f.dir.filePath(QStringLiteral("gigabyte.xlsx"));
    QVERIFY(writeFileBytes(path, craftedXlsx(sameRowSheet(qint64(1) << 30))));
    ScriptedFileChooser chooser;
    ScopedService<FileChooser> useChooser(&chooser);
    chooser.answers << path;
    TGeneralLedgerListForm list;
    const int before = voucherCount();
    list.ImportButton->click();
    QCOMPARE(f.dialogs.texts(),
             QStringList{QStringLiteral("無法讀取活頁簿 ") + path +
                         QStringLiteral(": xl/worksheets/sheet1.xml 解開後有 1,073,475,112 位元組, 超過活頁簿一個部分的上限 "
                                        "536,870,912 位元組")});
    db.rollback();
    QCOMPARE(voucherCount(), before);
}

void TGeneralLedgerListFormTest::voucherFormPrintsItsVoucher()
{
    ListFixture f;
    TGeneralLedgerForm form;
    form.FillAccountTabs();
    form.loadVoucher(dbReference<GeneralLedger>(f.v[2]));
    int rows = 0;
    QString header2, debit;
    // A line after an empty row is not printed: the table ends at the first row without a code.
    QVERIFY(form.grid->rowCount() > 4);
    form.grid->setCell(0, 4, QStringLiteral("6100"));
    form.grid->setCell(2, 4, QStringLiteral("不印"));
    QStringList descriptions;
    whenModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
        header2 = p->header2;
        rows = p->table().rowCount();
        debit = p->table().cell(3, rows - 1);
        descriptions = column(p->table(), 2);
    });
    form.printAction->trigger();
    QCOMPARE(header2, QStringLiteral("傳票"));
    QCOMPARE(rows, 1 + 2 + 2);
    QCOMPARE(debit, QStringLiteral("20.00"));
    QVERIFY(!descriptions.contains(QStringLiteral("不印")));

    // Unbalanced: refused with the form's message.
    form.grid->setCell(3, 1, QStringLiteral("21"));
    form.printAction->trigger();
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("借貸未平."));
}

void TGeneralLedgerListFormTest::voucherFormTemplateRoad()
{
    ListFixture f;
    TGeneralLedgerForm form;
    form.FillAccountTabs();
    form.loadVoucher(dbReference<GeneralLedger>(f.v[2]));
    form.remark->setText(QStringLiteral("月底結帳"));
    form.grid->setCell(2, 3, QStringLiteral("無科目")); // line 3 has no code, line 4 has one
    form.grid->setCell(0, 4, QStringLiteral("6100"));
    form.grid->setCell(2, 4, QStringLiteral("第四行"));
    const QString path = dataFolderPath(QStringLiteral("fr/TGeneralLedgerForm.fr3"));

    // Ctrl+Alt+F: the designer on the built-in page; the title moves, a memo [remark] [debit] joins.
    QVERIFY(form.frAction->isEnabled());
    QCOMPARE(form.frAction->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    QRectF titleBefore;
    whenModal<TReportDesignerForm>([&](TReportDesignerForm* d) {
        QCOMPARE(d->path(), path);
        QVERIFY(!d->report().find(QStringLiteral("Cross1")).isNull());
        const TemplateObject title = d->report().find(QStringLiteral("ArrayDSbankAddress"));
        titleBefore = title.geometry();
        QTest::mouseClick(d->canvas, Qt::LeftButton, Qt::NoModifier,
                          d->canvas->toScreen(d->boxOf(title)).center().toPoint());
        for (int i = 0; i < 5; ++i) QTest::keyClick(d->canvas, Qt::Key_Down);
        d->memoAction->trigger();
        watchModal<TemplateTextDialog>([](TemplateTextDialog* t) {
            QTest::keyClicks(t->textEdit, QStringLiteral("[remark] [debit]"));
            t->accept();
        });
        d->editMemoText(d->selection().first());
        d->saveAction->trigger();
    });
    form.frAction->trigger();
    ReportTemplate saved;
    QVERIFY(TemplateFile::read(path, saved, nullptr));
    QCOMPARE(saved.find(QStringLiteral("ArrayDSbankAddress")).geometry(), titleBefore.translated(0, 5));

    // F11 prints through the template: lines 1, 2 and 4, the remark and the total.
    const QString pdf = f.dir.filePath(QStringLiteral("voucher.pdf"));
    QStringList printed;
    whenModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
        printed = printedTexts(p->document());
        QVERIFY(PageRenderer::writePdf(p->document(), pdf));
    });
    form.printAction->trigger();
    QVERIFY(printed.contains(QStringLiteral("1210")) && printed.contains(QStringLiteral("4100")));
    QVERIFY(printed.contains(QStringLiteral("第四行")));
    QVERIFY(!printed.contains(QStringLiteral("無科目")));
    QVERIFY(pdfText(pdf).contains(QStringLiteral("月底結帳 20.00")));
    QVERIFY(f.dialogs.asked.isEmpty());

    // A damaged template: the message names it, the page comes from the form, the file stays.
    QFile damaged(path);
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("<TfrxReport><TfrxReportPage Name=\"Page1\">");
    damaged.close();
    printed.clear();
    whenModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) { printed = printedTexts(p->document()); });
    form.printAction->trigger();
    QVERIFY(f.dialogs.asked.last().text.contains(QStringLiteral("TGeneralLedgerForm.fr3")));
    QVERIFY(printed.contains(QStringLiteral("月底結帳"))); // the remark edit on the generated page
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    QCOMPARE(damaged.readAll(), QByteArray("<TfrxReport><TfrxReportPage Name=\"Page1\">"));
}

QTEST_MAIN(TGeneralLedgerListFormTest)
#include "tst_TGeneralLedgerListForm.moc"
