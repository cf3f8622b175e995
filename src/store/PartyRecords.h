#pragma once
// Record types of the party tables: categories, customers, suppliers and the four party documents.

#include <QString>

#include "store/DateTime.h"
#include "store/Records.h"
#include "store/Reference.h"
#include "store/Schema.h"

struct CustomerCategory {
    QString name;
    QString initString; // id prefix (upper case)
    int4 count = 0;     // the number of the next proposed id
    static dbTableDescriptor& dbDescriptor();
};

struct SupplierCategory {
    QString name;
    QString initString;
    int4 count = 0;
    static dbTableDescriptor& dbDescriptor();
};

// What a customer and a supplier both hold and the party editor writes.
struct PartyFields {
    QString id; // hashed; unique by check on saving
    QString name;
    QString address1;
    QString address2;
    QString address3;
    QString person;
    QString telephone;
    QString fax;
    QString email;
    QString website;
    QString remark;
    bool removed = false;
};

struct Customer : PartyFields {
    real8 amount = 0; // the running receivable balance
    dbReference<CustomerCategory> category;
    dbReference<AccCat> account;
    real8 creditAmount = 0; // 0 = no limit
    static dbTableDescriptor& dbDescriptor();
};

struct Supplier : PartyFields {
    real8 amount = 0; // the running payable balance
    dbReference<SupplierCategory> category;
    dbReference<AccCat> account;
    QString chequeBack;
    static dbTableDescriptor& dbDescriptor();
};

struct Payable {
    dbReference<Supplier> supplier;
    tavixTDateTime dueDate;
    real8 amount = 0;
    dbReference<GeneralLedger> gl;
    static dbTableDescriptor& dbDescriptor();
};

struct Receivable {
    dbReference<Customer> customer;
    tavixTDateTime dueDate;
    real8 amount = 0;
    dbReference<GeneralLedger> gl;
    static dbTableDescriptor& dbDescriptor();
};

struct Pay {
    dbReference<Supplier> supplier;
    dbReference<GeneralLedger> gl;
    real8 amount = 0;
    bool payable = false;
    tavixTDateTime transDate;
    static dbTableDescriptor& dbDescriptor();
};

struct Receive {
    dbReference<Customer> customer;
    dbReference<GeneralLedger> gl;
    real8 amount = 0;
    bool receivable = false;
    tavixTDateTime transDate;
    static dbTableDescriptor& dbDescriptor();
};

void registerCustomerTables(); // CustomerCategory, Customer
void registerSupplierTables(); // SupplierCategory, Supplier
void registerPayableTable();
void registerReceivableTable();
void registerPayTable();
void registerReceiveTable();
