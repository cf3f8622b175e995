// The Help menu's "遙控支援": the remote-support program of the data folder, downloaded when missing.
#include "shell/ScreenFactory.h"
#include "backup/TTeamviewerForm.h"

static const lumora::ScreenRegistration supportScreen(lumora::screens::Teamviewer,
                                                      [](QWidget* owner) { TTeamviewerForm::open(owner); });
