#pragma once
// The chart as the statements walk it, without widgets: every account with its code, name, type and
// children in the stored order of each `childs` list, and the one walk that lays a section's subtree
// down as indented rows (the balance sheet and the profit and loss share it).
//
// The walk, per child of a parent: an account row (indent, code, name); a group's subtree one indent
// step deeper; below a first-level group (indent up to 5 characters) its total row and a blank row,
// always; below a second-level group (6 to 10) the same only when at least two rows came under it; a
// group under which no row came is removed again. A leaf's amount goes into column 2 at the first
// level, column 1 below it; a leaf without an amount (none: dropped) is removed again.

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "store/Store.h"

namespace lumora {

struct AccountNode {
    int code = 0;
    QString name;
    int type = 0;
    std::vector<oid_t> children;
};

// What a statement appends while the tree is walked.
class TreeRows {
public:
    virtual ~TreeRows() = default;
    virtual int rowCount() const = 0;
    virtual void truncate(int rows) = 0;
    virtual void accountRow(const QString& label, int leafCode) = 0;
    virtual void setAmount(int col, int row, double amount) = 0;
    // A group's total row and the blank row after it; `firstLevel` puts the amount into column 2.
    virtual void groupTotal(const QString& label, double amount, bool firstLevel) = 0;
    // The leaf's amount as shown; none drops the leaf's row.
    virtual std::optional<double> leafAmount(oid_t account, const AccountNode& node) = 0;
};

class AccountTree {
public:
    AccountTree(); // reads AccCat and its child lists
    const AccountNode* byCode(int code) const;
    // Appends the subtree's rows; returns the sum of the shown leaf amounts (rounded to the ledger).
    double addRows(const AccountNode& parent, const QString& indent, const QString& step, TreeRows& rows) const;

private:
    std::map<oid_t, AccountNode> m_nodes;
    std::map<int, oid_t> m_byCode;
};

} // namespace lumora
