/*
 * Connects the settings controls with the stored settings row. LoadSettings copies the row into
 * the controls, and FormClose gathers the controls into one LedgerSettingsValues, lets
 * LedgerSettings::store check it and commits on success. Between those two calls the widgets alone
 * hold what the user typed. The opening-balance steps also work from the widgets: they prepare a
 * voucher form from the number and date on show, then put the next free number back into the
 * control, from where FormClose stores it later.
 */
#include "ledger/vouchers/LedgerSettingsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include "shell/DateField.h"
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "ledger/accounts/AccountTabs.h"
#include "ledger/accounts/ChartRules.h"
#include "ledger/vouchers/LedgerSettings.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/Failures.h"

using namespace lumora;

LedgerSettingsPanel::LedgerSettingsPanel(TAccCatForm* form, QWidget* parent) : TAccCatSettings(form, parent)
{
    setObjectName(QStringLiteral("ledgerSettings"));
    auto* layout = new QGridLayout(this);
    auto addLabel = [this, layout](const QString& text, int row, int col) {
        auto* l = new QLabel(text, this);
        layout->addWidget(l, row, col, Qt::AlignRight);
        return l;
    };
    auto edit = [this](const char* name, const QString& text) {
        auto* e = new TALEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setText(text);
        return e;
    };

    addLabel(QStringLiteral("會計開始日期 "), 0, 0);
    beginDate = new DateField(this);
    beginDate->setObjectName(QStringLiteral("beginDate"));
    // The field's own text is passed as the default, so it stays in force when there is no chart
    // screen to supply another.
    beginDate->setInvalidMessage(message(chartKeys::DateError, beginDate->invalidMessage()));
    layout->addWidget(beginDate, 0, 1);

    addLabel(QStringLiteral("傳票編號開始 "), 0, 2);
    generalLedger = edit("generalLedger", QString());
    layout->addWidget(generalLedger, 0, 3);

    addLabel(QStringLiteral("金額小數位 "), 0, 4);
    dec_len = new QComboBox(this);
    dec_len->setObjectName(QStringLiteral("dec_len"));
    dec_len->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    layout->addWidget(dec_len, 0, 5);

    addLabel(QStringLiteral("列表排序方式 "), 1, 0);
    orderMethod = new QComboBox(this);
    orderMethod->setObjectName(QStringLiteral("orderMethod"));
    orderMethod->addItems({QStringLiteral("順序"), QStringLiteral("倒序")});
    layout->addWidget(orderMethod, 1, 1);

    addLabel(QStringLiteral("列出數量 "), 1, 2);
    listCount = edit("listCount", QStringLiteral("1000"));
    layout->addWidget(listCount, 1, 3);

    addLabel(QStringLiteral("建立傳票日期限制 (0為不適用) "), 1, 4);
    day = edit("day", QStringLiteral("0"));
    layout->addWidget(day, 1, 5);
    layout->addWidget(new QLabel(QStringLiteral(" 天前"), this), 1, 6);

    showTime = new QCheckBox(QStringLiteral("顯示傳票時間"), this);
    showTime->setObjectName(QStringLiteral("showTime"));
    layout->addWidget(showTime, 2, 1);
    // This box, like pageHeight below, is never placed in the layout. It exists to hold the loaded
    // value, so that FormClose can hand the same value back to store.
    signature = new QCheckBox(QStringLiteral("傳票簽署"), this);
    signature->setObjectName(QStringLiteral("signature"));
    signature->hide();
    m_pageHeightLabel = addLabel(QStringLiteral("傳票紙張高度 "), 2, 2);
    m_pageHeightLabel->hide();
    pageHeight = edit("pageHeight", QStringLiteral("297"));
    pageHeight->hide();

    initButton = new QPushButton(QStringLiteral("開始值設定"), this);
    initButton->setObjectName(QStringLiteral("initButton"));
    initButton->setAutoDefault(false);
    layout->addWidget(initButton, 2, 5);
    connect(initButton, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->guard([this] { initButtonClick(); });
        else
            initButtonClick();
    });
    // With a voucher present the opening balances can no longer be entered this way. The button is
    // only ever hidden, here and in finishOpeningBalances; nothing in this class shows it again.
    dbCursor<GeneralLedger> vouchers;
    if (vouchers.select() > 0) initButton->hide();
}

