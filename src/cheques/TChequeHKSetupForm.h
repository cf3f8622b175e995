#pragma once
// TChequeHKSetupForm: the cheque layout designer. The user draws the nine elements of a bank format
// on FormDesigner1 (over Panel1) or types their places in centimetres, picks fonts, options, the
// printer and the print margins, names the format, previews it (F3) and keeps templates (Ctrl+S
// save, "載入" load, "更改" rename, Ctrl+D delete; each committed when done). Save (F4) only checks
// and closes with OK: the opener copies the layout out with GetLayout and writes it.

#include "cheques/ChequeLayout.h"
#include "cheques/ChequePanel.h"
#include "shell/TLForm.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class TALEdit;

// The keys of the cheque setup screen's messages.
namespace chequeSetupKeys {
inline constexpr QLatin1String LeftMarginError("1");        // the left margin read for a save or a layout
inline constexpr QLatin1String TopMarginError("2");         // the top margin read for a save or a layout
inline constexpr QLatin1String NoName("3");                 // the format has no name
inline constexpr QLatin1String PreviewLeftMarginError("4"); // the left margin read for the preview
inline constexpr QLatin1String PreviewTopMarginError("5");  // the top margin read for the preview
inline constexpr QLatin1String PortraitMargins("6");        // the question whether to set portrait margins
inline constexpr QLatin1String SaveTemplate("7");           // the question before storing a template
inline constexpr QLatin1String DeleteTemplate("8");         // the question before deleting a template
inline constexpr QLatin1String FontNameTooLong("9");
} // namespace chequeSetupKeys

class TChequeHKSetupForm : public TLForm {
    Q_OBJECT
public:
    explicit TChequeHKSetupForm(QWidget* owner = nullptr);

    // The designer's layout (every field but chequeNo, which `layout` keeps). False, with the message,
    // when a margin is not a number or a place does not fit its field.
    bool GetLayout(lumora::cheques::ChequeLayout& layout);
    void SetLayout(const lumora::cheques::ChequeLayout& layout);

    void FormDesigner1SelectControl(QLabel* label);
    void FormDesigner1ControlDblClick(QLabel* label);
    void dataChange();
    void fontButtonClick();
    void chineseDollarClick();
    void englishMonthClick();
    void addStarClick();
    void crossChange();
    void verticalOrientClick();
    void saveActionExecute();
    void exitActionExecute();
    void previewActionExecute();
    void saveTemplateActionExecute();
    void setupButtonClick();
    void updateBtnClick();
    void deleteTemplateActionExecute();

    lumora::cheques::ChequePanel* panel;
    lumora::cheques::FormDesigner* FormDesigner1;
    QComboBox* data;
    TALEdit* left;
    TALEdit* top;
    TALEdit* width;
    TALEdit* leftMargin;
    TALEdit* topMargin;
    QComboBox* setupTemplate;
    TALEdit* name;
    QRadioButton* verticalOrient;
    QRadioButton* horizontalOrient;
    QComboBox* printer;
    QCheckBox* englishMonth;
    QRadioButton* englishDollar;
    QRadioButton* chineseDollar;
    TALEdit* cross;
    QCheckBox* addStar;
    QCheckBox* manYear;
    QPushButton *ShowBtn, *CloseBtn, *SaveBtn, *PrintBtn, *FontBtn, *SetupBtn, *updateBtn;
    QAction *previewAction, *saveAction, *exitAction, *helpAction, *saveTemplateAction, *deleteTemplateAction,
        *fontAction;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void placeKeyPress(TALEdit* edit, int which);
    std::optional<float> margin(TALEdit* edit, const QString& key, const QString& text);
    void fillTemplates(qint64 choose);
    QString cmText(int pixels) const;
    bool shown_ = false;
};
