#pragma once
// The suppliers the party benchmarks share: `count` suppliers "S00000", "S00001", ... named "供應商 <n>" in
// one category "一般", each with the given account and a balance of `balanceOf(n)`.
#include <functional>
#include <vector>

#include "store/Store.h"

inline std::vector<dbReference<Supplier>> insertBenchSuppliers(int count, const dbReference<AccCat>& account,
                                                               const std::function<double(int)>& balanceOf)
{
    SupplierCategory cat;
    cat.name = QStringLiteral("一般");
    const auto category = insert(cat);
    std::vector<dbReference<Supplier>> suppliers;
    for (int i = 0; i < count; ++i) {
        Supplier s;
        s.id = QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
        s.name = QStringLiteral("供應商 %1").arg(i);
        s.category = category;
        s.account = account;
        s.amount = balanceOf(i);
        suppliers.push_back(insert(s));
    }
    return suppliers;
}

// The supplier of the n-th document: spread over all of them.
inline dbReference<Supplier> benchSupplierOf(const std::vector<dbReference<Supplier>>& suppliers, int n)
{
    return suppliers[size_t((n * 7919) % int(suppliers.size()))];
}
