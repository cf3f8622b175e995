#pragma once
// OnlineImport: the single settings row of the online sales import: where the sales server is
// (`domain`, looked up to fill `ip`, and `port`), the login sent with the fetch (`id`, `password`,
// kept in clear because the server must receive it) and the two accounts of every imported voucher.

#include <QList>
#include <QString>
#include <optional>

#include "store/Store.h"

struct OnlineImport {
    QString domain;
    QString ip;
    int4 port = 0;
    QString id;
    QString password;
    dbReference<AccCat> accCatAsset;
    dbReference<AccCat> accCatIncome;
    static dbTableDescriptor& dbDescriptor();
};

// Makes the table part of every database (idempotent; creates it at once in an open database).
void registerOnlineImportTable();

namespace lumora {

// The stored row, when there is one.
std::optional<OnlineImport> readOnlineImport();
// Replaces the stored row by this one; the caller commits.
void storeOnlineImport(const OnlineImport& settings);

// An account the settings offer: the account and its item text (code, one blank, name).
struct OnlineImportAccount {
    dbReference<AccCat> account;
    QString text;
};
// The leaf accounts of a type in the order the chart holds them: 1 the assets, 4 the income.
QList<OnlineImportAccount> onlineImportAccounts(int type);

} // namespace lumora
