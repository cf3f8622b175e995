#include "reports/TLedgerReporttForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "reports/LedgerReport.h"
#include "reports/ReportFrame.h"
#include "core/Core.h"
#include "shell/DateField.h"
#include "shell/Fonts.h"
#include "store/Store.h"

using lumora::LedgerReport;

TLedgerReporttForm::TLedgerReporttForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("LedgerReporttForm"));
    setWindowTitle(QStringLiteral("總帳列表"));
    setMaximised();
    setFont(screenFont(QStringLiteral("細明體"), 16));
    for (const auto& [key, def] : LedgerReport::messages()) MessageText(key, def);
    fromDate = new DateField(this);
    fromDate->setObjectName(QStringLiteral("fromDate"));
    toDate = new DateField(this);
    toDate->setObjectName(QStringLiteral("toDate"));
    queryButton = new QPushButton(QStringLiteral("查詢"), this);
    queryButton->setObjectName(QStringLiteral("queryButton"));
    grid = new ReportGrid(this, LedgerReport::lastTextCol, false);
    ReportTable titles(LedgerReport::defaultWidths());
    titles.setLastTextCol(LedgerReport::lastTextCol);
    QStringList caption;
    for (int k = 1; k <= 6; ++k)
        caption << MessageText(QString::number(k), lumora::defaultText(LedgerReport::messages(), QString::number(k)));
    titles.appendRow(caption);
    grid->setTable(titles);
    grid->setShowGrid(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);

    printButton = new QPushButton(this);
    printButton->setObjectName(QStringLiteral("printButton"));
    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    const auto actions = lumora::reportFrame::frameActions(
        this, printButton, closeButton, helpButton, QStringLiteral("ledgerReport"), [this] { printActionExecute(); });
    printAction = actions.print;
    printAction->setEnabled(false);
    closeAction = actions.close;
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonClick(); });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("由 "), this));
    top->addWidget(fromDate);
    top->addWidget(new QLabel(QStringLiteral("至 "), this));
    top->addWidget(toDate);
    top->addWidget(queryButton);
    top->addStretch();
    for (QPushButton* b : {printButton, helpButton, closeButton}) top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);

    guard([this] {
        toDate->setDateTime(QDateTime(Clock::current().now().date(), QTime(23, 59, 59, 999)));
        fromDate->setDateTime(LedgerReport::defaultFrom().asDateTime());
        db.commit();
    });
}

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
        lumora::reportFrame::print(
            this, windowTitle(),
            lumora::reportFrame::dateLine(MessageText(QStringLiteral("33"), QStringLiteral("由 ")),
                                          fromDate->dateTime(), toDate->dateTime()),
            lumora::reportFrame::withWidths(grid->table(), *grid));
    });
}
