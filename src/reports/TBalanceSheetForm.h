#pragma once
// TBalanceSheetForm "資產負債表" (F6): the balance sheet as at `toDate` (BalanceSheet), built on "查詢";
// the year, month and day comparisons (SheetComparison over PeriodEnds); a double click on a leaf
// account's row opens the account enquiry at the sheet's date; print (F11). Column widths are kept
// under type 10. `analyseButton` opens the analysis charts on the running net assets by year.

#include <vector>

#include "reports/BalanceSheet.h"
#include "reports/PeriodEnds.h"
#include "shell/TSForm.h"

class QLabel;
class QPushButton;
class DateField;
class ReportGrid;

class TBalanceSheetForm : public TSForm {
    Q_OBJECT
public:
    explicit TBalanceSheetForm(QWidget* owner = nullptr);
    // Fills the grid for toDate; false when a section account is missing (the message is shown).
    bool BuildSheet();
    void queryButtonClick();
    void BuildComparison(lumora::PeriodEnds::Kind kind);
    void gridDblClick();
    void printActionExecute();
    void analyseButtonClick();

    DateField* toDate;
    QPushButton *queryButton, *yearButton, *monthButton, *dayButton, *analyseButton, *printButton, *BitBtn1,
        *helpButton;
    QLabel* Label3;
    ReportGrid* grid;
    QAction *printAction, *closeAction;
    QString dateLine;

private:
    void show(const lumora::Sheet& sheet);
    // The plain sheet as at the date box, with its own title and date line.
    void showSheet();
    std::vector<int> m_leafCodes;
};
