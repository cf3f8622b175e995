#pragma once
// The account dialog "帳戶設定" of the chart screen: the caller fills the category, the parent's
// node text, the proposed or current code, search key and name, shows it modally and on OK reads
// the code (code()), the search key (upper case) and the name back. The dialog checks only what
// the user typed: the code is a whole number, its first character is the parent's first code
// digit, and the name is not empty. It neither reads nor writes the database itself: its opener's
// `store`, run at OK once the checks pass, stores what was typed while the dialog is still open, so a
// refused store (a rule's refusal, books that cannot be written) leaves it open with what was typed.

#include "shell/TSForm.h"

class QAction;
class QLabel;
class QPushButton;
class TALEdit;

// The keys of the account dialog's messages.
namespace accountKeys {
inline constexpr QLatin1String CodeLength("1");     // the code is not four digits long
inline constexpr QLatin1String CodeNotNumber("2");  // the code is no number
inline constexpr QLatin1String CodeFirstDigit("3"); // the head of "the code must start with ..."
inline constexpr QLatin1String NoName("4");         // the name is empty
} // namespace accountKeys

class TAccForm : public TSForm {
    Q_OBJECT
public:
    explicit TAccForm(QWidget* owner = nullptr);

    void YesActionExecute(); // F10: the checks, then OK
    void NoActionExecute();  // Esc: Cancel
    // The code typed, as a whole number (0 when it is none).
    int code() const;
    // The opener's store of what was typed (TSForm::acceptStoring); empty: OK closes the dialog.
    std::function<bool()> store;

    TALEdit* accCat;
    TALEdit* parentAcc;
    TALEdit* accCode;
    TALEdit* searchKey;
    TALEdit* accName;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QAction* YesAction;
    QAction* NoAction;

private:
    void accCodeKeyPress(TALEdit* sender, QChar& key);
};
