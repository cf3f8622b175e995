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

// The keys of the receipt screen's messages.
namespace paymentReceiptKeys {
inline constexpr QLatin1String Saved("1");          // the layout was stored
inline constexpr QLatin1String SaveChanges("2");    // the question before closing with changes
inline constexpr QLatin1String AmountError("3");    // the amount is no amount
inline constexpr QLatin1String PaperSizeError("4"); // the paper size is no size
inline constexpr QLatin1String PlaceError("5");     // a place is no number or does not fit
inline constexpr QLatin1String FontNameTooLong("6");
inline constexpr QLatin1String NoPrinterPdf("7"); // no printer: the question whether to write a PDF file
inline constexpr QLatin1String FileExists("FILE_EXISTS");
inline constexpr QLatin1String WordsTooWide("WORDS_WIDTH"); // the amount's words run past the page's edge
} // namespace paymentReceiptKeys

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

    // Words, then redraw; false with message "3" when the amount is refused, and with the words'
    // message when they run past the page's edge.
    bool chineseButtonClick();
    // Checks every box, then draws the page; false (the preview kept) when a box does not read. Words
    // that run past the page's edge are not drawn: the page says so in their place.
    bool refreshClick();
    // Whether the page drawn last holds the amount's words whole (a receipt is printed only then).
    bool wordsFit() const { return wordsFit_; }
    void zoomInActionExecute();
    void zoomOutActionExecute();
    void savelActionExecute();
    void printActionExecute();
    // Esc and the close box: a changed layout is asked about first ("設定已更改, 儲存嗎?").
    void exitActionExecute();
    void done(int result) override;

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
    QString wordsTooWideText();
    PageDocument doc_;
    bool wordsFit_ = true;
};
