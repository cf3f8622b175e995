/*
 * Shows the chart of accounts as eight trees, one a tab, and turns clicks, drags and file choices
 * into calls on ChartRules, VoucherPosting and ChartImportCheck. A tree item carries its account
 * code, and code is what survives a rebuild: a successful add, change, delete or drop reads the
 * chart again, refills the trees, finds the account by code and then commits. The button handlers
 * run inside guarded(), which reloads the trees after a failure. Item pointers, dragNode among
 * them, die whenever showTrees() runs, so handlers take codes and texts out of items first.
 */
#include "ledger/accounts/TAccCatForm.h"

#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "ledger/accounts/AccountTabs.h"
#include "ledger/accounts/ChartImportCheck.h"
#include "ledger/accounts/TAccForm.h"
#include "ledger/accounts/TAccMoveForm.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "output/TPrintPreviewUForm.h"
#include "platform/AtomicFile.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/Failures.h"
#include "shell/Fonts.h"
#include "shell/Services.h"

#include <QComboBox>
#include "shell/DateField.h"

using lumora::ChartMessage;
using lumora::ChartNode;
using lumora::ChartRules;
using lumora::VoucherPosting;
namespace chartKeys = lumora::chartKeys;

namespace {
// Holds the maker in a function-local static, so it exists from the first call on, whichever of
// setter or constructor comes first. The form constructor reads it once: a maker set later affects
// just the forms built after that.
TAccCatForm::SettingsMaker& settingsMakerSlot()
{
    static TAccCatForm::SettingsMaker maker;
    return maker;
}
const QString kTextFilter = QStringLiteral("Text File (*.txt)");
} // namespace

// ---- settings panel and trees ---------------------------------------------------------------

TAccCatSettings::TAccCatSettings(TAccCatForm* form, QWidget* parent) : QWidget(parent), m_form(form) {}

// In-place editing is off because a double click on an item opens the change dialog instead. The
// form pointer is used without a null check by the drag handlers, so a tree needs a form that
// outlives it.
TAccTree::TAccTree(TAccCatForm* form, QWidget* parent) : QTreeWidget(parent), m_form(form)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(true);
}

// Lets the form choose the dragged account first; when it leaves dragNode null (no current item,
// or a top account) no drag begins at all.
void TAccTree::startDrag(Qt::DropActions)
{
    m_form->assetStartDrag();
    if (!m_form->dragNode) return;
    // Copy: the screen moves the account itself and rebuilds the tree; the view must not remove
    // the dragged row on its own.
    QTreeWidget::startDrag(Qt::CopyAction);
}

// Takes a drag from this same tree alone, so an account cannot be dragged to another category's
// tree or in from another program.
void TAccTree::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->source() == this && m_form->dragNode)
        e->acceptProposedAction();
    else
        e->ignore();
}

// Asks the form again for the item under the pointer, since the answer changes from row to row.
// Over blank space itemAt() gives null, which assetDragOver() refuses.
void TAccTree::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->source() == this && m_form->assetDragOver(itemAt(e->position().toPoint()))) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

// Replaces the base class handler without calling it, as that would insert a copy of the dragged
// row on its own. The drop is checked, accepted, and then carried out later by assetDragDrop().
void TAccTree::dropEvent(QDropEvent* e)
{
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    if (e->source() != this || !m_form->assetDragOver(target)) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The trees are rebuilt by the drop: do it once the drag has finished with its items.
    const int code = TAccCatForm::nodeCode(target);
    TAccCatForm* form = m_form;
    // The target travels as a code and is looked up again when the timer fires, because an item
    // pointer would dangle if the trees were rebuilt in between. With the form as context object,
    // the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, form, [form, code] {
        if (QTreeWidget* tree = form->ActiveTree()) form->assetDragDrop(TAccCatForm::findNode(tree, code));
    });
}

// ---- the screen -----------------------------------------------------------------------------

void TAccCatForm::setSettingsMaker(SettingsMaker maker) { settingsMakerSlot() = std::move(maker); }

