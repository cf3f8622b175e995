#pragma once
// The information and yes/no dialog behind showInfo and askYesNo.
// F4, Y or the Yes button: accepted (OK); Esc, N or the No button: rejected (No).

#include "shell/TSForm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TYesNoForm : public TSForm {
    Q_OBJECT
public:
    explicit TYesNoForm(QWidget* owner = nullptr);

    // showInfo: one centred button "確定".
    void setupInfo(const QString& text);
    // askYesNo: a text shorter than 50 characters sits lower; yesFirst puts the focus on Yes.
    void setupQuestion(const QString& text, bool yesFirst);

    void YesActionExecute();
    void NoActionExecute();

    QLabel* msg;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QPlainTextEdit* Memo1;
    QAction* YesAction;
    QAction* NoAction;
    QAction* Action1;
    QAction* Action2;
};
