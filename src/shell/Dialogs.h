#pragma once
// The shared dialogs every screen shows its messages, questions and one-line inputs through.
// The five functions hand the question to the current DialogService: by default the modal
// dialogs TYesNoForm, TWarningForm and TInputForm (created, shown, freed on each call); tests
// install a ScriptedDialogs that records each question and answers from a queue:
//
//     ScriptedDialogs dialogs;
//     ScopedService<DialogService> use(&dialogs);
//     dialogs.answer(true);                       // the next question is answered Yes / OK
//     dialogs.answer(true, QStringLiteral("12")); // the next input is answered "12"
//     ... drive the screen ...
//     QCOMPARE(dialogs.asked.last().text, QStringLiteral("..."));
//
// Input modes: a value of "UpperCase" on entry starts an empty upper-case entry; "Password"
// (inputWideText only) starts an empty masked entry and clears the caller's value first; any
// other value is proposed as the answer. On Cancel the value keeps what it held when the dialog
// opened. Unless allowEmpty, OK (F4 or the button) refuses a text that is blank after trimming;
// Enter in the edit never accepts a blank text.

#include "shell/Services.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

void showInfo(const QString& text, QWidget* owner = nullptr);
// True when confirmed (F4 or the Yes button, shown only withYes; F4 works either way).
bool showWarning(const QString& text, QWidget* owner = nullptr, bool withYes = false);
// True on Yes (F4, Y or the Yes button); false on No (Esc, N, the No button). Enter presses the
// focused button: No, or Yes when yesFirst.
bool askYesNo(const QString& text, QWidget* owner = nullptr, bool yesFirst = false);
// As askYesNo, with the Yes and No buttons captioned yesText and noText.
bool askChoice(const QString& text, const QString& yesText, const QString& noText, QWidget* owner = nullptr,
               bool yesFirst = false);
bool inputWideText(const QString& prompt, QString& value, QWidget* owner = nullptr, bool allowEmpty = false);
// As inputWideText, with the "UpperCase" mode only.
bool inputText(const QString& prompt, QString& value, QWidget* owner = nullptr, bool allowEmpty = false);

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual void showInfo(const QString& text, QWidget* owner) = 0;
    virtual bool showWarning(const QString& text, QWidget* owner, bool withYes) = 0;
    virtual bool askYesNo(const QString& text, QWidget* owner, bool yesFirst) = 0;
    // A yes/no question whose buttons say something else; a service without buttons asks askYesNo.
    virtual bool askChoice(const QString& text, const QString& yesText, const QString& noText, QWidget* owner,
                           bool yesFirst)
    {
        Q_UNUSED(yesText);
        Q_UNUSED(noText);
        return askYesNo(text, owner, yesFirst);
    }
    // value in and out, with the modes and Cancel rule above.
    virtual bool inputWideText(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty) = 0;
    virtual bool inputText(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty) = 0;

    static DialogService& current();
    static DialogService* install(DialogService* service); // nullptr: the modal dialogs
};

// The real dialogs. On the offscreen platform (headless tests) a dialog nobody answers within
// 5 seconds is cancelled with a warning that names it.
class ModalDialogs : public DialogService {
public:
    void showInfo(const QString& text, QWidget* owner) override;
    bool showWarning(const QString& text, QWidget* owner, bool withYes) override;
    bool askYesNo(const QString& text, QWidget* owner, bool yesFirst) override;
    bool askChoice(const QString& text, const QString& yesText, const QString& noText, QWidget* owner,
                   bool yesFirst) override;
    bool inputWideText(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty) override;
    bool inputText(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty) override;
};

// Records every question and answers from a queue, as a person would at the real dialogs.
class ScriptedDialogs : public DialogService {
public:
    enum class Kind { Info, Warning, YesNo, InputWide, Input };
    struct Question {
        Kind kind;
        QString text;      // the message or prompt
        QString value;     // an input's value on entry ("UpperCase", "Password" or the proposal)
        bool flag = false; // withYes, yesFirst or allowEmpty
        QString owner;     // the owner's objectName
    };
    struct Answer {
        bool ok = false;
        QString text; // for inputs
    };

    QList<Question> asked;
    QList<Answer> answers;
    // Questions that found no queued answer (and no responder): they were answered No/Cancel.
    int unanswered = 0;
    // Consulted when the queue is empty.
    std::function<Answer(const Question&)> responder;

    void answer(bool ok, const QString& text = QString()) { answers.append({ok, text}); }
    QStringList texts() const;
    // Texts of the questions of one kind.
    QStringList texts(Kind kind) const;

    void showInfo(const QString& text, QWidget* owner) override;
    bool showWarning(const QString& text, QWidget* owner, bool withYes) override;
    bool askYesNo(const QString& text, QWidget* owner, bool yesFirst) override;
    bool inputWideText(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty) override;
    bool inputText(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty) override;

private:
    Answer next(const Question& q);
    bool input(Kind kind, const QString& prompt, QString& value, QWidget* owner, bool allowEmpty);
};
