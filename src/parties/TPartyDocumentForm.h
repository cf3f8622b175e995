#pragma once
// The four party document entry forms: TPayableForm ("應付帳"), TReceivableForm ("應收帳"), TPayForm
// ("付款") and TReceiveForm ("收款"), one frame over PartyDocumentTraits. The header (number, date,
// remark, party id with its look-up and the party list as picker, the party's name, balance and
// account, the balancing line's description), the four-column grid with its walk (PartyLineWalk),
// the eight account tabs, added rows, the total; payments and receipts add the against-balance and
// the direct mode with the leaf asset accounts in assetCat.
//
// Openers (the document lists) create the form, call FillAccountTabs, then either put the next
// voucher number into id (a new document) or loadDocument (a change; the save is disabled for a
// document that is closed, of another type or whose voucher is gone), commit and exec. The save
// (F4) posts through PartyPosting, commits and closes with OK. F11 prints through the template
// fr/<class>.fr3 when it exists, else through the grid printer; Ctrl+Alt+F designs the template.
// F8 on the payment form hands the payment to cheque printing and the receipt form's "列印收據"
// hands the receipt to receipt printing (extension points; disabled while nothing serves them).
// Esc or the close box on a form holding typed lines, a remark, a party or a description not stored
// (for a change: anything changed since it opened) asks "<caption>尚未儲存, 儲存嗎?" first: yes saves as
// F4 does (a new document then closes with Cancel, so no fresh form follows), no closes unsaved.

#include <QVector>

#include "ledger/vouchers/VoucherLineWalk.h"
#include "parties/PartyDocument.h"
#include "parties/PartyLineWalk.h"
#include "shell/ScreenFactory.h"
#include "shell/TSForm.h"

class AccountTabs;
class DateField;
class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TALEdit;
class TStringGrid;

class TPartyDocumentForm : public TSForm {
    Q_OBJECT
public:
    TPartyDocumentForm(PartyDocumentKind kind, QWidget* owner);
    ~TPartyDocumentForm() override;


    void FillAccountTabs();
    TStringGrid* ActiveAccountGrid() const;
    // Recomputes and shows the total; returns its text.
    QString CalculateTotals();
    // Puts a stored document into the form for a change (header, party, lines, mode, asset account)
    // and disables the save when it may only be viewed. Call FillAccountTabs first.
    void loadDocument(oid_t link);

    // ---- handlers --------------------------------------------------------------------------------
    void YesActionExecute();
    void NoActionExecute();
    void printActionExecute();
    void frActionExecute();
    void helpActionExecute();
    void chequeActionExecute();
    void receiptButtonClick();
    void addRowButtonClick();
    void partyIdKeyPress(); // Enter in the party id
    void searchPartyButtonClick();
    void againstClick(); // payableClick / receivableClick
    void directClick();
    bool gridKeyDown(int key);
    void gridSetEditText(int col, int row, const QString& text);
    void assetDblClick(TStringGrid* tabGrid, int row);
    void FormClose();

    // The grid's rows as texts (row 0 the caption row), and back.
    PartyRows gridRows() const;
    void setGridRows(const PartyRows& rows);
    bool directMode() const;
    // The account assetCat shows (0 when none is chosen).
    oid_t chosenAsset() const;

