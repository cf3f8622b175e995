// lumora-scan: the program's scanner helper. SANE and its backends run here, in a process of their
// own, so that a backend that blocks, crashes or leaves the loader locked (a reader thread cancelled
// at the wrong moment can) never takes the program down with it: the program waits for this helper's
// words with a time-out and ends it when it has to.
//
//   lumora-scan <library> devices        one "device <name> <vendor> <model>" line per device, then "end"
//   lumora-scan <library> scan <device>  "progress <percent>" lines, then one of
//                                        "ok <width> <height> gray|rgb" and the samples, row by row;
//                                        "cancelled", "nodevice", "nolibrary", "failed <SANE's text>"
//
// Words are percent-encoded, so every line has its fields apart by single spaces. Closing the
// helper's standard input while it scans cancels the scan.

#include <QByteArray>
#include <QImage>
#include <QLibrary>
#include <QString>

#include <sane/sane.h>

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The library's entry points, resolved from the loaded file.
struct SaneApi {
    decltype(&::sane_init) init = nullptr;
    decltype(&::sane_exit) exit = nullptr;
    decltype(&::sane_get_devices) getDevices = nullptr;
    decltype(&::sane_open) open = nullptr;
    decltype(&::sane_close) close = nullptr;
    decltype(&::sane_start) start = nullptr;
    decltype(&::sane_get_parameters) getParameters = nullptr;
    decltype(&::sane_read) read = nullptr;
    decltype(&::sane_cancel) cancel = nullptr;
    decltype(&::sane_strstatus) strstatus = nullptr;
};

// One SANE session: the library loaded and initialised on construction, exited and unloaded on
// destruction, so a later session reads the configuration afresh. Backends may read a scan through a
// pipe from a thread of their own: a scan cancelled midway must not end the program with SIGPIPE, so
// the signal is ignored while the session lasts.
class SaneSession {
public:
    explicit SaneSession(const QString& file) : m_lib(file)
    {
        m_oldPipe = std::signal(SIGPIPE, SIG_IGN);
        if (!m_lib.load()) return;
        auto get = [this](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(m_lib.resolve(name));
            return fn != nullptr;
        };
        const bool all = get(api.init, "sane_init") && get(api.exit, "sane_exit") &&
                         get(api.getDevices, "sane_get_devices") && get(api.open, "sane_open") &&
                         get(api.close, "sane_close") && get(api.start, "sane_start") &&
                         get(api.getParameters, "sane_get_parameters") && get(api.read, "sane_read") &&
                         get(api.cancel, "sane_cancel") && get(api.strstatus, "sane_strstatus");
        SANE_Int version = 0;
        m_ready = all && api.init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    ~SaneSession()
    {
        if (m_ready) api.exit();
        if (m_lib.isLoaded()) m_lib.unload();
        std::signal(SIGPIPE, m_oldPipe);
    }
    bool ready() const { return m_ready; }
    QString text(SANE_Status status) const { return QString::fromLocal8Bit(api.strstatus(status)); }

    SaneApi api;

private:
    QLibrary m_lib;
    bool m_ready = false;
    void (*m_oldPipe)(int) = SIG_DFL;
};

// The samples of the frames gathered into one picture of 8-bit channels.
class FrameAssembler {
public:
    // Adds one frame's bytes; false when its layout is not one this program reads.
    bool add(const SANE_Parameters& p, const QByteArray& data)
    {
        if (p.depth != 1 && p.depth != 8 && p.depth != 16) return false;
        if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0) return false;
        const int lines = p.lines > 0 ? p.lines : int(data.size() / p.bytes_per_line);
        int channels = 1, first = 0;
        switch (p.format) {
        case SANE_FRAME_GRAY: m_gray = true; break;
        case SANE_FRAME_RGB: channels = 3; break;
        case SANE_FRAME_RED: first = 0; break;
        case SANE_FRAME_GREEN: first = 1; break;
        case SANE_FRAME_BLUE: first = 2; break;
        default: return false;
        }
        if (qint64(p.pixels_per_line) * channels * p.depth > qint64(p.bytes_per_line) * 8) return false;
        if (m_image.isNull()) {
            m_image = QImage(p.pixels_per_line, lines, QImage::Format_RGB888);
            if (m_image.isNull()) return false;
            m_image.fill(Qt::black);
        }
        if (m_image.width() != p.pixels_per_line) return false;
        const int rows = qMin(lines, m_image.height());
        const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
        for (int y = 0; y < rows && qint64(y + 1) * p.bytes_per_line <= data.size(); ++y) {
            const uchar* line = bytes + qint64(y) * p.bytes_per_line;
            uchar* out = m_image.scanLine(y);
            for (int x = 0; x < p.pixels_per_line; ++x) {
                for (int c = 0; c < channels; ++c) {
                    const uchar v = sample(line, x * channels + c, p.depth, m_gray);
                    if (m_gray) {
                        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
                    } else {
                        out[3 * x + (channels == 3 ? c : first)] = v;
                    }
                }
            }
        }
        return true;
    }
    QImage image() const { return m_gray ? m_image.convertToFormat(QImage::Format_Grayscale8) : m_image; }

private:
    // Sample s of a line as 0..255. A 1-bit gray sample of 1 is black; a 1-bit colour sample of 1
    // is full intensity; 16-bit samples are in the host's byte order.
    static uchar sample(const uchar* line, int s, int depth, bool gray)
    {
        if (depth == 8) return line[s];
        if (depth == 16) {
            quint16 v;
            memcpy(&v, line + 2 * s, 2);
            return uchar(v >> 8);
        }
        const bool bit = (line[s / 8] >> (7 - s % 8)) & 1;
        return (bit != gray) ? 255 : 0;
    }

