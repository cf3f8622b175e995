/*
 * Builds and runs the editing window for one customer or one supplier; a traits record chosen by
 * kind supplies the wording and the differences between the two. The constructor lays out the
 * controls and fills the category and account lists. That has to come first, because SetParty
 * selects entries in those lists by record number. SetParty puts a record on the screen and notes
 * its number in m_edited, and GetParty checks the screen and copies it back into a record.
 * Categories are kept apart from that cycle: their buttons write straight to the store through
 * PartyCategories and raise categoriesChanged, whatever becomes of the party being edited.
 */
#include "parties/TPartyForm.h"

#include "output/TemplateScreens.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include "output/TPrintPreviewUForm.h"
#include "parties/PartyCategories.h"
#include "parties/TCategoryForm.h"
#include "shell/AccountBox.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "shell/Dialogs.h"
#include "shell/Failures.h"
#include "shell/Fonts.h"
#include "shell/Services.h"
#include "store/Store.h"

#ifndef LUMORA_EDITION
// A build that sets no edition gets 2, the lowest value at which the constructor turns the
// envelope printing on.
#define LUMORA_EDITION 2
#endif

// The two records are function-local statics, built on the first call and alive until the program
// ends, so a form may keep the returned reference. The values are positional: a field added to the
// struct needs its value at the same place in both lists, and neighbouring strings or flags put in
// the wrong order would still compile. Any kind other than Customer gets the supplier record.
const PartyEditorTraits& PartyEditorTraits::of(PartyKind kind)
{
    static const PartyEditorTraits customer{PartyKind::Customer,
                                            "客戶表格",
                                            "客戶名稱:",
                                            "應收帳戶:",
                                            "應收",
                                            "客戶編號錯誤",
                                            "請選擇應收帳戶.",
                                            "還有客戶使用這類別, 不能刪除.",
                                            "customer",
                                            "列印 F7",
                                            true,
                                            false,
                                            false};
    static const PartyEditorTraits supplier{PartyKind::Supplier,
                                            "供應商表格",
                                            "供應商名稱:",
                                            "應付帳戶:",
                                            "應付",
                                            "供應商錯誤",
                                            "請選擇應付帳戶.",
                                            "還有供應商使用這類別, 不能刪除.",
                                            "supplier",
                                            "列印  F7",
                                            false,
                                            true,
                                            true};
    return kind == PartyKind::Customer ? customer : supplier;
}

// Gives the subclass that belongs to the kind. As in PartyEditorTraits::of, everything that is not
// Customer counts as a supplier, and the two tests must stay in step.
TPartyForm* newPartyForm(PartyKind kind, QWidget* owner)
{
    if (kind == PartyKind::Customer) return new TCustomerForm(owner);
    return new TSupplierForm(owner);
}

namespace {
// The text is right-aligned, so captions of different length end at the same edge. At x 10 the
// default width of 95 ends at 105, 5 px before the fields at 110; the name label gets x 0 and
// width 105 to gain room and still end at 105.
QLabel* label(QWidget* parent, const char* text, int x, int y, int w = 95)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setGeometry(x, y, w, 28);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Returns the widget in its own type, so that creating, naming, placing and assigning it to its
// member fit in one expression. The name is read as Latin-1 and should stay plain ASCII.
template <class W> W* place(W* w, const char* name, int x, int y, int width, int height = 28)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// The editor's own trimming of a name: characters below 33 at both ends.
QString trimControls(const QString& s)
{
    // b and e close in on the part to keep, e being one past its end. For a tab, "AB" and a space,
    // b stops at 1 and e at 3, and mid(1, 2) gives "AB". When every character is below 33, b runs
    // up to e and the result is empty, which is what GetParty tests for.
    int b = 0, e = int(s.size());
    while (b < e && s.at(b).unicode() < 33) ++b;
    while (e > b && s.at(e - 1).unicode() < 33) --e;
    return s.mid(b, e - b);
}
} // namespace

