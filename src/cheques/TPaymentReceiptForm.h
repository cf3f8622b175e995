#pragma once
// TPaymentReceiptForm: prints a payment receipt for a customer receipt on a page the user lays out in
// millimetres: the payer's name, the amount in figures and in English words on up to two lines, what
// the payment is for, the date, the bank and the cheque number. The layout lives in the single row of
// PaymentReceiptSetup; the page preview is redrawn from the boxes, and every box is checked first.

#include <optional>

#include "cheques/ReceiptLayout.h"
#include "platform/PageDocument.h"
#include "shell/TSForm.h"

class QPushButton;
class QRadioButton;
class PagePreviewWidget;
class TALEdit;

class TPaymentReceiptForm : public TSForm {
    Q_OBJECT
public:
    explicit TPaymentReceiptForm(QWidget* owner = nullptr);
    // What the receipt form hands over; then the words and the page.
    void setHandOff(const QString& name, const QString& date, const QString& bank, const QString& cheque,
                    const QString& amount, const QString& payment);

    void RecordToForm(const lumora::cheques::PaymentReceiptSetup& r);
    // False, with the box's message and the focus there, when a box does not read.
    bool FormToRecord(lumora::cheques::PaymentReceiptSetup& r);
    // The first words line of the amount; amount2 takes the second. Nothing when the amount is refused.
    std::optional<QString> AmountInEnglishWords(const QString& amountText);

    // Words, then redraw; false with message "3" when the amount is refused.
    bool chineseButtonClick();
    // Checks every box, then draws the page; false (the preview kept) when a box does not read.
    bool refreshClick();
    void zoomInActionExecute();
    void zoomOutActionExecute();
    void savelActionExecute();
    void printActionExecute();
    void exitActionExecute();

    const PageDocument& document() const { return doc_; }
    bool layoutChanged = false;

    struct Row {
        TALEdit* text;
        TALEdit* top;
        TALEdit* left;
        QPushButton* font;
    };
    Row nameRow, amountRow, amountTextRow, amount2Row, paymentRow, dateRow, bankRow, chequeRow;
    TALEdit *name, *amount, *amountText, *amount2, *payment, *date, *bank, *cheque;
    TALEdit* separateLen;
    TALEdit* pageHeight;
    TALEdit* pageWidth;
    QRadioButton* verticalOrient;
    QRadioButton* horizontalOrient;
    PagePreviewWidget* GmPreview1;
    QPushButton *refresh, *zoomIn, *zoomOut, *saveButton, *cPrint, *cCancel, *helpButton;
    QAction *updateAction, *zoomInAction, *zoomOutAction, *savelAction, *printAction, *exitAction, *helpAction;

private:
    void fontClick(TALEdit* text);
    std::optional<int> position(TALEdit* box);
    PageDocument doc_;
};
