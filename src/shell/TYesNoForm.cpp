/*
 * Serves as either a one-button notice or a yes/no question, ending as accepted or rejected. The
 * constructor lays out the question with the focus on No; setupInfo or setupQuestion then adapts
 * it before it is shown. The focus matters because TSForm swallows an Enter that no control used,
 * so the focused button decides what Enter answers.
 */
#include "shell/TYesNoForm.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TYesNoForm::TYesNoForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("YesNoForm"));
    setWindowTitle(QStringLiteral("信息"));
    setFixedSize(889, 254);

    msg = new QLabel(this);
    msg->setObjectName(QStringLiteral("msg"));
    msg->setGeometry(24, 32, 841, 120);
    msg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    msg->setWordWrap(true);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(QStringLiteral("確定"));
    Memo1->hide();

    YesAction = addKeyAction(QStringLiteral("YesAction"), QStringLiteral("是 F4 (&Y)"), QKeySequence(Qt::Key_F4),
                             [this] { YesActionExecute(); });
    NoAction = addKeyAction(QStringLiteral("NoAction"), QStringLiteral("否 Esc (&N)"), QKeySequence(Qt::Key_Escape),
                            [this] { NoActionExecute(); });
    // Bare Y and N need actions of their own: the &Y and &N in the button captions answer only
    // together with Alt.
    Action1 =
        addKeyAction(QStringLiteral("Action1"), QString(), QKeySequence(Qt::Key_Y), [this] { YesActionExecute(); });
    Action2 =
        addKeyAction(QStringLiteral("Action2"), QString(), QKeySequence(Qt::Key_N), [this] { NoActionExecute(); });

    NoButton = new QPushButton(this);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    NoButton->setGeometry(470, 176, 180, 48);
    bindButton(NoButton, NoAction);
    YesButton = new QPushButton(this);
    YesButton->setObjectName(QStringLiteral("YesButton"));
    YesButton->setGeometry(240, 176, 180, 48);
    bindButton(YesButton, YesAction);
    // No first: it has the focus when the dialog opens, so Enter answers No.
    setTabOrder(NoButton, YesButton);
    NoButton->setFocus();
}

void TYesNoForm::setupInfo(const QString& text)
{
    msg->setText(text);
    NoButton->hide();
    // Only the memo's first line becomes the caption. It is set after bindButton, whose sync would
    // restore YesAction's text if that action changed.
    YesButton->setText(Memo1->toPlainText().section(QLatin1Char('\n'), 0, 0));
    YesButton->move(350, YesButton->y());
    YesButton->setFocus();
}

void TYesNoForm::setupQuestion(const QString& text, bool yesFirst)
{
    msg->setText(text);
    // The label moves from y 32 to 40 for up to 49 characters; at 50 it stays. Its height of 120
    // then ends at 160, still above the buttons at 176.
    if (text.size() < 50) msg->move(msg->x(), 40);
    // Without yesFirst the constructor's tab order and focus on No stand.
    if (yesFirst) {
        setTabOrder(YesButton, NoButton);
        YesButton->setFocus();
    }
}

void TYesNoForm::YesActionExecute() { done(Accepted); }

void TYesNoForm::NoActionExecute() { done(Rejected); }
