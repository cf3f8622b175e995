#pragma once
// TSampleForm "建立示範資料庫": adds generated vouchers (DemoLedgerBuilder) to the ledger. F10 starts
// a run; while it runs the progress bar moves per voucher, the window stays painted, and Esc or the
// close button stops it: nothing of a stopped run stays, and the screen says so.

#include "shell/TSForm.h"

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class DateField;
class TALEdit;

class TSampleForm : public TSForm {
    Q_OBJECT
public:
    explicit TSampleForm(QWidget* owner = nullptr);

    void YesActionExecute(); // F10
    void NoActionExecute();  // Esc: stops a run, else closes
    bool isRunning() const { return m_running; }
    void reject() override;

    TALEdit* currentAmount;
    TALEdit* amount;
    DateField* fromDate;
    DateField* toDate;
    QProgressBar* ProgressBar1;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QPushButton* helpButton;
    QAction* YesAction;
    QAction* NoAction;
    QAction* helpAction;

private:
    QString message(const QString& key);
    bool m_running = false;
    bool m_stop = false;
};
