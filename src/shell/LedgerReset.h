#pragma once
// The main window's hidden reset: every voucher goes, with every payable,
// receivable, payment and receipt that points at one, and the customers' and
// suppliers' running balances return to zero. All or nothing: the caller
// commits, or rolls back when this raises.

namespace lumora {

class LedgerReset {
public:
    static void run();
};

} // namespace lumora
