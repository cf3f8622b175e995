/*
 * Runs the share as a child process, steers it with signals and reads its replies as lines on
 * standard output. m_why holds the outcome of the last attempt to mount, which mounted() reports;
 * drop() does not touch it, so only back() renews that answer.
 */
#include "TestShare.h"

#include <QFileInfo>

#include <csignal>

TestShare::TestShare(Numbering numbering)
    : m_numbering(numbering)
{
    // Keeps error text out of the channel where the "mounted" line is expected.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        m_why = QStringLiteral("this machine has no /dev/fuse: FUSE cannot mount a share");
    else
        start();
}

TestShare::~TestShare()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(5000);
    }
    detach();
}

bool TestShare::start()
{
    QStringList args{server(), mountPoint()};
    if (m_numbering == InodesByPath) args << QStringLiteral("--inodes-by-path");
    m_process.start(QStringLiteral(LUMORA_TEST_SHARE), args);
    if (m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "mounted") {
        m_why.clear();
        return true;
    }
    // Ended first, so that all its error output is there to read.
    m_process.kill();
    m_process.waitForFinished(5000);
    m_why = QStringLiteral("the share did not mount: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
    return false;
}

void TestShare::detach()
{
    // With -z the mount is detached even while files on it are still open.
    QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint()});
}

void TestShare::drop()
{
    ::kill(pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(5000);
}

bool TestShare::back()
{
    // A share cut at a write has ended by itself.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(5000)) {
        m_why = QStringLiteral("the share did not drop");
        return false;
    }
    detach();
    return start();
}

// Only arms the cut and returns; the process ends later, at the write itself, and back() waits for
// that.
void TestShare::cutAtNextLogWrite(bool kept) { ::kill(pid_t(m_process.processId()), kept ? SIGUSR1 : SIGUSR2); }

bool TestShare::lagListing()
{
    ::kill(pid_t(m_process.processId()), SIGHUP);
    return m_process.waitForReadyRead(5000) && m_process.readLine().trimmed() == "lagging";
}
