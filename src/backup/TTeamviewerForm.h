#pragma once
// The remote-support download (Help menu "遙控支援"): fetches the remote-support program over FTP into
// the data folder as tv.exe and starts it with the desktop. The transfer runs on a worker thread
// (FtpDownload); the progress bar follows it and the cancel button stops it at any moment; closing
// the dialog cancels first. A failure says "無法連線" and leaves no file.

#include <QDialog>

#include "platform/FtpDownload.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// The support server's account and file, in one place; LUMORA_SUPPORT_FTP (an ftp:// address with
// its credentials) replaces them.
struct SupportServer {
    QString url;
    QString user;
    QString password;
    static SupportServer current();
};

class TTeamviewerForm : public QDialog {
    Q_OBJECT
public:
    explicit TTeamviewerForm(QWidget* owner = nullptr);

    void tavixButtonClick();
    void cancelButtonClick();
    void uCancelClick() { close(); }
    bool downloading() const { return m_downloading; }
    bool cancelled() const { return m_cancelled; }
    // Waits until the current transfer has ended (tests).
    bool waitForTransfer(int ms);

    // The menu item: tv.exe of the data folder opened with the desktop, else this dialog.
    static void open(QWidget* owner);

    QLabel* Image1;
    QPlainTextEdit* saleNote;
    QLabel* Label2;
    QPushButton *tavixButton, *uCancel, *cancelButton;
    QWidget* connectPanel;
    QProgressBar* ProgressBar1;
    FtpDownload IdFTP1;

    static QString successText();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void transferEnded(bool ok, const QString& error);
    static QString destination();
    bool m_downloading = false;
    bool m_cancelled = false;
};
