// The chart screen driven through its actions (dialogs answered through the dialog service, the
// account and transfer dialogs through their own actions), the account dialog's checks, the
// account picker and the account tabs.

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "WhenModal.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/accounts/AccountTabs.h"
#include "ledger/accounts/TAccCatForm.h"
#include "ledger/accounts/TAccForm.h"
#include "ledger/accounts/TAccMoveForm.h"
#include "ledger/accounts/TAccSelectForm.h"
#include "output/TPrintPreviewUForm.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/Services.h"

using lumora::ChartRules;

namespace {
// The texts of a node's children.
QStringList childTexts(QTreeWidgetItem* node)
{
    // A null node gives an empty list, since the loop tests it before reading childCount(). A code
    // that findNode() did not find then shows up as a failed comparison instead of a crash.
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i) out << node->child(i)->text(0);
    return out;
}
// Takes the part of each label before its first blank, so "1215 零用金" becomes "1215". Tests about
// order can then compare codes without repeating the names.
QStringList childCodes(QTreeWidgetItem* node)
{
    QStringList out;
    for (const QString& t : childTexts(node)) out << t.section(QLatin1Char(' '), 0, 0);
    return out;
}
// Walks the tree at all depths and counts the top account too: the asset tree's 12 are 1000 itself
// and the 11 accounts below it.
int nodeCount(QTreeWidget* tree)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++n;
    return n;
}
// Makes an account current the way a user would: finds the tab that holds it, turns to that tab,
// then selects the node. The tab has to be turned first because ActiveTree() is asked for the tree
// afterwards. A failed check here returns from this helper alone, so the calling test runs on with
// its old selection.
void select(TAccCatForm& form, int code)
{
    QTreeWidgetItem* node = nullptr;
    for (int i = 0; i < 8 && !node; ++i) {
        node = TAccCatForm::findNode(form.tree(i), code);
        if (node) form.accPageControl->setCurrentIndex(i);
    }
    QVERIFY2(node, qPrintable(QString::number(code)));
    form.ActiveTree()->setCurrentItem(node);
}
} // namespace

// Each test gets a newly opened company and its own scripted dialog service, so stored accounts
// and recorded questions do not carry over. The usual pattern is to act through the screen,
// compare the tree, then call db.rollback() and compare the stored chart. Anything the screen had
// left uncommitted would vanish at the rollback and fail the second comparison.
class AccountScreensTest : public QObject {
    Q_OBJECT
    CompanyFixture company{{.opened = false}};
    // Owned by the test object: made in init(), deleted in cleanup(). It records the messages
    // shown and supplies the answers to questions.
    ScriptedDialogs* dialogs = nullptr;
    // The service that was installed before the test, kept so that cleanup() can put it back.
    DialogService* previous = nullptr;

private Q_SLOTS:
    void init()
    {
        QVERIFY(company.open());
        dialogs = new ScriptedDialogs;
        previous = DialogService::install(dialogs);
    }
    // The previous service goes back before the scripted one is deleted, so the installed pointer
    // does not refer to a dead object.
    void cleanup()
    {
        DialogService::install(previous);
        delete dialogs;
        company.close();
    }

    void screenShowsTheStoredChart()
    {
        TAccCatForm form;
        form.LoadChart();
        QCOMPARE(form.windowTitle(), QStringLiteral("科目表設定"));
        QCOMPARE(form.asset->topLevelItem(0)->text(0), QStringLiteral("1000 資產"));
        QCOMPARE(nodeCount(form.asset), 12);
        // The 14 expense nodes are 11 accounts without children, as the picker test counts them,
        // and three accounts above them, 6000 included.
        QCOMPARE(nodeCount(form.expense), 14);
        // Tab indexes start at 0 while captions start at 1, so index 6 is the tab for the 7000
        // accounts. The ampersand makes the digit the tab's keyboard shortcut.
        QCOMPARE(form.accPageControl->tabText(6), QStringLiteral("&7其他收入"));
        QCOMPARE(form.ActiveCategoryName(), QStringLiteral("資產"));
        QVERIFY(form.findChild<QWidget*>(QStringLiteral("settingsPanel")));
        QCOMPARE(form.registeredMessages().at(30).second, QStringLiteral("已有傳票, 無法匯入"));
    }