TPartyForm::TPartyForm(PartyKind kind, QWidget* owner) : TSForm(owner), m_traits(PartyEditorTraits::of(kind))
{
    setObjectName(kind == PartyKind::Customer ? QStringLiteral("CustomerForm") : QStringLiteral("SupplierForm"));
    setWindowTitle(QString::fromUtf8(m_traits.caption));
    setFixedSize(800, 600);
    setFont(screenFont(QStringLiteral("細明體"), 16));

    msg(partyEditorKeys::CategoryError, "類別錯誤");
    msg(partyEditorKeys::NameError, "名稱錯誤");
    msg(partyEditorKeys::IdError, m_traits.idMessage);
    msg(partyEditorKeys::AccountError, m_traits.accountMessage);
    msg(partyEditorKeys::CategoryExists, "這類別已存在.");
    msg(partyEditorKeys::ChooseCategoryToDelete, "請先選擇要刪除的類別.");
    msg(partyEditorKeys::DeleteCategoryQuestion, "刪除這個類別?");
    msg(partyEditorKeys::CategoryInUse, m_traits.inUseMessage);
    msg(partyEditorKeys::ChooseCategoryToChange, "請先選擇要更改的類別.");
    msg(partyEditorKeys::MailTo, "mailto:");

    label(this, "類別:", 10, 20);
    category = place(new QComboBox(this), "category", 110, 20, 200);
    addCat = place(new QPushButton(QStringLiteral("加入類別"), this), "addCat", 320, 18, 100, 32);
    editCat = place(new QPushButton(QStringLiteral("更改類別"), this), "editCat", 425, 18, 100, 32);
    deleteCat = place(new QPushButton(QStringLiteral("刪除類別"), this), "deleteCat", 530, 18, 100, 32);
    label(this, "編號:", 10, 60);
    id = place(new TALEdit(this), "id", 110, 60, 200);
    id->setCharCase(TALEdit::ecUpperCase);
    removed = place(new QCheckBox(QStringLiteral("已被刪除"), this), "removed", 420, 60, 150);
    label(this, m_traits.nameLabel, 0, 100, 105);
    name = place(new TALEdit(this), "name", 110, 100, 500);
    label(this, "地址:", 10, 140);
    address1 = place(new TALEdit(this), "address1", 110, 140, 600);
    address2 = place(new TALEdit(this), "address2", 110, 175, 600);
    address3 = place(new TALEdit(this), "address3", 110, 210, 600);
    label(this, "電話:", 10, 250);
    telephone = place(new TALEdit(this), "telephone", 110, 250, 200);
    label(this, "傳真:", 320, 250, 70);
    fax = place(new TALEdit(this), "fax", 400, 250, 200);
    label(this, "聯絡人:", 10, 290);
    person = place(new TALEdit(this), "person", 110, 290, 200);
    label(this, "電郵:", 10, 330);
    email = place(new TALEdit(this), "email", 110, 330, 400);
    mailButton = place(new QToolButton(this), "mailButton", 515, 330, 44);
    mailButton->setText(QStringLiteral("@"));
    label(this, "網址:", 10, 370);
    website = place(new TALEdit(this), "website", 110, 370, 400);
    website->setText(QStringLiteral("http://"));
    websiteButton = place(new QToolButton(this), "websiteButton", 515, 370, 44);
    websiteButton->setText(QStringLiteral("…"));
    if (kind == PartyKind::Customer) websiteButton->setToolTip(QStringLiteral("到此客戶的網址"));
    label(this, m_traits.accountLabel, 10, 410);
    account = place(new QComboBox(this), "account", 110, 410, 300);
    showsAccount(account);
    // Both stay null for a kind without credit, so every use outside this block has to test the
    // pointer first, as SetParty, GetParty and the tab order do.
    creditAmount = nullptr;
    amount = nullptr;
    if (m_traits.hasCredit) {
        label(this, "信貸額:", 420, 410, 85);
        creditAmount = place(new TALEdit(this), "creditAmount", 510, 410, 180);
        creditAmount->setText(QStringLiteral("0"));
        label(this, "應收總額:", 420, 450, 85);
        amount = place(new TALEdit(this), "amount", 510, 450, 180);
        amount->setText(QStringLiteral("0"));
        // The total is for display: SetParty fills it, GetParty never reads it back, and it is
        // left out of the tab order.
        amount->setReadOnly(true);
        amount->setColor(QColor(Qt::lightGray));
        amount->setTabStop(false);
    }
    label(this, "備註欄:", 10, 450);
    remark = place(new QPlainTextEdit(this), "remark", 110, 450, 300, 70);
    // Without this, Tab would be typed into the remark as a character and the keyboard could not
    // move on to the next control.
    remark->setTabChangesFocus(true);

    bottomPanel = place(new QWidget(this), "bottomPanel", 0, 540, 800, 60);
    uSave = place(new QPushButton(bottomPanel), "uSave", 110, 8, 130, 40);
    uCancel = place(new QPushButton(bottomPanel), "uCancel", 250, 8, 130, 40);
    envelopeButton = place(new QPushButton(bottomPanel), "envelopeButton", 390, 8, 130, 40);
    helpButton = place(new QPushButton(bottomPanel), "helpButton", 530, 8, 130, 40);
    // A click on help leaves the focus in the field being typed in.
    helpButton->setFocusPolicy(Qt::NoFocus);

    saveAction =
        addKeyAction(QStringLiteral("saveAction"), QStringLiteral("儲存 F4"), Qt::Key_F4, [this] { accept(); });
    saveAction->setToolTip(QStringLiteral("儲存資料"));
    cancelAction =
        addKeyAction(QStringLiteral("cancelAction"), QStringLiteral("取消 Esc"), Qt::Key_Escape, [this] { reject(); });
    helpAction = addKeyAction(QStringLiteral("helpAction"), QStringLiteral("說明 F1"), Qt::Key_F1,
                              [this] { helpActionExecute(); });
    envelopeAction = addKeyAction(QStringLiteral("envelopeAction"), QString::fromUtf8(m_traits.envelopeCaption),
                                  Qt::Key_F7, [this] { envelopeActionExecute(); });
    frAction = addKeyAction(QStringLiteral("frAction"), QStringLiteral("frAction"),
                            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), [this] { frActionExecute(); });
    bindButton(uSave, saveAction);
    bindButton(uCancel, cancelAction);
    bindButton(helpButton, helpAction);
    bindButton(envelopeButton, envelopeAction);
    // Settled when the program is compiled. Disabling the action stops F7 as well, which hiding
    // the button alone would not do.
    const bool envelopes = LUMORA_EDITION >= 2;
    envelopeAction->setEnabled(envelopes);
    envelopeButton->setVisible(envelopes);

    // activated fires when the user picks an entry, not when code sets the index. Refilling the
    // list or loading a party therefore does not run categoryChange and replace the id; handlers
    // that want that effect call it themselves.
    connect(category, &QComboBox::activated, this, [this](int) { guard([this] { categoryChange(); }); });
    connect(addCat, &QPushButton::clicked, this, [this] { guard([this] { addCatClick(); }); });
    connect(editCat, &QPushButton::clicked, this, [this] { guard([this] { editCatClick(); }); });
    connect(deleteCat, &QPushButton::clicked, this, [this] { guard([this] { deleteCatClick(); }); });
    connect(mailButton, &QToolButton::clicked, this, [this] { mailButtonClick(); });
    connect(websiteButton, &QToolButton::clicked, this, [this] { websiteButtonClick(); });

    // Tab order: the typing order, then the buttons; the supplier's bottom panel comes last.
    QList<QWidget*> order{category, name, address1, address2, address3, telephone, fax, person, email, website, remark};
    const QList<QWidget*> panel{uSave, uCancel, envelopeButton};
    if (!m_traits.panelLast) order << panel;
    order << QList<QWidget*>{removed, addCat, editCat, deleteCat, mailButton, id, websiteButton, account};
    if (creditAmount) order << creditAmount;
    if (m_traits.panelLast) order << panel;
    // setTabOrder links two widgets at a time, so the chain is made from neighbouring pairs, first
    // to last. A widget added to the list above is picked up here without further change.
    for (int i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);

    fillCategories(0);
    // Qt makes the first item added to an empty combo box current. Going back to -1 leaves a new
    // form without a category, so the user has to pick one before GetParty accepts the entry.
    category->setCurrentIndex(-1);
    fillAccounts();
    category->setFocus();
}

