#pragma once
// TGeneralLedgerListForm: the voucher list ("傳票列表", main window F4). Lists voucher headers by a
// date range, a remark fragment or a voucher number, in date, number or remark order, up to a count;
// adds and changes vouchers through the voucher form, deletes one or several, prints the list in two
// layouts or chosen vouchers one page each, sets up the list print's column widths, and imports
// vouchers from a workbook or, through the online import's screens, from the sales server. Each row keeps its voucher's
// identity in the hidden last column. The rows are a report table shown through its model, so a long list opens at
// once.

#include <QVector>

#include "ledger/vouchers/VoucherListPrint.h"
#include "shell/TSForm.h"
#include "store/Store.h"

class QAction;
class QComboBox;
class DateField;
class QLabel;
class QProgressBar;
class QPushButton;
class TALEdit;
class TReportGrid;
class TStringGrid;
struct ImportProblem;
class ReportTable;
struct VoucherListRow;

class TGeneralLedgerListForm : public TSForm {
    Q_OBJECT
public:
    explicit TGeneralLedgerListForm(QWidget* owner = nullptr);
    ~TGeneralLedgerListForm() override;

    // Rebuilds the list from the filters and commits.
    void Search();

    void insertActionExecute();
    void deleteActionExecute();
    void updateActionExecute();
    void gridDblClick();
    void printActionExecute();
    void printSetupButtonClick();
    void ImportButtonClick();
    // The online sales import, served through extensions::VoucherListOnlineImport.
    void onlineImportButtonClick();
    void helpActionExecute();
    void closeActionExecute();
    void queryButtonClick();
    void FormClose();

    // The first and last selected rows (the current row when nothing is selected); -1 without rows.
    void selectedRows(int& first, int& last) const;
    // The voucher a list row names (0 for the caption row or an empty cell).
    oid_t rowVoucher(int row) const;

    // Controls (objectName = member name).
    QWidget* topPanel;
    DateField* fromDate;
    DateField* toDate;
    TALEdit* id;
    TALEdit* remark;
    QComboBox* sortBy;
    QComboBox* orderMethod;
    TALEdit* listCount;
    QPushButton* queryButton;
    QLabel* listAmount;
    TReportGrid* grid;  // row 0 the captions, then one row per voucher
    TStringGrid* eGrid; // the online sales import's work table
    QProgressBar* ProgressBar1;
    QWidget* bottomPanel;
    QPushButton* insertCustomer;
    QPushButton* deleteCustomer;
    QPushButton* updateCustomer;
    QPushButton* helpButton;
    QPushButton* printButton;
    QPushButton* printSetupButton;
    QPushButton* ImportButton;
    QPushButton* onlineImportButton;
    QPushButton* NoButton;
    QAction* insertAction;
    QAction* deleteAction;
    QAction* updateAction;
    QAction* printAction;
    QAction* helpAction;
    QAction* closeAction;

public Q_SLOTS:
    void done(int r) override;

private:
    QString msg(QLatin1String key, const char* defaultText);
    QString importProblemText(const ImportProblem& problem);
    ListMessages messages();
    // The list's table: the caption row, then the rows' cells.
    ReportTable listTable(const QVector<VoucherListRow>& rows);
    void listPrint();
    void voucherPages(int first, int last);
    bool askLayout(ListPrintLayout& layout);

    bool m_searching = false;
    bool m_closed = false;
};
