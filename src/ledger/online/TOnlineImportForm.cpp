/*
 * Asks for the settings of a sales import, starting from the stored row and writing them back on
 * closing. The constructor loads the row, refreshes the IP address from the stored domain and then
 * fills the account lists. F4 and Esc run through accept and reject into done, which checks the
 * port, stores the fields through FormClose and only then lets the dialog close. The result passed
 * to done is what tells the two apart.
 */
#include "ledger/online/TOnlineImportForm.h"

#include "ledger/online/OnlineImport.h"
#include "ledger/online/SalesImportRun.h"
#include "shell/AccountBox.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each item carries its account's oid as data, which selectedAccount reads back. A remembered
// account that is not in the list falls back to the first item; an empty list gets no selection.
void fillAccounts(QComboBox* list, int type, const dbReference<AccCat>& remembered)
{
    int chosen = 0;
    for (const lumora::OnlineImportAccount& a : lumora::onlineImportAccounts(type)) {
        // Taken before addItem, so the count is the index this item is about to get: with two
        // items in the list the third gets 2.
        if (a.account == remembered) chosen = list->count();
        list->addItem(a.text, QVariant::fromValue(qulonglong(a.account.getOid())));
    }
    list->setCurrentIndex(list->count() > 0 ? chosen : -1);
}
} // namespace

TOnlineImportForm::TOnlineImportForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("OnlineImportForm"));
    setWindowTitle(QStringLiteral("線上匯入設定"));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    setPreferredSize(QSize(520, 380));
    MessageText(onlineImportKeys::Port, QStringLiteral("Port 值必須是 1 至 65535 的整數."));

    auto* layout = new QVBoxLayout(this);
    note = new QLabel(QStringLiteral("本功能配合遠端銷售系統使用, 把銷售系統的銷售紀錄匯入為會計傳票."), this);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    layout->addWidget(note);

    auto* fields = new QFormLayout;
    const auto edit = [&](TALEdit*& e, const char* name, const char* label) {
        e = new TALEdit(this);
        e->setObjectName(QString::fromUtf8(name));
        fields->addRow(QString::fromUtf8(label), e);
    };
    edit(domain, "domain", "區域名稱 (Domain Name) ");
    edit(ip, "ip", "IP 網址 ");
    edit(port, "port", "Port 值 ");
    edit(id, "id", "登入編號 ");
    edit(password, "password", "登入密碼 ");
    for (TALEdit* e : {port, id, password}) e->setCharCase(TALEdit::ecUpperCase);
    password->setPasswordChar(u'*');
    ip->setText(QStringLiteral("127.0.0.1"));
    port->setText(QStringLiteral("8000"));
    const auto list = [&](QComboBox*& c, const char* name, const char* label) {
        c = new QComboBox(this);
        c->setObjectName(QString::fromUtf8(name));
        showsAccount(c);
        fields->addRow(QString::fromUtf8(label), c);
    };
    list(asset, "asset", "資產帳戶 ");
    list(income, "income", "收入帳戶 ");
    layout->addLayout(fields);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](QPushButton*& b, const char* name) {
        b = new QPushButton(this);
        b->setObjectName(QString::fromUtf8(name));
        buttons->addWidget(b);
    };
    button(YesButton, "YesButton");
    button(helpButton, "helpButton");
    buttons->addStretch(1);
    button(NoButton, "NoButton");
    layout->addLayout(buttons);

    YesAction = addKeyAction(QStringLiteral("YesAction"), QStringLiteral("開始匯入 F4"), Qt::Key_F4,
                             [this] { YesActionExecute(); });
    NoAction = addKeyAction(QStringLiteral("NoAction"), QStringLiteral("關閉 Esc"), Qt::Key_Escape,
                            [this] { NoActionExecute(); });
    helpAction = addKeyAction(QStringLiteral("helpAction"), QStringLiteral("說明 F1"), Qt::Key_F1,
                              [this] { helpActionExecute(); });
    bindButton(YesButton, YesAction);
    bindButton(NoButton, NoAction);
    bindButton(helpButton, helpAction);
    // Character 13 is Enter. The key is nulled before the look-up, which may move the focus to the
    // IP field.
    domain->setOnKeyPress([this](TALEdit*, QChar& key) {
        if (key != QChar(13)) return;
        key = QChar();
        lookUpDomain();
    });

    dbReference<AccCat> rememberedAsset;
    dbReference<AccCat> rememberedIncome;
    if (const std::optional<OnlineImport> stored = lumora::readOnlineImport()) {
        domain->setText(stored->domain);
        ip->setText(stored->ip);
        port->setText(QString::number(stored->port));
        id->setText(stored->id);
        password->setText(stored->password);
        rememberedAsset = stored->accCatAsset;
        rememberedIncome = stored->accCatIncome;
        // The dialog is not shown yet, so this look-up can replace the stored IP address without
        // moving the focus. A domain of blanks is left out and the stored address stands.
        if (!stored->domain.trimmed().isEmpty()) lookUpDomain();
    }
    fillAccounts(asset, 1, rememberedAsset);
    fillAccounts(income, 4, rememberedIncome);
}

void TOnlineImportForm::lookUpDomain()
{
    const QString name = domain->text().trimmed();
    if (!name.isEmpty()) {
        // fromName blocks until the resolver answers, so the window does not react meanwhile.
        const QHostInfo info = QHostInfo::fromName(name);
        const QList<QHostAddress> addresses =
            info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>();
        const auto v4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
            return a.protocol() == QAbstractSocket::IPv4Protocol;
        });
        // Leaves before the focus step too, so after a failed look-up the cursor stays in the
        // domain field.
        if (v4 == addresses.end()) return;
        ip->setText(v4->toString());
    }
    if (isVisible()) {
        ip->setFocus();
        if (!name.isEmpty()) ip->selectAll();
    }
}

dbReference<AccCat> TOnlineImportForm::selectedAccount(const QComboBox* list)
{
    if (list->currentIndex() < 0) return {};
    return dbReference<AccCat>(oid_t(list->currentData().toULongLong()));
}

void TOnlineImportForm::YesActionExecute() { accept(); }

void TOnlineImportForm::NoActionExecute() { reject(); }

void TOnlineImportForm::helpActionExecute() { openHelp(QStringLiteral("demo")); }

void TOnlineImportForm::FormClose()
{
    OnlineImport row;
    row.domain = domain->text();
    row.ip = ip->text();
    // Dereferenced without a test: done must have passed the port through validSalesPort before
    // this runs.
    row.port = *tryTextToInt(port->text());
    row.id = id->text();
    row.password = password->text();
    row.accCatAsset = selectedAccount(asset);
    row.accCatIncome = selectedAccount(income);
    lumora::storeOnlineImport(row);
}

void TOnlineImportForm::done(int r)
{
    // A second done after a successful close goes straight to the base class, so the row is not
    // stored again.
    if (m_closed) return TSForm::done(r);
    // reject comes through here as well, so Esc with port 0 or 70000 also keeps the dialog open.
    if (!lumora::validSalesPort(port->text())) {
        showInfo(MessageText(onlineImportKeys::Port, QStringLiteral("Port 值必須是 1 至 65535 的整數.")), this);
        port->setFocus();
        return;
    }
    // When guard returns false, m_closed stays false and the next attempt to close checks and
    // stores again.
    if (!guard([this] { FormClose(); })) return;
    m_closed = true;
    TSForm::done(r);
}
