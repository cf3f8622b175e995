/*
 * Runs a CUPS scheduler of the test's own in a temporary folder and points the client library and
 * the child commands at its socket through CUPS_SERVER. The constructor redirects the client,
 * writes the configuration, starts cupsd and adds the queues; where it gives up, m_why holds the
 * reason. The queue operations then run CUPS command-line tools through admin(), which leaves
 * their output in m_lastOutput for the caller. The variable belongs to the whole process, so the
 * destructor puts the old value back once the scheduler has ended.
 */
#include "PrivateSpooler.h"

#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

namespace {
// Where Debian puts the scheduler and its administration commands.
const QStringList adminFolders{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                               QStringLiteral("/bin")};
} // namespace

PrivateSpooler::PrivateSpooler(const QStringList& queues, Default chosen)
    : m_queues(queues), m_dir(QDir::tempPath() + QStringLiteral("/spool-XXXXXX"))
{
    // Kept apart from the value because qgetenv gives an empty array both for an unset variable
    // and for an empty one, and the destructor must restore whichever it was.
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_oldServer = qgetenv("CUPS_SERVER");
    // The client talks to the socket from here on, whether a scheduler comes to listen there or not:
    // a test never reaches the machine's spooler.
    const QString root = m_dir.path();
    m_socket = root + QStringLiteral("/cups.sock");
    qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
    cupsSetServer(m_socket.toLocal8Bit().constData()); // the client library reads the variable only once
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), adminFolders);
    if (cupsd.isEmpty()) {
        m_why = QStringLiteral("cupsd is not installed");
        return;
    }
    // Set before the steps that can still fail, so a missing cupsd can be told from one that is
    // there but did not come up.
    m_installed = true;
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    for (const char* sub : {"cache", "state", "spool", "tmp", "log"}) QDir(root).mkpath(QString::fromLatin1(sub));
    const QString conf = root + QStringLiteral("/cupsd.conf");
    const QString files = root + QStringLiteral("/cups-files.conf");
    // Every request from the socket is allowed: the test's user administers its own queue.
    writeFileBytes(conf,
                   QStringLiteral("Listen %1\n"
                                  "LogLevel warn\n"
                                  "Browsing No\n"
                                  "WebInterface No\n"
                                  "DefaultAuthType None\n"
                                  "PreserveJobFiles Yes\n"
                                  "PreserveJobHistory Yes\n"
                                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                       .arg(m_socket)
                       .toUtf8());
    writeFileBytes(files, QStringLiteral("ServerRoot %1\n"
                                         "CacheDir %1/cache\n"
                                         "StateDir %1/state\n"
                                         "RequestRoot %1/spool\n"
                                         "TempDir %1/tmp\n"
                                         "ErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\n"
                                         "FileDevice Yes\n")
                              .arg(root)
                              .toUtf8());
    m_scheduler.setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground, so the process held here is the scheduler itself and
    // end() can stop it.
    m_scheduler.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), conf, QStringLiteral("-s"), files});
    if (!m_scheduler.waitForStarted(5000)) {
        m_why = QStringLiteral("cupsd did not start: ") + m_scheduler.errorString();
        return;
    }
    // The scheduler is ready once its socket is there; the queues are added as soon as it answers.
    const QDeadlineTimer deadline(10000);
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), adminFolders);
    // The -E must follow -p: there it enables the queue and lets it accept jobs, while ahead of -p
    // it would ask for encryption. Output to /dev/null is discarded.
    auto add = [&](const QString& queue) {
        return admin(lpadmin, {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                               QStringLiteral("file:///dev/null")});
    };
    // The deadline is looked at only between tries: a try begun at 9.9 s can still take the 10 s
    // that admin() allows it.
    while (!deadline.hasExpired()) {
        if (m_scheduler.state() != QProcess::Running) {
            m_why = QStringLiteral("cupsd ended: ") + QString::fromLocal8Bit(m_scheduler.readAll()) +
                    QString::fromLocal8Bit(readFileBytes(root + QStringLiteral("/log/error_log")));
            return;
        }
        // Adding the first queue doubles as the readiness probe, so its failure only means another
        // try. Once it succeeds the scheduler is answering, and a failure with a later queue is
        // final.
        if (QFileInfo::exists(m_socket) && add(queue())) {
            for (const QString& other : m_queues.mid(1))
                if (!add(other)) {
                    m_why = QStringLiteral("cupsd did not take the queue ") + other + QStringLiteral(": ") + m_lastOutput;
                    return;
                }
            // A failure here sets m_why although the scheduler goes on running with its queues.
            if (chosen == Default::First && !admin(lpadmin, {QStringLiteral("-d"), queue()}))
                m_why = QStringLiteral("no default queue: ") + m_lastOutput;
            return;
        }
        QThread::msleep(50);
    }
    m_why = QStringLiteral("cupsd did not take the queue: ") + m_lastOutput;
}

