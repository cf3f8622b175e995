#pragma once
// The confirmation "帳戶移轉" of moving one account's voucher lines to another account. The caller
// fills the source account's text, the target accounts, the number of lines and (when a closing
// exists) the latest closing's date, shows it modally and on OK reads the chosen target's index
// (toAcc's current index). It neither reads nor writes the database.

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