TPartyForm::~TPartyForm() = default;

QString TPartyForm::msg(QLatin1String key, const char* defaultText)
{
    return MessageText(key, QString::fromUtf8(defaultText));
}

// Rebuilds the list from the store and selects the category numbered select, if it is there.
// Callers pass 0 when they want none in particular. The number is stored as qint64, and the lookup
// in SetParty has to use the same type to find it.
void TPartyForm::fillCategories(oid_t select)
{
    category->clear();
    for (const PartyCategory& c : PartyCategories(kind()).list()) {
        category->addItem(c.name, QVariant::fromValue(qint64(c.oid)));
        if (c.oid == select) category->setCurrentIndex(category->count() - 1);
    }
}

// 0 stands for no selection, and the callers test for it before they touch a category.
oid_t TPartyForm::selectedCategory() const
{
    const int i = category->currentIndex();
    return i < 0 ? 0 : oid_t(category->itemData(i).toLongLong());
}

// The default account: that of the first party on file (the last item when it is no longer a leaf
// of the kind); without parties the last account whose name has the kind's word.
void TPartyForm::fillAccounts()
{
    account->clear();
    int remembered = 0;
    const QString word = QString::fromUtf8(m_traits.accountWord);
    for (const PartyAccount& a : partyAccounts(kind())) {
        account->addItem(a.text(), QVariant::fromValue(qint64(a.oid)));
        // Each match overwrites the one before, so the last one wins: with matches at 1 and 2 of
        // four accounts, remembered ends as 2. Without a match it stays 0, the first account.
        if (a.name.contains(word)) remembered = account->count() - 1;
    }
    // With no accounts the box stays at -1, and GetParty will refuse the entry with the account
    // message.
    if (account->count() == 0) return;
    const QVector<oid_t> parties = partyOids(kind());
    if (parties.isEmpty()) {
        account->setCurrentIndex(remembered);
        return;
    }
    PartyRecord first;
    readParty(kind(), parties.first(), first);
    const int found = account->findData(QVariant::fromValue(qint64(first.account)));
    account->setCurrentIndex(found >= 0 ? found : account->count() - 1);
}

