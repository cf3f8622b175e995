// The customer and supplier screens driven as a person drives them: the main window's keys, the
// editor's checks, buttons and categories, the list's actions in both modes, its print, the
// envelope, and the workbook export and import.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "BiffWriter.h"
#include "HandWrittenXlsx.h"
#include "PageChecks.h"
#include "PartyFixture.h"
#include "ProgressWatch.h"
#include "TestFiles.h"
#include "DrawnTexts.h"
#include "TestMainWindow.h"
#include "WhenModal.h"
#include "output/TPrintPreviewUForm.h"
#include "output/TReportDesignerForm.h"
#include "parties/PartyBalance.h"
#include "parties/TCategoryForm.h"
#include "parties/TPartyForm.h"
#include "parties/TPartyDocumentListForm.h"
#include "parties/TPartyListForm.h"
#include "platform/StringGrid.h"
#include "platform/Workbook.h"
#include "shell/ALEdit.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "app/TMainForm.h"

namespace {
template <class T> void whenModal(std::function<void(T*)> fn, bool* seen = nullptr)
{
    watchModal<T>(fn, {.seen = seen});
}

// Types the text over what the box holds, one key a character (characters beyond ASCII as the
// text of a key event, as an input method delivers them).
void typeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    for (QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(w, ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}

// Presses a key on a screen as a person does: on its window, made active first, so the screen's
// key actions hear it.
void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* window = w->window();
    if (!window->isVisible()) window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(w, key, mods);
}

QStringList column(const TStringGrid& g, int col)
{
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r) out << g.cell(col, r);
    return out;
}

void selectRow(TPartyListForm& list, int row)
{
    list.grid->clearSelection();
    list.grid->setCurrent(1, row);
    list.grid->selectRow(row);
}

// A company with dialogs, file choosers and the desktop answered by the test.
struct ScreenFixture : PartyFixture {
    ScriptedFileChooser files;
    ScopedService<FileChooser> useFiles{&files};
    RecordingDesktop desktop;
    ScopedService<DesktopService> useDesktop{&desktop};

    // Three suppliers in two categories, the first with the Part's example documents.
    oid_t materials = 0, misc = 0;
    oid_t acme = 0;
    void suppliers()
    {
        materials = addCategory(PartyKind::Supplier, QStringLiteral("原料"), QStringLiteral("M"), 4);
        misc = addCategory(PartyKind::Supplier, QStringLiteral("雜項"), QStringLiteral("Z"));
        acme = addParty(PartyKind::Supplier, materials, QStringLiteral("M1"), QStringLiteral("大興"), 300);
        addInvoice(PartyKind::Supplier, acme, tavixTDateTime(2024, 6, 15, 9, 0, 0), 100);
        addSettlement(PartyKind::Supplier, acme, tavixTDateTime(2024, 6, 15, 9, 30, 0), 50);
        addParty(PartyKind::Supplier, materials, QStringLiteral("M2"), QStringLiteral("永利"), 40.5);
        addParty(PartyKind::Supplier, misc, QStringLiteral("Z1"), QStringLiteral("雜貨"));
        db.commit();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};
} // namespace

class PartyScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainWindowKeysOpenTheLists();
    void addCategoryAndPartiesThroughTheEditor();
    void editorRefusals_data();
    void editorRefusals();
    void editorShowsAndReadsAmounts();
    void defaultAccount();
    void mailAndWebsiteButtons();
    void categoryButtons();
    void listBalancesAndRefusals();
    void listShowsTextAsTextAndFiguresWhole();
    void totalAndCountWholeWhenNarrowed_data();
    void totalAndCountWholeWhenNarrowed();
    void pickerMode();
    void staleCategoryFilter();
    void printAndEnvelope();
    void exportWorkbook();
    void importWorkbook();
    void exportReadsBackIntoAnotherCompany();
};

void PartyScreensTest::mainWindowKeysOpenTheLists()
{
    ScreenFixture f;
    f.suppliers();
    TMainForm main(nullptr, companyWindowOptions(f.dir.path()));
    QVERIFY(showActive(main));
    QString seenSupplier, seenCustomer;
    QStringList ids;
    whenModal<TSupplierListForm>([&](TSupplierListForm* list) {
        seenSupplier = list->windowTitle();
        ids = column(*list->grid, 2);
        list->grid->setColWidth(3, 222);
        press(list, Qt::Key_Escape);
    });
    QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(showActive(main));
    whenModal<TCustomerListForm>([&](TCustomerListForm* list) {
        seenCustomer = list->windowTitle();
        press(list, Qt::Key_Escape);
    });
    QTest::keyClick(&main, Qt::Key_K, Qt::ControlModifier);
    main.hide();
    QCOMPARE(seenSupplier, QStringLiteral("供應商列表"));
    QCOMPARE(seenCustomer, QStringLiteral("客戶列表"));
    QCOMPARE(ids, (QStringList{"M1", "M2", "Z1"}));
    // The widths of type 14 come back when the list opens again.
    TSupplierListForm again;
    QCOMPARE(again.grid->colWidth(3), 222);
    QCOMPARE(again.grid->colWidth(0), 1);
}

