/*
 * Builds two tables about one supplier or customer: a statement with settlements and documents in
 * separate sections, and a detail list with both mixed in voucher order. Both read their entries
 * through entries(), take the balance at the period's end from PartyBalance and undo the entries
 * to find the opening balance. The Twin from of() supplies the column layout, message keys and
 * side of each kind, so the two kinds share the same code. The statement makes all its rows at
 * once, while the detail hands its numbers to DetailRows, which makes the texts when a cell is
 * read.
 */
#include "reports/PartyStatement.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

#include "parties/PartyBalance.h"
#include "core/Amounts.h"

namespace lumora {

namespace {

// Gives every key from 1 to last an entry, with an empty text where none is listed. Keys above
// last are dropped, and if a key is listed twice the later text wins.
MessageList numbered(const QList<QPair<int, QString>>& texts, int last)
{
    MessageList m;
    for (int k = 1; k <= last; ++k) {
        QString text;
        for (const auto& [key, value] : texts)
            if (key == k) text = value;
        m.append({QString::number(k), text});
    }
    return m;
}

// The order is that of the columns in DetailRows::cell, 0 to 7.
QStringList detailTitles()
{
    return {QStringLiteral("日期"), QStringLiteral("傳票編號"), QStringLiteral("備註"), QStringLiteral("摘要"),
            QStringLiteral("借項"), QStringLiteral("貸項"),     QStringLiteral("結餘"), QStringLiteral("T")};
}

// Puts the eight detail titles at first to first + 7 and the opening text at first + 8. With first
// 31 the titles take keys 31 to 38 and the opening text 39.
QList<QPair<int, QString>> withDetail(QList<QPair<int, QString>> texts, int first)
{
    const QStringList titles = detailTitles();
    for (int k = 0; k < titles.size(); ++k) texts.append({first + k, titles[k]});
    texts.append({first + 8, QStringLiteral("上期結餘")});
    return texts;
}

// One settlement or document of the party with its voucher.
struct Entry {
    // True for a row of the settlement table, false for a document. entries() fills the fields by
    // position, so their order here must match its SELECT columns.
    bool settlement = false;
    double stamp = 0; // the voucher's date (0 when the voucher is gone)
    double due = 0;   // documents: the due date
    int number = 0;   // the voucher's number
    // The description stays empty when entries() was told not to look it up.
    QString remark, description;
    double amount = 0;
    oid_t voucher = 0; // 0 when the voucher is gone
};

// The description of a voucher's last line (none: empty).
const char* const lastDescription = "coalesce((SELECT v.description FROM Voucher v WHERE v.generalLedger = g.oid "
                                    "ORDER BY v.oid DESC LIMIT 1), '')";

// The party's settlements (with the flag set) and documents of [F, T]; documents by due date or by
// their voucher's date.
// Descriptions are looked up only when asked for; otherwise they are left empty and each entry keeps
// its voucher's identity.
std::vector<Entry> entries(PartyKind kind, oid_t party, const tavixTDateTime& from, const tavixTDateTime& to,
                           bool documentsByDue, bool withDescriptions = true)
{
    const PartyTables& t = partyTables(kind);
    // An empty literal holds the column's place, so the column numbers read below are the same
    // either way.
    const QString last = withDescriptions ? QLatin1String(lastDescription) : QStringLiteral("''");
    // The date conditions on g drop a settlement whose voucher is gone, since its date is then
    // null. The same happens to documents chosen by voucher date, but a document chosen by due
    // date stays, with stamp, number and voucher 0. UNION ALL keeps entries that look alike, and
    // no order is asked for, so the callers sort.
    const QString sql =
        QStringLiteral(
            "SELECT 1, coalesce(g.transDate, 0), 0, coalesce(g.id, 0), coalesce(g.remark, ''), %5, s.amount, "
            "coalesce(g.oid, 0) "
            "FROM %2 s LEFT JOIN GeneralLedger g ON g.oid = s.gl "
            "WHERE s.%1 = ?1 AND s.%4 <> 0 AND g.transDate >= ?2 AND g.transDate <= ?3 "
            "UNION ALL "
            "SELECT 0, coalesce(g.transDate, 0), d.dueDate, coalesce(g.id, 0), coalesce(g.remark, ''), %5, d.amount, "
            "coalesce(g.oid, 0) "
            "FROM %3 d LEFT JOIN GeneralLedger g ON g.oid = d.gl "
            "WHERE d.%1 = ?1 AND %6 >= ?2 AND %6 <= ?3")
            .arg(QLatin1String(t.partyColumn), QLatin1String(t.settlement), QLatin1String(t.document),
                 QLatin1String(t.settledFlag), last,
                 documentsByDue ? QStringLiteral("d.dueDate") : QStringLiteral("g.transDate"));
    dbStatement st(sql);
    st.bind(1, qint64(party)).bind(2, from).bind(3, to);
    std::vector<Entry> out;
    while (st.next())
        out.push_back({st.integer(0) != 0, st.real(1), st.real(2), int(st.integer(3)), st.text(4), st.text(5),
                       st.real(6), oid_t(st.integer(7))});
    return out;
}

// The short date texts of stamps, made once per day within one build (many entries share a day).
class DayTexts {
public:
    // The whole part of the stamp is the day: 45000.25 and 45000.75 share key 45000 and get the
    // text made for whichever came first. This holds only for texts that leave out the time of
    // day.
    QString operator()(double stamp)
    {
        const qint64 day = qint64(std::floor(stamp));
        const auto it = m_days.find(day);
        if (it != m_days.end()) return it->second;
        return m_days[day] = tavixTDateTime(stamp).asShortDateText();
    }

private:
    std::map<qint64, QString> m_days;
};

// The detail's rows after the opening row as their numbers; a row's texts are made when it is read
// (drawn, printed, exported), its description looked up then, once per voucher.
class DetailRows : public ReportRowSource {
public:
    struct Row {
        Entry entry;
        double balance = 0; // after the row's own amount
        bool debit = false;
    };
    std::vector<Row> rows;
    // What the unused one of the two amount columns shows, chosen by the kind of entry.
    QString settlementBlank, documentBlank;