// Builds the pages before filling them: showTrees() writes through m_trees, which the page
// callbacks set. Actions are made before the buttons that are bound to them, and the settings
// panel comes last, when the trees are filled.
TAccCatForm::TAccCatForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("AccCatForm"));
    setWindowTitle(QStringLiteral("科目表設定"));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    setPreferredSize(QSize(1024, 636));
    for (const auto& m : ChartRules::messages()) MessageText(m.first, m.second);

    auto* layout = new QVBoxLayout(this);
    accPageControl = new QTabWidget(this);
    accPageControl->setObjectName(QStringLiteral("accPageControl"));
    accPageControl->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { height: 30px; }"));
    for (int i = 0; i < 8; ++i) {
        // The callback keeps i by value, so each page's tree lands in its own slot: page 0 in
        // m_trees[0], page 7 in m_trees[7]. The named members below are copies of these pointers
        // and need the loop to have finished.
        AccountTabs::addCategoryPage(accPageControl, i, [this, i](QWidget* page) {
            auto* t = new TAccTree(this, page);
            t->setObjectName(AccountTabs::gridName(i));
            connect(t, &QTreeWidget::itemDoubleClicked, this, [this] { updateAccClick(); });
            m_trees[i] = t;
            return t;
        });
    }
    asset = m_trees[0];
    liability = m_trees[1];
    stock = m_trees[2];
    income = m_trees[3];
    cost = m_trees[4];
    expense = m_trees[5];
    otherIncome = m_trees[6];
    otherExpense = m_trees[7];
    layout->addWidget(accPageControl, 1);

    printAction = addKeyAction(QStringLiteral("printAction"), QStringLiteral("列印 F11"), QKeySequence(Qt::Key_F11),
                               [this] { printActionExecute(); });
    printAction->setToolTip(QStringLiteral("列印資料"));
    closeAction = addKeyAction(QStringLiteral("closeAction"), QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape),
                               [this] { closeActionExecute(); });
    helpAction = addHelpAction(QStringLiteral("account"));

    auto* buttonRow = new QWidget(this);
    buttonRow->setObjectName(QStringLiteral("buttonPanel"));
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const char* name, const char* text, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(text), buttonRow);
        b->setObjectName(QString::fromLatin1(name));
        if (hint) b->setToolTip(QString::fromUtf8(hint));
        buttons->addWidget(b);
        return b;
    };
    addAcc = button("addAcc", "加入帳戶", "加入新帳戶");
    deleteAcc = button("deleteAcc", "刪除帳戶", "刪除帳戶");
    updateAcc = button("updateAcc", "更改帳戶", "更改帳戶");
    transferButton = button("transferButton", "轉移帳戶", nullptr);
    exportButton = button("exportButton", "匯出", nullptr);
    importButton = button("importButton", "匯入", nullptr);
    buttons->addStretch();
    printButton = button("printButton", "", nullptr);
    bindButton(printButton, printAction);
    helpButton = button("helpButton", "", nullptr);
    bindButton(helpButton, helpAction);
    YesButton = button("YesButton", "", nullptr);
    bindButton(YesButton, closeAction);
    connect(addAcc, &QPushButton::clicked, this, [this] { addAccClick(); });
    connect(deleteAcc, &QPushButton::clicked, this, [this] { deleteAccClick(); });
    connect(updateAcc, &QPushButton::clicked, this, [this] { updateAccClick(); });
    connect(transferButton, &QPushButton::clicked, this, [this] { transferButtonClick(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportButtonClick(); });
    connect(importButton, &QPushButton::clicked, this, [this] { importButtonClick(); });
    layout->addWidget(buttonRow);

    settingsPanel = new QWidget(this);
    settingsPanel->setObjectName(QStringLiteral("settingsPanel"));
    auto* settingsLayout = new QVBoxLayout(settingsPanel);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(settingsPanel);

    accPageControl->setCurrentIndex(0);
    showTrees();

    // The slot may hold no maker, and a maker may return null; the other methods therefore test
    // settings before they use it.
    if (const SettingsMaker& maker = settingsMakerSlot()) {
        settings = maker(this, settingsPanel);
        if (settings) settingsLayout->addWidget(settings);
    }
    // Ends the reading the construction did.
    if (db.isOpen()) db.commit();
}

QString TAccCatForm::message(QLatin1String key)
{
    return MessageText(key, ChartRules::defaultText(key));
}

void TAccCatForm::showMessage(const ChartMessage& m)
{
    showInfo(m.text([this](const QString& key, const QString& def) { return MessageText(key, def); }), this);
}

// Turns a check's result into a condition: a message that holds something is shown and gives true,
// an empty one gives false and shows nothing. Callers return at once on true.
bool TAccCatForm::refused(const ChartMessage& m)
{
    if (m) showMessage(m);
    return bool(m);
}

QTreeWidgetItem* TAccCatForm::selectedNode() const
{
    QTreeWidget* t = ActiveTree();
    return t ? t->currentItem() : nullptr;
}

