#pragma once
// TQuickForm "快速加入表": the quick cash book. The user picks a main account, types one movement
// per row (account, date, description, paid out or paid in) and saves every row as a two-line
// voucher (QuickBookPosting); the grid prints through the preview's built-in page and moves out to
// and back from a workbook; F4 on a row 1 without a code is refused in the voucher's words. The opener:
// construct, FillAccountTabs, exec.

#include "ledger/quickbook/QuickBook.h"
#include "shell/TSForm.h"
#include "store/Store.h"

class AccountTabs;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TALEdit;
class TStringGrid;

class TQuickForm : public TSForm {
    Q_OBJECT
public:
    explicit TQuickForm(QWidget* owner = nullptr);

    void FillAccountTabs();
    TStringGrid* ActiveAccountGrid() const;
    void CalculateBalances();
    // The account choice: through the picker (fromButton) or the main account already set.
    void searchCustomerButtonClick(bool fromButton = true);
    // Makes the account the main account and shows it with its opening balance.
    void setMainAccount(const dbReference<AccCat>& account);

    void YesActionExecute();
    void NoActionExecute();
    void printActionExecute();
    void exportButtonClick();
    void ImportButtonClick();
    void helpActionExecute();
    void addRowButtonClick();
    void insertLineClick();
    void removeLineClick();
    bool gridKeyDown(int key);
    void gridSetEditText(int col, int row);
    void gridSelectCell(int col, int row);
    void assetDblClick(TStringGrid* tabGrid, int row);
    void remarkKeyPress(); // Enter in the header
    void FormClose();      // stores the grid's widths (done on every close)

    lumora::QuickRows rows() const;
    void setRows(const lumora::QuickRows& rows);
    // The open cell editor's text into its cell; false when the code typed there was refused (said, the
    // cursor back on it).
    bool commitCellEditor();

    dbReference<AccCat> mainAccount;
    int currentRow = 0;

    TALEdit* account = nullptr;
    QPushButton* searchCustomerButton = nullptr;
    TALEdit* remark = nullptr;
    QLabel *openBalance = nullptr, *closeBalance = nullptr;
    TStringGrid* grid = nullptr;
    AccountTabs* accPageControl = nullptr;
    QPushButton *addRowButton = nullptr, *exportButton = nullptr, *ImportButton = nullptr, *helpButton = nullptr,
                *printButton = nullptr, *YesButton = nullptr, *NoButton = nullptr;
    QAction *YesAction = nullptr, *NoAction = nullptr, *printAction = nullptr, *helpAction = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *insertLine = nullptr, *removeLine = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString msg(QLatin1String key);
    lumora::QuickWalkState walkState() const;
    void applyWalk(const lumora::QuickWalkState& s);
    void bringTabRowIntoView(int page, int k);
    // Row r's typed code, left other than by the walk: looked up as Enter looks it up; the refusal in the
    // screen's words ("" when the code was taken).
    QString codeLeft(int r);
    QString refusalText(const lumora::CodeRefusal& refusal);

    lumora::WalkTabs m_tabs;
    QString m_mainCode; // mainAccount's code
    lumora::StoreAccountLookup m_lookup;
    bool m_applying = false;
};
