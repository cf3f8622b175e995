// The closing screen's F9: the closing history, shown only when a closing exists.
#include "ledger/closing/TYearEndForm.h"
#include "platform/StringGrid.h"
#include "reports/TYearEndReportForm.h"

static const bool yearEndHistory = [] {
    TYearEndForm::setHistoryViewer([](QWidget* owner) {
        TYearEndReportForm form(owner);
        if (form.grid->rowCount() < 2) return false;
        form.exec();
        return true;
    });
    return true;
}();
