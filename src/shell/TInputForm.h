#pragma once
// The one-line input dialog behind inputWideText and inputText. F4 or the OK button accept a
// text that is not blank (any text with allowEmpty); Enter in the edit or on the OK button
// accepts only a text that is not blank; Esc or the Cancel button cancel. A proposed text of
// "UpperCase" starts an empty upper-case entry, "Password" (when passwordMode) an empty masked one.

#include "shell/TSForm.h"

class QLabel;
class QPushButton;
class TALEdit;

class TInputForm : public TSForm {
    Q_OBJECT
public:
    explicit TInputForm(QWidget* owner = nullptr);

    void setup(const QString& prompt, const QString& value, bool allowEmpty, bool passwordMode = true);

    void YesActionExecute();
    void NoActionExecute();
    // Enter in the edit or on the OK button; true when it handled the key.
    bool inputTextKeyDown(int key);

    QLabel* msg;
    TALEdit* inputText;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QAction* YesAction;
    QAction* NoAction;
    bool allowEmpty = false;

protected:
    void showEvent(QShowEvent* e) override; // FormShow
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool m_passwordMode = true;
};
