#pragma once
// TPrintPreviewForm: the page-based grid printer. The calling screen creates it, sets the
// orientation of its page canvas GmPreview1, lets SetTitles draw the centred title block, writes
// its own caption and value lines on the canvas (pixels of 96 per inch from the paper's corner),
// hands its table to PrintTable (or its grid to PrintGrid, which converts it) and shows the form
// modally. The user browses the pages, zooms,
// chooses printer, page range and paper, prints all or the current page, writes a PDF file, or
// exports the grid.
// The chosen paper is kept in the PrintPreviewSetup row and restored the next time.

#include "platform/PageCanvas.h"
#include "platform/ReportTable.h"
#include "shell/TSForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class PagePreviewWidget;
class TALEdit;
class TStringGrid;

// The keys of the preview's messages (beside PrintRoads' printRoadKeys).
namespace printPreviewKeys {
inline constexpr QLatin1String Page("PAGE");           // the page label's word
inline constexpr QLatin1String Total("TOTAL");         // the page count's word
inline constexpr QLatin1String PageBelowOne("PAGE0");  // a page number below one
inline constexpr QLatin1String PageOver("PAGE_OVER");  // a page number past the last page
inline constexpr QLatin1String CannotUse("CANNOTUSE"); // the function is not available here
inline constexpr QLatin1String FileExists("FILE_EXIST");
inline constexpr QLatin1String Exported("EXPORT");      // the rows were written to the file
inline constexpr QLatin1String PaperSize("PAPER_SIZE"); // the paper size is no size
} // namespace printPreviewKeys

class TPrintPreviewForm : public TSForm {
    Q_OBJECT
public:
    explicit TPrintPreviewForm(QWidget* owner = nullptr);
    ~TPrintPreviewForm() override;

    // Draws the title block (see GridPrinterTitles) and keeps the three lines for the export.
    void SetTitles(const QString& title, const QString& subtitle, const QString& subtitle2);
    // Prints the table from (x, y) in pixels over as many pages as needed and keeps it for the export.
    void PrintTable(int x, int y, const ReportTable& table);
    // Prints a copy of the grid as a table; lastTextCol -1: all text.
    void PrintGrid(int x, int y, TStringGrid* grid, int lastTextCol);

    void FormShow();
    void uFirstClick();
    void uPreviousClick();
    void uNextClick();
    void uLastClick();
    void zoomInClick();
    void zoomOutClick();
    void fromPageKeyPress(QChar& key);
    void pageSizeChange();
    void pageHeightKeyPress(QChar& key);
    void printButtonClick();
    void printCurrentButtonClick();
    void printFooterClick();
    void exportButtonClick();
    // Writes the pages as a PDF file (also when no printer is installed).
    void pdfButtonClick();
    void NoActionExecute();
    // Stores the paper in PrintPreviewSetup (when the database is open); run when the form closes.
    void FormClose();

    // The pages (1-based current page as the view shows it).
    const PageDocument& document() const { return GmPreview1->document(); }
    int currentPage() const;
    int zoom() const;
    QString statusText(int panel) const;

    QString title, subtitle, subtitle2;
    int lastTextCol = -1;
    // The footer text printed under each page once a caller makes GmPreview1's footer visible
    // (printFooter then shows, checked, and switches the date and time on and off).
    QString footerText;

    PageCanvas* GmPreview1;

    QWidget* Panel3;
    QPushButton* uFirst;
    QPushButton* uPrevious;
    QPushButton* uNext;
    QPushButton* uLast;
    QPushButton* zoomIn;
    QPushButton* zoomOut;
    QComboBox* printer;
    TALEdit* fromPage;
    TALEdit* toPage;
    QComboBox* pageSize;
    TALEdit* pageHeight;
    TALEdit* pageWidth;
    QCheckBox* printFooter;
    QPushButton* printCurrentButton;
    QWidget* Panel1;
    QPushButton* printButton;
    QPushButton* exportButton;
    QPushButton* pdfButton;
    QPushButton* Button1;
    QStatusBar* StatusBar1;
    PagePreviewWidget* previewView;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void showPage(const QString& prefix);
    void updatePageButtons();
    void applyPaper(bool fromUser);
    void setBoxesEditable(bool on);
    void loadSetup();

    QLabel* m_panels[2];
    ReportTable m_table;
    bool m_hasTable = false;
    bool m_closed = false;
};
