/*
 * Bridges a screen and its report template: the screen's class name picks the template file, and a
 * private copy of its grid supplies the records. Printing hands over a condensed grid holding just
 * the rows with a code, while designing hands over the grid row for row. Both build a preview form
 * on the stack, so the grid copy has to live until that form is done with it.
 */
#include "output/TemplateScreens.h"

#include "output/TPrintPreviewUForm.h"
#include "platform/StringGrid.h"
#include "shell/Services.h"
#include "shell/TSForm.h"

#include <QFileInfo>
#include <QHeaderView>

QString TemplateScreens::templatePath(const QString& formClass, int printType)
{
    const QString suffix = printType > 0 ? QString::number(printType) : QString();
    return dataFolderPath(QStringLiteral("fr/") + formClass + suffix + QStringLiteral(".fr3"));
}

// The name comes from Qt's meta-object, so it is the run-time class; a subclass without Q_OBJECT
// would report its base's name and share the base's template.
QString TemplateScreens::formClass(const TSForm& screen) { return QLatin1String(screen.metaObject()->className()); }

bool TemplateScreens::templateExists(const TSForm& screen)
{
    return QFileInfo(templatePath(formClass(screen))).isFile();
}

namespace {
void copyShape(TStringGrid& out, const TStringGrid& grid)
{
    // Qt headers refuse sections narrower than their minimum, so it drops to 0 before the widths
    // are copied; otherwise very narrow columns would come out wider.
    out.horizontalHeader()->setMinimumSectionSize(0);
    out.setColCount(grid.colCount());
    out.setFont(grid.font());
    for (int c = 0; c < grid.colCount(); ++c) out.setColWidth(c, grid.colWidth(c));
}
} // namespace

void TemplateScreens::fillDocumentGrid(TStringGrid& out, const TStringGrid& grid, int codeCol)
{
    copyShape(out, grid);
    out.setFixedRows(0);
    out.setRowCount(1);
    for (int c = 0; c < grid.colCount(); ++c) out.setCell(c, 0, QString());
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (grid.cell(codeCol, r).isEmpty()) continue;
        // Kept rows close up: with codes in rows 1 and 3 and none in row 2, they become document
        // rows 1 and 2.
        const int row = out.rowCount();
        out.setRowCount(row + 1);
        for (int c = 0; c < grid.colCount(); ++c) out.setCell(c, row, grid.cell(c, r));
    }
}

void TemplateScreens::print(TSForm& screen, const TStringGrid* screenGrid, int codeCol)
{
    // Declared before the preview, which keeps a pointer to it, so that it is destroyed after the
    // preview.
    TStringGrid document;
    document.setObjectName(QStringLiteral("documentGrid"));
    TPrintPreviewUForm preview(&screen);
    preview.SetHeaders(companyNameText(), screen.windowTitle(), QString());
    preview.callingForm = &screen;
    if (screenGrid) {
        fillDocumentGrid(document, *screenGrid, codeCol);
        preview.attachedGrid = &document;
    }
    preview.reportName = formClass(screen);
    preview.FormShow();
    preview.exec();
}

void TemplateScreens::design(TSForm& screen, const TStringGrid* screenGrid)
{
    TStringGrid copy;
    copy.setObjectName(QStringLiteral("designGrid"));
    if (screenGrid) {
        copyShape(copy, *screenGrid);
        copy.setRowCount(screenGrid->rowCount());
        for (int r = 0; r < screenGrid->rowCount(); ++r)
            for (int c = 0; c < screenGrid->colCount(); ++c) copy.setCell(c, r, screenGrid->cell(c, r));
    }
    TPrintPreviewUForm preview(&screen);
    preview.DesignTemplate(formClass(screen), screenGrid ? &copy : nullptr, &screen);
}
