#pragma once
// ScannerSetup: the single settings row of the voucher picture. `scanner` is the product name of the
// chosen scanner source (empty when none is chosen); `used` says whether the voucher form shows its
// picture panel. The picture dialog creates the row; the voucher form only switches `used`.

#include <QString>
#include <optional>

#include "store/Store.h"

struct ScannerSetup {
    QString scanner;
    bool used = true;
    static dbTableDescriptor& dbDescriptor();
};

// Makes the table part of every database (idempotent; creates it at once in an open database).
void registerScannerSetupTable();

namespace lumora {
// Whether the voucher form shows its picture panel: the first row's `used`; false without a row.
bool picturePanelShown();
// Stores the panel's visibility in the row when one exists (not committed); false without a row.
bool rememberPicturePanel(bool shown);
// The row's scanner; none without a row.
std::optional<QString> storedScanner();
// Keeps the chosen scanner in the row (not committed), creating the row (panel shown) when there is none.
void storeScanner(const QString& name);
} // namespace lumora
