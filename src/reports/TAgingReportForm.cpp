/*
 * Shows the aging table of suppliers or customers and leads from a row to that party's statement.
 * BuildAging replaces the grid's table and m_parties together, and detailButtonClick uses the
 * selected row as the index into m_parties, so the two must keep the same order. The constructor
 * sets dates and column widths first, because BuildAging reads both from the controls.
 */
#include "reports/TAgingReportForm.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ledger/vouchers/LedgerSettings.h"
#include "reports/AgingReport.h"
#include "reports/ReportFrame.h"
#include "reports/TPartyStatementForm.h"
#include "core/Core.h"
#include "shell/DateField.h"
#include "shell/FlowRow.h"
#include "shell/Fonts.h"
#include "store/Store.h"

using lumora::AgingReport;

TAgingReportForm::TAgingReportForm(PartyKind kind, QWidget* owner) : TSForm(owner), m_kind(kind)
{
    const AgingReport::Twin& tw = AgingReport::of(kind);
    lumora::reportFrame::ScreenBuilder make(
        this, kind == PartyKind::Supplier ? QStringLiteral("PayReportForm") : QStringLiteral("ReceiveReportForm"),
        QString::fromUtf8(tw.caption), tw.messages);
    fromDate = make.date("fromDate");
    toDate = make.date("toDate");
    queryButton = make.button("queryButton", QStringLiteral("查詢"));
    detailButton = make.button("detailButton", QStringLiteral("詳查"));
    detailButton->setEnabled(false);
    printButton = make.button("printButton");
    closeButton = make.button("closeButton");
    helpButton = make.button("helpButton");
    grid = make.grid(AgingReport::lastTextCol, true, tw.widthType);
    grid->setFrozenCols(AgingReport::rowNameColumns);

    const auto actions = make.actions(printButton, closeButton, helpButton, QString::fromLatin1(tw.helpTopic),
                                      [this] { printActionExecute(); });
    printAction = actions.print;
    closeAction = actions.close;
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonClick(); });
    connect(detailButton, &QPushButton::clicked, this, [this] { detailButtonClick(); });
    connect(grid, &TReportGrid::cellDoubleClicked, this, [this] { detailButtonClick(); });

    auto* top = make.dateRow(QStringLiteral("日期由"), fromDate, QStringLiteral("至"), toDate);
    for (QPushButton* b : {queryButton, detailButton, printButton, helpButton, closeButton}) top->addWidget(b);
    top->addStretch();
    make.lay(top, grid);
    guard([this, &tw] {
        fromDate->setDateTime(lumora::LedgerSettings::beginning().asDateTime());
        // The last millisecond of today, so that the period takes in the whole day.
        toDate->setDateTime(QDateTime(Clock::current().today(), QTime(23, 59, 59, 999)));
        // The stored widths reach the grid through an empty table; BuildAging then takes them from
        // the grid, as it does on later queries.
        ReportTable empty(lumora::reportFrame::loadWidths(tw.widthType, AgingReport::defaultWidths()));
        grid->setTable(empty);
        BuildAging();
    });
}

void TAgingReportForm::BuildAging()
{
    guard([this] {
        // Switched off before the dates are checked: when one does not read, the old rows stay in
        // the grid but can't be printed, and the detail button is off.
        printAction->setEnabled(false);
        detailButton->setEnabled(false);
        if (!fromDate->checkDate() || !toDate->checkDate()) return;
        const auto texts = [this](const QString& key, const QString& def) { return MessageText(key, def); };
        lumora::AgingTable aging =
            AgingReport::build(m_kind, tavixTDateTime(fromDate->dateTime()), tavixTDateTime(toDate->dateTime()), texts);
        db.commit();
        // The widths are read from the grid before setTable replaces its table, so columns the
        // user has resized keep their width over a new query.
        ReportTable table = lumora::reportFrame::withWidths(aging.table, *grid);
        grid->setTable(table);
        for (int c = 0; c < table.colCount(); ++c) grid->setColWidth(c, table.colWidth(c));
        m_parties = aging.parties;
        // The caption row counts as a row, so a table without parties has a row count of 1.
        const bool listed = table.rowCount() > 1;
        printAction->setEnabled(listed);
        detailButton->setEnabled(listed);
    });
}

void TAgingReportForm::queryButtonClick() { BuildAging(); }

void TAgingReportForm::detailButtonClick()
{
    guard([this] {
        const int row = grid->selectedRow();
        // The double click comes here even while the detail button is disabled, so the row is
        // checked again. Row 0 is the caption row; with 3 entries in m_parties, rows 1 and 2 can
        // open a statement.
        if (row < 1 || size_t(row) >= m_parties.size()) return;
        PartyRecord party;
        if (!readParty(m_kind, m_parties[size_t(row)], party)) return; // found by its identity, never by its id text
        TPartyStatementForm statement(m_kind, this);
        statement.id->setText(party.id);
        statement.name->setText(party.name);
        statement.fromDate->setDateTime(fromDate->dateTime());
        statement.toDate->setDateTime(toDate->dateTime());
        statement.party = party.oid;
        // The party and both dates must be set before this call, which fills the statement ahead
        // of its being shown.
        statement.queryButtonClick();
        db.commit();
        statement.exec();
    });
}

void TAgingReportForm::printActionExecute()
{
    guard([this] {
        const QString line = MessageText(lumora::agingReportKeys::DateLine, QStringLiteral("由")) +
                             tavixTDateTime(fromDate->dateTime()).asShortDateText() + QStringLiteral("至") +
                             tavixTDateTime(toDate->dateTime()).asShortDateText();
        lumora::reportFrame::print(this, windowTitle(), line, lumora::reportFrame::withWidths(grid->table(), *grid));
    });
}
