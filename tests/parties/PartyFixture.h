/*
 * Test data goes on file by two roads. Categories and parties pass through PartyCategories and
 * PartyRules, so the rules' own outcome decides whether they are stored, while amounts, invoices
 * and settlements are written directly as records. The helpers are static but work on the open
 * company database, so a PartyFixture must be alive when they are called. The oid returned by
 * addCategory or addParty is what the other helpers take.
 */
#pragma once
// The company fixture on 2024-06-15 10:00 with scripted dialogs, and helpers to put categories,
// parties and their documents on file, for both kinds.

#include <QtTest>

#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "parties/PartyCategories.h"
#include "parties/PartyRules.h"
#include "store/Store.h"

struct PartyFixture : CompanyFixture {
    PartyFixture() : CompanyFixture({.now = QDateTime(QDate(2024, 6, 15), QTime(10, 0)), .scriptedDialogs = true}) {}

    static oid_t accountOid(int code) { return accountByCode(code).getOid(); }

    static oid_t addCategory(PartyKind kind, const QString& name, const QString& prefix = QString(), int count = 1)
    {
        oid_t oid = 0;
        const auto outcome = PartyCategories(kind).add({name, prefix, QString::number(count)}, &oid);
        // A refusal only logs a warning; the test runs on with oid as add left it, 0 if it was
        // never written.
        if (outcome != PartyCategories::Outcome::Done) qWarning("category not added");
        return oid;
    }
    // A party stored as the list stores one (its counter advances), with the kind's usual account.
    static oid_t addParty(PartyKind kind, oid_t category, const QString& id, const QString& name, double amount = 0,
                          int accountCode = 0)
    {
        PartyRecord p;
        p.id = id;
        p.name = name;
        p.category = category;
        // The conditionals nest to the right: a nonzero accountCode wins, otherwise a customer
        // gets 1230 and a supplier 2230.
        p.account = accountOid(accountCode ? accountCode : kind == PartyKind::Customer ? 1230 : 2230);
        oid_t oid = 0;
        if (PartyRules(kind).insert(p, &oid) != PartyRules::Outcome::Done) qWarning("party not added");
        // Applied after the insert because the UPDATE needs the new oid; a negative amount is
        // written too, only 0 is skipped.
        if (amount != 0) setAmount(kind, oid, amount);
        return oid;
    }
    static void setAmount(PartyKind kind, oid_t oid, double amount)
    {
        // A table name cannot be a bound parameter, so it is spliced in, while the values are
        // bound. This overwrites the balance with no document behind it.
        dbStatement st(
            QStringLiteral("UPDATE %1 SET amount = ?1 WHERE oid = ?2").arg(QLatin1String(partyTables(kind).party)));
        st.bind(1, amount).bind(2, qint64(oid));
        st.execute();
    }
    // An invoice (Payable / Receivable) of the party dated `when`.
    static void addInvoice(PartyKind kind, oid_t party, const tavixTDateTime& when, double amount)
    {
        // Only the document is inserted; a test that needs the party's amount to match must set it
        // separately.
        if (kind == PartyKind::Supplier) {
            Payable d;
            d.supplier = dbReference<Supplier>(party);
            d.dueDate = when;
            d.amount = amount;
            insert(d);
        } else {
            Receivable d;
            d.customer = dbReference<Customer>(party);
            d.dueDate = when;
            d.amount = amount;
            insert(d);
        }
    }
    // A payment (Pay / Receive); settled: it lowered the balance.
    static void addSettlement(PartyKind kind, oid_t party, const tavixTDateTime& when, double amount,
                              bool settled = true)
    {
        if (kind == PartyKind::Supplier) {
            Pay d;
            d.supplier = dbReference<Supplier>(party);
            d.transDate = when;
            d.amount = amount;
            // Settled is just recorded on the document; no step here lowers the party's amount.
            d.payable = settled;
            insert(d);
        } else {
            Receive d;
            d.customer = dbReference<Customer>(party);
            d.transDate = when;
            d.amount = amount;
            d.receivable = settled;
            insert(d);
        }
    }
    static int partyCount(PartyKind kind) { return int(partyOids(kind).size()); }
    static PartyRecord party(PartyKind kind, oid_t oid)
    {
        PartyRecord p;
        readParty(kind, oid, p);
        return p;
    }
    static int counter(PartyKind kind, oid_t category)
    {
        PartyCategory c;
        PartyCategories(kind).read(category, c);
        return c.count;
    }
};
