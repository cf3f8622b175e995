/*
 * Builds a fixed set of books in the open database and keeps the returned references, so tests can
 * reach the records without querying for them. build() works bottom up, because records store
 * references to ones inserted earlier: child accounts before parents, vouchers before the payments
 * and debts that point at them, the closing before its value. It ends with a commit, so a later
 * rollback undoes only what the test itself changed.
 */
#pragma once
// A small ledger of hand-made accounts, vouchers, parties and a closing, and the registered tables by
// name, shared by the store tests.

#include <map>
#include <vector>

#include "RecordBuilders.h"
#include "store/Store.h"

// The registered table of that name, or null.
inline dbTableDescriptor* registeredTable(const QString& name)
{
    for (dbTableDescriptor* d : dbRegisteredTables())
        if (d->name == name) return d;
    return nullptr;
}

// Accounts 1000 > 1100 > {1110 現金 CASH, 1120 銀行 BANK}, 2000 > 2100, 4000 > 4100, 6000 > 6100.
// Vouchers: 1 on 2023-06-01 10:00 (1110 +100 / 4100 -100, type 3: Payable of Acme 100), 2 on
// 2023-06-12 23:59:59.999 (1120 +50 / 2100 -50, type 4: Pay of Acme 50), 3 on 2023-06-13 00:00
// (6100 +30 / 1110 -30, type 1: Receivable of C001 30). Customers C001 (零售) and C002 (no category).
struct Ledger {
    std::map<int, dbReference<AccCat>> acc;
    std::map<int, dbReference<GeneralLedger>> gl;
    dbReference<Supplier> acme, other;
    dbReference<Customer> shop;
    dbReference<CustomerCategory> retail;
    dbReference<Pay> pay;
    dbReference<Payable> payable;
    dbReference<Receivable> receivable;
    dbReference<YearEnd> closing;

    // Children must be stored first, as acc.at() throws for an unknown code. The type is the
    // code's thousands digit: 1110 / 1000 = 1. Storing a code twice inserts a second record and
    // leaves acc pointing at the newer one.
    dbReference<AccCat> account(int code, const QString& name, const QString& key, std::vector<int> children = {})
    {
        AccCat a;
        a.type = int1(code / 1000);
        a.accCode = code;
        a.chinese = name;
        a.searchKey = key;
        for (int c : children) a.childs.append(acc.at(c));
        return acc[code] = insert(a);
    }
    dbReference<GeneralLedger> voucher(int id, const tavixTDateTime& when, const QString& remark,
                                       std::vector<std::pair<int, double>> lines, int type = 0)
    {
        QList<std::tuple<int, double, QString>> described;
        for (auto [code, value] : lines) described.append({code, value, QStringLiteral("line %1").arg(code)});
        return gl[id] = storeVoucher(id, when, remark, described, type);
    }
    void build()
    {
        account(1110, QStringLiteral("現金"), QStringLiteral("CASH"));
        account(1120, QStringLiteral("銀行"), QStringLiteral("BANK"));
        account(1100, QStringLiteral("流動資產"), QStringLiteral("CA"), {1110, 1120});
        account(1000, QStringLiteral("資產"), QString(), {1100});
        account(2100, QStringLiteral("應付帳款"), QStringLiteral("AP"));
        account(2000, QStringLiteral("負債"), QString(), {2100});
        account(4100, QStringLiteral("銷售"), QStringLiteral("SALES"));
        account(4000, QStringLiteral("收入"), QString(), {4100});
        account(6100, QStringLiteral("費用"), QStringLiteral("EXP"));
        account(6000, QStringLiteral("支出"), QString(), {6100});
        // The lines of each voucher sum to zero; over all three, account 1110 ends at 100 - 30 =
        // 70. The remarks include %, ' and _, which have a special meaning in SQL text or LIKE
        // patterns.
        voucher(1, tavixTDateTime(2023, 6, 1, 10, 0, 0), QStringLiteral("開帳 50% off"), {{1110, 100}, {4100, -100}},
                3);
        voucher(2, tavixTDateTime(2023, 6, 12, 23, 59, 0), QStringLiteral("O'Brien_x"), {{1120, 50}, {2100, -50}}, 4);
        // Midnight at the start of 13 June, so this voucher and the previous one lie on either
        // side of a day boundary.
        voucher(3, tavixTDateTime(2023, 6, 13, 0, 0, 0), QStringLiteral("abc"), {{6100, 30}, {1110, -30}}, 1);

        CustomerCategory cc;
        cc.name = QStringLiteral("零售");
        cc.initString = QStringLiteral("C");
        cc.count = 12;
        retail = insert(cc);
        Customer c;
        c.id = QStringLiteral("C001");
        c.name = QStringLiteral("小店");
        c.category = retail;
        c.account = acc.at(1110);
        shop = insert(c);
        Customer walkIn;
        walkIn.id = QStringLiteral("C002");
        walkIn.name = QStringLiteral("路人");
        // Only this customer gets an amount; the shop stays at 0, so a query for amount=0 finds
        // one customer.
        walkIn.amount = 25;
        insert(walkIn);
        Supplier s;
        s.id = QStringLiteral("S001");
        s.name = QStringLiteral("Acme");
        s.account = acc.at(2100);
        acme = insert(s);
        s.id = QStringLiteral("C001"); // ids are unique per table only
        s.name = QStringLiteral("Other");
        // s still carries account 2100 from the first insert, so both suppliers share it.
        other = insert(s);
        Pay p;
        p.supplier = acme;
        p.gl = gl.at(2);
        p.amount = 50;
        p.payable = true;
        p.transDate = tavixTDateTime(2023, 6, 12, 23, 59, 0);
        pay = insert(p);
        Payable pb;
        pb.supplier = acme;
        pb.dueDate = tavixTDateTime(2023, 6, 1, 10, 0, 0);
        pb.amount = 100;
        pb.gl = gl.at(1);
        payable = insert(pb);
        Receivable rv;
        rv.customer = shop;
        rv.dueDate = tavixTDateTime(2023, 6, 13, 0, 0, 0);
        rv.amount = 30;
        rv.gl = gl.at(3);
        receivable = insert(rv);

        // Dated the evening of 1 June, the closing comes after voucher 1 and before voucher 2, so
        // its figures are those of voucher 1 alone: 100 on account 1110 and -100 from account
        // 4100.
        YearEnd y;
        y.transDate = tavixTDateTime(2023, 6, 1, 23, 59, 0);
        y.profitLost = -100;
        closing = insert(y);
        YearEndValue yv;
        yv.accCat = acc.at(1110);
        yv.value = 100;
        yv.yearEnd = closing;
        insert(yv);
        db.commit();
    }
};
