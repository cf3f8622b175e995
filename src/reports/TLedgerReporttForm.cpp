/*
 * Shows the ledger report for a period in a grid and prints what the grid holds. The constructor
 * puts up a title row and the default period; BuildReport then replaces the grid's table with the
 * one LedgerReport builds and enables printing. The form keeps no copy of the report beside the
 * grid, so printing reads the table and its column widths back from there.
 */
#include "reports/TLedgerReporttForm.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "reports/LedgerReport.h"
#include "reports/ReportFrame.h"
#include "core/Core.h"
#include "shell/DateField.h"
#include "shell/FlowRow.h"
#include "shell/Fonts.h"
#include "store/Store.h"

using lumora::LedgerReport;

TLedgerReporttForm::TLedgerReporttForm(QWidget* owner) : TSForm(owner)
{
    lumora::reportFrame::ScreenBuilder make(this, QStringLiteral("LedgerReporttForm"), QStringLiteral("總帳列表"),
                                            LedgerReport::messages());
    fromDate = make.date("fromDate");
    toDate = make.date("toDate");
    queryButton = make.button("queryButton", QStringLiteral("查詢"));
    grid = make.grid(LedgerReport::lastTextCol, false);
    grid->setFrozenCols(LedgerReport::rowNameColumns);
    ReportTable titles(LedgerReport::defaultWidths());
    titles.setLastTextCol(LedgerReport::lastTextCol);
    titles.setRowNameColumns(LedgerReport::rowNameColumns);
    QStringList caption;
    // The six column titles are the messages whose keys are the digits "1" to "6".
    for (int k = 1; k <= 6; ++k)
        caption << MessageText(QString::number(k), lumora::defaultText(LedgerReport::messages(), QString::number(k)));
    titles.appendRow(caption);
    grid->setTable(titles);
    // Cells are selected singly, as nothing on this screen acts on a whole row.
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);

    printButton = make.button("printButton");
    helpButton = make.button("helpButton");
    closeButton = make.button("closeButton");
    const auto actions = make.actions(printButton, closeButton, helpButton, QStringLiteral("ledgerReport"),
                                      [this] { printActionExecute(); });
    printAction = actions.print;
    closeAction = actions.close;
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonClick(); });

    auto* top = make.dateRow(QStringLiteral("由 "), fromDate, QStringLiteral("至 "), toDate);
    top->addWidget(queryButton);
    top->addStretch();
    for (QPushButton* b : {printButton, helpButton, closeButton}) top->addWidget(b);
    make.lay(top, grid);

    guard([this] {
        // The end is the last millisecond of today, so the whole day counts.
        toDate->setDateTime(QDateTime(Clock::current().now().date(), QTime(23, 59, 59, 999)));
        fromDate->setDateTime(LedgerReport::defaultFrom().asDateTime());
        db.commit();
    });
}

// A date that fails its check leaves the earlier report and the print action as they were. There
// is no guard in here; queryButtonClick supplies one, and any other caller needs its own.
void TLedgerReporttForm::BuildReport()
{
    if (!fromDate->checkDate() || !toDate->checkDate()) return;
    grid->setTable(
        LedgerReport::build(tavixTDateTime(fromDate->dateTime()), tavixTDateTime(toDate->dateTime()),
                            [this](const QString& key, const QString& def) { return MessageText(key, def); }));
    printAction->setEnabled(true);
    db.commit();
}

void TLedgerReporttForm::queryButtonClick()
{
    guard([this] { BuildReport(); });
}

void TLedgerReporttForm::printActionExecute()
{
    guard([this] {
        // The widths are taken from the grid at the time of printing, so columns the user has
        // resized are printed that way.
        lumora::reportFrame::print(
            this, windowTitle(),
            lumora::reportFrame::dateLine(MessageText(lumora::ledgerReportKeys::DateLine, QStringLiteral("由 ")),
                                          fromDate->dateTime(), toDate->dateTime()),
            lumora::reportFrame::withWidths(grid->table(), *grid));
    });
}