// Runs a handler and, if it failed, brings the screen back in line with the stored chart. Handlers
// may thus stop half way without tidying the trees themselves.
void TAccCatForm::guarded(const std::function<void()>& handler)
{
    if (guard(handler)) return;
    // The trees show the books as they are after the roll-back.
    try {
        // A second failure here, for instance with the connection gone, is swallowed so that it
        // does not leave an event handler as an exception; the trees then stay as far as they got.
        chart.LoadChart();
        showTrees();
    } catch (...) {}
}

QTreeWidget* TAccCatForm::tree(int index) const { return index >= 0 && index < 8 ? m_trees[index] : nullptr; }

QTreeWidget* TAccCatForm::ActiveTree() const { return tree(accPageControl->currentIndex()); }

QString TAccCatForm::ActiveCategoryName() const { return AccountTabs::categoryName(accPageControl->currentIndex()); }

// Gives 0 for a null item, so callers can pass on the result of a lookup without testing it.
int TAccCatForm::nodeCode(const QTreeWidgetItem* node) { return node ? node->data(0, Qt::UserRole).toInt() : 0; }

// Walks the whole tree in pre-order and returns the first item with the code, or null when there
// is none or the tree itself is null.
QTreeWidgetItem* TAccCatForm::findNode(QTreeWidget* tree, int code)
{
    if (!tree) return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (nodeCode(*it) == code) return *it;
    return nullptr;
}

// Tags the item it is given and then creates and fills the items below it. The caller creates the
// item itself, with its text, which is why showTrees() makes the root items and leaves their codes
// to this call.
void TAccCatForm::AddChildNodes(const ChartNode& record, QTreeWidgetItem* node)
{
    node->setData(0, Qt::UserRole, record.code);
    for (const ChartNode& child : record.children) {
        auto* item = new QTreeWidgetItem(node, QStringList{child.text});
        AddChildNodes(child, item);
    }
}

void TAccCatForm::showTrees()
{
    // clear() deletes the items, so a drag node kept past this point would dangle.
    dragNode = nullptr;
    for (int n = 0; n < 8; ++n) {
        QTreeWidget* t = m_trees[n];
        t->clear();
        for (const ChartNode& root : chart.trees[size_t(n)]) {
            auto* item = new QTreeWidgetItem(t, QStringList{root.text});
            AddChildNodes(root, item);
        }
        // Expanding comes after the items are in, as it affects those present; it also leaves the
        // view scrolled anywhere, hence the return to the first root.
        t->expandAll();
        if (t->topLevelItemCount() > 0) t->scrollToItem(t->topLevelItem(0));
    }
}

void TAccCatForm::LoadChart()
{
    guarded([this] {
        chart.LoadChart();
        showTrees();
        if (settings) settings->LoadSettings();
    });
}

// Searches the active tab's tree alone. A code that is not found there leaves the rebuilt tree
// without a selection being set, which is no error.
void TAccCatForm::reloadAndSelect(int code)
{
    chart.LoadChart();
    showTrees();
    if (QTreeWidget* t = ActiveTree()) {
        if (QTreeWidgetItem* node = findNode(t, code)) {
            t->setCurrentItem(node);
            t->scrollToItem(node);
        }
    }
}

void TAccCatForm::addAccClick()
{
    guarded([this] {
        QTreeWidgetItem* node = selectedNode();
        TAccForm dialog(this);
        dialog.accCat->setText(ActiveCategoryName());
        if (!node) {
            showInfo(message(chartKeys::ChooseParent), this);
            return;
        }
        const int parentCode = nodeCode(node);
        if (refused(ChartRules::checkAddUnder(parentCode))) return;
        dialog.parentAcc->setText(node->text(0));
        dialog.accCode->setText(QString::number(ChartRules::proposeCode(parentCode)));
        int code = 0;
        // The dialog calls this to store its entries; false means refused, with the reason already
        // shown. The code is kept outside the lambda because the user may have altered the
        // proposed one, and the reload must select the account as stored.
        dialog.store = [&] {
            code = dialog.code();
            // The category counts from 1 where tabs count from 0: on the third tab, index 2, the
            // account is added to category 3.
            return !refused(ChartRules::addAccount(parentCode, accPageControl->currentIndex() + 1, code,
                                                   dialog.accName->text(), dialog.searchKey->text()));
        };
        if (dialog.exec() != QDialog::Accepted) {
            // A cancel commits as well, to end the reading done for the checks and the proposed
            // code.
            db.commit();
            return;
        }
        reloadAndSelect(code);
        db.commit();
    });
}

