#pragma once
// The categories of one kind of party: names unique among the kind, an id prefix and a counter from
// which a new party's id is proposed. The editor keeps them; the list advances the counter when it
// stores a new party (PartyRules::insert).
//
// Names are compared as stored (bound, never pasted, so an apostrophe is plain text). The counter
// is a whole number from 0 to 2147483647; an advance at the top leaves it there. The proposal never
// offers an id on file: from the counter on, the first number whose id is free (none when even
// 2147483647's is taken).

#include <optional>

#include "parties/PartyRecord.h"

class PartyCategories {
public:
    explicit PartyCategories(PartyKind kind) : m_kind(kind) {}

    enum class Outcome { Done, EmptyName, DuplicateName, BadCounter, InUse, Missing };
    struct Input {
        QString name;
        QString initString;
        QString countText;
    };

    // Every category in stored order (the order of the editor's and the list's combo boxes).
    QVector<PartyCategory> list() const;
    bool read(oid_t oid, PartyCategory& out) const;

    // Stores a new category (not committed); `added` gets its identity.
    Outcome add(const Input& input, oid_t* added = nullptr);
    // Changes a category; an unchanged name is not checked again.
    Outcome change(oid_t oid, const Input& input);
    // Removes a category no party uses (removed parties count as users).
    Outcome remove(oid_t oid);

    // The id proposed for a new party of the category; empty when there is none to offer.
    QString proposal(oid_t oid) const;
    // Adds 1 to the counter (not past 2147483647).
    void advance(oid_t oid);

    // The counter a text stands for: a whole number 0 to 2147483647, nothing else.
    static std::optional<int> counterValue(const QString& text);

private:
    bool nameTaken(const QString& name) const;
    PartyKind m_kind;
};
