/*
 * Builds the aging table of suppliers or customers, with the differences between the two taken
 * from a Twin and the party tables. It first gathers three sets of figures: settlements in the
 * period summed per party, documents due up to its end sorted into one run per party, and the
 * balances outstanding at its end. Then it goes through the parties once, joins the three by party
 * identity and spreads each balance over that party's run of documents.
 */
#include "reports/AgingReport.h"

#include <algorithm>
#include <map>
#include <span>
#include <unordered_map>

#include "parties/PartyBalance.h"
#include "core/Amounts.h"

namespace lumora {

namespace {

// Keys count from 1, so the four titles given come first and the buckets take 5 to 9; the defaults
// for keys 10 and 11 follow the titles.
MessageList messagesOf(const QStringList& first)
{
    MessageList m;
    const QStringList titles =
        first + QStringList{QStringLiteral("未過期"),   QStringLiteral("1-30 日"), QStringLiteral("31-60 日"),
                            QStringLiteral("61-90 日"), QStringLiteral("90 日後"), QStringLiteral("0"),
                            QStringLiteral("由")};
    for (int k = 0; k < titles.size(); ++k) m.append({QString::number(k + 1), titles[k]});
    return m;
}

struct Document {
    oid_t party = 0;
    double due = 0;
    double amount = 0;
};

// The five buckets of a balance over documents ordered by due date, newest first.
std::vector<double> buckets(double rest, std::span<const Document> docs, double from)
{
    // With 250 owed and documents of 100 due 5 days after F, 100 due 10 days before and 200 due
    // 100 days before, the buckets read 100, 100, 0, 0 and 50.
    std::vector<double> out(5, 0.0);
    size_t next = 0;
    double boundary = from;
    for (int b = 0; b < 5; ++b) {
        double sum = 0;
        // next is never set back, so each document falls into one bucket at most; the last bucket
        // has no lower bound and takes whatever is older.
        while (!amountsEqual(rest, 0) && next < docs.size() && (b == 4 || docs[next].due >= boundary)) {
            const Document& d = docs[next++];
            // The document that covers the rest takes only the rest, which ends the spreading. A
            // negative balance goes whole to the first document whose amount is not below it.
            const double share = d.amount >= rest ? rest : d.amount;
            rest = roundToLedger(rest - share);
            sum += share;
        }
        out[size_t(b)] = roundToLedger(sum);
        boundary -= 30.0;
    }
    return out;
}

} // namespace

const AgingReport::Twin& AgingReport::of(PartyKind kind)
{
    // Both twins are built on the first call and live until the program ends, so the reference
    // returned may be kept.
    static const Twin supplier{PartyKind::Supplier, "應付報表", 5, "payableReport",
                               messagesOf({QStringLiteral("供應商編號"), QStringLiteral("供應商名稱"),
                                           QStringLiteral("己支付"), QStringLiteral("應付金額")})};
    static const Twin customer{PartyKind::Customer, "應收報表", 4, "receivableReport",
                               messagesOf({QStringLiteral("客戶編號"), QStringLiteral("客戶名稱"),
                                           QStringLiteral("己收取"), QStringLiteral("應收金額")})};
    return kind == PartyKind::Supplier ? supplier : customer;
}

AgingTable AgingReport::build(PartyKind kind, const tavixTDateTime& from, const tavixTDateTime& to,
                              const ReportTexts& texts)
{
    const Twin& twin = of(kind);
    auto t = [&](int key) {
        const QString k = QString::number(key);
        return reportText(texts, k, defaultText(twin.messages, k));
    };
    const PartyTables& tables = partyTables(kind);
    AgingTable out;
    out.table = ReportTable(defaultWidths());
    out.table.setLastTextCol(lastTextCol);
    out.table.setRowNameColumns(rowNameColumns);
    QStringList titles;
    for (int k = 1; k <= 9; ++k) titles << t(k);
    out.table.appendRow(titles);
    out.table.setFixedRows(1);
    // Stands for the title row; from here on each row appended to the table needs its entry in
    // parties, or the identities shift against the rows.
    out.parties.push_back(0);

    // What was settled in the period, per party. The settlements are read in stored order, each with
    // its voucher by identity, and summed here: cheaper than a search of the vouchers by date that
    // looks every settlement up by its voucher.
    std::unordered_map<oid_t, double> paid;
    {
        dbStatement st(QStringLiteral("SELECT s.%1, s.amount FROM %2 s CROSS JOIN GeneralLedger g ON g.oid = s.gl "
                                      "WHERE s.%3 <> 0 AND g.transDate >= ?1 AND g.transDate <= ?2")
                           .arg(QLatin1String(tables.partyColumn), QLatin1String(tables.settlement),
                                QLatin1String(tables.settledFlag)));
        st.bind(1, from).bind(2, to);
        while (st.next()) paid[oid_t(st.integer(0))] += st.real(1);
    }
    // Every document the balance at T holds (PartyBalance undoes those dated after T), by party and
    // within a party newest due date first (stored order among equal due dates); a party's documents
    // are one run of the list.
    std::vector<Document> documents;
    {
        dbStatement st(QStringLiteral("SELECT %1, dueDate, amount FROM %2 WHERE dueDate <= ?1 ORDER BY oid")
                           .arg(QLatin1String(tables.partyColumn), QLatin1String(tables.document)));
        // Only the end of the period limits the documents: those due long before its start still
        // carry part of the balance and belong in the last bucket.
        st.bind(1, to);
        while (st.next()) documents.push_back({oid_t(st.integer(0)), st.real(1), st.real(2)});
        // The stable sort keeps the stored order of the query among equal due dates; the party has
        // to be the first key for the search below to find its run.
        std::stable_sort(documents.begin(), documents.end(), [](const Document& a, const Document& b) {
            return a.party != b.party ? a.party < b.party : a.due > b.due;
        });
    }
    const std::map<oid_t, double> outstanding = PartyBalance(kind).allAt(to);
    dbStatement parties(
        QStringLiteral("SELECT oid, id, name FROM %1 ORDER BY id, oid").arg(QLatin1String(tables.party)));
    while (parties.next()) {
        const oid_t party = oid_t(parties.integer(0));
        const auto p = paid.find(party);
        const auto o = outstanding.find(party);
        const double owed = o == outstanding.end() ? 0.0 : o->second;
        QStringList row{parties.text(1), parties.text(2), formatAmount(p == paid.end() ? 0.0 : roundToLedger(p->second)),
                        formatAmount(owed)};
        // The search compares the party alone, so the due date left at 0 in the probe does not
        // matter.
        const auto [first, last] = std::equal_range(documents.begin(), documents.end(), Document{party},
                                                    [](const Document& a, const Document& b) { return a.party < b.party; });
        if (first == last) {
            for (int b = 0; b < 5; ++b) row << t(10);
        } else {
            for (double b : buckets(owed, {first, last}, from.stamp)) row << formatAmount(b);
        }
        // Compares the texts as shown, not the amounts: a party without documents is left out only
        // if message 10 also reads "0".
        bool allZero = true;
        for (int c = 2; c < 9 && allZero; ++c) allZero = row[c] == QLatin1String("0");
        if (allZero) continue;
        out.table.appendRow(row);
        out.parties.push_back(party);
    }
    return out;
}

} // namespace lumora
