// The ledger reports: F5, F6, F7, F9, the aging reports "應付報表" and "應收報表", the menu items "帳戶交易查詢" and
// "總帳列表", and the start-up hook of the balance sheet.
#include "reports/BalanceSheet.h"
#include "reports/ReportFrame.h"
#include "reports/TAgingReportForm.h"
#include "reports/TAnalyseForm.h"
#include "reports/TBalanceSheetForm.h"
#include "reports/TCheckLedgerForm.h"
#include "reports/TLedgerReporttForm.h"
#include "reports/TProfitLostForm.h"
#include "reports/TTrialBalanceForm.h"
#include "shell/ScreenFactory.h"
#include "store/Store.h"

namespace {

using lumora::ScreenRegistration;
namespace screens = lumora::screens;

const ScreenRegistration trialBalance(screens::TrialBalance, [](QWidget* owner) {
    TTrialBalanceForm form(owner);
    form.FillAccountTabs();
    form.queryButtonClick();
    db.commit();
    form.exec();
});

const ScreenRegistration balanceSheet(screens::BalanceSheet, [](QWidget* owner) {
    TBalanceSheetForm form(owner);
    form.exec();
});

const ScreenRegistration profitLoss(screens::ProfitLoss, [](QWidget* owner) {
    TProfitLostForm form(owner);
    form.exec();
});

const ScreenRegistration analyse(screens::Analyse, [](QWidget* owner) {
    TAnalyseForm form(owner);
    form.FillAccountTabs();
    form.exec();
});

const ScreenRegistration payReport(screens::PayReport, [](QWidget* owner) {
    TPayReportForm form(owner);
    form.exec();
});

const ScreenRegistration receiveReport(screens::ReceiveReport, [](QWidget* owner) {
    TReceiveReportForm form(owner);
    form.exec();
});

const ScreenRegistration checkLedger(screens::CheckLedger, [](QWidget* owner) {
    TCheckLedgerForm form(owner); // toDate: today at 23:59
    form.exec();
});

const ScreenRegistration ledgerReport(screens::LedgerReport, [](QWidget* owner) {
    TLedgerReporttForm form(owner);
    form.exec();
});

// At start-up the sheet leaves one thing behind: its four stored column widths (type 10) on a file
// that has none. Nothing reads figures built at start-up, so none are built.
const ScreenRegistration buildSheet(screens::BuildSheet, [](QWidget*) {
    if (!db.isReadOnly())
        lumora::reportFrame::loadWidths(lumora::BalanceSheet::widthType, lumora::BalanceSheet::defaultWidths());
});

} // namespace
