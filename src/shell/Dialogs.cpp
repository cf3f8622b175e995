/*
 * Gives the program one set of functions for messages, questions and text input, and sends each
 * call to whichever dialog service is current. By default that service opens real modal forms;
 * another can be installed in its place, such as the scripted one, which records each question and
 * answers it without a window. Both sides report through the same bool results and the same in-out
 * value, so calling code does not change. The current service is a single global pointer, so
 * installing one affects every later call.
 */
#include "shell/Dialogs.h"

#include "shell/ALEdit.h"
#include "shell/TInputForm.h"
#include "shell/TWarningForm.h"
#include "shell/TYesNoForm.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

namespace {

ModalDialogs g_modal;
// Never null: install falls back to g_modal when it is given none.
DialogService* g_service = &g_modal;

// A caller passes such a word as the starting value of an input to choose a mode, so the value
// must be tested before it is overwritten.
const QString kUpperCase = QStringLiteral("UpperCase");
const QString kPassword = QStringLiteral("Password");

// Shows the dialog modally. Without a screen (the offscreen platform of the tests) nobody can
// answer it: after a while it is cancelled with a warning naming it, so a test that forgot to
// install its scripted answers fails at once instead of hanging.
int runModal(QDialog& dialog, const QString& text)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // The timer fires inside the event loop of exec. With the dialog as its context it is
        // dropped once the dialog is destroyed, so the captured reference cannot dangle; the text
        // is copied.
        QTimer::singleShot(5000, &dialog, [&dialog, text] {
            if (dialog.isVisible()) {
                qWarning("unanswered %s: %s", dialog.metaObject()->className(), qPrintable(text));
                dialog.reject();
            }
        });
    }
    return dialog.exec();
}

} // namespace

DialogService& DialogService::current() { return *g_service; }

// Returns the service that was current so the caller can put it back later. Only the pointer is
// kept, so the installed object must outlive its use here.
DialogService* DialogService::install(DialogService* service)
{
    DialogService* previous = g_service;
    g_service = service ? service : &g_modal;
    return previous;
}

void showInfo(const QString& text, QWidget* owner) { DialogService::current().showInfo(text, owner); }
bool showWarning(const QString& text, QWidget* owner, bool withYes)
{
    return DialogService::current().showWarning(text, owner, withYes);
}
bool askYesNo(const QString& text, QWidget* owner, bool yesFirst)
{
    return DialogService::current().askYesNo(text, owner, yesFirst);
}
bool askChoice(const QString& text, const QString& yesText, const QString& noText, QWidget* owner, bool yesFirst)
{
    return DialogService::current().askChoice(text, yesText, noText, owner, yesFirst);
}
bool inputWideText(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty)
{
    return DialogService::current().inputWideText(prompt, value, owner, allowEmpty);
}
bool inputText(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty)
{
    return DialogService::current().inputText(prompt, value, owner, allowEmpty);
}

// ---- the real dialogs -------------------------------------------------------------------------

void ModalDialogs::showInfo(const QString& text, QWidget* owner)
{
    TYesNoForm f(owner);
    f.setupInfo(text);
    runModal(f, text);
}

bool ModalDialogs::showWarning(const QString& text, QWidget* owner, bool withYes)
{
    TWarningForm f(owner);
    f.setup(text, withYes);
    return runModal(f, text) == QDialog::Accepted;
}

bool ModalDialogs::askYesNo(const QString& text, QWidget* owner, bool yesFirst)
{
    TYesNoForm f(owner);
    f.setupQuestion(text, yesFirst);
    return runModal(f, text) == QDialog::Accepted;
}

bool ModalDialogs::askChoice(const QString& text, const QString& yesText, const QString& noText, QWidget* owner,
                             bool yesFirst)
{
    TYesNoForm f(owner);
    f.setupQuestion(text, yesFirst);
    // Set after setupQuestion, so these captions are the ones that stay on the buttons.
    f.YesButton->setText(yesText);
    f.NoButton->setText(noText);
    return runModal(f, text) == QDialog::Accepted;
}

