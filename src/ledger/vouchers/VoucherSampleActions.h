#pragma once
// The voucher form's samples (F5 store, F6 use, F8 the last sample again with a new amount) and its
// common descriptions (F2), served to the form's extension points by VoucherSampleScreen.cpp.

class TGeneralLedgerForm;

void saveSampleActionExecute(TGeneralLedgerForm& form);
void useSampleActionExecute(TGeneralLedgerForm& form);
void usePreviousSampleExecute(TGeneralLedgerForm& form);
void descriptionActionExecute(TGeneralLedgerForm& form);