// The road a user takes: F2, a category added in the editor, the proposed id, F4; then a second
// party of the same category is proposed the next number.
void PartyScreensTest::addCategoryAndPartiesThroughTheEditor()
{
    ScreenFixture f;
    TCustomerListForm list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QString proposed;
    whenModal<TCustomerForm>([&](TCustomerForm* editor) {
        whenModal<TCategoryForm>([&](TCategoryForm* dialog) {
            typeInto(dialog->name, QStringLiteral("批發"));
            typeInto(dialog->initString, QStringLiteral("w"));
            typeInto(dialog->count, QStringLiteral("7"));
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(editor->addCat, Qt::LeftButton);
        proposed = editor->id->text();
        typeInto(editor->name, QStringLiteral("好運公司"));
        typeInto(editor->creditAmount, QStringLiteral("1,000"));
        press(editor, Qt::Key_F4);
    });
    press(&list, Qt::Key_F2);
    QCOMPARE(proposed, QStringLiteral("W7"));
    QCOMPARE(column(*list.grid, 2), QStringList{"W7"});
    QCOMPARE(column(*list.grid, 1), QStringList{QStringLiteral("批發")});
    QCOMPARE(list.category->itemText(1), QStringLiteral("批發"));
    const PartyRecord stored = PartyFixture::party(PartyKind::Customer, partyOids(PartyKind::Customer).first());
    QCOMPARE(stored.creditAmount, 1000.0);
    QCOMPARE(stored.account, PartyFixture::accountOid(1230));

    whenModal<TCustomerForm>([&](TCustomerForm* editor) {
        editor->category->setFocus();
        QTest::keyClick(editor->category, Qt::Key_Down); // the only category
        editor->category->activated(editor->category->currentIndex());
        proposed = editor->id->text();
        typeInto(editor->name, QStringLiteral("第二"));
        press(editor, Qt::Key_F4);
    });
    press(&list, Qt::Key_F2);
    QCOMPARE(proposed, QStringLiteral("W8"));
    QCOMPARE(column(*list.grid, 2), (QStringList{"W7", "W8"}));
    QCOMPARE(f.dialogs.asked.size(), 0);
    list.reject();
}

void PartyScreensTest::editorRefusals_data()
{
    QTest::addColumn<int>("field"); // 0 category, 1 name, 2 id, 3 credit, 4 account
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("no category") << 0 << ""
                                 << "類別錯誤";
    QTest::newRow("name of blanks") << 1 << "   "
                                    << "名稱錯誤";
    QTest::newRow("id of blanks") << 2 << "  "
                                  << "客戶編號錯誤";
    QTest::newRow("credit no number") << 3 << "abc"
                                      << "金額必須是數值: abc";
    QTest::newRow("no account") << 4 << ""
                                << "請選擇應收帳戶.";
}

// Each check in its order and words; the caller stores nothing and the editor keeps the input.
void PartyScreensTest::editorRefusals()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ScreenFixture f;
    PartyFixture::addCategory(PartyKind::Customer, QStringLiteral("一般"), QStringLiteral("C"));
    TCustomerForm editor;
    if (field != 0) editor.category->setCurrentIndex(0);
    editor.name->setText(field == 1 ? typed : QStringLiteral(" 名 "));
    editor.id->setText(field == 2 ? typed : QStringLiteral(" C1"));
    editor.creditAmount->setText(field == 3 ? typed : QStringLiteral("0"));
    if (field == 4) editor.account->setCurrentIndex(-1);
    PartyRecord p;
    QVERIFY(!editor.GetCustomer(p));
    QCOMPARE(f.dialogs.texts(), QStringList{message});
    QCOMPARE(editor.creditAmount->text(), field == 3 ? typed : QStringLiteral("0"));
    // With the fault mended the same input passes, stored as typed.
    editor.category->setCurrentIndex(0);
    editor.name->setText(QStringLiteral(" 名 "));
    editor.id->setText(QStringLiteral(" C1"));
    editor.creditAmount->setText(QString());
    editor.account->setCurrentIndex(0);
    QVERIFY(editor.GetCustomer(p));
    QCOMPARE(p.name, QStringLiteral(" 名 "));
    QCOMPARE(p.id, QStringLiteral(" C1"));
    QCOMPARE(p.creditAmount, 0.0);
}

void PartyScreensTest::editorShowsAndReadsAmounts()
{
    ScreenFixture f;
    const PartyKind kind = PartyKind::Customer;
    const oid_t cat = PartyFixture::addCategory(kind, QStringLiteral("一般"), QStringLiteral("C"));
    const oid_t oid = PartyFixture::addParty(kind, cat, QStringLiteral("C1"), QStringLiteral("甲"), 9876.5);
    PartyRecord stored = PartyFixture::party(kind, oid);
    stored.creditAmount = 12345.6;
    TCustomerForm editor;
    editor.SetCustomer(stored);
    QCOMPARE(editor.creditAmount->text(), QStringLiteral("12,345.60"));
    QCOMPARE(editor.amount->text(), QStringLiteral("9,876.50"));
    QVERIFY(editor.amount->isReadOnly());
    // A stored party's id is never proposed over, also when its category changes.
    editor.category->activated(0);
    QCOMPARE(editor.id->text(), QStringLiteral("C1"));
    PartyRecord p;
    QVERIFY(editor.GetCustomer(p));
    QCOMPARE(p.creditAmount, 12345.6);
    // The supplier's editor has neither control.
    TSupplierForm supplier;
    QVERIFY(!supplier.creditAmount && !supplier.amount);
    QCOMPARE(supplier.windowTitle(), QStringLiteral("供應商表格"));
    QCOMPARE(supplier.envelopeAction->text(), QStringLiteral("列印  F7"));
}

void PartyScreensTest::defaultAccount()
{
    ScreenFixture f;
    const PartyKind kind = PartyKind::Customer;
    {
        TCustomerForm editor; // no customer: the last account whose name has 應收
        QCOMPARE(editor.account->currentText(), QStringLiteral("1230 應收帳款"));
    }
    const oid_t cat = PartyFixture::addCategory(kind, QStringLiteral("一般"));
    PartyFixture::addParty(kind, cat, QStringLiteral("A"), QStringLiteral("甲"), 0, 1111);
    PartyFixture::addParty(kind, cat, QStringLiteral("B"), QStringLiteral("乙"), 0, 1230);
    {
        TCustomerForm editor; // the first customer's account
        QCOMPARE(editor.account->currentText(), QStringLiteral("1111 辦公室設備成本"));
    }
    // The first customer's account is no longer a leaf asset: the last item.
    dbStatement st(QStringLiteral("UPDATE Customer SET account = ?1 WHERE id = 'A'"));
    st.bind(1, qint64(PartyFixture::accountOid(2230)));
    st.execute();
    TCustomerForm editor;
    QCOMPARE(editor.account->currentIndex(), editor.account->count() - 1);
    // The supplier's accounts are the leaf liabilities.
    TSupplierForm supplier;
    QCOMPARE(supplier.account->currentText(), QStringLiteral("2230 應付款項"));
}

void PartyScreensTest::mailAndWebsiteButtons()
{
    ScreenFixture f;
    TCustomerForm customer;
    TSupplierForm supplier;
    for (TPartyForm* editor : QList<TPartyForm*>{&customer, &supplier}) {
        editor->email->setText(QStringLiteral("no address"));
        QTest::mouseClick(editor->mailButton, Qt::LeftButton);
        editor->email->setText(QStringLiteral("a@b.hk"));
        QTest::mouseClick(editor->mailButton, Qt::LeftButton);
        QTest::mouseClick(editor->websiteButton, Qt::LeftButton); // "http://"
        editor->website->setText(QStringLiteral(" "));
        QTest::mouseClick(editor->websiteButton, Qt::LeftButton);
    }
    // The customer's website button skips only the default "http://", the supplier's only a blank one.
    QCOMPARE(f.desktop.opened, (QList<QUrl>{QUrl("mailto:a@b.hk"), QUrl(" "), QUrl("mailto:a@b.hk"), QUrl("http://")}));
}

void PartyScreensTest::categoryButtons()
{
    ScreenFixture f;
    const PartyKind kind = PartyKind::Customer;
    const oid_t used = PartyFixture::addCategory(kind, QStringLiteral("O'Neil"), QStringLiteral("N"), 3);
    PartyFixture::addCategory(kind, QStringLiteral("零售"), QStringLiteral("R"), 9);
    const oid_t party = PartyFixture::addParty(kind, used, QStringLiteral("N3"), QStringLiteral("甲"));
    PartyRecord removed = PartyFixture::party(kind, party);
    removed.removed = true;
    PartyRules(kind).update(party, removed);
    db.commit();
    TCustomerForm editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    // A duplicate name (apostrophe and all) and a counter that is no whole number are said, and the
    // dialog comes again with what was typed; closing it writes nothing.
    int shown = 0;
    QStringList namesShown;
    std::function<void(TCategoryForm*)> answer = [&](TCategoryForm* dialog) {
        ++shown;
        namesShown << dialog->name->text();
        if (shown == 1) {
            typeInto(dialog->name, QStringLiteral("O'Neil"));
        } else if (shown == 2) {
            typeInto(dialog->name, QStringLiteral("新類"));
            typeInto(dialog->count, QStringLiteral("2147483648"));
        }
        if (shown < 3) {
            whenModal<TCategoryForm>(answer);
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        } else {
            QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
        }
    };
    whenModal<TCategoryForm>(answer);
    QTest::mouseClick(editor.addCat, Qt::LeftButton);
    QCOMPARE(shown, 3);
    QCOMPARE(namesShown, (QStringList{"", "O'Neil", QStringLiteral("新類")}));
    QCOMPARE(f.dialogs.texts(),
             (QStringList{QStringLiteral("這類別已存在."), QStringLiteral("必須輸入整數: 2147483648")}));
    QCOMPARE(PartyCategories(kind).list().size(), 2);
    QVERIFY(!editor.categoriesChanged);

    // Deleting a category only a removed customer uses is refused; nothing changes.
    f.dialogs.answers.clear();
    f.dialogs.asked.clear();
    editor.category->setCurrentIndex(0);
    f.dialogs.answer(true);
    QTest::mouseClick(editor.deleteCat, Qt::LeftButton);
    QCOMPARE(f.dialogs.texts().last(), QStringLiteral("還有客戶使用這類別, 不能刪除."));
    QCOMPARE(editor.category->count(), 2);
    // Answered No: the first category is chosen and proposes its id for a new customer.
    editor.category->setCurrentIndex(1);
    f.dialogs.answer(false);
    QTest::mouseClick(editor.deleteCat, Qt::LeftButton);
    QCOMPARE(editor.category->currentIndex(), 0);
    QCOMPARE(editor.id->text(), QStringLiteral("N4")); // N3 is on file
    // Changing the counter through the dialog moves the proposal.
    whenModal<TCategoryForm>([&](TCategoryForm* dialog) {
        QCOMPARE(dialog->count->text(), QStringLiteral("4")); // N3's insert advanced it
        typeInto(dialog->count, QStringLiteral("20"));
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(editor.editCat, Qt::LeftButton);
    QCOMPARE(editor.id->text(), QStringLiteral("N20"));
    QVERIFY(editor.categoriesChanged);
    // The last one deleted leaves the combo empty; saving then says "類別錯誤".
    editor.category->setCurrentIndex(1);
    f.dialogs.answer(true);
    QTest::mouseClick(editor.deleteCat, Qt::LeftButton);
    QCOMPARE(editor.category->count(), 1);
    editor.reject();

    // Books opened read-only (their folder may not be written): a category's save is refused in words and
    // the dialog comes again with what was typed, a new category's and a change alike; nothing is stored.
    db.commit();
    db.close();
    const QString folder = f.dataFolder();
    const auto writable = qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(f.reopen());
    QVERIFY(db.isReadOnly());
    f.dialogs.asked.clear();
    TCustomerForm readOnly;
    readOnly.show();
    QVERIFY(QTest::qWaitForWindowExposed(&readOnly));
    const QString refused = QStringLiteral("帳簿無法寫入: 資料夾唯讀");
    for (QPushButton* button : {readOnly.addCat, readOnly.editCat}) {
        QStringList typed;
        shown = 0;
        std::function<void(TCategoryForm*)> again = [&](TCategoryForm* dialog) {
            typed << dialog->name->text() + u'/' + dialog->count->text();
            if (++shown == 1) {
                typeInto(dialog->name, QStringLiteral("批發"));
                typeInto(dialog->count, QStringLiteral("30"));
                whenModal<TCategoryForm>(again);
                QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            } else {
                QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
            }
        };
        readOnly.category->setCurrentIndex(0); // the category to change
        whenModal<TCategoryForm>(again);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(shown, 2);
        QCOMPARE(typed.last(), QStringLiteral("批發/30"));
        QCOMPARE(f.dialogs.texts().last(), refused);
    }
    QCOMPARE(f.dialogs.texts(), (QStringList{refused, refused}));
    QCOMPARE(PartyCategories(kind).list().size(), 1);
    readOnly.reject();
}

void PartyScreensTest::listBalancesAndRefusals()
{
    ScreenFixture f;
    f.suppliers();
    PartyFixture::addParty(PartyKind::Supplier, f.misc, QStringLiteral("Z2"), QStringLiteral("只付款"));
    PartyFixture::addSettlement(PartyKind::Supplier, partyOids(PartyKind::Supplier).last(),
                                tavixTDateTime(2024, 6, 1, 9, 0, 0), 5, false);
    db.commit();
    TSupplierListForm list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(column(*list.grid, 6), (QStringList{"300.00", "40.50", "0", "0"}));
    QCOMPARE(list.totalAmount->text(), QStringLiteral("總金額: 340.50"));
    // As at yesterday, typed in the date box: 250 for the Part's example.
    typeInto(list.transDate, QStringLiteral("2024/06/14"));
    QTest::mouseClick(list.searchButton, Qt::LeftButton);
    QCOMPARE(column(*list.grid, 6).first(), QStringLiteral("250.00"));
    QCOMPARE(list.totalAmount->text(), QStringLiteral("總金額: 290.50"));

    // Delete: invoices refuse first (11), then payments (12); the question names the supplier.
    selectRow(list, 1);
    f.dialogs.answer(true);
    press(&list, Qt::Key_F4);
    selectRow(list, 4);
    f.dialogs.answer(true);
    press(&list, Qt::Key_F4);
    QCOMPARE(
        f.dialogs.texts(),
        (QStringList{QStringLiteral("刪除供應商 '大興' 嗎?"), QStringLiteral("這供應商還有應付記載, 不能刪除."),
                     QStringLiteral("刪除供應商 '只付款' 嗎?"), QStringLiteral("這供應商還有付款記載, 不能刪除.")}));
    QCOMPARE(list.grid->rowCount(), 5);

    // Update without changing the id judges nothing; changing it to another's says 8 and shows the
    // editor again with the input.
    selectRow(list, 2);
    int shown = 0;
    std::function<void(TSupplierForm*)> answer = [&](TSupplierForm* editor) {
        ++shown;
        if (shown == 1) typeInto(editor->id, QStringLiteral("M1"));
        if (shown == 2) {
            QCOMPARE(editor->id->text(), QStringLiteral("M1"));
            typeInto(editor->id, QStringLiteral("M2"));
            typeInto(editor->name, QStringLiteral("永利行"));
        }
        if (shown < 2) whenModal<TSupplierForm>(answer);
        press(editor, Qt::Key_F4);
    };
    whenModal<TSupplierForm>(answer);
    f.dialogs.asked.clear();
    press(&list, Qt::Key_F3);
    QCOMPARE(shown, 2);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("供應商編號已存在")});
    QCOMPARE(column(*list.grid, 3), (QStringList{QStringLiteral("大興"), QStringLiteral("永利行"),
                                                 QStringLiteral("雜貨"), QStringLiteral("只付款")}));
    // F3 and F4 with no party row: message 9.
    list.id->setText(QStringLiteral("none"));
    QTest::mouseClick(list.searchButton, Qt::LeftButton);
    QCOMPARE(list.grid->rowCount(), 1);
    f.dialogs.asked.clear();
    press(&list, Qt::Key_F3);
    press(&list, Qt::Key_F4);
    QCOMPARE(f.dialogs.texts(), (QStringList{QStringLiteral("沒有選擇資料."), QStringLiteral("沒有選擇資料.")}));
    QCOMPARE(list.totalAmount->text(), QStringLiteral("總金額: 0"));
    list.reject();
}

// The supplier list and the payables list made narrower than their controls ask for, as a window manager
// makes them (a window beside others): the list's total and the count of documents listed read whole.
void PartyScreensTest::totalAndCountWholeWhenNarrowed_data()
{
    narrowedWindowRows(330, 330);
}

void PartyScreensTest::totalAndCountWholeWhenNarrowed()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    ScreenFixture f;
    f.suppliers();
    for (int i = 0; i < 229; ++i)
        PartyFixture::addInvoice(PartyKind::Supplier, f.acme,
                                 tavixTDateTime(QDateTime(QDate(2024, 5, 1 + i % 28), QTime(9, 0))), 5389.47 + i);
    PartyFixture::addParty(PartyKind::Supplier, f.misc, QStringLiteral("Z2"), QStringLiteral("大額"), 1385117.63);
    db.commit();

    TSupplierListForm parties;
    parties.resize(screen);
    parties.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parties));
    QVERIFY2(parties.totalAmount->text().size() >= QStringLiteral("總金額: 1,385,117.63").size(),
             qPrintable(parties.totalAmount->text()));
    QVERIFY(sizeAsWindowManager(&parties, window));
    QCOMPARE(labelNotWhole(parties.totalAmount), QString());
    parties.reject();

    TPayableListForm documents;
    documents.resize(screen);
    documents.show();
    QVERIFY(QTest::qWaitForWindowExposed(&documents));
    documents.transDate->setDate(QDate(2024, 1, 1));
    documents.Search();
    QCOMPARE(documents.listAmount->text(), QStringLiteral("數量: 230"));
    QVERIFY(sizeAsWindowManager(&documents, window));
    QCOMPARE(labelNotWhole(documents.listAmount), QString());
    documents.reject();
}

