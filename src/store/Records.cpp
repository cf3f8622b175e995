/*
 * Describes the store's settings and ledger records to the database layer and registers their
 * tables. Each record type has one descriptor, a function-local static built on the first
 * dbDescriptor() call and returned by reference afterwards, so callers share a single object. A
 * descriptor pairs a field's text name with a member pointer, and adds index flags and, for
 * two-sided links, the name of the field on the other side. The register functions hand the types
 * to dbRegisterTable in groups, and registerStoreTables runs those groups together with the ones
 * for the customer, supplier, payable and receivable side.
 */
#include "store/Records.h"

#include "store/PartyRecords.h"

dbTableDescriptor& Config::dbDescriptor()
{
    // Building inside the function means the descriptor exists whenever it is first asked for,
    // with no dependence on the order in which global objects of different source files are set
    // up. The text name and the member pointer are independent: renaming the C++ member leaves the
    // described name as it was, while editing the text changes the name under which the field is
    // known.
    static dbTableDescriptor d =
        dbTableDescriptor::make<Config>("Config", {
                                                      dbField("companyName", &Config::companyName),
                                                      dbField("version", &Config::version),
                                                      dbField("lastBackupDate", &Config::lastBackupDate),
                                                      dbField("everytime", &Config::everytime),
                                                      dbField("everyday", &Config::everyday),
                                                      dbField("lastBackup", &Config::lastBackup),
                                                      dbField("totalBackup", &Config::totalBackup),
                                                      dbField("password", &Config::password),
                                                  });
    return d;
}

dbTableDescriptor& ColumnWidth::dbDescriptor()
{
    // Only type carries an index flag. A search for one column of a screen can narrow by type
    // first, but a search by col alone has no index declared here to help it.
    static dbTableDescriptor d =
        dbTableDescriptor::make<ColumnWidth>("ColumnWidth", {
                                                                dbField("type", &ColumnWidth::type, HASHED),
                                                                dbField("col", &ColumnWidth::col),
                                                                dbField("width", &ColumnWidth::width),
                                                            });
    return d;
}

dbTableDescriptor& AccCat::dbDescriptor()
{
    // Both type and accCode are flagged HASHED, each on its own. The childs list refers back to
    // AccCat itself and is a plain dbField, so no inverse is declared: a child has no field naming
    // its parent, and code that moves an account must edit the childs lists itself.
    static dbTableDescriptor d =
        dbTableDescriptor::make<AccCat>("AccCat", {
                                                      dbField("type", &AccCat::type, HASHED),
                                                      dbField("accCode", &AccCat::accCode, HASHED),
                                                      dbField("chinese", &AccCat::chinese),
                                                      dbField("childs", &AccCat::childs),
                                                      dbField("searchKey", &AccCat::searchKey),
                                                  });
    return d;
}

dbTableDescriptor& AccValue::dbDescriptor()
{
    // Here generalLedger is an integer counter, unlike Voucher's field of the same name, which is
    // a reference. The closeCat, purchaseTax and saleTax fields are one-way references to
    // accounts, with no matching field in AccCat.
    static dbTableDescriptor d =
        dbTableDescriptor::make<AccValue>("AccValue", {
                                                          dbField("generalLedger", &AccValue::generalLedger),
                                                          dbField("yearEnd", &AccValue::yearEnd),
                                                          dbField("beginDate", &AccValue::beginDate),
                                                          dbField("signature", &AccValue::signature),
                                                          dbField("closeCat", &AccValue::closeCat),
                                                          dbField("purchaseTax", &AccValue::purchaseTax),
                                                          dbField("saleTax", &AccValue::saleTax),
                                                          dbField("dec_len", &AccValue::dec_len),
                                                          dbField("orderMethod", &AccValue::orderMethod),
                                                          dbField("listCount", &AccValue::listCount),
                                                          dbField("pageHeight", &AccValue::pageHeight),
                                                          dbField("day", &AccValue::day),
                                                          dbField("showTime", &AccValue::showTime),
                                                      });
    return d;
}

dbTableDescriptor& GeneralLedger::dbDescriptor()
{
    // The list order differs from the struct, where transDate comes second; this does no harm to
    // the pairing, since each member pointer finds its own member. The third argument of dbOwner
    // names the Voucher field that points back here. It is plain text that the compiler cannot
    // check, so renaming either end means changing both descriptors.
    static dbTableDescriptor d = dbTableDescriptor::make<GeneralLedger>(
        "GeneralLedger", {
                             dbField("id", &GeneralLedger::id, HASHED),
                             dbField("remark", &GeneralLedger::remark),
                             dbOwner("vouchers", &GeneralLedger::vouchers, "generalLedger"),
                             dbField("type", &GeneralLedger::type),
                             dbField("transDate", &GeneralLedger::transDate, INDEXED),
                         });
    return d;
}

dbTableDescriptor& Voucher::dbDescriptor()
{
    // The lambda lets the descriptor be completed before it becomes the static: make fills in the
    // four fields, the extra index is added, and only then is the result returned. It runs once,
    // so no caller can see a descriptor without the index.
    static dbTableDescriptor d = [] {
        // The link to the header is two-sided: generalLedger here answers to vouchers in
        // GeneralLedger, so a line pointing at a header belongs in that header's list. The accCat
        // link is one-way, so the lines of an account have to be found by query.
        dbTableDescriptor t = dbTableDescriptor::make<Voucher>(
            "Voucher", {
                           dbField("accCat", &Voucher::accCat),
                           dbField("description", &Voucher::description),
                           dbField("value", &Voucher::value),
                           dbRelation("generalLedger", &Voucher::generalLedger, "vouchers"),
                       });
        // Per-account sums over a period read the lines of one account with their headers.
        t.extraIndexes = {{QStringLiteral("accCat"), QStringLiteral("generalLedger"), QStringLiteral("value")}};
        return t;
    }();
    return d;
}

