#pragma once
// The aging reports "應付報表" (TPayReportForm, suppliers) and "應收報表" (TReceiveReportForm,
// customers): one screen over AgingReport, built on opening and on "查詢"; "詳查" (or a double click)
// opens the selected party's statement with this screen's dates; print (F11). Column widths are kept
// under type 5 (suppliers) and 4 (customers).

#include <vector>

#include "parties/PartyRecord.h"
#include "shell/TSForm.h"

class QPushButton;
class DateField;
class ReportGrid;

class TAgingReportForm : public TSForm {
    Q_OBJECT
public:
    TAgingReportForm(PartyKind kind, QWidget* owner);
    void BuildAging();
    void queryButtonClick();
    void detailButtonClick();
    void printActionExecute();

    DateField *fromDate, *toDate;
    QPushButton *queryButton, *detailButton, *printButton, *closeButton, *helpButton;
    ReportGrid* grid;
    QAction *printAction, *closeAction;

private:
    PartyKind m_kind;
    std::vector<oid_t> m_parties;
};

class TPayReportForm : public TAgingReportForm {
    Q_OBJECT
public:
    explicit TPayReportForm(QWidget* owner = nullptr) : TAgingReportForm(PartyKind::Supplier, owner) {}
};

class TReceiveReportForm : public TAgingReportForm {
    Q_OBJECT
public:
    explicit TReceiveReportForm(QWidget* owner = nullptr) : TAgingReportForm(PartyKind::Customer, owner) {}
};
