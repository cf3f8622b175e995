#pragma once
// The program's application object. Its notify() is the last guard of the event loop: an
// exception that leaves an event handler is caught here, its message shown through the dialog
// interface (showInfo), and the loop goes on. Screens still catch their own failures first.

#include <QApplication>

class LumoraApplication : public QApplication {
    Q_OBJECT
public:
    LumoraApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // How many exceptions the guard has caught (for diagnostics and tests).
    int caughtExceptions() const { return m_caught; }
    // The text shown for the last one.
    QString lastExceptionText() const { return m_lastText; }

private:
    void report(const QString& text);
    int m_caught = 0;
    bool m_reporting = false;
    QString m_lastText;
};