// Serves the button and a double click alike, working on the current item. Top accounts are turned
// away here, before the rules are asked, so node->parent() is safe to use further down.
void TAccCatForm::updateAccClick()
{
    guarded([this] {
        QTreeWidgetItem* node = selectedNode();
        if (!node) {
            showInfo(message(chartKeys::ChooseAccount), this);
            return;
        }
        TAccForm dialog(this);
        dialog.accCat->setText(ActiveCategoryName());
        if (!node->parent()) {
            showInfo(message(chartKeys::ChangeTopAccount), this);
            return;
        }
        const int code = nodeCode(node);
        if (refused(ChartRules::checkChange(code))) return;
        AccCat record;
        ChartRules::find(code, &record);
        dialog.parentAcc->setText(node->parent()->text(0));
        dialog.accCode->setText(QString::number(code));
        dialog.accName->setText(record.chinese);
        dialog.searchKey->setText(record.searchKey);
        int newCode = 0;
        dialog.store = [&] {
            newCode = dialog.code();
            return !refused(ChartRules::changeAccount(code, newCode, dialog.accName->text(), dialog.searchKey->text()));
        };
        if (dialog.exec() != QDialog::Accepted) {
            db.commit();
            return;
        }
        // Selects by the new code: after 1101 is changed to 1105, no item is left to find under
        // 1101.
        reloadAndSelect(newCode);
        db.commit();
    });
}

void TAccCatForm::deleteAccClick()
{
    guarded([this] {
        QTreeWidgetItem* node = selectedNode();
        if (!node) {
            showInfo(message(chartKeys::ChooseAccount), this);
            return;
        }
        if (node->childCount() > 0) {
            showInfo(message(chartKeys::DeleteChildrenFirst) + node->text(0) + QStringLiteral("'的子帳戶."), this);
            return;
        }
        const int code = nodeCode(node);
        const QString text = node->text(0);
        // Read before the reload deletes the node; 0 stands for an account without a parent.
        int parentCode = node->parent() ? nodeCode(node->parent()) : 0;
        bool deleted = false;
        // The question is handed over as a callback, so the rules decide when it is put to the
        // user. Two results come back: a refusal has a message, while a "no" has none and just
        // leaves deleted false.
        const ChartMessage refusal = ChartRules::deleteAccount(
            code, [this, text](const QString&) { return askYesNo(message(chartKeys::DeleteQuestion) + text + QStringLiteral("' ?"), this); },
            &deleted);
        if (refused(refusal) || !deleted) return;
        reloadAndSelect(parentCode);
        db.commit();
    });
}

void TAccCatForm::assetStartDrag()
{
    QTreeWidget* t = ActiveTree();
    dragNode = t ? t->currentItem() : nullptr;
    // Top accounts are the fixed roots of their trees and do not move.
    if (dragNode && !dragNode->parent()) dragNode = nullptr;
}

// The one test for a drop, used while hovering, on dropping and again just before the move. The
// target must be an account below a top account, in the active tree, and outside the dragged
// branch.
bool TAccCatForm::assetDragOver(QTreeWidgetItem* target) const
{
    if (!dragNode || !target || !target->parent() || target == dragNode) return false;
    if (target->treeWidget() != ActiveTree()) return false;
    // Climbs from the target to its root, looking for the dragged account. Dragging 1100 onto 1110
    // beneath it meets 1100 on the first step up and is refused, as a branch cannot hang below
    // itself.
    for (const QTreeWidgetItem* up = target; up; up = up->parent())
        if (up == dragNode) return false;
    return true;
}

void TAccCatForm::assetDragDrop(QTreeWidgetItem* target)
{
    guarded([this, target] {
        // Checked again because this runs after the drop event has returned: the target may no
        // longer be found and so be null, or a rebuild may have cleared dragNode.
        if (!assetDragOver(target)) {
            dragNode = nullptr;
            return;
        }
        const int code = nodeCode(dragNode);
        const bool moved = ChartRules::drop(code, nodeCode(target));
        dragNode = nullptr;
        if (!moved) return;
        reloadAndSelect(code);
        db.commit();
    });
}

