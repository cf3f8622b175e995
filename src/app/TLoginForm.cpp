/*
 * Builds the password dialog and turns what the user does into a dialog result: the login button
 * and Enter accept, the leave button and the Esc action reject. No password is checked here. The
 * caller reads the text of `password` after exec() returns, and may run the same dialog again
 * after a wrong try.
 */
#include "app/TLoginForm.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ALEdit.h"

TLoginForm::TLoginForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("TLoginForm"));
    setWindowTitle(QStringLiteral(" 輸入密碼"));

    auto* label = new QLabel(QStringLiteral("請輸入密碼  "), this);
    password = new TALEdit(this);
    password->setObjectName(QStringLiteral("password"));
    password->setPasswordChar(QChar(u'*'));
    label->setBuddy(password);
    // Enter in the box logs in.
    password->setOnKeyPress([this](TALEdit*, QChar& key) {
        if (key == QChar(13)) {
            // The key comes by reference, so the edit gets a null character back in place of the
            // Enter.
            key = QChar();
            loginClick();
        }
    });

    login = new QPushButton(QStringLiteral("登入"), this);
    login->setObjectName(QStringLiteral("login"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them besides reaching the handler above.
    login->setAutoDefault(false);
    connect(login, &QPushButton::clicked, this, &TLoginForm::loginClick);

    sBitBtn1 = new QPushButton(QStringLiteral("離開 Esc"), this);
    sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    sBitBtn1->setAutoDefault(false);
    connect(sBitBtn1, &QPushButton::clicked, this, &TLoginForm::cancelActionExecute);

    cancelAction = addKeyAction(QStringLiteral("cancelAction"), QStringLiteral("取消 F12"),
                                QKeySequence(Qt::Key_Escape), [this] { cancelActionExecute(); });

    savePassword = new QCheckBox(QStringLiteral("儲存密碼 "), this);
    savePassword->setObjectName(QStringLiteral("savePassword"));
    // A hidden widget takes no room in the layout.
    savePassword->hide();

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(password, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(login);
    buttons->addWidget(sBitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(savePassword);
    layout->addLayout(buttons);

    setTabOrder(password, login);
    setTabOrder(login, sBitBtn1);
    password->setFocus();
    resize(420, 140);
}

void TLoginForm::loginClick() { accept(); }

void TLoginForm::cancelActionExecute() { reject(); }
