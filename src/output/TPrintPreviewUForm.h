#pragma once
// TPrintPreviewUForm: the report preview almost every list, enquiry and report prints through.
// A screen creates it, hands it three header lines and a grid (CopyGrid / AttachGrid), shows it
// modally and frees it. The built-in page is a title block with the header lines above a table
// that reproduces the grid (see output/GridReport.h).
//
// Screens that draw their own pages (voucher pages, one per selected voucher) draw them on the
// page canvas GmPreview1 instead, in millimetres unless they set another unit, starting each
// piece with NewSection(). The preview shows and prints the drawn pages once NewSection() was
// called, or when the canvas holds pages and no grid is attached; otherwise the built-in page.
//
// Callers may also turn GmPreview1 to landscape and make its footer (page count and number)
// visible before showing the preview; the built-in page follows both.
//
// The user chooses the printer, the page range and prints without a print dialog, exports the
// grid to a workbook or text file, or writes the pages as a PDF file.

#include "platform/PageCanvas.h"
#include "platform/PageDocument.h"
#include "shell/TSForm.h"

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class PagePreviewWidget;
class TALEdit;
class TStringGrid;

class TPrintPreviewUForm : public TSForm {
    Q_OBJECT
public:
    explicit TPrintPreviewUForm(QWidget* owner = nullptr);
    ~TPrintPreviewUForm() override;

    // The three header lines: company name, the screen's caption, a third line.
    void SetHeaders(const QString& h1, const QString& h2, const QString& h3);
    // Copies the grid (sizes, fixed rows, font, widths, cells) into the preview's own grid aGrid
    // and attaches that. x and y are not used.
    void CopyGrid(int x, int y, const TStringGrid& grid, int lastTextCol);
    void CopyGrid(int x, int y, const TStringGrid* grid, int lastTextCol);
    // Attaches the caller's grid (not owned; it must outlive the preview). lastTextCol -1 means
    // every column is text. A column 0 narrower than 5 px (a hidden identity column) is set to 0.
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

    // The pages as prepared by the last FormShow.
    const PageDocument& document() const { return m_doc; }

    QString header1, header2, header3;
    TStringGrid* attachedGrid = nullptr;
    int lastTextCol = -1;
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
    TStringGrid* aGrid;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void preparePages();

    PageDocument m_doc;
    bool m_sections = false;
    bool m_preparing = false;
    bool m_prepared = false;
};
