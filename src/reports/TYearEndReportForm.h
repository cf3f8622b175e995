#pragma once
// TYearEndReportForm "結帳報表": the closing history (YearEndHistory) built once, when the form is
// made, in its grid; printed through the report preview. Without closings the grid keeps one row and
// printing is disabled; the closing screen then shows its own message instead of this form.

#include "shell/TSForm.h"

class QPushButton;
class TStringGrid;

class TYearEndReportForm : public TSForm {
    Q_OBJECT
public:
    explicit TYearEndReportForm(QWidget* owner = nullptr);

    void BitBtn1Click();
    void printButtonClick();

    TStringGrid* grid;
    QPushButton* BitBtn1;
    QPushButton* printButton;
};
