#pragma once
// The customer and supplier lists: TCustomerListForm ("客戶列表", Ctrl+K) and TSupplierListForm
// ("供應商列表", Ctrl+S), one screen over PartyListTraits. They find parties by category, id and name
// with each balance as at the end of a chosen day (PartyBalance) and the total, add, change and
// delete parties through the record editor and PartyRules, print the list, and write it to a
// workbook and read parties back from one (PartyImport).
//
// Picker mode: a caller hides actionPanel before exec. Then F2, F3, F4, F5 and F11 do nothing, and a
// double click or Enter on a party row closes the list with OK; chosenParty() names the party.
// Filters, Search, F6 import, help and Esc keep working.

#include "parties/PartyRecord.h"
#include "shell/TSForm.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class DateField;
class TALEdit;
class TPartyForm;
class TStringGrid;

struct PartyListTraits {
    PartyKind kind;
    const char* caption;
    int widthType; // the ColumnWidth type of the grid
    const char* balanceCaption;
    const char* duplicateId;    // partyListKeys::DuplicateId
    const char* deleteQuestion; // partyListKeys::DeleteQuestion
    const char* hasDocuments;   // partyListKeys::HasDocuments
    const char* hasSettlements; // partyListKeys::HasSettlements
    const char* noParty;        // partyListKeys::NoParty
    static const PartyListTraits& of(PartyKind kind);
};

// The keys of the party lists' messages (the grid's captions "1".."7" and the workbook's "15".."25"
// are registered by column).
namespace partyListKeys {
inline constexpr QLatin1String DuplicateId("8");       // the id is taken
inline constexpr QLatin1String NothingChosen("9");     // no party row chosen
inline constexpr QLatin1String DeleteQuestion("10");   // the question before a delete
inline constexpr QLatin1String HasDocuments("11");     // the party has documents
inline constexpr QLatin1String HasSettlements("12");   // the party has settlements
inline constexpr QLatin1String NoData("13");           // nothing to export
inline constexpr QLatin1String FileExists("14");       // the question before replacing a file
inline constexpr QLatin1String ChooseCategory("26");   // an import needs a category
inline constexpr QLatin1String NoParty("27");          // the import needs one party first
inline constexpr QLatin1String ImportIdOnFile("28");   // an imported id is on file
inline constexpr QLatin1String ImportIdRepeated("29"); // an imported id repeats an earlier row
inline constexpr QLatin1String ImportBlankName("30");  // an imported row has no name
inline constexpr QLatin1String AccountGone("ACCOUNT"); // the kind's account is missing
inline constexpr QLatin1String ExportFailed("EXPORT_FAIL");
inline constexpr QLatin1String ReadFailed("READ_FAIL");
inline constexpr QLatin1String NoFile("NO_FILE");
inline constexpr QLatin1String Reading("READING");          // the progress of reading a large workbook
inline constexpr QLatin1String Importing("IMPORTING");      // the progress of checking and storing its rows
inline constexpr QLatin1String ImportStopped("IMPORT_STOP"); // the import stopped by the user: nothing stored
} // namespace partyListKeys

class TPartyListForm : public TSForm {
    Q_OBJECT
public:
    TPartyListForm(PartyKind kind, QWidget* owner);
    ~TPartyListForm() override;

    PartyKind kind() const { return m_traits.kind; }
    bool pickerMode() const;

    // Lists the parties the filters select with their balances as at the end of the chosen day.
    void Search();

    void insertActionExecute();
    void updateActionExecute();
    void deleteActionExecute();
    void exportActionExecute();
    void importActionExecute();
    void printActionExecute();
    void helpActionExecute();
    void closeActionExecute();
    void gridDblClick();
    void FormClose();

    // The party of the top selected row (0 for none).
    oid_t chosenParty() const;
    // The identity of the category the filter shows (0 for "所有").
    oid_t categoryFilter() const;

    QWidget* actionPanel;
    QPushButton* insertButton;
    QPushButton* updateButton;
    QPushButton* deleteButton;
    QPushButton* exportButton;
    QPushButton* importButton;
    QPushButton* printButton;
    QPushButton* helpButton;
    QPushButton* closeButton;
    QComboBox* category;
    TALEdit* id;
    TALEdit* name;
    QComboBox* sortBy;
    DateField* transDate;
    QPushButton* searchButton;
    QLabel* totalAmount;
    TStringGrid* grid;
    QAction* insertAction;
    QAction* updateAction;
    QAction* deleteAction;
    QAction* exportAction;
    QAction* importAction;
    QAction* printAction;
    QAction* helpAction;
    QAction* closeAction;

public Q_SLOTS:
    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString msg(QLatin1String key, const char* defaultText);
    // "所有" and every category, keeping the chosen one by identity when it is still there.
    void fillCategoryFilter();
    // After an editor closed: its category changes reach the filter, whatever the answer.
    void afterEditor(const TPartyForm& editor);
    // The stored party of the top selected row; false (said, or the list searched again when it
    // is gone) without one.
    bool chosenStored(PartyRecord& stored);
    // Shows the editor until its party is stored (true) or it is cancelled: a new party when
    // `stored` is null, else a change of that one.
    bool runEditor(TPartyForm& editor, const PartyRecord* stored);
    QString importProblemText(const struct PartyImportProblem& problem);

    const PartyListTraits& m_traits;
    bool m_closed = false;
};

class TCustomerListForm : public TPartyListForm {
    Q_OBJECT
public:
    explicit TCustomerListForm(QWidget* owner = nullptr) : TPartyListForm(PartyKind::Customer, owner) {}
};

class TSupplierListForm : public TPartyListForm {
    Q_OBJECT
public:
    explicit TSupplierListForm(QWidget* owner = nullptr) : TPartyListForm(PartyKind::Supplier, owner) {}
};
