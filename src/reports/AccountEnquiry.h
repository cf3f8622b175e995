#pragma once
// The account enquiry's listing, without widgets: the lines of one leaf account between two stamps
// (both included), filtered by the voucher's remark (taken literally), the line's description and the
// line's amount, sorted by date then number or by number then date, with the opening (everything
// strictly before `from`), the running balance (AccountWalk), the debit and credit totals of the
// listed lines and the final balance. Balances are shown by the sign rule.
//
// The listing reads as it is drawn (AccountLines). Where only its ends are read, the lines are counted
// and totalled from the account's index (LedgerBalances::lineTotals) and the final balance comes from
// the kept totals, as the opening always does.
//
//   columns: 0 date (yyyy/MM/dd), 1 number, 2 remark, 3 description, 4 debit, 5 credit, 6 balance
//   row 0 the titles "1".."7"; one fixed row once a line is listed.

#include <memory>
#include <vector>

#include "platform/ReportTable.h"
#include "reports/AccountLines.h"
#include "reports/ReportTexts.h"
#include "store/Store.h"

namespace lumora {

struct EnquiryRequest {
    int code = 0; // 0: no account chosen
    tavixTDateTime from, to;
    QString remark, description, amount; // filters; empty: none
    int sortBy = 0;                      // 0 date then number, 1 number then date
    int window = 256;                    // rows read at a time
};

// The voucher (GeneralLedger oid) of each listed row, row 1 first.
struct EnquiryVouchers {
    std::shared_ptr<const AccountLines> lines;
    size_t size() const { return lines ? lines->count() : 0; }
    bool empty() const { return size() == 0; }
    oid_t operator[](size_t i) const { return lines->line(i).voucher; }
};

// The voucher number of each listed row.
struct EnquiryNumbers {
    std::shared_ptr<const AccountLines> lines;
    size_t size() const { return lines ? lines->count() : 0; }
    int operator[](size_t i) const { return lines->line(i).number; }
};

// The keys of the enquiry's refusals: what a run and the voucher actions return and the screen shows.
namespace enquiryKeys {
inline constexpr QLatin1String NoAccountChosen("8"); // no account chosen
inline constexpr QLatin1String AccountMissing("9");  // no account of the code
inline constexpr QLatin1String AmountError("AMOUNT"); // the amount filter is not a number
inline constexpr QLatin1String DateFrom("17");        // the printed date line's first word
inline constexpr QLatin1String NoData("18");          // nothing to export
inline constexpr QLatin1String FileExists("19");      // the question before replacing a file
inline constexpr QLatin1String MoveClosed("NOMOVE");  // a voucher to move lies in a closed period
inline constexpr QLatin1String MovePicture("NOPICTURE"); // a picture could not be renamed: nothing moved
inline constexpr QLatin1String MovedPictureLate("PICTURELATER"); // moved; a picture takes its name later
inline constexpr QLatin1String Account("ACCOUNT");    // the word before the account on paper and in the workbook
} // namespace enquiryKeys

struct EnquiryResult {
    // "8" no account chosen, "9" no account of the code, "AMOUNT" the amount filter is not a number.
    QString refusal;
    QString accountText; // "<code> <name>"
    qint64 accountCode = 0;
    QString accountName;
    int type = 0;
    double opening = 0, debit = 0, credit = 0, balance = 0; // opening and balance signed
    ReportTable table;
    EnquiryVouchers vouchers;
    EnquiryNumbers numbers;

    bool refused() const { return !refusal.isEmpty(); }
};

class AccountEnquiry {
public:
    // The messages with their defaults, in registration order ("1".."20", "AMOUNT", "ACCOUNT").
    static const MessageList& messages();
    static QVector<int> defaultWidths() { return {80, 80, 250, 250, 100, 100, 100}; }
    static constexpr int lastTextCol = 3;
    static constexpr int rowNameColumns = 2; // a line's date and voucher number

    static EnquiryResult run(const EnquiryRequest& request, const ReportTexts& texts = {});
    // The refusal as the user reads it (message "9" with the code and "'.").
    static QString refusalText(const EnquiryResult& result, int code, const ReportTexts& texts = {});

    // The print table: the titles, the account's heading ("帳戶:", its code and name, as the ledger report
    // heads an account's block), the opening row, the listed rows, a rule row and the closing row. The
    // heading leads every row below it (ReportTable::addRowGroup), so every page names the account.
    static ReportTable printTable(const EnquiryResult& result, const ReportTable& listed, const QString& fromText,
                                  const QString& opening, const QString& debit, const QString& credit,
                                  const QString& balance, const ReportTexts& texts = {});
    // The workbook's six columns: remark, message "20", date, description (with the description of
    // the voucher's second line appended when it has one), debit, credit; above the title row a row
    // naming the account ("帳戶: <code> <name>" in the first column).
    static ReportTable exportTable(const EnquiryResult& result, const ReportTable& listed,
                                   const ReportTexts& texts = {});
};

} // namespace lumora
