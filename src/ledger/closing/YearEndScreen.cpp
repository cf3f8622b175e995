// The main window's F8: the year-end closing.
#include "ledger/closing/TYearEndForm.h"
#include "shell/ScreenFactory.h"

static const lumora::ScreenRegistration yearEndScreen(lumora::screens::YearEnd, [](QWidget* owner) {
    TYearEndForm form(owner);
    form.exec();
});
