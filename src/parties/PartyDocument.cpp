/*
 * Holds the table of facts that distinguishes the four document kinds, and the link reading and
 * balance rule built on it. Callers look up the traits for a kind and build their SQL from the
 * table and column names found there, so one query text serves all four.
 */
#include "parties/PartyDocument.h"

#include "store/Store.h"

const PartyDocumentTraits& PartyDocumentTraits::of(PartyDocumentKind kind)
{
    // The entries must stay in the enum's order, since the lookup is by position: Payable is 3 and
    // reads index 2.
    static const PartyDocumentTraits all[4] = {
        {PartyDocumentKind::Receivable, 1, PartyKind::Customer, false, "Receivable", "dueDate", "customer", nullptr, -1,
         "應收帳", "應收列表", "TReceivableForm", "receivable"},
        {PartyDocumentKind::Receipt, 2, PartyKind::Customer, true, "Receive", "transDate", "customer", "receivable", +1,
         "收款", "收款列表", "TReceiveForm", "receive"},
        {PartyDocumentKind::Payable, 3, PartyKind::Supplier, false, "Payable", "dueDate", "supplier", nullptr, +1,
         "應付帳", "應付列表", "TPayableForm", "payable"},
        {PartyDocumentKind::Payment, 4, PartyKind::Supplier, true, "Pay", "transDate", "supplier", "payable", -1,
         "付款", "付款列表", "TPayForm", "pay"}};
    return all[int(kind) - 1];
}

PartyLink readPartyLink(PartyDocumentKind kind, oid_t link)
{
    const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
    // Invoices have no flag column, so the constant 1 stands in and their flag reads as true.
    dbStatement st(QStringLiteral("SELECT %1, gl, amount, %2 FROM %3 WHERE oid = ?1")
                       .arg(QLatin1String(t.partyColumn), QLatin1String(t.flagColumn ? t.flagColumn : "1"),
                            QLatin1String(t.link)));
    st.bind(1, qint64(link));
    PartyLink l;
    // No such link returns the defaults, so callers must test found before using the rest.
    if (!st.next()) return l;
    l.found = true;
    l.oid = link;
    l.party = st.isNull(0) ? 0 : oid_t(st.integer(0));
    l.voucher = st.isNull(1) ? 0 : oid_t(st.integer(1));
    l.amount = st.real(2);
    l.flag = st.integer(3) != 0;
    return l;
}

double partyLinkEffect(PartyDocumentKind kind, double amount, bool flag)
{
    if (!PartyDocumentTraits::of(kind).settlement) return amount;
    // A receipt of 250 against the balance gives -250 and a direct one 0; invoices returned above
    // whatever their flag.
    return flag ? -amount : 0;
}
