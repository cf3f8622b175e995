#pragma once
// Storing, changing and removing customers and suppliers.
//   - One id per party of a kind: insert, and update when the id changed, refuse an id another party
//     of the kind has, compared as stored (bound, untrimmed). No unique index backs it: older files may
//     hold duplicates and open as before.
//   - A new party starts with balance 0; its category's counter advances in the insert's own
//     savepoint. An update keeps the balance (and the supplier's cheque text) and no counter moves.
//   - A party that documents reference stays: its invoices refuse first, then its payments.
// Nothing here commits.

#include "parties/PartyRecord.h"

#include <functional>

class PartyRules {
public:
    explicit PartyRules(PartyKind kind) : m_kind(kind) {}

    enum class Outcome { Done, DuplicateId, HasDocuments, HasSettlements, Missing };

    // Whether another party of the kind (any but `except`) has exactly this id.
    bool idTaken(const QString& id, oid_t except = 0) const;

    // Stores a new party with the editor's fields; `stored` gets its identity.
    Outcome insert(const PartyRecord& party, oid_t* stored = nullptr);
    // Stores imported parties, all or none: an id taken (-1), a stop (-2: `progress`, told before each
    // row, answered false) or a store error (raised) undoes every row. Counters stay. The number stored.
    int insertImported(const QVector<PartyRecord>& parties,
                       const std::function<bool(int done, int total)>& progress = {});
    // Writes the editor's fields over party `oid`.
    Outcome update(oid_t oid, const PartyRecord& party);
    Outcome remove(oid_t oid);

private:
    PartyKind m_kind;
};