// At 1280x800 a phone number beside free room reads whole, the width set kept; narrowed by hand it is
// text still, elided, never "###"; the balance past a million and every title read whole.
void PartyScreensTest::listShowsTextAsTextAndFiguresWhole()
{
    ScreenFixture f;
    const oid_t s = PartyFixture::addParty(PartyKind::Supplier, 0, QStringLiteral("S1"), QStringLiteral("大興"),
                                           1234567.89);
    dbStatement phone(QStringLiteral("UPDATE Supplier SET telephone = ?1 WHERE oid = ?2"));
    phone.bind(1, QStringLiteral("02-20002999")).bind(2, qint64(s));
    phone.execute();
    db.commit();
    TSupplierListForm list;
    list.setWindowState(Qt::WindowNoState);
    list.resize(1280, 800);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.width(), 1280);
    QCOMPARE(list.grid->cell(5, 1), QStringLiteral("02-20002999"));
    ShownCell tel = shownCell(list.grid, list.grid->model()->index(1, 5));
    QCOMPARE(tel.text, QStringLiteral("02-20002999"));
    QVERIFY(tel.whole);
    QCOMPARE(list.grid->colWidth(5), 80);
    const ShownCell balance = shownCell(list.grid, list.grid->model()->index(1, 6));
    QCOMPARE(balance.text, QStringLiteral("1,234,567.89"));
    QVERIFY(balance.whole);
    for (int c = 1; c < list.grid->colCount(); ++c) {
        const ShownCell title = shownCell(list.grid, list.grid->model()->index(0, c));
        QVERIFY2(title.whole && title.text == list.grid->cell(c, 0), qPrintable(title.text));
    }
    dragColumnBorder(list.grid, 5, 50);
    QCOMPARE(list.grid->columnWidth(5), 50);
    QCOMPARE(list.grid->colWidth(5), 50);
    tel = shownCell(list.grid, list.grid->model()->index(1, 5));
    QVERIFY2(tel.text.startsWith(QStringLiteral("02")) && tel.text.endsWith(QStringLiteral("…")), qPrintable(tel.text));
    QVERIFY(tel.whole);
    QCOMPARE(tel.tooltip, QStringLiteral("02-20002999"));
    list.reject();
}

