#pragma once
// The voucher list's online sales import: the settings dialog, then the run (SalesImportRun) with the
// list's work table, progress bar and messages, and the list searched again at the end.

class TGeneralLedgerListForm;

void runOnlineImport(TGeneralLedgerListForm& list);
