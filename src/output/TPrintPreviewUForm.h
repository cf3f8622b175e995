#pragma once
// TPrintPreviewUForm: the report preview almost every list, enquiry and report prints through.
// A screen creates it, hands it three header lines and a report table (SetTable; screens that
// hold their rows in a grid hand the grid to CopyGrid / AttachGrid, which convert it), shows it
// modally and frees it. The built-in page is a title block with the header lines above the table
// (see output/GridReport.h).
//
// Screens that draw their own pages (voucher pages, one per selected voucher) draw them on the
// page canvas GmPreview1 instead, in millimetres unless they set another unit, starting each
// piece with NewSection(). The preview shows and prints the drawn pages once NewSection() was
// called, or when the canvas holds pages and no table was handed over; otherwise the built-in page.
//
// Callers may also turn GmPreview1 to landscape and make its footer (page count and number)
// visible before showing the preview; the built-in page follows both.
//
// The user chooses the printer, the page range and prints without a print dialog, exports the
// table to a workbook or text file (every cell as text), or writes the pages as a PDF file.
//
// The template road: a screen sets reportName to its class name, callingForm to itself and
// optionally attachedGrid (row 0 empty, one row per line). FormShow then loads
// "<data folder>/fr/<reportName>[<print type>].fr3"; without that file it generates a page from the
// screen's controls once (AddControls) and otherwise keeps the page it last showed. A file that
// cannot be read is named with the reason, and the generated page (or the built-in page on the grid
// road) shows instead; the file is never touched. Ctrl+Alt+F (frAction) designs the template.

#include "output/ReportTemplate.h"
#include "output/TemplateRenderer.h"
#include "platform/PageCanvas.h"
#include "platform/PageDocument.h"
#include "platform/ReportTable.h"
#include "shell/TSForm.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class PagePreviewWidget;
class TALEdit;
class TStringGrid;

// The keys of the preview's messages (beside PrintRoads' printRoadKeys).
namespace printPreviewUKeys {
inline constexpr QLatin1String CannotUse("CANNOT_USE"); // the function is not available here
inline constexpr QLatin1String FileExists("FILE_EIST");
inline constexpr QLatin1String Exported("EXPORT");              // the rows were written: open the file?
inline constexpr QLatin1String TemplateError("TEMPLATE_ERROR"); // the template is unreadable: printed plain
inline constexpr QLatin1String TemplateDesignError("TEMPLATE_DESIGN_ERROR"); // the template is unreadable: not designed
inline constexpr QLatin1String TemplateFolder("TEMPLATE_FOLDER");            // the templates' folder cannot be made
inline constexpr QLatin1String TemplateSave("TEMPLATE_SAVE");                // the template cannot be written
} // namespace printPreviewUKeys

class TPrintPreviewUForm : public TSForm {
    Q_OBJECT
public:
    explicit TPrintPreviewUForm(QWidget* owner = nullptr);
    ~TPrintPreviewUForm() override;

    // The three header lines: company name, the screen's caption, a third line.
    void SetHeaders(const QString& h1, const QString& h2, const QString& h3);
    // The table to print and export, with its amount columns.
    void SetTable(const ReportTable& table);
    // The table handed over (as read from the attached grid when the pages were last prepared).
    const ReportTable& table() const { return m_table; }
    bool hasTable() const { return m_hasTable; }
    // Takes a copy of the grid (sizes, fixed rows, font, widths, cells) as the table. lastTextCol
    // -1 means every column is text; the columns in dateColumns (set before) are dates, the first
    // rowNameColumns name the row. x and y are not used.
    void CopyGrid(int x, int y, const TStringGrid& grid, int lastTextCol);
    void CopyGrid(int x, int y, const TStringGrid* grid, int lastTextCol);
    // Attaches the caller's grid (not owned; it must outlive the preview): the pages and the export
    // read it when they are made. A column 0 narrower than 5 px (a hidden identity column) is set to 0.
    void AttachGrid(int x, int y, TStringGrid* grid, int lastTextCol);

