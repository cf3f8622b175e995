#pragma once
// The ledger settings panel of the chart screen: start date, next voucher number, decimal places,
// list order and length, the days-back limit, whether voucher times are shown, and the opening-
// balance button "開始值設定" (shown while no voucher exists). It loads its controls when the chart
// screen loads its chart and checks and stores them when the screen closes (LedgerSettings).
// Messages come from the chart screen's table ("24" to "28", "30"); without a screen, the defaults.

#include "ledger/accounts/TAccCatForm.h"

class QCheckBox;
class QComboBox;
class DateField;
class QLabel;
class QPushButton;
class TALEdit;
class TGeneralLedgerForm;

class LedgerSettingsPanel : public TAccCatSettings {
    Q_OBJECT
public:
    explicit LedgerSettingsPanel(TAccCatForm* form, QWidget* parent = nullptr);

    DateField* beginDate = nullptr;
    TALEdit* generalLedger = nullptr;
    QComboBox* dec_len = nullptr;
    QComboBox* orderMethod = nullptr;
    TALEdit* listCount = nullptr;
    TALEdit* day = nullptr;
    QCheckBox* showTime = nullptr;
    QCheckBox* signature = nullptr; // hidden, carried through
    TALEdit* pageHeight = nullptr;  // hidden with its label, carried through
    QPushButton* initButton = nullptr;

    // The controls from the stored row (they keep what they show without one).
    void LoadSettings() override;
    // Checks and stores; false keeps the screen open (a number field that is no integer).
    bool FormClose() override;

    // The opening balances: a voucher form prepared with one line per asset, liability and equity
    // account, shown modally; afterwards the button hides and the next number follows once a voucher
    // exists; then commit.
    void initButtonClick();
    void prepareOpeningBalances(TGeneralLedgerForm& voucherForm);
    void finishOpeningBalances();

private:
    QString message(const QString& key, const QString& defaultText) const;
    QLabel* m_pageHeightLabel = nullptr;
};
