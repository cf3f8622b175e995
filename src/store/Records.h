#pragma once
// Record types of the settings and ledger tables. Every field starts at zero / empty / null / 0.0 unless a
// default is given; the field descriptions (declared order, indexes, inverse pairs) are in Records.cpp.

#include <QString>

#include "store/DateTime.h"
#include "store/Reference.h"
#include "store/Schema.h"

struct Voucher;
struct VoucherSample;
struct YearEndValue;

// The system settings (one row).
struct Config {
    QString companyName;
    int2 version = 0;
    tavixTDateTime lastBackupDate;
    bool everytime = false;
    bool everyday = false;
    int1 lastBackup = 0;
    int1 totalBackup = 0;
    QString password;
    static dbTableDescriptor& dbDescriptor();
};

// Saved grid column widths by screen type id.
struct ColumnWidth {
    int1 type = 0;
    int1 col = 0;
    int2 width = 0;
    static dbTableDescriptor& dbDescriptor();
};

// An account of the chart.
struct AccCat {
    int1 type = 0; // category 1..8, the first digit of accCode
    int4 accCode = 0;
    QString chinese;                     // the name
    dbArray<dbReference<AccCat>> childs; // child accounts in display order; empty for a leaf
    QString searchKey;
    // "<code> <name>", as pickers and headers show an account.
    QString text() const { return QString::number(accCode) + QLatin1Char(' ') + chinese; }
    static dbTableDescriptor& dbDescriptor();
};

// The ledger settings (one row).
struct AccValue {
    int4 generalLedger = 1; // the next voucher number
    tavixTDateTime yearEnd;
    tavixTDateTime beginDate;
    bool signature = true;
    dbReference<AccCat> closeCat;
    dbReference<AccCat> purchaseTax;
    dbReference<AccCat> saleTax;
    int1 dec_len = 2;
    int1 orderMethod = 0;
    int4 listCount = 1000;
    int2 pageHeight = 297;
    int4 day = 0;
    bool showTime = true;
    static dbTableDescriptor& dbDescriptor();
};

// A voucher header.
struct GeneralLedger {
    int4 id = 0;
    tavixTDateTime transDate;
    QString remark;
    dbArray<dbReference<Voucher>> vouchers; // owner of Voucher.generalLedger, oid order
    int1 type = 0;                          // 0 general, 1 receivable, 2 receipt, 3 payable, 4 payment
    static dbTableDescriptor& dbDescriptor();
};

// A voucher line.
struct Voucher {
    dbReference<AccCat> accCat;
    QString description;
    real8 value = 0; // debit positive, credit negative
    dbReference<GeneralLedger> generalLedger;
    static dbTableDescriptor& dbDescriptor();
};

// A voucher sample.
struct GLSample {
    QString name;
    QString remark;
    dbArray<dbReference<VoucherSample>> voucherSamples; // owner of VoucherSample.glSample
    static dbTableDescriptor& dbDescriptor();
};

struct VoucherSample {
    dbReference<AccCat> accCat;
    QString description;
    real8 value = 0;
    dbReference<GLSample> glSample;
    static dbTableDescriptor& dbDescriptor();
};

// A common line description.
struct GLDescription {
    int4 position = 0;
    QString description;
    static dbTableDescriptor& dbDescriptor();
};

// A year-end closing.
struct YearEnd {
    tavixTDateTime transDate;
    dbArray<dbReference<YearEndValue>> yearEndValues; // owner of YearEndValue.yearEnd
    real8 profitLost = 0;
    static dbTableDescriptor& dbDescriptor();
};

struct YearEndValue {
    dbReference<AccCat> accCat;
    real8 value = 0;
    dbReference<YearEnd> yearEnd;
    static dbTableDescriptor& dbDescriptor();
};

// The backup settings (one row).
struct BackupRecord {
    tavixTDateTime lastBackupDate;
    bool everytime = false;
    bool everyday = false;
    int1 lastBackup = 0;
    int1 totalBackup = 0;
    QString path;
    QString path2;
    bool backupPath = false;
    bool backupPath2 = false;
    bool everyhour = false;
    int1 hour = 0;
    bool isEveryTime = false;
    static dbTableDescriptor& dbDescriptor();
};

// The paper of the page-based grid printer (one row).
struct PrintPreviewSetup {
    int1 pageSize = 0;
    real8 pageHeight = 0;
    real8 pageWidth = 0;
    static dbTableDescriptor& dbDescriptor();
};

// Registration (idempotent). registerStoreTables registers every table of this header and of
// PartyRecords.h; tavixDatabase::open calls it, so a new file always gets the whole schema.
void registerConfigTables();        // Config, ColumnWidth
void registerAccountTables();       // AccCat, AccValue
void registerGeneralLedgerTables(); // GeneralLedger, Voucher, GLSample, VoucherSample, GLDescription
void registerYearEndTables();       // YearEnd, YearEndValue
void registerBackupTables();        // BackupRecord
void registerPrintPreviewTables();  // PrintPreviewSetup
void registerStoreTables();