// Shows a stored party. A category that is not in the list leaves the present selection alone,
// whereas an unknown account falls back to the last item, as in fillAccounts.
void TPartyForm::SetParty(const PartyRecord& p)
{
    const int c = category->findData(QVariant::fromValue(qint64(p.category)));
    if (c >= 0) category->setCurrentIndex(c);
    id->setText(p.id);
    name->setText(p.name);
    address1->setText(p.address1);
    address2->setText(p.address2);
    address3->setText(p.address3);
    person->setText(p.person);
    telephone->setText(p.telephone);
    fax->setText(p.fax);
    email->setText(p.email);
    website->setText(p.website);
    remark->setPlainText(p.remark);
    removed->setChecked(p.removed);
    if (creditAmount) creditAmount->setText(formatAmount(p.creditAmount));
    if (amount) amount->setText(formatAmount(p.amount));
    if (account->count() > 0) {
        const int a = account->findData(QVariant::fromValue(qint64(p.account)));
        account->setCurrentIndex(a >= 0 ? a : account->count() - 1);
    }
    // From here on a number other than 0 marks the party as already on file, which keeps
    // categoryChange from proposing a new id over the existing one.
    m_edited = p.oid;
}

// Checks category, name, id, credit and account in that order and stops at the first failure with
// a message. All writes to p come after the last check, so a refused entry leaves the caller's
// record as it was. The record's own number and its total amount are not set here; the caller has
// to have them in p already.
bool TPartyForm::GetParty(PartyRecord& p)
{
    PartyCategory chosen;
    if (!PartyCategories(kind()).read(selectedCategory(), chosen)) {
        showInfo(msg(partyEditorKeys::CategoryError, "類別錯誤"), this);
        return false;
    }
    // The trimming here and for the id serves the test for emptiness only; the record receives
    // both texts as typed.
    if (trimControls(name->text()).isEmpty()) {
        showInfo(msg(partyEditorKeys::NameError, "名稱錯誤"), this);
        return false;
    }
    if (id->text().trimmed().isEmpty()) {
        showInfo(msg(partyEditorKeys::IdError, m_traits.idMessage), this);
        return false;
    }
    // A kind without the credit field keeps this 0, which is then written to the record.
    double credit = 0;
    if (creditAmount) {
        try {
            credit = roundToLedger(typedAmount(creditAmount->text()));
        } catch (const ConversionError& e) {
            // Text that is no amount is reported here and ends as an ordinary refusal, so the
            // caller sees false and not an exception.
            showFailure(e, this);
            return false;
        }
    }
    const int a = account->currentIndex();
    const QVector<PartyAccount> accounts = partyAccounts(kind());
    const oid_t accountOid = a < 0 ? 0 : oid_t(account->itemData(a).toLongLong());
    // The account chosen in the box must also be in the list just read from the store, since that
    // list may have changed while the form was open. An empty box gives number 0.
    bool leaf = false;
    for (const PartyAccount& acc : accounts) leaf = leaf || acc.oid == accountOid;
    if (!leaf) {
        showInfo(msg(partyEditorKeys::AccountError, m_traits.accountMessage), this);
        return false;
    }
    p.category = chosen.oid;
    p.id = id->text();
    p.name = name->text();
    p.address1 = address1->text();
    p.address2 = address2->text();
    p.address3 = address3->text();
    p.person = person->text();
    p.telephone = telephone->text();
    p.fax = fax->text();
    p.email = email->text();
    p.website = website->text();
    p.remark = remark->toPlainText();
    p.removed = removed->isChecked();
    p.creditAmount = credit;
    p.account = accountOid;
    return true;
}

