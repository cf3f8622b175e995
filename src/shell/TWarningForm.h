#pragma once
// The warning dialog behind showWarning: F4 (or the Yes button, shown only when asked for)
// accepts; Esc or the No button rejects. Without the Yes button the No button reads "關閉 Esc".

#include "shell/TSForm.h"

class QLabel;
class QPushButton;
class QTextEdit;

class TWarningForm : public TSForm {
    Q_OBJECT
public:
    explicit TWarningForm(QWidget* owner = nullptr);

    void setup(const QString& text, bool withYes);

    void YesActionExecute();
    void noActionExecute();

    QTextEdit* msg;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QLabel* sLabel1;
    QAction* YesAction;
    QAction* noAction;

protected:
    void showEvent(QShowEvent* e) override; // FormShow
};
