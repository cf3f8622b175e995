/*
 * Applies the rules for adding, changing, deleting and dragging accounts in the stored chart,
 * plans a move of voucher lines and lays the chart out for printing. Accounts are looked up by
 * code, but the tree itself is held in each parent's array of child references, so an account's
 * parent is found by searching those arrays, and an account without one is a top account. The
 * changing methods make their checks first, then write under a savepoint, and report a refusal as
 * a ChartMessage, where a null message means no objection. Committing is left to the caller.
 */
#include "ledger/accounts/ChartRules.h"

#include "ledger/closing/YearEndRules.h"

#include <cmath>

namespace lumora {

namespace {

using Messages = QList<QPair<QString, QString>>;

// Each entry holds the start of a message, or all of it when nothing variable follows. Where an
// entry breaks off, as in "帳戶編號'", the place that raises the message supplies the value and the
// rest of the sentence.
Messages buildMessages()
{
    Messages m;
    // The literals are UTF-8, so they need an explicit conversion to keep the Chinese text intact.
    auto add = [&m](QLatin1String key, const char* text) { m.append({key, QString::fromUtf8(text)}); };
    add(chartKeys::ChooseParent, "請先選擇母帳戶.");
    add(chartKeys::ParentHasVouchers, "帳戶");
    add(chartKeys::ParentHasSuppliers, "還有供應商使用這帳戶, 不能在此加入子帳戶.");
    add(chartKeys::ParentHasCustomers, "還有客戶使用這帳戶, 不能在此加入子帳戶.");
    add(chartKeys::CodeHead, "帳戶編號'");
    add(chartKeys::ParentMissing, "找不到帳戶編號:");
    add(chartKeys::ChooseAccount, "請先選擇帳戶.");
    add(chartKeys::DeleteChildrenFirst, "請先刪除'");
    add(chartKeys::DeleteQuestion, "刪除帳戶'");
    add(chartKeys::DeleteTopAccount, "不能刪除主帳戶.");
    add(chartKeys::LastChild, "主帳戶最少要有一個子帳戶.");
    add(chartKeys::UsedByVoucher, "還有傳票 (編號:");
    add(chartKeys::UsedBySample, "還有傳票範本'");
    add(chartKeys::UsedByClosing, "還有結帳使用這帳戶, 不能刪除.");
    add(chartKeys::UsedBySupplier, "還有供應商使用這帳戶, 不能刪除.");
    add(chartKeys::UsedByCustomer, "還有客戶使用這帳戶, 不能刪除.");
    add(chartKeys::UsedByItem, "還有貨品使用這帳戶, 不能刪除.");
    add(chartKeys::ChangeTopAccount, "不能更改主帳戶.");
    add(chartKeys::NewCodeExists, "帳戶編號 '");
    add(chartKeys::MoveHasChildren, "不可以轉移有子帳戶的帳戶.");
    add(chartKeys::NoMoveTarget, "沒有可轉移的帳戶.");
    add(chartKeys::NothingToMove, "沒有可轉移的傳票.");
    add(chartKeys::Moved, "己成功轉移");
    add(chartKeys::OpeningDesc, "開始值");
    add(chartKeys::OpeningAssetDebit, "0");
    add(chartKeys::OpeningAssetCredit, "");
    add(chartKeys::OpeningOtherDebit, "");
    add(chartKeys::OpeningOtherCredit, "0");
    add(chartKeys::PrintHeader, "第一層        第二層        第三層      第四層");
    add(chartKeys::DecimalsConflict, "傳票編號'");
    add(chartKeys::VouchersExist, "已有傳票, 無法匯入");
    // Checks of this program beyond the table above.
    add(chartKeys::ClosingAccount, "帳戶");
    add(chartKeys::ClosingValue, "帳戶");
    add(chartKeys::ImportNoCode, "匯入檔第 ");
    add(chartKeys::ImportLevel, "匯入檔第 ");
    add(chartKeys::ImportDuplicate, "匯入檔第 ");
    add(chartKeys::ImportTop, "匯入檔第 ");
    add(chartKeys::ImportDigit, "匯入檔第 ");
    add(chartKeys::ImportEmpty, "匯入檔沒有帳戶, 無法匯入");
    add(chartKeys::ImportCustomer, "還有客戶使用帳戶, 無法匯入");
    add(chartKeys::ImportSupplier, "還有供應商使用帳戶, 無法匯入");
    add(chartKeys::ImportSample, "還有傳票範本使用帳戶, 無法匯入");
    add(chartKeys::ImportClosing, "已有結帳資料, 無法匯入");
    add(chartKeys::ImportNotText, "匯入檔不是科目表文字檔, 無法匯入");
    add(chartKeys::ImportLongLine, "匯入檔第 ");
    add(chartKeys::ImportManyAccounts, "匯入檔第 ");
    add(chartKeys::ImportLargeFile, "匯入檔第 ");
    add(chartKeys::ImportLongName, "匯入檔第 ");
    add(chartKeys::ImportUndecoded, "匯入檔第 ");
    add(chartKeys::ImportCodeTooLarge, "匯入檔第 ");
    add(chartKeys::ImportNoName, "匯入檔第 ");
    add(chartKeys::ImportMissingTop, "匯入檔沒有主帳戶 ");
    add(chartKeys::FileRead, "無法讀取檔案: ");
    add(chartKeys::FileWrite, "無法寫入檔案: ");
    return m;
}

ChartMessage msg(QLatin1String key, const QString& value = QString(), const QString& tail = QString())
{
    return ChartMessage{key, value, tail};
}

// Callers pass the condition up to its comparison sign and the code is added as a variable. The
// cursor belongs to the caller and stays on the first match, which deleteAccount uses to name the
// voucher or sample in its message.
int countWhere(dbAnyCursor& cursor, const char* condition, int code)
{
    // A named local, because the query refers to the variable; it lives until select below has
    // run.
    int4 c = code;
    dbQuery q;
    q = condition, c;
    return cursor.select(q);
}

// Selects AccCat by "accCode=" code on the cursor; the number of rows.
int selectCode(dbCursor<AccCat>& cursor, int code) { return countWhere(cursor, "accCode=", code); }

// The first selected account and its reference, each where asked; false when none is selected.
bool takeFirst(dbCursor<AccCat>& cursor, int selected, AccCat* record, dbReference<AccCat>* ref)
{
    // The output arguments are not touched when nothing was found, so callers must test the result
    // before using them.
    if (selected == 0) return false;
    if (record) *record = *cursor;
    if (ref) *ref = cursor.currentId();
    return true;
}

// The number of trailing zeros tells the level: under 1000 the codes go up by 100, under 1100 by
// 10 and under 1110 by 1. The test for 1000 has to come first, since such a code is divisible by
// 100 too.
int stepUnder(int parentCode)
{
    if (parentCode % 1000 == 0) return 100;
    if (parentCode % 100 == 0) return 10;
    return 1;
}

bool fetchAccount(const dbReference<AccCat>& ref, AccCat* out)
{
    // A null reference is turned away before the database is asked.
    return !ref.isNull() && db.fetchRecord(AccCat::dbDescriptor(), ref.getOid(), out);
}

// The index of the first child whose code passes `test`; the end when none does.
size_t firstChild(const dbArray<dbReference<AccCat>>& childs, const std::function<bool(int)>& test)
{
    for (size_t i = 0; i < childs.length(); ++i) {
        AccCat child;
        // A child that cannot be fetched is passed over but still counts as a position, so the
        // index returned fits the array itself.
        if (fetchAccount(childs[i], &child) && test(child.accCode)) return i;
    }
    return childs.length();
}

// The index before the first child whose code is greater than `code`; the end when none is.
size_t placeByCode(const dbArray<dbReference<AccCat>>& childs, int code)
{
    // With children 1100, 1200 and 1300, code 1250 gives index 2, so inserting there puts it
    // before 1300. A code above all of them gives the length, which appends.
    return firstChild(childs, [code](int c) { return c > code; });
}

void removeChild(dbArray<dbReference<AccCat>>& childs, const dbReference<AccCat>& ref)
{
    // A reference that is not in the array gives a negative index and leaves the array unchanged.
    const int at = childs.indexOf(ref);
    if (at >= 0) childs.remove(size_t(at));
}

// The refusal while a supplier or a customer still uses the account; none when neither does.
ChartMessage partyRefusal(int code, QLatin1String supplierKey, QLatin1String customerKey)
{
    {
        // Suppliers are asked first, so their message is the one shown when both kinds of party
        // use the account. The keys come from the caller because adding and deleting word the
        // refusal differently.
        dbCursor<Supplier> suppliers;
        if (countWhere(suppliers, "account.accCode=", code) > 0) return msg(supplierKey);
    }
    dbCursor<Customer> customers;
    if (countWhere(customers, "account.accCode=", code) > 0) return msg(customerKey);
    return {};
}

void appendRows(const ChartNode& node, int depth, QStringList& rows)
{
    // Twelve blanks per level: a top account starts at the margin and an account two levels down
    // after 24 blanks.
    rows << QString(12 * depth, QLatin1Char(' ')) + QStringLiteral("--- ") + node.text;
    for (const ChartNode& child : node.children) appendRows(child, depth + 1, rows);
}

} // namespace

QString ChartMessage::text(const std::function<QString(const QString&, const QString&)>& lookup) const
{
    const QString def = ChartRules::defaultText(key);
    // Only the table part goes through the lookup. Value and tail are appended as they are, so a
    // replacement text must still read on into them.
    return (lookup ? lookup(key, def) : def) + value + tail;
}

const QList<QPair<QString, QString>>& ChartRules::messages()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Messages table = buildMessages();
    return table;
}

