#include "DrawnTexts.h"
#include "WhenModal.h"
#include "core/Amounts.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "shell/Failures.h"
#include "shell/LumoraApplication.h"
#include "shell/Services.h"
#include "shell/TSForm.h"
#include "store/Store.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <stdexcept>
#include <utime.h>

namespace {

class Thrower : public QObject {
public:
    int handled = 0;
    std::function<void()> fail;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) fail();
        if (e->type() == QEvent::Type(QEvent::User + 2)) {
            ++handled;
            return true;
        }
        return QObject::event(e);
    }
};

// SQLite's primary result codes as the store carries them.
constexpr int kBusy = 5, kReadOnly = 8, kIoErr = 10, kCorrupt = 11, kFull = 13, kCantOpen = 14;

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whatever leaves an event handler is shown in Chinese, and the loop goes on: the store's failures in
    // the program's words alone (never the database engine's English), another failure's detail at most
    // as a second line.
    void exceptionsStopAtTheEventLoop_data()
    {
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<QString>("shown");
        using F = std::function<void()>;
        QTest::newRow("amount") << F([] { amountTextToNumber(QStringLiteral("inf")); })
                                << QStringLiteral("金額必須是數值: inf");
        QTest::newRow("integer") << F([] { textToInt(QStringLiteral("0x1F")); })
                                 << QStringLiteral("必須輸入整數: 0x1F");
        QTest::newRow("number") << F([] { textToFloat(QStringLiteral("1..2")); })
                                << QStringLiteral("必須輸入數值: 1..2");
        QTest::newRow("disk full") << F([] {
            throw dbException(dbFileError, QStringLiteral("COMMIT: database or disk is full"), kFull);
        }) << QStringLiteral("帳簿無法寫入: 磁碟已滿");
        QTest::newRow("i/o") << F([] {
            throw dbException(dbFileError, QStringLiteral("insert: disk I/O error"), kIoErr | (3 << 8));
        }) << QStringLiteral("帳簿無法寫入: 磁碟讀寫錯誤");
        QTest::newRow("cannot open") << F([] {
            throw dbException(dbFileError, QStringLiteral("insert: unable to open database file"), kCantOpen);
        }) << QStringLiteral("帳簿無法寫入: 無法在資料夾建立暫存檔");
        QTest::newRow("read-only") << F([] {
            throw dbException(dbFileError, QStringLiteral("insert: attempt to write a readonly database"), kReadOnly);
        }) << QStringLiteral("帳簿無法寫入: 帳簿以唯讀方式開啟");
        QTest::newRow("busy") << F([] {
            throw dbException(dbLockedByOtherProcess, QStringLiteral("insert: database is locked"), kBusy);
        }) << QStringLiteral("帳簿正被其他程式使用, 請稍後再試.");
        QTest::newRow("corrupt") << F([] {
            throw dbException(dbFileError, QStringLiteral("select: database disk image is malformed"), kCorrupt);
        }) << QStringLiteral("帳簿檔案已損壞, 請用備份還原.");
        QTest::newRow("gone") << F([] {
            throw dbException(dbDeletedObject, QStringLiteral("Access to deleted object"));
        }) << QStringLiteral("資料已被刪除或更改, 請重新開啟畫面.");
        QTest::newRow("store, bare") << F([] { throw dbException(dbAssertionFailed); })
                                     << QStringLiteral("操作失敗, 所有更改已取消.");
        QTest::newRow("other") << F([] { throw std::runtime_error("timer"); })
                               << QStringLiteral("操作失敗, 所有更改已取消.\ntimer");
        QTest::newRow("unknown") << F([] { throw 42; }) << QStringLiteral("發生未知錯誤");
    }
    void exceptionsStopAtTheEventLoop()
    {
        QFETCH(std::function<void()>, fail);
        QFETCH(QString, shown);
        auto* app = qobject_cast<LumoraApplication*>(qApp);
        QVERIFY(app);
        ScriptedDialogs dialogs;
        ScopedService<DialogService> use(&dialogs);
        int recoveries = 0;
        app->setRecoveryHandler([&] { ++recoveries; });
        const int caught = app->caughtExceptions();
        Thrower t;
        t.fail = fail;
        QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&t, new QEvent(QEvent::Type(QEvent::User + 2)));
        QTRY_COMPARE(t.handled, 1);
        QCOMPARE(app->caughtExceptions(), caught + 1);
        QCOMPARE(recoveries, 1);
        app->setRecoveryHandler(nullptr);
        QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Info), QStringList{shown});
    }

    // A handler connected to a timer is guarded too, and speaks the active screen's words: a key
    // of its message table replaces the default.
    void screensWordsFirst()
    {
        ScriptedDialogs dialogs;
        ScopedService<DialogService> use(&dialogs);
        TSForm screen;
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QTimer::singleShot(0, [] { textToInt(QStringLiteral("12x")); });
        QTRY_COMPARE(dialogs.texts().size(), 1);
        QCOMPARE(dialogs.texts().first(), QStringLiteral("必須輸入整數: 12x"));
        // The key is now in the screen's table.
        bool registered = false;
        for (const auto& m : screen.registeredMessages())
            registered = registered || m.first == QLatin1String("INTEGER_ERROR");
        QVERIFY(registered);
        // With a head of the screen's own: the failure's words second, a generic failure's detail second.
        const FailureWords own = [](const QString& key, const QString& text) {
            return key == QLatin1String("AMOUNT_ERROR") ? QStringLiteral("借貸金額錯誤: ") : text;
        };
        QCOMPARE(failureMessage(ConversionError(QStringLiteral("inf"), ConversionError::Amount), own),
                 QStringLiteral("借貸金額錯誤: inf"));
        QCOMPARE(failureMessage(ConversionError(QStringLiteral("inf"), ConversionError::Amount), own,
                                QStringLiteral("操作失敗.")),
                 QStringLiteral("操作失敗.\n借貸金額錯誤: inf"));
        QCOMPARE(failureMessage(std::runtime_error("orcus: bad zip"), own, QStringLiteral("操作失敗.")),
                 QStringLiteral("操作失敗.\norcus: bad zip"));
        screen.hide();
    }

    // Qt's own dialogs and buttons speak Traditional Chinese from the start.
    void qtSpeaksTraditionalChinese()
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("取消"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("開啟"));
        QCOMPARE(QCoreApplication::translate("QColorDialog", "Select Color"), QStringLiteral("選擇顏色"));
        QCOMPARE(QCoreApplication::translate("QFontDialog", "Select Font"), QStringLiteral("選擇字型"));
    }

    // The file chooser (the real one behind FileChooser) speaks the program's words whatever LANG says:
    // a folder is "資料夾", sizes in 位元組 and KB, dates in the program's form; every column as wide as
    // what it shows, and at the dialog's opening size the size, type and date inside the list (the name
    // column gives up its room beyond its widest name).
    void fileChooserShowsTheProgramsForms()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("單據")));
        const QList<QPair<QString, qint64>> files{{QStringLiteral("帳目.csv"), 378}, {QStringLiteral("b.pdf"), 14633}};
        for (const auto& [name, size] : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, 'x'));
        }
        const QDateTime modified(QDate(2025, 3, 4), QTime(9, 5));
        for (const QString& name : {QStringLiteral("單據"), files[0].first, files[1].first}) {
            const utimbuf times{modified.toSecsSinceEpoch(), modified.toSecsSinceEpoch()};
            QCOMPARE(utime(QFile::encodeName(dir.filePath(name)).constData(), &times), 0);
        }
        // Qt's dialog opens as a person's first one does: no widths it kept from an earlier one.
        QStandardPaths::setTestModeEnabled(true);
        {
            QSettings kept(QSettings::UserScope, QStringLiteral("QtProject"));
            QVERIFY2(kept.fileName().contains(QLatin1String(".qttest")), qPrintable(kept.fileName()));
            kept.remove(QStringLiteral("FileDialog"));
        }
        FileChooser* installed = FileChooser::install(nullptr);
        const QMap<QString, QStringList> expected{
            {QStringLiteral("單據"), {QString(), QStringLiteral("資料夾"), QStringLiteral("2025/03/04 09:05")}},
            {files[0].first, {QStringLiteral("378 位元組"), QStringLiteral("CSV 檔案"), QStringLiteral("2025/03/04 09:05")}},
            {files[1].first, {QStringLiteral("14.29 KB"), QStringLiteral("PDF 檔案"), QStringLiteral("2025/03/04 09:05")}}};
        QMap<QString, QStringList> seen;
        QStringList cut, captions;
        QSize opening;
        watchModal<QFileDialog>([&](QFileDialog* dialog) {
            auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(details);
            QVERIFY(details->isVisible());
            opening = dialog->size();
            const QModelIndex root = details->rootIndex();
            QTRY_COMPARE(details->model()->rowCount(root), 3);
            QTest::qWait(50);
            // As the list opens, before a cell is brought into view, every size, type and date is whole
            // inside it: none passes its right edge.
            const QList<DrawnText> opened = drawnTexts(details->viewport());
            for (int r = 0; r < 3; ++r)
                for (int c = 1; c < 4; ++c) {
                    const QModelIndex index = details->model()->index(r, c, root);
                    const DrawnText drawn = textIn(opened, details->visualRect(index));
                    if (drawn.text != index.data().toString() || drawn.rect.left() < 0 ||
                        drawn.rect.right() > details->viewport()->rect().right())
                        cut << QStringLiteral("\"%1\" as the list opens: \"%2\" from %3 to %4, the list %5 wide")
                                   .arg(index.data().toString(), drawn.text)
                                   .arg(drawn.rect.left())
                                   .arg(drawn.rect.right())
                                   .arg(details->viewport()->width());
                }
            for (int c = 0; c < 4; ++c) captions << details->model()->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < 3; ++r) {
                const QString name = details->model()->index(r, 0, root).data().toString();
                for (int c = 0; c < 4; ++c) {
                    const QModelIndex index = details->model()->index(r, c, root);
                    const ShownCell shown = shownCell(details, index);
                    if (c > 0) seen[name] << shown.text;
                    if (shown.text != index.data().toString() || !shown.whole)
                        cut << QStringLiteral("%1 \"%2\" shows \"%3\"").arg(name, index.data().toString(), shown.text);
                }
            }
        });
        const QString chosen = FileChooser::current().openFileName(nullptr, QStringLiteral("開啟"), dir.path(),
                                                                   QStringLiteral("所有檔案 (*)"));
        FileChooser::install(installed);
        QVERIFY(chosen.isEmpty());
        QVERIFY2(opening.width() <= 600 && opening.height() <= 420, "not the dialog's opening size");
        QCOMPARE(captions, (QStringList{"名稱", "大小", "型態", "修改日期"}));
        QCOMPARE(seen, expected);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // Qt's own widgets keep the program's form whatever LANG says: the date box's calendar heads its
    // month in Traditional Chinese and starts its weeks on Sunday.
    void qtWidgetsKeepTheProgramsForm()
    {
        DateField box;
        QTest::keyClicks(&box, QStringLiteral("2024/6/3"));
        box.showCalendar();
        QCalendarWidget* calendar = box.calendar();
        QVERIFY(calendar);
        const auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("6月"));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
        calendar->window()->hide();
    }
};

int main(int argc, char** argv)
{
    LumoraApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Application.moc"
