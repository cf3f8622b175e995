#pragma once
// The four party document lists: TPayListForm ("付款列表", Ctrl+P), TPayableListForm ("應付列表",
// Ctrl+A), TReceivableListForm ("應收列表", Ctrl+B) and TReceiveListForm ("收款列表", Ctrl+R), one
// frame over PartyDocumentTraits. Filters (voucher number, party id with the party list as picker,
// remark, from-date, count, order) and Search (PartyDocumentSearch); F2 enters new documents one
// after another (the next number each time, the date carried), F3 opens the selected one for a
// change, F4 deletes it (PartyPosting), F11 prints the list. Picker mode: actionPanel hidden.

#include "parties/PartyDocument.h"
#include "shell/TSForm.h"

class DateField;
class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class TALEdit;
class TStringGrid;

class TPartyDocumentListForm : public TSForm {
    Q_OBJECT
public:
    TPartyDocumentListForm(PartyDocumentKind kind, QWidget* owner);
    ~TPartyDocumentListForm() override;

    bool pickerMode() const;

    void Search();
    void insertActionExecute();
    void updateActionExecute();
    void deleteActionExecute();
    void printActionExecute();
    void helpActionExecute();
    void searchPartyButtonClick();
    void FormClose();
    // The link record of the selected row (0 for none).
    oid_t selectedLink() const;

    QWidget* actionPanel = nullptr;
    TALEdit* id = nullptr;
    TALEdit* partyId = nullptr; // supplier_id / customer_id
    QPushButton* searchPartyButton = nullptr;
    TALEdit* remark = nullptr;
    DateField* transDate = nullptr;
    QPushButton* searchButton = nullptr;
    QLabel* listAmount = nullptr;
    TALEdit* listCount = nullptr;
    QComboBox* orderMethod = nullptr;
    TStringGrid* grid = nullptr;
    QAction *insertAction = nullptr, *updateAction = nullptr, *deleteAction = nullptr, *printAction = nullptr,
            *helpAction = nullptr, *closeAction = nullptr;

public Q_SLOTS:
    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int amountColumn() const;
    int widthType() const;
    QString msg(int key);

    const PartyDocumentTraits& m_traits;
    bool m_closed = false;
};

class TPayListForm : public TPartyDocumentListForm {
    Q_OBJECT
public:
    explicit TPayListForm(QWidget* owner = nullptr) : TPartyDocumentListForm(PartyDocumentKind::Payment, owner) {}
};
class TPayableListForm : public TPartyDocumentListForm {
    Q_OBJECT
public:
    explicit TPayableListForm(QWidget* owner = nullptr) : TPartyDocumentListForm(PartyDocumentKind::Payable, owner) {}
};
class TReceivableListForm : public TPartyDocumentListForm {
    Q_OBJECT
public:
    explicit TReceivableListForm(QWidget* owner = nullptr)
        : TPartyDocumentListForm(PartyDocumentKind::Receivable, owner)
    {}
};
class TReceiveListForm : public TPartyDocumentListForm {
    Q_OBJECT
public:
    explicit TReceiveListForm(QWidget* owner = nullptr) : TPartyDocumentListForm(PartyDocumentKind::Receipt, owner) {}
};
