#pragma once
// The chart of accounts as the chart screen holds it, without widgets: the
// eight account trees, the tree every import goes through, and the routines
// that store a chart in AccCat. The chart screen shows these trees; the
// first run of a new database stores the built-in chart through it.
//
// Nothing here commits: the caller commits (or rolls back on an exception).

#include <QByteArray>
#include <QString>

class QIODevice;

#include "ledger/accounts/ChartText.h"
#include "store/Store.h"

namespace lumora {

class ChartOfAccounts {
public:
    // The trees hold the built-in chart, the load tree one node "1000 資產".
    ChartOfAccounts();

    ChartTrees trees; // tab 1 to 8
    ChartForest loadTree;

    // Rebuilds tree n from AccCat for every category whose top account
    // (n * 1000) is stored; the other trees keep their nodes.
    void LoadChart();

    enum class ImportStatus {
        Imported,        // the chart was replaced (not committed)
        VouchersExist,   // a voucher line exists
        BadLevel,        // a line more than one level deeper than the one before it
        BadLine,         // a line that names no account ("code name")
        Empty,           // no line names an account
        BadTop,          // a top account other than 1000, 2000, ... 8000
        BadDigit,        // a code whose first digit is not its top account's
        Duplicate,       // a code named twice
        CustomerAccount, // a customer's account is set
        SupplierAccount, // a supplier's account is set
        SampleExists,    // a voucher sample has lines
        ClosingExists,   // a closing value exists or the closing account is set
        NotText,         // the file is no text: a control character (ChartText::read)
        LongLine,        // a line longer than any account's line can be (ChartText::maxLineLength)
        ManyAccounts,    // more accounts than a chart file holds (ChartText::maxAccounts)
        LargeFile,       // more bytes than a chart file holds (ChartText::maxFileBytes)
        Undecoded,       // a line of bytes the file's encoding does not decode
        ReadFailed,      // the file could not be read
        CodeTooLarge,    // a code beyond AccountLimits::largestCode
        LongName,        // a name longer than AccountLimits::nameLength
        NoName,          // a code with nothing but blanks after it
        MissingTop,      // no line names the top account of a category
    };
    struct ImportResult {
        ImportStatus status = ImportStatus::Imported;
        int line = 0;  // faults of the text: the line, 1-based
        QString text;  // BadLine, LongLine, Undecoded, CodeTooLarge, LongName: the line's text as quoted
        int code = 0;  // BadTop / BadDigit / Duplicate / MissingTop: the code
        int digit = 0; // BadDigit: the top account's first digit
        int errnum = 0; // ReadFailed: why
        bool ok() const { return status == ImportStatus::Imported; }
    };

    // The first fault of a chart in line order (Imported when there is none): for every line that
    // it names an account within the account dialog's limits (a code, a name not empty and not too
    // long), that a top account is 1000 ... 8000, that a code starts with its top account's digit
    // and that no code comes twice; then that every category has its top account, so no tab of
    // the chart is left without accounts.
    static ImportResult checkForest(const ChartForest& forest);
    // Why the stored chart may not be replaced: voucher lines, customer or supplier accounts, voucher
    // samples, closing values or a closing account; Imported when nothing refers to an account.
    static ImportResult checkDatabase();

    // Replaces the whole chart from a chart file (read by ChartText::read, line by line within its
    // bound), a file's bytes or a chart text, or from the built-in chart. The whole text and then
    // the database are checked before anything is written; a refusal changes neither the database
    // nor the trees.
    ImportResult importFile(QIODevice& file);
    ImportResult importBytes(const QByteArray& bytes);
    ImportResult importBuiltin();
    ImportResult importText(const QString& text);

    // The chart file of the eight trees as they stand.
    QByteArray exportBytes() const { return ChartText::write(trees); }

    // Inserts the node's account and its whole subtree (children first) and
    // returns the account's reference.
    dbReference<AccCat> InsertSubtree(const ChartNode& node);

    // For every top account 1000 ... 8000 that AccCat lacks, inserts the first
    // node of the matching tree with its subtree (a tree without nodes is
    // skipped).
    void InsertMissingTopAccounts();

    static bool hasVouchers();
    static int accountCount();

    // The tree under a stored account: its node, then its children in order.
    static ChartNode nodeFromRecord(const AccCat& record);

private:
    ImportResult importForest(ChartForest forest);
    // A chart file as ChartText::read read it: its refusal, or its tree imported.
    ImportResult importRead(ChartText::ReadResult read);
};

} // namespace lumora