QString ChartRules::defaultText(const QString& key)
{
    // Falls through to an empty text for a key that is not in the table.
    for (const auto& m : messages())
        if (m.first == key) return m.second;
    return QString();
}

bool ChartRules::find(int code, AccCat* record, dbReference<AccCat>* ref)
{
    dbCursor<AccCat> cursor;
    // Both outputs are optional; with neither given this is a plain test of whether the code
    // exists.
    return takeFirst(cursor, selectCode(cursor, code), record, ref);
}

bool ChartRules::findParent(int code, AccCat* parent, dbReference<AccCat>* ref)
{
    dbCursor<AccCat> cursor;
    int4 c = code;
    dbQuery q;
    // Looks for the account whose child array contains the code. No match means either a top
    // account or an unknown code, so callers that must tell them apart call find first.
    q = "exists i:(childs[i].accCode=", c, ")";
    return takeFirst(cursor, cursor.select(q), parent, ref);
}

QString ChartRules::nodeText(int code, const QString& name) { return ChartText::nodeText(code, name); }

std::vector<int> ChartRules::childCodes(int code)
{
    std::vector<int> codes;
    AccCat record;
    // An unknown code gives an empty list, the same as an account without children.
    if (!find(code, &record)) return codes;
    for (const dbReference<AccCat>& ref : record.childs) {
        AccCat child;
        if (fetchAccount(ref, &child)) codes.push_back(child.accCode);
    }
    // In the order of the parent's array, which drop can make differ from the order of the codes.
    return codes;
}

