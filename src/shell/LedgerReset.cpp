/*
 * Clears the ledger under one savepoint: documents that name a voucher go first, then customer and
 * supplier amounts are zeroed, and the vouchers themselves go last.
 */
#include "shell/LedgerReset.h"

#include "store/Store.h"

namespace lumora {

namespace {

// Removes the documents of table T that name a voucher.
template <class T> void removeLinked()
{
    dbCursor<T> cursor(dbCursorForUpdate);
    // Documents whose gl is null are kept.
    if (cursor.select("gl is not null") > 0) cursor.removeAllSelected();
}

template <class T> void zeroBalances()
{
    dbCursor<T> cursor(dbCursorForUpdate);
    // The loop below reads a row before testing for more, so an empty table must leave here.
    if (cursor.select() == 0) return;
    do {
        if (cursor->amount != 0) {
            cursor->amount = 0;
            cursor.update();
        }
    } while (cursor.next());
}

} // namespace

void LedgerReset::run()
{
    dbSavepoint save;
    removeLinked<Payable>();
    removeLinked<Receivable>();
    removeLinked<Pay>();
    removeLinked<Receive>();
    zeroBalances<Customer>();
    zeroBalances<Supplier>();
    dbCursor<GeneralLedger> vouchers(dbCursorForUpdate);
    if (vouchers.select() > 0) vouchers.removeAllSelected();
    save.release();
}

} // namespace lumora
