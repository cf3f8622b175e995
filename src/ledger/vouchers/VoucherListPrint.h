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

// The keys of the voucher list's messages (its imports' keys are voucherImportKeys).
namespace voucherListKeys {
inline constexpr QLatin1String ColDate("DAY"); // the list's column captions
inline constexpr QLatin1String ColId("LEDGERID");
inline constexpr QLatin1String ColRemark("REMARK");
inline constexpr QLatin1String ColAmount("AMOUNT");
inline constexpr QLatin1String ColOid("ID");         // the hidden column of the voucher's identity
inline constexpr QLatin1String DeleteClosed("2");    // the voucher lies in a closed period: not deleted
inline constexpr QLatin1String DeleteNotLedger("3"); // a document's voucher is not deleted here
inline constexpr QLatin1String DeleteOne("4");       // the head of "delete voucher ... ?"
inline constexpr QLatin1String DeleteMany("5");      // the head of "delete this many vouchers ?"
inline constexpr QLatin1String PrintPages("6");      // the head of "print this many vouchers ?"
inline constexpr QLatin1String Preparing("6P");      // the progress of the voucher pages' preparation
inline constexpr QLatin1String ClosedAmong("7");     // the head of "this voucher lies in a closed period"
inline constexpr QLatin1String ReverseOrder("8");    // the list is in reverse order: print in order?
inline constexpr QLatin1String RangeFrom("9");       // the printed date range: from
inline constexpr QLatin1String RangeTo("9T");        // the printed date range: to
inline constexpr QLatin1String Count("10");          // the head of the listed count
inline constexpr QLatin1String PageId("11");         // a printed voucher's number caption
inline constexpr QLatin1String PageDate("12");       // a printed voucher's date caption
inline constexpr QLatin1String NotLedgerAmong("13"); // the head of "this document's voucher is not deleted here"
inline constexpr QLatin1String ChooseLayout("14");   // which layout to print
inline constexpr QLatin1String Portrait("15");       // the portrait choice
inline constexpr QLatin1String Landscape("15H");     // the landscape choice
inline constexpr QLatin1String PrintCode("16");      // the portrait print's column captions
inline constexpr QLatin1String PrintName("17");
inline constexpr QLatin1String PrintDesc("18");   // the description caption of both prints
inline constexpr QLatin1String PrintDebit("19");  // the debit caption of both prints
inline constexpr QLatin1String PrintTotal("20");  // a total's caption
inline constexpr QLatin1String PrintCredit("21"); // the credit caption of both prints
inline constexpr QLatin1String PrintDate("22");   // the landscape print's column captions
inline constexpr QLatin1String PrintRemark("23");
inline constexpr QLatin1String PageRemark("23:"); // a printed voucher's remark caption
inline constexpr QLatin1String PrintCodeWide("24");
inline constexpr QLatin1String PrintNameWide("25");
inline constexpr QLatin1String PrintId("26");
inline constexpr QLatin1String SampleId("30");          // the print setup sample's number caption
inline constexpr QLatin1String SampleDate("31");        // the print setup sample's date caption
inline constexpr QLatin1String SampleRuleTop("32");     // the print setup sample's rule above the lines
inline constexpr QLatin1String SampleRuleBottom("38");  // the print setup sample's rule below the lines
inline constexpr QLatin1String SampleTotal("41");       // the print setup sample's total caption
inline constexpr QLatin1String DateError("DATE_ERROR"); // a date filter is no date
} // namespace voucherListKeys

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
