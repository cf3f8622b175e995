#pragma once
// The lines of one leaf account over [from, to] (both included) as a listing shows them: by date then
// number, or by number then date, each with its running balance (AccountWalk) and the texts of its
// voucher's remark and its own description, read as they are drawn.
//
// Unfiltered and by date, an account with lines on many of the period's vouchers (the cash account)
// reads only its first and its last `window` lines through the vouchers by their date: the first
// walked forward from the opening, the last back from the balance at the end of the period; reading a
// line between them reads the keys of every line once. Otherwise the keys of every line are read and
// ordered at once. Either way the texts are read a window of lines at a time.

#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "reports/AccountWalk.h"
#include "store/Store.h"

namespace lumora {

class AccountLines {
public:
    struct Request {
        dbReference<AccCat> account;
        int type = 0;
        tavixTDateTime from, to;
        int sortBy = 0;                      // 0 date then number, 1 number then date
        QString remark, description;         // filters: the remark taken literally, part of the description
        std::optional<double> amount;        // the line's amount, either side
        size_t window = 256;                 // lines read at a time
        // The closings' steps of the account when the caller read the closings once for many accounts
        // (AccountWalk::closingValues); read for this account alone when not given.
        std::optional<std::vector<AccountWalk::Step>> steps;
    };
    struct Line {
        double stamp = 0, value = 0, balance = 0; // balance signed (debit positive)
        int number = 0;
        oid_t voucher = 0, line = 0;
    };
    struct Texts {
        QString remark, description;
    };

    AccountLines(Request request, double opening);

    // Reads every line at once; returns the walk over them (its end the final balance).
    AccountWalk readAll();
    // Whether the lines may be read by their ends: unfiltered, by date, over a period that is not empty.
    static bool unfilteredByDate(const Request& request);
    // Whether `lines` lines of the account over the period's `vouchers` are read by their ends.
    static bool readByEnds(const Request& request, qint64 lines, qint64 vouchers);
    // Reads the first and the last lines of `count`; `final` is the balance at the end of the period.
    void readEnds(qint64 count, double final);

    size_t count() const { return m_count; }
    // A line past the lines read (the book changed since) is empty.
    const Line& line(size_t row) const;
    const Texts& texts(size_t row) const;

private:
    // The closings the period passes, with the account's value at each.
    std::vector<AccountWalk::Step> steps() const;
    // Where a row stands while only the ends are read: in the tail or the head, at an index; none once
    // every line is read (a row between the ends reads them all).
    struct AtEnd {
        bool tail;
        size_t index;
    };
    std::optional<AtEnd> atEnds(size_t row) const;
    AccountWalk readLines() const;
    bool before(const Line& a, const Line& b) const;

    Request m_request;
    double m_opening;
    size_t m_count = 0;
    mutable bool m_whole = true;
    mutable std::vector<Line> m_lines;
    std::vector<Line> m_head, m_tail;
    std::vector<Texts> m_headTexts, m_tailTexts;
    // The texts of the windows read lately, the most recent last.
    mutable std::vector<std::pair<size_t, std::vector<Texts>>> m_texts;
    Line m_none;
    Texts m_noTexts;
};

} // namespace lumora
