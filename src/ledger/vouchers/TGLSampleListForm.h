#pragma once
// TGLSampleListForm "範本": the voucher samples by name with remark, line count and debit total; find
// by part of a name, rename, delete, choose. Column 0 holds each row's sample (oid, 1 px wide): on OK
// the caller reads chosenSample(). The column widths are kept as ColumnWidth rows of type 6.

#include "shell/TSForm.h"
#include "store/Store.h"

class QAction;
class TALEdit;
class QPushButton;
class TStringGrid;

// The keys of the sample list's messages (the column captions are keys "1" to "5").
namespace sampleListKeys {
inline constexpr QLatin1String DeleteOne("6"); // the head of "delete the sample '...'?"
inline constexpr QLatin1String AskName("7");   // the name of the sample
} // namespace sampleListKeys

class TGLSampleListForm : public TSForm {
    Q_OBJECT
public:
    explicit TGLSampleListForm(QWidget* owner = nullptr);

    void LoadSamples();
    void YesButtonClick();
    void deleteCustomerClick();
    void updateButtonClick();
    void searchKeyKeyPress(); // Enter in the search edit
    void closeActionExecute();
    void FormClose();

    // The selection's top row (-1 without a selection), and its sample (0 for none or the caption row).
    int topRow() const;
    oid_t chosenSample() const;
    void selectRow(int row);

    TStringGrid* grid = nullptr;
    QPushButton *deleteCustomer = nullptr, *updateButton = nullptr, *YesButton = nullptr, *NoButton = nullptr;
    TALEdit* searchKey = nullptr;
    QAction* closeAction = nullptr;

public Q_SLOTS:

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
};
