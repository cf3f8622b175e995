#pragma once
// TTrialBalanceForm "試算表" (F5): every leaf account's balance as at `toDate` on the eight account
// tabs, in the debit or the credit column (TrialBalance); print joins the tabs with the totals; a
// double click or "帳戶交易查詢" opens the account enquiry of the selected account at the same date.

#include "platform/ReportTable.h"
#include "shell/TSForm.h"

class QPushButton;
class AccountTabs;
class DateField;
class TStringGrid;

class TTrialBalanceForm : public TSForm {
    Q_OBJECT
public:
    explicit TTrialBalanceForm(QWidget* owner = nullptr);
    void FillAccountTabs();
    void queryButtonClick();
    void detailButtonClick();
    void printActionExecute();
    TStringGrid* ActiveAccountGrid() const;
    TStringGrid* AccountGrid(int index) const;
    // The print table (runs the query first).
    ReportTable printTable();

    AccountTabs* accPageControl;
    DateField* toDate;
    QPushButton *queryButton, *detailButton, *printButton, *NoButton, *helpButton;
    QAction *printAction, *closeAction;

private:
    void query();
};
