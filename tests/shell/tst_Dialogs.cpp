/*
 * Checks the program's modal questions, notices, text prompts and save chooser by operating the
 * real windows while they are open. The calls under test return their answer once the window is
 * closed, so a test first hands DialogDriver a step with next() and then makes the call. The step
 * looks at the dialog and presses a key, and the return value is compared afterwards. The last two
 * tests put ScriptedDialogs in place of the dialog service, so the program's questions are
 * answered from a queue and logged.
 */
#include "DialogDriver.h"

#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/TInputForm.h"
#include "shell/TWarningForm.h"
#include "shell/TYesNoForm.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for its
// namesake, which then runs once per row.
class DialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void yesNoKeys_data()
    {
        QTest::addColumn<bool>("yesFirst");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("expected");
        // Enter follows yesFirst, so it appears with both values.
        QTest::newRow("Enter answers No") << false << int(Qt::Key_Return) << false;
        QTest::newRow("Enter with yesFirst answers Yes") << true << int(Qt::Key_Return) << true;
        // From here on each key is paired with the default that would give the opposite answer: F4
        // and Y must return true although No is first, N and Esc false although Yes is. A pass
        // therefore shows the key at work and not the default.
        QTest::newRow("F4") << false << int(Qt::Key_F4) << true;
        QTest::newRow("Y") << false << int(Qt::Key_Y) << true;
        QTest::newRow("N with yesFirst") << true << int(Qt::Key_N) << false;
        QTest::newRow("Esc with yesFirst") << true << int(Qt::Key_Escape) << false;
    }

    void yesNoKeys()
    {
        QFETCH(bool, yesFirst);
        QFETCH(int, key);
        QFETCH(bool, expected);
        DialogDriver d;
        // The step must be queued before askYesNo, which does not return until the dialog is
        // answered. A failed check in the lambda leaves the lambda alone, before the key is sent,
        // and the test function carries on.
        d.next([&](QDialog* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("信息"));
            QCOMPARE(dlg->findChild<QLabel*>(QStringLiteral("msg"))->text(), QStringLiteral("刪除這張傳票?"));
            DialogDriver::key(dlg, key);
        });
        QCOMPARE(askYesNo(QStringLiteral("刪除這張傳票?"), nullptr, yesFirst), expected);
        // Without this a step that never ran would go unnoticed in the rows that expect false, as
        // its checks would not have been made either.
        QVERIFY(d.ran);
        QVERIFY(!d.stillOpen);
    }

    void yesNoMessagePosition()
    {
        // The two lengths sit on either side of the limit: 49 characters put the label at y 40, 50
        // characters move it up to 32.
        for (int length : {49, 50}) {
            DialogDriver d;
            // Neither expected position, so the comparison fails if the step does not run.
            int top = -1;
            d.next([&](QDialog* dlg) {
                top = dlg->findChild<QLabel*>(QStringLiteral("msg"))->y();
                DialogDriver::key(dlg, Qt::Key_Escape);
            });
            askYesNo(QString(length, QChar(u'字')));
            QCOMPARE(top, length < 50 ? 40 : 32);
        }
    }

    void infoHasOneCentredButton()
    {
        DialogDriver d;
        d.next([&](QDialog* dlg) {
            auto* yes = dlg->findChild<QPushButton*>(QStringLiteral("YesButton"));
            // isHidden() tells whether the button itself was hidden, whatever the state of its
            // parents. The button still exists in a notice, so findChild returns it here.
            QVERIFY(dlg->findChild<QPushButton*>(QStringLiteral("NoButton"))->isHidden());
            QCOMPARE(yes->text(), QStringLiteral("確定"));
            QCOMPARE(yes->x(), 350);
            // Focus is checked before the key is sent, as Enter is expected to close the notice
            // through this button.
            QVERIFY(yes->hasFocus());
            DialogDriver::key(dlg, Qt::Key_Return);
        });
        showInfo(QStringLiteral("儲存完成"));
        QVERIFY(d.ran);
        QVERIFY(!d.stillOpen);
    }

    void warningButtons()
    {
        // Without the Yes button the No button reads "關閉 Esc", and F4 still confirms.
        DialogDriver d;
        d.next([&](QDialog* dlg) {
            QVERIFY(dlg->findChild<QPushButton*>(QStringLiteral("YesButton"))->isHidden());
            QCOMPARE(dlg->findChild<QPushButton*>(QStringLiteral("NoButton"))->text(), QStringLiteral("關閉 Esc"));
            QCOMPARE(dlg->windowTitle(), QStringLiteral("警告信息"));
            DialogDriver::key(dlg, Qt::Key_F4);
        });
        // True although the Yes button is hidden: the result follows the key and not the visible
        // buttons.
        QVERIFY(showWarning(QStringLiteral("資料已被修改")));

        // The same warning with its third argument true shows both buttons with their longer
        // captions, and Esc must now give false.
        DialogDriver withYes;
        withYes.next([&](QDialog* dlg) {
            auto* yes = dlg->findChild<QPushButton*>(QStringLiteral("YesButton"));
            QVERIFY(!yes->isHidden());
            QCOMPARE(yes->text(), QStringLiteral("是, 確定 F4"));
            QCOMPARE(dlg->findChild<QPushButton*>(QStringLiteral("NoButton"))->text(),
                     QStringLiteral("不是, 取消 Esc"));
            DialogDriver::key(dlg, Qt::Key_Escape);
        });
        QVERIFY(!showWarning(QStringLiteral("資料已被修改"), nullptr, true));

        DialogDriver click;
        // Covers the mouse path, where no key is involved and the click alone must both close the
        // dialog and make the call return true.
        click.next([&](QDialog* dlg) { dlg->findChild<QPushButton*>(QStringLiteral("YesButton"))->click(); });
        QVERIFY(showWarning(QStringLiteral("?"), nullptr, true));
    }

    void inputEmptyText()
    {
        // Enter never accepts a blank text; F4 only with allowEmpty.
        for (bool allowEmpty : {false, true}) {
            QString value = QStringLiteral("  ");
            // Both start at the value that fails a check below if the step never runs: enterClosed
            // in both rounds, f4Closed in the round with allowEmpty.
            bool enterClosed = true, f4Closed = false;
            DialogDriver d;
            d.next([&](QDialog* dlg) {
                DialogDriver::key(dlg, Qt::Key_Return);
                enterClosed = !dlg->isVisible();
                // F4 is tried just when Enter left the dialog open, since a key sent to a closed
                // dialog would prove nothing about F4.
                if (!enterClosed) {
                    DialogDriver::key(dlg, Qt::Key_F4);
                    f4Closed = !dlg->isVisible();
                }
            });
            // In the round without allowEmpty both keys are refused and the step ends with the
            // dialog still open. The call must come back all the same, with false.
            const bool ok = inputWideText(QStringLiteral("請輸入範本名稱:"), value, nullptr, allowEmpty);
            QVERIFY(!enterClosed);
            QCOMPARE(f4Closed, allowEmpty);
            QCOMPARE(ok, allowEmpty);
            // The two blanks survive both rounds: they are not trimmed when F4 accepts them and
            // not touched when the text is refused.
            QCOMPARE(value, QStringLiteral("  "));
        }
    }

    // With the focus on the button, Enter could reach it as a click and so slip past the check on
    // the text. It must be refused here even though allowEmpty is true, which lets F4 through in
    // inputEmptyText.
    void inputEnterOnOkButtonNeedsText()
    {
        QString value;
        DialogDriver d;
        bool closed = true;
        d.next([&](QDialog* dlg) {
            dlg->findChild<QPushButton*>(QStringLiteral("YesButton"))->setFocus();
            DialogDriver::key(dlg, Qt::Key_Return);
            closed = !dlg->isVisible();
        });
        QVERIFY(!inputWideText(QStringLiteral("?"), value, nullptr, true));
        QVERIFY(!closed);
    }

    void inputModes_data()
    {
        // The start column doubles as a mode switch. The words "UpperCase" and "Password" select a
        // mode and the edit opens empty; other text is shown as a proposal.
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shownAtStart");
        QTest::addColumn<QString>("result");
        // An empty typed column sends just the closing key, so the proposal "2" comes back as it
        // was shown.
        QTest::newRow("proposal accepted") << true << "2"
                                           << "" << int(Qt::Key_Return) << true << "2"
                                           << "2";
        QTest::newRow("proposal replaced") << true << "2"
                                           << "15" << int(Qt::Key_F4) << true << "2"
                                           << "15";
        QTest::newRow("upper case") << true << "UpperCase"
                                    << "ab1c" << int(Qt::Key_Return) << true << ""
                                    << "AB1C";
        // Cancelling leaves the caller's variable alone, so it still holds the mode word
        // "UpperCase" and not an empty string.
        QTest::newRow("upper case cancelled") << true << "UpperCase"
                                              << "ab" << int(Qt::Key_Escape) << false << ""
                                              << "UpperCase";
        QTest::newRow("password") << true << "Password"
                                  << "s3cret" << int(Qt::Key_Return) << true << ""
                                  << "s3cret";
        // The exception to the rule that cancelling keeps the value: here the variable comes back
        // empty.
        QTest::newRow("password cancelled clears") << true << "Password"
                                                   << "x" << int(Qt::Key_Escape) << false << ""
                                                   << "";
        QTest::newRow("narrow upper case") << false << "UpperCase"
                                           << "abc" << int(Qt::Key_Return) << true << ""
                                           << "ABC";
        // The narrow prompt knows "UpperCase" but treats "Password" as ordinary text, which is
        // displayed, not masked, and returned on Enter.
        QTest::newRow("narrow has no password mode") << false << "Password"
                                                     << "" << int(Qt::Key_Return) << true << "Password"
                                                     << "Password";
        QTest::newRow("cancel keeps value") << false << "原值"
                                            << "x" << int(Qt::Key_Escape) << false << "原值"
                                            << "原值";
    }

    void inputModes()
    {
        QFETCH(bool, wide);
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(bool, ok);
        QFETCH(QString, shownAtStart);
        QFETCH(QString, result);
        QString value = start;
        QString shown;
        bool masked = false;
        DialogDriver d;
        d.next([&](QDialog* dlg) {
            auto* edit = dlg->findChild<TALEdit*>(QStringLiteral("inputText"));
            QVERIFY(edit->hasFocus());
            // Text and echo mode are read before anything is typed, because the checks below are
            // about the state in which the dialog opens.
            shown = edit->text();
            masked = edit->echoMode() == QLineEdit::Password;
            if (!typed.isEmpty()) {
                // Selecting everything makes the typed text replace the proposal: "2" with "15"
                // typed gives "15" and not a mixture of both.
                edit->selectAll();
                DialogDriver::type(dlg, typed);
            }
            DialogDriver::key(dlg, key);
        });
        const bool got =
            wide ? inputWideText(QStringLiteral("輸入加入多少行數: "), value) : inputText(QStringLiteral("?"), value);
        QVERIFY(!d.stillOpen);
        QCOMPARE(shown, shownAtStart);
        // Masking needs both the wide prompt and the password word, so the narrow row with the
        // same word expects false.
        QCOMPARE(masked, wide && start == QLatin1String("Password"));
        QCOMPARE(got, ok);
        QCOMPARE(value, result);
    }

    void unansweredDialogIsCancelledHeadless()
    {
        QElapsedTimer t;
        t.start();
        // Must be set before the call. Qt Test also fails the test if the announced message never
        // arrives, so this line checks that the warning is given.
        QTest::ignoreMessage(QtWarningMsg, "unanswered TYesNoForm: 沒有人回答");
        // No step is queued, so the dialog has to end by itself and count as No. The time limit
        // below is generous and just rules out a hang.
        QVERIFY(!askYesNo(QStringLiteral("沒有人回答")));
        QVERIFY(t.elapsed() < 60000);
    }

    // The real save chooser, typed into as a person types: the only question about a file that
    // exists is the program's own, asked once and naming the file really written.
    void saveChooserAsksOnce_data()
    {
        // typed goes into the chooser, onDisk is created beforehand (empty for none), and written
        // is the path expected back after the name has been adjusted.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<QString>("written");
        QTest::newRow("over a file") << "book.pdf"
                                     << "book.pdf"
                                     << "book.pdf";
        // "list.xls" becomes "list.xlsx", which exists, so the question must name the .xlsx
        // although another name was typed.
        QTest::newRow(".xls typed, the .xlsx there") << "list.xls"
                                                     << "list.xlsx"
                                                     << "list.xlsx";
        // The opposite case: the typed file exists, but the adjusted "old.xlsx" does not, so no
        // question is due.
        QTest::newRow(".xls typed and there, no .xlsx") << "old.xls"
                                                        << "old.xls"
                                                        << "old.xlsx";
        QTest::newRow("a new file") << "new.pdf"
                                    << ""
                                    << "new.pdf";
    }

    void saveChooserAsksOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, onDisk);
        QFETCH(QString, written);
        QTemporaryDir dir;
        if (!onDisk.isEmpty()) {
            QFile f(dir.filePath(onDisk));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        ScriptedDialogs dialogs;
        // Declared after dialogs and so destroyed before it, which keeps the installed service
        // valid for as long as it is in use.
        ScopedService<DialogService> use(&dialogs);
        dialogs.answer(true);
        // Any question of the chooser's own is counted and answered Yes.
        int chooserQuestions = 0;
        QTimer boxes;
        boxes.setInterval(10);
        // The timer fires inside the event loop of the open chooser, the one place from which a
        // message box on top of it can be seen and closed. The chooser itself is no QMessageBox,
        // so the cast skips it.
        connect(&boxes, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            ++chooserQuestions;
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
        });
        boxes.start();
        DialogDriver d;
        d.next([&](QDialog* chooser) {
            auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // The field may already hold a name; clearing it makes the typed text the whole name.
            name->clear();
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        const QString path = FileChooser::current().saveTarget(
            nullptr, QStringLiteral("輸出"), dir.path(), QStringLiteral("All (*)"),
            replaceQuestion(QStringLiteral("檔案存在, 取代它嗎?")),
            [](const QString& chosen) { return chosen.endsWith(QLatin1String(".xls")) ? chosen + u'x' : chosen; });
        QVERIFY(d.ran && !d.stillOpen);
        QCOMPARE(path, dir.filePath(written));
        QCOMPARE(chooserQuestions, 0);
        // The expected log follows from the final path: one question for book.pdf and list.xlsx,
        // none for old.xlsx and new.pdf.
        const QStringList asked =
            QFile::exists(path) ? QStringList{QStringLiteral("檔案存在, 取代它嗎?\n") + QDir::toNativeSeparators(path)}
                                : QStringList();
        QCOMPARE(dialogs.texts(), asked);
    }

    void scriptedAnswers()
    {
        ScriptedDialogs dialogs;
        ScopedService<DialogService> use(&dialogs);
        QWidget owner;
        owner.setObjectName(QStringLiteral("GeneralLedgerForm"));
        // Three answers serve five calls. The notice takes none, the question takes the first, the
        // two prompts take the texts, and the warning finds the queue empty.
        dialogs.answer(true);
        dialogs.answer(true, QStringLiteral("abc"));
        dialogs.answer(true, QStringLiteral("   "));
        showInfo(QStringLiteral("完成"), &owner);
        QVERIFY(askYesNo(QStringLiteral("確定?"), &owner));
        QString v = QStringLiteral("UpperCase");
        QVERIFY(inputWideText(QStringLiteral("代碼"), v, &owner));
        // The scripted prompt applies the mode word as the real one does, turning "abc" into
        // "ABC".
        QCOMPARE(v, QStringLiteral("ABC"));
        QString blank = QStringLiteral("x");
        QVERIFY(!inputText(QStringLiteral("名稱"), blank, &owner)); // blank refused, as the dialog would
        QCOMPARE(blank, QStringLiteral("x"));
        QVERIFY(!showWarning(QStringLiteral("沒有答案"), &owner)); // queue empty: No
        QCOMPARE(dialogs.unanswered, 1);
        QCOMPARE(dialogs.texts(), QStringList({"完成", "確定?", "代碼", "名稱", "沒有答案"}));
        // The log keeps the value as it was on entry, before the call changed v. Index 2 is right
        // because the notice is logged too, at index 0.
        QCOMPARE(dialogs.asked[2].value, QStringLiteral("UpperCase"));
        QCOMPARE(dialogs.asked[0].owner, QStringLiteral("GeneralLedgerForm"));
        QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Info), QStringList({"完成"}));
    }
};

QTEST_MAIN(DialogsTest)
#include "tst_Dialogs.moc"
