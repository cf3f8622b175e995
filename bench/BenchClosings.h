#pragma once
// The generated ledger with two closings: the bench company, `vouchers` two-line vouchers over three
// years (BenchLedger.h) and closings at the ends of 2021 and 2022 into 3100, committed. Returns the
// leaf accounts the lines were posted to.
#include <vector>

#include "BenchCompany.h"
#include "ledger/closing/YearEndRules.h"

inline std::vector<dbReference<AccCat>> openBenchLedgerWithClosings(int vouchers)
{
    const std::vector<dbReference<AccCat>> leaves = openBenchCompanyLeaves();
    insertBenchVouchers(vouchers, leaves, [](int) { return 2; });
    dbCursor<AccCat> equity;
    equity.select("accCode=3100");
    for (int year : {2021, 2022})
        if (!lumora::YearEndRules::close(QDate(year, 12, 31), equity.currentId()).refusal.isEmpty())
            benchFailed("an earlier closing was refused");
    db.commit();
    return leaves;
}
