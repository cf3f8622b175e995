#include "output/PrintRoads.h"

#include "output/GridExport.h"
#include "platform/PageRenderer.h"
#include "platform/Printers.h"
#include "core/Amounts.h"
#include "shell/Dialogs.h"
#include "shell/Services.h"
#include "shell/TSForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace PrintRoads {

namespace {
const char* const noPrinterText = "沒有可用的印表機, 請選擇印表機或輸出PDF.";
const char* const goneText = "印表機已不存在, 請選擇另一部印表機或輸出PDF: ";
const char* const rangeText = "列印頁數不正確.";
const char* const failText = "列印失敗: ";
const char* const pdfFailText = "PDF 輸出失敗: ";
} // namespace

void registerMessages(TSForm& form)
{
    form.MessageText(printRoadKeys::NoPrinter, QString::fromUtf8(noPrinterText));
    form.MessageText(printRoadKeys::PrinterGone, QString::fromUtf8(goneText));
    form.MessageText(printRoadKeys::PageRange, QString::fromUtf8(rangeText));
    form.MessageText(printRoadKeys::PrintFailed, QString::fromUtf8(failText));
    form.MessageText(printRoadKeys::PdfFailed, QString::fromUtf8(pdfFailText));
}

void fillPrinters(QComboBox& list, bool firstWhenNoDefault)
{
    list.clear();
    PrinterService& service = printers();
    list.addItems(service.printerNames());
    const int i = list.findText(service.defaultPrinter());
    if (i >= 0)
        list.setCurrentIndex(i);
    else
        list.setCurrentIndex(firstWhenNoDefault && list.count() > 0 ? 0 : -1);
}

bool print(TSForm& form, const PageDocument& doc, const QString& printer, const QString& fromText,
           const QString& toText)
{
    auto say = [&](QLatin1String key, const char* text, const QString& more = QString()) {
        showInfo(form.MessageText(key, QString::fromUtf8(text)) + more, &form);
        return false;
    };
    if (printer.isEmpty()) return say(printRoadKeys::NoPrinter, noPrinterText);
    const std::optional<int> from = tryTextToInt(fromText.trimmed());
    const std::optional<int> to = tryTextToInt(toText.trimmed());
    if (!from || !to) return say(printRoadKeys::PageRange, rangeText);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const PrintOutcome out = printers().print(doc, printer, *from, *to);
    QApplication::restoreOverrideCursor();
    switch (out.status) {
    case PrintStatus::Ok: return true;
    case PrintStatus::NoPrinter: return say(printRoadKeys::NoPrinter, noPrinterText);
    case PrintStatus::UnknownPrinter: return say(printRoadKeys::PrinterGone, goneText, printer);
    case PrintStatus::BadRange:
    case PrintStatus::EmptyDocument: return say(printRoadKeys::PageRange, rangeText);
    case PrintStatus::Failed: break;
    }
    // The device's own reason is the system's English: the printer is named instead.
    return say(printRoadKeys::PrintFailed, failText, printer + QStringLiteral(": 印表機不接受列印工作"));
}

bool savePdf(TSForm& form, const PageDocument& doc, const QString& fileExistsKey, const QString& fileExistsText)
{
    const QString path = FileChooser::current().saveTarget(
        &form, form.windowTitle(), dataFolder(), QStringLiteral("PDF (*.pdf)"),
        replaceQuestion(form.MessageText(fileExistsKey, fileExistsText)), [](const QString& chosen) {
            return QFileInfo(chosen).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
                       ? chosen
                       : chosen + QStringLiteral(".pdf");
        });
    if (path.isEmpty()) return false;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = PageRenderer::writePdf(doc, path, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        showInfo(form.MessageText(printRoadKeys::PdfFailed, QString::fromUtf8(pdfFailText)) + error, &form);
        return false;
    }
    DesktopService::current().openFile(path);
    return true;
}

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
    const GridExportResult result = ::exportTable(table, path, options);
    QApplication::restoreOverrideCursor();
    if (!result.ok) {
        showInfo(result.error, &form);
        return false;
    }
    if (askYesNo(road.question(table.rowCount() - 1, result.path), &form))
        DesktopService::current().openFile(result.path);
    return true;
}

} // namespace PrintRoads
