/*
 * Shows the backup settings, writes archives by hand or automatically, and restores the books from
 * an archive. loadRecord() fills the widgets from the settings record, and FormClose() checks them
 * and writes them back when the window closes. Manual backup, automatic backup and restore share
 * one BackupFile1, whose progress handler processes events while it works; m_running therefore
 * bars a second run, and closing, until the current one ends. CheckDailyBackup() and
 * BackupOnExit() both go through runAutomatic() and mark the record after a copy was written. The
 * folder chooser at the end supplies the two path fields.
 */
#include "backup/TBackupForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStorageInfo>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "backup/BackupPlan.h"
#include "backup/DatabaseRestore.h"
#include "shell/Dialogs.h"
#include "shell/Services.h"

namespace {

// With the books closed, the name is taken from the file name without its last suffix:
// `/data/my.shop.tav` gives `my.shop`.
QString databaseName() { return db.isOpen() ? db.getName() : QFileInfo(db.getFileName()).completeBaseName(); }

// Built from the data folder even when the open file lies elsewhere, which is why booksPath()
// prefers the open file's own path.
QString databasePath() { return dataFolder() + QLatin1Char('/') + databaseName() + QStringLiteral(".tav"); }

// The company's books: the open file, else the one of the company's name.
QString booksPath() { return db.isOpen() ? QFileInfo(db.getFileName()).absoluteFilePath() : databasePath(); }

} // namespace

