#include "ledger/accounts/TAccForm.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "ledger/accounts/ChartText.h"
#include "shell/AccountBox.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"

namespace {
// A strict whole number: optional sign and digits only, within the int range.
bool parseCode(const QString& text, int* out)
{
    if (text.isEmpty()) return false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && text.size() > 1;
        if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9'))) return false;
    }
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok && out) *out = v;
    return ok;
}
} // namespace

TAccForm::TAccForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("AccForm"));
    setWindowTitle(QStringLiteral("帳戶設定"));
    setFixedSize(556, 258);
    setFont(screenFont(QStringLiteral("細明體"), 19));

    MessageText(accountKeys::CodeLength, QStringLiteral("帳戶編號的長度必須是四."));
    MessageText(accountKeys::CodeNotNumber, QStringLiteral("帳戶編號必須是數值."));
    MessageText(accountKeys::CodeFirstDigit, QStringLiteral("帳戶編號第一個數字必須是 '"));
    MessageText(accountKeys::NoName, QStringLiteral("請輸入帳戶名稱."));

    const char* labels[5] = {"帳戶總類 ", "母帳戶 ", "帳戶編號 ", "帳戶代碼 ", "帳戶名稱 "};
    const char* names[5] = {"accCat", "parentAcc", "accCode", "searchKey", "accName"};
    TALEdit* edits[5];
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setGeometry(20, 16 + i * 36, 130, 30);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edits[i] = new TALEdit(this);
        edits[i]->setObjectName(QString::fromLatin1(names[i]));
        edits[i]->setGeometry(155, 16 + i * 36, i == 4 ? 380 : 300, 30);
    }
    accCat = edits[0];
    parentAcc = edits[1];
    accCode = edits[2];
    searchKey = edits[3];
    accName = edits[4];
    showsAccount(parentAcc);
    for (TALEdit* grey : {accCat, parentAcc}) {
        grey->setReadOnly(true);
        grey->setColor(QColor(Qt::lightGray));
        grey->setTabStop(false);
    }
    searchKey->setCharCase(TALEdit::ecUpperCase);
    // The limits a chart file's accounts are held to as well.
    accName->setMaxLength(lumora::AccountLimits::nameLength);
    searchKey->setMaxLength(lumora::AccountLimits::searchKeyLength);
    for (TALEdit* edit : {accCode, searchKey, accName})
        edit->setOnKeyPress([this](TALEdit* sender, QChar& key) { accCodeKeyPress(sender, key); });

    YesAction = addKeyAction(QStringLiteral("YesAction"), QStringLiteral("儲存 F10"), QKeySequence(Qt::Key_F10),
                             [this] { YesActionExecute(); });
    NoAction = addKeyAction(QStringLiteral("NoAction"), QStringLiteral("取消 Esc"), QKeySequence(Qt::Key_Escape),
                            [this] { NoActionExecute(); });
    YesButton = new QPushButton(this);
    YesButton->setObjectName(QStringLiteral("YesButton"));
    YesButton->setGeometry(150, 200, 140, 42);
    bindButton(YesButton, YesAction);
    NoButton = new QPushButton(this);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    NoButton->setGeometry(310, 200, 140, 42);
    bindButton(NoButton, NoAction);

    setTabOrder(accCode, searchKey);
    setTabOrder(searchKey, accName);
    setTabOrder(accName, YesButton);
    setTabOrder(YesButton, NoButton);
    accCode->setFocus();
}

void TAccForm::accCodeKeyPress(TALEdit* sender, QChar& key)
{
    if (key != QChar(13)) return;
    key = QChar();
    focusNextChild();
    (void)sender;
}

int TAccForm::code() const
{
    int v = 0;
    return parseCode(accCode->text(), &v) ? v : 0;
}

void TAccForm::YesActionExecute()
{
    const QString codeText = accCode->text();
    if (!parseCode(codeText, nullptr)) {
        showInfo(MessageText(accountKeys::CodeNotNumber, QStringLiteral("帳戶編號必須是數值.")), this);
        accCode->setFocus();
        return;
    }
    const QString parentText = parentAcc->text();
    const QChar parentFirst = parentText.isEmpty() ? QChar() : parentText.at(0);
    if (codeText.at(0) != parentFirst) {
        showInfo(MessageText(accountKeys::CodeFirstDigit, QStringLiteral("帳戶編號第一個數字必須是 '")) + parentFirst +
                     QStringLiteral("' 字."),
                 this);
        accCode->setFocus();
        return;
    }
    if (accName->text().trimmed().isEmpty()) {
        showInfo(MessageText(accountKeys::NoName, QStringLiteral("請輸入帳戶名稱.")), this);
        accName->setFocus();
        return;
    }
    acceptStoring(store);
}

void TAccForm::NoActionExecute() { done(Rejected); }