// ---- categories -------------------------------------------------------------------------------
void TPartyForm::categoryChange()
{
    const oid_t c = selectedCategory();
    // A new party (m_edited 0) gets the category's proposed id, replacing whatever was in the
    // field; a party on file keeps its own.
    if (c != 0 && m_edited == 0) id->setText(PartyCategories(kind()).proposal(c));
    db.commit();
}

// Shows the dialog until the entry is stored or the user cancels, and returns true only for Done.
// The caller creates the dialog and it outlives each round, so the typed text is still there after
// a refusal. store returns a PartyCategories::Outcome as an int; a duplicate name or a bad counter
// is reported and asked again, and any other outcome ends the loop.
bool TPartyForm::runCategoryDialog(TCategoryForm& dialog,
                                   const std::function<int(const QString&, const QString&, const QString&)>& store)
{
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return false;
        // A store that fails (books that cannot be written) is said, and the dialog comes again with what
        // was typed, as after a refusal.
        int stored = 0;
        if (!dialog.guard([&] { stored = store(dialog.name->text(), dialog.initString->text(), dialog.count->text()); }))
            continue;
        const auto outcome = PartyCategories::Outcome(stored);
        if (outcome == PartyCategories::Outcome::DuplicateName)
            showInfo(msg(partyEditorKeys::CategoryExists, "這類別已存在."), this);
        else if (outcome == PartyCategories::Outcome::BadCounter)
            showFailure(ConversionError(dialog.count->text(), ConversionError::Integer), this);
        else
            return outcome == PartyCategories::Outcome::Done;
    }
}

