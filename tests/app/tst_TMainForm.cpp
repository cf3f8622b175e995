// The main window's actions, keys, menus, reset, password change and closing.

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ProgressWatch.h"
#include "RecordBuilders.h"
#include "AppTestSupport.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "app/PasswordHash.h"
#include "shell/Services.h"
#include "app/TMainForm.h"
#include "app/TPasswordForm.h"
#include "core/Core.h"
#include "store/LedgerTotals.h"

using namespace apptest;
using lumora::PasswordHash;

// Ties the type into Qt's meta-type system, through which the key column of the data table below
// is added and fetched.
Q_DECLARE_METATYPE(QKeySequence)

class MainWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Answers are queued with answer() before the action that asks. Each question or message shown
    // is recorded in asked, so the tests can compare both the wording and the number of dialogs.
    // One object serves the whole run, so init() empties both lists before every test.
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    // Both scopes are declared after the objects they point to, so they are destroyed first and
    // never refer to a dead dialogs or desktop.
    std::unique_ptr<ScopedService<DialogService>> useDialogs;
    std::unique_ptr<ScopedService<DesktopService>> useDesktop;
    // Owned here and deleted in cleanup(), after the form, because the form's options hold a
    // pointer to the factory inside it.
    RecordingFactory* screens = nullptr;
    TMainForm* form = nullptr;
    // Numbers the company folders, Co1, Co2 and so on, so that every open() in the one temporary
    // directory gets a fresh company. keysOpenTheirScreens opens two for each data row.
    int companies = 0;

    // A running main window of a new company, shown and active.
    void open(int edition = 2, bool allScreens = true)
    {
        screens = new RecordingFactory;
        // Registration comes before the window is built, because the actions take their enabled
        // state from the factory at that point. Passing allScreens as false leaves the factory
        // empty, for missingScreensAreDisabled.
        if (allScreens) screens->registerAll();
        TMainFormOptions options;
        options.workingDir = makeCompany(tmp, QStringLiteral("Co%1").arg(++companies));
        options.edition = edition;
        options.factory = &screens->factory;
        options.startWhenShown = false;
        form = new TMainForm(nullptr, options);
        // The start is driven by hand, and its outcome checked, before the window is shown.
        form->FormShow();
        QCOMPARE(int(form->startState()), int(TMainForm::StartState::Running));
        form->show();
        form->activateWindow();
        // Shortcuts reach a window only while it is active, so the key tests depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(form));
        // Drops whatever the start itself opened or asked, so a test compares only the effects of
        // its own actions.
        screens->opened.clear();
        dialogs.asked.clear();
    }

    // Books as the reset meets them: a voucher in a closed period, two after the closing, the first
    // of those named by a document of each kind, a payment naming none, balances, a voucher's picture.
    void addBooks()
    {
        // The closing is dated at the end of 2023, so voucher 1 of June 2023 falls inside the
        // closed period and vouchers 2 and 3 of February 2024 fall after it.
        storeClosing(tavixTDateTime(2023, 12, 31, 23, 59, 0));
        storeVoucher(1, tavixTDateTime(2023, 6, 1, 9, 0, 0), {{1210, 30}, {4100, -30}});
        // This reference is kept because the receivable, receipt, payable and first payment below
        // all name voucher 2. The lines of each voucher here sum to zero, for example 5 and -5.
        const dbReference<GeneralLedger> gl =
            storeVoucher(2, tavixTDateTime(2024, 2, 1, 9, 0, 0), {{1210, 5}, {2230, -5}});
        storeVoucher(3, tavixTDateTime(2024, 2, 1, 15, 0, 0), {{1210, 7.5}, {4100, -7.5}});
        Customer c;
        c.amount = 120;
        const dbReference<Customer> customer = insert(c);
        Supplier s;
        s.amount = 80;
        insert(s);
        Receivable r;
        r.customer = customer;
        r.gl = gl;
        insert(r);
        Receive rc;
        rc.gl = gl;
        insert(rc);
        Payable p;
        p.gl = gl;
        insert(p);
        Pay pay;
        pay.gl = gl;
        insert(pay);
        Pay loose; // a payment without a voucher is no document of one
        insert(loose);
        // The books have to be committed, since the tests roll back later to see what the reset
        // itself left in the database. Without this, that rollback would remove the books as well.
        db.commit();
        QDir().mkpath(dataFolderPath(QStringLiteral("images")));
        // The picture carries the number of voucher 2. The file is expected to survive both a
        // completed reset and a failed one.
        QFile picture(dataFolderPath(QStringLiteral("images/2.jpg")));
        QVERIFY(picture.open(QIODevice::WriteOnly) && picture.write("jpeg") == 4);
    }

    // Returns the first column of each row as text, which is why the queries below join their
    // columns into a single string with ||.
    static QStringList lines(const char* sql)
    {
        QStringList rows;
        dbStatement st(QString::fromLatin1(sql));
        while (st.next()) rows << st.text(0);
        return rows;
    }
    // One string for each day and account, in a fixed order, so that two lists can be compared
    // directly.
    static QStringList keptTotals()
    {
        return lines("SELECT day || ' ' || accCat || ' ' || units FROM LedgerDayTotal5 ORDER BY day, accCat");
    }
    // The totals a rebuild from the lines gives, the books left as they are.
    static QStringList rebuiltTotals()
    {
        // The rebuild runs inside a savepoint. Its rows are read before the rollback, which then
        // puts the kept totals back, so a caller can compare both versions without the check
        // repairing what it checks.
        dbSavepoint undo;
        ledgerTotals::rebuild(db);
        const QStringList rows = keptTotals();
        undo.rollback();
        return rows;
    }
    // Everything the reset may touch, row by row, with the triggers that keep the totals.
    static QStringList books()
    {
        // The letters in front of the ids (R, RC, P, PY and so on) keep rows of different tables
        // apart in the one flat list. The trigger texts are included so that a trigger lost or
        // altered by the reset shows up as a difference too.
        QStringList all;
        for (const char* sql :
             {"SELECT oid || ' ' || id || ' ' || transDate FROM GeneralLedger ORDER BY oid",
              "SELECT oid || ' ' || generalLedger || ' ' || accCat || ' ' || value FROM Voucher ORDER BY oid",
              "SELECT 'R ' || oid || ' ' || gl FROM Receivable", "SELECT 'RC ' || oid || ' ' || gl FROM Receive",
              "SELECT 'P ' || oid || ' ' || gl FROM Payable", "SELECT 'PY ' || oid || ' ' || gl FROM Pay ORDER BY oid",
              "SELECT 'C ' || oid || ' ' || amount FROM Customer", "SELECT 'S ' || oid || ' ' || amount FROM Supplier",
              "SELECT 'Y ' || oid || ' ' || transDate FROM YearEnd",
              "SELECT name || ' ' || sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"})
            all << lines(sql);
        return all << keptTotals();
    }

    int rows(dbTableDescriptor& t) { return rowCount(t); }

