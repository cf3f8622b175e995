/*
 * Fetches a program over FTP into the data folder and starts it with the desktop; open() skips the
 * dialog when a stored copy already opens. tavixButtonClick fills the options and covers the
 * dialog with connectPanel, then the signals of IdFTP1 move the bar and end in transferEnded,
 * which reports a failure or runs the file. m_downloading blocks a second start, and m_cancelled
 * keeps an abandoned transfer silent.
 */
#include "backup/TTeamviewerForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/Dialogs.h"
#include "shell/Services.h"

SupportServer SupportServer::current()
{
    const QString over = qEnvironmentVariable("LUMORA_SUPPORT_FTP");
    if (over.startsWith(QLatin1String("ftp://"))) return {over, {}, {}};
    return {QStringLiteral("ftp://support.lumora.example/public_html/tv.exe"), QStringLiteral("support"),
            QStringLiteral("change-me-13c")};
}

TTeamviewerForm::TTeamviewerForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TeamviewerForm"));
    setWindowTitle(QStringLiteral(" 下載遙控支援軟件"));
    resize(640, 520);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::Box);
    Image1->setGeometry(20, 150, 600, 260);
    saleNote = new QPlainTextEdit(this);
    saleNote->setObjectName(QStringLiteral("saleNote"));
    saleNote->setReadOnly(true);
    saleNote->setPlainText(QStringLiteral("　１. 按 [下載] 按鈕下載搖控支援軟件“Teamviewer”　　　　　\n"
                                          "　２. 待下載完成後執行會看到如下所示之視窗　　　　　　　　　\n"
                                          "　３. 將“Your ID”及“Password”號碼告訴我們技術支援同事"));
    saleNote->setGeometry(20, 20, 600, 120);
    Label2 = new QLabel(
        QStringLiteral("<a href=\"https://www.tavix.com.hk/download\">如無法下載，請按此到 Tavix下載</a>"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 420, 400, 28);
    connect(Label2, &QLabel::linkActivated, this,
            [](const QString& link) { DesktopService::current().openUrl(QUrl(link)); });
    tavixButton = new QPushButton(QStringLiteral("下載"), this);
    tavixButton->setObjectName(QStringLiteral("tavixButton"));
    tavixButton->setGeometry(340, 460, 130, 40);
    uCancel = new QPushButton(QStringLiteral("關閉"), this);
    uCancel->setObjectName(QStringLiteral("uCancel"));
    uCancel->setGeometry(490, 460, 130, 40);
    connect(tavixButton, &QPushButton::clicked, this, &TTeamviewerForm::tavixButtonClick);
    connect(uCancel, &QPushButton::clicked, this, &TTeamviewerForm::uCancelClick);

    // Created last and as large as the dialog, so while it shows it covers the other buttons and
    // leaves its own cancel button in reach.
    connectPanel = new QWidget(this);
    connectPanel->setObjectName(QStringLiteral("connectPanel"));
    connectPanel->setAutoFillBackground(true);
    connectPanel->setGeometry(0, 0, 640, 520);
    auto* panel = new QVBoxLayout(connectPanel);
    panel->addStretch();
    panel->addWidget(new QLabel(QStringLiteral("下載中請稍候..."), connectPanel), 0, Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(connectPanel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    panel->addWidget(ProgressBar1);
    cancelButton = new QPushButton(QStringLiteral(" 取消"), connectPanel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    panel->addWidget(cancelButton, 0, Qt::AlignCenter);
    panel->addStretch();
    connectPanel->hide();
    connect(cancelButton, &QPushButton::clicked, this, &TTeamviewerForm::cancelButtonClick);

    // A size of zero or less gives the range 0 to 0, which Qt draws as a busy bar. The minimum of
    // 1 keeps a 500-byte file, 0 after the division, from looking busy too.
    connect(&IdFTP1, &FtpDownload::sizeKnown, this, [this](qint64 size) {
        // The bar counts kibibytes: a file past 2 GiB still fits its range.
        ProgressBar1->setRange(0, size > 0 ? int(qMax<qint64>(1, size / 1024)) : 0);
        ProgressBar1->setProperty("bytes", size);
    });
    // QProgressBar ignores a value outside its range, hence the cap; with an unknown size the
    // maximum is 0 and the bar stays busy.
    connect(&IdFTP1, &FtpDownload::progress, this, [this](qint64 done) {
        ProgressBar1->setValue(int(qMin<qint64>(done / 1024, ProgressBar1->maximum())));
        ProgressBar1->setProperty("done", done);
    });
    connect(&IdFTP1, &FtpDownload::finished, this, &TTeamviewerForm::transferEnded);
}

QString TTeamviewerForm::destination() { return dataFolderPath(QStringLiteral("tv.exe")); }

QString TTeamviewerForm::successText()
{
    return QStringLiteral(
        "　　Teamviewer已成功下載和儲存至系統，現正執行中。。。　　　　請告訴我們技術支援同事“Your ID”和“Password”");
}

void TTeamviewerForm::open(QWidget* owner)
{
    const QString tv = destination();
    if (QFile::exists(tv) && DesktopService::current().openFile(tv)) return;
    TTeamviewerForm form(owner);
    form.exec();
}

void TTeamviewerForm::tavixButtonClick()
{
    if (m_downloading) return;
    tavixButton->hide();
    const SupportServer server = SupportServer::current();
    FtpDownload::Options o;
    o.url = server.url;
    o.user = server.user;
    o.password = server.password;
    o.destination = destination();
    bool ok = false;
    // A value of 30 sets both timeouts to 30 seconds; a missing, non-numeric or non-positive one
    // leaves the defaults of FtpDownload.
    const int stall = qEnvironmentVariableIntValue("LUMORA_SUPPORT_FTP_STALL", &ok);
    if (ok && stall > 0) o.stallTimeoutSec = o.connectTimeoutSec = stall;
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    // Both flags are set before start, so a transfer that ends at once is judged by this run's
    // state.
    m_downloading = true;
    m_cancelled = false;
    connectPanel->show();
    connectPanel->raise();
    IdFTP1.start(o);
}

void TTeamviewerForm::cancelButtonClick()
{
    connectPanel->hide();
    if (!m_downloading) return;
    // Set before cancel, so transferEnded finds it whenever the signal comes. m_downloading stays
    // true until then and blocks a new start.
    m_cancelled = true;
    IdFTP1.cancel();
}

void TTeamviewerForm::transferEnded(bool ok, const QString& error)
{
    m_downloading = false;
    connectPanel->hide();
    // Tested before ok, so a file completed just as the user cancelled isn't opened either.
    if (m_cancelled) return;
    if (!ok) {
        showInfo(QStringLiteral("無法連線") + QStringLiteral("\n") + error, this);
        return;
    }
    if (!DesktopService::current().openFile(destination())) {
        showInfo(QStringLiteral("已下載 %1, 但無法執行它.").arg(destination()), this);
        return;
    }
    Image1->hide();
    saleNote->setPlainText(successText());
}

// Runs events because transferEnded, which clears m_downloading, may be queued from the worker
// thread. False means the time ran out; the transfer isn't cancelled.
bool TTeamviewerForm::waitForTransfer(int ms)
{
    QElapsedTimer t;
    t.start();
    while (m_downloading && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !m_downloading;
}

void TTeamviewerForm::closeEvent(QCloseEvent* e)
{
    // IdFTP1 is a member of the dialog, so its transfer is stopped and waited for before the close
    // goes on. With m_cancelled set first, a late finished signal shows no message.
    if (m_downloading) {
        m_cancelled = true;
        IdFTP1.cancel();
        IdFTP1.wait();
        m_downloading = false;
    }
    QDialog::closeEvent(e);
}
