#pragma once
// TLedgerReporttForm "總帳列表": every leaf account's block over a period (LedgerReport), built when
// "查詢" is pressed; printed (F11) from the first query on.

#include "shell/TSForm.h"

class QPushButton;
class DateField;
class ReportGrid;

class TLedgerReporttForm : public TSForm {
    Q_OBJECT
public:
    explicit TLedgerReporttForm(QWidget* owner = nullptr);
    void BuildReport();
    void queryButtonClick();
    void printActionExecute();

    DateField *fromDate, *toDate;
    QPushButton *queryButton, *printButton, *helpButton, *closeButton;
    ReportGrid* grid;
    QAction *printAction, *closeAction;
};
