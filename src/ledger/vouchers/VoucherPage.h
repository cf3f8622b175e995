#pragma once
// A voucher printed on paper: the table of its lines (long descriptions broken over as many rows as
// the description column needs, amounts on the first row only, a rule row and a totals row), and the
// two ways it reaches the report preview:
//   - BuildVoucherPage: the table as the preview's data (its export), under the three header lines;
//   - DrawVoucherPage: a page of its own on the preview's page canvas with the number, date and
//     remark, the table and, when the ledger settings ask for them, the signature boxes (the
//     vouchers printed from the voucher list, one page each, and the voucher form's print, F11).
// VoucherPageData is the page's data and nothing else; every function here is a free function over
// it. The voucher form hands its voucher over as voucherPageFromForm; the voucher list reads stored
// vouchers with voucherPageFromStore.

#include <QFont>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "ledger/vouchers/VoucherListPrint.h"
#include "store/Store.h"

class TGeneralLedgerForm;
class TPrintPreviewUForm;
class TStringGrid;

struct VoucherPageData {
    QString caption = QStringLiteral("傳票"); // the voucher form's caption: the second header line
    int4 id = 0;
    QString dateText; // yyyy/MM/dd
    QString timeText; // HH:MM
    QString remark;
    QStringList captions;       // the five column captions
    QVector<int> widths;        // the voucher grid's five column widths, pixels
    QFont font;                 // the voucher grid's font
    QVector<QStringList> lines; // code, name, description, debit text, credit text
    QString totalDebit;
    QString totalCredit;
    bool signature = false; // AccValue.signature
};

// The voucher grid's rows from row 1 up to the first row without an account code; the totals as the
// form's total labels show them.
VoucherPageData voucherPageFromGrid(const TStringGrid& grid, const QString& totalDebit, const QString& totalCredit);
// The voucher the form holds: number, date, time, remark, lines and totals as shown (run
// CalculateTotals first), the form's caption, and the signature setting.
VoucherPageData voucherPageFromForm(const TGeneralLedgerForm& form);
// A stored voucher, laid out with the voucher grid's widths and font. id 0 when it does not exist.
VoucherPageData voucherPageFromStore(oid_t voucher, const QVector<int>& widths, const QFont& font);
// Whether the page is printed across: the widths sum above 700 pixels.
bool voucherPageLandscape(const VoucherPageData& data);
// The voucher form's message table, for the page's words.
ListMessages voucherFormMessages(TGeneralLedgerForm& form);

// The voucher grid's captions and default widths, and its stored widths (ColumnWidth type 0).
QStringList voucherGridCaptions();
QVector<int> voucherGridWidths();

// The description broken as a word-wrapping text box of that width breaks it.
QStringList wrapDescription(const QString& text, const QFont& font, int widthPx);

// The print table: captions (the fixed row), the lines with their wrapped descriptions, rule row,
// totals row, in the voucher grid's widths and font; the debit and credit columns are amounts.
ReportTable voucherPageTable(const VoucherPageData& data, const ListMessages& msg = defaultListMessage);

void BuildVoucherPage(TPrintPreviewUForm& preview, const VoucherPageData& data,
                      const ListMessages& msg = defaultListMessage);
void DrawVoucherPage(TPrintPreviewUForm& preview, const VoucherPageData& data,
                     const ListMessages& msg = defaultListMessage);
// The voucher list's pages: each stored voucher (one gone since the list was read is skipped) on
// pages of its own, laid out with the voucher form's stored widths and the screens' font.
// `progress` is told after each voucher (`done` of `count`); false stops there, and so does this
// function's result.
bool DrawVoucherPages(TPrintPreviewUForm& preview, const QVector<oid_t>& vouchers,
                      const std::function<bool(int done, int count)>& progress = {});

// The voucher form's print (F11): nothing without a line in row 1; an unbalanced voucher is refused
// with the form's message "10"; otherwise through the form's template "fr/TGeneralLedgerForm.fr3"
// when it exists (the lines with a code, wherever they are; the totals in the hidden edits debit and
// credit), else the voucher's page as the voucher list prints it, its table the preview's data.
void printVoucherForm(TGeneralLedgerForm& form);
// The voucher form's Ctrl+Alt+F: the designer on its template, with the lines and the form's fields.
void designVoucherTemplate(TGeneralLedgerForm& form);
// Templates read the voucher's picture control (TVoucherImage) as a picture by its name.
void registerVoucherPicture();
