#pragma once
// One file fetched over FTP (libcurl, passive mode) on a worker thread, so a dialog stays responsive
// without pumping events: the size is asked first, the data goes to a temporary file beside the
// destination and is renamed over it only when complete (its byte count equal to the announced size).
// A connection that does not answer, or a transfer that stalls, ends after its time-out; more data than
// announced (or than 512 MiB without a size) is refused; cancel() stops it at any moment. The signals
// arrive in the thread of the object (queued).

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class FtpDownload : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString url; // ftp://host[:port]/path (credentials in it are used when user is empty)
        QString user;
        QString password;
        QString destination; // the local file
        int connectTimeoutSec = 20;
        int stallTimeoutSec = 30;
        qint64 limitWithoutSize = qint64(512) << 20;
    };

    explicit FtpDownload(QObject* parent = nullptr);
    ~FtpDownload() override; // cancels and waits for the worker

    void start(const Options& options);
    void cancel();
    // Waits for the worker to end (after cancel(), at once).
    void wait();
    bool running() const { return m_running.load(); }

Q_SIGNALS:
    void sizeKnown(qint64 size); // -1 when the server gives none
    void progress(qint64 done);
    // ok: the destination holds the whole file. error: the reason (libcurl's words).
    void finished(bool ok, const QString& error);

private:
    void run(Options o);
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
};
