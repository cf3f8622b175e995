/*
 * Fetches one file with libcurl on a worker thread, in two requests on one curl handle: the first
 * asks for the size, the second writes a temporary file that is renamed to the destination.
 * start() launches run(), which hands a Transfer on its stack to writeData and progressTick;
 * libcurl calls both on the worker, inside curl_easy_perform. The threads share the atomics
 * m_cancel and m_running. A worker must be joined before the next one starts and before the object
 * goes.
 */
#include "platform/FtpDownload.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <curl/curl.h>

#include "platform/AtomicFile.h"

namespace {

struct Transfer {
    FtpDownload* owner;
    QFile* file;
    qint64 limit;
    qint64 done = 0;
    qint64 lastShown = -1;
    bool tooMuch = false;
    std::atomic<bool>* cancel;
};

size_t writeData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const qint64 n = qint64(size * count);
    // Checked before writing, so the file never grows past the limit: with a limit of 1000 and 900
    // bytes done, a block of 200 is refused whole. Returning fewer bytes than given makes libcurl
    // end the transfer; tooMuch tells run() why.
    if (t->done + n > t->limit) {
        t->tooMuch = true;
        return 0;
    }
    if (t->file->write(data, n) != n) return 0;
    t->done += n;
    return size_t(n);
}

int progressTick(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->cancel->load()) return 1;
    // lastShown begins at -1, so the first tick reports 0; later ticks without new bytes emit
    // nothing.
    if (t->done != t->lastShown) {
        t->lastShown = t->done;
        Q_EMIT t->owner->progress(t->done);
    }
    return 0;
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

} // namespace

FtpDownload::FtpDownload(QObject* parent) : QObject(parent)
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(ready);
}

FtpDownload::~FtpDownload()
{
    cancel();
    wait();
}

void FtpDownload::cancel() { m_cancel = true; }

void FtpDownload::wait()
{
    if (m_worker.joinable()) m_worker.join();
}

void FtpDownload::start(const Options& options)
{
    // The earlier worker is joined first, which blocks while it runs: assigning to a joinable
    // std::thread ends the program, and clearing m_cancel sooner could undo a cancel that worker
    // has not yet seen.
    wait();
    m_cancel = false;
    m_running = true;
    m_worker = std::thread([this, options] { run(options); });
}

void FtpDownload::run(Options o)
{
    QString error;
    bool ok = false;
    CURL* h = curl_easy_init();
    const QByteArray url = o.url.toUtf8(), user = o.user.toUtf8(), password = o.password.toUtf8();
    QString temp;
    Transfer t{this, nullptr, o.limitWithoutSize, 0, -1, false, &m_cancel};
    char why[CURL_ERROR_SIZE] = {0};
    auto perform = [&]() {
        // libcurl can fail without filling the buffer, so words of the previous request must not
        // remain in it.
        why[0] = 0;
        const CURLcode rc = curl_easy_perform(h);
        if (rc != CURLE_OK) error = QString::fromUtf8(why[0] ? why : curl_easy_strerror(rc));
        return rc == CURLE_OK;
    };
    if (h) {
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        if (!o.user.isEmpty()) {
            curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
        }
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, why);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(o.connectTimeoutSec));
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(o.stallTimeoutSec));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(o.stallTimeoutSec));
        curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
        // progressTick is called only with this off, and cancel() works through that callback.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progressTick);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
        // The size first (and the login with it).
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, discard);
        qint64 size = -1;
        if (perform()) {
            curl_off_t length = -1;
            if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
                size = length;
            Q_EMIT sizeKnown(size);
            if (size >= 0) t.limit = size;
            const QFileInfo dest(o.destination);
            // Lying in the destination's folder, the file can be renamed without crossing file
            // systems. It must outlive tf, so auto-removal is off and a non-empty temp marks it
            // for deletion below.
            QTemporaryFile tf(dest.absolutePath() + QStringLiteral("/.") + dest.fileName() + QStringLiteral(".XXXXXX"));
            tf.setAutoRemove(false);
            if (!tf.open()) {
                error = tf.errorString();
            } else {
                temp = tf.fileName();
                tf.close();
                QFile file(temp);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    error = file.errorString();
                } else {
                    t.file = &file;
                    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
                    // Read what the server sends, not only the announced bytes: more is refused.
                    curl_easy_setopt(h, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
                    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeData);
                    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
                    ok = perform();
                    if (t.tooMuch) error = QStringLiteral("more data than the announced %1 bytes").arg(t.limit);
                    // Without an announced size (-1) there is no count to compare, and the
                    // transfer's result stands.
                    if (ok && size >= 0 && t.done != size) {
                        ok = false;
                        error = QStringLiteral("%1 of %2 bytes").arg(t.done).arg(size);
                    }
                    // The bytes must leave QFile's buffer before the sync, and both steps must
                    // succeed before the rename replaces the destination.
                    if (ok && (!file.flush() || !syncToDisk(temp))) {
                        ok = false;
                        error = file.errorString();
                    }
                    file.close();
                    if (ok && !renameDurably(temp, o.destination, &error)) ok = false;
                    if (ok) temp.clear();
                }
            }
        }
        curl_easy_cleanup(h);
    } else {
        error = QStringLiteral("curl_easy_init");
    }
    if (!temp.isEmpty()) QFile::remove(temp);
    if (m_cancel.load() && !ok) error = QStringLiteral("cancelled");
    if (ok) Q_EMIT progress(t.done);
    // Cleared before the signal, so a slot of finished() finds running() false unless a new
    // download has begun.
    m_running = false;
    Q_EMIT finished(ok, error);
}
