#pragma once
// The party lists' workbook layout and the import's checks.
//
// Layout of the first sheet: row 1 the captions, from row 2 one party a row, columns A to K: id, name,
// three address lines, person, telephone, fax, email, website, remark. The export writes it, the
// import reads it back.
//
// The import reads rows from row 2 until the first whose id is blank (trimmed), cells as the text a
// person sees (a number cell 1001 gives "1001"), untrimmed. Before anything is stored the whole
// sheet is checked: an id on file or repeated higher up in the sheet, or a blank name, stops it
// naming the row and the column. Every row gets the chosen category and the account of the party
// added last, which must still be a leaf account of the kind. store() inserts every row in one
// savepoint (all or none; not committed) and leaves the counters as they are.

#include "parties/PartyRecord.h"

#include <functional>

class WorkbookSheet;

// The eleven cells of a party's row, first column first.
QStringList partyWorkbookCells(const PartyRecord& party);
constexpr int kPartyWorkbookColumns = 11;

struct PartyImportProblem {
    enum Kind { None, NoParty, AccountGone, IdOnFile, IdRepeated, BlankName, Stopped };
    Kind kind = None;
    int row = 0;      // the sheet row, from 1
    int column = 0;   // the sheet column, from 1 (1 = A)
    QString value;    // the cell's text
    int firstRow = 0; // IdRepeated: the row that holds the id first
};

struct PartyImportPlan {
    QVector<PartyRecord> rows;
    PartyImportProblem problem;
    bool ok() const { return problem.kind == PartyImportProblem::None; }
};

class PartyImport {
public:
    PartyImport(PartyKind kind, oid_t category) : m_kind(kind), m_category(category) {}

    // Whether there is a party whose account the imported ones can take (NoParty, AccountGone).
    PartyImportProblem account(oid_t* account = nullptr) const;
    // The rows of the sheet as parties, or the first problem found. `progress` hears of each row
    // (those read of the sheet's rows); false stops the check as Stopped.
    PartyImportPlan check(const WorkbookSheet& sheet, const std::function<bool(int done, int total)>& progress = {}) const;
    // Inserts the plan's rows (all or none); the number inserted, -2 when `progress`, told before
    // each row, stopped it (nothing stored).
    int store(const PartyImportPlan& plan, const std::function<bool(int done, int total)>& progress = {}) const;

private:
    PartyKind m_kind;
    oid_t m_category;
};