    QImage m_image;
    bool m_gray = false;
};

void say(const QByteArray& line)
{
    fwrite(line.constData(), 1, size_t(line.size()), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

QByteArray word(const char* text) { return QByteArray(text ? text : "").toPercentEncoding(); }

// True once the program closed our standard input (or wrote to it): the scan is to stop.
bool cancelAsked()
{
    pollfd in{STDIN_FILENO, POLLIN, 0};
    return poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP | POLLERR));
}

int listDevices(const QString& library)
{
    SaneSession sane(library);
    if (!sane.ready()) {
        say("nolibrary");
        return 0;
    }
    const SANE_Device** list = nullptr;
    if (sane.api.getDevices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list)
        for (int i = 0; list[i]; ++i)
            say("device " + word(list[i]->name) + ' ' + word(list[i]->vendor) + ' ' + word(list[i]->model));
    say("end");
    return 0;
}

int scan(const QString& library, const QByteArray& name)
{
    SaneSession sane(library);
    if (!sane.ready()) {
        say("nolibrary");
        return 0;
    }
    // Only a device SANE lists is opened (SANE would load a backend named in the device's name even
    // when its configuration leaves that backend out).
    const SANE_Device** list = nullptr;
    bool listed = false;
    if (sane.api.getDevices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list)
        for (int i = 0; list[i] && !listed; ++i) listed = name == list[i]->name;
    if (!listed) {
        say("nodevice");
        return 0;
    }
    SANE_Handle handle = nullptr;
    SANE_Status status = sane.api.open(name.constData(), &handle);
    if (status != SANE_STATUS_GOOD) {
        say(status == SANE_STATUS_INVAL ? QByteArray("nodevice") : "failed " + word(sane.api.strstatus(status)));
        return 0;
    }
    const std::unique_ptr<void, std::function<void(void*)>> closer(handle, [&sane](void* h) {
        sane.api.cancel(h);
        sane.api.close(h);
    });
    auto failed = [&sane](SANE_Status s) {
        say(s == SANE_STATUS_CANCELLED ? QByteArray("cancelled") : "failed " + word(sane.api.strstatus(s)));
        return 0;
    };

    FrameAssembler frames;
    bool last = false;
    while (!last) {
        status = sane.api.start(handle);
        SANE_Parameters p{};
        if (status == SANE_STATUS_GOOD) status = sane.api.getParameters(handle, &p);
        if (status != SANE_STATUS_GOOD) return failed(status);
        const qint64 expected = p.lines > 0 ? qint64(p.lines) * p.bytes_per_line : -1;
        QByteArray data;
        if (expected > 0) data.reserve(expected);
        SANE_Byte buffer[32768];
        for (;;) {
            SANE_Int length = 0;
            status = sane.api.read(handle, buffer, sizeof buffer, &length);
            if (status == SANE_STATUS_EOF) break;
            if (status != SANE_STATUS_GOOD) return failed(status);
            data.append(reinterpret_cast<const char*>(buffer), length);
            const int percent = expected > 0 ? int(qMin<qint64>(100, data.size() * 100 / expected)) : -1;
            say("progress " + QByteArray::number(percent));
            if (cancelAsked()) return failed(SANE_STATUS_CANCELLED);
        }
        if (!frames.add(p, data)) return failed(SANE_STATUS_UNSUPPORTED);
        last = p.last_frame;
    }
    const QImage image = frames.image();
    if (image.isNull()) return failed(SANE_STATUS_NO_MEM);
    const bool gray = image.format() == QImage::Format_Grayscale8;
    const int rowBytes = image.width() * (gray ? 1 : 3);
    QByteArray head = "ok " + QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) +
                      (gray ? " gray\n" : " rgb\n");
    fwrite(head.constData(), 1, size_t(head.size()), stdout);
    for (int y = 0; y < image.height(); ++y)
        fwrite(image.constScanLine(y), 1, size_t(rowBytes), stdout);
    fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[2], "devices") == 0) return listDevices(QString::fromLocal8Bit(argv[1]));
    if (argc >= 4 && strcmp(argv[2], "scan") == 0) return scan(QString::fromLocal8Bit(argv[1]), argv[3]);
    fprintf(stderr, "usage: lumora-scan <library> devices | scan <device>\n");
    return 2;
}
