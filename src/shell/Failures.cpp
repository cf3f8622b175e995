/*
 * Shows an exception in the words of the nearest TSForm, searching from owner upwards.
 */
#include "shell/Failures.h"

#include "shell/Dialogs.h"
#include "shell/TSForm.h"

#include <QWidget>

FailureWords failureWordsOf(QWidget* owner)
{
    // The returned lookup keeps a bare form pointer, so it must not outlive that form.
    for (QWidget* w = owner; w; w = w->parentWidget())
        if (auto* form = qobject_cast<TSForm*>(w))
            return [form](const QString& key, const QString& text) { return form->MessageText(key, text); };
    return FailureWords();
}

void showFailure(const std::exception& e, QWidget* owner) { showInfo(failureMessage(e, failureWordsOf(owner)), owner); }