    // The handler for the modal dialog is registered before addAccClick(), because that call does
    // not return until the dialog has closed. What the dialog showed is copied into locals and
    // compared afterwards.
    void addThroughTheScreen()
    {
        TAccCatForm form;
        form.LoadChart();
        select(form, 1200);
        QString proposed, parent, category;
        expectModal<TAccForm>([&](TAccForm* dialog) {
            proposed = dialog->accCode->text();
            parent = dialog->parentAcc->text();
            category = dialog->accCat->text();
            // 1215 replaces the proposed 1250 so that the new account has to land between 1210 and
            // 1220. Had the proposal been kept, sorting by code and appending at the end would
            // look the same.
            dialog->accCode->setText(QStringLiteral("1215"));
            // Typed key by key, so that the edit's own input handling runs; "petty" is expected to
            // be stored as "PETTY".
            QTest::keyClicks(dialog->searchKey, QStringLiteral("petty"));
            dialog->accName->setText(QStringLiteral("零用金"));
            dialog->YesAction->trigger();
        });
        form.addAccClick();
        QCOMPARE(proposed, QStringLiteral("1250"));
        QCOMPARE(parent, QStringLiteral("1200 流動資產"));
        QCOMPARE(category, QStringLiteral("資產"));
        QTreeWidgetItem* node = TAccCatForm::findNode(form.asset, 1200);
        // The tree is compared before the database, so a screen that saved correctly but placed
        // its node wrongly is told apart from one that failed to save.
        QCOMPARE(childCodes(node), (QStringList{"1210", "1215", "1220", "1230", "1240"}));
        QCOMPARE(form.asset->currentItem()->text(0), QStringLiteral("1215 零用金"));
        db.rollback(); // committed by the screen
        AccCat stored;
        QVERIFY(ChartRules::find(1215, &stored));
        QCOMPARE(stored.searchKey, QStringLiteral("PETTY"));
        // The stored type counts from 1, unlike the tab index: assets are type 1 on tab 0.
        QCOMPARE(int(stored.type), 1);
        QCOMPARE(accountChildren(1200), QStringLiteral("1210,1215,1220,1230,1240"));
    }

    void addRefusals()
    {
        // The two lines balance, 10 on 1210 against -10 on 4100. What matters here is that 1210
        // now has a voucher and so may not become a parent.
        storeVoucher(3, tavixTDateTime(2024, 5, 1, 10, 0, 0), {{1210, 10}, {4100, -10}});
        db.commit();
        TAccCatForm form;
        form.LoadChart();
        // With no current item there is no parent to add under, which gives the first of the two
        // messages.
        form.asset->setCurrentItem(nullptr);
        form.addAccClick();
        select(form, 1210);
        form.addAccClick(); // refused before the dialog opens
        QCOMPARE(dialogs->texts(), (QStringList{"請先選擇母帳戶.", "帳戶1210已有一些傳票, 不能在此加入子帳戶."}));
        // 52 is the size of the built-in chart, so neither refused attempt stored an account.
        QCOMPARE(lumora::ChartOfAccounts::accountCount(), 52);
    }

    // Changing a code moves the account as well: 1210 becomes 1225 and goes from first place to
    // between 1220 and 1230. The name is left as the dialog filled it in.
    void changeThroughTheScreen()
    {
        TAccCatForm form;
        form.LoadChart();
        select(form, 1210);
        QString shownName;
        expectModal<TAccForm>([&](TAccForm* dialog) {
            shownName = dialog->accName->text();
            dialog->accCode->setText(QStringLiteral("1225"));
            dialog->YesAction->trigger();
        });
        form.updateAccClick();
        QCOMPARE(shownName, QStringLiteral("現金"));
        QCOMPARE(childCodes(TAccCatForm::findNode(form.asset, 1200)), (QStringList{"1220", "1225", "1230", "1240"}));
        db.rollback();
        QCOMPARE(accountChildren(1200), QStringLiteral("1220,1225,1230,1240"));
        // A top account is not changed.
        select(form, 1000);
        // No dialog handler is registered for this call, since the refusal comes as a message
        // before an account dialog opens.
        form.updateAccClick();
        QCOMPARE(dialogs->texts().last(), QStringLiteral("不能更改主帳戶."));
    }