void TPartyForm::addCatClick()
{
    TCategoryForm dialog(this);
    oid_t added = 0;
    const bool stored = runCategoryDialog(dialog, [&](const QString& n, const QString& prefix, const QString& count) {
        return int(PartyCategories(kind()).add({n, prefix, count}, &added));
    });
    if (stored) {
        categoriesChanged = true;
        // Selecting the new category in code does not emit activated, so categoryChange has to be
        // called by hand to propose an id from it.
        fillCategories(added);
        categoryChange();
        category->setFocus();
    }
    db.commit();
}

void TPartyForm::editCatClick()
{
    const oid_t c = selectedCategory();
    PartyCategory stored;
    // The category is read again before the dialog opens, which both confirms that it still exists
    // and supplies the present values to fill in.
    if (c == 0 || !PartyCategories(kind()).read(c, stored)) {
        showInfo(msg(partyEditorKeys::ChooseCategoryToChange, "請先選擇要更改的類別."), this);
        return;
    }
    TCategoryForm dialog(this);
    dialog.name->setText(stored.name);
    dialog.initString->setText(stored.initString);
    dialog.count->setText(QString::number(stored.count));
    const bool changed = runCategoryDialog(dialog, [&](const QString& n, const QString& prefix, const QString& count) {
        return int(PartyCategories(kind()).change(c, {n, prefix, count}));
    });
    if (changed) {
        categoriesChanged = true;
        fillCategories(c);
    }
    // Runs after a cancel too. For a new party the id is proposed afresh, so a changed prefix or
    // counter shows up at once; a party on file is not affected.
    categoryChange();
}

void TPartyForm::deleteCatClick()
{
    const oid_t c = selectedCategory();
    if (c == 0) {
        showInfo(msg(partyEditorKeys::ChooseCategoryToDelete, "請先選擇要刪除的類別."), this);
        return;
    }
    if (askYesNo(msg(partyEditorKeys::DeleteCategoryQuestion, "刪除這個類別?"), this)) {
        const auto outcome = PartyCategories(kind()).remove(c);
        // A category still in use stays, and the early return keeps the list and the selection as
        // they were.
        if (outcome == PartyCategories::Outcome::InUse) {
            showInfo(msg(partyEditorKeys::CategoryInUse, m_traits.inUseMessage), this);
            return;
        }
        if (outcome == PartyCategories::Outcome::Done) categoriesChanged = true;
        db.commit();
    }
    fillCategories(0);
    // Selects the first remaining category, or none when the list is empty; selectedCategory then
    // gives 0 and categoryChange proposes nothing.
    category->setCurrentIndex(category->count() > 0 ? 0 : -1);
    categoryChange();
}

// ---- mail, website, help ----------------------------------------------------------------------
void TPartyForm::mailButtonClick()
{
    // An address without an @ is ignored without a message.
    if (email->text().contains(QLatin1Char('@')))
        DesktopService::current().openUrl(QUrl(QStringLiteral("mailto:") + email->text()));
}

void TPartyForm::websiteButtonClick()
{
    const QString trimmed = website->text().trimmed();
    const bool open = m_traits.websiteOnDefault ? !trimmed.isEmpty() : trimmed != QStringLiteral("http://");
    if (open) DesktopService::current().openUrl(QUrl(website->text()));
}

void TPartyForm::helpActionExecute() { openHelp(QString::fromLatin1(m_traits.helpTopic)); }

// ---- envelope ---------------------------------------------------------------------------------
void TPartyForm::envelopeActionExecute()
{
    // The method can also be called directly, without going through the action, so the edition's
    // setting is checked again here.
    if (!envelopeAction->isEnabled()) return;
    // The envelope's template, or without one the editor's controls as they stand, 50 px lower.
    guard([this] { TemplateScreens::print(*this, nullptr); });
}

void TPartyForm::frActionExecute()
{
    if (!frAction->isEnabled()) return;
    // Opens the design for the same form that envelopeActionExecute prints, with the same
    // arguments.
    guard([this] { TemplateScreens::design(*this, nullptr); });
}
