#pragma once
// The rules of a voucher's lines, without widgets: the grid rows as texts, the running totals that
// tidy the amount cells, "+"-joined amounts and the voucher form's message table.
//
// Rows are held as the grid holds them: row 0 is the caption row and is never read; a row counts as a
// line only when its code cell (column 0) is not empty.

#include <QList>
#include <QPair>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "store/Store.h"

namespace lumora {

// The five cells of a voucher grid row: code, name, description, debit, credit.
enum VoucherColumn { colCode = 0, colName = 1, colDesc = 2, colDebit = 3, colCredit = 4, voucherColumns = 5 };
using VoucherRow = std::array<QString, voucherColumns>;
// The voucher grid's column widths before any are stored.
inline constexpr std::array<int, voucherColumns> voucherGridDefaultWidths{80, 200, 200, 90, 90};
using VoucherRows = std::vector<VoucherRow>;
// The voucher form's title, also the caption of its printed pages.
inline QString voucherFormTitle() { return QStringLiteral("傳票"); }

struct VoucherTotals {
    double debit = 0; // the counted amounts, each rounded to the ledger's decimals, summed
    double credit = 0;
    QString debitText = QStringLiteral("0"); // formatAmount of each, as the total labels show them
    QString creditText = QStringLiteral("0");
    QString balanceText = QStringLiteral("0");
    // Set by calculateTotals: the debits and credits are equal in ledger units (a sum beyond what
    // ledger units hold never balances).
    bool balanced = true;
    // The balance label read back as a number ("NAN", a sum too large to show, is no number).
    double balance() const;
};

// The last row whose code cell is not empty; 0 when there is none.
int lastLineRow(const VoucherRows& rows);

// Tidies the amount cells of one line row and gives the amount the totals count: a non-zero debit
// (the credit cleared), otherwise a non-empty credit as a negative amount (the debit cleared), and 0
// for a debit of 0 beside an empty credit; none when both cells are empty or the side that would count
// is no typed amount (core/Amounts: no number or past the limit; the cells are then left as they are). Each text is read once: a line has an amount
// exactly when the side left standing is a number.
std::optional<double> tidyLineAmount(VoucherRow& row);

// Recomputes the totals and tidies the amount cells: a line with a non-zero debit loses its credit, a
// line with a credit loses its debit; a line whose amount text is no number is left as it is and
// counted nowhere.
VoucherTotals calculateTotals(VoucherRows& rows);

// The keys of the voucher form's refusals: what the posting and the saver return and what the
// screens that post vouchers test.
namespace voucherKeys {
inline constexpr QLatin1String IdNotNumber("2");     // the number is no number
inline constexpr QLatin1String IdExists("3");        // the number is taken
inline constexpr QLatin1String BeforeClosing("4");   // the date lies in a closed period
inline constexpr QLatin1String LineFault("5");       // a line's code or amount cells are wrong
inline constexpr QLatin1String AccountMissing("6");  // a line's code names no leaf account
inline constexpr QLatin1String NoAmount("7");        // every line's amount is 0
inline constexpr QLatin1String AfterToday("8");      // the date lies after today
inline constexpr QLatin1String TooEarly("9");        // the date lies too far back
inline constexpr QLatin1String Unbalanced("11");     // debit and credit differ
inline constexpr QLatin1String TimeError("TIME_ERROR");
inline constexpr QLatin1String DateError("DATE_ERROR");
inline constexpr QLatin1String EditError("EDIT_ERROR");       // the changed voucher is gone or not a plain one
inline constexpr QLatin1String PictureError("PICTURE_ERROR"); // the picture file could not be written
inline constexpr QLatin1String Unsaved("UNSAVED");            // leaving a typed voucher: save it first?
inline constexpr QLatin1String SaveFound("SAVE_FOUND");       // a save of unknown outcome: found stored
inline constexpr QLatin1String SaveNotFound("SAVE_NOT_FOUND"); // a save of unknown outcome: not stored
inline constexpr QLatin1String NoAccount("NO_ACCOUNT");        // a typed code that finds no account
inline constexpr QLatin1String PrintUnbalanced("10");         // a voucher whose sides differ is not printed
inline constexpr QLatin1String RuleDebit("24");               // the printed rule above the debit total
inline constexpr QLatin1String RuleCredit("25");              // the printed rule above the credit total
inline constexpr QLatin1String AddRowsHow("26");              // how many rows to add
inline constexpr QLatin1String SampleNoLines("28");           // a sample needs lines
inline constexpr QLatin1String SampleName("29");              // the name to save a sample under
inline constexpr QLatin1String SampleReplace("30");           // the sample name is taken: replace it?
inline constexpr QLatin1String SampleSaved("31");             // the head of "the sample is saved"
inline constexpr QLatin1String DropInput("35");               // drop what is typed for a sample?
inline constexpr QLatin1String InsertRowAt("36");             // the head of "insert a row at ..."
inline constexpr QLatin1String DeleteRowAt("38");             // the head of "delete the row at ..."
inline constexpr QLatin1String ChooseDescRow("40");           // no row chosen for a description
inline constexpr QLatin1String AskAmount("41");               // the amount to apply a sample with
inline constexpr QLatin1String ColCode("ID");                 // the grid's column captions
inline constexpr QLatin1String ColName("NAME");
inline constexpr QLatin1String ColDesc("DESC");
inline constexpr QLatin1String ColDebit("DEBIT");
inline constexpr QLatin1String ColCredit("CREDIT");
inline constexpr QLatin1String PageCaption("Caption"); // the printed page's title
inline constexpr QLatin1String SignCreate("CREATE");   // the printed signature boxes
inline constexpr QLatin1String SignCheck("CHECK");
inline constexpr QLatin1String SignApproval("APPROVAL");
} // namespace voucherKeys

// The voucher form's messages, (key, default text) in the order the form registers them.
const QList<QPair<QString, QString>>& voucherFormMessages();
// The default text of one of them ("" for an unknown key).
QString voucherMessageDefault(const QString& key);

} // namespace lumora
