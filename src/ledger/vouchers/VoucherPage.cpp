/*
 * Gathers a voucher into VoucherPageData, from the form's grid or from the store, and puts it on
 * the report preview. voucherPageTable builds the table both for the preview's data and for the
 * drawn page, so the two hold the same rows. printVoucherForm checks the form's voucher and then
 * uses either its template or this page, while DrawVoucherPages draws many stored vouchers on one
 * canvas. The header lines live in the preview and must be set before the titles are drawn from
 * them.
 */
#include "ledger/vouchers/VoucherPage.h"

#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/VoucherRules.h"
#include "output/ControlKinds.h"
#include "output/GridReport.h"
#include "output/TemplateScreens.h"
#include "output/TPrintPreviewUForm.h"
#include "platform/PageCanvas.h"
#include "platform/ReportGrid.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "shell/Services.h"

#include "shell/DateField.h"
#include <QTextLayout>

// Same order as the cells of ListPrintLine::cells(), which fill the rows of a stored voucher.
QStringList voucherGridCaptions()
{
    return {QStringLiteral("帳戶編號"), QStringLiteral("帳戶名稱"), QStringLiteral("摘要"), QStringLiteral("借項"),
            QStringLiteral("貸項")};
}

QVector<int> voucherGridWidths()
{
    const auto& defaults = lumora::voucherGridDefaultWidths;
    return loadColumnWidths(0, QVector<int>(defaults.begin(), defaults.end()), false);
}

VoucherPageData voucherPageFromGrid(const TStringGrid& grid, const QString& totalDebit, const QString& totalCredit)
{
    VoucherPageData d;
    d.font = grid.font();
    d.captions.clear();
    for (int c = 0; c < grid.colCount(); ++c) {
        d.captions << grid.cell(c, 0);
        d.widths << grid.colWidth(c);
    }
    // Row 0 holds the captions. The first row with an empty code ends the voucher: with codes in
    // rows 1 to 3 and none in row 4, three lines are taken and anything below is ignored.
    for (int r = 1; r < grid.rowCount() && !grid.cell(0, r).isEmpty(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.colCount(); ++c) cells << grid.cell(c, r);
        d.lines << cells;
    }
    d.totalDebit = totalDebit;
    d.totalCredit = totalCredit;
    return d;
}

namespace {
// The record is read only when select() finds one; without a settings record there are no
// signature boxes.
bool signatureSetting()
{
    dbCursor<AccValue> settings;
    return settings.select() > 0 && settings->signature;
}
} // namespace

VoucherPageData voucherPageFromForm(const TGeneralLedgerForm& form)
{
    VoucherPageData d = voucherPageFromGrid(*form.grid, form.totalDebit->text(), form.totalCredit->text());
    d.caption = form.windowTitle();
    // Text that is not a whole number becomes id 0.
    d.id = form.id->text().trimmed().toInt();
    d.dateText = DateField::format(form.transDate->date());
    d.timeText = form.transTime->text();
    d.remark = form.remark->text();
    d.signature = signatureSetting();
    return d;
}

VoucherPageData voucherPageFromStore(oid_t voucher, const QVector<int>& widths, const QFont& font)
{
    // The caption keeps its default here; DrawVoucherPages sets it afterwards.
    VoucherPageData d;
    d.captions = voucherGridCaptions();
    d.widths = widths;
    d.font = font;
    const ListPrintVoucher v = ListPrintVoucher::read(voucher);
    // A missing voucher returns with id 0 and no lines, the pair by which DrawVoucherPages
    // recognises it. Captions, widths and font are already filled in.
    if (v.oid == 0) return d;
    d.id = v.id;
    d.dateText = v.transDate.asYearMonthDayText();
    d.timeText = v.transDate.asHourMinuteText();
    d.remark = v.remark;
    for (const auto& l : v.lines) d.lines << l.cells();
    double debit, credit;
    v.totals(debit, credit);
    d.totalDebit = formatAmount(debit, false, -1);
    d.totalCredit = formatAmount(credit, false, -1);
    d.signature = signatureSetting();
    return d;
}

bool voucherPageLandscape(const VoucherPageData& data)
{
    return GridReportLayout::landscapeFor(data.widths);
}

ListMessages voucherFormMessages(TGeneralLedgerForm& form)
{
    // The returned function holds a reference to the form, so it must not be used after the form
    // is gone.
    return [&form](const QString& key, const QString& text) { return form.MessageText(key, text); };
}

