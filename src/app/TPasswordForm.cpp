/*
 * Builds the password change dialog and decides whether the change goes through. The caller fills
 * currentPassword before the form is shown, and the first show drops the old password row when
 * that text is empty. Confirming compares the two new entries, then checks the old one, and on
 * success puts the new text into currentPassword and accepts the dialog, so one member carries
 * both input and result. A failed check shows a message and leaves the dialog open.
 */
#include "app/TPasswordForm.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "app/PasswordHash.h"

namespace {
TALEdit* maskedEdit(QWidget* parent, const char* name)
{
    auto* edit = new TALEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPasswordChar(QChar(u'*'));
    return edit;
}
} // namespace

TPasswordForm::TPasswordForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("TPasswordForm"));
    setWindowTitle(QStringLiteral(" 更改密碼"));

    auto* title = new QLabel(QStringLiteral("更改密碼"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);

    oldLabel = new QLabel(QStringLiteral("舊密碼  "), this);
    oldLabel->setObjectName(QStringLiteral("oldLabel"));
    oldPassword = maskedEdit(this, "oldPassword");
    auto* newLabel = new QLabel(QStringLiteral("新密碼  "), this);
    newPassword = maskedEdit(this, "newPassword");
    auto* verifyLabel = new QLabel(QStringLiteral("確認新密碼  "), this);
    verifyPassword = maskedEdit(this, "verifyPassword");
    oldLabel->setBuddy(oldPassword);
    newLabel->setBuddy(newPassword);
    verifyLabel->setBuddy(verifyPassword);

    // Enter in the first two boxes moves on; in the last it confirms.
    auto moveOn = [this](TALEdit* sender, QChar& key) {
        // Character 13 is the carriage return; other characters pass untouched. focusNextChild
        // follows the tab order set at the end of this constructor, so changing that order also
        // changes where Enter leads.
        if (key != QChar(13)) return;
        key = QChar();
        focusNextChild();
        (void)sender;
    };
    oldPassword->setOnKeyPress(moveOn);
    newPassword->setOnKeyPress(moveOn);
    verifyPassword->setOnKeyDown([this](TALEdit*, int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0;
            okButtonClick();
        }
    });

    okButton = new QPushButton(QStringLiteral("確定"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setAutoDefault(false);
    connect(okButton, &QPushButton::clicked, this, &TPasswordForm::okButtonClick);
    NoButton = new QPushButton(QStringLiteral("取消 Esc"), this);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    NoButton->setAutoDefault(false);
    connect(NoButton, &QPushButton::clicked, this, &TPasswordForm::cancelActionExecute);
    cancelAction = addKeyAction(QStringLiteral("cancelAction"), QStringLiteral("取消 Esc"),
                                QKeySequence(Qt::Key_Escape), [this] { cancelActionExecute(); });

    auto* grid = new QGridLayout;
    grid->addWidget(oldLabel, 0, 0);
    grid->addWidget(oldPassword, 0, 1);
    grid->addWidget(newLabel, 1, 0);
    grid->addWidget(newPassword, 1, 1);
    grid->addWidget(verifyLabel, 2, 0);
    grid->addWidget(verifyPassword, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(NoButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    setTabOrder(oldPassword, newPassword);
    setTabOrder(newPassword, verifyPassword);
    setTabOrder(verifyPassword, okButton);
    setTabOrder(okButton, NoButton);
    resize(420, 220);
    setMinimumHeight(200);
}

void TPasswordForm::showEvent(QShowEvent* e)
{
    // The choice waits for the first show because currentPassword is set after construction.
    // m_shown keeps a later show from shrinking the form again.
    if (!m_shown) {
        m_shown = true;
        // Without a stored password there is no old one to ask for.
        const bool askOld = !currentPassword.isEmpty();
        oldLabel->setVisible(askOld);
        oldPassword->setVisible(askOld);
        if (!askOld) {
            // The minimum drops from 200 to 152 before the height goes from 220 to 172; with the
            // old minimum still in force the resize would stop at 200.
            setMinimumHeight(minimumHeight() - 48);
            resize(width(), height() - 48);
        }
        (askOld ? oldPassword : newPassword)->setFocus();
    }
    TSForm::showEvent(e);
}

void TPasswordForm::okButtonClick()
{
    // The new entries are compared first, so a mismatch is reported even when the old password is
    // wrong too.
    if (newPassword->text() != verifyPassword->text()) {
        showInfo(QStringLiteral("兩個新密碼不相同."), this);
        return;
    }
    // An empty currentPassword short-circuits the check, since the old box is hidden then. The
    // member is replaced before accept(), so whoever reacts to the closing already finds the new
    // value.
    if (currentPassword.isEmpty() || lumora::PasswordHash::verify(oldPassword->text(), currentPassword)) {
        currentPassword = newPassword->text();
        accept();
        return;
    }
    showInfo(QStringLiteral("舊密碼錯誤."), this);
}

void TPasswordForm::cancelActionExecute() { reject(); }
