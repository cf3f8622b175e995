#pragma once
// TCategoryForm ("類別設定"): the small dialog in which a party category is typed: its name, the id
// prefix and the counter. Its caller fills it for a change and reads it after OK; the rules
// (PartyCategories) judge the texts.

#include "shell/TSForm.h"

class QPushButton;
class TALEdit;

// The key of the category dialog's one message.
namespace categoryKeys {
inline constexpr QLatin1String NoName("1"); // the name is empty
} // namespace categoryKeys

class TCategoryForm : public TSForm {
    Q_OBJECT
public:
    explicit TCategoryForm(QWidget* owner = nullptr);

    // "儲存": an exactly empty name is refused here (blanks pass); otherwise OK.
    void uSaveClick();

    TALEdit* name;
    TALEdit* initString;
    TALEdit* count;
    QPushButton* BitBtn1; // 儲存
    QPushButton* BitBtn2; // 關閉
};
