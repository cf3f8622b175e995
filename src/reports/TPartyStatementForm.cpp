/*
 * Shows the statement of one party, supplier or customer, or its debit and credit detail, in a
 * single grid. PartyStatement::of supplies the captions, messages and help topic for the kind.
 * Which of the two tables is showing is not kept in a field: a grid of eight columns is the
 * detail, and both show and storeDetailWidths go by that count. A change to the number of columns
 * in either table therefore has to be carried through both methods.
 */
#include "reports/TPartyStatementForm.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ledger/vouchers/ColumnWidths.h"
#include "reports/PartyStatement.h"
#include "reports/ReportFrame.h"
#include "shell/FlowRow.h"
#include "shell/DateField.h"
#include "shell/Fonts.h"
#include "store/Store.h"

using lumora::PartyStatement;

TPartyStatementForm::TPartyStatementForm(PartyKind kind, QWidget* owner) : TSForm(owner), m_kind(kind)
{
    const PartyStatement::Twin& tw = PartyStatement::of(kind);
    const bool supplier = kind == PartyKind::Supplier;
    lumora::reportFrame::ScreenBuilder make(
        this, supplier ? QStringLiteral("PayStatementForm") : QStringLiteral("ReceiveStatementForm"),
        QString::fromUtf8(tw.caption), tw.messages);
    auto* label1 = make.label("Label1", supplier ? QStringLiteral("供應商編號:") : QStringLiteral("客戶編號:"));
    // The id and name labels are more than display: the print heading reads the party's number and
    // name back from them, so they must match the party member.
    id = make.label("id", QStringLiteral("0"));
    auto* label2 = make.label("Label2", supplier ? QStringLiteral("供應商名稱:") : QStringLiteral("客戶名稱:"));
    name = make.label("name", QString());
    fromDate = make.date("fromDate");
    toDate = make.date("toDate");
    queryButton = make.button("queryButton", QString::fromUtf8(tw.queryCaption));
    dcButton = make.button("dcButton", QStringLiteral("借貸詳表"));
    printButton = make.button("printButton");
    closeButton = make.button("closeButton");
    helpButton = make.button("helpButton");
    grid = make.grid(tw.lastTextCol, true);
    // The grid's own smaller font: the total's caption fits the amount column's default width.
    grid->setFont(screenFont(QStringLiteral("細明體"), 13));

    const auto actions =
        lumora::reportFrame::frameActions(this, printButton, closeButton, helpButton, QString::fromLatin1(tw.helpTopic),
                                          [this] { printActionExecute(); });
    printAction = actions.print;
    closeAction = actions.close;
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonClick(); });
    connect(dcButton, &QPushButton::clicked, this, [this] { dcButtonClick(); });

    // Each caption with its box, and the buttons, whole, on further lines where the window is too narrow.
    auto* top = new FlowRow;
    top->addGroup({label1, id});
    top->addGroup({label2, name});
    top->addGroup({make.label("dateString", QStringLiteral("日期由")), fromDate});
    top->addGroup({make.label("Label3", QStringLiteral("至")), toDate});
    top->addGroup({queryButton, dcButton});
    auto* buttons = new FlowRow;
    buttons->addStretch();
    for (QPushButton* b : {printButton, helpButton, closeButton}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
}

// Puts a table into the grid with the settings of its mode, told by the column count: 8 means the
// detail, any other count the statement.
void TPartyStatementForm::show(const ReportTable& table)
{
    grid->setLastTextCol(table.colCount() == 8 ? PartyStatement::detailLastTextCol
                                               : PartyStatement::of(m_kind).lastTextCol);
    grid->setTable(table);
    grid->setFrozenCols(table.colCount() == 8 ? 2 : 1); // a line's date (and the detail's voucher number)
    // The widths come from the table, so a caller that wants other widths must put them there
    // first, as dcButtonClick does with the stored ones.
    for (int c = 0; c < table.colCount(); ++c) grid->setColWidth(c, table.colWidth(c));
    // The detail's eighth column is hidden when its width is 0. The call is made in both modes,
    // with false for the statement, so the hidden mark does not outlast the detail.
    grid->setColumnHidden(7, table.colCount() == 8 && table.colWidth(7) == 0);
}

// Stores the widths of the detail's first seven columns and does nothing while the statement is
// showing. It reads the live grid, so it has to run before another table is put in.
void TPartyStatementForm::storeDetailWidths()
{
    if (grid->colCount() != 8) return;
    QVector<int> widths;
    for (int c = 0; c < 7; ++c) widths << grid->colWidth(c); // the hidden sort column keeps no width
    storeColumnWidths(PartyStatement::detailWidthType, widths);
}

void TPartyStatementForm::queryButtonClick()
{
    guard([this] {
        // Comes first because show replaces the table below; after that the grid no longer has the
        // eight columns that mark the detail, and its widths would be lost.
        storeDetailWidths();
        if (!fromDate->checkDate() || !toDate->checkDate()) return;
        const auto texts = [this](const QString& key, const QString& def) { return MessageText(key, def); };
        show(PartyStatement::statement(m_kind, party, tavixTDateTime(fromDate->dateTime()),
                                       tavixTDateTime(toDate->dateTime()), texts));
        db.commit();
    });
}

void TPartyStatementForm::dcButtonClick()
{
    guard([this] {
        if (!fromDate->checkDate() || !toDate->checkDate()) return;
        const auto texts = [this](const QString& key, const QString& def) { return MessageText(key, def); };
        ReportTable table = PartyStatement::detail(m_kind, party, tavixTDateTime(fromDate->dateTime()),
                                                   tavixTDateTime(toDate->dateTime()), texts);
        const QVector<int> widths =
            loadColumnWidths(PartyStatement::detailWidthType, PartyStatement::detailWidths(), false);
        // The shorter of the two lists ends the loop. Columns without a stored width keep the one
        // that detail gave them, and show relies on that 0 to hide the eighth.
        for (int c = 0; c < widths.size() && c < table.colCount(); ++c) table.setColWidth(c, widths[c]);
        show(table);
        db.commit();
    });
}

void TPartyStatementForm::printActionExecute()
{
    guard([this] {
        const lumora::MessageList& messages = PartyStatement::of(m_kind).messages;
        auto text = [&](const QString& key) { return MessageText(key, lumora::defaultText(messages, key)); };
        // The heading line names both dates, then the party's number and name. Only the end date's
        // word is fixed here; the other words come from the messages for this kind.
        const QString line = text(lumora::partyStatementKeys::DateFrom) +
                             tavixTDateTime(fromDate->dateTime()).asShortDateText() + QStringLiteral("至") +
                             tavixTDateTime(toDate->dateTime()).asShortDateText() + QLatin1Char(' ') +
                             text(lumora::partyStatementKeys::PartyId) + id->text() + QLatin1Char(' ') +
                             text(lumora::partyStatementKeys::PartyName) + name->text();
        // The detail's hidden sort column "T" goes into the export with its title.
        lumora::reportFrame::print(this, windowTitle(), line, lumora::reportFrame::withWidths(grid->table(), *grid),
                                   true);
    });
}

// QDialog passes accept, reject and closing the window through done, so the detail's widths are
// stored whichever way the screen is left. The base call stands outside the guard, apart from the
// storing, since it is what actually closes the dialog.
void TPartyStatementForm::done(int r)
{
    guard([this] {
        storeDetailWidths();
        db.commit();
    });
    TSForm::done(r);
}
