#pragma once
// The customer and supplier record editor: TCustomerForm ("客戶表格") and TSupplierForm ("供應商表格")
// are one dialog that differs only by the table below (PartyEditorTraits). The party list opens it,
// shows a stored party (SetCustomer / SetSupplier) or none, and after OK asks it to check the input
// and fill a record (GetCustomer / GetSupplier); the list stores it. The editor itself writes only
// categories (PartyCategories), committed at once, and prints an envelope of what it shows.

#include <functional>

#include "parties/PartyRecord.h"
#include "shell/TSForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TALEdit;
class TCategoryForm;
class TPrintPreviewUForm;

// Where the two editors differ.
struct PartyEditorTraits {
    PartyKind kind;
    const char* caption;
    const char* nameLabel;
    const char* accountLabel;
    const char* accountWord;    // the word whose last account is the default
    const char* idMessage;      // partyEditorKeys::IdError
    const char* accountMessage; // partyEditorKeys::AccountError
    const char* inUseMessage;   // partyEditorKeys::CategoryInUse
    const char* helpTopic;
    const char* envelopeCaption;
    bool hasCredit;        // the credit limit and the balance
    bool websiteOnDefault; // the website button opens "http://" too
    bool panelLast;        // the bottom panel ends the tab order
    static const PartyEditorTraits& of(PartyKind kind);
};

// The keys of the record editor's messages.
namespace partyEditorKeys {
inline constexpr QLatin1String CategoryError("1");  // no category chosen
inline constexpr QLatin1String NameError("2");      // no name
inline constexpr QLatin1String IdError("3");        // no id
inline constexpr QLatin1String AccountError("4");   // no account chosen
inline constexpr QLatin1String CategoryExists("5"); // the category name is taken
inline constexpr QLatin1String ChooseCategoryToDelete("6");
inline constexpr QLatin1String DeleteCategoryQuestion("7");
inline constexpr QLatin1String CategoryInUse("8"); // parties use the category
inline constexpr QLatin1String ChooseCategoryToChange("9");
inline constexpr QLatin1String MailTo("10"); // the e-mail button's scheme
} // namespace partyEditorKeys

class TPartyForm : public TSForm {
    Q_OBJECT
public:
    TPartyForm(PartyKind kind, QWidget* owner);
    ~TPartyForm() override;

    PartyKind kind() const { return m_traits.kind; }

    // Shows a stored party; from then on a category change proposes no id.
    void SetParty(const PartyRecord& party);
    // Checks the input in order (category, name, id, credit limit, account), shows the first
    // failure's message and returns false; on success fills every field of `party` but the
    // balance, the identity and (for the supplier) the cheque text.
    bool GetParty(PartyRecord& party);
    // The stored party being edited (0 for a new one).
    oid_t editedParty() const { return m_edited; }
    // The identity of the chosen category (0 when none).
    oid_t selectedCategory() const;

    // Handlers.
    void categoryChange();
    void addCatClick();
    void editCatClick();
    void deleteCatClick();
    void mailButtonClick();
    void websiteButtonClick();
    void helpActionExecute();
    // F7: the preview with the editor as calling form and its class name as report name, showing
    // the page of the editor's texts where they stand, 50 px lower.
    void envelopeActionExecute();
    // Ctrl+Alt+F: the template designer; disabled until the report templates arrive.
    void frActionExecute();

    // Set by every category add, change or delete; the list rebuilds its filter from it.
    bool categoriesChanged = false;

    QComboBox* category;
    TALEdit* name;
    TALEdit* address1;
    TALEdit* address2;
    TALEdit* address3;
    TALEdit* telephone;
    TALEdit* fax;
    TALEdit* person;
    TALEdit* email;
    TALEdit* website;
    QPlainTextEdit* remark;
    QWidget* bottomPanel;
    QPushButton* uSave;
    QPushButton* uCancel;
    QPushButton* helpButton;
    QPushButton* envelopeButton;
    QCheckBox* removed;
    QPushButton* addCat;
    QPushButton* editCat;
    QPushButton* deleteCat;
    QToolButton* mailButton;
    TALEdit* id;
    QToolButton* websiteButton;
    QComboBox* account;
    TALEdit* creditAmount; // customers only (null for suppliers)
    TALEdit* amount;       // customers only
    QAction* saveAction;
    QAction* cancelAction;
    QAction* helpAction;
    QAction* envelopeAction;
    QAction* frAction;

protected:
    QString msg(QLatin1String key, const char* defaultText);

private:
    void fillCategories(oid_t select);
    // Shows the category dialog until its texts are stored (true) or it is closed (false); `store`
    // returns a PartyCategories::Outcome. A taken name or a bad counter is said and shown again.
    bool runCategoryDialog(TCategoryForm& dialog,
                           const std::function<int(const QString&, const QString&, const QString&)>& store);
    void fillAccounts();

    const PartyEditorTraits& m_traits;
    oid_t m_edited = 0;
};

class TCustomerForm : public TPartyForm {
    Q_OBJECT
public:
    explicit TCustomerForm(QWidget* owner = nullptr) : TPartyForm(PartyKind::Customer, owner) {}
    void SetCustomer(const PartyRecord& customer) { SetParty(customer); }
    bool GetCustomer(PartyRecord& customer) { return GetParty(customer); }
    oid_t editedCustomer() const { return editedParty(); }
};

class TSupplierForm : public TPartyForm {
    Q_OBJECT
public:
    explicit TSupplierForm(QWidget* owner = nullptr) : TPartyForm(PartyKind::Supplier, owner) {}
    void SetSupplier(const PartyRecord& supplier) { SetParty(supplier); }
    bool GetSupplier(PartyRecord& supplier) { return GetParty(supplier); }
    oid_t editedSupplier() const { return editedParty(); }
};

// The editor of a kind.
TPartyForm* newPartyForm(PartyKind kind, QWidget* owner);
