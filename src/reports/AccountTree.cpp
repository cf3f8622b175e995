/*
 * Loads the whole chart of accounts once, then lays a group's subtree down as rows through a
 * TreeRows, which holds the rows and decides each leaf's amount. The walk appends an account's row
 * before it knows whether there is anything to show and cuts it off again if not.
 */
#include "reports/AccountTree.h"

#include "core/Amounts.h"

namespace lumora {

AccountTree::AccountTree()
{
    dbStatement accounts(QStringLiteral("SELECT oid, accCode, chinese, type FROM AccCat"));
    while (accounts.next()) {
        AccountNode& n = m_nodes[oid_t(accounts.integer(0))];
        n.code = int(accounts.integer(1));
        n.name = accounts.text(2);
        n.type = int(accounts.integer(3));
        // Where several accounts share a code, the first one read keeps it.
        if (!m_byCode.count(n.code)) m_byCode[n.code] = oid_t(accounts.integer(0));
    }
    dbStatement childs(QStringLiteral("SELECT owner, child FROM AccCat_childs ORDER BY owner, pos"));
    while (childs.next()) m_nodes[oid_t(childs.integer(0))].children.push_back(oid_t(childs.integer(1)));
}

const AccountNode* AccountTree::byCode(int code) const
{
    const auto it = m_byCode.find(code);
    return it == m_byCode.end() ? nullptr : &m_nodes.at(it->second);
}

double AccountTree::addRows(const AccountNode& parent, const QString& indent, const QString& step, TreeRows& rows) const
{
    double sum = 0;
    for (oid_t child : parent.children) {
        const auto found = m_nodes.find(child);
        if (found == m_nodes.end()) continue;
        const AccountNode& n = found->second;
        const int at = rows.rowCount();
        rows.accountRow(indent + QString::number(n.code) + QLatin1Char(' ') + n.name, n.children.empty() ? n.code : 0);
        if (!n.children.empty()) {
            // With mark at 7, a final count of 7 means no row came under the group, 8 a single row
            // and so no second-level total, 9 or more a total.
            const int mark = rows.rowCount();
            const double sub = addRows(n, step + indent, step, rows);
            if (indent.size() <= 5)
                rows.groupTotal(indent + n.name + QStringLiteral("總額:"), sub, true);
            else if (indent.size() <= 10 && rows.rowCount() > mark + 1)
                rows.groupTotal(indent + QStringLiteral("     ") + n.name + QStringLiteral("總額:"), sub, false);
            else if (rows.rowCount() == mark)
                rows.truncate(at);
            // From the third level on a group gets no total row, but its sum still counts in its
            // parent's.
            sum += sub;
        } else if (const std::optional<double> a = rows.leafAmount(child, n)) {
            rows.setAmount(indent.size() <= 5 ? 2 : 1, at, *a);
            sum += *a;
        } else {
            rows.truncate(at);
        }
    }
    return roundToLedger(sum);
}

} // namespace lumora
