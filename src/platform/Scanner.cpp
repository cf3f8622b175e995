#include "platform/Scanner.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

namespace {

const char* const helperName = "lumora-scan";

QString text(const QByteArray& word) { return QString::fromLocal8Bit(QByteArray::fromPercentEncoding(word)); }

// The helper beside the program, else the one this build made.
QString findHelper()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(helperName));
    if (QFileInfo(beside).isExecutable()) return beside;
    return QStringLiteral(LUMORA_SCAN_HELPER);
}

// One run of the helper: its output read as it comes, a line or a block of bytes at a time, with
// `tick` called at least every tenth of a second while nothing comes. A helper that says nothing for
// the silence limit, or that ends without its last word, is a failure of its own.
class HelperRun {
public:
    HelperRun(const QString& program, const QStringList& args, int silenceMs) : m_silenceMs(silenceMs)
    {
        m_process.setProgram(program);
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_started = m_process.waitForStarted(10000);
        m_quiet.start();
    }
    ~HelperRun()
    {
        // The answer is in; a helper stuck in its clean-up (a backend's exit can block) is ended.
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    bool started() const { return m_started; }

    enum Read { Got, Silent, Ended };
    // The next line, without its end.
    Read line(QByteArray* out, const std::function<bool()>& tick = {})
    {
        return wait([&] { return m_process.canReadLine(); }, tick, [&] { *out = m_process.readLine().chopped(1); });
    }
    // The next `size` bytes.
    Read bytes(qint64 size, QByteArray* out)
    {
        out->clear();
        out->reserve(size);
        while (out->size() < size) {
            const Read r = wait([&] { return m_process.bytesAvailable() > 0; }, {},
                                [&] { out->append(m_process.read(size - out->size())); });
            if (r != Got) return r;
        }
        return Got;
    }
    // Asks the helper to stop: it reads its closed input as a cancel.
    void cancel() { m_process.closeWriteChannel(); }

private:
    template <class Ready, class Take>
    Read wait(Ready ready, const std::function<bool()>& tick, Take take)
    {
        for (;;) {
            if (ready()) {
                take();
                m_quiet.restart();
                return Got;
            }
            if (m_process.state() == QProcess::NotRunning && m_process.bytesAvailable() == 0) return Ended;
            if (m_quiet.hasExpired(m_silenceMs)) {
                m_process.kill();
                m_process.waitForFinished(3000);
                return Silent;
            }
            m_process.waitForReadyRead(100);
            if (tick && !tick()) return Got; // the caller stops waiting; it looks at its own state
        }
    }

    QProcess m_process;
    QElapsedTimer m_quiet;
    int m_silenceMs;
    bool m_started = false;
};

ScanOutcome failure(const QString& why)
{
    ScanOutcome out;
    out.status = ScanOutcome::Failed;
    out.error = why;
    return out;
}

ScannerService* g_installed = nullptr;

} // namespace

SaneScanner::SaneScanner(QString library, QString helper, int silenceMs)
    : m_library(std::move(library)), m_helper(helper.isEmpty() ? findHelper() : std::move(helper)),
      m_silenceMs(silenceMs)
{
}

QVector<ScannerDevice> SaneScanner::devices(bool* loaded)
{
    QVector<ScannerDevice> found;
    if (loaded) *loaded = false;
    HelperRun run(m_helper, {m_library, QStringLiteral("devices")}, m_silenceMs);
    if (!run.started()) return found;
    QByteArray line;
    while (run.line(&line) == HelperRun::Got) {
        const QList<QByteArray> w = line.split(' ');
        if (w.value(0) == "nolibrary") return found;
        if (loaded) *loaded = true;
        if (w.value(0) == "end") break;
        if (w.value(0) == "device" && w.size() == 4) found.append({text(w[1]), text(w[2]), text(w[3])});
    }
    return found;
}

ScanOutcome SaneScanner::scan(const QString& deviceName, const ScanProgress& progress)
{
    ScanOutcome out;
    HelperRun run(m_helper, {m_library, QStringLiteral("scan"), deviceName}, m_silenceMs);
    if (!run.started()) return failure(QStringLiteral("無法執行掃描程式 %1").arg(m_helper));
    int percent = -1;
    bool stopped = false;
    // Asked while the helper is quiet too, so that a cancel is seen at once.
    auto stillWanted = [&] {
        if (!stopped && progress && !progress(percent)) {
            stopped = true;
            run.cancel();
        }
        return !stopped;
    };
    for (;;) {
        QByteArray line;
        const HelperRun::Read r = run.line(&line, stillWanted);
        if (stopped) {
            out.status = ScanOutcome::Cancelled;
            return out;
        }
        if (r == HelperRun::Silent) return failure(QStringLiteral("掃描器沒有回應."));
        if (r == HelperRun::Ended) return failure(QStringLiteral("掃描程式意外結束."));
        const QList<QByteArray> w = line.split(' ');
        const QByteArray& what = w.value(0);
        if (what == "progress") {
            percent = w.value(1).toInt();
            stillWanted(); // a cancel here is seen at the top of the loop
        } else if (what == "nolibrary") {
            out.status = ScanOutcome::NoLibrary;
            return out;
        } else if (what == "nodevice") {
            out.status = ScanOutcome::NoDevice;
            return out;
        } else if (what == "cancelled") {
            out.status = ScanOutcome::Cancelled;
            return out;
        } else if (what == "failed") {
            return failure(text(w.value(1)));
        } else if (what == "ok" && w.size() == 4) {
            const int width = w[1].toInt(), height = w[2].toInt();
            const bool gray = w[3] == "gray";
            const int rowBytes = width * (gray ? 1 : 3);
            QImage image(width, height, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
            if (width <= 0 || height <= 0 || image.isNull()) return failure(QStringLiteral("掃描的圖案太大."));
            QByteArray samples;
            const HelperRun::Read got = run.bytes(qint64(rowBytes) * height, &samples);
            if (got == HelperRun::Silent) return failure(QStringLiteral("掃描器沒有回應."));
            if (got == HelperRun::Ended) return failure(QStringLiteral("掃描程式意外結束."));
            for (int y = 0; y < height; ++y)
                memcpy(image.scanLine(y), samples.constData() + qint64(y) * rowBytes, size_t(rowBytes));
            if (progress) progress(100);
            out.status = ScanOutcome::Ok;
            out.image = image;
            return out;
        }
    }
}

ScannerService& scanners()
{
    static SaneScanner sane;
    return g_installed ? *g_installed : sane;
}

void setScanners(ScannerService* service) { g_installed = service; }