private Q_SLOTS:
    void initTestCase()
    {
        // Installed once for all the tests; from here on the window's questions and file openings
        // go to the recording objects instead of the real desktop.
        useDialogs = std::make_unique<ScopedService<DialogService>>(&dialogs);
        useDesktop = std::make_unique<ScopedService<DesktopService>>(&desktop);
    }
    void init()
    {
        dialogs.asked.clear();
        dialogs.answers.clear();
        desktop.opened.clear();
    }
    // Runs after every test and data row, and is also called by keysOpenTheirScreens between two
    // windows. Resetting the pointers to null makes a second call harmless.
    void cleanup()
    {
        // The window goes before the factory it was given.
        delete form;
        form = nullptr;
        delete screens;
        screens = nullptr;
        if (db.isOpen()) {
            // Uncommitted work is discarded before closing, so the next open() starts with no
            // transaction left over.
            db.rollback();
            db.close();
        }
    }

    void keysOpenTheirScreens_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("opened");
        const QString backupCheck = QStringLiteral("TBackupForm::CheckDailyBackup");
        QTest::newRow("F2") << QKeySequence(Qt::Key_F2) << "TAccCatForm";
        // The F3 key is expected to leave two entries, the voucher screen and then the daily
        // backup check. They are joined by a comma here and split again in the test.
        QTest::newRow("F3") << QKeySequence(Qt::Key_F3) << "TGeneralLedgerForm," + backupCheck;
        QTest::newRow("F4") << QKeySequence(Qt::Key_F4) << "TGeneralLedgerListForm";
        QTest::newRow("F5") << QKeySequence(Qt::Key_F5) << "TTrialBalanceForm";
        QTest::newRow("F6") << QKeySequence(Qt::Key_F6) << "TBalanceSheetForm";
        QTest::newRow("F7") << QKeySequence(Qt::Key_F7) << "TProfitLostForm";
        QTest::newRow("F8") << QKeySequence(Qt::Key_F8) << "TYearEndForm";
        QTest::newRow("F9") << QKeySequence(Qt::Key_F9) << "TAnalyseForm";
        QTest::newRow("F10") << QKeySequence(Qt::Key_F10) << "TBackupForm";
        QTest::newRow("F11") << QKeySequence(Qt::Key_F11) << "TQuickForm";
        QTest::newRow("Ctrl+K") << QKeySequence(Qt::CTRL | Qt::Key_K) << "TCustomerListForm";
        QTest::newRow("Ctrl+S") << QKeySequence(Qt::CTRL | Qt::Key_S) << "TSupplierListForm";
        QTest::newRow("Ctrl+B") << QKeySequence(Qt::CTRL | Qt::Key_B) << "TReceivableListForm";
        QTest::newRow("Ctrl+R") << QKeySequence(Qt::CTRL | Qt::Key_R) << "TReceiveListForm";
        QTest::newRow("Ctrl+A") << QKeySequence(Qt::CTRL | Qt::Key_A) << "TPayableListForm";
        QTest::newRow("Ctrl+P") << QKeySequence(Qt::CTRL | Qt::Key_P) << "TPayListForm";
        QTest::newRow("Ctrl+Alt+S") << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S) << "TSampleForm";
        // An empty text means that the key must open nothing, in either edition.
        QTest::newRow("Ctrl+D") << QKeySequence(Qt::CTRL | Qt::Key_D) << "";
        QTest::newRow("Ctrl+H") << QKeySequence(Qt::CTRL | Qt::Key_H) << "";
        QTest::newRow("Ctrl+E") << QKeySequence(Qt::CTRL | Qt::Key_E) << "";
        QTest::newRow("Ctrl+Q") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "";
    }
    void keysOpenTheirScreens()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, opened);
        // Splitting an empty text would give a list holding one empty string, not an empty list,
        // so that case is handled apart.
        const QStringList expected = opened.isEmpty() ? QStringList() : opened.split(QLatin1Char(','));
        for (int edition : {2, 0}) {
            open(edition);
            QTest::keySequence(form, key);
            // Edition 0 has no party screens: their keys do nothing there.
            const bool party = QByteArray(QTest::currentDataTag()).startsWith("Ctrl+") &&
                               QString::fromLatin1(QTest::currentDataTag()).size() == 6 && !expected.isEmpty();
            // The row's name decides whether it is a party key: it starts with "Ctrl+" and has six
            // characters. "Ctrl+K" qualifies and must open nothing in edition 0, while
            // "Ctrl+Alt+S" has ten characters and must open TSampleForm in both editions. A new
            // row named in this pattern falls under the same rule.
            QCOMPARE(screens->opened, edition == 0 && party ? QStringList() : expected);
            // The first window and its database must be gone before the loop opens the next
            // company.
            cleanup();
        }
    }

    void missingScreensAreDisabled()
    {
        open(2, false);
        screens->add(QStringLiteral("TAccCatForm"));
        QVERIFY(!form->accCatAction->isEnabled()); // registered after the window was built
        // Registering a screen does not enable its action by itself; the state changes only when
        // the actions are refreshed.
        form->refreshActions();
        QVERIFY(form->accCatAction->isEnabled());
        // Buttons and menu items follow the action they stand for: XiButton5 is enabled along with
        // accCatAction, while the controls of unregistered screens stay disabled.
        QVERIFY(form->XiButton5->isEnabled());
        QVERIFY(!form->glAction->isEnabled());
        QVERIFY(!form->XiButton9->isEnabled());
        QVERIFY(!form->findChild<QAction*>(QStringLiteral("F41"))->isEnabled());
        QVERIFY(!form->detailReport->isEnabled());
        // Help, exit and reset open no screen from the factory, so they stay enabled however
        // little is registered.
        QVERIFY(form->helpAction->isEnabled() && form->exitAction->isEnabled() && form->resetAction->isEnabled());
        // A disabled entry must ignore its key as well as its button. F2 then shows that keys do
        // arrive and that only the missing screens are silent.
        QTest::keyClick(form, Qt::Key_F4);
        QTest::mouseClick(form->XiButton9, Qt::LeftButton);
        QVERIFY(screens->opened.isEmpty());
        QTest::keyClick(form, Qt::Key_F2);
        QCOMPARE(screens->opened, QStringList{QStringLiteral("TAccCatForm")});
    }

    void buttonsMenusAndLabelsOpenTheirScreens()
    {
        open();
        // Pairs the object name of a control with the screen it must open. The names cover push
        // buttons, labels and menu actions alike.
        const QList<QPair<QString, QString>> table = {
            {QStringLiteral("XiButton5"), QStringLiteral("TAccCatForm")},
            {QStringLiteral("XiButton7"), QStringLiteral("TTrialBalanceForm")},
            {QStringLiteral("XiButton12"), QStringLiteral("TQuickForm")},
            {QStringLiteral("F101"), QStringLiteral("TBackupForm")},
            {QStringLiteral("F41"), QStringLiteral("TGeneralLedgerListForm")},
            {QStringLiteral("detailReport"), QStringLiteral("TCheckLedgerForm")},
            {QStringLiteral("generalLedgerReport"), QStringLiteral("TLedgerReporttForm")},
            {QStringLiteral("receiveReport"), QStringLiteral("TReceiveReportForm")},
            {QStringLiteral("payReport"), QStringLiteral("TPayReportForm")},
            {QStringLiteral("customerButton"), QStringLiteral("TCustomerListForm")},
            {QStringLiteral("N11"), QStringLiteral("TPayListForm")},
            {QStringLiteral("accountAnalyse"), QStringLiteral("TAnalyseForm")},
            {QStringLiteral("N2"), QStringLiteral("TTeamviewerForm")},
            {QStringLiteral("Label2"), QStringLiteral("TCustomerListForm")},
            {QStringLiteral("Label8"), QStringLiteral("TPayListForm")},
        };
        for (const auto& [control, screen] : table) {
            screens->opened.clear();
            // The kind of control is found by trying each type in turn, since findChild returns
            // null when no child has both that type and that name. A name matching none of them
            // fails the test and is printed.
            if (auto* button = form->findChild<QPushButton*>(control))
                QTest::mouseClick(button, Qt::LeftButton);
            else if (auto* label = form->findChild<QLabel*>(control))
                QTest::mouseClick(label, Qt::LeftButton);
            else if (auto* item = form->findChild<QAction*>(control))
                item->trigger();
            else
                QFAIL(qPrintable(control));
            // Comparing the whole list also catches a control that opens its screen twice or opens
            // another one besides.
            QCOMPARE(screens->opened, QStringList{screen});
        }
        // Captions as the user sees them.
        QCOMPARE(form->XiButton6->text(), QStringLiteral("建立傳票 F3"));
        // Menu items show their action's key in the key column.
        QCOMPARE(form->findChild<QAction*>(QStringLiteral("N4"))->text(), QStringLiteral("應收\tCtrl+B"));
        // Qt shows the part of a menu text after the tab in the shortcut column. Here that part is
        // the key of the customer action, whose real shortcut is checked below.
        QCOMPARE(form->findChild<QAction*>(QStringLiteral("customerButton"))->text(),
                 QStringLiteral("客戶(&C)\tCtrl+K"));
        QCOMPARE(form->findChild<QAction*>(QStringLiteral("F101"))->text(), QStringLiteral("資料庫備份 (&B)\tF10"));
        // This item has no key, so its text has no tab.
        QCOMPARE(form->passwordMenuItem->text(), QStringLiteral("登入密碼設定 (&P)"));
        QCOMPARE(form->customerAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
        QVERIFY(!form->saleReport->isVisible());
    }

    // A hot-key label under the pointer turns white and back to yellow when it leaves, in the
    // screen's own font throughout.
    void hotkeyLabelsKeepTheirFont()
    {
        open();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto* label = form->findChild<QLabel*>(QStringLiteral("Label2"));
        QVERIFY(label);
        const QFont resting = label->font();
        const QString family = resting.family();
        // Reads the palette anew on each call, so the same lambda serves before, during and after
        // the hover.
        const auto colour = [label] { return label->palette().color(label->foregroundRole()); };
        QCOMPARE(colour(), QColor(Qt::yellow));
        QTest::mouseMove(label, label->rect().center());
        // The move is also sent straight to the label, so the result does not depend on the
        // platform delivering the pointer movement. No button is pressed, as in a plain hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(label->rect().center()), label->mapToGlobal(QPointF(label->rect().center())),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &move);
        QCOMPARE(colour(), QColor(Qt::white));
        QCOMPARE(label->font(), resting);
        // Sent directly for the same reason; the pointer itself is not moved away.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        QCOMPARE(colour(), QColor(Qt::yellow));
        QCOMPARE(label->font(), resting);
        QCOMPARE(label->font().family(), family);
    }

    void helpOpensTheIndexPageWhenThereIsOne()
    {
        open();
        QTest::keyClick(form, Qt::Key_F1);
        // With no help page in the company's folder, F1 must not ask the desktop to open anything.
        QVERIFY(desktop.opened.isEmpty());
        const QString page = dataFolderPath(QStringLiteral("help/index.htm"));
        QDir().mkpath(QFileInfo(page).path());
        // An empty file is enough, because the test only needs the page to exist. The temporary
        // QFile closes it again at the end of the statement.
        QFile(page).open(QIODevice::WriteOnly);
        QTest::keyClick(form, Qt::Key_F1);
        QCOMPARE(desktop.openedFiles(), QStringList{page});
    }

    void closingAsksFirst()
    {
        open();
        QSignalSpy ends(form, &TMainForm::programEnds);
        // The answer has to be queued before the key is sent, since the question is asked while
        // the key is being handled.
        dialogs.answer(false);
        QTest::keyClick(form, Qt::Key_F12);
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("關閉系統?")});
        QVERIFY(!dialogs.asked.last().flag); // No has the focus
        QVERIFY(form->isVisible());
        QCOMPARE(ends.count(), 0);
        // A refused closing must not run the backup on exit either.
        QVERIFY(screens->opened.isEmpty());
        QTest::keyClick(form, Qt::Key_F2); // the keys still work
        QCOMPARE(screens->opened, QStringList{QStringLiteral("TAccCatForm")});

        screens->opened.clear();
        dialogs.answer(true);
        // The second attempt goes through the menu item instead of F12, so both ways out are
        // covered.
        form->findChild<QAction*>(QStringLiteral("Esc1"))->trigger();
        QVERIFY(!form->isVisible());
        QCOMPARE(ends.count(), 1);
        QCOMPARE(screens->opened, QStringList{QStringLiteral("TBackupForm::BackupOnExit")});
        // Once the window has closed, its actions hold no shortcuts, and the menu text below has
        // lost its tab and key as well.
        for (QAction* a : form->ActionList1) QVERIFY(a->shortcut().isEmpty());
        QCOMPARE(form->findChild<QAction*>(QStringLiteral("F21"))->text(), QStringLiteral("科目表設定 (&S)"));
    }

    void resetDeletesVouchersAndTheirDocuments()
    {
        open();
        addBooks();

        // No, then a wrong command password: nothing changes.
        dialogs.answer(false);
        // The first attempt stops at the question and the second at the password. Together they
        // leave four texts: the question twice, the password prompt and the error message.
        QTest::keySequence(form, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
        dialogs.answer(true);
        dialogs.answer(true, QStringLiteral("CLEARALL"));
        QTest::keySequence(form, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
        QCOMPARE(dialogs.texts(), (QStringList{QStringLiteral("刪除所有傳票?"), QStringLiteral("刪除所有傳票?"),
                                               QStringLiteral("請輸入指令密碼:"), QStringLiteral("指令密碼錯誤.")}));
        // Index 2 is the password prompt, after the two questions.
        QCOMPARE(dialogs.asked.at(2).value, QString()); // plain entry, empty start
        QCOMPARE(rows(GeneralLedger::dbDescriptor()), 3);
        QCOMPARE(rows(Pay::dbDescriptor()), 2);

        dialogs.asked.clear();
        dialogs.answer(true);
        // The password is taken from the form itself, so the test does not depend on its value.
        dialogs.answer(true, TMainForm::commandPassword());
        // Must exist before the key is sent, because the whole reset runs inside keySequence and
        // the progress window is gone when it returns.
        ProgressWatch progress;
        QTest::keySequence(form, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
        // Only the question and the password prompt: a successful reset shows no closing message.
        QCOMPARE(dialogs.asked.size(), 2);
        // The progress was shown over the main window and went to the last voucher.
        QCOMPARE(progress.shown.size(), 1);
        QCOMPARE(progress.text, QStringLiteral("刪除傳票中..."));
        QCOMPARE(progress.owner, form);
        // One step for each of the three vouchers, the one in the closed period included.
        QCOMPARE(progress.maximum, 3);
        QCOMPARE(progress.values.last(), 3);
        QVERIFY(!qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()));

        // Anything the reset had left uncommitted would come back with this rollback, so the
        // counts below prove that it committed.
        db.rollback(); // committed
        QCOMPARE(rows(GeneralLedger::dbDescriptor()), 0); // the closed period's too
        QCOMPARE(rows(Voucher::dbDescriptor()), 0);
        QCOMPARE(rows(Receivable::dbDescriptor()), 0);
        QCOMPARE(rows(Receive::dbDescriptor()), 0);
        QCOMPARE(rows(Payable::dbDescriptor()), 0);
        // The payment that names no voucher stays, so the count goes from 2 to 1, not to 0.
        QCOMPARE(rows(Pay::dbDescriptor()), 1);
        dbCursor<Customer> c;
        c.select();
        // The customer and supplier records stay; only their balances, 120 and 80 before, go to
        // zero.
        QCOMPARE(c->amount, 0.0);
        dbCursor<Supplier> s;
        s.select();
        QCOMPARE(s->amount, 0.0);
        // The accounts and the closing are not part of what the reset deletes.
        QCOMPARE(rows(AccCat::dbDescriptor()), 52);
        QCOMPARE(rows(YearEnd::dbDescriptor()), 1);
        QVERIFY(QFile::exists(dataFolderPath(QStringLiteral("images/2.jpg"))));
        // The kept totals are what a rebuild gives, and their triggers are in place for the next voucher.
        QCOMPARE(keptTotals(), QStringList());
        QCOMPARE(rebuiltTotals(), QStringList());
        QVERIFY(ledgerTotals::current(db));
        // A new voucher with two lines on one day, for accounts 1210 and 4100, must produce two
        // totals through the triggers alone. This would fail if the reset had dropped the triggers
        // and not put them back.
        storeVoucher(4, tavixTDateTime(2024, 3, 1, 9, 0, 0), {{1210, 2}, {4100, -2}});
        QCOMPARE(keptTotals().size(), 2);
        QCOMPARE(keptTotals(), rebuiltTotals());
    }

    void resetFailingPartWayLeavesTheBooksAsTheyWere()
    {
        open();
        addBooks();
        // Checks the starting point, so that a difference found after the failure can only come
        // from the reset.
        QCOMPARE(keptTotals(), rebuiltTotals());
        const QStringList before = books();
        // Guards against comparing two nearly empty lists. addBooks contributes 17 rows (3
        // vouchers, 6 lines, 5 documents, 2 balances and 1 closing), and the triggers and totals
        // bring the list above 20.
        QVERIFY(before.size() > 20);
        // The last voucher cannot go: the documents, the balances and the other vouchers went before it.
        db.exec("CREATE TEMP TRIGGER refuse_last BEFORE DELETE ON GeneralLedger WHEN OLD.id = 3 "
                "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
        // Creating a trigger is part of the transaction in SQLite, so it is committed here;
        // otherwise the rollback of the failing reset could remove it. Being a TEMP trigger, it
        // belongs to this connection and is not written to the company's file.
        db.commit();

        dialogs.answer(true);
        dialogs.answer(true, TMainForm::commandPassword());
        ProgressWatch progress;
        QTest::keySequence(form, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
        QCOMPARE(progress.shown.size(), 1);
        // The question, the password prompt and then the failure message, of which only the
        // beginning is compared.
        QCOMPARE(dialogs.asked.size(), 3);
        QVERIFY(dialogs.asked.last().text.startsWith(QStringLiteral("操作失敗, 所有更改已取消.")));
        QVERIFY(!qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()));

        db.exec("DROP TRIGGER temp.refuse_last");
        // Leaves only committed data to be read, so a reset that had committed some of its
        // deletions before failing would show up in the comparison below.
        db.rollback();
        QCOMPARE(books(), before);
        QVERIFY(ledgerTotals::current(db));
        QVERIFY(QFile::exists(dataFolderPath(QStringLiteral("images/2.jpg"))));
    }

    void passwordChange()
    {
        open();
        // Fills in and submits the password form once. The handler is set up before the menu item
        // is triggered, because the trigger does not return until the modal form has closed.
        auto change = [this](const QString& old, const QString& typedNew, const QString& verify, bool thenCancel) {
            whenModal<TPasswordForm>([=](TPasswordForm* f) {
                // The old password box is shown only when a password is already set, so it is
                // skipped for the first change.
                if (f->oldPassword->isVisible()) QTest::keyClicks(f->oldPassword, old);
                QTest::keyClicks(f->newPassword, typedNew);
                QTest::keyClicks(f->verifyPassword, verify);
                QTest::keyClick(f->verifyPassword, Qt::Key_Return);
                // After a refused change the form stays open. Escape closes it, since otherwise
                // the modal loop would not end and the test would hang.
                if (thenCancel && f->isVisible()) QTest::keyClick(f, Qt::Key_Escape);
            });
            form->passwordMenuItem->trigger();
        };
        auto stored = [] {
            // The rollback makes sure that the value read is the committed one.
            db.rollback();
            dbCursor<Config> c;
            c.select();
            return c->password;
        };

        // From none to one: no old password is asked.
        change(QString(), QStringLiteral("Abc"), QStringLiteral("Abc"), false);
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("登入密碼已成功更改.")});
        // The database holds a hash and not the typed text, so the password is checked with
        // verify() instead of by comparing strings.
        QVERIFY(PasswordHash::isHashed(stored()));
        QVERIFY(PasswordHash::verify(QStringLiteral("Abc"), stored()));

        // Mismatch is told before the old password is looked at; a wrong old one is told too.
        const QString before = stored();
        dialogs.asked.clear();
        // Both mistakes are made at once, a wrong old password and two different new ones, and
        // only the mismatch may be reported.
        change(QStringLiteral("wrong"), QStringLiteral("x"), QStringLiteral("y"), true);
        // Differs from the stored "Abc" only in the case of one letter, which shows that the check
        // is case sensitive.
        change(QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("x"), true);
        QCOMPARE(dialogs.texts(), (QStringList{QStringLiteral("兩個新密碼不相同."), QStringLiteral("舊密碼錯誤.")}));
        QCOMPARE(stored(), before);

        // The right old password and two empty boxes switch the login off.
        dialogs.asked.clear();
        // Typing empty texts leaves both new boxes blank; that is accepted as a change, and an
        // empty password is stored instead of the hash of an empty text.
        change(QStringLiteral("Abc"), QString(), QString(), false);
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("登入密碼已成功更改.")});
        QVERIFY(stored().isEmpty());
    }
};

// Supplies main() with the application object that the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "tst_TMainForm.moc"
