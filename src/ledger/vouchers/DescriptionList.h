#pragma once
// The common voucher line descriptions (GLDescription) in the user's order, without widgets. The list
// is ordered by `position` (ascending; the oid between equal positions). A new description takes one
// more than the last listed position (1 on an empty list); moves exchange the positions of two
// records and touch no other; a delete renumbers nothing. A position never wraps: when the last one
// is 2147483647 the list is first renumbered 1..n. Nothing here commits.

#include <QString>
#include <vector>

#include "store/Store.h"

namespace lumora {

class DescriptionList {
public:
    struct Entry {
        oid_t oid = 0;
        int position = 0;
        QString text;
    };
    static std::vector<Entry> entries();
    // Adds the text after the last listed description; its oid.
    static oid_t append(const QString& text);
    static void change(oid_t oid, const QString& text);
    static void remove(const std::vector<oid_t>& oids);
    // Exchanges the positions of the two records (both must exist).
    static void exchange(oid_t a, oid_t b);
};

} // namespace lumora