void PartyScreensTest::pickerMode()
{
    ScreenFixture f;
    f.suppliers();
    TSupplierListForm list;
    list.actionPanel->hide();
    oid_t chosen = 0;
    bool editorCame = false;
    whenModal<TSupplierListForm>([&](TSupplierListForm* l) {
        watchModal<TSupplierForm>([&](TSupplierForm*) { editorCame = true; },
                                  {.timeoutMs = 300, .closeOnTimeout = false});
        for (int key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F11}) press(l, Qt::Key(key));
        QTest::qWait(400);
        press(l, Qt::Key_F6); // import still runs: "所有" refuses it
        l->grid->setFocus();
        selectRow(*l, 2);
        QTest::keyClick(l->grid, Qt::Key_Return);
        chosen = l->chosenParty();
    });
    QCOMPARE(list.exec(), int(QDialog::Accepted));
    QVERIFY(!editorCame);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("請先選擇類別.")});
    QCOMPARE(PartyFixture::party(PartyKind::Supplier, chosen).id, QStringLiteral("M2"));
    QCOMPARE(f.files.asked.size(), 0);
}

// The filter follows the editor's category changes, also when the editor was cancelled, and keeps
// each category's identity: an import goes into the category chosen, not the one at its place.
void PartyScreensTest::staleCategoryFilter()
{
    ScreenFixture f;
    f.suppliers();
    TSupplierListForm list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.category->setCurrentIndex(2); // 雜項
    list.category->activated(2);
    QCOMPARE(column(*list.grid, 2), QStringList{"Z1"});
    whenModal<TSupplierForm>([&](TSupplierForm* editor) {
        editor->category->setCurrentIndex(0); // 原料 is in use: delete the other way round
        whenModal<TCategoryForm>([&](TCategoryForm* dialog) {
            typeInto(dialog->name, QStringLiteral("新"));
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(editor->addCat, Qt::LeftButton);
        press(editor, Qt::Key_Escape);
    });
    press(&list, Qt::Key_F2);
    QCOMPARE(list.category->count(), 4);
    QCOMPARE(list.category->currentText(), QStringLiteral("雜項"));
    QCOMPARE(list.categoryFilter(), f.misc);
    QCOMPARE(column(*list.grid, 2), QStringList{"Z1"});

    const QString book = f.path(QStringLiteral("in.xlsx"));
    Workbook w = Workbook::withOneSheet();
    w.sheets[0].setCell(0, 1, WorkbookCell::fromText(QStringLiteral("Z9")));
    w.sheets[0].setCell(1, 1, WorkbookCell::fromText(QStringLiteral("新來")));
    QVERIFY(w.save(book));
    f.files.answers << book;
    press(&list, Qt::Key_F6);
    QCOMPARE(column(*list.grid, 2), (QStringList{"Z1", "Z9"}));
    QCOMPARE(PartyFixture::party(PartyKind::Supplier, partyOids(PartyKind::Supplier).last()).category, f.misc);
    list.reject();
}

void PartyScreensTest::printAndEnvelope()
{
    ScreenFixture f;
    f.suppliers();
    setCompanyNameText(QStringLiteral("測試公司"));
    TSupplierListForm list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QString listPdf = f.path(QStringLiteral("list.pdf"));
    f.files.answers << listPdf;
    whenModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* preview) { preview->pdfButtonClick(); });
    press(&list, Qt::Key_F11);
    const QString text = pdfText(listPdf);
    QVERIFY2(text.contains(QStringLiteral("總金額: 340.50")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("測試公司")));
    QVERIFY(text.contains(QStringLiteral("供應商列表")));
    QVERIFY(text.contains(QStringLiteral("300.00")));
    QVERIFY(text.contains(QStringLiteral("永利")));
    // Its texts widened by hand past the paper: they give up width again on paper, so the balance stays
    // on the page beside its party's name on its line.
    list.grid->setColWidth(4, 500);
    list.grid->setColWidth(5, 500);
    const QString widePdf = f.path(QStringLiteral("wide-list.pdf"));
    f.files.answers << widePdf;
    whenModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* preview) { preview->pdfButtonClick(); });
    press(&list, Qt::Key_F11);
    const QStringList pages = pdfText(widePdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 1);
    for (const QString& page : pages)
        for (const char* name : {"M1", "大興", "M2", "永利", "Z1", "雜貨"})
            QVERIFY2(page.contains(QString::fromUtf8(name)), qPrintable(page));
    QVERIFY2(QRegularExpression(QStringLiteral("M2 +永利 +40.50")).match(pages.last()).hasMatch(),
             qPrintable(pages.last()));
    list.reject();

    // F7 on a customer typed and not saved: the page of the editor's texts.
    TCustomerForm editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    typeInto(editor.name, QStringLiteral("信封測試公司"));
    typeInto(editor.address1, QStringLiteral("九龍彌敦道一號"));
    const QString envelopePdf = f.path(QStringLiteral("envelope.pdf"));
    f.files.answers << envelopePdf;
    QString reportName;
    whenModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* preview) {
        reportName = preview->reportName;
        preview->pdfButtonClick();
    });
    press(&editor, Qt::Key_F7);
    QCOMPARE(reportName, QStringLiteral("TCustomerForm"));
    const QString envelope = pdfText(envelopePdf);
    QVERIFY2(envelope.contains(QStringLiteral("信封測試公司")), qPrintable(envelope));
    QVERIFY(envelope.contains(QStringLiteral("九龍彌敦道一號")));
    QCOMPARE(partyOids(PartyKind::Customer).size(), 0);

    // Ctrl+Alt+F without a template writes the preview's built-in page as fr/TCustomerForm.fr3 before
    // the designer opens; left unchanged, the file stays. F7 then prints through it.
    const QString templateFile = dataFolderPath(QStringLiteral("fr/TCustomerForm.fr3"));
    QVERIFY(!QFileInfo::exists(templateFile));
    bool designed = false;
    watchModal<TReportDesignerForm>([&](TReportDesignerForm*) { designed = QFileInfo::exists(templateFile); },
                                    {.timeoutMs = 30000, .failOnTimeout = true});
    press(&editor, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(designed);
    QByteArray saved = readFileBytes(templateFile);
    QVERIFY(saved.contains("TfrxMemoView"));
    // The first design saves the preview's built-in page; the user makes its second header line the
    // party's name, as the designer would.
    QVERIFY2(saved.contains("Text=\"[header2]\""), saved.constData());
    saved.replace("Text=\"[header2]\"", "Text=\"[name]\"");
    {
        QFile file(templateFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(saved);
    }
    typeInto(editor.name, QStringLiteral("模板信封公司"));
    const QString templatePdf = f.path(QStringLiteral("envelope-template.pdf"));
    f.files.answers << templatePdf;
    whenModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* preview) {
        QVERIFY(preview->templateFileName().endsWith(QStringLiteral("fr/TCustomerForm.fr3")));
        preview->pdfButtonClick();
    });
    press(&editor, Qt::Key_F7);
    const QString throughTemplate = pdfText(templatePdf);
    QVERIFY2(throughTemplate.contains(QStringLiteral("模板信封公司")), qPrintable(throughTemplate));
    QVERIFY(!throughTemplate.contains(QStringLiteral("九龍彌敦道一號"))); // the template's page, not the controls'
    QCOMPARE(readFileBytes(templateFile), saved);
    editor.reject();
}