    // A drag starts from the current node, so each select() decides what is dragged.
    // assetDragOver() answers whether a target is allowed and assetDragDrop() carries out the
    // move.
    void dragThroughTheScreen()
    {
        TAccCatForm form;
        form.LoadChart();
        select(form, 1000);
        form.assetStartDrag();
        QVERIFY(!form.dragNode); // a top account is not dragged
        select(form, 1220);
        form.assetStartDrag();
        QVERIFY(form.dragNode);
        // 1221 is a child of 1220. Dropping 1220 there would make the account its own ancestor and
        // cut the branch off from the tree.
        QVERIFY(!form.assetDragOver(TAccCatForm::findNode(form.asset, 1221))); // its own subtree
        QVERIFY(!form.assetDragOver(TAccCatForm::findNode(form.asset, 1000))); // a top account
        select(form, 1240);
        form.assetStartDrag();
        QVERIFY(form.assetDragOver(TAccCatForm::findNode(form.asset, 1210)));
        // The dragged account is placed in front of the target under the target's parent, so 1240
        // now comes before 1210. Children therefore need not be in code order after a drag.
        form.assetDragDrop(TAccCatForm::findNode(form.asset, 1210));
        // The drop ends the drag; a node left here would be taken for one still being dragged.
        QVERIFY(!form.dragNode);
        QCOMPARE(childCodes(TAccCatForm::findNode(form.asset, 1200)), (QStringList{"1240", "1210", "1220", "1230"}));
        db.rollback();
        QCOMPARE(accountChildren(1200), QStringLiteral("1240,1210,1220,1230"));
    }

    void deleteThroughTheScreen()
    {
        TAccCatForm form;
        form.LoadChart();
        select(form, 1112);
        form.deleteAccClick(); // answered No
        QVERIFY(TAccCatForm::findNode(form.asset, 1112));
        // The answer is queued before the click that asks, because deleteAccClick() asks and acts
        // within the one call.
        dialogs->answer(true);
        form.deleteAccClick();
        dialogs->answer(true);
        select(form, 1111);
        form.deleteAccClick();
        QCOMPARE(dialogs->texts(), (QStringList{"刪除帳戶'1112 辦公室設備折舊' ?", "刪除帳戶'1112 辦公室設備折舊' ?",
                                                "刪除帳戶'1111 辦公室設備成本' ?"}));
        QTreeWidgetItem* node = TAccCatForm::findNode(form.asset, 1110);
        // Both children of 1110 are gone and 1110 itself stays, now as an account without
        // children.
        QCOMPARE(node->childCount(), 0);
        db.rollback();
        QCOMPARE(accountChildren(1110), QString());
        // A parent with children and a top account's only child.
        select(form, 1200);
        // 1200 still has children and is refused without a question, which is why its message
        // comes directly after the three questions, at index 3.
        form.deleteAccClick();
        dialogs->answer(true);
        // Deleting 7100 leaves 7200 as the last child of 7000, which sets up the refusal that
        // follows. The queued Yes shows that agreement does not override the rule.
        select(form, 7100);
        form.deleteAccClick();
        dialogs->answer(true);
        select(form, 7200);
        form.deleteAccClick();
        const QStringList texts = dialogs->texts();
        QCOMPARE(texts.at(3), QStringLiteral("請先刪除'1200 流動資產'的子帳戶."));
        QCOMPARE(texts.last(), QStringLiteral("主帳戶最少要有一個子帳戶."));
        QVERIFY(ChartRules::find(7200));
    }

