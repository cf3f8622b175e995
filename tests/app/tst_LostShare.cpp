// A company folder on a network share that goes away and comes back while the program is open, at
// 1024x768: the share is a FUSE file system of the test's own over a server's folder (TestShare), killed
// as a share whose connection dropped and mounted again at the same place. The voucher form's F4 is
// pressed while the share is away, with the share cut in the middle of the save's commit, and after it
// is back; what the program says is read from its dialogs, what the server kept from its SQLite file.
// Also the book file replaced under the open program by an older copy, in a local folder and on the
// share (while it is up, and while it is away).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <sqlite3.h>

#include "AppTestSupport.h"
#include "OffscreenScreen.h"
#include "TestShare.h"
#include "TestFiles.h"
#include "WhenModal.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "platform/BooksMark.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/LumoraApplication.h"
#include "shell/Services.h"
#include "app/TMainForm.h"
#include "core/Amounts.h"
#include "core/FailureText.h"

using namespace apptest;
using lumora::BooksMark;

namespace {

const QDateTime kNow(QDate(2024, 6, 15), QTime(9, 0));
const QString kReopened = QStringLiteral("帳簿所在的資料夾已恢復, 帳簿已重新開啟.");
const QString kLost = QStringLiteral("帳簿所在的資料夾無法存取 (網路或共用資料夾中斷), 這次的更改沒有儲存. "
                                     "資料夾恢復後, 系統會自動重新開啟帳簿.");
const QString kClosedAway = QStringLiteral("帳簿所在的資料夾無法存取 (網路或共用資料夾中斷), 帳簿已關閉. "
                                           "當時沒有正在儲存的資料, 已輸入的資料沒有遺失.");
const QString kUnknown = QStringLiteral("儲存時帳簿所在的資料夾中斷, 無法確定是否已儲存. 請勿重新輸入: "
                                        "資料夾恢復後, 系統會重新開啟帳簿並告知結果.");

// The voucher numbers in the server's copy of the books, read through SQLite once the program closed
// them ("" when the file does not open).
QString serverVouchers(const QString& file)
{
    QStringList numbers;
    sqlite3* h = nullptr;
    sqlite3_stmt* ids = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(h, "SELECT id FROM GeneralLedger ORDER BY id", -1, &ids, nullptr) == SQLITE_OK)
        while (sqlite3_step(ids) == SQLITE_ROW) numbers << QString::number(sqlite3_column_int(ids, 0));
    sqlite3_finalize(ids);
    sqlite3_close(h);
    return numbers.join(u',');
}

QString integrity(const QString& file)
{
    QString verdict;
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return verdict;
}

// A file's modification time, seconds since the epoch (-1 when it cannot be read).
qint64 modified(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_mtim.tv_sec) : -1;
}

void setModified(const QString& path, qint64 seconds)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

} // namespace

// The share mounted (the test skipped, saying why, where FUSE cannot mount), the program started on it.
#define START_ON_SHARE()                                                                                              \
    do {                                                                                                              \
        share = std::make_unique<TestShare>();                                                                        \
        if (!share->mounted()) QSKIP(qPrintable(share->why()));                                                       \
        startOnShare();                                                                                               \
        if (QTest::currentTestFailed()) return;                                                                       \
    } while (false)

class LostShareTest : public QObject {
    Q_OBJECT
    ScriptedDialogs dialogs;
    FixedClock clock{kNow};
    std::unique_ptr<ScopedService<DialogService>> useDialogs;
    std::unique_ptr<ScopedService<Clock>> useClock;
    std::unique_ptr<RecordingFactory> screens;
    std::unique_ptr<TestShare> share;
    std::unique_ptr<TMainForm> window;
    std::unique_ptr<TGeneralLedgerForm> form;

    QString serverBooks() const { return share->server() + QStringLiteral("/Shop/db/Shop.tav"); }
    QString serverMark() const { return share->server() + QStringLiteral("/Shop/db/books-in-use.lock"); }

