#pragma once
// Voucher samples, without widgets: a sample keeps the remark and the lines of a voucher (account,
// description, signed amount, lines of 0 too) under a name, without number or date. The voucher form
// stores its rows as a sample (F5), fills its rows from one (F6, F8); the sample list shows, renames
// and deletes them.
//
// A save is one savepoint: a refusal undoes it alone, and a replaced sample keeps its old lines.
// Nothing here commits; the caller does.

#include <QString>
#include <optional>
#include <vector>

#include "ledger/vouchers/VoucherPosting.h"
#include "ledger/vouchers/VoucherRules.h"
#include "store/Store.h"

namespace lumora {

struct SampleLine {
    QString code; // decimal text
    QString name;
    QString description;
    double value = 0; // a debit above 0, a credit at or below 0
};

struct StoredSample {
    oid_t id = 0;
    QString name;
    QString remark;
    std::vector<SampleLine> lines; // in stored order
};

struct SampleListRow {
    oid_t id = 0;
    QString name;
    QString remark;
    int lines = 0;
    double debit = 0; // the sum of the lines above 0
};

class VoucherSamples {
public:
    // The sample with that name (compared as stored); none when there is none.
    static std::optional<oid_t> findByName(const QString& name);

    struct SaveResult {
        bool stored = false;
        VoucherRefusal refusal; // a line's refusal, its row the grid row (VoucherPosting::message words it)
        oid_t id = 0;
    };
    // Stores the rows with a code (row 0 the caption row) as the sample `name` with `remark`: a sample
    // of that name gets these lines in place of its own, otherwise a new sample is made. One savepoint.
    static SaveResult save(const QString& name, const QString& remark, const VoucherRows& rows);

    // The sample with its lines; none when it no longer exists.
    static std::optional<StoredSample> load(oid_t id);
    // The sample's lines written into rows 1.. (debit or credit as formatAmount writes it); the rows
    // grow to lines + 3 when they hold fewer than lines + 1, the rows after the lines are emptied.
    static void fillRows(const StoredSample& sample, VoucherRows& rows);

    // Every sample in the order of its name.
    static std::vector<SampleListRow> list();
    // False when the sample no longer exists.
    static bool rename(oid_t id, const QString& name);
    static bool remove(oid_t id);
};

} // namespace lumora