    // ---- members ---------------------------------------------------------------------------------
    oid_t editedLink = 0; // editedPayable / editedReceivable / editedPay / editedReceive
    TALEdit* id = nullptr;
    DateField* transDate = nullptr;
    TALEdit* remark = nullptr;
    TALEdit* partyId = nullptr; // supplier_id / customer_id
    QPushButton* searchPartyButton = nullptr;
    TALEdit* partyName = nullptr; // supplier / customer
    TALEdit* amount = nullptr;
    TALEdit* account = nullptr;
    TALEdit* description = nullptr;
    TALEdit* debit = nullptr;        // the total, for templates (hidden)
    QRadioButton* against = nullptr; // payable / receivable (settlements only)
    QRadioButton* direct = nullptr;
    QWidget* againstPanel = nullptr; // payablePanel / receivablePanel (the invoice forms: always shown)
    QWidget* directPanel = nullptr;
    QComboBox* assetCat = nullptr;
    TStringGrid* grid = nullptr;
    AccountTabs* accPageControl = nullptr;
    QWidget* headerPanel = nullptr;
    QLabel* totalDebit = nullptr;
    QPushButton *addRowButton = nullptr, *helpButton = nullptr, *printButton = nullptr, *YesButton = nullptr,
                *NoButton = nullptr, *chequeButton = nullptr, *receiptButton = nullptr;
    QAction *YesAction = nullptr, *NoAction = nullptr, *printAction = nullptr, *helpAction = nullptr,
            *frAction = nullptr, *chequeAction = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString msg(const QString& key);
    QString
    printKey(int line) const; // the key of printed line 0..5 (number, party, remark, description, account, direct)
    void buildControls();
    void showParty(oid_t party);
    void showMode(bool directMode, bool focus);
    // The editor's text into its cell; false when the code typed there was refused (said, the cursor back on it).
    bool commitCellEditor();
    // A refused code in the form's words.
    QString codeRefusalText(const lumora::CodeRefusal& refusal);
    lumora::WalkState walkState() const;
    void applyWalk(const lumora::WalkState& s);
    // What the grid's walk needs of the form: the search key's case, the suggested amount's figures.
    PartyWalkOptions walkOptions() const;
    void printFallback();
    // What the user typed that the save would store (for a change also the number and date).
    QStringList typedTexts() const;
    // The F4 save with its commit; true when stored. Line 1 without an account code is refused in the
    // voucher's words ("所有行數的借貸數值不可相等於 0."): nothing to store is never passed over in silence.
    bool storeDocument();

    const PartyDocumentTraits& m_traits;
    lumora::WalkTabs m_tabs;
    lumora::StoreAccountLookup m_lookup;
    QVector<oid_t> m_assets; // assetCat's accounts by item index
    bool m_applying = false;
    bool m_shownOnce = false;
    QStringList m_storedTexts; // typedTexts() as the form opened
};

class TPayableForm : public TPartyDocumentForm {
    Q_OBJECT
public:
    explicit TPayableForm(QWidget* owner = nullptr) : TPartyDocumentForm(PartyDocumentKind::Payable, owner) {}
};
class TReceivableForm : public TPartyDocumentForm {
    Q_OBJECT
public:
    explicit TReceivableForm(QWidget* owner = nullptr) : TPartyDocumentForm(PartyDocumentKind::Receivable, owner) {}
};
class TPayForm : public TPartyDocumentForm {
    Q_OBJECT
public:
    explicit TPayForm(QWidget* owner = nullptr) : TPartyDocumentForm(PartyDocumentKind::Payment, owner) {}
};
class TReceiveForm : public TPartyDocumentForm {
    Q_OBJECT
public:
    explicit TReceiveForm(QWidget* owner = nullptr) : TPartyDocumentForm(PartyDocumentKind::Receipt, owner) {}
};

// Creates the entry form of the kind.
TPartyDocumentForm* makePartyDocumentForm(PartyDocumentKind kind, QWidget* owner);

// ---- hand-offs to cheque and receipt printing -------------------------------------------------------
// What the payment form hands to cheque printing: its description, the supplier's name as payee
// and the total in the ledger's decimals without separators.
struct ChequeHandOff {
    QString description;
    QString payee;
    QString amount;
};
ChequeHandOff chequeHandOff(const TPartyDocumentForm& payForm);
// What the receipt form hands to receipt printing: the customer's name, the date yyyy/MM/dd, grid
// row 1's account name (bank) and description (cheque), its amount in the shortest form, and the
// header description (payment). Throws ConversionError when row 1's amount is no number.
struct ReceiptHandOff {
    QString name;
    QString date;
    QString bank;
    QString cheque;
    QString amount;
    QString payment;
};
ReceiptHandOff receiptHandOff(const TPartyDocumentForm& receiveForm);
