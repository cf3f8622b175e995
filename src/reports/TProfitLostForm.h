#pragma once
// TProfitLostForm "損益表" (F7): the profit and loss between `fromDate` and `toDate`
// (ProfitLossStatement), built on "查詢"; the year, month and day comparisons (ProfitLossPeriods),
// which leave the pickers as they were; a double click on a leaf account's row opens the account
// enquiry with both dates; print (F11, "收入" printed as a body row). Column widths are kept under
// type 9. `analyseButton` opens the analysis charts with the month preset and the profit analysis.

#include <vector>

#include "reports/BalanceSheet.h"
#include "reports/PeriodEnds.h"
#include "shell/TSForm.h"

class QLabel;
class QPushButton;
class DateField;
class ReportGrid;

class TProfitLostForm : public TSForm {
    Q_OBJECT
public:
    explicit TProfitLostForm(QWidget* owner = nullptr);
    // Fills the grid for the pickers' period; false when it could not (the message is shown, the
    // grid stays as it was).
    bool BuildStatement();
    void queryButtonClick();
    void BuildComparison(lumora::PeriodEnds::Kind kind);
    void gridDblClick();
    void printActionExecute();
    void analyseButtonClick();

    DateField *fromDate, *toDate;
    QPushButton *queryButton, *analyseButton, *yearButton, *monthButton, *dayButton, *printButton, *helpButton,
        *BitBtn1;
    QLabel* Label3;
    ReportGrid* grid;
    QAction *printAction, *closeAction;
    QString dateLine;

private:
    void show(const lumora::Sheet& sheet);
    // The plain statement of the date boxes, with its own title and date line.
    void showStatement();
    bool refused(const lumora::Sheet& sheet);
    std::vector<int> m_leafCodes;
};
