#include "ledger/accounts/TAccSelectForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ledger/accounts/AccountTabs.h"
#include "ledger/accounts/ChartRules.h"
#include "platform/StringGrid.h"
#include "shell/Fonts.h"

TAccSelectForm::TAccSelectForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("AccSelectForm"));
    setWindowTitle(QStringLiteral("帳戶選擇表格"));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(900, 600);

    const QString idCaption = MessageText(accountSelectKeys::ColCode, QStringLiteral("帳戶編號"));
    const QString nameCaption = MessageText(accountSelectKeys::ColName, QStringLiteral("帳戶名稱"));

    auto* layout = new QVBoxLayout(this);
    accPageControl = new AccountTabs(this);
    accPageControl->setTabSize(30, 100);
    accPageControl->setColumns({idCaption, nameCaption}, {100, 300});
    layout->addWidget(accPageControl, 1);
    TStringGrid** grids[8] = {&asset, &liability, &stock, &income, &cost, &expense, &otherIncome, &otherExpense};
    for (int i = 0; i < 8; ++i) *grids[i] = accPageControl->AccountGrid(i);
    connect(accPageControl, &AccountTabs::accountDoubleClicked, this,
            [this](TStringGrid* grid, int) { assetDblClick(grid); });

    bottomPanel = new QWidget(this);
    bottomPanel->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QHBoxLayout(bottomPanel);
    saveAction = addKeyAction(QStringLiteral("saveAction"), QStringLiteral("選擇 F9"), QKeySequence(Qt::Key_F9),
                              [this] { saveActionExecute(); });
    closeAction = addKeyAction(QStringLiteral("closeAction"), QStringLiteral("取消 Esc"), QKeySequence(Qt::Key_Escape),
                               [this] { closeActionExecute(); });
    // F1 belongs to the picker but opens nothing.
    helpAction = addKeyAction(QStringLiteral("helpAction"), QStringLiteral("說明 F1"), QKeySequence(Qt::Key_F1));
    YesButton = new QPushButton(bottomPanel);
    YesButton->setObjectName(QStringLiteral("YesButton"));
    bindButton(YesButton, saveAction);
    NoButton = new QPushButton(bottomPanel);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    bindButton(NoButton, closeAction);
    buttons->addStretch();
    buttons->addWidget(YesButton);
    buttons->addWidget(NoButton);
    buttons->addStretch();
    layout->addWidget(bottomPanel);

    accPageControl->setCurrentIndex(0);
    FillAccountTabs();
}

void TAccSelectForm::FillAccountTabs() { accPageControl->refill(0); }

TStringGrid* TAccSelectForm::ActiveAccountGrid() const { return accPageControl->ActiveAccountGrid(); }

void TAccSelectForm::saveActionExecute()
{
    TStringGrid* grid = ActiveAccountGrid();
    if (grid) choose(grid, grid->row());
}

void TAccSelectForm::closeActionExecute() { done(Rejected); }

void TAccSelectForm::assetDblClick(TStringGrid* grid)
{
    if (grid) choose(grid, grid->row());
}

bool TAccSelectForm::choose(TStringGrid* grid, int row)
{
    // The caption row (or a row without a code) chooses nothing and the picker stays open.
    const int code = AccountTabs::rowCode(grid, row);
    if (code == 0) return false;
    // Only an account without children can be chosen.
    AccCat account;
    dbReference<AccCat> ref;
    if (!lumora::ChartRules::find(code, &account, &ref) || !account.childs.empty()) return false;
    selectedAcc = ref;
    selectedText = lumora::ChartRules::nodeText(account.accCode, account.chinese);
    done(Accepted);
    return true;
}
