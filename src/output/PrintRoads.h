#pragma once
// What the two preview screens share: their printer list, printing a prepared document on the
// chosen printer with the typed page range, and writing it as a PDF file. Every failure becomes a
// message of the screen, never a crash; PDF works without any printer.

#include <QString>

#include <QStringList>

#include <functional>

class PageDocument;
class QComboBox;
class TSForm;
class ReportTable;

namespace PrintRoads {

// The keys of the messages registerMessages adds to a screen.
namespace printRoadKeys {
inline constexpr QLatin1String NoPrinter("NO_PRINTER"); // no printer to print on
inline constexpr QLatin1String ChoosePrinter("CHOOSE_PRINTER"); // printers are listed, none is chosen
inline constexpr QLatin1String PrinterGone("PRINTER_GONE"); // the chosen printer was removed (its name follows)
inline constexpr QLatin1String PageRange("PAGE_RANGE"); // the typed pages are no range
inline constexpr QLatin1String PrintFailed("PRINT_FAIL"); // before the printer's name and the cause
// The causes of a print the system did not take (after "PRINT_FAIL" and the printer's name).
inline constexpr QLatin1String NotAccepting("PRINT_NOT_ACCEPTING"); // the queue refuses new jobs
inline constexpr QLatin1String SpoolerDown("SPOOLER_DOWN");          // the print service is not running
inline constexpr QLatin1String NotAllowed("PRINT_NOT_ALLOWED");      // the user may not print there
inline constexpr QLatin1String NotTaken("PRINT_NOT_TAKEN");          // any other refusal
// A print taken into the queue of a stopped printer: it waits there (the printer's name follows).
inline constexpr QLatin1String WaitsInQueue("PRINT_WAITS_STOPPED");
inline constexpr QLatin1String PdfFailed("PDF_FAIL");
inline constexpr QLatin1String Printing("PRINTING");              // the progress of a long print
inline constexpr QLatin1String PrintStopped("PRINT_STOPPED");     // the user stopped a print
inline constexpr QLatin1String PdfWriting("PDF_WRITING");         // the progress of a long PDF
inline constexpr QLatin1String PdfStopped("PDF_STOPPED");         // the user stopped a PDF: no file written
inline constexpr QLatin1String PdfStoppedKept("PDF_STOPPED_KEPT"); // ... and the file there before kept
} // namespace printRoadKeys

// A print or PDF of more pages than this shows its progress and can be stopped.
inline constexpr int progressFromPages = 20;

// Registers the screen's messages for printer, range and PDF failures.
void registerMessages(TSForm& form);

// The printer a screen offers: the system's default, or the first listed when there is none
// (empty when no printer is listed).
QString offeredPrinter();

// Fills the list with the printers and selects the one offered.
void fillPrinters(QComboBox& list);

// Prints pages fromText..toText (typed numbers) of the document on the named printer. A `to`
// above the page count prints to the last page. Shows the screen's message and returns false when
// there is no printer (or no print service running), none is chosen while printers are listed, the
// chosen one is no longer there (named), the range is not valid, the system did not take the job
// (the printer named with the cause) or the user stopped it. True only once the spooler took the
// job; a job taken into the queue of a stopped printer is said to wait there, naming the printer.
bool print(TSForm& form, const PageDocument& doc, const QString& printer, const QString& fromText,
           const QString& toText);
// The same on the printer chosen in the screen's printer list. A list with no printer chosen is
// filled again, so that printers installed since are offered, and nothing is printed: the message
// asks to choose one (or says there is none, or that the service is not running).
bool print(TSForm& form, const PageDocument& doc, QComboBox& list, const QString& fromText, const QString& toText);

// Asks for a file name and writes the document as a PDF file, asking before replacing a file;
// opens the written file with the desktop. False when cancelled, stopped or failed (with the
// message naming the file: a stopped or failed PDF leaves no file, or the old one as it was).
bool savePdf(TSForm& form, const PageDocument& doc, const QString& fileExistsKey, const QString& fileExistsText);

// Exporting a table under its header lines to a file the user names (workbook, CSV, HTML or DOC
// by the extension): asks before replacing a file, shows the reason when nothing could be
// written, and on success asks the screen's question and opens the file on Yes.
struct GridExportRoad {
    QString filter; // the file chooser's filter
    QString fileExistsKey, fileExistsText;
    QStringList headers;
    // The success question from the number of rows below the caption row and the file written.
    std::function<QString(int rows, const QString& path)> question;
    // Columns this narrow or narrower (hidden identity columns) are left out; -1 keeps every column.
    int hiddenColWidth = 5;
};
bool exportTable(TSForm& form, const ReportTable& table, const GridExportRoad& road);

} // namespace PrintRoads