    // The program started on the company "Shop" of the share, and its voucher form open at 1024x768.
    void startOnShare() { startIn(share->mountPoint()); }
    void startIn(const QString& parent)
    {
        QVERIFY(QDir().mkpath(parent + QStringLiteral("/Shop/db")));
        screens = std::make_unique<RecordingFactory>();
        screens->registerAll();
        TMainFormOptions options;
        options.workingDir = parent + QStringLiteral("/Shop");
        options.factory = &screens->factory;
        options.startWhenShown = false;
        window = std::make_unique<TMainForm>(nullptr, options);
        window->FormShow();
        QCOMPARE(window->startState(), TMainForm::StartState::Running);
        QVERIFY(QFileInfo::exists(options.workingDir + QStringLiteral("/db/books-in-use.lock")));
        form = std::make_unique<TGeneralLedgerForm>(window.get());
        form->FillAccountTabs();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->screen()->geometry(), QRect(0, 0, 1024, 768));
        QCOMPARE(dialogs.texts(), QStringList{});
        dialogs.asked.clear();
    }

    // A balanced voucher of `amount` on the form, then F4.
    void typeAndSave(int number, const QString& amount)
    {
        form->id->setText(QString::number(number));
        form->grid->setCell(0, 1, QStringLiteral("1210"));
        form->grid->setCell(3, 1, amount);
        form->grid->setCell(0, 2, QStringLiteral("4100"));
        form->grid->setCell(4, 2, amount);
        pressF4();
    }
    void pressF4()
    {
        form->activateWindow();
        QTest::keyClick(form.get(), Qt::Key_F4);
    }
    bool formHolds(int number, const QString& amount) const
    {
        return form->id->text() == QString::number(number) && form->grid->cell(0, 1) == QStringLiteral("1210") &&
               form->grid->cell(3, 1) == amount;
    }

    // F12 on the main window, yes to "關閉系統?": the books close and their mark goes.
    void closeProgram()
    {
        form.reset();
        dialogs.answer(true);
        window->close();
        QVERIFY(!db.isOpen());
        window.reset();
    }

    // The mark of the books open on another computer, pc-b, since `since`, written on the server.
    lumora::BooksHolder markOfPcB(const QDateTime& since)
    {
        lumora::BooksHolder other;
        other.host = QStringLiteral("pc-b");
        other.pid = 4321;
        other.user = QStringLiteral("clerk");
        other.since = since;
        QFile f(serverMark());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(other.text()) <= 0)
            QTest::qFail("the mark was not written on the server", __FILE__, __LINE__);
        return other;
    }

    void waitForReopened()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!db.lost() && !dialogs.texts().isEmpty() &&
                                     dialogs.texts().last().startsWith(kReopened),
                                 15000);
    }

    void nothingCalledDamaged()
    {
        for (const QString& said : dialogs.texts()) QVERIFY2(!said.contains(QStringLiteral("損壞")), qPrintable(said));
    }