TBackupForm::TBackupForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("BackupForm"));
    setWindowTitle(QStringLiteral(" 系統備份"));
    setPreferredSize(QSize(961, 670));

    // The texts go in before the widgets are made, because the caption of cancelButton further
    // down is read back through text(backupKeys::Cancel).
    MessageText(backupKeys::Replace, QStringLiteral("已存在, 取代它嗎?"));
    MessageText(backupKeys::Done, QStringLiteral("備份完成."));
    MessageText(backupKeys::Failed, QStringLiteral("備份失敗."));
    MessageText(backupKeys::NoFile, QStringLiteral("檔案不存在."));
    MessageText(backupKeys::RepairQuestion, QStringLiteral("修復會取代現有的資料庫, 確定嗎?"));
    MessageText(backupKeys::Repaired, QStringLiteral("修復完成. 請重新執行程式."));
    MessageText(backupKeys::NoPictures, QStringLiteral("備份檔沒有憑證圖片, 現有的圖片保持不變."));
    // Ends in a colon and a space because restoreClick() appends the cause directly behind it.
    MessageText(backupKeys::PicturesLater, QStringLiteral("憑證圖片及報表格式下次開啟帳簿時才放回: "));
    // %1 is the name in the archive and %2 the company's file; restoreClick() passes them in that
    // order. %2 stands twice and both places are filled.
    MessageText(backupKeys::OtherBooks,
                QStringLiteral("備份檔中的帳簿是 %1, 不是本公司的帳簿 %2.\n要用備份檔中的帳簿取代 %2 嗎?"));
    MessageText(backupKeys::TemplatesLeftOut, QStringLiteral("以下報表格式無法讀取, 沒有放入備份:"));
    MessageText(backupKeys::RepairFailed, QStringLiteral("修復失敗. 帳簿保持不變, 可以繼續使用."));
    MessageText(backupKeys::RepairFailedClosed,
                QStringLiteral("修復失敗. 帳簿保持不變, 但無法重新開啟, 請重新執行程式."));
    MessageText(backupKeys::Disk, QStringLiteral("請輸入磁碟片#"));
    MessageText(backupKeys::Cancel, QStringLiteral("取消"));
    MessageText(backupKeys::Sure, QStringLiteral("確定"));
    MessageText(backupSettingsKeys::NoFolder, QStringLiteral("資料夾不存在."));
    MessageText(backupSettingsKeys::SameFolder, QStringLiteral("兩個備份位置不能相同."));
    MessageText(backupSettingsKeys::Keep128, QStringLiteral("保留數目必須小過128."));
    MessageText(backupSettingsKeys::Hour128, QStringLiteral("每小時必須小過128."));
    MessageText(backupSettingsKeys::EveryHour, QStringLiteral("如選擇每小時, 必須選擇每次離開"));
    MessageText(backupSettingsKeys::HourRange, QStringLiteral("每小時必須輸入1-127."));

    auto check = [this](QCheckBox*& box, const char* name, const char* caption, int x, int y) {
        box = new QCheckBox(QString::fromUtf8(caption), this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(x, y, 160, 28);
    };
    auto label = [this](const char* caption, int x, int y, int w) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setGeometry(x, y, w, 28);
        return l;
    };
    check(everyday, "everyday", "每日", 40, 30);
    // 23:58 is a placeholder: loadRecord(), at the end of the constructor, sets the stored time.
    backupTime = new QTimeEdit(QTime(23, 58), this);
    backupTime->setObjectName(QStringLiteral("backupTime"));
    backupTime->setDisplayFormat(QStringLiteral("HH:mm"));
    backupTime->setGeometry(200, 30, 100, 28);
    check(everytime, "everytime", "每次離開", 40, 70);
    check(everyhour, "everyhour", "每隔", 40, 110);
    // Read-only, so the user changes it through the spinner beside it. FormClose() saves this text
    // and not the spinner's value, so the two must stay linked by the connection below.
    hour = new QLineEdit(QStringLiteral("1"), this);
    hour->setObjectName(QStringLiteral("hour"));
    hour->setReadOnly(true);
    hour->setAlignment(Qt::AlignCenter);
    hour->setGeometry(200, 110, 50, 28);
    everyhourBackup = new QSpinBox(this);
    everyhourBackup->setObjectName(QStringLiteral("everyhourBackup"));
    everyhourBackup->setRange(1, 24);
    everyhourBackup->setGeometry(255, 110, 60, 28);
    connect(everyhourBackup, &QSpinBox::valueChanged, this, [this](int v) { hour->setText(QString::number(v)); });
    label("     小時備份一次", 320, 110, 200);
    label("每份保留  ", 40, 150, 100);
    totalBackup = new QSpinBox(this);
    totalBackup->setObjectName(QStringLiteral("totalBackup"));
    // 127 is the largest count the one-byte field of the record takes (see the int1 cast in
    // FormClose()). loadRecord() may lower the minimum of 7.
    totalBackup->setRange(7, 127);
    totalBackup->setValue(7);
    totalBackup->setGeometry(200, 150, 80, 28);
    label("      個備份副本", 285, 150, 200);

    auto location = [&](QCheckBox*& box, QLineEdit*& edit, QToolButton*& button, const char* name, int y) {
        const QString n = QLatin1String(name);
        // name[4] tells the two rows apart: for "path" it is the terminating zero, so the first
        // names are taken; for "path2" it is '2', so the second. Another name passed here needs at
        // least four characters, or the index runs past its end.
        check(box, name[4] ? "backupPath2" : "backupPath", name[4] ? "備份位置二" : "備份位置一", 40, y);
        edit = new QLineEdit(this);
        edit->setObjectName(n);
        edit->setGeometry(200, y, 595, 28);
        button = new QToolButton(this);
        button->setObjectName(n + QStringLiteral("Button"));
        button->setText(QStringLiteral("..."));
        button->setGeometry(800, y, 52, 28);
    };
    location(backupPath, path, pathButton, "path", 200);
    location(backupPath2, path2, path2Button, "path2", 240);
    connect(pathButton, &QToolButton::clicked, this, [this] { guard([this] { pathButtonClick(); }); });
    connect(path2Button, &QToolButton::clicked, this, [this] { guard([this] { path2ButtonClick(); }); });

    noteGroup = new QGroupBox(QStringLiteral("注意"), this);
    noteGroup->setObjectName(QStringLiteral("noteGroup"));
    noteGroup->setGeometry(40, 290, 860, 100);
    auto* notes = new QVBoxLayout(noteGroup);
    notes->addWidget(
        new QLabel(QStringLiteral(" 選取「備份位置一和二」，備份副本將分別儲存各自指定位置。"), noteGroup));
    notes->addWidget(new QLabel(QStringLiteral("如一和二皆不選，自動備份就會儲存於與資料庫同一檔案夾內。"), noteGroup));

    backup = new QPushButton(QStringLiteral(" 手動備份"), this);
    backup->setObjectName(QStringLiteral("backup"));
    backup->setGeometry(40, 420, 260, 44);
    restore = new QPushButton(QStringLiteral("  執行修復 (覆蓋現有資料庫)"), this);
    restore->setObjectName(QStringLiteral("restore"));
    restore->setGeometry(320, 420, 320, 44);
    connect(backup, &QPushButton::clicked, this, [this] { guard([this] { backupClick(); }); });
    connect(restore, &QPushButton::clicked, this, [this] { guard([this] { restoreClick(); }); });

    helpAction = addKeyAction(QStringLiteral("helpAction"), QStringLiteral("說明 F1"), QKeySequence(Qt::Key_F1),
                              [this] { helpActionExecute(); });
    NoAction = addKeyAction(QStringLiteral("NoAction"), QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape),
                            [this] { NoActionExecute(); });
    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    helpButton->setGeometry(560, 560, 160, 44);
    bindButton(helpButton, helpAction);
    NoButton = new QPushButton(this);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    NoButton->setGeometry(740, 560, 160, 44);
    bindButton(NoButton, NoAction);
    cancelButton = new QPushButton(text(backupKeys::Cancel), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(740, 500, 160, 44);
    cancelButton->hide();
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelClick(); });
    // QDialog makes its push buttons auto-default, so Enter in a field would press one of them and
    // could start a backup or a restore.
    for (QPushButton* b : {backup, restore, helpButton, NoButton, cancelButton}) b->setAutoDefault(false);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setGeometry(0, 630, 961, 28);
    ProgressBar1->hide();

    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->hide();

    // Covers the settings during an automatic run. It ends at y 625, above the progress bar at
    // 630, which stays visible; the cancel button lies within its area and has to be raised over
    // it.
    autoBackupPanel = new QLabel(QStringLiteral("          資料庫備份中，請稍後.... "), this);
    autoBackupPanel->setObjectName(QStringLiteral("autoBackupPanel"));
    autoBackupPanel->setAlignment(Qt::AlignCenter);
    autoBackupPanel->setAutoFillBackground(true);
    autoBackupPanel->setGeometry(0, 0, 961, 625);
    autoBackupPanel->hide();

    BackupFile1.BackupTitle = QStringLiteral("Backup Tavix");
    BackupFile1.setBackupMode(bmAll);
    BackupFile1.CompressionLevel = clFastest;
    BackupFile1.RestoreMode = rmAll;
    BackupFile1.SetArchiveFlag = true;
    BackupFile1.OnProgress = [this](TBackupFile*, const QString& f, TPercentage p, bool& c) {
        BackupFile1Progress(f, p, c);
    };
    BackupFile1.OnNeedDisk = [this](TBackupFile*, quint16 disk, bool& c) { BackupFile1NeedDisk(disk, c); };
    // Nothing is shown from here: the callers report a failure once the run has returned, from
    // errorCode() and the reason, so the user gets one message and not two.
    BackupFile1.OnError = [](TBackupFile*, qint32, const QString&) {};

    // Comes after the widgets are built, since it writes into them.
    loadRecord();
    FileListBox1->addItem(databasePath());
}