void PartyScreensTest::exportWorkbook()
{
    ScreenFixture f;
    f.suppliers();
    TSupplierListForm list;
    list.sortBy->setCurrentIndex(2); // by name: 大興, 永利, 雜貨
    const QString target = f.path(QStringLiteral("suppliers.xlsx"));
    f.files.answers << target;
    f.dialogs.answer(true);
    press(&list, Qt::Key_F5);
    QCOMPARE(f.dialogs.texts(),
             QStringList{QStringLiteral("3資料已成功輸出到") + target + QStringLiteral(", 開啟嗎?")});
    QCOMPARE(f.desktop.openedFiles(), QStringList{target});
    Workbook book;
    QVERIFY(book.load(target));
    const WorkbookSheet& s = book.sheets[0];
    QCOMPARE(s.text(0, 0), QStringLiteral("編號"));
    QCOMPARE(s.text(10, 0), QStringLiteral("備註"));
    QCOMPARE((QStringList{s.text(0, 1), s.text(0, 2), s.text(0, 3)}), (QStringList{"M1", "M2", "Z1"}));
    QCOMPARE(s.text(1, 1), QStringLiteral("大興"));
    QCOMPARE(s.rowCount(), 4);

    // Overwrite answered No leaves the file as it was; a write that fails keeps it and says why.
    const QByteArray before = readFileBytes(target);
    f.dialogs.asked.clear();
    f.files.answers << target;
    f.dialogs.answer(false);
    press(&list, Qt::Key_F5);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("檔案存在, 取代它嗎?\n") + target});
    QCOMPARE(readFileBytes(target), before);
    f.dialogs.asked.clear();
    f.files.answers << target;
    f.dialogs.answer(true);
    withFileSizeLimit(512, [&] { press(&list, Qt::Key_F5); });
    QCOMPARE(f.dialogs.texts().size(), 2);
    // Each cause said once.
    const QString failed = f.dialogs.texts().last();
    QVERIFY2(failed.startsWith(QStringLiteral("輸出失敗: 無法寫入檔案 ") + target + QStringLiteral(": ")),
             qPrintable(failed));
    QVERIFY2(failed.count(QStringLiteral("原有檔案保持不變")) == 1, qPrintable(failed));
    QCOMPARE(readFileBytes(target), before);

    // A name typed ".xls" is written ".xlsx", and the questions name that file.
    f.dialogs.asked.clear();
    f.files.answers << f.path(QStringLiteral("typed.xls"));
    f.dialogs.answer(false);
    press(&list, Qt::Key_F5);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("3資料已成功輸出到") + f.path(QStringLiteral("typed.xlsx")) +
                                            QStringLiteral(", 開啟嗎?")});
    QVERIFY(QFileInfo::exists(f.path(QStringLiteral("typed.xlsx"))));
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("typed.xls"))));
    // Typed ".xls" again: the one question names the .xlsx that would be replaced.
    f.dialogs.asked.clear();
    f.files.answers << f.path(QStringLiteral("typed.xls"));
    f.dialogs.answer(false);
    press(&list, Qt::Key_F5);
    QCOMPARE(f.dialogs.texts(),
             QStringList{QStringLiteral("檔案存在, 取代它嗎?\n") + f.path(QStringLiteral("typed.xlsx"))});

    // No party row: message 13, no file.
    list.id->setText(QStringLiteral("none"));
    list.Search();
    f.dialogs.asked.clear();
    press(&list, Qt::Key_F5);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("沒有資料.")});
}

