#include "platform/Printers.h"

#include "platform/PageRenderer.h"

#include <QPrinter>
#include <QPrinterInfo>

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
// The checks every print road makes before a page leaves: a range that fits, a printer that is there.
PrintOutcome checkJob(const PageDocument& doc, const QString& printerName, int from, int to, const QStringList& known)
{
    PrintOutcome out = resolvePageRange(from, to, doc.pageCount());
    if (!out.ok()) return out;
    if (printerName.isEmpty())
        out.status = PrintStatus::NoPrinter;
    else if (!known.contains(printerName))
        out.status = PrintStatus::UnknownPrinter;
    return out;
}
} // namespace

QStringList SystemPrinters::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

QString SystemPrinters::defaultPrinter() const { return QPrinterInfo::defaultPrinterName(); }

PrintOutcome SystemPrinters::print(const PageDocument& doc, const QString& printerName, int from, int to,
                                   const PrintProgress& progress)
{
    PrintOutcome out = checkJob(doc, printerName, from, to, printerNames());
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
    }
    return out;
}

PrintOutcome RecordingPrinters::print(const PageDocument& doc, const QString& printerName, int from, int to,
                                      const PrintProgress& progress)
{
    PrintOutcome out = checkJob(doc, printerName, from, to, m_names);
    if (!out.ok()) return out;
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
