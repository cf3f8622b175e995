#include "shell/TInputForm.h"

#include "shell/ALEdit.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TInputForm::TInputForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("InputForm"));
    setWindowTitle(QStringLiteral("輸入字串"));
    setFixedSize(640, 220);

    msg = new QLabel(QStringLiteral("請輸入"), this);
    msg->setObjectName(QStringLiteral("msg"));
    msg->setGeometry(20, 20, 600, 60);
    msg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    msg->setWordWrap(true);

    inputText = new TALEdit(this);
    inputText->setObjectName(QStringLiteral("inputText"));
    inputText->setGeometry(40, 92, 560, 32);
    inputText->setOnKeyDown([this](TALEdit*, int& key, Qt::KeyboardModifiers) {
        if (inputTextKeyDown(key)) key = 0;
    });

    YesAction = addKeyAction(QStringLiteral("YesAction"), QStringLiteral("確定 F4"), QKeySequence(Qt::Key_F4),
                             [this] { YesActionExecute(); });
    NoAction = addKeyAction(QStringLiteral("NoAction"), QStringLiteral("取消 Esc"), QKeySequence(Qt::Key_Escape),
                            [this] { NoActionExecute(); });

    YesButton = new QPushButton(QStringLiteral("確定 Enter"), this);
    YesButton->setObjectName(QStringLiteral("YesButton"));
    YesButton->setGeometry(150, 148, 160, 44);
    bindButton(YesButton, YesAction, /*keepOwnText=*/true);
    YesButton->installEventFilter(this);
    NoButton = new QPushButton(this);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    NoButton->setGeometry(330, 148, 160, 44);
    bindButton(NoButton, NoAction);

    setTabOrder(inputText, YesButton);
    setTabOrder(YesButton, NoButton);
    inputText->setFocus();
}

void TInputForm::setup(const QString& prompt, const QString& value, bool allow, bool passwordMode)
{
    msg->setText(prompt);
    inputText->setText(value);
    allowEmpty = allow;
    m_passwordMode = passwordMode;
}

void TInputForm::showEvent(QShowEvent* e)
{
    if (inputText->text() == QLatin1String("UpperCase")) {
        inputText->setCharCase(TALEdit::ecUpperCase);
        inputText->setText(QString());
    } else if (m_passwordMode && inputText->text() == QLatin1String("Password")) {
        inputText->setPasswordChar(QChar(u'*'));
        inputText->setText(QString());
    }
    TSForm::showEvent(e);
}

void TInputForm::YesActionExecute()
{
    if (!allowEmpty && inputText->text().trimmed().isEmpty()) return;
    done(Accepted);
}

void TInputForm::NoActionExecute() { done(Rejected); }

bool TInputForm::inputTextKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (!inputText->text().trimmed().isEmpty()) done(Accepted);
    return true;
}

bool TInputForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == YesButton && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (inputTextKeyDown(k->key())) return true;
    }
    return TSForm::eventFilter(watched, e);
}