// Moves the open voucher lines of one account to another. The account must be a leaf below a top
// account, and the plan and the open lines are settled before the dialog appears, so it opens just
// when there is something to move.
void TAccCatForm::transferButtonClick()
{
    guarded([this] {
        QTreeWidgetItem* node = selectedNode();
        if (!node) {
            showInfo(message(chartKeys::ChooseAccount), this);
            return;
        }
        if (!node->parent()) {
            showInfo(message(chartKeys::ChangeTopAccount), this);
            return;
        }
        if (node->childCount() > 0) {
            showInfo(message(chartKeys::MoveHasChildren), this);
            return;
        }
        ChartRules::TransferPlan plan;
        if (refused(ChartRules::planTransfer(nodeCode(node), &plan))) return;
        const std::vector<oid_t> lines = VoucherPosting::openLinesOf(plan.account);
        if (lines.empty()) {
            showInfo(message(chartKeys::NothingToMove), this);
            return;
        }
        TAccMoveForm dialog(this);
        dialog.fromAcc->setText(node->text(0));
        dialog.toAcc->addItems(plan.targetTexts);
        dialog.toAcc->setCurrentIndex(0);
        dialog.yearEndPanel->setVisible(plan.hasClosing);
        if (plan.hasClosing) dialog.yearEndDate->setDateTime(plan.closingDate.asDateTime());
        dialog.amount->setText(QString::number(lines.size()));
        // -1 means that no move was made; a move of 0 or more lines overwrites it, and the test
        // after the dialog tells the two apart.
        int moved = -1;
        dialog.store = [&] {
            // The choice is an index into plan.targets, which runs parallel to the texts in the
            // box. An empty box gives -1, which the range test stops.
            const int target = dialog.toAcc->currentIndex();
            if (target >= 0 && size_t(target) < plan.targets.size())
                moved = VoucherPosting::moveOpenLines(plan.account, plan.targets[size_t(target)]);
            return true;
        };
        if (dialog.exec() != QDialog::Accepted || moved < 0) return;
        db.commit();
        showInfo(message(chartKeys::Moved) + QString::number(moved) + QStringLiteral("個傳票."), this);
    });
}

ReportTable TAccCatForm::printTable() { return ChartRules::printTable(chart.trees, message(chartKeys::PrintHeader)); }

void TAccCatForm::printActionExecute()
{
    guarded([this] {
        QString company = companyNameText();
        dbCursor<Config> config;
        // The name in the stored configuration wins; without a configuration row the default
        // fetched above is printed.
        if (config.select() > 0) company = config->companyName;
        TPrintPreviewUForm preview(this);
        preview.SetHeaders(company, windowTitle(), QString());
        preview.SetTable(printTable());
        preview.exec();
    });
}

void TAccCatForm::closeActionExecute() { done(Accepted); }

// Closing passes through here, so the settings panel can keep the form open by returning false
// from FormClose(). Without a panel, close keeps its initial true.
void TAccCatForm::done(int r)
{
    bool close = true;
    guarded([this, &close] {
        if (settings) close = settings->FormClose();
    });
    if (close) TSForm::done(r);
}

void TAccCatForm::exportButtonClick()
{
    guarded([this] {
        const QString path = FileChooser::current().saveTarget(
            this, QString(), QString(), kTextFilter,
            replaceQuestion(MessageText(chartKeys::FileExists, QStringLiteral("檔案存在, 取代它嗎?"))),
            [](const QString& chosen) { return withDefaultExtension(chosen, QStringLiteral("txt")); });
        if (path.isEmpty()) return;
        // Steps through the tabs and leaves the eighth one showing; the bytes written come from
        // chart, not from the trees on screen.
        for (int i = 0; i < 8; ++i) accPageControl->setCurrentIndex(i);
        QString error;
        if (!writeFileAtomically(path, chart.exportBytes(), &error))
            showMessage(ChartMessage{chartKeys::FileWrite, path,
                                     error.isEmpty() ? QString() : QLatin1Char('\n') + error});
    });
}

// Has two sources: with the form on screen the user picks a file, while a call on a form not shown
// imports the built-in chart without asking for one.
void TAccCatForm::importButtonClick()
{
    guarded([this] {
        const bool fromFile = isVisible();
        QString path;
        if (fromFile) {
            path = FileChooser::current().openFileName(this, QString(), QString(), kTextFilter);
            if (path.isEmpty()) return;
        }
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Run on the spot, so that the guard object restores the cursor on return or exception,
        // before refused() can open a message box under a wait cursor.
        const ChartMessage refusal = [&] {
            struct Restore {
                ~Restore() { QGuiApplication::restoreOverrideCursor(); }
            } restore;
            return fromFile ? lumora::ChartImportCheck::importFile(chart, path)
                            : lumora::ChartImportCheck::importText(chart, lumora::BuiltinChart::text());
        }();
        if (refused(refusal)) return;
        // Reads the chart back rather than trusting what was parsed, and lets the settings panel,
        // which may show accounts too, load again.
        LoadChart();
        accPageControl->setCurrentIndex(0);
    });
}
