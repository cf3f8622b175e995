#pragma once
// Records put straight into the company's tables, for tests that need them in place: accounts found
// by code, vouchers with their lines, parties, samples and closings on accounts, the ledger settings,
// and stored vouchers read back as plain rows.

#include <QList>
#include <QString>
#include <tuple>
#include <utility>
#include <vector>

#include "store/Store.h"

// The stored account with that code; a code that is not in the chart stops the test.
dbReference<AccCat> accountByCode(int code);
// The codes of the account's children in display order, "1210,1220".
QString accountChildren(int code);

// A stored voucher: lines of (code, value, description).
dbReference<GeneralLedger> storeVoucher(int id, const tavixTDateTime& when, const QString& remark,
                                        const QList<std::tuple<int, double, QString>>& lines, int type = 0);
// A stored voucher without remark or descriptions: lines of (code, value).
dbReference<GeneralLedger> storeVoucher(int id, const tavixTDateTime& when, std::vector<std::pair<int, double>> lines);
// A closing at that stamp with its carried values (code, value).
dbReference<YearEnd> storeClosing(const tavixTDateTime& when, std::vector<std::pair<int, double>> values = {});
void storeCustomerOn(int code);                    // customer C001 小店 on that account
void storeSupplierOn(int code);                    // supplier S001 Acme on that account
void storeSampleOn(int code, const QString& name); // a sample with one line of 10 on that account

// The ledger settings row (one is added when there is none).
AccValue ledgerSettings();
void setClosingAccount(int code); // 0: none
void setDayLimit(int days);
void setNextVoucherNumber(int next); // AccValue.generalLedger
void setSearchKey(int code, const QString& key);

int voucherCount();
// The stored voucher with that number: (code, description, value) per line in stored order.
struct StoredVoucher {
    bool found = false;
    GeneralLedger header;
    QList<std::tuple<int, QString, double>> lines;
};
StoredVoucher storedVoucher(int number);
