#include "reports/TBalanceSheetForm.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ledger/closing/YearEndRules.h"
#include "reports/BalanceSheet.h"
#include "reports/ReportFrame.h"
#include "reports/TAnalyseForm.h"
#include "reports/SheetComparison.h"
#include "reports/TCheckLedgerForm.h"
#include "core/Amounts.h"
#include "core/Core.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "store/Store.h"

using lumora::BalanceSheet;
using lumora::PeriodEnds;

TBalanceSheetForm::TBalanceSheetForm(QWidget* owner) : TSForm(owner)
{
    lumora::reportFrame::ScreenBuilder make(this, QStringLiteral("BalanceSheetForm"), QStringLiteral("資產負債表"),
                                            BalanceSheet::messages());
    toDate = make.date("toDate");
    queryButton = make.button("queryButton", QStringLiteral("查詢"));
    yearButton = make.button("yearButton", QStringLiteral("資產負債年表"));
    monthButton = make.button("monthButton", QStringLiteral("資產負債月表"));
    dayButton = make.button("dayButton", QStringLiteral("資產負債日表"));
    analyseButton = make.button("analyseButton", QStringLiteral("資產負債分析"));
    printButton = make.button("printButton");
    BitBtn1 = make.button("BitBtn1");
    helpButton = make.button("helpButton");
    Label3 = make.label("Label3", QStringLiteral("請選擇截至日期, 然後按 [查詢] 鈕"));
    grid = make.sheetGrid(BalanceSheet::widthType, BalanceSheet::defaultWidths());

    const auto actions =
        make.actions(printButton, BitBtn1, helpButton, QStringLiteral("balance"), [this] { printActionExecute(); });
    printAction = actions.print;
    closeAction = actions.close;
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonClick(); });
    connect(analyseButton, &QPushButton::clicked, this, [this] { analyseButtonClick(); });
    make.comparisons(yearButton, monthButton, dayButton, [this](PeriodEnds::Kind k) { BuildComparison(k); });
    connect(grid, &TReportGrid::cellDoubleClicked, this, [this] { gridDblClick(); });

    auto* top = make.dateRow(QString(), nullptr, QStringLiteral("截 至 "), toDate);
    top->addWidget(queryButton);
    top->addWidget(Label3);
    top->addStretch();
    make.lay(top, grid, {yearButton, monthButton, dayButton, analyseButton, printButton, helpButton, BitBtn1});
    toDate->setDateTime(QDateTime(Clock::current().now().date(), QTime(23, 59, 59, 999)));
}

void TBalanceSheetForm::show(const lumora::Sheet& sheet)
{
    ReportTable table = sheet.table;
    grid->horizontalHeader()->setVisible(table.fixedRows() > 0);
    grid->setTable(table);
    m_leafCodes = sheet.leafCodes;
    printAction->setEnabled(true);
}

bool TBalanceSheetForm::BuildSheet()
{
    if (!toDate->checkDate()) return false;
    const auto texts = [this](const QString& key, const QString& def) { return MessageText(key, def); };
    const lumora::Sheet sheet = BalanceSheet::build(tavixTDateTime(toDate->dateTime()), texts);
    db.commit();
    if (lumora::reportFrame::refusedMissingAccount(this, sheet.missingCode)) return false;
    // A sheet's rows are the body: the view shows no caption row, row 0 ("資產") is a body row.
    lumora::Sheet body = sheet;
    body.table.setFixedRows(0);
    const QVector<int> widths = [this] {
        QVector<int> w;
        for (int c = 0; c < 4; ++c) w << (c < grid->colCount() ? grid->colWidth(c) : BalanceSheet::defaultWidths()[c]);
        return w;
    }();
    for (int c = 0; c < 4; ++c) body.table.setColWidth(c, widths[c]);
    show(body);
    return true;
}

void TBalanceSheetForm::queryButtonClick()
{
    guard([this] { showSheet(); });
}

void TBalanceSheetForm::showSheet()
{
    if (!BuildSheet()) return;
    setWindowTitle(QStringLiteral("資產負債表"));
    dateLine = MessageText(lumora::balanceSheetKeys::DateLine, QStringLiteral("截至: ")) +
               tavixTDateTime(toDate->dateTime()).asShortDateText();
}

void TBalanceSheetForm::BuildComparison(PeriodEnds::Kind kind)
{
    guard([this, kind] {
        const QString word = PeriodEnds::word(kind);
        const auto answer = lumora::reportFrame::askPeriods(
            this, word, lumora::balanceSheetKeys::PeriodCount, lumora::balanceSheetKeys::LastDay, [kind] {
                const auto latest = lumora::YearEndRules::latestClosing();
                return PeriodEnds::proposal(kind, Clock::current().today(),
                                            latest ? std::optional(latest->stamp.asDateTime().date()) : std::nullopt);
            });
        if (!answer) return;
        if (answer->count <= 1) {
            showSheet();
            return;
        }
        const QDate end = answer->last;
        const lumora::Sheet table = lumora::SheetComparison::build(
            kind, PeriodEnds::ends(kind, end, answer->count),
            [this](const QString& key, const QString& def) { return MessageText(key, def); });
        db.commit();
        if (lumora::reportFrame::refusedMissingAccount(this, table.missingCode)) return;
        show(table);
        for (int c = 0; c < table.table.colCount(); ++c) grid->setColWidth(c, table.table.colWidth(c));
        dateLine = QStringLiteral("截至: ") + PeriodEnds::endOf(end).asShortDateText();
        setWindowTitle(QStringLiteral("資產負債") + word + QStringLiteral("表"));
    });
}

void TBalanceSheetForm::gridDblClick()
{
    guard([this] {
        const int row = grid->selectedRow();
        const int code = row >= 0 && size_t(row) < m_leafCodes.size() ? m_leafCodes[size_t(row)] : 0;
        if (!code) return;
        TCheckLedgerForm::showAccount(this, code, toDate->dateTime());
    });
}

void TBalanceSheetForm::analyseButtonClick()
{
    guard([this] {
        TAnalyseForm analysis(this);
        analysis.FillAccountTabs();
        analysis.periodShow->setChecked(false); // the year preset, running net assets only
        analysis.accShow->setChecked(true);
        analysis.bsAnalyseButtonClick();
        analysis.exec();
    });
}

void TBalanceSheetForm::printActionExecute()
{
    guard([this] {
        // A single sheet's row 0 is a body row, a comparison's the titles: the shown table says which.
        lumora::reportFrame::print(this, windowTitle(), dateLine,
                                   lumora::reportFrame::withWidths(grid->table(), *grid));
    });
}