    // Starts a new page on the canvas unless it is still empty: each section begins on a page of
    // its own. From then on the preview shows the drawn pages.
    void NewSection();
    // Whether the preview shows the pages drawn on GmPreview1 (rather than the built-in page).
    bool showsDrawnPages() const;

    // Prepares the pages (also run when the form is shown) and shows their count in toPage.
    // `sender` is not used: screens call it with none before showing the preview.
    void FormShow(QObject* sender = nullptr);
    // Prints the prepared pages (none before the pages were first prepared) on the chosen printer
    // in the typed range, then prepares them again. A screen that passes itself as `sender`
    // without showing the preview (a layout designer) then gets the preview shown modally.
    void printButtonClick(QObject* sender = nullptr);
    void exportButtonClick();
    void pdfButtonClick();
    void printTypeChange();
    void NoActionExecute();

    // ---- report templates ----
    // Converts the container's controls (every one it holds when byComponents, else its direct
    // children) into objects on Page1 of the current report, each where it shows within the
    // container moved by x and y report units; the preview then prints that page.
    void AddControls(QWidget* container, double x, double y, bool byComponents);
    void AddControl(QWidget* control, double x, double y);
    // Opens the designer on the template of `reportName` (the print type chosen) with the grid's
    // columns and the screen's fields offered; the first design saves the current page as the
    // template. The designer writes the file only when the user saves.
    void DesignTemplate(const QString& reportName, TStringGrid* grid, TSForm* callingForm);
    // Ctrl+Alt+F: DesignTemplate for this preview, then the pages again as designed.
    void frActionExecute();
    // The template file FormShow loads for reportName and the print type chosen.
    QString templateFileName() const;
    // The report the template road prints (loaded, generated or designed).
    ReportTemplate& report() { return m_report; }
    bool showsTemplate() const { return m_useTemplate; }
    // The fields the designer offers besides header1..3 (added by the first design).
    const QStringList& designFields() const { return m_designFields; }
    TemplateData templateData() const;

    // The pages as prepared by the last FormShow.
    const PageDocument& document() const { return m_doc; }

    QString header1, header2, header3;
    TStringGrid* attachedGrid = nullptr;
    int lastTextCol = -1;
    QList<int> dateColumns; // of a grid handed to CopyGrid / AttachGrid
    // The grid's leading columns that name a row on paper (ReportTable::rowNameColumns), where they are not
    // the grid's frozen columns (a grid edited in place freezes none); 0 takes the grid's own.
    int rowNameColumns = 0;
    // The export keeps the hidden columns too (a screen whose hidden column is data with a title, not
    // a record's identity).
    bool exportsHiddenColumns = false;
    QString reportName;
    TSForm* callingForm = nullptr;
    QString barCodeText;
    bool designFieldsAdded = false;

    // The page canvas callers draw their own pages on (millimetres by default).
    PageCanvas* GmPreview1;

    QWidget* Panel3;
    QLabel* Label8;
    QComboBox* reportPrinter;
    QLabel* Label1;
    TALEdit* fromPage;
    QLabel* Label2;
    TALEdit* toPage;
    QLabel* printTypeLabel;
    QComboBox* printType;
    QWidget* Panel1;
    QPushButton* exportButton;
    QPushButton* pdfButton;
    QPushButton* printButton;
    QPushButton* CloseBtn;
    PagePreviewWidget* frxPreview1;
    QAction* frAction;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void preparePages();
    void loadTemplate();
    void templateMessage(const QString& key, const QString& text, const QString& path, const QString& reason);

    ReportTemplate m_report;
    bool m_useTemplate = false; // the pages come from m_report
    QStringList m_designFields;
    QStringList m_reported; // unreadable files already named to the user
    // The table of a grid with the preview's last text column.
    ReportTable tableOf(const TStringGrid& grid) const;
    // Reads the attached grid again, when one is attached.
    void readAttachedGrid();

    PageDocument m_doc;
    ReportTable m_table;
    bool m_hasTable = false;
    bool m_sections = false;
    bool m_preparing = false;
    bool m_prepared = false;
};