    int rowCount() const override { return int(rows.size()); }
    // The row must lie within rowCount(), as it is not checked here; an unknown column gives an
    // empty text.
    QString cell(int col, int row) const override
    {
        const Row& r = rows[size_t(row)];
        const Entry& e = r.entry;
        const QString& blank = e.settlement ? settlementBlank : documentBlank;
        switch (col) {
        case 0: return m_dates(e.stamp);
        case 1: return QString::number(e.number);
        case 2: return e.remark;
        case 3: return description(e.voucher);
        case 4: return r.debit ? formatAmount(e.amount) : blank;
        case 5: return r.debit ? blank : formatAmount(e.amount);
        case 6: return formatAmount(r.balance);
        // The stamp itself as a number of at most six significant digits: 45123.456 reads 45123.5.
        // The opening row has 0 in this column.
        case 7: return QString::asprintf("%g", e.stamp);
        default: return {};
        }
    }

private:
    QString description(oid_t voucher) const
    {
        // An entry without a voucher needs no query.
        if (voucher == 0) return {};
        const auto it = m_descriptions.find(voucher);
        if (it != m_descriptions.end()) return it->second;
        dbStatement st(
            QStringLiteral("SELECT %1 FROM GeneralLedger g WHERE g.oid = ?1").arg(QLatin1String(lastDescription)));
        st.bind(1, qint64(voucher));
        // An empty result is kept as well, so a voucher without a description is not queried
        // again.
        return m_descriptions[voucher] = st.next() ? st.text(0) : QString();
    }
    // Mutable because cell() is const but fills these caches. They live as long as the row source,
    // so a description edited after it was first read shows up only in a newly built table.
    mutable DayTexts m_dates;
    mutable std::unordered_map<oid_t, QString> m_descriptions;
};

} // namespace

// Both twins are made on the first call and live until the program ends, so callers may keep the
// reference.
const PartyStatement::Twin& PartyStatement::of(PartyKind kind)
{
    // The values are set by position. The numbers from 8 on are message keys, most of them the
    // first of a run of consecutive keys, so moving one text means checking the runs beside it.
    // The supplier's detail texts begin at 31, and its messages end at 45.
    static const Twin supplier{PartyKind::Supplier,
                               "供應商應收報表",
                               "收款應收",
                               "payable",
                               4,
                               1,
                               false,
                               true,
                               8,
                               12,
                               14,
                               18,
                               22,
                               24,
                               28,
                               31,
                               39,
                               44,
                               45,
                               numbered(withDetail({{1, QStringLiteral("由")},
                                                    {2, QStringLiteral("供應商編號: ")},
                                                    {3, QStringLiteral("供應商名稱: ")},
                                                    {4, QStringLiteral("日期")},
                                                    {5, QStringLiteral("摘要")},
                                                    {6, QStringLiteral("金額")},
                                                    {7, QStringLiteral("結餘")},
                                                    {8, QStringLiteral("上期收款記錄")},
                                                    {12, QStringLiteral("上期結餘")},
                                                    {18, QStringLiteral("今期應收賬款")},
                                                    {22, QStringLiteral("上期結餘")},
                                                    {30, QStringLiteral("今期應收總額:")}},
                                                   31),
                                        45)};
    // The customer's statement has a fifth column for the remark, so its titles take keys 4 to 8
    // and the runs after them begin later than the supplier's. Its detail texts begin at 37, and
    // its messages end at 54.
    static const Twin customer{PartyKind::Customer,
                               "客戶應付報表",
                               "付款應付",
                               "receivable",
                               5,
                               2,
                               true,
                               false,
                               9,
                               13,
                               15,
                               20,
                               25,
                               28,
                               33,
                               37,
                               45,
                               50,
                               54,
                               numbered(withDetail({{1, QStringLiteral("由")},
                                                    {2, QStringLiteral("客戶編號: ")},
                                                    {3, QStringLiteral("客戶名稱: ")},
                                                    {4, QStringLiteral("日期")},
                                                    {5, QStringLiteral("備註")},
                                                    {6, QStringLiteral("摘要")},
                                                    {7, QStringLiteral("金額")},
                                                    {8, QStringLiteral("結餘")},
                                                    {9, QStringLiteral("上期付款記錄")},
                                                    {13, QStringLiteral("上期結餘")},
                                                    {20, QStringLiteral("今期應付賬款")},
                                                    {25, QStringLiteral("上期結餘")},
                                                    {36, QStringLiteral("今期應付總額:")},
                                                    {51, QStringLiteral("---")}},
                                                   37),
                                        54)};
    // Any kind other than Supplier gets the customer's twin.
    return kind == PartyKind::Supplier ? supplier : customer;
}

// Lists the settlements first and then the documents, with one balance running through both
// sections. The balance therefore follows the order of the rows and not the calendar across the
// two sections.
ReportTable PartyStatement::statement(PartyKind kind, oid_t party, const tavixTDateTime& from, const tavixTDateTime& to,
                                      const ReportTexts& texts)
{
    const Twin& tw = of(kind);
    // A text handed in by the caller goes before the twin's default.
    auto t = [&](int key) {
        const QString k = QString::number(key);
        return reportText(texts, k, defaultText(tw.messages, k));
    };
    const int n = tw.columns;
    // The five-column layout has the remark between date and description; the widths must match
    // the number of titles.
    QVector<int> widths = n == 4 ? QVector<int>{100, 350, 100, 100} : QVector<int>{100, 100, 250, 100, 100};
    ReportTable table(widths);
    table.setLastTextCol(tw.lastTextCol);
    QStringList titles;
    for (int k = 0; k < n; ++k) titles << t(4 + k);
    table.appendRow(titles);
    table.setFixedRows(1);
    // The texts of count consecutive keys, one for each cell.
    auto keys = [&](int first, int count) {
        QStringList cells;
        for (int k = 0; k < count; ++k) cells << t(first + k);
        return cells;
    };
    // Fills up with empty cells so that the last text lands in the last column. With five columns,
    // three cells get one empty cell before the balance.
    auto padded = [&](QStringList cells, const QString& last) {
        while (cells.size() < n - 1) cells << QString();
        return cells << last;
    };

    std::vector<Entry> all = entries(kind, party, from, to, tw.documentsByDueDate);
    std::vector<Entry> settlements, documents;
    for (const Entry& e : all) (e.settlement ? settlements : documents).push_back(e);
    // A stable sort leaves entries of the same stamp in the order the query gave them. Documents
    // are sorted by due date even when they were chosen by voucher date.
    std::stable_sort(settlements.begin(), settlements.end(),
                     [](const Entry& a, const Entry& b) { return a.stamp < b.stamp; });
    std::stable_sort(documents.begin(), documents.end(), [](const Entry& a, const Entry& b) { return a.due < b.due; });

    // Starts from the balance at the period's end and undoes the listed entries to reach the
    // opening. With 500 at the end, documents of 300 and settlements of 100, the opening is 500 -
    // 300 + 100 = 300. The rows then run to 200 after the settlements and back to 500 after the
    // documents.
    double c = PartyBalance(kind).atStamp(party, to);
    for (const Entry& d : documents) c -= d.amount;
    for (const Entry& s : settlements) c += s.amount;
    c = roundToLedger(c);
    const QString fromText = from.asShortDateText();
    DayTexts dateText;
    // Prints c as it stands, so the caller must apply the entry's amount before the call.
    auto entryRow = [&](double date, const Entry& e) {
        QStringList cells{dateText(date)};
        if (n == 5) cells << e.remark;
        cells << e.description << formatAmount(e.amount) << formatAmount(c);
        table.appendRow(cells);
    };
    // Without settlements the whole section is left out and the documents start from the opening
    // balance itself.
    if (!settlements.empty()) {
        // The heading has four texts in both layouts; the loop below adds the empty fifth cell,
        // because the next key already belongs to the opening row.
        QStringList heading = keys(tw.payHeading, 4);
        while (heading.size() < n) heading << QString();
        table.appendRow(heading);
        table.appendRow(padded(QStringList{fromText} + keys(tw.payOpening, 2), formatAmount(c)));
        for (const Entry& s : settlements) {
            c = roundToLedger(c - s.amount);
            entryRow(s.stamp, s);
        }
        table.appendRow(keys(tw.separator1, n));
    }
    table.appendRow(keys(tw.docHeading, n));
    // The date and n - 2 texts fill all columns but the last. The balance here already includes
    // the settlements above.
    table.appendRow(padded(QStringList{fromText} + keys(tw.docOpening, n - 2), formatAmount(c)));
    for (const Entry& d : documents) {
        c = roundToLedger(c + d.amount);
        entryRow(d.due, d);
    }
    table.appendRow(keys(tw.separator2, n));
    // The total repeats the balance after the last document, or the section's opening balance when
    // there is none.
    table.appendRow(padded(keys(tw.total, n - 1), formatAmount(c)));
    return table;
}

// Works out the balances from the last row up to the first, then adds the opening row. Only
// numbers are prepared here; descriptions are read later by DetailRows.
ReportTable PartyStatement::detail(PartyKind kind, oid_t party, const tavixTDateTime& from, const tavixTDateTime& to,
                                   const ReportTexts& texts)
{
    const Twin& tw = of(kind);
    auto t = [&](int key) {
        const QString k = QString::number(key);
        return reportText(texts, k, defaultText(tw.messages, k));
    };
    ReportTable table(detailWidths());
    table.setLastTextCol(detailLastTextCol);
    table.setRowNameColumns(2); // the voucher's date and number
    QStringList titles;
    for (int k = 0; k < 8; ++k) titles << t(tw.detailTitles + k);
    table.appendRow(titles);
    table.setFixedRows(1);

    // Every entry whose voucher lies in the period, documents too (by their voucher's date).
    auto body = std::make_shared<DetailRows>();
    {
        // The two false arguments choose documents by voucher date and skip the descriptions, so
        // no time goes into texts that may never be drawn.
        std::vector<Entry> found = entries(kind, party, from, to, false, false);
        std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
            // Vouchers with the same stamp are ordered by number, so the running balance has a
            // settled order to follow.
            return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
        });
        body->rows.reserve(found.size());
        for (Entry& e : found) {
            // Settlements stand on the side the twin names and documents on the other: with
            // settlementsDebit true, a settlement is a debit and a document a credit.
            const bool debit = e.settlement == tw.settlementsDebit;
            body->rows.push_back({std::move(e), 0, debit});
        }
    }
    // With 500 at the end and a last row that raised the balance by 200, that row shows 500 and w
    // becomes 300. If the row above lowered it by 100, it shows 300 and w becomes 400, the
    // opening.
    double w = PartyBalance(kind).atStamp(party, to);
    // From the balance at T upwards: each row shows the balance after its own amount.
    for (size_t i = body->rows.size(); i-- > 0;) {
        DetailRows::Row& r = body->rows[i];
        r.balance = w;
        // Supplier: a debit (payment) lowered what is owed; customer: a debit (receivable) raised it.
        const double sign = kind == PartyKind::Supplier ? (r.debit ? +1 : -1) : (r.debit ? -1 : +1);
        // The sign undoes the row's effect, so w is now the balance before this row and the one
        // the row above must show.
        w = roundToLedger(w + sign * r.entry.amount);
    }
    // The blanks must be set before body is moved into the table below.
    body->settlementBlank = t(tw.detailSettlementBlank);
    body->documentBlank = t(tw.detailDocumentBlank);
    // Only after the loop does w hold the opening balance, so this row cannot be made earlier. It
    // goes in ahead of the row source, whose rows follow it.
    table.appendRow({from.asShortDateText(), t(tw.detailOpening), t(tw.detailOpening + 1), t(tw.detailOpening + 2),
                     t(tw.detailOpening + 3), t(tw.detailOpening + 4), formatAmount(w), QStringLiteral("0")});
    table.setRowSource(std::move(body));
    return table;
}

} // namespace lumora