// ---- adding ---------------------------------------------------------------------------------

ChartMessage ChartRules::checkAddUnder(int parentCode)
{
    const QString codeText = QString::number(parentCode);
    {
        dbCursor<Voucher> lines;
        // Voucher lines are booked on leaf accounts, so an account that has some cannot become a
        // parent.
        if (countWhere(lines, "accCat.accCode=", parentCode) > 0)
            return msg(chartKeys::ParentHasVouchers, codeText, QStringLiteral("已有一些傳票, 不能在此加入子帳戶."));
    }
    if (const ChartMessage refusal = partyRefusal(parentCode, chartKeys::ParentHasSuppliers, chartKeys::ParentHasCustomers)) return refusal;
    // A parent carries no value of its own: the closing's equity account, or an account whose value
    // at the latest closing is not zero, would lose that value from every report.
    dbReference<AccCat> parentRef;
    // A parent code that is not stored passes without a refusal here; addAccount is the one that
    // reports it missing.
    if (find(parentCode, nullptr, &parentRef)) {
        dbCursor<AccValue> settings;
        if (settings.select() > 0 && settings->closeCat == parentRef)
            return msg(chartKeys::ClosingAccount, codeText, QStringLiteral("是結帳時收取淨損益的帳戶, 不能在此加入子帳戶."));
        if (const std::optional<Closing> latest = YearEndRules::latestClosing()) {
            // The value is a floating-point number, so a rounding remainder such as 0.0000001
            // counts as zero, while a real balance of either sign refuses.
            if (std::fabs(YearEndRules::valueAt(*latest, parentRef)) >= 0.000001)
                return msg(chartKeys::ClosingValue, codeText, QStringLiteral("在上次結帳時有結餘, 不能在此加入子帳戶."));
        }
    }
    return {};
}