TBackupForm::~TBackupForm() = default;

QString TBackupForm::text(QLatin1String key) { return registeredText(key); }

// Fills the widgets from the settings record. When there is none, it inserts a first one, commits
// it and calls itself again, so that new and existing settings reach the widgets by the same path;
// the second pass finds the new record and returns.
void TBackupForm::loadRecord()
{
    dbCursor<BackupRecord> c(dbCursorForUpdate);
    if (c.select() > 0) {
        everytime->setChecked(c->everytime);
        everyday->setChecked(c->everyday);
        everyhour->setChecked(c->everyhour);
        backupPath->setChecked(c->backupPath);
        backupPath2->setChecked(c->backupPath2);
        hour->setText(QString::number(c->hour));
        // An hour outside 1 to 24 leaves the spinner alone, as it would be clamped. A stored 100
        // thus shows as 100 in the text field, and FormClose() reads it from there unless the user
        // turns the spinner.
        if (c->hour >= 1 && c->hour <= 24) everyhourBackup->setValue(c->hour);
        hour->setText(QString::number(c->hour));
        // A stored count below the spinner's range (the first row's 3) is shown as it is.
        const int keep = c->totalBackup;
        // The minimum must drop before the value is set, or the spinner would clamp it. A stored 3
        // gives a minimum of 3 and shows 3; 20 gives a minimum of 7 and shows 20; 0 gives a
        // minimum of 1 and shows 1.
        totalBackup->setMinimum(qBound(1, keep, 7));
        totalBackup->setValue(keep);
        path->setText(c->path);
        path2->setText(c->path2);
        // The time of the daily backup is kept in the time part of lastBackupDate; FormClose()
        // writes it back to the same place.
        backupTime->setTime(QTime::fromString(c->lastBackupDate.asHourMinuteText(), QStringLiteral("HH:mm")));
        return;
    }
    BackupRecord r;
    r.lastBackupDate = tavixTDateTime(Clock::current().today());
    r.hour = 1;
    r.totalBackup = 3;
    r.lastBackup = 0;
    insert(r);
    db.commit();
    loadRecord();
}

