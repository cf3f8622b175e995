/*
 * Builds the balance sheet for one date or a comparison over several period ends, and shows either
 * in the grid inherited from SheetScreen. Both paths follow one order: build the sheet, commit,
 * stop if an account is missing, show the rows, then set the title and date line. A refused or
 * cancelled run therefore leaves the earlier title and date line in place. The row shown also
 * leads on to an account's enquiry, and a button opens the charts.
 */
#include "reports/TBalanceSheetForm.h"

#include <QCheckBox>
#include <QPushButton>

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

TBalanceSheetForm::TBalanceSheetForm(QWidget* owner)
    : SheetScreen(owner, {.name = QStringLiteral("BalanceSheetForm"), .caption = QStringLiteral("資產負債表"),
                          .messages = BalanceSheet::messages(), .fromWord = QString(), .toWord = QStringLiteral("截 至 "),
                          .hint = QStringLiteral("請選擇截至日期, 然後按 [查詢] 鈕"),
                          .analyseCaption = QStringLiteral("資產負債分析"), .yearCaption = QStringLiteral("資產負債年表"),
                          .monthCaption = QStringLiteral("資產負債月表"), .dayCaption = QStringLiteral("資產負債日表"),
                          .closeBeforeHelp = true, .helpTopic = QStringLiteral("balance"),
                          .widthType = BalanceSheet::widthType, .defaultWidths = BalanceSheet::defaultWidths()})
{
    // The sheet is built as at this exact moment, so the last millisecond of today takes in the
    // whole day.
    toDate->setDateTime(QDateTime(Clock::current().now().date(), QTime(23, 59, 59, 999)));
}

// Also returns false when the date box fails its check, before anything is built.
bool TBalanceSheetForm::BuildSheet()
{
    if (!toDate->checkDate()) return false;
    const auto texts = [this](const QString& key, const QString& def) { return MessageText(key, def); };
    const lumora::Sheet sheet = BalanceSheet::build(tavixTDateTime(toDate->dateTime()), texts);
    // Committing ahead of the missing-account check means the refusal path leaves with it done
    // too.
    db.commit();
    if (lumora::reportFrame::refusedMissingAccount(this, sheet.missingCode)) return false;
    // A sheet's rows are the body: the view shows no caption row, row 0 ("資產") is a body row.
    lumora::Sheet body = sheet;
    body.table.setFixedRows(0);
    // Reads the widths now on screen before the new sheet is shown, so column sizes survive a
    // rebuild. A column the grid lacks takes its default: with 2 columns, columns 2 and 3 do.
    const QVector<int> widths = [this] {
        QVector<int> w;
        for (int c = 0; c < 4; ++c) w << (c < grid->colCount() ? grid->colWidth(c) : BalanceSheet::defaultWidths()[c]);
        return w;
    }();
    for (int c = 0; c < 4; ++c) body.table.setColWidth(c, widths[c]);
    showSheet(body);
    return true;
}

void TBalanceSheetForm::showReport()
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
                // With no closing on record, the proposal gets nullopt in place of a closing date.
                const auto latest = lumora::YearEndRules::latestClosing();
                return PeriodEnds::proposal(kind, Clock::current().today(),
                                            latest ? std::optional(latest->stamp.asDateTime().date()) : std::nullopt);
            });
        if (!answer) return;
        // One period leaves nothing to compare, so the plain sheet is shown.
        if (answer->count <= 1) {
            showReport();
            return;
        }
        const QDate end = answer->last;
        const lumora::Sheet table = lumora::SheetComparison::build(
            kind, PeriodEnds::ends(kind, end, answer->count),
            [this](const QString& key, const QString& def) { return MessageText(key, def); });
        db.commit();
        if (lumora::reportFrame::refusedMissingAccount(this, table.missingCode)) return;
        showSheet(table);
        // Unlike the plain sheet, a comparison brings its own widths, set once its columns are in
        // the grid.
        for (int c = 0; c < table.table.colCount(); ++c) grid->setColWidth(c, table.table.colWidth(c));
        dateLine = QStringLiteral("截至: ") + PeriodEnds::endOf(end).asShortDateText();
        setWindowTitle(QStringLiteral("資產負債") + word + QStringLiteral("表"));
    });
}

void TBalanceSheetForm::gridDblClick()
{
    guard([this] {
        const int row = grid->selectedRow();
        // No selection, a row past the end of the list, or a row without an account all give 0,
        // which opens nothing.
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
        // Runs after the tabs are filled and both boxes set, so the chart is drawn before the
        // dialog opens.
        analysis.bsAnalyseButtonClick();
        analysis.exec();
    });
}