int ChartRules::proposeCode(int parentCode)
{
    const std::vector<int> children = childCodes(parentCode);
    // The last child in array order is the base. Under 1000 with children 1100 and 1200 the
    // proposal is 1300; under 1100 without children it is 1110. Whether the code is free is left
    // to addAccount.
    const int base = children.empty() ? parentCode : children.back();
    return base + stepUnder(parentCode);
}

ChartMessage ChartRules::addAccount(int parentCode, int type, int code, const QString& name, const QString& searchKey,
                                    int* index)
{
    // Codes are unique across the whole chart, so the search is not limited to the new parent.
    // Whether the parent may take children at all is a separate question, answered by
    // checkAddUnder.
    if (find(code)) return msg(chartKeys::CodeHead, QString::number(code), QStringLiteral("'已存在."));
    dbCursor<AccCat> parent(dbCursorForUpdate);
    if (selectCode(parent, parentCode) == 0) return msg(chartKeys::ParentMissing, QString::number(parentCode));
    // Opened after the last refusal, so a refused call has written nothing.
    dbSavepoint save;
    AccCat record;
    record.type = int1(type);
    record.accCode = code;
    record.chinese = name;
    record.searchKey = searchKey;
    // The account has to be stored first, because the parent's array needs its reference.
    const dbReference<AccCat> ref = insert(record);
    const size_t at = placeByCode(parent->childs, code);
    parent->childs.insert(ref, at);
    parent.update();
    save.release();
    // The position among the siblings, so the caller can place a node at the same index; left
    // untouched on a refusal.
    if (index) *index = int(at);
    return {};
}

// ---- changing -------------------------------------------------------------------------------

ChartMessage ChartRules::checkChange(int code)
{
    if (!find(code)) return msg(chartKeys::CodeHead, QString::number(code), QStringLiteral("'不存在."));
    // The code is known to exist at this point, so having no parent can only mean a top account.
    if (!findParent(code)) return msg(chartKeys::ChangeTopAccount);
    return {};
}

ChartMessage ChartRules::changeAccount(int oldCode, int newCode, const QString& name, const QString& searchKey)
{
    if (const ChartMessage refusal = checkChange(oldCode)) return refusal;
    // An unchanged code is excluded, as find would come upon the account itself and block a mere
    // change of name.
    if (newCode != oldCode && find(newCode)) return msg(chartKeys::NewCodeExists, QString::number(newCode), QStringLiteral("' 已存在."));
    dbReference<AccCat> parentRef;
    // Must come before the update: findParent searches by the child's stored code, and the old
    // code no longer matches once it is changed.
    findParent(oldCode, nullptr, &parentRef);
    dbSavepoint save;
    dbCursor<AccCat> account(dbCursorForUpdate);
    selectCode(account, oldCode);
    // The reference identifies the record whatever its code, so it stays valid through the
    // renumbering and is used below to find the account in its parent's array.
    const dbReference<AccCat> ref = account.currentId();
    account->accCode = newCode;
    account->chinese = name;
    account->searchKey = searchKey;
    account.update();

    dbCursor<AccCat> parent(dbCursorForUpdate);
    parent.at(parentRef);
    // An only child has no order to restore.
    if (parent->childs.length() > 1) {
        // Taken out before the new place is looked up, so the account is not compared with itself
        // and the index fits the shortened array. Changing 1100 to 1250 among 1100, 1200, 1300
        // leaves 1200, 1300, gives index 1 and ends as 1200, 1250, 1300.
        removeChild(parent->childs, ref);
        parent->childs.insert(ref, placeByCode(parent->childs, newCode));
        parent.update();
    }
    save.release();
    return {};
}

