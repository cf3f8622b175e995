/*
 * Keeps the chart of accounts both as AccCat records and as in-memory trees, and converts between
 * the two. trees holds one forest per category, category n at index n - 1; it starts with the
 * built-in chart and LoadChart overwrites it from the database. The import methods all end in
 * importForest, which checks, replaces every stored account and then reloads the trees from what
 * was stored. loadTree keeps the forest last accepted for import.
 */
#include "ledger/ChartOfAccounts.h"

namespace lumora {

namespace {

QString nodeText(int code, const QString &name) {
  return QString::number(code) + QLatin1Char(' ') + name;
}

// The first node of a pre-order walk that names no account, or null.
const ChartNode *firstBadNode(const ChartForest &forest) {
  for (const ChartNode &node : forest) {
    if (!ChartText::parseAccount(node.text, nullptr))
      return &node;
    if (const ChartNode *bad = firstBadNode(node.children))
      return bad;
  }
  return nullptr;
}

// Inserts the nodes in line order (each account with no children yet) and
// then gives every parent its children's references in order.
dbReference<AccCat> insertInLineOrder(const ChartNode &node) {
  // The parse result is not tested here, so firstBadNode must have passed the whole forest before.
  ChartAccountLine line;
  ChartText::parseAccount(node.text, &line);
  AccCat record;
  record.type = int1(line.type);
  record.accCode = line.code;
  record.chinese = line.name;
  record.searchKey = QString();
  const dbReference<AccCat> ref = insert(record);
  if (!node.children.empty()) {
    dbArray<dbReference<AccCat>> childs;
    for (const ChartNode &child : node.children)
      childs.append(insertInLineOrder(child));
    // The parent was stored before its children had references, so it is fetched again to receive
    // them. Leaves skip this and keep an empty childs, which VoucherSaver relies on to recognize
    // accounts that may be posted to.
    dbCursor<AccCat> parent(dbCursorForUpdate);
    parent.at(ref);
    parent->childs = childs;
    parent.update();
  }
  return ref;
}

// Selects the top account of category n (code n * 1000).
int selectTopAccount(dbCursor<AccCat> &cursor, int n) {
  int4 code = n * 1000;
  dbQuery q;
  q = "accCode=", code;
  return cursor.select(q);
}

} // namespace

ChartOfAccounts::ChartOfAccounts() : trees(BuiltinChart::trees()) {
  ChartNode top;
  top.code = 1000;
  top.text = nodeText(1000, QStringLiteral("資產"));
  loadTree.push_back(top);
}

// Rebuilds a subtree by following childs in their stored order. A null or unreadable reference is
// left out together with everything below it.
ChartNode ChartOfAccounts::nodeFromRecord(const AccCat &record) {
  ChartNode node;
  node.code = record.accCode;
  node.text = nodeText(record.accCode, record.chinese);
  for (const dbReference<AccCat> &ref : record.childs) {
    AccCat child;
    if (!ref.isNull() && db.fetchRecord(AccCat::dbDescriptor(), ref.getOid(), &child))
      node.children.push_back(nodeFromRecord(child));
  }
  return node;
}

// A category without a stored top account keeps the tree it already has, such as the built-in one.
void ChartOfAccounts::LoadChart() {
  for (int n = 1; n <= 8; ++n) {
    dbCursor<AccCat> cursor;
    if (selectTopAccount(cursor, n) > 0) {
      trees[n - 1].clear();
      trees[n - 1].push_back(nodeFromRecord(*cursor));
    }
  }
}

bool ChartOfAccounts::hasVouchers() {
  dbCursor<Voucher> cursor;
  return cursor.select() > 0;
}

int ChartOfAccounts::accountCount() {
  dbCursor<AccCat> cursor;
  return cursor.select();
}

ChartOfAccounts::ImportResult ChartOfAccounts::importBuiltin() {
  return importText(BuiltinChart::text());
}

ChartOfAccounts::ImportResult ChartOfAccounts::importBytes(const QByteArray &bytes) {
  return importText(ChartText::decode(bytes));
}

ChartOfAccounts::ImportResult ChartOfAccounts::importText(const QString &text) {
  ChartText::LoadResult loaded = ChartText::load(text);
  if (!loaded.ok) {
    ImportResult result;
    result.status = ImportStatus::BadLevel;
    result.line = loaded.errorLine;
    return result;
  }
  return importForest(std::move(loaded.roots));
}

ChartOfAccounts::ImportResult ChartOfAccounts::importForest(ChartForest forest) {
  ImportResult result;
  // Both refusals come before loadTree is assigned or a record is touched, so a refused import
  // changes nothing.
  if (const ChartNode *bad = firstBadNode(forest)) {
    result.status = ImportStatus::BadLine;
    result.line = bad->line;
    result.text = bad->text;
    return result;
  }
  if (hasVouchers()) {
    result.status = ImportStatus::VouchersExist;
    return result;
  }
  loadTree = std::move(forest);

  {
    // The removal and the new accounts stand or fall together.
    dbSavepoint save;
    dbCursor<AccCat> all(dbCursorForUpdate);
    if (all.select() > 0)
      all.removeAllSelected();
    for (const ChartNode &root : loadTree)
      insertInLineOrder(root);
    save.release();
  }
  // Cleared first because LoadChart leaves absent categories alone: after importing only 1000 and
  // 4000, the other six would still show their old trees.
  for (ChartForest &tree : trees)
    tree.clear();
  LoadChart();
  return result;
}

// Stores children before their parent, so the parent is inserted once with its references
// complete. The type is the code's first digit: 2100 gives 2.
dbReference<AccCat> ChartOfAccounts::InsertSubtree(const ChartNode &node) {
  AccCat record;
  record.accCode = node.code;
  const QString digits = QString::number(node.code);
  record.type = int1(digits.at(0).isDigit() ? digits.at(0).digitValue() : 0);
  record.searchKey = QString();
  record.chinese = node.name();
  for (const ChartNode &child : node.children)
    record.childs.append(InsertSubtree(child));
  return insert(record);
}

// Fills each category that has no top account in the database from the first root of its in-memory
// tree; stored categories are not altered.
void ChartOfAccounts::InsertMissingTopAccounts() {
  for (int n = 1; n <= 8; ++n) {
    dbCursor<AccCat> cursor;
    if (selectTopAccount(cursor, n) == 0 && !trees[n - 1].empty())
      InsertSubtree(trees[n - 1].front());
  }
}

} // namespace lumora
