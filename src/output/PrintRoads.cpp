/*
 * Carries a screen's print, PDF and export requests to the platform services and turns their
 * outcomes into messages. Printing checks the printer name and the typed pages, runs the job under
 * a Busy guard and maps the returned status to a text. savePdf and exportTable ask for a file name
 * first, write, then report the failure or open the file. The wait cursor or progress is taken
 * down before a message appears, so the user can answer it. Each text goes to the form with its
 * key from printRoadKeys.
 */
#include "output/PrintRoads.h"

#include "output/GridExport.h"
#include "platform/PageRenderer.h"
#include "platform/Printers.h"
#include "core/Amounts.h"
#include "shell/Dialogs.h"
#include "shell/Services.h"
#include "shell/TSForm.h"
#include "shell/WorkProgress.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace PrintRoads {

namespace {
// These are UTF-8 literals, so they go through QString::fromUtf8 at each use. Those ending in a
// colon and a blank are prefixes: a printer name, a path or a cause is appended to them.
const char* const noPrinterText = "沒有可用的印表機, 請選擇印表機或輸出PDF.";
const char* const chooseText = "請先選擇印表機, 或輸出PDF.";
const char* const goneText = "印表機已不存在, 請選擇另一部印表機或輸出PDF: ";
const char* const rangeText = "列印頁數不正確.";
const char* const failText = "列印失敗: ";
const char* const notAcceptingText = "印表機目前不接受列印工作, 沒有印出任何頁.";
const char* const spoolerDownText = "系統的列印服務沒有執行, 沒有送出列印工作.";
const char* const notAllowedText = "列印服務不允許使用這部印表機, 沒有印出任何頁.";
const char* const notTakenText = "列印服務沒有接受列印工作, 沒有印出任何頁.";
const char* const waitsText = "列印工作已送出, 在已停止的印表機佇列中等候, 印表機恢復後才會印出: ";
const char* const pdfFailText = "PDF 輸出失敗: ";
const char* const printingText = "列印中...";
const char* const printStoppedText = "列印已停止, 沒有送出到印表機.";
const char* const pdfWritingText = "PDF 輸出中...";
const char* const pdfStoppedText = "PDF 輸出已停止, 沒有寫入檔案: ";
const char* const pdfStoppedKeptText = "PDF 輸出已停止, 原有檔案保持不變: ";

// While a print or PDF is made: the progress of a long one (which can be stopped), the wait cursor
// over a short one.
class Busy {
public:
    Busy(TSForm& form, int pages, QLatin1String key, const char* text)
    {
        // The limit itself still counts as short: 20 pages get the wait cursor, 21 the progress.
        // Whether m_progress is set decides in the other methods which of the two is undone.
        if (pages > progressFromPages)
            m_progress = std::make_unique<WorkProgress>(&form, form.MessageText(key, QString::fromUtf8(text)), pages);
        else
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Busy() { done(); }
    // A short job has no progress object and passes on an empty callback.
    PrintProgress told() const { return m_progress ? m_progress->callback() : PrintProgress(); }
    bool stopped() const { return m_progress && m_progress->stopped(); }
    // The work is over: the progress closes, the cursor is back.
    void done()
    {
        // Callers finish by hand before showing a message, and the destructor calls this again. Qt
        // keeps override cursors on a stack, so a second restore would take away a cursor set by
        // someone else.
        if (m_done) return;
        m_done = true;
        if (m_progress)
            m_progress->finish();
        else
            QApplication::restoreOverrideCursor();
    }

private:
    // Kept after finish(), because savePdf asks stopped() once done() has run.
    std::unique_ptr<WorkProgress> m_progress;
    bool m_done = false;
};
} // namespace

// The keys and texts here must match the pairs used further down; a message added there needs its
// line here too.
void registerMessages(TSForm& form)
{
    form.MessageText(printRoadKeys::NoPrinter, QString::fromUtf8(noPrinterText));
    form.MessageText(printRoadKeys::ChoosePrinter, QString::fromUtf8(chooseText));
    form.MessageText(printRoadKeys::PrinterGone, QString::fromUtf8(goneText));
    form.MessageText(printRoadKeys::PageRange, QString::fromUtf8(rangeText));
    form.MessageText(printRoadKeys::PrintFailed, QString::fromUtf8(failText));
    form.MessageText(printRoadKeys::NotAccepting, QString::fromUtf8(notAcceptingText));
    form.MessageText(printRoadKeys::SpoolerDown, QString::fromUtf8(spoolerDownText));
    form.MessageText(printRoadKeys::NotAllowed, QString::fromUtf8(notAllowedText));
    form.MessageText(printRoadKeys::NotTaken, QString::fromUtf8(notTakenText));
    form.MessageText(printRoadKeys::WaitsInQueue, QString::fromUtf8(waitsText));
    form.MessageText(printRoadKeys::PdfFailed, QString::fromUtf8(pdfFailText));
    form.MessageText(printRoadKeys::Printing, QString::fromUtf8(printingText));
    form.MessageText(printRoadKeys::PrintStopped, QString::fromUtf8(printStoppedText));
    form.MessageText(printRoadKeys::PdfWriting, QString::fromUtf8(pdfWritingText));
    form.MessageText(printRoadKeys::PdfStopped, QString::fromUtf8(pdfStoppedText));
    form.MessageText(printRoadKeys::PdfStoppedKept, QString::fromUtf8(pdfStoppedKeptText));
}

QString offeredPrinter()
{
    PrinterService& service = printers();
    const QStringList names = service.printerNames();
    const QString system = service.defaultPrinter();
    // The system's default counts only when it is in the list. value(0) gives an empty string for
    // an empty list, where first() would fail.
    return names.contains(system) ? system : names.value(0);
}

void fillPrinters(QComboBox& list)
{
    list.clear();
    list.addItems(printers().printerNames());
    // With no printers findText gives -1, which leaves the list without a selection; the list
    // version of print relies on that.
    list.setCurrentIndex(list.findText(offeredPrinter()));
}

bool print(TSForm& form, const PageDocument& doc, const QString& printer, const QString& fromText,
           const QString& toText)
{
    // Returns false so that a failing branch can show its message and leave in one statement.
    auto say = [&](QLatin1String key, const char* text, const QString& more = QString()) {
        showInfo(form.MessageText(key, QString::fromUtf8(text)) + more, &form);
        return false;
    };
    // The spooler's own text is English: the printer is named with the cause in the screen's words.
    auto refused = [&](QLatin1String causeKey, const char* cause) {
        // Three parts are joined: for a printer "Office" the text is the failure prefix, then
        // "Office: ", then the cause.
        return say(printRoadKeys::PrintFailed, failText,
                   printer + QStringLiteral(": ") + form.MessageText(causeKey, QString::fromUtf8(cause)));
    };
    if (printer.isEmpty()) {
        // Asked before the printer list, as a stopped service would otherwise be reported as a
        // missing printer or a missing choice.
        if (!printers().serviceRunning()) return say(printRoadKeys::SpoolerDown, spoolerDownText);
        return printers().printerNames().isEmpty() ? say(printRoadKeys::NoPrinter, noPrinterText)
                                                   : say(printRoadKeys::ChoosePrinter, chooseText);
    }
    const std::optional<int> from = tryTextToInt(fromText.trimmed());
    const std::optional<int> to = tryTextToInt(toText.trimmed());
    // Blank or non-numeric text in either field ends here; whether the numbers form a range is
    // left to the print service, which answers BadRange.
    if (!from || !to) return say(printRoadKeys::PageRange, rangeText);
    // Resolved here just to size the progress: pages 3 to 99 of a 30-page document come to 3..30,
    // which is 28 pages and above the limit. The service still receives the numbers as typed.
    const PrintOutcome range = resolvePageRange(*from, *to, doc.pageCount());
    Busy busy(form, range.lastPage - range.firstPage + 1, printRoadKeys::Printing, printingText);
    const PrintOutcome out = printers().print(doc, printer, *from, *to, busy.told());
    // Closes the progress or restores the cursor before one of the messages below opens.
    busy.done();
    switch (out.status) {
    // The result of say is dropped on purpose: a job waiting in the queue was taken, so the
    // function still reports success.
    case PrintStatus::Ok:
        // Taken: the job prints once the printer is resumed, and the user is told it waits.
        if (out.waitsInQueue) say(printRoadKeys::WaitsInQueue, waitsText, printer);
        return true;
    case PrintStatus::NoPrinter: return say(printRoadKeys::NoPrinter, noPrinterText);
    case PrintStatus::UnknownPrinter: return say(printRoadKeys::PrinterGone, goneText, printer);
    case PrintStatus::BadRange:
    case PrintStatus::EmptyDocument: return say(printRoadKeys::PageRange, rangeText);
    case PrintStatus::Stopped: return say(printRoadKeys::PrintStopped, printStoppedText);
    case PrintStatus::NotAccepting: return refused(printRoadKeys::NotAccepting, notAcceptingText);
    case PrintStatus::SpoolerDown: return refused(printRoadKeys::SpoolerDown, spoolerDownText);
    case PrintStatus::NotAllowed: return refused(printRoadKeys::NotAllowed, notAllowedText);
    // Leaves the switch for the general refusal below. The switch has no default, so a compiler
    // that checks enum switches can point out a status added later.
    case PrintStatus::Failed: break;
    }
    return refused(printRoadKeys::NotTaken, notTakenText);
}

bool print(TSForm& form, const PageDocument& doc, QComboBox& list, const QString& fromText, const QString& toText)
{
    if (list.currentIndex() < 0) {
        // Nothing printed on a printer the user has not seen in the list: it is offered, and asked for.
        fillPrinters(list);
        // The empty name leads into the branch that picks the right message: service down, no
        // printers, or none chosen.
        return print(form, doc, QString(), fromText, toText);
    }
    // The entry's text is the printer's name, since fillPrinters adds the names unchanged.
    return print(form, doc, list.currentText(), fromText, toText);
}

bool savePdf(TSForm& form, const PageDocument& doc, const QString& fileExistsKey, const QString& fileExistsText)
{
    // The extension is completed inside the chooser call, so the replace question can concern the
    // final name. "report.v2" has the suffix "v2" and becomes "report.v2.pdf", while "REPORT.PDF"
    // stays as typed.
    const QString path = FileChooser::current().saveTarget(
        &form, form.windowTitle(), dataFolder(), QStringLiteral("PDF (*.pdf)"),
        replaceQuestion(form.MessageText(fileExistsKey, fileExistsText)), [](const QString& chosen) {
            return QFileInfo(chosen).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
                       ? chosen
                       : chosen + QStringLiteral(".pdf");
        });
    if (path.isEmpty()) return false;
    QString error;
    // Must be asked before writing: it decides whether a stopped PDF is reported as leaving the
    // old file or as leaving none.
    const bool existed = QFileInfo::exists(path);
    Busy busy(form, doc.pageCount(), printRoadKeys::PdfWriting, pdfWritingText);
    const bool ok = PageRenderer::writePdf(doc, path, &error, 1, 0, busy.told());
    busy.done();
    // Both conditions are needed: a stop pressed too late, when the PDF was already complete,
    // still counts as success.
    if (!ok && busy.stopped()) {
        const QString text =
            existed ? form.MessageText(printRoadKeys::PdfStoppedKept, QString::fromUtf8(pdfStoppedKeptText))
                    : form.MessageText(printRoadKeys::PdfStopped, QString::fromUtf8(pdfStoppedText));
        showInfo(text + QDir::toNativeSeparators(path), &form);
        return false;
    }
    if (!ok) {
        showInfo(form.MessageText(printRoadKeys::PdfFailed, QString::fromUtf8(pdfFailText)) + error, &form);
        return false;
    }
    DesktopService::current().openFile(path);
    return true;
}

// Returns true once the file is written, whichever way the user answers the question about opening
// it.
bool exportTable(TSForm& form, const ReportTable& table, const GridExportRoad& road)
{
    // A workbook asked for as ".xls" is written as ".xlsx": the questions name the file written.
    const QString path = FileChooser::current().saveTarget(
        &form, form.windowTitle(), dataFolder(), road.filter,
        replaceQuestion(form.MessageText(road.fileExistsKey, road.fileExistsText)), gridExportTargetPath);
    if (path.isEmpty()) return false;
    GridExportOptions options;
    options.headers = road.headers;
    options.hiddenColWidth = road.hiddenColWidth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The leading :: picks the global exportTable from GridExport.h; without it the name would
    // find this namespace's own function.
    const GridExportResult result = ::exportTable(table, path, options);
    QApplication::restoreOverrideCursor();
    if (!result.ok) {
        showInfo(result.error, &form);
        return false;
    }
    // The caption row is not counted, so a table of 41 rows asks about 40. result.path names the
    // file really written.
    if (askYesNo(road.question(table.rowCount() - 1, result.path), &form))
        DesktopService::current().openFile(result.path);
    return true;
}

} // namespace PrintRoads
