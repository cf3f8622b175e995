#pragma once
// A main window on a test's company folder, started by the test rather than by its showing.

#include <QTest>

#include "app/TMainForm.h"

inline TMainFormOptions companyWindowOptions(const QString& companyDir)
{
    TMainFormOptions options;
    options.workingDir = companyDir;
    options.startWhenShown = false;
    return options;
}

// Refreshes the window's actions, shows it and waits until it is active; false if it never is.
inline bool showActive(TMainForm& main)
{
    main.refreshActions();
    main.show();
    main.activateWindow();
    return QTest::qWaitForWindowActive(&main);
}