QStringList wrapDescription(const QString& text, const QFont& font, int widthPx)
{
    // A text box keeps a few pixels of frame and margin on each side.
    const qreal width = qMax(8, widthPx - 6);
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        // An empty paragraph becomes an empty row, which keeps blank lines in the description.
        if (para.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption option;
        // Breaks between words where it can, and inside a word only when the word alone is wider
        // than the column.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            // createLine() returns an invalid line once the paragraph's text is used up, which
            // ends the loop.
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // The width has to be set before textStart() and textLength() are read, because it
            // decides how much text the line takes.
            line.setLineWidth(width);
            QString piece = para.mid(line.textStart(), line.textLength());
            while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
            out << piece;
        }
        layout.endLayout();
    }
    if (out.isEmpty()) out << QString();
    return out;
}

ReportTable voucherPageTable(const VoucherPageData& data, const ListMessages& msg)
{
    ReportTable t(data.widths);
    t.setLastTextCol(2);
    setTableFont(t, data.font);
    const int cols = data.widths.size();
    t.appendRow(data.captions);
    t.setFixedRows(1);
    // Descriptions wrap to the width of their own column, so a changed grid width also changes the
    // number of rows.
    const int descWidth = cols > 2 ? data.widths[2] : 200;
    for (const QStringList& line : data.lines) {
        QStringList row = line;
        while (row.size() < cols) row << QString();
        const QStringList pieces = wrapDescription(row.value(2), data.font, descWidth);
        // The first piece shares its row with the code and amounts; each further piece gets a row
        // that is otherwise blank. A description in three pieces takes three rows, and its amounts
        // appear once.
        row[2] = pieces.value(0);
        t.appendRow(row);
        for (int i = 1; i < pieces.size(); ++i) t.setCell(2, t.appendRow({}), pieces[i]);
    }
    QStringList rule(cols, QString()), totals(cols, QString());
    // Columns 3 and 4 are touched only when they exist. With fewer columns both closing rows are
    // still added, but blank.
    if (cols > 4) {
        rule[3] = msg(lumora::voucherKeys::RuleDebit, QStringLiteral("---------------"));
        rule[4] = msg(lumora::voucherKeys::RuleCredit, QStringLiteral("---------------"));
        totals[3] = data.totalDebit;
        totals[4] = data.totalCredit;
    }
    t.appendRow(rule);
    t.appendRow(totals);
    return t;
}

namespace {
void setHeaders(TPrintPreviewUForm& preview, const VoucherPageData& data, const ListMessages& msg)
{
    // The caption passes through the messages, so a form can replace the second header line; the
    // third stays empty.
    preview.SetHeaders(companyNameText(), msg(lumora::voucherKeys::PageCaption, data.caption), QString());
}
} // namespace

void BuildVoucherPage(TPrintPreviewUForm& preview, const VoucherPageData& data, const ListMessages& msg)
{
    // Sets the preview's headers and data without drawing on its canvas; DrawVoucherPage does
    // that.
    setHeaders(preview, data, msg);
    preview.lastTextCol = 2;
    preview.SetTable(voucherPageTable(data, msg));
}