bool ModalDialogs::inputWideText(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty)
{
    TInputForm f(owner);
    const bool password = value == kPassword;
    // Cleared before the dialog runs, so after a cancel the caller holds an empty text and not the
    // mode word. Any other starting value is left as it was on cancel.
    if (password) value.clear();
    f.setup(prompt, password ? kPassword : value, allowEmpty, /*passwordMode=*/true);
    if (runModal(f, prompt) != QDialog::Accepted) return false;
    value = f.inputText->text();
    return true;
}

bool ModalDialogs::inputText(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty)
{
    TInputForm f(owner);
    // The narrow input knows no masked mode: "Password" is proposed as a plain text.
    f.setup(prompt, value, allowEmpty, /*passwordMode=*/false);
    if (runModal(f, prompt) != QDialog::Accepted) return false;
    value = f.inputText->text();
    return true;
}

// ---- scripted answers -------------------------------------------------------------------------

static QString ownerName(QWidget* owner) { return owner ? owner->objectName() : QString(); }

QStringList ScriptedDialogs::texts() const
{
    QStringList t;
    for (const Question& q : asked) t << q.text;
    return t;
}

QStringList ScriptedDialogs::texts(Kind kind) const
{
    QStringList t;
    for (const Question& q : asked)
        if (q.kind == kind) t << q.text;
    return t;
}

// Records the question first, so a responder already finds it in the asked list. Queued answers
// are used up in order before the responder is consulted; with neither, the call is counted as
// unanswered and a default Answer is returned.
ScriptedDialogs::Answer ScriptedDialogs::next(const Question& q)
{
    asked.append(q);
    if (!answers.isEmpty()) return answers.takeFirst();
    if (responder) return responder(q);
    ++unanswered;
    return {};
}

void ScriptedDialogs::showInfo(const QString& text, QWidget* owner)
{
    // Recorded directly and not through next, because a message has no result: it uses up no
    // queued answer, and a script lists answers only for calls that return one.
    asked.append({Kind::Info, text, QString(), false, ownerName(owner)});
}

bool ScriptedDialogs::showWarning(const QString& text, QWidget* owner, bool withYes)
{
    // The fourth field holds the flag of the kind asked: withYes here, yesFirst for a question,
    // allowEmpty for an input.
    return next({Kind::Warning, text, QString(), withYes, ownerName(owner)}).ok;
}

bool ScriptedDialogs::askYesNo(const QString& text, QWidget* owner, bool yesFirst)
{
    return next({Kind::YesNo, text, QString(), yesFirst, ownerName(owner)}).ok;
}

bool ScriptedDialogs::input(Kind kind, const QString& prompt, QString& value, QWidget* owner, bool allowEmpty)
{
    // Asked while value still holds the mode word, so the recorded question shows which mode the
    // caller wanted.
    const Answer a = next({kind, prompt, value, allowEmpty, ownerName(owner)});
    // Only the wide input treats the word as a mode, as in the real dialogs; the narrow one takes
    // it as plain text.
    const bool password = kind == Kind::InputWide && value == kPassword;
    const bool upper = value == kUpperCase;
    if (password) value.clear();
    if (!a.ok) return false;
    // As the dialog would: OK is refused on a blank text unless allowed.
    if (!allowEmpty && a.text.trimmed().isEmpty()) return false;
    // Starting from "UpperCase", an answer of "ab1" comes back as "AB1". The text is stored
    // untrimmed, since trimming serves only the blank test.
    value = upper ? a.text.toUpper() : a.text;
    return true;
}

bool ScriptedDialogs::inputWideText(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty)
{
    return input(Kind::InputWide, prompt, value, owner, allowEmpty);
}

bool ScriptedDialogs::inputText(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty)
{
    return input(Kind::Input, prompt, value, owner, allowEmpty);
}
