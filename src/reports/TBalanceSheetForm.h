#pragma once
// TBalanceSheetForm "資產負債表" (F6): the balance sheet as at `toDate` (BalanceSheet), built on "查詢";
// the year, month and day comparisons (SheetComparison over PeriodEnds); a double click on a leaf
// account's row opens the account enquiry at the sheet's date; print (F11). Column widths are kept
// under type 10. `analyseButton` opens the analysis charts on the running net assets by year.

#include "reports/ReportFrame.h"

class TBalanceSheetForm : public lumora::reportFrame::SheetScreen {
    Q_OBJECT
public:
    explicit TBalanceSheetForm(QWidget* owner = nullptr);
    // Fills the grid for toDate; false when a section account is missing (the message is shown).
    bool BuildSheet();
    void BuildComparison(lumora::PeriodEnds::Kind kind) override;
    void gridDblClick() override;
    void analyseButtonClick() override;

protected:
    // The plain sheet as at the date box, with its own title and date line.
    void showReport() override;
};