void PartyScreensTest::importWorkbook()
{
    ScreenFixture f;
    const PartyKind kind = PartyKind::Customer;
    const oid_t cat = PartyFixture::addCategory(kind, QStringLiteral("一般"), QStringLiteral("C"));
    db.commit();
    TCustomerListForm list;
    // "所有": message 26; an empty table: message 27.
    press(&list, Qt::Key_F6);
    list.category->setCurrentIndex(1);
    press(&list, Qt::Key_F6);
    QCOMPARE(f.dialogs.texts(), (QStringList{QStringLiteral("請先選擇類別."),
                                             QStringLiteral("需要先建立最少一個客戶, 才可以使用這功能.")}));
    PartyFixture::addParty(kind, cat, QStringLiteral("C1"), QStringLiteral("舊客"));
    db.commit();

    // An .xls with a number id, a blank id ending the rows.
    BiffWriter xls;
    const int sheet = xls.addSheet(QStringLiteral("客戶"));
    xls.setRow(sheet, 0, {QStringLiteral("編號"), QStringLiteral("名稱")});
    xls.setNumber(sheet, 1, 0, 1001);
    xls.setText(sheet, 1, 1, QStringLiteral("數字客"));
    xls.setRow(sheet, 2, {QStringLiteral("X2"), QStringLiteral("文字客"), QStringLiteral("地址")});
    xls.setRow(sheet, 4, {QStringLiteral("X9"), QStringLiteral("不讀")});
    QVERIFY(xls.save(f.path(QStringLiteral("in.xls"))));
    f.dialogs.asked.clear();
    f.files.answers << f.path(QStringLiteral("in.xls"));
    press(&list, Qt::Key_F6);
    QCOMPARE(f.dialogs.texts(),
             QStringList{QStringLiteral("2資料已成功由") + f.path(QStringLiteral("in.xls")) + QStringLiteral("輸入.")});
    QCOMPARE(column(*list.grid, 2), (QStringList{"C1", "1001", "X2"}));

    // A duplicate in the sheet or on file stops the import naming the row; nothing is stored.
    Workbook dup = Workbook::withOneSheet();
    const QList<QStringList> rows{{"編號", "名稱"}, {"N1", "新"}, {"N2", "新二"}, {"N1", "再"}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) dup.sheets[0].setCell(c, r, WorkbookCell::fromText(rows[r][c]));
    QVERIFY(dup.save(f.path(QStringLiteral("dup.xlsx"))));
    dup.sheets[0].setCell(0, 3, WorkbookCell::fromText(QStringLiteral("X2")));
    QVERIFY(dup.save(f.path(QStringLiteral("onfile.xlsx"))));
    f.dialogs.asked.clear();
    f.files.answers << f.path(QStringLiteral("dup.xlsx")) << f.path(QStringLiteral("onfile.xlsx"));
    press(&list, Qt::Key_F6);
    press(&list, Qt::Key_F6);
    QCOMPARE(f.dialogs.texts(), (QStringList{QStringLiteral("第 4 行 A 欄的編號與第 2 行相同: N1. 沒有資料輸入."),
                                             QStringLiteral("第 4 行 A 欄的編號已存在: X2. 沒有資料輸入.")}));
    QCOMPARE(PartyFixture::partyCount(kind), 3);

    // A file that is no workbook: the reason, not "0 imported".
    QVERIFY(writeFileBytes(f.path(QStringLiteral("bad.xlsx")), QByteArray("not a workbook at all")));
    f.dialogs.asked.clear();
    f.files.answers << f.path(QStringLiteral("bad.xlsx"));
    press(&list, Qt::Key_F6);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("無法讀取活頁簿 ") + f.path(QStringLiteral("bad.xlsx")) +
                                            QStringLiteral(": 不是 Excel 活頁簿 (.xlsx 或 .xls)")});
    QCOMPARE(PartyFixture::partyCount(kind), 3);

    // A damaged .xls and a sheet that unpacks to a gigabyte: each refused in words naming the file and
    // the cause or the limit, nothing stored.
    QByteArray damaged = xls.fileBytes();
    damaged[1024] = char(damaged[1024] ^ 0xFF);
    QVERIFY(writeFileBytes(f.path(QStringLiteral("damaged.xls")), damaged));
    QVERIFY(writeFileBytes(f.path(QStringLiteral("gigabyte.xlsx")), craftedXlsx(sameRowSheet(qint64(1) << 30))));
    f.dialogs.asked.clear();
    f.files.answers << f.path(QStringLiteral("damaged.xls")) << f.path(QStringLiteral("gigabyte.xlsx"));
    press(&list, Qt::Key_F6);
    press(&list, Qt::Key_F6);
    QCOMPARE(f.dialogs.texts(),
             (QStringList{QStringLiteral("無法讀取活頁簿 ") + f.path(QStringLiteral("damaged.xls")) +
                              QStringLiteral(": 活頁簿內容已損壞, 無法讀取"),
                          QStringLiteral("無法讀取活頁簿 ") + f.path(QStringLiteral("gigabyte.xlsx")) +
                              QStringLiteral(": xl/worksheets/sheet1.xml 解開後有 1,073,475,112 位元組, "
                                             "超過活頁簿一個部分的上限 536,870,912 位元組")}));
    QCOMPARE(PartyFixture::partyCount(kind), 3);

    // A large workbook: its read, then its check and store show their progress over the list. Stopped,
    // nothing is stored; else every row is.
    const auto is = inlineCell;
    QVERIFY(writeFileBytes(f.path(QStringLiteral("large.xlsx")),
                           paddedXlsx("<row>" + is("編號") + is("名稱") + "</row><row>" + is("L1") + is("大一") +
                                          "</row><row>" + is("L2") + is("大二") + "</row>",
                                      workbookLimits::progressFromBytes)));
    {
        ProgressWatch progress;
        progress.onShow = [](QProgressDialog* dialog) {
            if (dialog->labelText() == QStringLiteral("匯入資料中..."))
                dialog->findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
        };
        f.dialogs.asked.clear();
        f.files.answers << f.path(QStringLiteral("large.xlsx"));
        press(&list, Qt::Key_F6);
        QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("匯入已停止. 沒有資料輸入.")});
        QCOMPARE(progress.shown.size(), 2);
        QCOMPARE(PartyFixture::partyCount(kind), 3);
    }
    ProgressWatch progress;
    QStringList texts;
    progress.onShow = [&](QProgressDialog* dialog) { texts << dialog->labelText(); };
    f.dialogs.asked.clear();
    f.files.answers << f.path(QStringLiteral("large.xlsx"));
    press(&list, Qt::Key_F6);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("2資料已成功由") + f.path(QStringLiteral("large.xlsx")) +
                                            QStringLiteral("輸入.")});
    QCOMPARE(texts, (QStringList{QStringLiteral("讀取活頁簿中..."), QStringLiteral("匯入資料中...")}));
    QCOMPARE(progress.owner, &list);
    QCOMPARE(PartyFixture::partyCount(kind), 5);
    QCOMPARE(column(*list.grid, 2), (QStringList{"C1", "1001", "X2", "L1", "L2"}));
}

