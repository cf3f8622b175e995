// The main window's Ctrl+K and Ctrl+S: the customer and supplier lists.
#include "parties/TPartyListForm.h"
#include "shell/ScreenFactory.h"

static const lumora::ScreenRegistration customerListScreen(lumora::screens::CustomerList, [](QWidget* owner) {
    TCustomerListForm list(owner);
    list.exec();
});

static const lumora::ScreenRegistration supplierListScreen(lumora::screens::SupplierList, [](QWidget* owner) {
    TSupplierListForm list(owner);
    list.exec();
});