// Switches the screen between idle and busy. Disabling the buttons is for the user's eyes and
// hands; m_running is what the handlers test, since close events and keys can still arrive while
// BackupFile1Progress() processes events. Each call with true needs its call with false, or the
// window can't be closed.
void TBackupForm::setRunning(bool on)
{
    m_running = on;
    for (QWidget* w : std::initializer_list<QWidget*>{backup, restore, helpButton, NoButton, pathButton, path2Button})
        w->setEnabled(!on);
    NoAction->setEnabled(!on);
    helpAction->setEnabled(!on);
    cancelButton->setVisible(on);
    // runAutomatic() raises the panel before it calls this, so the button ends up on top and a run
    // can be cancelled.
    cancelButton->raise();
    ProgressBar1->setVisible(on);
    if (!on) ProgressBar1->setValue(0);
}

// Reached from within the running backup or restore, through the event processing in
// BackupFile1Progress(). It asks the component to stop; the run itself then returns to its caller,
// which resets the screen.
void TBackupForm::cancelClick()
{
    if (m_running) BackupFile1.Stop();
}

void TBackupForm::BackupFile1Progress(const QString&, TPercentage percent, bool&)
{
    ProgressBar1->setValue(qBound(0, int(percent), 100));
    // The screen repaints and the cancel button answers between two pieces.
    QCoreApplication::processEvents();
}

// The room for one volume on the disk that holds the archive: the free bytes less 1024, held
// between 0 and 2147483647 so that the cast to qint32 can't overflow. With 5368709120 bytes free
// the limit is 2147483647; with 1000 free, -24 becomes 0. A disk that can't be queried also gives
// 0.
qint32 TBackupForm::volumeLimit(const QString& archive) const
{
    const QStorageInfo storage(QFileInfo(archive).absolutePath());
    const qint64 free = storage.isValid() ? storage.bytesAvailable() - 1024 : 0;
    return qint32(qBound(qint64(0), free, qint64(2147483647)));
}

// Asks for the next disk; the user's answer decides through `cont` whether the run goes on.
void TBackupForm::BackupFile1NeedDisk(quint16 disk, bool& cont)
{
    cont = askChoice(text(backupKeys::Disk) + QString::number(disk), text(backupKeys::Sure), text(backupKeys::Cancel),
                     this);
    // The new disk may have other free space than the last, so the limit is measured again. During
    // a restore m_archive is empty and the limit stays as restoreClick() set it.
    if (cont && !m_archive.isEmpty()) BackupFile1.MaxSize = volumeLimit(m_archive);
}

