#pragma once
// TChequeHKPrintForm: prints one cheque on a bank's pre-printed form. The user picks a bank format,
// checks payee, amount, date and options on the cheque panel and presses F11: the texts are rebuilt
// from the edits, the cheque number is checked, the page goes to the format's printer (or "PDF"),
// and only once the page was taken does the format's cheque number move on by one (committed).
// Formats are added, changed and deleted through the layout designer.

#include <optional>

#include "cheques/ChequeLayout.h"
#include "cheques/ChequePanel.h"
#include "shell/TSForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class DateField;
class TALEdit;

// The keys of the cheque print screen's messages.
namespace chequePrintKeys {
inline constexpr QLatin1String AmountError("AMOUNT");       // the amount is no amount
inline constexpr QLatin1String ThreeLines("THREE_LINES");   // the amount's words need a third line
inline constexpr QLatin1String ChequeNoError("CHEQUE_NO");  // the cheque number is no number
inline constexpr QLatin1String NoFormat("NO_FORMAT");       // no cheque format yet
inline constexpr QLatin1String PrinterGone("PRINTER_GONE"); // the format's printer is gone
inline constexpr QLatin1String NoFormatPrinter("NO_FORMAT_PRINTER"); // the format names no printer, printers are listed
inline constexpr QLatin1String DeleteQuestion("DELETE");    // the question before deleting a format
inline constexpr QLatin1String FileExists("FILE_EXISTS");
} // namespace chequePrintKeys

class TChequeHKPrintForm : public TSForm {
    Q_OBJECT
public:
    explicit TChequeHKPrintForm(QWidget* owner = nullptr);

    // What the payment form hands over.
    void setHandOff(const QString& description, const QString& payee, const QString& amount);

    void bankChange();
    // Rebuilds every text from the edits; false (with the message unless quiet) when the amount is
    // refused or the words need a third line. Words that need a third line are not shown in part: the
    // panel says in their place that they do not fit the layout's width (wordsNote).
    bool chineseDollarClick(bool quiet = false);
    void transDateChange();
    void printActionExecute();
    void insertCategoryClick();
    void updateCategoryClick();
    void deleteCategoryClick();
    void exitActionExecute();

    // The printed page as F11 would send it (after the texts were rebuilt).
    PageDocument chequePage() const;

    lumora::cheques::ChequePanel* panel;
    QComboBox* bank;
    TALEdit* chequeNo;
    TALEdit* chequeAmount;
    TALEdit* description;
    DateField* transDate;
    QRadioButton* chineseDollar;
    QRadioButton* englishDollar;
    QCheckBox* printPayeeOnly;
    QCheckBox* printBearer;
    QCheckBox* addStar;
    QCheckBox* manYear;
    QLabel* wordsNote; // on the panel, never printed: the words do not fit the layout's width
    QPushButton *AddBtn, *EditBtn, *DelBtn, *ShowBtn, *SaveBtn, *CloseBtn;
    QAction *printAction, *exitAction, *helpAction;
    // The hidden print settings of the loaded format.
    QComboBox* printer; // the installed printers, then "PDF"
    bool englishMonth = false;
    lumora::cheques::ChequeLayout loaded;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The designer's dialog for a layout (nothing when cancelled).
    std::optional<lumora::cheques::ChequeLayout> design(const lumora::cheques::ChequeLayout* current);
    void fillBanks(qint64 choose);
    QString missingPrinter_;
};
