#pragma once
// The party statements "供應商應收報表" (TPayStatementForm) and "客戶應付報表"
// (TReceiveStatementForm): one screen over PartyStatement, opened from the aging reports' "詳查"
// (the opener sets the labels, the pickers and the party, then runs queryButtonClick). The statement
// mode and the "借貸詳表" mode share the grid; the detail mode's widths are the account enquiry's
// (ColumnWidth type 2, updated when the mode is left or the screen closes, never inserted).

#include "parties/PartyRecord.h"
#include "shell/TSForm.h"

class QLabel;
class ReportTable;
class QPushButton;
class DateField;
class ReportGrid;

class TPartyStatementForm : public TSForm {
    Q_OBJECT
public:
    TPartyStatementForm(PartyKind kind, QWidget* owner);
    void queryButtonClick();
    void dcButtonClick();
    void printActionExecute();

    oid_t party = 0;
    QLabel *id, *name;
    DateField *fromDate, *toDate;
    QPushButton *queryButton, *dcButton, *printButton, *closeButton, *helpButton;
    ReportGrid* grid;
    QAction *printAction, *closeAction;

protected:
    void done(int r) override;

private:
    void show(const ReportTable& table);
    void storeDetailWidths();
    PartyKind m_kind;
};

class TPayStatementForm : public TPartyStatementForm {
    Q_OBJECT
public:
    explicit TPayStatementForm(QWidget* owner = nullptr) : TPartyStatementForm(PartyKind::Supplier, owner) {}
};

class TReceiveStatementForm : public TPartyStatementForm {
    Q_OBJECT
public:
    explicit TReceiveStatementForm(QWidget* owner = nullptr) : TPartyStatementForm(PartyKind::Customer, owner) {}
};