dbTableDescriptor& GLSample::dbDescriptor()
{
    // Mirrors the GeneralLedger and Voucher pair for samples: voucherSamples here and glSample in
    // VoucherSample name each other and must stay in step.
    static dbTableDescriptor d = dbTableDescriptor::make<GLSample>(
        "GLSample", {
                        dbField("remark", &GLSample::remark),
                        dbOwner("voucherSamples", &GLSample::voucherSamples, "glSample"),
                        dbField("name", &GLSample::name),
                    });
    return d;
}

dbTableDescriptor& VoucherSample::dbDescriptor()
{
    static dbTableDescriptor d = dbTableDescriptor::make<VoucherSample>(
        "VoucherSample", {
                             dbField("accCat", &VoucherSample::accCat),
                             dbField("description", &VoucherSample::description),
                             dbField("value", &VoucherSample::value),
                             dbRelation("glSample", &VoucherSample::glSample, "voucherSamples"),
                         });
    return d;
}

dbTableDescriptor& GLDescription::dbDescriptor()
{
    static dbTableDescriptor d =
        dbTableDescriptor::make<GLDescription>("GLDescription", {
                                                                    dbField("position", &GLDescription::position),
                                                                    dbField("description", &GLDescription::description),
                                                                });
    return d;
}

dbTableDescriptor& YearEnd::dbDescriptor()
{
    // The transDate field is flagged INDEXED, as in GeneralLedger. The values of a closing hang on
    // the yearEndValues and yearEnd pair.
    static dbTableDescriptor d =
        dbTableDescriptor::make<YearEnd>("YearEnd", {
                                                        dbField("profitLost", &YearEnd::profitLost),
                                                        dbOwner("yearEndValues", &YearEnd::yearEndValues, "yearEnd"),
                                                        dbField("transDate", &YearEnd::transDate, INDEXED),
                                                    });
    return d;
}

dbTableDescriptor& YearEndValue::dbDescriptor()
{
    static dbTableDescriptor d = dbTableDescriptor::make<YearEndValue>(
        "YearEndValue", {
                            dbField("accCat", &YearEndValue::accCat),
                            dbField("value", &YearEndValue::value),
                            dbRelation("yearEnd", &YearEndValue::yearEnd, "yearEndValues"),
                        });
    return d;
}

dbTableDescriptor& BackupRecord::dbDescriptor()
{
    // Five of these names, from lastBackupDate to totalBackup, also occur in Config, but they are
    // separate members of a separate table, so setting one record does not change the other. The
    // locations are the strings path and path2; backupPath and backupPath2 are booleans despite
    // their names.
    static dbTableDescriptor d = dbTableDescriptor::make<BackupRecord>(
        "BackupRecord", {
                            dbField("lastBackupDate", &BackupRecord::lastBackupDate),
                            dbField("everytime", &BackupRecord::everytime),
                            dbField("everyday", &BackupRecord::everyday),
                            dbField("lastBackup", &BackupRecord::lastBackup),
                            dbField("totalBackup", &BackupRecord::totalBackup),
                            dbField("path", &BackupRecord::path),
                            dbField("path2", &BackupRecord::path2),
                            dbField("backupPath", &BackupRecord::backupPath),
                            dbField("backupPath2", &BackupRecord::backupPath2),
                            dbField("everyhour", &BackupRecord::everyhour),
                            dbField("hour", &BackupRecord::hour),
                            dbField("isEveryTime", &BackupRecord::isEveryTime),
                        });
    return d;
}

dbTableDescriptor& PrintPreviewSetup::dbDescriptor()
{
    static dbTableDescriptor d = dbTableDescriptor::make<PrintPreviewSetup>(
        "PrintPreviewSetup", {
                                 dbField("pageSize", &PrintPreviewSetup::pageSize),
                                 dbField("pageHeight", &PrintPreviewSetup::pageHeight),
                                 dbField("pageWidth", &PrintPreviewSetup::pageWidth),
                             });
    return d;
}

void registerConfigTables()
{
    dbRegisterTable<Config>();
    dbRegisterTable<ColumnWidth>();
}

void registerAccountTables()
{
    dbRegisterTable<AccCat>();
    dbRegisterTable<AccValue>();
}

// Registers both ends of each two-sided link, headers with lines and samples with sample lines.
// The lines also refer to AccCat, which this function does not register itself;
// registerAccountTables does.
void registerGeneralLedgerTables()
{
    dbRegisterTable<GeneralLedger>();
    dbRegisterTable<Voucher>();
    dbRegisterTable<GLSample>();
    dbRegisterTable<VoucherSample>();
    dbRegisterTable<GLDescription>();
}

void registerYearEndTables()
{
    dbRegisterTable<YearEnd>();
    dbRegisterTable<YearEndValue>();
}

void registerBackupTables() { dbRegisterTable<BackupRecord>(); }
void registerPrintPreviewTables() { dbRegisterTable<PrintPreviewSetup>(); }

// A new record type needs a call in one of these groups as well as its descriptor, because writing
// dbDescriptor() alone does not add it to this list.
void registerStoreTables()
{
    registerConfigTables();
    registerAccountTables();
    registerGeneralLedgerTables();
    registerYearEndTables();
    registerBackupTables();
    registerPrintPreviewTables();
    registerCustomerTables();
    registerSupplierTables();
    registerPayableTable();
    registerReceivableTable();
    registerPayTable();
    registerReceiveTable();
}
