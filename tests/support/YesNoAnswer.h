#pragma once
// The program's own yes/no dialog answered as a person answers it, for tests that show the real dialog in
// place of scripted answers: Enter or Esc pressed on whatever has the focus, or a click on the No button.

#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <functional>

#include "GridEditor.h"
#include "WhenModal.h"
#include "shell/TYesNoForm.h"

struct YesNoAnswer {
    enum How { Enter, Escape, NoButton };
    QString asked;   // the question shown
    QString focused; // the objectName of the button that had the focus
};

// Watches for the next TYesNoForm and answers it `how`, then runs `then` (to watch for the dialog that
// answer brings); a dialog that never comes fails the test.
inline void answerYesNo(YesNoAnswer& out, YesNoAnswer::How how, std::function<void()> then = {})
{
    expectModal<TYesNoForm>([&out, how, then](TYesNoForm* dialog) {
        out.asked = dialog->msg->text();
        QWidget* focus = dialog->focusWidget();
        out.focused = focus ? focus->objectName() : QString();
        if (how == YesNoAnswer::NoButton)
            clickAt(dialog->NoButton, dialog->NoButton->rect().center());
        else
            QTest::keyClick(focus ? focus : dialog, how == YesNoAnswer::Enter ? Qt::Key_Return : Qt::Key_Escape);
        if (then) then();
    });
}
