#pragma once
// The chart-of-accounts screen "科目表設定": eight account trees, one per category, with adding,
// changing, deleting and dragging accounts, moving one account's voucher lines to another, printing
// the chart, and exporting and importing it as a chart text file. The rules live in
// lumora::ChartRules; every handler calls them, shows their refusal with the screen's message
// table, and rebuilds its trees from the database after a change.
//
// The ledger settings sit in `settingsPanel` below the buttons: the voucher layer installs a
// maker (setSettingsMaker / TAccCatSettingsRegistration) whose panel the constructor puts there.
// The panel loads its controls at the end of LoadChart and stores them when the screen closes
// (FormClose, whatever closes it); with no maker installed the area stays empty. The panel reaches
// the screen's message table through the form (keys "24" to "28" and "30" are registered).
//
// Opener: construct with the owner, LoadChart(), exec(), commit, free.

#include <QTreeWidget>
#include <functional>

#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/accounts/ChartRules.h"
#include "shell/TSForm.h"

class QAction;
class QPushButton;
class QTabWidget;
class TAccCatForm;
class TStringGrid;

// The part of the chart screen that edits the ledger settings.
class TAccCatSettings : public QWidget {
    Q_OBJECT
public:
    explicit TAccCatSettings(TAccCatForm* form, QWidget* parent = nullptr);
    // End of LoadChart: the controls from the stored settings.
    virtual void LoadSettings() {}
    // The screen is closing: check and store. False keeps the screen open.
    virtual bool FormClose() { return true; }

protected:
    TAccCatForm* m_form;
};

// One category's tree; hands its drags and drops to the screen.
class TAccTree : public QTreeWidget {
    Q_OBJECT
public:
    TAccTree(TAccCatForm* form, QWidget* parent);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TAccCatForm* m_form;
};

class TAccCatForm : public TSForm {
    Q_OBJECT
public:
    using SettingsMaker = std::function<TAccCatSettings*(TAccCatForm* form, QWidget* area)>;
    // The maker of the settings panel every new chart screen gets (empty: none).
    static void setSettingsMaker(SettingsMaker maker);

    explicit TAccCatForm(QWidget* owner = nullptr);

    // The trees from AccCat (a category whose top account is missing keeps its tree), then the
    // settings panel's LoadSettings.
    void LoadChart();
    QTreeWidget* ActiveTree() const;
    QString ActiveCategoryName() const;
    QTreeWidget* tree(int index) const; // 0 to 7, none otherwise
    // Under the node: one child node per account of the chart node, in order.
    void AddChildNodes(const lumora::ChartNode& record, QTreeWidgetItem* node);
    static int nodeCode(const QTreeWidgetItem* node);
    // The node of the account in the tree, none when it shows none.
    static QTreeWidgetItem* findNode(QTreeWidget* tree, int code);

    void addAccClick();
    void updateAccClick();
    void deleteAccClick();
    void transferButtonClick();
    void printActionExecute();
    void closeActionExecute();
    void exportButtonClick();
    void importButtonClick();

    // Dragging within the active tree.
    void assetStartDrag();
    bool assetDragOver(QTreeWidgetItem* target) const;
    void assetDragDrop(QTreeWidgetItem* target);

    // The chart into AccCat (not committed): the node's subtree / every missing top account.
    dbReference<AccCat> InsertSubtree(const lumora::ChartNode& node) { return chart.InsertSubtree(node); }
    void InsertMissingTopAccounts() { chart.InsertMissingTopAccounts(); }

    // The chart's print: the caption row, then one row per node.
    ReportTable printTable();

    // Every close road comes here: the settings panel may keep the screen open.
    void done(int r) override;

    lumora::ChartOfAccounts chart; // the trees the screen shows and the load tree
    QTreeWidgetItem* dragNode = nullptr;
    dbReference<AccCat> purchaseTax;
    dbReference<AccCat> saleTax;

    QTabWidget* accPageControl;
    QTreeWidget* asset;
    QTreeWidget* liability;
    QTreeWidget* stock;
    QTreeWidget* income;
    QTreeWidget* cost;
    QTreeWidget* expense;
    QTreeWidget* otherIncome;
    QTreeWidget* otherExpense;
    QPushButton* addAcc;
    QPushButton* deleteAcc;
    QPushButton* updateAcc;
    QPushButton* transferButton;
    QPushButton* printButton;
    QPushButton* helpButton;
    QPushButton* YesButton;
    QPushButton* exportButton;
    QPushButton* importButton;
    QWidget* settingsPanel;              // the area of the ledger settings
    TAccCatSettings* settings = nullptr; // the panel in it, when a maker is installed
    QAction* printAction;
    QAction* closeAction;
    QAction* helpAction;

private:
    void showMessage(const lumora::ChartMessage& m);
    // Shows a refusal; true when there was one.
    bool refused(const lumora::ChartMessage& m);
    QTreeWidgetItem* selectedNode() const;
    QString message(QLatin1String key);
    void showTrees();
    // Rebuilds the trees from the database and selects the account's node in the active tree.
    void reloadAndSelect(int code);
    // Runs a handler: a database error rolls back, is shown, and the trees are rebuilt.
    void guarded(const std::function<void()>& handler);
    QTreeWidget* m_trees[8] = {};
};

// Installs the settings panel's maker during static initialisation, from a unit compiled into the
// program (lumora_register_screens), e.g.
//   static const TAccCatSettingsRegistration reg([](TAccCatForm* f, QWidget* area) { return new MyPanel(f, area); });
struct TAccCatSettingsRegistration {
    explicit TAccCatSettingsRegistration(TAccCatForm::SettingsMaker maker)
    {
        TAccCatForm::setSettingsMaker(std::move(maker));
    }
};
