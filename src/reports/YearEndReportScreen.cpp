// The closing screen's F9: the closing history, shown when it holds a closing.
#include "platform/StringGrid.h"
#include "reports/TYearEndReportForm.h"
#include "shell/ScreenFactory.h"

static const lumora::ExtensionRegistration yearEndHistory(lumora::extensions::YearEndHistory,
                                                          [](QWidget* closingScreen) {
                                                              TYearEndReportForm form(closingScreen);
                                                              if (form.grid->rowCount() >= 2) form.exec();
                                                          });
