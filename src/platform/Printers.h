#pragma once
// Printers are reached through this small interface so that screens print to a named printer
// without a dialog and tests can put a fake in its place.

#include "platform/PageDocument.h"
#include "platform/PageRenderer.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>


enum class PrintStatus {
    Ok,
    NoPrinter,      // no printer installed or none chosen
    UnknownPrinter, // the named printer is not (or no longer) there
    BadRange,       // the page range does not fit the document
    EmptyDocument,  // nothing to print
    Failed,         // the spooler did not take the job, for a cause none of the below names
    NotAccepting,   // the printer's queue refuses new jobs
    SpoolerDown,    // the print service is not running
    NotAllowed,     // the print service does not let this user print there
    Stopped         // the progress stopped it: the job was withdrawn
};

// Told after each page sent (`done` of `count`); false stops the job and withdraws it.
using PrintProgress = PageRenderer::Progress;

struct PrintOutcome {
    PrintStatus status = PrintStatus::Ok;
    int firstPage = 0; // 1-based pages really sent
    int lastPage = 0;
    QString detail; // the spooler's own text, when it gave one (not for the screen: the status says why)
    // Taken, but the printer is stopped (paused by its administrator): the job waits in the printer's
    // queue and prints once the printer is resumed.
    bool waitsInQueue = false;
    bool ok() const { return status == PrintStatus::Ok; }
};

// Resolves a page range typed by the user against a document of `pageCount` pages: `from` must lie
// within the document; a `to` above the page count prints to the last page; `to` below `from` is
// refused. The outcome carries the pages to send.
PrintOutcome resolvePageRange(int from, int to, int pageCount);

class PrinterService {
public:
    virtual ~PrinterService() = default;
    virtual QStringList printerNames() const = 0;
    // The system's default printer, or an empty text when there is none.
    virtual QString defaultPrinter() const = 0;
    // Whether the print service answers: with it stopped no printer is listed, and that is the cause.
    virtual bool serviceRunning() const { return true; }
    // Prints pages from..to (1-based) of the document on the named printer, without a dialog.
    virtual PrintOutcome print(const PageDocument& doc, const QString& printerName, int from, int to,
                               const PrintProgress& progress = {}) = 0;
};

// The printers of the system (CUPS through Qt). Before a page is sent the spooler is asked whether
// the queue takes jobs; after, whether it took this one (a job the spooler refused is never Ok) and
// whether the printer is stopped, so that a job it took waits in the queue (`waitsInQueue`).
class SystemPrinters : public PrinterService {
public:
    QStringList printerNames() const override;
    QString defaultPrinter() const override;
    bool serviceRunning() const override;
    PrintOutcome print(const PageDocument& doc, const QString& printerName, int from, int to,
                       const PrintProgress& progress = {}) override;
};

// A stand-in that keeps every job instead of printing it; for tests of the print roads. A stopped
// or refused job is not kept.
class RecordingPrinters : public PrinterService {
public:
    struct Job {
        QString printer;
        int firstPage = 0;
        int lastPage = 0;
        PageSetup setup;
        QVector<Page> pages; // the pages sent, in order
    };
    explicit RecordingPrinters(QStringList names = {}, QString defaultName = {})
        : m_names(std::move(names)), m_default(std::move(defaultName))
    {}
    QStringList printerNames() const override { return m_names; }
    QString defaultPrinter() const override { return m_default; }
    bool serviceRunning() const override { return running; }
    PrintOutcome print(const PageDocument& doc, const QString& printerName, int from, int to,
                       const PrintProgress& progress = {}) override;

    QVector<Job> jobs;
    // Printers whose jobs the system does not take, each with its cause (as a spooler refuses them).
    QHash<QString, PrintStatus> refusing;
    bool running = true; // false: a print service that does not answer

private:
    QStringList m_names;
    QString m_default;
};

// The printer service every screen uses; the system's unless a test installed another.
PrinterService& printers();
// Installs a service (not owned; nullptr goes back to the system's).
void setPrinters(PrinterService* service);