void PartyScreensTest::exportReadsBackIntoAnotherCompany()
{
    ScreenFixture f;
    f.suppliers();
    PartyFixture::addParty(PartyKind::Supplier, f.misc, QStringLiteral("0012"), QStringLiteral("零零"));
    db.commit();
    const QString book = f.path(QStringLiteral("out.xlsx"));
    QStringList exported;
    {
        TSupplierListForm list;
        exported = column(*list.grid, 2);
        f.files.answers << book;
        f.dialogs.answer(false);
        press(&list, Qt::Key_F5);
    }
    QCOMPARE(exported.size(), 4);
    Workbook written;
    QVERIFY(written.load(book));
    QCOMPARE(written.sheets[0].cell(0, exported.indexOf(QStringLiteral("0012")) + 1).type, WorkbookCell::Text);

    // A new company with one supplier of its own: the import adds every exported party as it was.
    QVERIFY(f.open());
    const oid_t cat = PartyFixture::addCategory(PartyKind::Supplier, QStringLiteral("進口"), QStringLiteral("N"));
    PartyFixture::addParty(PartyKind::Supplier, cat, QStringLiteral("N1"), QStringLiteral("本地"));
    db.commit();
    TSupplierListForm list;
    list.category->setCurrentIndex(1);
    f.dialogs.asked.clear();
    f.files.answers << book;
    press(&list, Qt::Key_F6);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("4資料已成功由") + book + QStringLiteral("輸入.")});
    QStringList ids = column(*list.grid, 2);
    ids.removeOne(QStringLiteral("N1"));
    QStringList expected = exported;
    ids.sort();
    expected.sort();
    QCOMPARE(ids, expected);
}

QTEST_MAIN(PartyScreensTest)
#include "tst_PartyScreens.moc"
