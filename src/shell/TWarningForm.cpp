/*
 * Shows a warning as centred text in a yellow box on a red window and ends as accepted or
 * rejected. Each button is bound to a key action, so a click and its key run the same handler.
 * setup has to come before the dialog is shown, because showEvent chooses the No button's caption
 * by whether setup left Yes hidden.
 */
#include "shell/TWarningForm.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

TWarningForm::TWarningForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("WarningForm"));
    setWindowTitle(QStringLiteral("警告信息"));
    setFixedSize(827, 472);
    QPalette red = palette();
    red.setColor(QPalette::Window, Qt::red);
    setPalette(red);
    setAutoFillBackground(true);

    msg = new QTextEdit(this);
    msg->setObjectName(QStringLiteral("msg"));
    msg->setReadOnly(true);
    msg->setGeometry(24, 24, 779, 340);
    QPalette yellow = msg->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    yellow.setColor(QPalette::Text, Qt::black);
    msg->setPalette(yellow);

    sLabel1 = new QLabel(QStringLiteral("關閉 Esc"), this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->hide();

    YesAction = addKeyAction(QStringLiteral("YesAction"), QStringLiteral("是, 確定 F4"), QKeySequence(Qt::Key_F4),
                             [this] { YesActionExecute(); });
    noAction = addKeyAction(QStringLiteral("noAction"), QStringLiteral("不是, 取消 Esc"), QKeySequence(Qt::Key_Escape),
                            [this] { noActionExecute(); });

    YesButton = new QPushButton(this);
    YesButton->setObjectName(QStringLiteral("YesButton"));
    YesButton->setGeometry(180, 392, 200, 52);
    bindButton(YesButton, YesAction);
    YesButton->hide();
    NoButton = new QPushButton(this);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    NoButton->setGeometry(447, 392, 200, 52);
    bindButton(NoButton, noAction);
    setTabOrder(YesButton, NoButton);
}

void TWarningForm::setup(const QString& text, bool withYes)
{
    msg->setPlainText(text);
    // setAlignment works on the selected paragraphs, so everything is selected first; otherwise
    // only the paragraph at the cursor would be centred. Clearing the selection afterwards keeps
    // the text from showing highlighted.
    msg->selectAll();
    msg->setAlignment(Qt::AlignHCenter);
    QTextCursor c = msg->textCursor();
    c.clearSelection();
    msg->setTextCursor(c);
    YesButton->setVisible(withYes);
    (withYes ? YesButton : NoButton)->setFocus();
}

void TWarningForm::showEvent(QShowEvent* e)
{
    QApplication::beep();
    // Overrides the caption bindButton copied from noAction; a later change to that action would
    // bring its own text back.
    if (YesButton->isHidden()) NoButton->setText(sLabel1->text());
    TSForm::showEvent(e);
}

void TWarningForm::YesActionExecute() { done(Accepted); }

void TWarningForm::noActionExecute() { done(Rejected); }
