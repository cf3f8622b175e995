/*
 * Shows the profit and loss sheet for the dates in the date fields, or a comparison of several
 * periods, inside the frame that SheetScreen provides. Both ways build a lumora::Sheet, commit,
 * check it for a missing account, and only then change the grid, the window title and dateLine, so
 * a refused sheet leaves the earlier report with its own heading. From a row the user can go on to
 * the account enquiry, and from the button to the analysis screen.
 */
#include "reports/TProfitLostForm.h"

#include <QPushButton>
#include <QRadioButton>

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

TProfitLostForm::TProfitLostForm(QWidget* owner)
    : SheetScreen(owner, {.name = QStringLiteral("ProfitLostForm"), .caption = QStringLiteral("損益表"),
                          .messages = ProfitLossStatement::messages(), .fromWord = QStringLiteral("由 "),
                          .toWord = QStringLiteral("至 "), .hint = QStringLiteral("請選擇日期範圍, 然後按 [查詢] 鈕列出損益表"),
                          .analyseCaption = QStringLiteral("損益分析"), .yearCaption = QStringLiteral("損益年表"),
                          .monthCaption = QStringLiteral("損益月表"), .dayCaption = QStringLiteral("損益日表"),
                          .analyseFirst = true, .helpTopic = QStringLiteral("profit"),
                          .widthType = ProfitLossStatement::widthType,
                          .defaultWidths = ProfitLossStatement::defaultWidths()})
{
    guard([this] {
        fromDate->setDateTime(lumora::LedgerSettings::beginning().asDateTime());
        toDate->setDateTime(QDateTime(Clock::current().now().date(), QTime(23, 59, 59, 999)));
    });
}

// A sheet carries the code of an account that was missing while it was built. True means that the
// sheet must not be shown.
bool TProfitLostForm::refused(const lumora::Sheet& sheet)
{
    return lumora::reportFrame::refusedMissingAccount(this, sheet.missingCode);
}

void TProfitLostForm::show(const lumora::Sheet& sheet)
{
    showSheet(sheet);
    for (int c = 0; c < sheet.table.colCount(); ++c) grid->setColWidth(c, sheet.table.colWidth(c));
}

// Returns true only when the new statement is in the grid; showReport changes the title and the
// date line on that condition.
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
    // At most the first four columns take stored widths; a shorter stored list leaves the others
    // as the sheet set them.
    for (int c = 0; c < 4 && c < stored.size(); ++c) sheet.table.setColWidth(c, stored[c]);
    show(sheet);
    return true;
}

void TProfitLostForm::showReport()
{
    if (!BuildStatement()) return;
    // The title is set again because a comparison may have changed it.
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
        // No answer means that the question was cancelled; the screen stays as it is.
        if (!answer) return;
        // A single period leaves nothing to compare, so the plain statement is shown for the dates
        // in the date fields.
        if (answer->count <= 1) {
            showReport();
            return;
        }
        const std::vector<lumora::Period> periods = ProfitLossPeriods::periods(kind, answer->last, answer->count);
        const lumora::Sheet table = ProfitLossStatement::comparison(
            kind, periods, [this](const QString& key, const QString& def) { return MessageText(key, def); });
        db.commit();
        // The empty test also protects front and back below, which are undefined on an empty
        // vector.
        if (periods.empty() || refused(table)) return;
        show(table);
        setWindowTitle(QStringLiteral("損益") + word + QStringLiteral("表"));
        // Runs from the start of the first period to the end of the last, so the periods must be
        // in date order.
        dateLine = QStringLiteral("由 ") + periods.front().from.asShortDateText() + QStringLiteral(" 至 ") +
                   periods.back().to.asShortDateText();
    });
}

void TProfitLostForm::gridDblClick()
{
    guard([this] {
        const int row = grid->selectedRow();
        // m_leafCodes is indexed by the grid row itself, with no offset for row 0. A code of 0
        // marks a row without an account, and nothing opens for it or for row 0.
        const int code = row > 0 && size_t(row) < m_leafCodes.size() ? m_leafCodes[size_t(row)] : 0;
        if (!code) return;
        // showAccount takes the end date before the start date.
        TCheckLedgerForm::showAccount(this, code, toDate->dateTime(), fromDate->dateTime());
    });
}

void TProfitLostForm::analyseButtonClick()
{
    guard([this] {
        TAnalyseForm analysis(this);
        analysis.FillAccountTabs();
        // The preset has to be in place before the analysis runs on the next line; exec then opens
        // the screen with the result already there.
        analysis.month->click(); // the month preset
        analysis.plAnalyseButtonClick();
        analysis.exec();
    });
}
