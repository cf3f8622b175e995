#pragma once
// TYearEndForm "結帳": closes the ledger up to a picked day (F4), cancels the latest closing and opens
// the closing history (F9). The rules are YearEndRules'; the screen shows the result not yet closed
// for the picked day, the equity account that receives it, and asks before it writes.
//
// The history is a report of a higher layer: it serves the extension point
// lumora::extensions::YearEndHistory (without it F9 is disabled), run only when a closing exists.

#include <QDate>

#include "shell/TSForm.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class DateField;
class TALEdit;

class TYearEndForm : public TSForm {
    Q_OBJECT
public:
    explicit TYearEndForm(QWidget* owner = nullptr);

    void transDateChange();
    void YesActionExecute(); // F4: close
    void cancelYearEndButtonClick();
    void historyActionExecute(); // F9
    void NoActionExecute();      // Esc
    void CalculateProfitLost();

    DateField* transDate;
    TALEdit* profitLost;
    QComboBox* stock; // items carry their account's oid
    QPushButton* YesButton;
    QPushButton* NoButton;
    QPushButton* cancelYearEndButton;
    QPushButton* BitBtn1;
    QPushButton* helpButton;
    QAction* YesAction;
    QAction* NoAction;
    QAction* historyAction;
    QAction* helpAction;

private:
    void fillEquityList();
    void setPicker(const QDate& day);
    QString message(const QString& key);
};