bool TBackupForm::RunAutoBackup(const QString& archive, QString* reason)
{
    // An automatic run starts with the largest limit instead of the measured room. m_archive is
    // set all the same, so that BackupFile1NeedDisk() can measure should another disk be asked
    // for.
    BackupFile1.MaxSize = 2147483647;
    m_archive = archive;
    ProgressBar1->show();
    const bool ok = BackupPlan::writeDatabaseArchive(BackupFile1, archive, reason);
    ProgressBar1->hide();
    return ok;
}

QString TBackupForm::automaticFailure(const QString& archive, const QString& reason)
{
    // The archive is named once: by the reason when it names it, else before the screen's words.
    const QString name = QDir::toNativeSeparators(archive);
    // With the archive `/b/Shop.tbf`, a reason that contains this path gets the failure words
    // alone above it; a reason without it gets the path and the failure words on the first line.
    // The comparison uses native separators, so a reason must spell the path that way to count.
    const QString head =
        reason.contains(name) ? text(backupKeys::Failed) : name + QLatin1Char(' ') + text(backupKeys::Failed);
    return reason.isEmpty() ? head : head + QLatin1Char('\n') + reason;
}

// Writes one copy to each configured location and returns true when at least one copy exists,
// which is the callers' condition for marking the record. The form isn't run with exec() here, so
// it is shown and hidden by hand; its messages need it visible as their parent.
bool TBackupForm::runAutomatic(const BackupRecord& r, int slot, bool onExit)
{
    autoBackupPanel->show();
    autoBackupPanel->raise();
    show();
    setRunning(true);
    const QString name = databaseName();
    bool written = false;
    for (const QString& folder : BackupPlan::locations(r)) {
        const QString archive = BackupPlan::archivePath(folder, name, slot, onExit);
        QString reason;
        // A failure at one location is reported and the next is still tried. A stop by the user
        // leaves the error code at 0 and gives no message.
        if (RunAutoBackup(archive, &reason))
            written = true;
        else if (!BackupFile1.stopped() || BackupFile1.errorCode() != 0)
            showInfo(automaticFailure(archive, reason), this);
    }
    // Reached when no location took a copy, for instance because its disk is absent: the data
    // folder is tried instead, under the same slot and the same kind of name. A success here
    // counts like one at a configured location.
    if (!written) {
        QString reason;
        const QString archive = BackupPlan::archivePath(dataFolder(), name, slot, onExit);
        written = RunAutoBackup(archive, &reason);
        if (!written && BackupFile1.errorCode() != 0) showInfo(automaticFailure(archive, reason), this);
    }
    setRunning(false);
    hide();
    autoBackupPanel->hide();
    return written;
}

// Writes the day's backup when BackupPlan finds it due. The pending changes are committed first,
// so the archive is taken from settled books.
void TBackupForm::CheckDailyBackup()
{
    db.commit();
    dbCursor<BackupRecord> c(dbCursorForUpdate);
    if (c.select() <= 0) return;
    // A copy, so that the marks made below reach the stored record together and after the archive
    // was written.
    BackupRecord r = *c.get();
    const QDate today = Clock::current().today();
    if (!BackupPlan::dailyDue(r, today)) return;
    // The slot is computed before markDaily() changes the record. If no copy was written, the
    // record stays untouched and the next check judges from the same state.
    if (!runAutomatic(r, BackupPlan::slot(r), false)) return;
    BackupPlan::markDaily(r, today);
    *c.get() = r;
    // This follows the archive, so the copy just written holds the record as it was before the
    // mark.
    c.update();
    db.commit();
}

// The counterpart of CheckDailyBackup() for leaving the program. It asks for the everytime option
// instead of a due date, passes onExit to the archive's name and marks with markExit(); here too a
// failed run leaves the record unmarked.
void TBackupForm::BackupOnExit()
{
    db.commit();
    dbCursor<BackupRecord> c(dbCursorForUpdate);
    if (c.select() <= 0 || !c->everytime) return;
    BackupRecord r = *c.get();
    if (!runAutomatic(r, BackupPlan::slot(r), true)) return;
    BackupPlan::markExit(r);
    *c.get() = r;
    c.update();
    db.commit();
}

