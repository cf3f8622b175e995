#pragma once
// The voucher list's printed tables as data: the portrait layout of five columns (each voucher as a
// header row, rule rows, its lines and its own totals), the landscape layout of eight columns (one
// row per line, the voucher's number, date and remark on its first row), and the print-setup sample
// of either layout. Also the stored column widths of the list (type 1) and of the two layouts
// (types 11 and 12).

#include <QFont>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "ledger/vouchers/ColumnWidths.h"
#include "ledger/vouchers/VoucherSearch.h"
#include "platform/ReportTable.h"
#include "store/Store.h"

// A message of the list screen by key, with its default text.
using ListMessages = std::function<QString(const QString& key, const QString& defaultText)>;
// The defaults themselves.
QString defaultListMessage(const QString& key, const QString& defaultText);

// ---- vouchers as the prints read them -------------------------------------------------------
struct ListPrintLine {
    int4 accCode = 0;
    QString name;
    QString description;
    double value = 0; // debit above 0, otherwise a credit of -value

    // Code, name, description, debit, credit: the side the amount is not on is blank.
    QStringList cells() const;
};

struct ListPrintVoucher : VoucherHeading {
    QVector<ListPrintLine> lines; // in the order of the voucher's lines

    // The sum of the debits and the sum of the credits (as amounts above 0), line by line.
    void totals(double& debit, double& credit) const;

    // oid 0 when the voucher does not exist.
    static ListPrintVoucher read(oid_t oid);
};

// ---- the two layouts ------------------------------------------------------------------------
enum class ListPrintLayout { Portrait, Landscape };

struct ListPrintColumn {
    QString key;
    QString caption;
    int width;
};

QVector<ListPrintColumn> listPrintColumns(ListPrintLayout layout, const ListMessages& msg = defaultListMessage);
int listPrintLastTextCol(ListPrintLayout layout); // 2 or 5
int listPrintWidthType(ListPrintLayout layout);   // 11 or 12
// The stored widths of the layout over its default column widths (loadColumnWidths of its type).
QVector<int> loadListPrintWidths(ListPrintLayout layout, bool createMissing);

// The width of one "-" in pixels of 96 per inch, printed in `font`.
double dashWidthPx(const QFont& font);
// The rule-row cell of a column: floor(width / dash) - 3 dashes, at least one.
QString ruleCell(int widthPx, double dashPx);

// The list print of the vouchers in list order; `widths` as stored for the layout. Row 0 holds the
// captions (the fixed row); the columns after the layout's last text column are amounts.
ReportTable buildListPrint(ListPrintLayout layout, const QVector<ListPrintVoucher>& vouchers,
                           const QVector<int>& widths, double dashPx, const ListMessages& msg = defaultListMessage);
// The print-setup sample: the vouchers in list order while they fit 40 (portrait) or 28 (landscape)
// rows, the first one always; at least two rows.
ReportTable buildListPrintSample(ListPrintLayout layout, const QVector<ListPrintVoucher>& vouchers,
                                 const QVector<int>& widths, const ListMessages& msg = defaultListMessage);
// How many of the vouchers the sample takes (a voucher is read only when it may still be added).
int listPrintSampleLimit(ListPrintLayout layout);
