#pragma once
// A print spooler of the test's own: CUPS's scheduler started as the test's user in a temporary folder,
// listening on a socket there, with its queues (file devices on /dev/null; the spooler keeps every
// document it took in its spool folder), the first the default unless told there is none. The process's spooler client talks to it while the object lives, so
// the program's printers are this spooler's; it never reaches the machine's spooler. Where the
// scheduler cannot start (not installed, refused), `running()` is false and `why()` says why: the
// process then sees a print service that is not running.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PrivateSpooler {
public:
    enum class Default { First, None }; // the system's default printer: the first queue, or none
    explicit PrivateSpooler(const QStringList& queues = {QStringLiteral("Office")}, Default chosen = Default::First);
    ~PrivateSpooler();
    PrivateSpooler(const PrivateSpooler&) = delete;
    PrivateSpooler& operator=(const PrivateSpooler&) = delete;

    bool installed() const { return m_installed; } // CUPS's scheduler is on this machine
    bool running() const { return m_why.isEmpty(); }
    QString why() const { return m_why; }
    QString queue() const { return m_queues.value(0); }
    QStringList queues() const { return m_queues; }

    // A queue's administration (the first one's unless named), as a system administrator does it
    // (cupsreject and cupsaccept, cupsdisable and cupsenable); true when the command did it.
    bool reject(const QString& queue = {});
    bool accept(const QString& queue = {});
    bool stopPrinter(const QString& queue = {});
    bool resumePrinter(const QString& queue = {});
    // The jobs of a queue not printed yet (the first one's unless named), as lpstat -o lists them:
    // their ids ("Office-1"), oldest first.
    QStringList waitingJobs(const QString& queue = {});
    // Ends the scheduler; its socket stays named, so the spooler is "not running".
    void end();

    // The documents the spooler took, oldest first (their spool files, kept).
    QStringList documents() const;

private:
    bool admin(const QString& program, const QStringList& args);
    bool administer(const char* command, const QString& queue);

    QStringList m_queues;
    QTemporaryDir m_dir;
    QString m_socket;
    QProcess m_scheduler;
    QString m_why;
    QString m_lastOutput; // what the last administration command said
    QByteArray m_oldServer;
    bool m_hadServer = false;
    bool m_installed = false;
};
