/*
 * Builds a fixed-size dialog of three captioned boxes and two buttons, and lets it close with OK
 * once the name isn't empty. The boxes are public, so the caller can set them before the dialog
 * runs and read them after it is accepted.
 */
#include "parties/TCategoryForm.h"

#include <QLabel>
#include <QPushButton>

#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"

TCategoryForm::TCategoryForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("CategoryForm"));
    setWindowTitle(QStringLiteral("類別設定"));
    setFixedSize(340, 200);
    setFont(screenFont(QStringLiteral("細明體"), 16));
    MessageText(categoryKeys::NoName, QStringLiteral("請先輸入名稱."));

    const char* labels[3] = {"類別名稱 ", "首字串 ", "自動編號 "};
    const char* names[3] = {"name", "initString", "count"};
    TALEdit* edits[3];
    // Caption and box of a row share one y: 16, 56 and 96 for i = 0, 1 and 2.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
        label->setGeometry(10, 16 + i * 40, 100, 28);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edits[i] = new TALEdit(this);
        edits[i]->setObjectName(QString::fromLatin1(names[i]));
        edits[i]->setGeometry(115, 16 + i * 40, 205, 28);
    }
    // These indexes follow the order of labels and names; all three must change together.
    name = edits[0];
    initString = edits[1];
    count = edits[2];
    initString->setCharCase(TALEdit::ecUpperCase);
    count->setText(QStringLiteral("1"));

    BitBtn1 = new QPushButton(QStringLiteral("儲存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(60, 145, 100, 36);
    BitBtn2 = new QPushButton(QStringLiteral("關閉"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(180, 145, 100, 36);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { uSaveClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    setTabOrder(name, initString);
    setTabOrder(initString, count);
    setTabOrder(count, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    name->setFocus();
}

void TCategoryForm::uSaveClick()
{
    // Returning without accept keeps the dialog open with what was typed; initString and count
    // aren't checked here.
    if (name->text().isEmpty()) {
        showInfo(MessageText(categoryKeys::NoName, QStringLiteral("請先輸入名稱.")), this);
        return;
    }
    accept();
}
