// The main window's F11: the quick cash book.
#include "ledger/quickbook/TQuickForm.h"
#include "shell/ScreenFactory.h"

static const lumora::ScreenRegistration quickScreen(lumora::screens::Quick, [](QWidget* owner) {
    TQuickForm form(owner);
    form.FillAccountTabs();
    form.exec();
});
