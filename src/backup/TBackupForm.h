#pragma once
// The backup screen (F10): its settings in the BackupRecord row, the manual backup, the restore that
// ends the program, and the worker of the two automatic backups (CheckDailyBackup after start-up and
// after the voucher form, BackupOnExit on the close road), which show the screen without modality,
// covered by autoBackupPanel, while they write. Every archive holds the company database, written from
// a snapshot of the committed books, and the voucher pictures and report templates beside it. While a backup or a restore runs, the progress bar
// moves, the cancel button stops it, and every other button, Esc and closing are refused.

#include "backup/BackupFile.h"
#include "shell/TSForm.h"
#include "store/Store.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;

// The keys of the backup screen's own messages (the settings' refusals: backupSettingsKeys).
namespace backupKeys {
inline constexpr QLatin1String Replace("EXIT");           // the archive exists: replace it?
inline constexpr QLatin1String Done("OK");                // the backup is written
inline constexpr QLatin1String Failed("FAIL");            // the backup failed
inline constexpr QLatin1String NoFile("NOT_EXIST");       // the archive to restore is missing
inline constexpr QLatin1String RepairQuestion("REPLACE"); // the question before a restore
inline constexpr QLatin1String Repaired("OK_REPAIR");
inline constexpr QLatin1String NoPictures("NO_PICTURES");     // the archive holds the books alone
inline constexpr QLatin1String PicturesLater("PICTURES_LATER"); // pictures or templates placed at the next start
inline constexpr QLatin1String OtherBooks("OTHER_BOOKS"); // the archive's books carry another name: replace ours?
inline constexpr QLatin1String TemplatesLeftOut("TEMPLATES_LEFT_OUT"); // templates the reader refuses, not archived
inline constexpr QLatin1String RepairFailed("FAIL_REPAIR");       // the books stay open and unchanged
inline constexpr QLatin1String RepairFailedClosed("FAIL_REOPEN"); // the books are unchanged but closed
inline constexpr QLatin1String Disk("DISK");                      // the prompt for the next volume
inline constexpr QLatin1String Cancel("CANCEL");
inline constexpr QLatin1String Sure("SURE");
} // namespace backupKeys

class TBackupForm : public TSForm {
    Q_OBJECT
public:
    explicit TBackupForm(QWidget* owner = nullptr);
    ~TBackupForm() override;

    void CheckDailyBackup();
    void BackupOnExit();
    void backupClick();
    void restoreClick();
    // The settings checks; true when they pass and the row was stored.
    bool FormClose();
    void BackupFile1NeedDisk(quint16 disk, bool& cont);
    void BackupFile1Progress(const QString& filename, TPercentage percent, bool& cont);
    void pathButtonClick();
    void path2ButtonClick();
    void helpActionExecute();
    void NoActionExecute();
    void cancelClick();
    bool running() const { return m_running; }

    TBackupFile BackupFile1;

    QCheckBox *everytime, *everyday, *everyhour, *backupPath, *backupPath2;
    QLineEdit *hour, *path, *path2;
    QSpinBox *everyhourBackup, *totalBackup;
    QTimeEdit* backupTime;
    QToolButton *pathButton, *path2Button;
    QPushButton *backup, *restore, *helpButton, *NoButton, *cancelButton;
    QGroupBox* noteGroup;
    QLabel* autoBackupPanel;
    QProgressBar* ProgressBar1;
    QListWidget* FileListBox1;
    QAction *helpAction, *NoAction;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void loadRecord();
    // One automatic run of either kind: true when a copy was written somewhere.
    bool runAutomatic(const BackupRecord& r, int slot, bool onExit);
    bool RunAutoBackup(const QString& archive, QString* reason);
    // The message of an automatic run that failed at the archive.
    QString automaticFailure(const QString& archive, const QString& reason);
    // Marks an operation running (buttons, Esc and closing refused) for the length of a scope.
    void setRunning(bool on);
    qint32 volumeLimit(const QString& archive) const;
    QString text(QLatin1String key);

    QString m_archive; // the archive being written, for the next-volume prompt
    bool m_running = false;
    bool m_closing = false;
};

// The folder chooser of the backup locations: the mounted file systems and a folder tree.
class QComboBox;
class QTreeView;
class QFileSystemModel;
class TFolderSelectForm : public TSForm {
    Q_OBJECT
public:
    explicit TFolderSelectForm(QWidget* owner = nullptr, const QString& start = QString());
    QString chosenFolder() const;
    void setFolder(const QString& path);

    QComboBox* DriveComboBox1;
    QTreeView* DirectoryListBox1;
    QLabel* folder;
    QPushButton *saveButton, *exitButton, *helpButton;
    QAction *saveAction, *exitAction, *helpAction;

private:
    QFileSystemModel* m_model;
};
