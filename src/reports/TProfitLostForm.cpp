#include "reports/TProfitLostForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ledger/vouchers/LedgerSettings.h"
#include "reports/ProfitLossStatement.h"
#include "reports/ReportFrame.h"
#include "reports/TAnalyseForm.h"
#include "reports/TCheckLedgerForm.h"
#include "core/Amounts.h"
#include "core/Core.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "store/Store.h"

using lumora::PeriodEnds;
using lumora::ProfitLossPeriods;
using lumora::ProfitLossStatement;

TProfitLostForm::TProfitLostForm(QWidget* owner) : TSForm(owner)
{
    lumora::reportFrame::ScreenBuilder make(this, QStringLiteral("ProfitLostForm"), QStringLiteral("損益表"),
                                            ProfitLossStatement::messages());
    fromDate = make.date("fromDate");
    toDate = make.date("toDate");
    queryButton = make.button("queryButton", QStringLiteral("查詢"));
    analyseButton = make.button("analyseButton", QStringLiteral("損益分析"));
    yearButton = make.button("yearButton", QStringLiteral("損益年表"));
    monthButton = make.button("monthButton", QStringLiteral("損益月表"));
    dayButton = make.button("dayButton", QStringLiteral("損益日表"));
    printButton = make.button("printButton");
    helpButton = make.button("helpButton");
    BitBtn1 = make.button("BitBtn1");
    Label3 = make.label("Label3", QStringLiteral("請選擇日期範圍, 然後按 [查詢] 鈕列出損益表"));
    grid = make.sheetGrid(ProfitLossStatement::widthType, ProfitLossStatement::defaultWidths());

    const auto actions =
        make.actions(printButton, BitBtn1, helpButton, QStringLiteral("profit"), [this] { printActionExecute(); });
    printAction = actions.print;
    closeAction = actions.close;
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonClick(); });
    connect(analyseButton, &QPushButton::clicked, this, [this] { analyseButtonClick(); });
    make.comparisons(yearButton, monthButton, dayButton, [this](PeriodEnds::Kind k) { BuildComparison(k); });
    connect(grid, &TReportGrid::cellDoubleClicked, this, [this] { gridDblClick(); });

    auto* top = make.dateRow(QStringLiteral("由 "), fromDate, QStringLiteral("至 "), toDate);
    top->addWidget(queryButton);
    top->addWidget(Label3);
    top->addStretch();
    make.lay(top, grid, {analyseButton, yearButton, monthButton, dayButton, printButton, helpButton, BitBtn1});
    guard([this] {
        fromDate->setDateTime(lumora::LedgerSettings::beginning().asDateTime());
        toDate->setDateTime(QDateTime(Clock::current().now().date(), QTime(23, 59, 59, 999)));
    });
}

bool TProfitLostForm::refused(const lumora::Sheet& sheet)
{
    return lumora::reportFrame::refusedMissingAccount(this, sheet.missingCode);
}

void TProfitLostForm::show(const lumora::Sheet& sheet)
{
    const ReportTable& table = sheet.table;
    grid->horizontalHeader()->setVisible(table.fixedRows() > 0);
    grid->setTable(table);
    for (int c = 0; c < table.colCount(); ++c) grid->setColWidth(c, table.colWidth(c));
    m_leafCodes = sheet.leafCodes;
    printAction->setEnabled(true);
}

bool TProfitLostForm::BuildStatement()
{
    if (!fromDate->checkDate() || !toDate->checkDate()) return false;
    const auto texts = [this](const QString& key, const QString& def) { return MessageText(key, def); };
    lumora::Sheet sheet =
        ProfitLossStatement::build(tavixTDateTime(fromDate->dateTime()), tavixTDateTime(toDate->dateTime()),
                                   ProfitLossStatement::Statement, texts);
    db.commit();
    if (refused(sheet)) return false;
    // A statement's rows are the body: row 0 ("收入") is shown as a body row.
    sheet.table.setFixedRows(0);
    const QVector<int> stored =
        lumora::reportFrame::loadWidths(ProfitLossStatement::widthType, ProfitLossStatement::defaultWidths());
    for (int c = 0; c < 4 && c < stored.size(); ++c) sheet.table.setColWidth(c, stored[c]);
    show(sheet);
    return true;
}

void TProfitLostForm::queryButtonClick()
{
    guard([this] { showStatement(); });
}

void TProfitLostForm::showStatement()
{
    if (!BuildStatement()) return;
    setWindowTitle(QStringLiteral("損益表"));
    dateLine = lumora::reportFrame::dateLine(QStringLiteral("由 "), fromDate->dateTime(), toDate->dateTime());
}

void TProfitLostForm::BuildComparison(PeriodEnds::Kind kind)
{
    guard([this, kind] {
        const QString word = PeriodEnds::word(kind);
        const auto answer = lumora::reportFrame::askPeriods(
            this, word, lumora::profitLossKeys::PeriodCount, lumora::profitLossKeys::LastDay,
            [kind] { return ProfitLossPeriods::proposal(kind, Clock::current().today()); });
        if (!answer) return;
        if (answer->count <= 1) {
            showStatement();
            return;
        }
        const std::vector<lumora::Period> periods = ProfitLossPeriods::periods(kind, answer->last, answer->count);
        const lumora::Sheet table = ProfitLossStatement::comparison(
            kind, periods, [this](const QString& key, const QString& def) { return MessageText(key, def); });
        db.commit();
        if (periods.empty() || refused(table)) return;
        show(table);
        setWindowTitle(QStringLiteral("損益") + word + QStringLiteral("表"));
        dateLine = QStringLiteral("由 ") + periods.front().from.asShortDateText() + QStringLiteral(" 至 ") +
                   periods.back().to.asShortDateText();
    });
}

void TProfitLostForm::gridDblClick()
{
    guard([this] {
        const int row = grid->selectedRow();
        const int code = row > 0 && size_t(row) < m_leafCodes.size() ? m_leafCodes[size_t(row)] : 0;
        if (!code) return;
        TCheckLedgerForm::showAccount(this, code, toDate->dateTime(), fromDate->dateTime());
    });
}

void TProfitLostForm::analyseButtonClick()
{
    guard([this] {
        TAnalyseForm analysis(this);
        analysis.FillAccountTabs();
        analysis.month->click(); // the month preset
        analysis.plAnalyseButtonClick();
        analysis.exec();
    });
}

void TProfitLostForm::printActionExecute()
{
    guard([this] {
        // A statement's row 0 is a body row, a comparison's the titles: the shown table says which.
        lumora::reportFrame::print(this, windowTitle(), dateLine,
                                   lumora::reportFrame::withWidths(grid->table(), *grid));
    });
}
