#pragma once
// TSForm: the base of every screen. A screen derives from it, builds its controls in its
// constructor (each control's objectName is its name), registers its messages there through
// MessageText, and is created, shown modally (exec) and freed by whoever opens it.
//
// What every screen inherits:
//   - the message table: MessageText(key, default) returns the default text (no language is ever
//     set in this program); the first registration of each key is kept in registeredMessages();
//   - help: openHelp(topic) opens "<data folder>/help/<topic>.htm" with the desktop when the file
//     exists and does nothing otherwise; addHelpAction(topic) makes the usual F1 action for it;
//   - actions bound to keys (addKeyAction) and buttons bound to actions (bindButton);
//   - the screens' font (新細明體 16 px, mapped to an installed font) and caption "SForm" until the
//     screen sets its own; the screen opens centred on the screen, and
//     wholly on the screen wherever it was asked to open;
//   - Esc does nothing unless the screen binds it (as its close action); Enter left unused by a
//     control (a grid, a combo box) presses no default button (a focused button still clicks);
//   - typed work that is not stored yet is never dropped unasked: a screen that holds such work says
//     so (setUnsavedWork), and Esc (its close action rejects) and the close box, one road, ask the
//     screen's question first, the focus on the answer that keeps the work (Enter saves, or keeps the
//     screen open where the question only asks whether to close);
//   - the hidden action Ctrl+Alt+L that shows the path of the screen's translation table.

#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QAction;

class TSForm : public QDialog {
    Q_OBJECT
public:
    explicit TSForm(QWidget* owner = nullptr);
    ~TSForm() override;

    // The text of the screen's message under key. Called once per key in the constructor
    // (registration, result ignored) and again each time the message is shown.
    QString MessageText(const QString& key, const QString& defaultText);
    // (key, default) of every key registered so far, in first-registration order.
    const QList<QPair<QString, QString>>& registeredMessages() const { return m_messages; }
    // The text first registered under key; "" when none is.
    QString registeredText(const QString& key) const;

    // The translation table path ("" for TSForm screens: the program sets no language).
    QString translationPath() const { return m_translationPath; }
    // The working translation table: rows of Component, Name, Caption, Unicode Caption.
    const QList<QStringList>& translationTable() const { return m_table; }

    // Opens "<data folder>/<relative>" with the desktop when it exists; false when it does not
    // (or nothing could open it).
    static bool openDataFolderPage(const QString& relative);
    // Opens "<data folder>/help/<topic>.htm" when it exists.
    static bool openHelp(const QString& topic);

    // An action of this screen with its key (WindowShortcut: active while the screen is).
    QAction* addKeyAction(const QString& name, const QString& text, const QKeySequence& key = QKeySequence());
    template <class Handler>
    QAction* addKeyAction(const QString& name, const QString& text, const QKeySequence& key, Handler&& handler)
    {
        QAction* a = addKeyAction(name, text, key);
        connectAction(a, std::function<void()>(std::forward<Handler>(handler)));
        return a;
    }
    // "helpAction" "說明 F1" on F1, opening the topic's help page.
    QAction* addHelpAction(const QString& topic);
    // The button shows the action's text (unless keepOwnText), triggers it when clicked, and
    // follows its enabled state. Hide the button, never the action: a hidden action's key is dead.
    static void bindButton(QAbstractButton* button, QAction* action, bool keepOwnText = false);

    // Opens filling the screen: maximised by the window manager, and placed over the screen's free
    // area where no window manager does it (also when called once the screen is shown).
    void setMaximised();
    // Opens at `size` where the screen's free area holds it with a window frame around it;
    // maximised (setMaximised) on a smaller screen.
    void setPreferredSize(const QSize& size);

    // Runs one of the screen's handlers: the screen's edge, where the books are committed. When the
    // work runs through, what it wrote is committed (by the outermost guard: a handler of a dialog
    // that another handler opened leaves the commit to that handler). A failure, the commit's too,
    // never passes on: the books go back to their last commit and the failure is shown in the
    // screen's own words (showFailure). True when the work ran through and was committed.
    bool guard(const std::function<void()>& work);
    // A dialog's OK whose opener stores what was typed: `store` runs under the dialog's guard while the
    // dialog is still open, and the dialog closes with OK only once it ran through and says it stored
    // (or that the dialog may close); a refusal it said, or a failure (books that cannot be written),
    // keeps the dialog open with what was typed. An empty `store` closes it with OK at once.
    void acceptStoring(const std::function<bool()>& store);
    // Whether a screen's handler is running now (a timer's work must not pull the books from under it).
    static bool handlerRunning();
    // The program ending with its books closed under its screens (replaced, taken over, out of reach for
    // good; set by the main window as it closes them): screens ask nothing more before closing and show no
    // failure of what they store as they close.
    static bool programEnding();
    static void setProgramEnding(bool on);

    // Gives a language font's face to the screen's text controls, keeping their size and style.
    void ApplyLanguageFont(const QFont& font);

    // Typed work the screen holds and has not stored (a voucher, a party document, the quick cash book's
    // rows, a receipt or report layout). While the screen is shown and `unsaved` says there is such work,
    // closing it by Esc or by its close box (both reject) asks `question` first (mayLeaveUnsaved).
    // `save` is the screen's own save with all its checks; it may close the screen itself (with OK),
    // otherwise the screen closes with Cancel. A screen without a save asks only whether to close.
    // Once the program is ending with its books closed (programEnding) nothing is asked.
    struct UnsavedWork {
        QString question;
        std::function<bool()> unsaved;
        std::function<bool()> save; // true when stored; none: the question asks whether to close
    };
    void setUnsavedWork(UnsavedWork work) { m_unsavedWork = std::move(work); }
    // Before unsaved work is left: asks `question` in the program's yes/no dialog, the focus on Yes (the
    // answer that keeps the work, so Enter saves). Yes runs `save` and lets the screen go only when it
    // stored (a refusal has said why; the screen stays as it is), no (the No button, N or Esc) lets it go
    // without storing. Without a save the question asks whether to close, the focus on No (the answer
    // that keeps the work): yes lets the screen go, no keeps it. True when the screen may go.
    bool mayLeaveUnsaved(const QString& question, const std::function<bool()>& save);

    // A form that held the keyboard gives it back to the window that opened it as it closes, so
    // the next key (F11 again after a preview) reaches that window whatever the window manager does.
    void setVisible(bool visible) override;

public Q_SLOTS:
    // Closing with Cancel (Esc's close action, the close box): asks first while there is unsaved work.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    virtual void Action1LExecute();

    QString m_translationPath;
    QString m_languageFolder;
    QList<QStringList> m_table;

private:
    void connectAction(QAction* a, std::function<void()> handler);
    QList<QPair<QString, QString>> m_messages;
    UnsavedWork m_unsavedWork;
    bool m_placed = false;
};