// ---- deleting -------------------------------------------------------------------------------

ChartMessage ChartRules::deleteAccount(int code, const std::function<bool(const QString&)>& confirm, bool* deleted)
{
    // A declined question returns the same null message as a finished deletion, so this flag is
    // what tells the two apart.
    if (deleted) *deleted = false;
    AccCat record;
    dbReference<AccCat> ref;
    if (!find(code, &record, &ref)) return msg(chartKeys::CodeHead, QString::number(code), QStringLiteral("'不存在."));
    const QString text = nodeText(record.accCode, record.chinese);
    if (!record.childs.empty()) return msg(chartKeys::DeleteChildrenFirst, text, QStringLiteral("'的子帳戶."));
    // Asked before the remaining checks, so a refusal can still follow a yes. Without a confirm
    // function the deletion goes ahead unasked.
    if (confirm && !confirm(text)) return {};
    AccCat parentRecord;
    dbReference<AccCat> parentRef;
    if (!findParent(code, &parentRecord, &parentRef)) return msg(chartKeys::DeleteTopAccount);
    // Applies just below a top account: the parent has this one child and no parent of its own.
    // Further down the last child may go, and its parent becomes a leaf again.
    if (parentRecord.childs.length() == 1 && !findParent(parentRecord.accCode)) return msg(chartKeys::LastChild);
    {
        dbCursor<Voucher> lines;
        if (countWhere(lines, "accCat.accCode=", code) > 0) {
            GeneralLedger header;
            // The cursor is on the first matching line, so this is the number of one voucher out
            // of possibly several; it stays empty if the header cannot be fetched.
            const QString id = db.fetchRecord(GeneralLedger::dbDescriptor(), lines->generalLedger.getOid(), &header)
                                   ? QString::number(header.id)
                                   : QString();
            return msg(chartKeys::UsedByVoucher, id, QStringLiteral(") 使用這帳戶, 不能刪除."));
        }
    }
    {
        dbCursor<VoucherSample> samples;
        if (countWhere(samples, "accCat.accCode=", code) > 0) {
            GLSample sample;
            db.fetchRecord(GLSample::dbDescriptor(), samples->glSample.getOid(), &sample);
            return msg(chartKeys::UsedBySample, sample.name, QStringLiteral("' 使用這帳戶, 不能刪除."));
        }
    }
    {
        dbCursor<YearEndValue> values;
        if (countWhere(values, "accCat.accCode=", code) > 0) return msg(chartKeys::UsedByClosing);
    }
    if (const ChartMessage refusal = partyRefusal(code, chartKeys::UsedBySupplier, chartKeys::UsedByCustomer)) return refusal;
    dbSavepoint save;
    dbCursor<AccCat> parent(dbCursorForUpdate);
    parent.at(parentRef);
    // The link in the parent goes together with the record under one savepoint, so no parent is
    // left pointing at a removed account.
    removeChild(parent->childs, ref);
    parent.update();
    db.removeRecord(AccCat::dbDescriptor(), ref.getOid());
    save.release();
    if (deleted) *deleted = true;
    return {};
}

// ---- dragging -------------------------------------------------------------------------------

bool ChartRules::canDrag(int code) { return find(code) && findParent(code); }

bool ChartRules::canDrop(int dragCode, int targetCode)
{
    if (dragCode == targetCode || !canDrag(dragCode)) return false;
    AccCat drag, target;
    // The target needs a parent because drop makes the dragged account its sibling, and a top
    // account has no siblings' array to insert into.
    if (!find(dragCode, &drag) || !find(targetCode, &target) || !findParent(targetCode)) return false;
    if (drag.type != target.type) return false;
    // Not inside the dragged subtree: walk from the target up to its top account.
    int code = targetCode;
    // The bound ends the walk should the stored links form a circle; the drop is then refused.
    for (int guard = 0; guard < 10000; ++guard) {
        AccCat parent;
        // The top account was reached without meeting the dragged one, so the target lies outside
        // its subtree.
        if (!findParent(code, &parent)) return true;
        if (parent.accCode == dragCode) return false;
        code = parent.accCode;
    }
    return false;
}

