// The program entry: the working directory is the company, one running copy per
// company name, and the main window does the rest.

#include <QDir>
#include <QProcess>

#include "platform/InstanceGuard.h"
#include "shell/LumoraApplication.h"
#include "app/TMainForm.h"
#include "store/Store.h"

int main(int argc, char** argv)
{
    LumoraApplication app(argc, argv);
    const QString workingDir = QDir::currentPath();
    const QString name = lumora::companyNameFromDir(workingDir);

    bool again = false;
    {
        lumora::InstanceGuard guard(name);
        if (!guard.tryAcquire()) {
            // Another copy runs for this company: bring it to the front and end.
            guard.notifyRunningCopy();
            return 0;
        }
        QApplication::setApplicationName(name);
        QApplication::setApplicationDisplayName(name);
        app.setQuitOnLastWindowClosed(false);
        // A failure no screen caught leaves nothing half-written behind.
        app.setRecoveryHandler([] {
            if (db.isOpen() && db.userCount() == 1) db.rollback();
        });

        TMainFormOptions options;
        options.workingDir = workingDir;
        TMainForm mainForm(nullptr, options);
        QObject::connect(&guard, &lumora::InstanceGuard::showRequested, &mainForm, &TMainForm::showFromOtherStart);
        QObject::connect(&mainForm, &TMainForm::programEnds, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        mainForm.show();
        app.exec();
        again = mainForm.restartAsked();
    }
    // Started again once this copy let its books, their mark and its one-copy lock go.
    if (again) QProcess::startDetached(QCoreApplication::applicationFilePath(), app.arguments().mid(1), workingDir);
    return 0;
}
