// The main window's Ctrl+Alt+S: demonstration data.
#include "ledger/vouchers/TSampleForm.h"
#include "shell/ScreenFactory.h"

static const lumora::ScreenRegistration sampleScreen(lumora::screens::Sample, [](QWidget* owner) {
    TSampleForm form(owner);
    form.exec();
});
