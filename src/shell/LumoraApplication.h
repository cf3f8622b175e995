#pragma once
// The program's application object. Its notify() is the last guard of the event loop: an
// exception that leaves an event handler is caught here, the recovery handler runs (the program
// installs one that rolls the database back), the message (failureMessage, in the active screen's
// words) is shown through the dialog interface (showInfo), and the loop goes on. Screens still
// catch their own failures first. At construction it loads Qt's Traditional Chinese translations,
// so Qt's own dialogs and standard buttons speak the program's language, and makes Traditional
// Chinese (Taiwan) the locale of Qt's own widgets, whatever the process locale.

#include <QApplication>
#include <functional>

class LumoraApplication : public QApplication {
    Q_OBJECT
public:
    LumoraApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs first for every caught exception; its own failures are swallowed.
    void setRecoveryHandler(std::function<void()> handler) { m_recovery = std::move(handler); }

    // How many exceptions the guard has caught (for diagnostics and tests).
    int caughtExceptions() const { return m_caught; }

private:
    void report(const QString& text);
    std::function<void()> m_recovery;
    int m_caught = 0;
    bool m_reporting = false;
};
