// The backup screen (F10) and its two automatic runs: after start-up and the voucher form, and on the
// close road. Each use creates the screen, runs it and frees it.
#include "shell/ScreenFactory.h"
#include "backup/TBackupForm.h"

static const lumora::ScreenRegistration backupScreen(lumora::screens::Backup, [](QWidget* owner) {
    TBackupForm form(owner);
    form.exec();
});

static const lumora::ScreenRegistration dailyBackup(lumora::screens::CheckDailyBackup, [](QWidget* owner) {
    TBackupForm form(owner);
    form.CheckDailyBackup();
});

static const lumora::ScreenRegistration exitBackup(lumora::screens::BackupOnExit, [](QWidget* owner) {
    TBackupForm form(owner);
    form.BackupOnExit();
});