    // The closing falls on 31 March at 23:59. Voucher 1 has exactly that time and counts as
    // closed; vouchers 2 and 3 are later and can move. Hence the dialog announces 2, two lines
    // arrive on 1221 and one stays on 1210.
    void transferThroughTheScreen()
    {
        storeClosing(tavixTDateTime(2024, 3, 31, 23, 59, 0), {});
        storeVoucher(1, tavixTDateTime(2024, 3, 31, 23, 59, 0), {{1210, 10}, {4100, -10}});
        storeVoucher(2, tavixTDateTime(2024, 4, 1, 0, 0, 0), {{1210, 20}, {4100, -20}});
        storeVoucher(3, tavixTDateTime(2024, 4, 2, 0, 0, 0), {{1210, 30}, {4100, -30}});
        db.commit();
        TAccCatForm form;
        form.LoadChart();
        // An account whose lines all lie in the closed period has nothing to move.
        storeVoucher(4, tavixTDateTime(2024, 3, 1, 0, 0, 0), {{1240, 5}, {4100, -5}});
        // The voucher on 1240 is dated 1 March, before the closing, so the transfer ends with a
        // message and no dialog opens.
        select(form, 1240);
        form.transferButtonClick();
        QCOMPARE(dialogs->texts().last(), QStringLiteral("沒有可轉移的傳票."));
        select(form, 1210);
        QString from, amount;
        bool panelShown = false;
        int targets = 0;
        expectModal<TAccMoveForm>([&](TAccMoveForm* dialog) {
            from = dialog->fromAcc->text();
            amount = dialog->amount->text();
            // isHidden() reads the panel's own flag, so the result does not depend on whether the
            // windows around it are visible.
            panelShown = !dialog->yearEndPanel->isHidden();
            // The chart has 35 accounts without children; the source account is left out, which
            // leaves 34 targets.
            targets = dialog->toAcc->count();
            dialog->toAcc->setCurrentIndex(dialog->toAcc->findText(QStringLiteral("1221 銀行儲蓄")));
            dialog->YesAction->trigger();
        });
        form.transferButtonClick();
        QCOMPARE(from, QStringLiteral("1210 現金"));
        QCOMPARE(amount, QStringLiteral("2"));
        QVERIFY(panelShown);
        QCOMPARE(targets, 34);
        QCOMPARE(dialogs->texts().last(), QStringLiteral("己成功轉移2個傳票."));
        // Drops what was not committed, so the two counts below describe the transfer as the
        // screen committed it.
        db.rollback();
        dbCursor<Voucher> lines;
        QCOMPARE(lines.select("accCat.accCode=1221"), 2);
        QCOMPARE(lines.select("accCat.accCode=1210"), 1);
    }

