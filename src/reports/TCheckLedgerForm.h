#pragma once
// TCheckLedgerForm "帳戶交易查詢": the lines of one leaf account between two dates (AccountEnquiry),
// with the opening, the totals and the final balance; print (F11) and export (Ctrl+E, six workbook
// columns), each naming the account, and the vouchers behind the rows: open (double click, Enter, "傳票"), add ("加入傳票"), delete
// ("刪除"), move up F3 and down F4 (EnquiryVoucherActions). Report screens drill down through
// showAccount.

#include <optional>

#include "reports/AccountEnquiry.h"
#include "shell/TSForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class DateField;
class ReportGrid;
class TALEdit;

class TCheckLedgerForm : public TSForm {
    Q_OBJECT
public:
    explicit TCheckLedgerForm(QWidget* owner = nullptr);

    int selectedAccCode = 0;
    QLineEdit* account;
    QPushButton *selectAccButton, *queryButton, *detailButton, *createButton, *deleteCustomer, *upButton,
        *downloadButton, *printButton, *closeButton;
    DateField *fromDate, *toDate;
    QLineEdit *remark, *description;
    TALEdit* amountSearch;
    QComboBox* sortBy;
    QLabel *previousBalance, *totalDebit, *totalCredit, *totalBalance;
    ReportGrid* grid;
    QAction *printAction, *exportAction, *closeAction, *upAction, *downAction;

    void queryButtonClick();
    void selectAccButtonClick();
    void printActionExecute();
    void exportActionExecute();
    void gridDblClick();
    void createButtonClick();
    void deleteCustomerClick();
    void upActionExecute() { move(-1); }
    void downActionExecute() { move(1); }

    const lumora::EnquiryResult& result() const { return m_result; }

    // The account's lines up to `to` (from `from` when given, else the screen's own from date), shown
    // over `owner` until closed.
    static void showAccount(QWidget* owner, int code, const QDateTime& to, const std::optional<QDateTime>& from = {});

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool runQuery();
    void move(int step);
    oid_t selectedVoucher() const;
    QString text(const QString& key);
    lumora::EnquiryResult m_result;
};