QString LedgerSettingsPanel::message(const QString& key, const QString& defaultText) const
{
    return m_form ? m_form->MessageText(key, defaultText) : defaultText;
}

void LedgerSettingsPanel::LoadSettings()
{
    const auto v = LedgerSettings::load();
    // Without a row the constructor's values remain, such as 1000 for listCount and an empty
    // generalLedger.
    if (!v) return;
    beginDate->setDate(v->beginDate);
    generalLedger->setText(v->generalLedger);
    signature->setChecked(v->signature);
    showTime->setChecked(v->showTime);
    pageHeight->setText(v->pageHeight);
    day->setText(v->day);
    // The item index is the stored value itself: decLen 2 selects the third item, "2". FormClose
    // relies on the same match when it reads currentIndex, so items must not be reordered. This
    // also holds for orderMethod.
    dec_len->setCurrentIndex(v->decLen);
    orderMethod->setCurrentIndex(v->orderMethod);
    listCount->setText(v->listCount);
}

bool LedgerSettingsPanel::FormClose()
{
    // An unacceptable date stops the closing before anything is collected or stored.
    if (!beginDate->checkDate()) return false;
    LedgerSettingsValues v;
    v.beginDate = beginDate->date();
    v.generalLedger = generalLedger->text();
    v.decLen = dec_len->currentIndex();
    v.orderMethod = orderMethod->currentIndex();
    v.listCount = listCount->text();
    v.day = day->text();
    v.showTime = showTime->isChecked();
    v.signature = signature->isChecked();
    v.pageHeight = pageHeight->text();
    const auto r = LedgerSettings::store(v, [this](const QString& k, const QString& d) { return message(k, d); });
    switch (r.outcome) {
    // store leaves its change uncommitted, so this is the one outcome that needs a commit.
    case LedgerSettings::Outcome::Stored: db.commit(); return true;
    case LedgerSettings::Outcome::NoRow: return true;
    // A refusal still closes the screen and drops the edits, whereas a malformed number keeps it
    // open so that the user can correct it.
    case LedgerSettings::Outcome::Refused: showInfo(r.message, window()); return true;
    case LedgerSettings::Outcome::NotANumber: showInfo(r.message, window()); return false;
    }
    return true;
}

// The form's account tabs must be filled beforehand, because the voucher lines are read from their
// grids.
void LedgerSettingsPanel::prepareOpeningBalances(TGeneralLedgerForm& form)
{
    form.id->setText(generalLedger->text());
    form.transDate->setDate(beginDate->date());
    form.remark->setText(QStringLiteral("開始值設定"));
    std::array<std::vector<std::pair<QString, QString>>, 3> tabs;
    for (int t = 0; t < 3; ++t) {
        const TStringGrid* g = form.accPageControl->AccountGrid(t);
        // Row 0 holds the captions, so a grid of 3 rows yields 2 accounts and one with only
        // captions yields none.
        for (int r = 1; r < g->rowCount(); ++r) tabs[size_t(t)].push_back({g->cell(0, r), g->cell(1, r)});
    }
    form.setGridRows(
        LedgerSettings::openingBalanceRows(tabs, [this](const QString& k, const QString& d) { return message(k, d); }));
    form.CalculateTotals();
}

void LedgerSettingsPanel::finishOpeningBalances()
{
    // If the user left without storing a voucher there is no next number, and the button stays for
    // another try. If the highest voucher is 1, the control now shows 2.
    if (const auto next = LedgerSettings::nextNumberAfterVouchers()) {
        initButton->hide();
        generalLedger->setText(QString::number(*next));
    }
    db.commit();
}

void LedgerSettingsPanel::initButtonClick()
{
    {
        // The block destroys the form before finishOpeningBalances runs. The result of exec is not
        // needed, since the stored vouchers themselves tell whether one was made.
        TGeneralLedgerForm form(window());
        form.FillAccountTabs();
        prepareOpeningBalances(form);
        form.exec();
    }
    finishOpeningBalances();
}
