#pragma once
// Scanning through SANE. SANE runs in the scanner helper, lumora-scan, a process of its own started
// for each operation: it loads the scanner library (libsane.so.1) at run time, so the program starts
// and works without it, and a backend that blocks or crashes ends only the helper. The program waits
// for the helper's words with a time-out and ends it when it goes silent.
//
// Screens reach scanners through the ScannerService interface (scanners()), so that a test may put
// a scripted service in its place; the SANE service is the default.

#include <QImage>
#include <QString>
#include <QVector>

#include <functional>

struct ScannerDevice {
    QString name; // SANE's device name, e.g. "test:0": what is stored to find the device again
    QString vendor;
    QString model;
};

struct ScanOutcome {
    enum Status {
        Ok,
        NoLibrary, // the scanner library cannot be loaded
        NoDevice,  // the device is not (or no longer) there
        Cancelled, // the progress callback asked to stop
        Failed     // SANE refused or the frames could not be read; `error` holds SANE's text
    };
    Status status = Failed;
    QImage image; // Ok: the scanned page (grayscale or RGB)
    QString error;
    bool ok() const { return status == Ok; }
};

// Progress of a scan from 0 to 100 (-1 while the size is unknown); return false to cancel.
using ScanProgress = std::function<bool(int percent)>;

class ScannerService {
public:
    virtual ~ScannerService() = default;
    // The devices SANE finds; `loaded` tells whether the library could be loaded at all.
    virtual QVector<ScannerDevice> devices(bool* loaded) = 0;
    // Scans one page from the named device.
    virtual ScanOutcome scan(const QString& deviceName, const ScanProgress& progress) = 0;
};

// The SANE library itself.
class SaneScanner : public ScannerService {
public:
    // The library's file name (or path); tests name one that does not exist. The helper is the one
    // beside the program unless named; `silenceMs` is how long it may say nothing before the scan is
    // given up (a scanner warming its lamp says nothing for a while).
    explicit SaneScanner(QString library = QStringLiteral("libsane.so.1"), QString helper = {},
                         int silenceMs = 120000);
    QVector<ScannerDevice> devices(bool* loaded) override;
    ScanOutcome scan(const QString& deviceName, const ScanProgress& progress) override;

private:
    QString m_library;
    QString m_helper;
    int m_silenceMs;
};

// The scanner service every screen uses; SANE's unless a test installed another.
ScannerService& scanners();
// Installs a service (not owned; nullptr goes back to SANE's).
void setScanners(ScannerService* service);
