#pragma once
// The account picker "帳戶選擇表格": eight category tabs listing the leaf accounts; a double click on
// a row or the select action (F9) chooses that account and closes with OK, Esc closes with Cancel.
//
//     TAccSelectForm picker(this);          // the constructor fills the tabs
//     if (picker.exec() == QDialog::Accepted) {
//         dbReference<AccCat> acc = picker.selectedAcc;   // also reachable as selectedAccount
//         QString text = picker.selectedText;             // "1210 現金"
//     }
//
// The picker reads the database only.

#include "shell/TSForm.h"
#include "store/Store.h"

class AccountTabs;
class QAction;
class QPushButton;
class TStringGrid;

// The keys of the picker's messages: the tabs' column captions.
namespace accountSelectKeys {
inline constexpr QLatin1String ColCode("1");
inline constexpr QLatin1String ColName("2");
} // namespace accountSelectKeys

class TAccSelectForm : public TSForm {
    Q_OBJECT
public:
    explicit TAccSelectForm(QWidget* owner = nullptr);

    // Cuts every grid to its caption row and lists the leaf accounts; tab 1 active.
    void FillAccountTabs();
    TStringGrid* ActiveAccountGrid() const;

    void saveActionExecute();              // F9: the selected row of the active tab
    void closeActionExecute();             // Esc: Cancel
    void assetDblClick(TStringGrid* grid); // the selected row of that grid
    // Chooses the account of the grid's row: true (and OK) when it is a leaf account.
    bool choose(TStringGrid* grid, int row);

    // The chosen leaf account (null until a choice) and its code + " " + name.
    dbReference<AccCat> selectedAcc;
    dbReference<AccCat>& selectedAccount = selectedAcc;
    QString selectedText;

    AccountTabs* accPageControl;
    TStringGrid* asset;
    TStringGrid* liability;
    TStringGrid* stock;
    TStringGrid* income;
    TStringGrid* cost;
    TStringGrid* expense;
    TStringGrid* otherIncome;
    TStringGrid* otherExpense;
    QWidget* bottomPanel;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QAction* saveAction;
    QAction* closeAction;
    QAction* helpAction;
};