void DrawVoucherPage(TPrintPreviewUForm& preview, const VoucherPageData& data, const ListMessages& msg)
{
    setHeaders(preview, data, msg);
    PageCanvas& canvas = *preview.GmPreview1;
    // Only the first voucher on an empty canvas chooses the orientation; later ones keep it.
    if (canvas.isEmpty())
        canvas.setOrientation(voucherPageLandscape(data) ? QPageLayout::Landscape : QPageLayout::Portrait);
    preview.NewSection();
    canvas.setUnit(PageUnit::Pixels);
    // Read back from the canvas and not from this voucher's widths, so the signature boxes fit the
    // paper in use.
    const bool landscape = canvas.orientation() == QPageLayout::Landscape;
    const QString family = data.font.family();
    // Kept as a lambda because the titles are drawn again if the signatures move to a new page.
    auto titles = [&] { GridPrinterTitles::draw(canvas, family, preview.header1, preview.header2, preview.header3); };
    titles();

    canvas.setFont(data.font);
    canvas.textOut(40, 150, QStringLiteral("傳票編號 ") + QString::number(data.id));
    canvas.textOut(40, 170,
                   QStringLiteral("日期 ") + data.dateText +
                       (data.timeText.isEmpty() ? QString() : QStringLiteral(" ") + data.timeText));
    // The text starts at x = 40 and leaves 40 pixels on the right, hence 80. The 6 added here
    // cancels the 6 that wrapDescription takes off for a text box's frame.
    const QStringList remarkLines =
        wrapDescription(QStringLiteral("備註 ") + data.remark, data.font, int(canvas.pageWidth() - 80) + 6);
    double y = 190;
    for (int i = 0; i < remarkLines.size(); ++i) {
        // Each further remark line pushes the table down by 24: three lines end at y = 238, so the
        // table starts at 268.
        if (i > 0) y += 24;
        canvas.textOut(40, y, remarkLines[i]);
    }

    ReportTable table = voucherPageTable(data, msg);
    table.setDefaultRowHeight(22);
    table.setBold(0);
    double bottom = canvas.printTable(40, y + 30, table, PageCanvas::TableOptions());

    if (!data.signature) return;
    // The signature lines lie 100 below the table and their captions 5 lower, so 110 pixels must
    // remain. With 90 left, the boxes go to a new page, placed below its titles.
    if (canvas.pageHeight() - bottom < 110) {
        canvas.newPage();
        titles();
        // The titles are drawn in between, so the voucher's font is set again for the captions.
        canvas.setFont(data.font);
        bottom = GridPrinterTitles::ruleY(preview.header2, preview.header3);
    }
    const double lineY = bottom + 100;
    struct Box {
        double from, to, captionX;
        QLatin1String key;
        const char* text;
    };
    const Box portrait[] = {{50, 250, 100, lumora::voucherKeys::SignCreate, "   製單   "},
                            {300, 500, 350, lumora::voucherKeys::SignCheck, "   檢驗   "},
                            {550, 750, 600, lumora::voucherKeys::SignApproval, "   批核   "}};
    const Box wide[] = {{150, 350, 200, lumora::voucherKeys::SignCreate, "   製單   "},
                        {450, 650, 500, lumora::voucherKeys::SignCheck, "   檢驗   "},
                        {750, 950, 800, lumora::voucherKeys::SignApproval, "   批核   "}};
    for (const Box& b : landscape ? wide : portrait) {
        canvas.line(b.from, lineY, b.to, lineY);
        canvas.textOut(b.captionX, lineY + 5, msg(b.key, QString::fromUtf8(b.text)));
    }
}

bool DrawVoucherPages(TPrintPreviewUForm& preview, const QVector<oid_t>& vouchers,
                      const std::function<bool(int done, int count)>& progress)
{
    // The voucher form's stored column widths and its font lay the pages out.
    const QVector<int> widths = voucherGridWidths();
    const QFont font = defaultFormFont();
    const int count = int(vouchers.size());
    // The paper is set before the first page and stays: the pages need not be kept as drawing calls.
    if (preview.GmPreview1->isEmpty()) preview.GmPreview1->setKeepsCalls(false);
    for (int i = 0; i < count; ++i) {
        VoucherPageData page = voucherPageFromStore(vouchers[i], widths, font);
        // Both conditions are needed: a voucher that has a number but no lines is still printed. A
        // skipped voucher makes no progress call.
        if (page.lines.isEmpty() && page.id == 0) continue; // gone since the list was built
        page.caption = lumora::voucherFormTitle();
        DrawVoucherPage(preview, page);
        // The check comes after drawing, so the voucher just finished stays on the canvas when the
        // caller stops the run.
        if (progress && !progress(i + 1, count)) return false;
    }
    return true;
}

void printVoucherForm(TGeneralLedgerForm& form)
{
    if (form.grid->rowCount() < 2 || form.grid->cell(0, 1).isEmpty()) return;
    // Must run before the total labels are read below, both for the template and for the page.
    if (!form.CalculateTotals().balanced) {
        showInfo(form.MessageText(lumora::voucherKeys::PrintUnbalanced, QStringLiteral("借貸未平.")), &form);
        return;
    }
    if (TemplateScreens::templateExists(form)) {
        // The hidden edits carry the totals to the template.
        form.debit->setText(form.totalDebit->text());
        form.credit->setText(form.totalCredit->text());
        TemplateScreens::print(form, form.grid);
        return;
    }
    // The page the voucher list prints for this voucher (number, date and remark above the lines);
    // the table stays the preview's data for its export.
    TPrintPreviewUForm preview(&form);
    // Taken once, so the preview's data and the drawn page come from the same state of the form.
    const VoucherPageData page = voucherPageFromForm(form);
    const ListMessages msg = voucherFormMessages(form);
    BuildVoucherPage(preview, page, msg);
    DrawVoucherPage(preview, page, msg);
    preview.exec();
}

void designVoucherTemplate(TGeneralLedgerForm& form) { TemplateScreens::design(form, form.grid); }

void registerVoucherPicture()
{
    // The cast is unchecked, so this name may be used only for widgets that really are
    // TVoucherImage.
    ControlKinds::addPictureControl(QStringLiteral("TVoucherImage"),
                                    [](const QWidget& w) { return static_cast<const TVoucherImage&>(w).picture(); });
}
