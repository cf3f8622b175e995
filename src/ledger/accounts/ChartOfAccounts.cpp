/*
 * Checks, stores and reloads a chart of accounts. Each import source ends in importForest, which
 * checks the parsed text, then the database, and only then replaces the stored accounts and
 * rebuilds the trees from what was stored. Files and bytes pass through importRead first, which
 * translates the reader's failures into import statuses. Faults travel back as ImportResult
 * values, and the first one found ends the check. LoadChart and InsertMissingTopAccounts work in
 * opposite directions between the trees and the database.
 */
#include "ledger/accounts/ChartOfAccounts.h"

#include <QSet>

namespace lumora {

namespace {

using Status = ChartOfAccounts::ImportStatus;

// Fills the fields most faults share; quoted text, expected digit and error number are set by the
// callers that have them.
ChartOfAccounts::ImportResult fault(Status status, int line = 0, int code = 0)
{
    ChartOfAccounts::ImportResult result;
    result.status = status;
    result.line = line;
    result.code = code;
    return result;
}

// Whether any customer (or supplier) has its account set.
template <class Party> bool anyAccountSet()
{
    dbCursor<Party> parties;
    // The loop body runs before next is called, so an empty selection has to be ruled out first.
    if (parties.select() > 0) do {
            if (!parties->account.isNull()) return true;
        } while (parties.next());
    return false;
}

// Walks the nodes under a top account in line order (topDigit 0 at the top
// account itself); the first fault, or Imported.
ChartOfAccounts::ImportResult checkNode(const ChartNode& node, int topDigit, QSet<int>& seen)
{
    auto quoting = [&node](Status status) {
        ChartOfAccounts::ImportResult bad = fault(status, node.line);
        bad.text = node.quoted();
        return bad;
    };
    ChartAccountLine account;
    // A failed parse alone does not tell why, so codeTooLarge is asked to separate a number beyond
    // the limit from a line with no account on it.
    if (!ChartText::parseAccount(node.text, &account))
        return quoting(ChartText::codeTooLarge(node.text) ? Status::CodeTooLarge : Status::BadLine);
    if (account.name.size() > AccountLimits::nameLength) return quoting(Status::LongName);
    if (account.name.trimmed().isEmpty()) return fault(Status::NoName, node.line, account.code);
    if (topDigit == 0) {
        const int n = account.code / 1000;
        // 3000 gives n = 3 and passes; 3100 leaves a remainder of 100 and 9000 gives n = 9, so
        // both are refused.
        if (account.code % 1000 != 0 || n < 1 || n > 8) return fault(Status::BadTop, node.line, account.code);
        // topDigit is passed by value, so this sets the digit for the subtree below and the next
        // root starts at 0 again.
        topDigit = n;
    } else if (account.type != topDigit) {
        ChartOfAccounts::ImportResult bad = fault(Status::BadDigit, node.line, account.code);
        bad.digit = topDigit;
        return bad;
    }
    // The set is shared by all roots, so a code repeated under another top account is caught too.
    if (seen.contains(account.code)) return fault(Status::Duplicate, node.line, account.code);
    seen.insert(account.code);
    for (const ChartNode& child : node.children) {
        // The node itself is checked before its children and the children in order, which makes
        // the fault returned the earliest one in the text.
        ChartOfAccounts::ImportResult result = checkNode(child, topDigit, seen);
        if (!result.ok()) return result;
    }
    return {};
}

// Inserts the nodes in line order (each account with no children yet) and
// then gives every parent its children's references in order.
dbReference<AccCat> insertInLineOrder(const ChartNode& node)
{
    ChartAccountLine line;
    // The result is not tested because importForest has run checkForest, which parsed every one of
    // these nodes, before it gets here.
    ChartText::parseAccount(node.text, &line);
    AccCat record;
    record.type = int1(line.type);
    record.accCode = line.code;
    record.chinese = line.name;
    record.searchKey = QString();
    // The parent is inserted before its children to keep line order, at the price of a second
    // write: their references do not exist yet and are filled in below.
    const dbReference<AccCat> ref = insert(record);
    if (!node.children.empty()) {
        dbArray<dbReference<AccCat>> childs;
        for (const ChartNode& child : node.children) childs.append(insertInLineOrder(child));
        dbCursor<AccCat> parent(dbCursorForUpdate);
        parent.at(ref);
        parent->childs = childs;
        parent.update();
    }
    return ref;
}

// Selects the top account of category n (code n * 1000).
int selectTopAccount(dbCursor<AccCat>& cursor, int n)
{
    // The query takes a variable rather than an expression, and it has to live until select has
    // run.
    int4 code = n * 1000;
    dbQuery q;
    q = "accCode=", code;
    return cursor.select(q);
}

} // namespace

ChartOfAccounts::ChartOfAccounts() : trees(BuiltinChart::trees())
{
    ChartNode top;
    top.code = 1000;
    top.text = ChartText::nodeText(1000, QStringLiteral("資產"));
    loadTree.push_back(top);
}

ChartNode ChartOfAccounts::nodeFromRecord(const AccCat& record)
{
    ChartNode node;
    node.code = record.accCode;
    node.text = ChartText::nodeText(record.accCode, record.chinese);
    for (const dbReference<AccCat>& ref : record.childs) {
        AccCat child;
        // A null reference or one whose record cannot be fetched is skipped, so the tree shows the
        // children that can be read.
        if (!ref.isNull() && db.fetchRecord(AccCat::dbDescriptor(), ref.getOid(), &child))
            node.children.push_back(nodeFromRecord(child));
    }
    return node;
}

void ChartOfAccounts::LoadChart()
{
    for (int n = 1; n <= 8; ++n) {
        dbCursor<AccCat> cursor;
        if (selectTopAccount(cursor, n) > 0) {
            // Cleared only once the top account is found, so each reloaded tree has exactly one
            // root.
            trees[n - 1].clear();
            trees[n - 1].push_back(nodeFromRecord(*cursor));
        }
    }
}

bool ChartOfAccounts::hasVouchers()
{
    dbCursor<Voucher> cursor;
    return cursor.select() > 0;
}

int ChartOfAccounts::accountCount()
{
    dbCursor<AccCat> cursor;
    return cursor.select();
}

ChartOfAccounts::ImportResult ChartOfAccounts::importBuiltin() { return importText(BuiltinChart::text()); }

ChartOfAccounts::ImportResult ChartOfAccounts::importBytes(const QByteArray& bytes)
{
    return importRead(ChartText::read(bytes));
}

ChartOfAccounts::ImportResult ChartOfAccounts::importFile(QIODevice& file) { return importRead(ChartText::read(file)); }

ChartOfAccounts::ImportResult ChartOfAccounts::importRead(ChartText::ReadResult read)
{
    if (!read.ok()) {
        using Read = ChartText::ReadResult::Status;
        // Any failure not named in this chain counts as ReadFailed, the status that carries the
        // error number.
        ImportResult result = fault(read.status == Read::NotText     ? Status::NotText
                                    : read.status == Read::LongLine  ? Status::LongLine
                                    : read.status == Read::ManyLines ? Status::ManyAccounts
                                    : read.status == Read::LargeFile ? Status::LargeFile
                                    : read.status == Read::Undecoded ? Status::Undecoded
                                                                     : Status::ReadFailed,
                                    read.line);
        result.text = read.quote;
        result.errnum = read.errnum;
        return result;
    }
    ChartText::LoadResult loaded = ChartText::load(read.text);
    // The forest is built by now, so the raw text need not stay in memory during the import.
    read.text = {};
    if (!loaded.ok) return fault(Status::BadLevel, loaded.errorLine);
    return importForest(std::move(loaded.roots));
}

ChartOfAccounts::ImportResult ChartOfAccounts::checkForest(const ChartForest& forest)
{
    if (forest.empty()) return fault(Status::Empty);
    QSet<int> seen;
    for (const ChartNode& root : forest) {
        ImportResult result = checkNode(root, 0, seen);
        if (!result.ok()) return result;
    }
    for (int n = 1; n <= 8; ++n)
        if (!seen.contains(n * 1000)) return fault(Status::MissingTop, 0, n * 1000);
    return {};
}

ChartOfAccounts::ImportResult ChartOfAccounts::checkDatabase()
{
    // The order decides which obstacle the user is told about when there are several.
    if (hasVouchers()) return fault(Status::VouchersExist);
    if (anyAccountSet<Customer>()) return fault(Status::CustomerAccount);
    if (anyAccountSet<Supplier>()) return fault(Status::SupplierAccount);
    {
        dbCursor<VoucherSample> samples;
        if (samples.select() > 0) return fault(Status::SampleExists);
    }
    {
        dbCursor<YearEndValue> values;
        if (values.select() > 0) return fault(Status::ClosingExists);
        dbCursor<AccValue> settings;
        if (settings.select() > 0 && !settings->closeCat.isNull()) return fault(Status::ClosingExists);
    }
    return {};
}

ChartOfAccounts::ImportResult ChartOfAccounts::importText(const QString& text)
{
    ChartText::LoadResult loaded = ChartText::load(text);
    if (!loaded.ok) return fault(Status::BadLevel, loaded.errorLine);
    return importForest(std::move(loaded.roots));
}

ChartOfAccounts::ImportResult ChartOfAccounts::importForest(ChartForest forest)
{
    // The text is checked before the database, so a file with a fault is reported as such even
    // when vouchers would block the import anyway.
    ImportResult result = checkForest(forest);
    if (!result.ok()) return result;
    result = checkDatabase();
    if (!result.ok()) return result;
    // Assigned after both checks, so a refusal leaves the previous load tree in place.
    loadTree = std::move(forest);

    {
        // The removal and the new accounts stand or fall together.
        dbSavepoint save;
        dbCursor<AccCat> all(dbCursorForUpdate);
        if (all.select() > 0) all.removeAllSelected();
        for (const ChartNode& root : loadTree) insertInLineOrder(root);
        // Reached only when the removal and all the inserts have finished without an exception.
        save.release();
    }
    // LoadChart keeps a tree whose top account it does not find, so the old nodes are dropped
    // first to leave nothing of the former chart behind.
    for (ChartForest& tree : trees) tree.clear();
    LoadChart();
    return result;
}

dbReference<AccCat> ChartOfAccounts::InsertSubtree(const ChartNode& node)
{
    AccCat record;
    record.accCode = node.code;
    const QString digits = QString::number(node.code);
    // The category is the first digit of the code: 1101 gives type 1. A minus sign in front would
    // give 0.
    record.type = int1(digits.at(0).isDigit() ? digits.at(0).digitValue() : 0);
    record.searchKey = QString();
    record.chinese = node.name();
    // Children go in first, so the record already holds their references when it is inserted and
    // needs no update afterwards, unlike insertInLineOrder.
    for (const ChartNode& child : node.children) record.childs.append(InsertSubtree(child));
    return insert(record);
}

void ChartOfAccounts::InsertMissingTopAccounts()
{
    for (int n = 1; n <= 8; ++n) {
        dbCursor<AccCat> cursor;
        // An account that is already stored is left as it is, with whatever children it has.
        if (selectTopAccount(cursor, n) == 0 && !trees[n - 1].empty()) InsertSubtree(trees[n - 1].front());
    }
}

} // namespace lumora