// Writes an archive to a file the user picks. The configured location merely seeds the dialog:
// with an empty path and books named Shop, it proposes Shop.tbf in the data folder.
void TBackupForm::backupClick()
{
    if (m_running) return;
    const QString location = (backupPath->isChecked() ? path->text() : path2->text()).trimmed();
    const QString start =
        (location.isEmpty() ? dataFolder() : location) + QLatin1Char('/') + databaseName() + QStringLiteral(".tbf");
    // The file the user agrees to replace stays until the new archive is complete.
    const QString chosen = FileChooser::current().saveTarget(
        this, QStringLiteral("請輸入備份檔案"), start, QStringLiteral("備份檔案 (*.tbf)"),
        [this](const QString& path) { return path + text(backupKeys::Replace); },
        [](const QString& typed) { return withDefaultExtension(typed, QStringLiteral("tbf")); });
    if (chosen.isEmpty()) return;
    // Committed after the dialog, so a cancelled choice changes nothing, and before the archive
    // reads the books.
    db.commit();
    // Needed before the run: BackupFile1NeedDisk() measures the free space at this path. It is
    // cleared again as soon as the run ends.
    m_archive = chosen;
    BackupFile1.MaxSize = volumeLimit(chosen);
    setRunning(true);
    QString reason;
    QStringList leftOut;
    const bool ok = BackupPlan::writeDatabaseArchive(BackupFile1, chosen, &reason, &leftOut);
    setRunning(false);
    m_archive.clear();
    if (ok) {
        QStringList said{text(backupKeys::Done)};
        // Templates left out don't make the backup fail; they are listed below the success
        // message, one to a line.
        if (!leftOut.isEmpty()) said << text(backupKeys::TemplatesLeftOut) << leftOut;
        showInfo(said.join(QLatin1Char('\n')), this);
    } else if (BackupFile1.errorCode() != 0 || !reason.isEmpty()) {
        showInfo(text(backupKeys::Failed) + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason), this);
    } else {
        // Neither an error code nor a reason means that the user stopped the run.
        showInfo(text(backupKeys::Failed) + QStringLiteral("\n已取消"), this);
    }
}

// Replaces the company's books with those of an archive. After a success the program ends; after a
// failure it goes on with the old books, if they are open.
void TBackupForm::restoreClick()
{
    if (m_running) return;
    const QString location = (backupPath->isChecked() ? path->text() : path2->text()).trimmed();
    const QString start = location.isEmpty() ? dataFolder() : location;
    const QString chosen = FileChooser::current().openFileName(this, QStringLiteral("請選擇備份檔案"), start,
                                                               QStringLiteral("備份檔案 (*.tbf)"));
    if (chosen.isEmpty()) return;
    if (!QFileInfo(chosen).isFile()) {
        showInfo(text(backupKeys::NoFile), this);
        return;
    }
    if (!showWarning(text(backupKeys::RepairQuestion), this, true)) return;
    // DatabaseRestore::run() closes the database before it renames the restored file over it, so
    // pending changes are settled here.
    db.commit();
    BackupFile1.MaxSize = 0;
    // Keeps BackupFile1NeedDisk() from setting a write limit when a restore asks for its next
    // volume.
    m_archive.clear();
    setRunning(true);
    // Remembered before the run, because books that were already closed must not count as lost
    // afterwards.
    const bool wasOpen = db.isOpen();
    // Books of another name take the place of the company's only when the user agrees, naming both.
    const auto otherBooks = [this](const QString& archived, const QString& company) {
        // Both names are filled in by one arg() call, so a name that itself contains `%2` is not
        // replaced a second time.
        return askYesNo(text(backupKeys::OtherBooks).arg(archived, company), this);
    };
    const DatabaseRestore::Result r = DatabaseRestore::run(BackupFile1, chosen, booksPath(), otherBooks);
    setRunning(false);
    if (!r.ok) {
        // The books stay as they were; the program goes on with them unless they could not be opened again.
        const bool lost = wasOpen && !db.isOpen();
        showInfo(text(lost ? backupKeys::RepairFailedClosed : backupKeys::RepairFailed) + QLatin1Char('\n') + r.reason,
                 this);
        // Reached when the rename failed and the old file could not be opened again: without open
        // books the program can't go on.
        if (lost) ProgramEnd::current().end(0);
        return;
    }
    QString said = text(backupKeys::Repaired);
    // -1 says that the archive carried no pictures and the present ones were left alone; 0 is an
    // archive with pictures that held none, and gives no such line.
    if (r.pictures < 0) said += QLatin1Char('\n') + text(backupKeys::NoPictures);
    if (!r.picturesPending.isEmpty()) said += QLatin1Char('\n') + text(backupKeys::PicturesLater) + r.picturesPending;
    showInfo(said, this);
    // The run closed the company's database, if it was open, and did not reopen it. The program
    // therefore ends once the message was read, and the next start opens the restored books.
    ProgramEnd::current().end(0);
}

