// The main window opens the chart-of-accounts screen (F2) through the screen registry.
#include "ledger/accounts/TAccCatForm.h"
#include "shell/ScreenFactory.h"

namespace {
const lumora::ScreenRegistration accCatScreen(lumora::screens::AccCat, [](QWidget* owner) {
    TAccCatForm form(owner);
    form.LoadChart();
    form.exec();
    db.commit();
});
} // namespace
