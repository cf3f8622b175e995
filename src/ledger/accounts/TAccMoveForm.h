#pragma once
// The confirmation "帳戶移轉" of moving one account's voucher lines to another account. The caller
// fills the source account's text, the target accounts, the number of lines and (when a closing
// exists) the latest closing's date, shows it modally and on OK reads the chosen target's index
// (toAcc's current index). It neither reads nor writes the database itself: its opener's `store`
// moves the lines at OK while the dialog is still open, so a refused move leaves it open as chosen.

#include "shell/TSForm.h"

class QAction;
class QComboBox;
class DateField;
class QLabel;
class QPushButton;
class TALEdit;

class TAccMoveForm : public TSForm {
    Q_OBJECT
public:
    explicit TAccMoveForm(QWidget* owner = nullptr);

    void YesActionExecute(); // F10: OK
    void NoActionExecute();  // Esc: Cancel
    // The opener's move of the lines to the chosen account (TSForm::acceptStoring); empty: OK closes.
    std::function<bool()> store;

    QLabel* Label3;
    TALEdit* fromAcc;
    QComboBox* toAcc;
    TALEdit* amount;
    QWidget* yearEndPanel;
    DateField* yearEndDate;
    QLabel* Label6;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QAction* YesAction;
    QAction* NoAction;
};