// Checks the settings and stores them; false keeps the window open. A refusal is shown before the
// record is touched, so a rejected setting leaves the stored ones whole.
bool TBackupForm::FormClose()
{
    BackupSettings s;
    s.useOne = backupPath->isChecked();
    s.path = path->text();
    s.useTwo = backupPath2->isChecked();
    s.path2 = path2->text();
    s.keep = totalBackup->value();
    s.hour = hour->text();
    s.everyhour = everyhour->isChecked();
    s.everytime = everytime->isChecked();
    const BackupSettingsCheck::Refusal refusal = BackupSettingsCheck::check(s);
    if (!refusal.key.isEmpty()) {
        showInfo(refusal.prefix + registeredText(refusal.key), this);
        if (refusal.focus == BackupSettingsCheck::Path) path->setFocus();
        if (refusal.focus == BackupSettingsCheck::Path2) path2->setFocus();
        return false;
    }
    dbCursor<BackupRecord> c(dbCursorForUpdate);
    if (c.select() > 0) {
        c->everytime = s.everytime;
        c->everyday = everyday->isChecked();
        c->everyhour = s.everyhour;
        // The spinner's upper bound of 127 keeps this value within the signed byte.
        c->totalBackup = int1(s.keep);
        // Text that is no number would be stored as 0.
        c->hour = int1(s.hour.trimmed().toInt());
        c->path = s.path.trimmed();
        c->path2 = s.path2.trimmed();
        c->backupPath = s.useOne;
        c->backupPath2 = s.useTwo;
        c->lastBackupDate.setTime(backupTime->time().toString(QStringLiteral("HH:mm")));
        c.update();
    }
    db.commit();
    return true;
}

void TBackupForm::NoActionExecute()
{
    if (m_running) return;
    close();
}

// Lets the window close once the settings are stored. A running backup or restore refuses the
// close; a refused setting does too, after FormClose() has told the user and set the focus.
void TBackupForm::closeEvent(QCloseEvent* e)
{
    if (m_running) {
        e->ignore();
        return;
    }
    if (m_closing) {
        TSForm::closeEvent(e);
        return;
    }
    // Starts as false, so the window also stays open when FormClose() is left without a result.
    bool ok = false;
    guard([&] { ok = FormClose(); });
    if (!ok) {
        e->ignore();
        return;
    }
    // Set before the base handler, because QDialog's close handling calls reject(): with the flag
    // still false, reject() would call close() again and the settings would be checked and saved a
    // second time.
    m_closing = true;
    TSForm::closeEvent(e);
    QDialog::reject();
}

// Sends a dialog's rejection through close(), so that closeEvent() checks and stores the settings
// as it does for the window's close button. Once m_closing is set, it goes straight to QDialog.
void TBackupForm::reject()
{
    if (m_running) return;
    if (m_closing) {
        QDialog::reject();
        return;
    }
    close();
}

void TBackupForm::helpActionExecute()
{
    if (m_running) return;
    for (const char* page : {"help/BackupForm.htm", "help/install.htm", "server_help/backup.htm"})
        openDataFolderPage(QLatin1String(page));
}

