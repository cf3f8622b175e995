#pragma once
// What the screens that print a document of their own through a report template share (the voucher
// form now; payments, receipts, payables, receivables, envelopes and the chart later): where their
// template lives, the document grid they hand over, printing through the template and the design
// action (Ctrl+Alt+F). Each screen calls these in one line, under its own class name.

#include <QString>

class TSForm;
class TStringGrid;

namespace TemplateScreens {

// "<data folder>/fr/<form class>.fr3", or with the print type 1 to 4 before ".fr3".
QString templatePath(const QString& formClass, int printType = 0);
// Whether the screen's template (print type 0) exists.
bool templateExists(const TSForm& screen);
// The screen's class name, the name of its template.
QString formClass(const TSForm& screen);

// The grid a template reads its records from: row 0 empty, then every row of the screen's grid from
// row 1 on whose cell in `codeCol` is not empty (wherever it is), with the grid's widths and font.
void fillDocumentGrid(TStringGrid& out, const TStringGrid& screenGrid, int codeCol = 0);

// Prints the screen through its template: the company name, the screen's caption and an empty
// third line as headers, the screen as the calling form, the document grid of `screenGrid` (none
// when null) attached; the preview is shown modally.
void print(TSForm& screen, const TStringGrid* screenGrid, int codeCol = 0);

// The design action: the designer on the screen's template with a copy of the whole grid (every
// row and column) and the screen's fields; the preview is never shown.
void design(TSForm& screen, const TStringGrid* screenGrid);

} // namespace TemplateScreens