PrivateSpooler::~PrivateSpooler()
{
    // The scheduler ends first, while its folder still exists; the members are destroyed only
    // after this body.
    end();
    if (m_hadServer)
        qputenv("CUPS_SERVER", m_oldServer);
    else
        qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr); // back to what the variable and the user's files say
}

// Succeeds only on a normal exit with code 0 within 10 s; a command still running then is killed
// as `p` is destroyed. Each call overwrites m_lastOutput, so it must be read before the next one.
bool PrivateSpooler::admin(const QString& program, const QStringList& args)
{
    if (program.isEmpty()) {
        m_lastOutput = QStringLiteral("the command is not installed");
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool done = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    m_lastOutput = QString::fromLocal8Bit(p.readAll());
    return done;
}

// An empty name stands for queue().
bool PrivateSpooler::administer(const char* command, const QString& queue)
{
    return admin(QStandardPaths::findExecutable(QString::fromLatin1(command), adminFolders),
                 {queue.isEmpty() ? this->queue() : queue});
}

// New jobs are refused, while those already queued can still print.
bool PrivateSpooler::reject(const QString& queue) { return administer("cupsreject", queue); }

bool PrivateSpooler::accept(const QString& queue) { return administer("cupsaccept", queue); }

// The opposite of reject(): jobs are still taken but wait in the queue, where waitingJobs() lists
// them.
bool PrivateSpooler::stopPrinter(const QString& queue) { return administer("cupsdisable", queue); }

bool PrivateSpooler::resumePrinter(const QString& queue) { return administer("cupsenable", queue); }

// An empty list means either that no job waits or that lpstat failed.
QStringList PrivateSpooler::waitingJobs(const QString& queue)
{
    QStringList out;
    const QString wanted = queue.isEmpty() ? this->queue() : queue;
    if (!admin(QStandardPaths::findExecutable(QStringLiteral("lpstat"), adminFolders), {QStringLiteral("-o"), wanted}))
        return out;
    // The job's id is the text before the first space: "office-7 tester 1024" gives "office-7".
    for (const QString& line : m_lastOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << line.section(QLatin1Char(' '), 0, 0);
    return out;
}

void PrivateSpooler::end()
{
    // Makes a second call harmless, as when a test ends the scheduler before the destructor does.
    if (m_scheduler.state() == QProcess::NotRunning) return;
    m_scheduler.terminate();
    if (!m_scheduler.waitForFinished(5000)) {
        m_scheduler.kill();
        m_scheduler.waitForFinished(2000);
    }
}

// CUPS names a job's data files with a leading d and its control files with c. PreserveJobFiles in
// the configuration keeps the data after printing, so finished jobs are found too, and the files
// stay readable after end().
QStringList PrivateSpooler::documents() const
{
    QStringList out;
    const QDir spool(m_dir.path() + QStringLiteral("/spool"));
    for (const QString& name : spool.entryList({QStringLiteral("d*")}, QDir::Files, QDir::Name))
        out << spool.filePath(name);
    return out;
}