void TBackupForm::pathButtonClick()
{
    TFolderSelectForm chooser(this, path->text().trimmed());
    // The choice changes the field alone; it is stored when the window closes and passes
    // FormClose().
    if (chooser.exec() == QDialog::Accepted) path->setText(chooser.chosenFolder());
}

void TBackupForm::path2ButtonClick()
{
    TFolderSelectForm chooser(this, path2->text().trimmed());
    if (chooser.exec() == QDialog::Accepted) path2->setText(chooser.chosenFolder());
}

// ---- TFolderSelectForm ----------------------------------------------------------------------

TFolderSelectForm::TFolderSelectForm(QWidget* owner, const QString& start) : TSForm(owner)
{
    setObjectName(QStringLiteral("FolderSelectForm"));
    setWindowTitle(QStringLiteral("資料"));
    setPreferredSize(QSize(800, 600));
    auto* driveLabel = new QLabel(QStringLiteral("磁碟:"), this);
    driveLabel->setGeometry(20, 20, 80, 28);
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(100, 20, 660, 28);
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady()) DriveComboBox1->addItem(v.rootPath());
    auto* folderLabel = new QLabel(QStringLiteral("資料夾:"), this);
    folderLabel->setGeometry(20, 60, 80, 28);
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // QFileSystemModel reads no folders until a root path is set; with `/` the tree reaches the
    // mounted volumes offered above.
    m_model->setRootPath(QStringLiteral("/"));
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(m_model);
    // Column 0 is the name; the model's further columns, such as size and date, say nothing useful
    // for a choice of folder.
    for (int c = 1; c < m_model->columnCount(); ++c) DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();
    DirectoryListBox1->setGeometry(100, 60, 660, 400);
    auto* chosenLabel = new QLabel(QStringLiteral("選擇:"), this);
    chosenLabel->setGeometry(20, 470, 80, 28);
    folder = new QLabel(this);
    folder->setObjectName(QStringLiteral("folder"));
    folder->setGeometry(100, 470, 660, 28);
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { folder->setText(m_model->filePath(i)); });
    // `activated` comes from the user's pick and also when the same volume is picked again, so the
    // tree can be brought back to its root.
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int i) { setFolder(DriveComboBox1->itemText(i)); });

    saveAction = addKeyAction(QStringLiteral("saveAction"), QStringLiteral("確定 F4"), QKeySequence(Qt::Key_F4),
                              [this] { accept(); });
    exitAction = addKeyAction(QStringLiteral("exitAction"), QStringLiteral("取消 Esc"), QKeySequence(Qt::Key_Escape),
                              [this] { QDialog::reject(); });
    helpAction = addKeyAction(QStringLiteral("helpAction"), QStringLiteral("說明 F1"), QKeySequence(Qt::Key_F1));
    saveButton = new QPushButton(this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setGeometry(260, 520, 140, 44);
    bindButton(saveButton, saveAction);
    exitButton = new QPushButton(this);
    exitButton->setObjectName(QStringLiteral("exitButton"));
    exitButton->setGeometry(420, 520, 140, 44);
    bindButton(exitButton, exitAction);
    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    helpButton->setGeometry(580, 520, 140, 44);
    bindButton(helpButton, helpAction);
    for (QPushButton* b : {saveButton, exitButton, helpButton}) b->setAutoDefault(false);
    // Last, since it needs the tree and the label. An empty start, or one that is no existing
    // folder, falls back to the data folder.
    setFolder(start.isEmpty() || !QFileInfo(start).isDir() ? dataFolder() : start);
}

void TFolderSelectForm::setFolder(const QString& p)
{
    const QModelIndex i = m_model->index(QDir(p).absolutePath());
    DirectoryListBox1->setCurrentIndex(i);
    DirectoryListBox1->scrollTo(i);
    // Must follow setCurrentIndex(), whose change signal writes the model's path into the label;
    // for a folder the model does not find, that text would be empty.
    folder->setText(QDir(p).absolutePath());
}

// The label is the one store of the choice, kept up to date by the tree and by setFolder(). The
// callers read it after an accepted exec().
QString TFolderSelectForm::chosenFolder() const { return folder->text(); }
