#pragma once
// TProfitLostForm "損益表" (F7): the profit and loss between `fromDate` and `toDate`
// (ProfitLossStatement), built on "查詢"; the year, month and day comparisons (ProfitLossPeriods),
// which leave the pickers as they were; a double click on a leaf account's row opens the account
// enquiry with both dates; print (F11, "收入" printed as a body row). Column widths are kept under
// type 9. `analyseButton` opens the analysis charts with the month preset and the profit analysis.

#include "reports/ReportFrame.h"

class TProfitLostForm : public lumora::reportFrame::SheetScreen {
    Q_OBJECT
public:
    explicit TProfitLostForm(QWidget* owner = nullptr);
    // Fills the grid for the pickers' period; false when it could not (the message is shown, the
    // grid stays as it was).
    bool BuildStatement();
    void BuildComparison(lumora::PeriodEnds::Kind kind) override;
    void gridDblClick() override;
    void analyseButtonClick() override;

protected:
    // The plain statement of the date boxes, with its own title and date line.
    void showReport() override;

private:
    void show(const lumora::Sheet& sheet);
    bool refused(const lumora::Sheet& sheet);
};