bool ChartRules::drop(int dragCode, int targetCode)
{
    if (!canDrop(dragCode, targetCode)) return false;
    // The references are looked up before anything changes, since afterwards the dragged account
    // is for a while in no parent's array.
    dbReference<AccCat> dragRef, oldParentRef, newParentRef;
    find(dragCode, nullptr, &dragRef);
    findParent(dragCode, nullptr, &oldParentRef);
    dbSavepoint save;
    {
        // Finished and closed before the new parent is opened, because both can be the same
        // record: the second cursor then reads the array without the dragged account instead of
        // writing back an older copy.
        dbCursor<AccCat> oldParent(dbCursorForUpdate);
        oldParent.at(oldParentRef);
        removeChild(oldParent->childs, dragRef);
        oldParent.update();
    }
    findParent(targetCode, nullptr, &newParentRef);
    {
        dbCursor<AccCat> newParent(dbCursorForUpdate);
        newParent.at(newParentRef);
        // The account lands in front of the target and keeps its code. Dropping 1300 on 1100 among
        // 1100, 1200, 1300 gives 1300, 1100, 1200; the array then no longer follows the codes.
        const size_t at = firstChild(newParent->childs, [targetCode](int c) { return c == targetCode; });
        newParent->childs.insert(dragRef, at);
        newParent.update();
    }
    save.release();
    return true;
}

// ---- moving voucher lines -------------------------------------------------------------------

ChartMessage ChartRules::planTransfer(int code, TransferPlan* plan)
{
    AccCat record;
    // Filled locally and handed over at the end, so the caller's plan is unchanged after a
    // refusal.
    TransferPlan p;
    if (!find(code, &record, &p.account))
        return msg(chartKeys::CodeHead, QString::number(code), QStringLiteral("'不存在."));
    if (!findParent(code)) return msg(chartKeys::ChangeTopAccount);
    // A parent account is refused as the source, just as the query below admits only accounts
    // without children as targets.
    if (!record.childs.empty()) return msg(chartKeys::MoveHasChildren);
    p.code = code;
    p.fromText = nodeText(record.accCode, record.chinese);
    {
        tavixCursor<AccCat> candidates;
        int4 c = code;
        dbQuery q;
        q = "accCode!=", c, "and length(childs)=0 order by accCode";
        if (candidates.select(q) == 0) return msg(chartKeys::NoMoveTarget);
        do {
            // Reference and text are added in pairs, so an index into one list is valid for the
            // other.
            p.targets.push_back(candidates.currentId());
            p.targetTexts << nodeText(candidates->accCode, candidates->chinese);
        } while (candidates.next());
    }
    // Without a closing both fields keep the values the plan started with.
    if (const std::optional<Closing> latest = YearEndRules::latestClosing()) {
        p.hasClosing = true;
        p.closingDate = latest->stamp;
    }
    // With a null plan the call serves as a check alone.
    if (plan) *plan = std::move(p);
    return {};
}

// ---- printing -------------------------------------------------------------------------------

QStringList ChartRules::printRows(const ChartTrees& trees)
{
    // Takes the first root of each tree and everything below it, parents before children; a tree
    // without nodes adds no row.
    QStringList rows;
    for (const ChartForest& tree : trees)
        if (!tree.empty()) appendRows(tree.front(), 0, rows);
    return rows;
}

ReportTable ChartRules::printTable(const ChartTrees& trees, const QString& caption)
{
    // A single column holds the whole line, and the levels are told apart by leading blanks alone.
    // That is why a fixed-width font is set: in a proportional one the indents would not match the
    // column captions.
    ReportTable t(QVector<int>{680});
    t.setFont(QStringLiteral("Courier New"), 13);
    t.setDefaultRowHeight(20);
    t.appendRow({caption});
    // Set once the caption row exists, so it is the caption that is fixed and the account rows
    // follow it.
    t.setFixedRows(1);
    for (const QString& row : printRows(trees)) t.appendRow({row});
    return t;
}

} // namespace lumora
