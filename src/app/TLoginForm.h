#pragma once
// The login dialog: asks for the company's password at start-up. The start-up
// shows it until the password is right or the user leaves (Esc or "離開 Esc").

#include "shell/TSForm.h"

class QAction;
class QCheckBox;
class QPushButton;
class TALEdit;

class TLoginForm : public TSForm {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* owner = nullptr);

    TALEdit* password;
    QPushButton* login;
    QPushButton* sBitBtn1;
    QAction* cancelAction;
    QCheckBox* savePassword;

public Q_SLOTS:
    void loginClick();
    void cancelActionExecute();
};
