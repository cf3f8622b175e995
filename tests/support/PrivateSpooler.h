#pragma once
// A print spooler of the test's own: CUPS's scheduler started as the test's user in a temporary folder,
// listening on a socket there, with one queue, the default (a file device on /dev/null; the spooler
// keeps every document it took in its spool folder). The process's spooler client talks to it while the object lives, so
// the program's printers are this spooler's; it never reaches the machine's spooler. Where the
// scheduler cannot start (not installed, refused), `running()` is false and `why()` says why: the
// process then sees a print service that is not running.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PrivateSpooler {
public:
    explicit PrivateSpooler(const QString& queue = QStringLiteral("Office"));
    ~PrivateSpooler();
    PrivateSpooler(const PrivateSpooler&) = delete;
    PrivateSpooler& operator=(const PrivateSpooler&) = delete;

    bool installed() const { return m_installed; } // CUPS's scheduler is on this machine
    bool running() const { return m_why.isEmpty(); }
    QString why() const { return m_why; }
    QString queue() const { return m_queue; }

    // The queue's administration, as a system administrator does it (cupsreject and cupsaccept,
    // cupsdisable and cupsenable); true when the command did it.
    bool reject();
    bool accept();
    bool stopPrinter();
    bool resumePrinter();
    // Ends the scheduler; its socket stays named, so the spooler is "not running".
    void end();

    // The documents the spooler took, oldest first (their spool files, kept).
    QStringList documents() const;

private:
    bool admin(const QString& program, const QStringList& args);

    QString m_queue;
    QTemporaryDir m_dir;
    QString m_socket;
    QProcess m_scheduler;
    QString m_why;
    QString m_lastOutput; // what the last administration command said
    QByteArray m_oldServer;
    bool m_hadServer = false;
    bool m_installed = false;
};
