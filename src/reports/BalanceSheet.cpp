#include "reports/BalanceSheet.h"

#include <map>

#include "ledger/closing/LedgerBalances.h"
#include "shell/Amounts.h"

namespace lumora {

const MessageList& BalanceSheet::messages() {
    static const MessageList list = [] {
        MessageList m;
        for (int k = 1; k <= 58; ++k) {
            QString text;
            switch (k) {
            case 19: text = QStringLiteral("淨資產"); break;
            case 29: text = QStringLiteral("損益"); break;
            case 37: text = QStringLiteral("     "); break;
            case 50: text = QStringLiteral("請輸入"); break;
            case 51: text = QStringLiteral("請輸入最後日期: "); break;
            case 54: text = QStringLiteral("差額"); break;
            case 55: text = QStringLiteral("改變(%)"); break;
            case 56: text = QStringLiteral("NA"); break;
            default: break;
            }
            m.append({QString::number(k), text});
        }
        m.append({QStringLiteral("NOACC"), QStringLiteral("找不到會計帳戶編號 '")});
        return m;
    }();
    return list;
}

namespace {

struct Node {
    int code = 0;
    QString name;
    int type = 0;
    std::vector<oid_t> children;
};

class Builder {
public:
    Builder(const tavixTDateTime& stamp, const ReportTexts& texts) : m_texts(texts) {
        dbStatement accounts(QStringLiteral("SELECT oid, accCode, chinese, type FROM AccCat"));
        while (accounts.next()) {
            Node& n = m_nodes[oid_t(accounts.integer(0))];
            n.code = int(accounts.integer(1));
            n.name = accounts.text(2);
            n.type = int(accounts.integer(3));
            if (!m_byCode.count(n.code)) m_byCode[n.code] = oid_t(accounts.integer(0));
        }
        dbStatement childs(QStringLiteral("SELECT owner, child FROM AccCat_childs ORDER BY owner, pos"));
        while (childs.next()) m_nodes[oid_t(childs.integer(0))].children.push_back(oid_t(childs.integer(1)));
        m_balances = LedgerBalances::balancesAt(stamp);
        m_result = LedgerBalances::resultAt(stamp);
    }

    QString t(int key) const {
        const QString k = QString::number(key);
        return reportText(m_texts, k, defaultText(BalanceSheet::messages(), k));
    }
    const Node* section(int code) const {
        const auto it = m_byCode.find(code);
        return it == m_byCode.end() ? nullptr : &m_nodes.at(it->second);
    }
    void row(const QStringList& cells, int leafCode = 0) {
        sheet.table.appendRow(cells);
        sheet.leafCodes.push_back(leafCode);
    }
    void blank(int first) { row({t(first), t(first + 1), t(first + 2), t(first + 3)}); }

    double addAccountRows(const Node& parent, const QString& indent) {
        double sum = 0;
        for (oid_t child : parent.children) {
            const auto found = m_nodes.find(child);
            if (found == m_nodes.end()) continue;
            const Node& n = found->second;
            const int at = sheet.table.rowCount();
            row({indent + QString::number(n.code) + QLatin1Char(' ') + n.name, t(34), t(35), t(36)},
                n.children.empty() ? n.code : 0);
            if (!n.children.empty()) {
                const int mark = sheet.table.rowCount();
                const double sub = addAccountRows(n, t(37) + indent);
                if (indent.size() <= 5) {
                    row({indent + n.name + QStringLiteral("總額:"), t(38), formatAmount(sub), t(39)});
                    blank(40);
                } else if (indent.size() <= 10 && sheet.table.rowCount() > mark + 1) {
                    row({indent + QStringLiteral("     ") + n.name + QStringLiteral("總額:"), formatAmount(sub), t(44), t(45)});
                    blank(46);
                }
                sum += sub;
            } else {
                const auto b = m_balances.find(child);
                const double g = LedgerBalances::shown(b == m_balances.end() ? 0.0 : b->second, n.type == 1 ? 1 : 2);
                sheet.table.setCell(indent.size() <= 5 ? 2 : 1, at, formatAmount(g));
                sum += g;
            }
        }
        return roundToLedger(sum);
    }

    Sheet sheet;
    double m_result = 0;

private:
    ReportTexts m_texts;
    std::map<oid_t, Node> m_nodes;
    std::map<int, oid_t> m_byCode;
    AccountSums m_balances;
};

}  // namespace

Sheet BalanceSheet::build(const tavixTDateTime& stamp, const ReportTexts& texts) {
    Builder b(stamp, texts);
    for (int code : {1000, 2000, 3000})
        if (!b.section(code)) {
            Sheet missing;
            missing.missingCode = code;
            return missing;
        }
    b.sheet.table = ReportTable(defaultWidths());
    b.sheet.table.setLastTextCol(0);
    const QString indent(5, QLatin1Char(' '));

    const Node& assets = *b.section(1000);
    b.row({assets.name, b.t(1), b.t(2), b.t(3)});
    const double a = b.addAccountRows(assets, indent);
    b.row({assets.name + QStringLiteral("總額"), b.t(4), b.t(5), formatAmount(a)});
    b.blank(6);

    const Node& liabilities = *b.section(2000);
    b.row({liabilities.name, b.t(10), b.t(11), b.t(12)});
    const double l = b.addAccountRows(liabilities, indent);
    b.row({liabilities.name + QStringLiteral("總額"), b.t(13), b.t(14), formatAmount(l)});
    b.blank(15);

    b.row({b.t(19), b.t(20), b.t(21), formatAmount(roundToLedger(a - l))});
    b.blank(22);

    const Node& equity = *b.section(3000);
    b.row({equity.name, b.t(26), b.t(27), b.t(28)});
    const double e = b.addAccountRows(equity, indent);
    const double p = b.m_result;
    b.row({b.t(29), b.t(30), formatAmount(-p), b.t(31)});
    b.row({equity.name + QStringLiteral("總額"), b.t(32), b.t(33), formatAmount(roundToLedger(e - p))});
    b.sheet.table.setFixedRows(1);
    return b.sheet;
}

}  // namespace lumora
