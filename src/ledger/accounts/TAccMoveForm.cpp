#include "ledger/accounts/TAccMoveForm.h"

#include <QAction>
#include <QComboBox>
#include "shell/DateField.h"
#include <QLabel>
#include <QPushButton>

#include "shell/AccountBox.h"
#include "shell/ALEdit.h"
#include "shell/Fonts.h"

TAccMoveForm::TAccMoveForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("AccMoveForm"));
    setWindowTitle(QStringLiteral("帳戶移轉"));
    setFixedSize(600, 300);
    setFont(screenFont(QStringLiteral("細明體"), 16));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("TAccMoveForm { background: green; } QLabel { color: white; }"));

    Label3 = new QLabel(QStringLiteral("這功能會把一個帳戶的傳票移轉到另一個帳戶, 請選擇轉移的帳戶, 然後按 [轉移] 鈕:"),
                        this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->setGeometry(20, 10, 560, 44);

    auto label = [this](const char* text, int y, const char* name) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(20, y, 150, 28);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    label("由帳戶 ", 62, "Label1");
    fromAcc = new TALEdit(this);
    fromAcc->setObjectName(QStringLiteral("fromAcc"));
    fromAcc->setGeometry(175, 62, 380, 28);
    fromAcc->setReadOnly(true);
    showsAccount(fromAcc);
    fromAcc->setColor(QColor(Qt::lightGray));

    label("轉移到帳戶 ", 96, "Label2");
    toAcc = new QComboBox(this);
    toAcc->setObjectName(QStringLiteral("toAcc"));
    toAcc->setGeometry(175, 96, 380, 28);
    toAcc->setEditable(false);
    showsAccount(toAcc);

    label("傳票總數 ", 130, "Label4");
    amount = new TALEdit(this);
    amount->setObjectName(QStringLiteral("amount"));
    amount->setGeometry(175, 130, 120, 28);
    amount->setReadOnly(true);
    amount->setColor(QColor(Qt::lightGray));
    amount->setText(QStringLiteral("0"));

    yearEndPanel = new QWidget(this);
    yearEndPanel->setObjectName(QStringLiteral("yearEndPanel"));
    yearEndPanel->setGeometry(0, 162, 600, 76);
    auto* dateLabel = new QLabel(QStringLiteral("上次結算日期 "), yearEndPanel);
    dateLabel->setObjectName(QStringLiteral("Label5"));
    dateLabel->setGeometry(20, 2, 150, 28);
    dateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dateLabel->setEnabled(false);
    yearEndDate = new DateField(yearEndPanel);
    yearEndDate->setObjectName(QStringLiteral("yearEndDate"));
    yearEndDate->setGeometry(175, 2, 200, 28);
    yearEndDate->setReadOnly(true);
    yearEndDate->setEnabled(false);
    Label6 = new QLabel(QStringLiteral("註: 不只可以轉移結算前的傳票. 如果你想轉移結算前的傳票, 可以先取消上次結算."),
                        yearEndPanel);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setWordWrap(true);
    Label6->setFont(screenFont(QStringLiteral("細明體"), 13));
    Label6->setGeometry(20, 34, 560, 40);

    YesAction = addKeyAction(QStringLiteral("YesAction"), QStringLiteral("轉移 F10"), QKeySequence(Qt::Key_F10),
                             [this] { YesActionExecute(); });
    NoAction = addKeyAction(QStringLiteral("NoAction"), QStringLiteral("取消 Esc"), QKeySequence(Qt::Key_Escape),
                            [this] { NoActionExecute(); });
    YesButton = new QPushButton(this);
    YesButton->setObjectName(QStringLiteral("YesButton"));
    YesButton->setGeometry(160, 246, 130, 42);
    bindButton(YesButton, YesAction);
    NoButton = new QPushButton(this);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    NoButton->setGeometry(310, 246, 130, 42);
    bindButton(NoButton, NoAction);
}

void TAccMoveForm::YesActionExecute() { acceptStoring(store); }
void TAccMoveForm::NoActionExecute() { done(Rejected); }
