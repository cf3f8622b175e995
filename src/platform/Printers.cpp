#include "platform/Printers.h"

#include "platform/PageRenderer.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

PrintOutcome resolvePageRange(int from, int to, int pageCount)
{
    PrintOutcome out;
    if (pageCount <= 0) {
        out.status = PrintStatus::EmptyDocument;
        return out;
    }
    if (from < 1 || from > pageCount || to < from) {
        out.status = PrintStatus::BadRange;
        return out;
    }
    out.firstPage = from;
    out.lastPage = std::min(to, pageCount);
    return out;
}

namespace {
// A printer that is there, for a job whose range fits (`out`).
PrintOutcome checkPrinter(PrintOutcome out, const QString& printerName, const QStringList& known)
{
    if (printerName.isEmpty())
        out.status = PrintStatus::NoPrinter;
    else if (!known.contains(printerName))
        out.status = PrintStatus::UnknownPrinter;
    return out;
}

// The checks every print road makes before a page leaves: a range that fits, a printer that is there.
PrintOutcome checkJob(const PageDocument& doc, const QString& printerName, int from, int to, const QStringList& known)
{
    const PrintOutcome out = resolvePageRange(from, to, doc.pageCount());
    return out.ok() ? checkPrinter(out, printerName, known) : out;
}

// What a refusal of the spooler means for the screen.
PrintStatus refusal(ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return PrintStatus::NotAccepting;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return PrintStatus::SpoolerDown;
    case IPP_STATUS_ERROR_NOT_FOUND: return PrintStatus::UnknownPrinter;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED: return PrintStatus::NotAllowed;
    default: return PrintStatus::Failed;
    }
}

// The spooler's answer to the last request of this thread, as an outcome.
PrintOutcome lastAnswer(PrintOutcome out)
{
    const ipp_status_t status = cupsLastError();
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        out.status = refusal(status);
        out.detail = QString::fromUtf8(cupsLastErrorString());
    }
    return out;
}

// Asks the spooler whether the queue (a printer or a class; an instance "name/instance" is its
// printer's) takes jobs now, and whether its printer is stopped. A queue the spooler does not hold yet is left to the job itself: the
// spooler makes the queue of a printer it found on the network only when a job comes.
PrintOutcome askQueue(const QString& printerName, PrintOutcome out)
{
    const QByteArray queue = printerName.section(QLatin1Char('/'), 0, 0).toUtf8();
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"); // frees the request
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        ippDelete(response);
        return cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND ? out : lastAnswer(out);
    }
    ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    if (accepting && !ippGetBoolean(accepting, 0)) out.status = PrintStatus::NotAccepting;
    // A stopped printer's queue still takes jobs: they wait there until the printer is resumed.
    out.waitsInQueue = state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
    ippDelete(response);
    return out;
}
} // namespace

QStringList SystemPrinters::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

QString SystemPrinters::defaultPrinter() const { return QPrinterInfo::defaultPrinterName(); }

bool SystemPrinters::serviceRunning() const
{
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    return cupsLastError() != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

PrintOutcome SystemPrinters::print(const PageDocument& doc, const QString& printerName, int from, int to,
                                   const PrintProgress& progress)
{
    PrintOutcome out = resolvePageRange(from, to, doc.pageCount());
    if (!out.ok()) return out;
    // The queue is asked before the list: with the spooler down no printer is listed, and that is the cause.
    if (!printerName.isEmpty()) out = askQueue(printerName, out);
    if (!out.ok()) return out;
    out = checkPrinter(out, printerName, printerNames());
    if (!out.ok()) return out;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
        out.status = PrintStatus::UnknownPrinter;
        return out;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Lumora"));
    QString why;
    bool stopped = false;
    PageRenderer::Progress told;
    if (progress)
        told = [&](int done, int count) {
            if (progress(done, count)) return true;
            stopped = true;
            printer.abort(); // the pages spooled so far never reach the printer
            return false;
        };
    if (!PageRenderer::paintPages(printer, doc, out.firstPage, out.lastPage, &why, told)) {
        out.status = stopped ? PrintStatus::Stopped : PrintStatus::Failed;
        out.detail = why;
        return out;
    }
    // Qt hands the pages to the spooler as the painter ends and keeps no word of its answer; the
    // spooler's client library keeps the answer to this thread's last request: the job's.
    out = lastAnswer(out);
    // A job taken waits in the queue when the printer is stopped now, whatever it was before; a
    // queue that stopped taking jobs after this one leaves it taken.
    if (out.ok()) out.waitsInQueue = askQueue(printerName, out).waitsInQueue;
    return out;
}

PrintOutcome RecordingPrinters::print(const PageDocument& doc, const QString& printerName, int from, int to,
                                      const PrintProgress& progress)
{
    PrintOutcome out = checkJob(doc, printerName, from, to, m_names);
    if (!running) out.status = PrintStatus::SpoolerDown;
    if (!out.ok()) return out;
    if (refusing.contains(printerName)) {
        out.status = refusing.value(printerName);
        return out;
    }
    Job job;
    job.printer = printerName;
    job.firstPage = out.firstPage;
    job.lastPage = out.lastPage;
    job.setup = doc.setup();
    const int count = out.lastPage - out.firstPage + 1;
    for (int i = out.firstPage; i <= out.lastPage; ++i) {
        job.pages.append(doc.page(i - 1));
        if (progress && !progress(i - out.firstPage + 1, count)) {
            out.status = PrintStatus::Stopped;
            return out;
        }
    }
    jobs.append(job);
    return out;
}

namespace {
PrinterService* installed = nullptr;
}

PrinterService& printers()
{
    static SystemPrinters system;
    return installed ? *installed : system;
}

void setPrinters(PrinterService* service) { installed = service; }