private Q_SLOTS:
    void initTestCase()
    {
        useDialogs = std::make_unique<ScopedService<DialogService>>(&dialogs);
        useClock = std::make_unique<ScopedService<Clock>>(&clock);
    }
    void init()
    {
        dialogs.asked.clear();
        dialogs.answers.clear();
        decimalPlaces = -1;
    }
    void cleanup()
    {
        form.reset();
        if (window) {
            window->quietClose = true;
            window->close();
            window.reset();
        }
        if (db.isOpen()) db.close();
        share.reset();
        screens.reset();
    }

    // Idle while the share is away, then back: the books open again by themselves and say so, the mark is
    // kept and touched again, the next F4 stores, and nothing is called damaged.
    void idleWhileAwayThenBack()
    {
        START_ON_SHARE();
        typeAndSave(1, QStringLiteral("10"));
        QVERIFY(dialogs.texts().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!db.logUnfolded(), 10000);
        const qint64 longAgo = QDateTime::currentSecsSinceEpoch() - 3600;
        setModified(serverMark(), longAgo);

        share->drop();
        QTRY_VERIFY_WITH_TIMEOUT(db.lost(), 10000);
        QTest::qWait(TMainForm::reachCheckMs * 2); // idle while away
        QVERIFY(dialogs.texts().isEmpty());
        QVERIFY(share->back());
        waitForReopened();
        QCOMPARE(dialogs.texts(), QStringList{kReopened});
        QVERIFY(modified(serverMark()) > longAgo + 60); // the mark kept, and touched again

        typeAndSave(2, QStringLiteral("20"));
        QCOMPARE(dialogs.texts().size(), 1);
        QCOMPARE(form->id->text(), QStringLiteral("3"));
        closeProgram();
        QCOMPARE(serverVouchers(serverBooks()), QStringLiteral("1,2"));
        QCOMPARE(integrity(serverBooks()), QStringLiteral("ok"));
        QVERIFY(!QFileInfo::exists(serverMark())); // F12 leaves no mark behind
        nothingCalledDamaged();
    }

    // F4 while the share is away, before and after the program noticed: refused in the program's words
    // alone, the typed voucher kept on the form; once the share is back it stores, once.
    void saveWhileAway()
    {
        START_ON_SHARE();
        typeAndSave(1, QStringLiteral("10"));
        share->drop();

        typeAndSave(2, QStringLiteral("20")); // at once: the commit meets the dropped share
        QCOMPARE(dialogs.texts(), QStringList{kLost});
        QVERIFY(formHolds(2, QStringLiteral("20")));
        QVERIFY(db.lost());
        pressF4(); // again, the books known lost
        QCOMPARE(dialogs.texts().size(), 2);
        QCOMPARE(dialogs.texts().last(), kLost);
        QVERIFY(formHolds(2, QStringLiteral("20")));

        QVERIFY(share->back());
        waitForReopened();
        QCOMPARE(dialogs.texts().last(), kReopened);
        QVERIFY(formHolds(2, QStringLiteral("20")));
        pressF4();
        QCOMPARE(dialogs.texts().size(), 3);
        QCOMPARE(form->id->text(), QStringLiteral("3"));
        closeProgram();
        QCOMPARE(serverVouchers(serverBooks()), QStringLiteral("1,2"));
        nothingCalledDamaged();
    }

    // Another computer took the books over while the share was away: once it is back the program says who
    // and ends, writing nothing more and leaving the other's mark as it stands.
    void takenOverWhileAway()
    {
        START_ON_SHARE();
        typeAndSave(1, QStringLiteral("10"));
        share->drop();
        QTRY_VERIFY_WITH_TIMEOUT(db.lost(), 10000);
        const lumora::BooksHolder other = markOfPcB(kNow.addSecs(600));
        if (QTest::currentTestFailed()) return;
        QVERIFY(share->back());
        QTRY_VERIFY_WITH_TIMEOUT(!db.isOpen(), 15000);
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("電腦 'pc-b' 自 2024/06/15 09:10 起接手了這套帳簿 (使用者 clerk), "
                                                             "本電腦不能再寫入帳簿.\n系統將關閉.")});
        QFile f(serverMark());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), other.text());
        form.reset();
        window.reset();
        QCOMPARE(serverVouchers(serverBooks()), QStringLiteral("1"));
    }

    // The share cut in the middle of the save's commit, the server keeping the voucher or not: the save is
    // said to be of unknown outcome, the voucher stays on the form; once the books are open again the
    // program says whether it is stored, and the voucher stands once.
    void cutDuringTheCommit_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("the server kept it") << true;
        QTest::newRow("the server never had it") << false;
    }
    void cutDuringTheCommit()
    {
        QFETCH(bool, kept);
        START_ON_SHARE();
        typeAndSave(1, QStringLiteral("10"));
        QTRY_VERIFY_WITH_TIMEOUT(!db.logUnfolded(), 10000);

        share->cutAtNextLogWrite(kept);
        typeAndSave(2, QStringLiteral("20"));
        QCOMPARE(dialogs.texts(), QStringList{kUnknown});
        QVERIFY(formHolds(2, QStringLiteral("20")));

        QVERIFY(share->back());
        waitForReopened();
        const QString found = kept ? QStringLiteral("傳票 2 已儲存, 不必重新輸入.")
                                   : QStringLiteral("傳票 2 沒有儲存, 請再按 F4 儲存.");
        QCOMPARE(dialogs.texts().last(), kReopened + QLatin1Char('\n') + found);
        if (kept) {
            // Stored: the form has moved on as after the save; F4 finds nothing to store.
            QCOMPARE(form->id->text(), QStringLiteral("3"));
            QVERIFY(form->grid->cell(0, 1).isEmpty());
        } else {
            QVERIFY(formHolds(2, QStringLiteral("20")));
            pressF4();
            QCOMPARE(form->id->text(), QStringLiteral("3"));
        }
        closeProgram();
        QCOMPARE(serverVouchers(serverBooks()), QStringLiteral("1,2"));
        QCOMPARE(integrity(serverBooks()), QStringLiteral("ok"));
        nothingCalledDamaged();
    }

    // An older copy of the books put in place of the file while the program has them open (written beside,
    // renamed over the .tav, its log removed), in a local folder, on a share that numbers files by path
    // (the file keeps its inode number through it) while it is up, and while it is away: never taken for
    // the books. A save after it is refused, the typed voucher kept; the program says the file was
    // replaced, keeps the books it had open beside it under a name that says what they are (where it can
    // still read them) and asks whether to start again on the file now in the folder; the folder's file
    // is left as it was put there, and no voucher number is given twice.
    void replacedUnderTheProgram_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("startAgain");
        QTest::addColumn<bool>("closedAtOnce"); // F12 before the program's own check, in place of a save
        QTest::newRow("a local folder") << QStringLiteral("local") << true << false;
        QTest::newRow("a local folder, F12 at once") << QStringLiteral("local") << false << true;
        QTest::newRow("a share, up") << QStringLiteral("share") << false << false;
        QTest::newRow("a share, away") << QStringLiteral("away") << true << false;
    }
    void replacedUnderTheProgram()
    {
        QFETCH(QString, where);
        QFETCH(bool, startAgain);
        QFETCH(bool, closedAtOnce);
        QTemporaryDir local;
        QString folder; // where the program's books are seen from the server's side (or locally)
        if (where == QLatin1String("local")) {
            startIn(local.path());
            folder = local.path() + QStringLiteral("/Shop/db");
        } else {
            share = std::make_unique<TestShare>(TestShare::InodesByPath);
            if (!share->mounted()) QSKIP(qPrintable(share->why()));
            startOnShare();
            if (QTest::currentTestFailed()) return;
            folder = share->server() + QStringLiteral("/Shop/db");
        }
        const QString books = folder + QStringLiteral("/Shop.tav");
        typeAndSave(1, QStringLiteral("10"));
        typeAndSave(2, QStringLiteral("20"));
        QTRY_VERIFY_WITH_TIMEOUT(!db.logUnfolded(), 10000);
        const QByteArray older = [&] {
            QFile f(books);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(!older.isEmpty());
        typeAndSave(3, QStringLiteral("30"));
        typeAndSave(4, QStringLiteral("40"));
        QCOMPARE(form->id->text(), QStringLiteral("5"));
        QVERIFY(dialogs.texts().isEmpty());

        if (where == QLatin1String("away")) share->drop();
        {
            QFile copy(books + QStringLiteral(".new"));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            QCOMPARE(copy.write(older), older.size());
        }
        QVERIFY(::rename(QFile::encodeName(books + QStringLiteral(".new")).constData(),
                         QFile::encodeName(books).constData()) == 0);
        QVERIFY(QFile::remove(books + QStringLiteral("-wal")));
        if (where == QLatin1String("away")) {
            QVERIFY(share->back());
        } else if (closedAtOnce) {
            dialogs.answer(startAgain);
            window->close(); // F12: the books kept before anything closes, not closed as they stand
        } else {
            // Saved at once, before any check of the program's own: refused, the voucher kept on the form.
            typeAndSave(5, QStringLiteral("50"));
            QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8(replacedBooksText)});
            QVERIFY(formHolds(5, QStringLiteral("50")));
        }

        if (!closedAtOnce) dialogs.answer(startAgain);
        QTRY_VERIFY_WITH_TIMEOUT(!db.isOpen(), 15000);
        const QStringList said = dialogs.texts();
        QVERIFY2(said.size() >= 2, qPrintable(said.join(u'|')));
        const QString shown = QDir::toNativeSeparators(
            (where == QLatin1String("local") ? local.path() : share->mountPoint()) + QStringLiteral("/Shop/db/Shop.tav"));
        const QString kept = folder + QStringLiteral("/Shop (被取代前的帳簿 2024-06-15 090000).tav");
        // Kept beside it: while the share was away too, from what this program still held of the books.
        const QString keptShown = QFileInfo(shown).absolutePath() + QStringLiteral("/Shop (被取代前的帳簿 2024-06-15 090000).tav");
        QCOMPARE(said.at(said.size() - 2),
                 QStringLiteral("帳簿檔案 '%1' 已被另一份複本取代 (例如手動還原的複本或同步軟體). "
                                "本電腦開啟中的帳簿已另存為 '%2', 其中有至今儲存的每一張傳票.")
                     .arg(shown, QDir::toNativeSeparators(keptShown)));
        QCOMPARE(serverVouchers(kept), QStringLiteral("1,2,3,4"));
        QCOMPARE(integrity(kept), QStringLiteral("ok"));
        QCOMPARE(QFile::permissions(kept), QFile::permissions(books)); // readable by whoever reads the books
        QCOMPARE(said.last(), QStringLiteral("要重新啟動系統, 改用資料夾中現在的帳簿檔案嗎? 選否則關閉系統."));
        QCOMPARE(window->restartAsked(), startAgain);
        for (const QString& text : said) QVERIFY2(!text.contains(QStringLiteral("已恢復")), qPrintable(text));

        // The folder's file as it was put there, no log of the books beside it, the mark gone.
        form.reset();
        window.reset();
        QFile f(books);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), older);
        QVERIFY(!QFileInfo::exists(books + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/books-in-use.lock")));
        QCOMPARE(serverVouchers(books), QStringLiteral("1,2"));
    }

    // The books' file replaced while the voucher form, opened with F3 from the main window, holds a typed
    // voucher: once the program has kept the books, said so and been answered, the person's Esc closes the
    // form without asking to save what can no longer be saved and without a failure, and nothing the main
    // window runs after that screen runs on the closed books.
    void replacedWhileAScreenIsOpen()
    {
        QTemporaryDir local;
        startIn(local.path());
        if (QTest::currentTestFailed()) return;
        typeAndSave(1, QStringLiteral("10"));
        form.reset();
        const QString books = local.path() + QStringLiteral("/Shop/db/Shop.tav");
        QTRY_VERIFY_WITH_TIMEOUT(!db.logUnfolded(), 10000);
        const QByteArray older = [&] {
            QFile f(books);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        screens->factory.registerScreen(QString::fromLatin1(lumora::screens::NewVoucher), [this](QWidget* owner) {
            screens->opened << QString::fromLatin1(lumora::screens::NewVoucher);
            TGeneralLedgerForm voucher(owner);
            voucher.FillAccountTabs();
            voucher.exec();
        });
        bool closed = false;
        watchModal<TGeneralLedgerForm>(
            [&](TGeneralLedgerForm* voucher) {
                voucher->id->setText(QStringLiteral("2"));
                voucher->grid->setCell(0, 1, QStringLiteral("1210"));
                voucher->grid->setCell(3, 1, QStringLiteral("10"));
                QVERIFY(writeFileBytes(books + QStringLiteral(".new"), older));
                QVERIFY(::rename(QFile::encodeName(books + QStringLiteral(".new")).constData(),
                                 QFile::encodeName(books).constData()) == 0);
                QVERIFY(QFile::remove(books + QStringLiteral("-wal")));
                dialogs.answer(false); // close, no start on the file now in the folder
                QTRY_VERIFY_WITH_TIMEOUT(!db.isOpen(), 15000);
                QTest::keyClick(voucher, Qt::Key_Escape);
                closed = !voucher->isVisible();
            },
            {.timeoutMs = 20000, .failLeftOpen = true, .failOnTimeout = true});
        screens->opened.clear();
        window->addGLActionExecute();
        QVERIFY(closed);
        QCOMPARE(screens->opened, QStringList{QString::fromLatin1(lumora::screens::NewVoucher)});
        const QStringList said = dialogs.texts();
        QCOMPARE(said.size(), 2);
        QVERIFY2(said.first().contains(QStringLiteral("已被另一份複本取代")), qPrintable(said.first()));
        QCOMPARE(said.last(), QStringLiteral("要重新啟動系統, 改用資料夾中現在的帳簿檔案嗎? 選否則關閉系統."));
        QVERIFY(!window->restartAsked());
    }

    // F12 while the share is away, the program having noticed or not yet: the books close as they stand
    // and the program says what is true, that they are closed while their folder is away and that nothing
    // was being saved or lost; no "操作失敗", no promise to open them again. The server keeps every save.
    void closedWhileAway_data()
    {
        QTest::addColumn<bool>("noticed");
        QTest::newRow("noticed") << true;
        QTest::newRow("not yet noticed") << false;
    }
    void closedWhileAway()
    {
        QFETCH(bool, noticed);
        START_ON_SHARE();
        typeAndSave(1, QStringLiteral("10"));
        QTRY_VERIFY_WITH_TIMEOUT(!db.logUnfolded(), 10000);
        form.reset();
        if (!noticed) window->reachTimer->stop();
        share->drop();
        if (noticed) QTRY_VERIFY_WITH_TIMEOUT(db.lost(), 10000);
        QCOMPARE(db.lost(), noticed);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        dialogs.answer(true); // "關閉系統?"
        QTest::keyClick(window.get(), Qt::Key_F12);
        QVERIFY(!db.isOpen());
        QCOMPARE(dialogs.texts(), (QStringList{QStringLiteral("關閉系統?"), kClosedAway}));
        QVERIFY(!screens->opened.contains(QLatin1String(lumora::screens::BackupOnExit))); // no backup of books away
        window.reset();
        QVERIFY(share->back());
        QCOMPARE(serverVouchers(serverBooks()), QStringLiteral("1"));
        QCOMPARE(integrity(serverBooks()), QStringLiteral("ok"));
    }

    // A start just after the other computer quit, on a share whose listing lags: the mark it removed is
    // still listed here but does not open. No one holds the books: they open here unasked, this
    // computer's mark in place of the one listed, and a clean end removes it.
    void startJustAfterTheOtherQuit()
    {
        share = std::make_unique<TestShare>();
        if (!share->mounted()) QSKIP(qPrintable(share->why()));
        QVERIFY(share->lagListing());
        const QString seenMark = share->mountPoint() + QStringLiteral("/Shop/db/books-in-use.lock");
        QVERIFY(QDir().mkpath(share->mountPoint() + QStringLiteral("/Shop/db")));
        markOfPcB(kNow.addSecs(-600));
        if (QTest::currentTestFailed()) return;
        QVERIFY(QFileInfo::exists(seenMark));
        QVERIFY(QFile::remove(serverMark())); // pc-b ends cleanly
        QVERIFY(QFileInfo::exists(seenMark)); // still listed here
        QVERIFY(!QFile(seenMark).open(QIODevice::ReadOnly));

        startOnShare(); // no question, no refusal
        if (QTest::currentTestFailed()) return;
        QFile f(serverMark());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const lumora::BooksHolder now = lumora::BooksHolder::parse(f.readAll());
        QCOMPARE(now.host, BooksMark::hostName());
        QCOMPARE(now.pid, QCoreApplication::applicationPid());
        typeAndSave(1, QStringLiteral("10"));
        QCOMPARE(dialogs.texts(), QStringList{});
        closeProgram();
        QVERIFY(!QFileInfo::exists(serverMark()));
        QCOMPARE(serverVouchers(serverBooks()), QStringLiteral("1"));
    }

    // The mark's refresh that falls while the share is away keeps the mark; the first refresh that reaches
    // the share again touches it, and the end removes it.
    void markRefreshWhileAway()
    {
        share = std::make_unique<TestShare>();
        if (!share->mounted()) QSKIP(qPrintable(share->why()));
        const QString folder = share->mountPoint() + QStringLiteral("/db");
        QVERIFY(QDir().mkpath(folder));
        const QString onServer = share->server() + QStringLiteral("/db/books-in-use.lock");
        {
            BooksMark mark(folder);
            QCOMPARE(mark.take(kNow), BooksMark::Outcome::Taken);
            const QByteArray text = [&] {
                QFile f(onServer);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }();
            const qint64 longAgo = QDateTime::currentSecsSinceEpoch() - 3600;
            setModified(onServer, longAgo);

            share->drop();
            mark.refresh();
            QVERIFY(mark.held());
            QVERIFY(share->back());
            QVERIFY(mark.held());
            mark.refresh();
            QVERIFY(mark.held());
            QVERIFY(modified(onServer) > longAgo + 60);
            QFile f(onServer);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), text);
        }
        QVERIFY(!QFileInfo::exists(onServer));
    }
};

// The offscreen platform's one screen, 1024x768.
LUMORA_TEST_MAIN_ON_SCREEN(LostShareTest, 1024, 768)

#include "tst_LostShare.moc"