    void exportAndImportThroughTheScreen()
    {
        QTemporaryDir dir;
        ScriptedFileChooser chooser;
        // Puts the scripted chooser in place of the file dialog until the end of the test. Its
        // answers are queued ahead of each export or import.
        ScopedService<FileChooser> use(&chooser);
        TAccCatForm form;
        form.LoadChart();
        // The answer has no suffix and the file is then found as chart.txt, so the export adds
        // ".txt" itself.
        chooser.answers << dir.filePath(QStringLiteral("chart"));
        form.exportButtonClick();
        // The export ends on the last tab, index 7, whereas a successful import returns to tab 0.
        QCOMPARE(form.accPageControl->currentIndex(), 7);
        QFile file(dir.filePath(QStringLiteral("chart.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), lumora::ChartText::write(lumora::BuiltinChart::trees()));
        // Over a file on disk: one question naming it; No writes nothing.
        QFile kept(dir.filePath(QStringLiteral("kept.txt")));
        QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("old") == 3);
        kept.close();
        chooser.answers << dir.filePath(QStringLiteral("kept"));
        dialogs->answer(false);
        // Remembers how many dialogs came before, so that mid(asked) gives just those of this
        // export. The comparison then also proves that there was a single question.
        const int asked = dialogs->asked.size();
        form.exportButtonClick();
        QCOMPARE(dialogs->texts().mid(asked), QStringList{QStringLiteral("檔案存在, 取代它嗎?\n") + kept.fileName()});
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        // A file that cannot be written is said so.
        chooser.answers << dir.filePath(QStringLiteral("missing/chart.txt"));
        // The folder "missing" was not created, so the file cannot be opened for writing.
        form.exportButtonClick();
        QVERIFY(dialogs->texts().last().startsWith(QStringLiteral("無法寫入檔案: ")));

        // Removes one account so that a later import leaves a trace: 51 accounts and 11 asset
        // nodes before it, 52 and 12 after. Without this, an import that did nothing would pass.
        QVERIFY(ChartRules::deleteAccount(1112, {}).isNull());
        db.commit();
        form.LoadChart();
        QCOMPARE(nodeCount(form.asset), 11);
        // The screen has to be visible for the import to ask for a file; a hidden one loads the
        // built-in chart instead, as hiddenScreenLoadsTheBuiltinChart() shows.
        form.show();
        chooser.answers << QString(); // cancelled: nothing happens
        form.importButtonClick();
        QCOMPARE(lumora::ChartOfAccounts::accountCount(), 51);
        // A picture named chart.txt: said to be no chart text (none of its bytes shown), the chart kept.
        QByteArray png;
        {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(Qt::red);
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
        }
        // A separate folder lets the picture have the name chart.txt without overwriting the real
        // export, which is imported further down.
        QFile picture(dir.filePath(QStringLiteral("picture/chart.txt")));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("picture"))) && picture.open(QIODevice::WriteOnly));
        picture.write(png);
        picture.close();
        chooser.answers << picture.fileName();
        form.importButtonClick();
        QCOMPARE(dialogs->texts().last(), QStringLiteral("匯入檔不是科目表文字檔, 無法匯入\n") + picture.fileName());
        QCOMPARE(lumora::ChartOfAccounts::accountCount(), 51);
        QCOMPARE(nodeCount(form.asset), 11);
        chooser.answers << dir.filePath(QStringLiteral("chart.txt"));
        form.importButtonClick();
        QCOMPARE(nodeCount(form.asset), 12);
        QCOMPARE(lumora::ChartOfAccounts::accountCount(), 52);
        QCOMPARE(form.accPageControl->currentIndex(), 0);
        // With a voucher the import is refused and nothing changes.
        storeVoucher(1, tavixTDateTime(2024, 4, 1, 0, 0, 0), {{1210, 20}, {4100, -20}});
        // The file is the one that was just imported without complaint, so the refusal can come
        // only from the voucher.
        chooser.answers << dir.filePath(QStringLiteral("chart.txt"));
        form.importButtonClick();
        QCOMPARE(dialogs->texts().last(), QStringLiteral("已有傳票, 無法匯入"));
        form.hide();
    }

    // The first run loads the built-in chart through a screen that is never shown.
    void hiddenScreenLoadsTheBuiltinChart()
    {
        // init() has already opened a company with a chart, so it is closed and opened again
        // without one.
        company.close();
        QVERIFY(company.open(CompanyFixture::Empty));
        TAccCatForm form;
        form.importButtonClick();
        // The built-in chart brings its top accounts along, so this call finds none missing and
        // the count stays at 52.
        form.InsertMissingTopAccounts();
        QCOMPARE(lumora::ChartOfAccounts::accountCount(), 52);
        QCOMPARE(accountChildren(1200), QStringLiteral("1210,1220,1230,1240"));
        QCOMPARE(nodeCount(form.expense), 14);
        QVERIFY(dialogs->asked.isEmpty());
    }

    // The settings panel is loaded with the chart and may keep the screen open when it closes.
    void settingsPanelSlot()
    {
        struct Panel : TAccCatSettings {
            using TAccCatSettings::TAccCatSettings;
            int loads = 0;
            bool allowClose = false;
            void LoadSettings() override { ++loads; }
            bool FormClose() override { return allowClose; }
        };
        Panel* made = nullptr;
        // The maker is static and applies to forms built later, so it has to be set before the
        // form exists. The lambda keeps the panel's address in made for the checks.
        TAccCatForm::setSettingsMaker(
            [&made](TAccCatForm* form, QWidget* area) { return made = new Panel(form, area); });
        {
            TAccCatForm form;
            // Cleared as soon as the form has its panel, so the setting does not reach later
            // forms; the form named plain at the end confirms it.
            TAccCatForm::setSettingsMaker({});
            QVERIFY(made && form.settings == made);
            // Being a child of settingsPanel, the panel is deleted together with the form. made
            // must not be used after this block.
            QCOMPARE(made->parentWidget(), form.settingsPanel);
            form.LoadChart();
            QCOMPARE(made->loads, 1);
            form.show();
            // FormClose() returns false here, so the close action leaves the screen visible. Once
            // allowClose is set, the same action hides it with the result Accepted.
            form.closeAction->trigger();
            QVERIFY(form.isVisible());
            made->allowClose = true;
            form.closeAction->trigger();
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        TAccCatForm plain;
        QVERIFY(!plain.settings);
    }

    // A database failure inside a handler is shown; it never leaves the handler.
    void databaseFailureIsShown()
    {
        TAccCatForm form;
        form.LoadChart();
        select(form, 1240);
        // The connection is closed after the chart was loaded, so the next handler that reads the
        // database fails while the tree is already filled.
        db.close();
        form.transferButtonClick();
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(TAccCatForm::findNode(form.asset, 1240)->text(0), QStringLiteral("1240 存貨"));
    }

    void printThroughTheScreen()
    {
        Config config;
        config.companyName = QStringLiteral("小店公司");
        insert(config);
        db.commit();
        TAccCatForm form;
        form.LoadChart();
        const ReportTable table = form.printTable();
        // The 52 accounts and one caption row.
        QCOMPARE(table.rowCount(), 53);
        QCOMPARE(table.fixedRows(), 1);
        QCOMPARE(table.colWidths(), QVector<int>{680});
        QCOMPARE(table.cell(0, 0), QStringLiteral("第一層        第二層        第三層      第四層"));
        // Cells are addressed by column, then row. Row 4 follows 1000, 1100 and 1110, so it is the
        // first account on the fourth level, indented by 36 blanks.
        QCOMPARE(table.cell(0, 4), QString(36, QLatin1Char(' ')) + QStringLiteral("--- 1111 辦公室設備成本"));
        QString h1, h2;
        int rows = 0;
        expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* preview) {
            h1 = preview->header1;
            h2 = preview->header2;
            rows = preview->table().rowCount();
            // Closes the preview from within the handler; printActionExecute() would otherwise not
            // return.
            preview->reject();
        });
        form.printActionExecute();
        QCOMPARE(h1, QStringLiteral("小店公司"));
        QCOMPARE(h2, QStringLiteral("科目表設定"));
        QCOMPARE(rows, 53);
    }

    // An empty message marks a row that the dialog must accept.
    void accountDialogChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("other first digit") << "2250"
                                           << "x"
                                           << "帳戶編號第一個數字必須是 '1' 字.";
        QTest::newRow("not a number") << "12A0"
                                      << "x"
                                      << "帳戶編號必須是數值.";
        QTest::newRow("empty code") << ""
                                    << "x"
                                    << "帳戶編號必須是數值.";
        // 12345678901 is made of digits but exceeds 2147483647, the largest int, so it is refused
        // with the same message as text that is no number.
        QTest::newRow("beyond int") << "12345678901"
                                    << "x"
                                    << "帳戶編號必須是數值.";
        // "12" begins with the parent's digit and is a number, so it passes even though the other
        // codes have four digits.
        QTest::newRow("no length check") << "12"
                                         << "x"
                                         << "";
        QTest::newRow("empty name") << "1250"
                                    << ""
                                    << "請輸入帳戶名稱.";
        QTest::newRow("blank name") << "1250"
                                    << "  "
                                    << "請輸入帳戶名稱.";
    }
    void accountDialogChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TAccForm dialog;
        // The first digit demanded of the code comes from this text: "1200 流動資產" gives the '1' in
        // the message.
        dialog.parentAcc->setText(QStringLiteral("1200 流動資產"));
        dialog.accCode->setText(code);
        dialog.accName->setText(name);
        dialog.YesActionExecute();
        // value(0) gives an empty string when nothing was shown, so accepted and refused rows
        // share this comparison; at(0) would stop on the empty list.
        QCOMPARE(dialogs->texts().value(0), message);
        QCOMPARE(dialog.result() == QDialog::Accepted, message.isEmpty());
        if (message.isEmpty()) QCOMPARE(dialog.code(), code.toInt());
    }

    void accountDialogSearchKeyIsUpperCase()
    {
        TAccForm dialog;
        QTest::keyClicks(dialog.searchKey, QStringLiteral("cash1"));
        QCOMPARE(dialog.searchKey->text(), QStringLiteral("CASH1"));
        dialog.NoActionExecute();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void pickerListsLeafAccounts()
    {
        TAccSelectForm picker;
        // Accounts without children on each tab, 35 together. The grids have a caption in row 0,
        // hence the subtraction of 1 below.
        const int expected[8] = {7, 4, 3, 3, 3, 11, 2, 2};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(picker.accPageControl->AccountGrid(i)->rowCount() - 1, expected[i]);
            QCOMPARE(picker.accPageControl->AccountGrid(i)->fixedRows(), 1);
        }
        QCOMPARE(picker.accPageControl->currentIndex(), 0);
        QStringList tab1;
        for (int r = 1; r < picker.asset->rowCount(); ++r) tab1 << picker.asset->cell(0, r);
        QCOMPARE(tab1, (QStringList{"1111", "1112", "1210", "1221", "1222", "1230", "1240"}));
        QCOMPARE(picker.asset->cell(0, 0), QStringLiteral("帳戶編號"));
        QCOMPARE(picker.asset->colWidth(1), 300);
        QVERIFY(picker.selectedAccount.isNull());

        // The caption row chooses nothing.
        picker.asset->setCurrent(0, 0);
        picker.saveActionExecute();
        QVERIFY(picker.result() != QDialog::Accepted);
        QVERIFY(picker.selectedAcc.isNull());

        // Row 3 is the third account, 1210, as the caption takes row 0 and 1111 and 1112 come
        // first.
        picker.asset->setCurrent(0, 3);
        picker.saveActionExecute();
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.selectedText, QStringLiteral("1210 現金"));
        QCOMPARE(picker.selectedAcc, accountByCode(1210));
        QCOMPARE(picker.selectedAccount, accountByCode(1210));
    }

    void pickerDoubleClickAndCancel()
    {
        TAccSelectForm picker;
        picker.accPageControl->setCurrentIndex(5);
        // Column 1 is the name column; the choice still gives code and name, because the row
        // decides.
        picker.expense->setCurrent(1, 2);
        picker.assetDblClick(picker.expense);
        QCOMPARE(picker.selectedText, QStringLiteral("6200 佣金及費用"));

        TAccSelectForm cancelled;
        cancelled.closeAction->trigger();
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
        QVERIFY(cancelled.selectedAcc.isNull());
        QVERIFY(cancelled.selectedText.isEmpty());
    }

    // An account that got its first child is no longer offered.
    void pickerDropsANewParent()
    {
        // 1210 has no vouchers in this test, so it may take a child. That turns it into a parent
        // and 1211 into the account to be offered.
        QVERIFY(ChartRules::addAccount(1210, 1, 1211, QStringLiteral("零用金"), QString()).isNull());
        TAccSelectForm picker;
        QVERIFY(!picker.accPageControl->selectAccount(1210));
        // Selecting also makes the row current, which is what the save action reads next.
        QVERIFY(picker.accPageControl->selectAccount(1211));
        picker.saveActionExecute();
        QCOMPARE(picker.selectedText, QStringLiteral("1211 零用金"));
    }

    void accountTabs()
    {
        AccountTabs tabs;
        QCOMPARE(tabs.objectName(), QStringLiteral("accPageControl"));
        QCOMPARE(tabs.widget(2)->objectName(), QStringLiteral("TabSheet3"));
        QCOMPARE(tabs.AccountGrid(7)->objectName(), QStringLiteral("otherExpense"));
        // Grids are numbered 0 to 7; the index just past them gives null.
        QVERIFY(!tabs.AccountGrid(8));
        tabs.setColumns({"帳戶編號", "帳戶名稱", "借項", "貸項"}, {100, 300, 150, 150});
        int seen = 0;
        // The callback runs once per account added and the return value is the same total, 35. The
        // first argument is the tab to show afterwards.
        QCOMPARE(tabs.FillAccountTabs(5, [&](int, const AccCat&) { ++seen; }), 35);
        QCOMPARE(seen, 35);
        QCOMPARE(tabs.currentIndex(), 5);
        QCOMPARE(tabs.ActiveAccountGrid(), tabs.AccountGrid(5));
        TStringGrid* expense = tabs.AccountGrid(5);
        QCOMPARE(expense->colCount(), 4);
        QCOMPARE(expense->rowCount(), 12);
        QCOMPARE(expense->cell(3, 0), QStringLiteral("貸項"));
        QCOMPARE(expense->cell(1, 11), QStringLiteral("折舊"));
        // Filling again appends, as every screen's filler does; refill starts over.
        tabs.FillAccountTabs();
        // The 12 rows already there, caption included, plus the 11 expense accounts again make 23.
        // A caller that wants fresh contents has to use refill().
        QCOMPARE(expense->rowCount(), 23);
        tabs.refill();
        QCOMPARE(expense->rowCount(), 12);
        QVERIFY(tabs.selectAccount(6420));
        QCOMPARE(tabs.currentIndex(), 5);
        QCOMPARE(AccountTabs::selectedCode(tabs.ActiveAccountGrid()), 6420);
        // The caption row has no account and gives 0, so callers can treat 0 as nothing chosen.
        QCOMPARE(AccountTabs::rowCode(expense, 0), 0);
    }
};

QTEST_MAIN(AccountScreensTest)
#include "tst_AccountScreens.moc"
