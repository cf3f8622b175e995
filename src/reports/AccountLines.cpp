/*
 * Holds the lines of one account for a period in one of two states. readAll loads, filters and
 * sorts the whole listing and gives each line its running balance; readEnds loads one window from
 * the start and one from the end. Both line and texts go through atEnds, which answers from the
 * ends while it can and otherwise switches to the full list for good, so these const readers
 * change what the object holds. Texts of the full list are read a window at a time.
 */
#include "reports/AccountLines.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "ledger/closing/LedgerBalances.h"
#include "core/Amounts.h"

namespace lumora {

AccountLines::AccountLines(Request request, double opening) : m_request(std::move(request)), m_opening(opening)
{
    // The window is a divisor in texts, so 0 is raised to 1.
    m_request.window = qMax<size_t>(1, m_request.window);
}

// The oids of voucher and line settle ties. The order by date must match the ORDER BY in readEnds,
// or rows would move when the listing switches from its ends to the full list.
bool AccountLines::before(const Line& a, const Line& b) const
{
    if (m_request.sortBy == 1)
        return std::tie(a.number, a.stamp, a.voucher, a.line) < std::tie(b.number, b.stamp, b.voucher, b.line);
    return std::tie(a.stamp, a.number, a.voucher, a.line) < std::tie(b.stamp, b.number, b.voucher, b.line);
}

bool AccountLines::unfilteredByDate(const Request& request)
{
    return request.remark.isEmpty() && request.description.isEmpty() && !request.amount && request.sortBy == 0 &&
           request.from.stamp <= request.to.stamp;
}

// With a window of 256 an account needs more than 512 lines, as two ends would otherwise cover it
// all, and at least 1000 lines in a period of 8000 vouchers.
bool AccountLines::readByEnds(const Request& request, qint64 lines, qint64 vouchers)
{
    // Through the period's vouchers the ends of an account on one voucher in eight or more come within
    // some eight windows of vouchers; the lines of any other are few enough to read at once.
    return unfilteredByDate(request) && lines > 2 * qint64(request.window) && lines >= vouchers / 8;
}

AccountWalk AccountLines::readAll()
{
    AccountWalk walk = readLines();
    m_count = m_lines.size();
    return walk;
}

std::vector<AccountWalk::Step> AccountLines::steps() const
{
    const Request& q = m_request;
    return q.steps ? *q.steps : AccountWalk::stepsOf(q.account, q.type, q.from, q.to);
}

AccountWalk AccountLines::readLines() const
{
    const Request& q = m_request;
    AccountWalk walk(m_opening, steps());
    // The description is fetched only when it is filtered on; NULL keeps its column position
    // otherwise.
    QString sql = QStringLiteral("SELECT g.oid, g.id, g.transDate, v.oid, v.value, %1 FROM Voucher v "
                                 "JOIN GeneralLedger g ON g.oid = v.generalLedger WHERE v.accCat = ?1 AND g.transDate "
                                 ">= ?2 AND g.transDate <= ?3")
                      .arg(q.description.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("v.description"));
    if (!q.remark.isEmpty()) sql += QStringLiteral(" AND g.remark LIKE ?4 ESCAPE '\\'");
    dbStatement st(sql);
    st.bind(1, q.account).bind(2, q.from.stamp).bind(3, q.to.stamp);
    if (!q.remark.isEmpty()) st.bind(4, QLatin1Char('%') + dbEscapeLike(q.remark) + QLatin1Char('%'));
    std::vector<Line> lines;
    while (st.next()) {
        const double value = st.real(4);
        if (!q.description.isEmpty() && !st.text(5).contains(q.description)) continue;
        // The sign is ignored, so 500 finds debits and credits of 500 alike.
        if (q.amount && !amountsEqual(std::fabs(value), *q.amount)) continue;
        lines.push_back({st.real(2), value, 0, int(st.integer(1)), oid_t(st.integer(0)), oid_t(st.integer(3))});
    }
    // Sorted before the walk, as each balance builds on the lines before it; lines filtered out
    // above do not count in it.
    std::sort(lines.begin(), lines.end(), [this](const Line& a, const Line& b) { return before(a, b); });
    for (Line& l : lines) l.balance = walk.add(l.stamp, l.value);
    m_lines = std::move(lines);
    m_whole = true;
    m_texts.clear();
    return walk;
}

// Call it once on a fresh object, for it appends to m_head and m_tail. Its queries apply no
// filter, so the request must satisfy unfilteredByDate, and count and final must belong to the
// same period.
void AccountLines::readEnds(qint64 count, double final)
{
    const Request& q = m_request;
    m_count = size_t(qMax<qint64>(0, count));
    m_whole = false;
    // From the vouchers by their date, each joined to its lines of the account: the first (or the last)
    // lines are found without reading the account's other lines.
    auto read = [&](bool last, size_t limit, std::vector<Line>& lines, std::vector<Texts>& texts) {
        const QString order = last ? QStringLiteral(" DESC") : QString();
        // CROSS JOIN keeps GeneralLedger as the outer table and the unary plus keeps an index on
        // accCat from being chosen. DESC on each key gives the exact reverse order, turned round
        // again below.
        dbStatement st(QStringLiteral("SELECT g.oid, g.id, g.transDate, g.remark, v.oid, v.description, v.value "
                                      "FROM GeneralLedger g CROSS JOIN Voucher v ON v.generalLedger = g.oid "
                                      "WHERE g.transDate >= ?2 AND g.transDate <= ?3 AND +v.accCat = ?1 "
                                      "ORDER BY g.transDate%1, g.id%1, g.oid%1, v.oid%1 LIMIT ?4")
                           .arg(order));
        st.bind(1, q.account).bind(2, q.from.stamp).bind(3, q.to.stamp).bind(4, qint64(limit));
        while (st.next()) {
            lines.push_back(
                {st.real(2), st.real(6), 0, int(st.integer(1)), oid_t(st.integer(0)), oid_t(st.integer(4))});
            texts.push_back({st.text(3), st.text(5)});
        }
        if (last) {
            std::reverse(lines.begin(), lines.end());
            std::reverse(texts.begin(), texts.end());
        }
    };
    read(false, qMin(m_count, q.window), m_head, m_headTexts);
    // The head's rows are taken off first so that no row lands in both. With 600 lines and a
    // window of 256 the head holds rows 0 to 255 and the tail 344 to 599.
    read(true, qMin(m_count - m_head.size(), q.window), m_tail, m_tailTexts);

    const std::vector<AccountWalk::Step> closings = steps();
    AccountWalk walk(m_opening, closings);
    for (Line& l : m_head) l.balance = walk.add(l.stamp, l.value);
    std::vector<AccountWalk::Step> atClosings;
    for (const AccountWalk::Step& c : closings)
        atClosings.push_back({c.stamp, LedgerBalances::balanceAt(q.account, tavixTDateTime(c.stamp))});
    std::vector<double> stamps, values;
    for (const Line& l : m_tail) {
        stamps.push_back(l.stamp);
        values.push_back(l.value);
    }
    // The tail cannot be walked forward, as the lines before it are unread, so its balances are
    // worked back from final.
    const std::vector<double> balances = AccountWalk::backFrom(final, atClosings, stamps, values);
    for (size_t i = 0; i < m_tail.size(); ++i) m_tail[i].balance = balances[i];
}

std::optional<AccountLines::AtEnd> AccountLines::atEnds(size_t row) const
{
    if (m_whole) return std::nullopt;
    if (row < m_head.size()) return AtEnd{false, row};
    // With 600 lines and a tail of 256, row 344 gives index 0 and row 599 gives 255.
    if (row < m_count && row + m_tail.size() >= m_count) return AtEnd{true, row + m_tail.size() - m_count};
    readLines(); // a row between the ends: every line from now on
    return std::nullopt;
}

const AccountLines::Line& AccountLines::line(size_t row) const
{
    if (const auto end = atEnds(row)) return end->tail ? m_tail[end->index] : m_head[end->index];
    return row < m_lines.size() ? m_lines[row] : m_none;
}

// For the full list the reference lasts only while its window is kept, so copy the text before
// asking for another row.
const AccountLines::Texts& AccountLines::texts(size_t row) const
{
    if (const auto end = atEnds(row)) return end->tail ? m_tailTexts[end->index] : m_headTexts[end->index];
    if (row >= m_lines.size()) return m_noTexts;
    const size_t size = m_request.window;
    // With a window of 256, row 700 falls in window 2, which starts at row 512, and is found at
    // index 188.
    const size_t window = row / size;
    auto held = std::find_if(m_texts.begin(), m_texts.end(), [window](const auto& w) { return w.first == window; });
    if (held == m_texts.end()) {
        std::vector<Texts> texts;
        dbStatement st(QStringLiteral("SELECT g.remark, v.description FROM Voucher v JOIN GeneralLedger g "
                                      "ON g.oid = v.generalLedger WHERE v.oid = ?1"));
        for (size_t r = window * size; r < qMin(m_lines.size(), (window + 1) * size); ++r) {
            st.reset();
            st.bind(1, qint64(m_lines[r].line));
            // A line not found still takes a place, or the texts after it would shift by one row.
            texts.push_back(st.next() ? Texts{st.text(0), st.text(1)} : Texts{});
        }
        // At most eight windows are kept, the last used at the back. A hit is rotated there below,
        // so the front one dropped here is the longest unused.
        if (m_texts.size() >= 8) m_texts.erase(m_texts.begin());
        m_texts.emplace_back(window, std::move(texts));
        held = m_texts.end() - 1;
    } else if (held != m_texts.end() - 1) {
        std::rotate(held, held + 1, m_texts.end());
        held = m_texts.end() - 1;
    }
    return held->second[row - window * size];
}

} // namespace lumora
