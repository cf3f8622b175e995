#pragma once
// The login password change: the old password (asked only when one is set),
// the new one twice. After OK the caller reads the new password from
// currentPassword.

#include "shell/TSForm.h"

class QAction;
class QLabel;
class QPushButton;
class TALEdit;

class TPasswordForm : public TSForm {
    Q_OBJECT
public:
    explicit TPasswordForm(QWidget* owner = nullptr);

    QLabel* oldLabel;
    TALEdit* oldPassword;
    TALEdit* newPassword;
    TALEdit* verifyPassword;
    QPushButton* okButton;
    QPushButton* NoButton;
    QAction* cancelAction;

    // In: the stored password (empty: none; a stored hash is checked as such).
    // Out after OK: the new password as typed.
    QString currentPassword;

public Q_SLOTS:
    void okButtonClick();
    void cancelActionExecute();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_shown = false;
};
