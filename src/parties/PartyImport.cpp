/*
 * Turns sheet rows into party records ready to insert, and a record back into a row of cells.
 * check() first asks account() which account the new parties take, then walks the rows and returns
 * either a full plan or an empty one with its problem. store() takes only a plan without a problem
 * and hands its rows to PartyRules in one go, without repeating the checks made here.
 */
#include "parties/PartyImport.h"

#include <QHash>

#include "parties/PartyRules.h"
#include "platform/Workbook.h"
#include "store/Store.h"

QStringList partyWorkbookCells(const PartyRecord& p)
{
    // The order must match the indexes in fromCells() and the count in kPartyWorkbookColumns, or
    // an exported sheet reads back into the wrong fields.
    return {p.id,        p.name, p.address1, p.address2, p.address3, p.person,
            p.telephone, p.fax,  p.email,    p.website,  p.remark};
}

namespace {
PartyRecord fromCells(const QStringList& c)
{
    PartyRecord p;
    p.id = c.value(0);
    p.name = c.value(1);
    p.address1 = c.value(2);
    p.address2 = c.value(3);
    p.address3 = c.value(4);
    p.person = c.value(5);
    p.telephone = c.value(6);
    p.fax = c.value(7);
    p.email = c.value(8);
    p.website = c.value(9);
    p.remark = c.value(10);
    return p;
}

// The editor's rule for a name: blank once characters below 33 are trimmed from both ends.
bool blankName(const QString& name)
{
    // An empty name has no character to find and so counts as blank.
    for (QChar ch : name)
        if (ch.unicode() >= 33) return false;
    return true;
}
} // namespace

PartyImportProblem PartyImport::account(oid_t* account) const
{
    PartyImportProblem problem;
    const QVector<oid_t> parties = partyOids(m_kind);
    if (parties.isEmpty()) {
        problem.kind = PartyImportProblem::NoParty;
        return problem;
    }
    PartyRecord last;
    readParty(m_kind, parties.last(), last);
    bool leaf = false;
    for (const PartyAccount& a : partyAccounts(m_kind)) leaf = leaf || a.oid == last.account;
    // A default taken from the last party is of no use once its account is no longer among the
    // kind's accounts.
    if (!leaf) {
        problem.kind = PartyImportProblem::AccountGone;
        return problem;
    }
    if (account) *account = last.account;
    return problem;
}

PartyImportPlan PartyImport::check(const WorkbookSheet& sheet, const std::function<bool(int, int)>& progress) const
{
    PartyImportPlan plan;
    oid_t account = 0;
    plan.problem = this->account(&account);
    if (!plan.ok()) return plan;
    const PartyRules rules(m_kind);
    QHash<QString, int> seen; // id -> the sheet row that holds it first
    const int rows = sheet.rowCount();
    // Sheet indexes start at 0, so r = 1 is the second row and is reported as r + 1 = 2. The loop
    // has no upper bound: only a blank id, a problem or a stop ends it.
    for (int r = 1;; ++r) {
        if (progress && !progress(r, rows)) {
            plan.problem.kind = PartyImportProblem::Stopped;
            plan.problem.row = r + 1;
            plan.rows.clear();
            return plan;
        }
        const QString id = sheet.text(0, r);
        if (id.trimmed().isEmpty()) break;
        QStringList cells;
        for (int c = 0; c < kPartyWorkbookColumns; ++c) cells << sheet.text(c, r);
        auto stop = [&](PartyImportProblem::Kind kind, int column, const QString& value) {
            plan.problem.kind = kind;
            plan.problem.row = r + 1;
            plan.problem.column = column;
            plan.problem.value = value;
            plan.rows.clear();
        };
        // Ids are compared as read, so "A1" and "A1 " are two different ids.
        if (seen.contains(id)) {
            stop(PartyImportProblem::IdRepeated, 1, id);
            // Set after stop(), which fills in only the fields common to the problems.
            plan.problem.firstRow = seen.value(id);
            return plan;
        }
        if (rules.idTaken(id)) {
            stop(PartyImportProblem::IdOnFile, 1, id);
            return plan;
        }
        if (blankName(cells[1])) {
            stop(PartyImportProblem::BlankName, 2, cells[1]);
            return plan;
        }
        seen.insert(id, r + 1);
        PartyRecord p = fromCells(cells);
        p.category = m_category;
        p.account = account;
        plan.rows << p;
    }
    return plan;
}

int PartyImport::store(const PartyImportPlan& plan, const std::function<bool(int, int)>& progress) const
{
    if (!plan.ok()) return 0;
    return PartyRules(m_kind).insertImported(plan.rows, progress);
}
