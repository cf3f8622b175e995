/*
 * Checks the base screens TSForm and TLForm through two small screens: guarded database work,
 * messages, keys, looks, help pages and captions taken from a workbook. The whole run takes place
 * in one temporary folder, made the current directory at the start, because the workbooks are
 * found by the relative path lang/ and the data folder is set to db inside it. Dialogs and the
 * desktop are replaced by recording services where a test needs to see what was asked or opened.
 * The layout tests share one workbook name, so each writes or removes the file before it creates
 * its form.
 */
#include "BiffWriter.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "shell/TLForm.h"
#include "shell/TSForm.h"
#include "core/Amounts.h"
#include "CompanyFixture.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// A screen as the screens of the program are written: messages registered in the constructor,
// fetched again when shown, actions on keys.
class TDeleteTestForm : public TSForm {
    Q_OBJECT
public:
    // Both messages are registered with their default text here, which is what
    // registeredMessages() reports later, whatever default a later fetch passes.
    explicit TDeleteTestForm(QWidget* owner = nullptr) : TSForm(owner)
    {
        setObjectName(QStringLiteral("DeleteTestForm"));
        setWindowTitle(QStringLiteral("刪除測試"));
        MessageText(QStringLiteral("1"), QStringLiteral("確定刪除這筆資料?"));
        MessageText(QStringLiteral("2"), QStringLiteral("資料已刪除."));
        auto* del = addKeyAction(QStringLiteral("deleteAction"), QStringLiteral("刪除 F4"), QKeySequence(Qt::Key_F4),
                                 [this] { deleteActionExecute(); });
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("deleteButton"));
        // Ties the button to the same action as F4, so key and click both end in
        // deleteActionExecute and cannot drift apart.
        bindButton(button, del);
        // F1 looks for this name as help/journal.htm below the data folder.
        addHelpAction(QStringLiteral("journal"));
        resize(300, 200);
    }
    // Counts confirmed runs; a question answered No leaves it unchanged.
    int deleted = 0;

private:
    void deleteActionExecute()
    {
        // The default is passed again because the text shown is the one given at this moment.
        // Handing over this as owner puts the screen's objectName in the dialog log.
        if (!askYesNo(MessageText(QStringLiteral("1"), QStringLiteral("確定刪除這筆資料?")), this)) return;
        ++deleted;
        showInfo(MessageText(QStringLiteral("2"), QStringLiteral("資料已刪除.")), this);
    }
};

// The class name (from Q_OBJECT) names the workbook.
class TTestLayoutForm : public TLForm {
    Q_OBJECT
public:
    explicit TTestLayoutForm(QWidget* owner = nullptr) : TLForm(owner)
    {
        setObjectName(QStringLiteral("TestLayoutForm"));
        setWindowTitle(QStringLiteral("Layout"));
        bank = new QLabel(QStringLiteral("Bank name"), this);
        bank->setObjectName(QStringLiteral("sLabel1"));
        save = new QPushButton(QStringLiteral("Save F4"), this);
        save->setObjectName(QStringLiteral("saveButton"));
        untouched = new QLabel(QStringLiteral("Amount"), this);
        untouched->setObjectName(QStringLiteral("sLabel2"));
        // Comes last because the workbook rows are matched to widgets by objectName, and the
        // captions set above are recorded as the original texts. The title, the children and their
        // names must be in place by then.
        TranslateForm();
    }
    QLabel* bank;
    QPushButton* save;
    QLabel* untouched;
};

namespace {

void showActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    // Key shortcuts reach the active window, so the key tests wait for activation here. A failure
    // marks the test as failed but leaves just this helper; the caller goes on.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, which cannot equal the 32-byte digest of a file
    // that was read.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class FormsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir company;
    QString previousDir;

private Q_SLOTS:
    void initTestCase()
    {
        // Saved before the change so that cleanupTestCase can restore it.
        previousDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(company.path()));
        setDataFolder(company.filePath(QStringLiteral("db")));
    }
    // Leaves the temporary folder before company is destroyed and removes it; some systems refuse
    // to delete a current directory.
    void cleanupTestCase() { QDir::setCurrent(previousDir); }

    // A handler run through the screen's guard: a failure undoes its writes back to the last
    // commit and is shown in the screen's words; a failing roll-back or a closed book changes nothing.
    void guardRollsBackAndSays()
    {
        ScriptedDialogs dialogs;
        ScopedService<DialogService> use(&dialogs);
        CompanyFixture data{{.contents = CompanyFixture::Empty, .name = QStringLiteral("Guard")}};
        // Counts the rows through a fresh cursor each time, so the count reflects the table as it
        // stands after each guard.
        auto rows = [] {
            dbCursor<ColumnWidth> c;
            return c.select();
        };
        TSForm form;
        // The explicit commit makes this one row the baseline to which the next failure must
        // return.
        QVERIFY(form.guard([] {
            ColumnWidth w;
            w.width = 10;
            insert(w);
            db.commit();
        }));
        QCOMPARE(rows(), 1);
        // Two rows are inserted and not committed when the exception is thrown. Guard must undo
        // both, return false and show one message, so the count stays at 1.
        QVERIFY(!form.guard([] {
            ColumnWidth w;
            insert(w);
            insert(w);
            throw ConversionError(QStringLiteral("inf"), ConversionError::Amount);
        }));
        QCOMPARE(rows(), 1);
        QCOMPARE(dialogs.texts().size(), 1);
        // The amount wording comes first, then the text carried by the exception. Only the
        // beginning is compared, so more may follow.
        QVERIFY2(dialogs.texts().first().startsWith(QStringLiteral("金額必須是數值: inf")),
                 qPrintable(dialogs.texts().first()));

        // A handler that ran through is committed at the edge; a handler of a dialog that another
        // handler opened leaves the commit to that one, whose failure undoes both.
        QVERIFY(form.guard([] { insert(ColumnWidth{}); }));
        // Proves that guard committed: a row still pending would be lost here and the count would
        // be 1, not 2.
        db.rollback();
        QCOMPARE(rows(), 2);
        TSForm inner;
        // The inner guard succeeds but must not commit, since the outer handler is still running.
        // When that one throws, the inner row goes as well: the count stays at 2 and a single
        // further message appears.
        QVERIFY(!form.guard([&inner] {
            QVERIFY(inner.guard([] { insert(ColumnWidth{}); }));
            throw std::runtime_error("after the dialog");
        }));
        QCOMPARE(rows(), 2);
        QCOMPARE(dialogs.texts().size(), 2);

        // With the book closed there is nothing to roll back, yet guard must still return false
        // and show the third message instead of letting an exception out.
        data.close();
        QVERIFY(!form.guard([] { throw std::runtime_error("closed"); }));
        QCOMPARE(dialogs.texts().size(), 3);
    }

    void screenShowsItsMessagesThroughTheDialogs()
    {
        ScriptedDialogs dialogs;
        ScopedService<DialogService> use(&dialogs);
        TDeleteTestForm form;
        showActive(&form);
        // Answering No must stop the handler before both the count and the closing notice, which
        // is why the log below holds the question twice and the notice once.
        dialogs.answer(false);
        QTest::keyClick(&form, Qt::Key_F4);
        QCOMPARE(form.deleted, 0);
        dialogs.answer(true);
        form.findChild<QPushButton*>(QStringLiteral("deleteButton"))->click();
        QCOMPARE(form.deleted, 1);
        QCOMPARE(dialogs.texts(), QStringList({"確定刪除這筆資料?", "確定刪除這筆資料?", "資料已刪除."}));
        QCOMPARE(dialogs.asked.last().kind, ScriptedDialogs::Kind::Info);
        QCOMPARE(dialogs.asked.last().owner, QStringLiteral("DeleteTestForm"));
        // Two answers were queued and two questions asked, so zero also shows that the notice does
        // not wait for an answer.
        QCOMPARE(dialogs.unanswered, 0);
    }

    void messageTableReturnsTheDefaultGivenNow()
    {
        TDeleteTestForm form;
        // The text passed now wins over the one registered under the same key, and the next two
        // checks show that the registration is neither replaced nor extended.
        QCOMPARE(form.MessageText(QStringLiteral("1"), QStringLiteral("另一個")), QStringLiteral("另一個"));
        QCOMPARE(form.registeredMessages().size(), 2);
        QCOMPARE(form.registeredMessages().first().second, QStringLiteral("確定刪除這筆資料?"));
        QCOMPARE(form.translationTable().size(), 1); // the header only: no language
        QCOMPARE(form.translationPath(), QString());
    }

    void baseFormLooks()
    {
        TDeleteTestForm form;
        TSForm plain;
        QCOMPARE(plain.windowTitle(), QStringLiteral("SForm"));
        QCOMPARE(form.font().family(), QStringLiteral("AR PL UMing TW"));
        QCOMPARE(form.font().pixelSize(), 16);
        QCOMPARE(mapFontFamily(QStringLiteral("微軟正黑體")), QStringLiteral("Noto Sans CJK TC"));
        QCOMPARE(mapFontFamily(QStringLiteral("細明體")), QStringLiteral("AR PL UMing TW"));
        // A family without a mapping passes through unchanged.
        QCOMPARE(mapFontFamily(QStringLiteral("Arial")), QStringLiteral("Arial"));
        showActive(&form);
        const QRect avail = form.screen()->availableGeometry();
        // One pixel of tolerance, because the centre of a rectangle with an even side is rounded
        // to a whole pixel. The frame is measured, so the title bar counts.
        QVERIFY(qAbs(form.frameGeometry().center().x() - avail.center().x()) <= 1);
        QVERIFY(qAbs(form.frameGeometry().center().y() - avail.center().y()) <= 1);
        // Ctrl+Alt+L shows the translation path (none for these screens).
        ScriptedDialogs dialogs;
        ScopedService<DialogService> use(&dialogs);
        QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
        // An empty path still brings up a dialog, so the log has one entry with an empty text.
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked[0].text, QString());
    }

    void enterAndEscPressNoButtonByThemselves()
    {
        TSForm form;
        auto* combo = new QComboBox(&form);
        combo->addItems({QStringLiteral("1"), QStringLiteral("2")});
        auto* save = new QPushButton(QStringLiteral("儲存"), &form);
        // Moved down so that it does not lie over the combo box, which also starts at the top left
        // corner.
        save->move(0, 40);
        int clicks = 0;
        connect(save, &QPushButton::clicked, [&] { ++clicks; });
        showActive(&form);
        combo->setFocus();
        // In a plain Qt dialog Enter would press a default button and Esc would close the window.
        // Here neither key, sent to the combo box, may click the button or hide the screen.
        QTest::keyClick(combo, Qt::Key_Return);
        QTest::keyClick(combo, Qt::Key_Escape);
        QCOMPARE(clicks, 0);
        QVERIFY(form.isVisible());
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Return); // a focused button still answers Enter
        QCOMPARE(clicks, 1);
    }

    void helpOpensThePageOnlyWhenItExists()
    {
        RecordingDesktop desktop;
        ScopedService<DesktopService> use(&desktop);
        TDeleteTestForm form;
        showActive(&form);
        // The page does not exist yet, so F1 must open nothing.
        QTest::keyClick(&form, Qt::Key_F1);
        QVERIFY(desktop.opened.isEmpty());
        QVERIFY(QDir().mkpath(company.filePath(QStringLiteral("db/help"))));
        QFile page(company.filePath(QStringLiteral("db/help/journal.htm")));
        // An empty file is enough, as the existence of the page decides and not its content.
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        QTest::keyClick(&form, Qt::Key_F1);
        QCOMPARE(desktop.openedFiles(), QStringList({company.filePath(QStringLiteral("db/help/journal.htm"))}));
        // Pages named the old way, with backslashes, are found as well.
        QVERIFY(TSForm::openDataFolderPage(QStringLiteral("\\help\\journal.htm")));
        QVERIFY(!TSForm::openDataFolderPage(QStringLiteral("help\\index.htm")));
        // One from F1 and one from the direct call with backslashes; the refused index.htm adds
        // nothing.
        QCOMPARE(desktop.opened.size(), 2);
    }

    void layoutFormAppliesItsWorkbook()
    {
        QVERIFY(QDir().mkpath(QStringLiteral("lang")));
        BiffWriter w;
        const int s = w.addSheet(QStringLiteral("Sheet1"));
        w.setRow(s, 0, {"Component", "Name", "Caption", "Unicode Caption"});
        w.setRow(s, 1, {"Form", "TestLayoutForm", "支票設定", "Cheque setup"});
        w.setRow(s, 2, {"TsLabel", "sLabel1", "銀行名稱", "Bank"});
        // A second row for the same widget. The first one wins, so the label shows 銀行名稱.
        w.setRow(s, 3, {"TsLabel", "sLabel1", "第二行", "second"});
        w.setRow(s, 4, {"TsBitBtn", "saveButton", "儲存 F4", "Save F4"});
        w.setRow(s, 5, {"STRING", "1", "已儲存", "Saved"});
        // No widget has this name, so the row is ignored and does not appear in the table.
        w.setRow(s, 6, {"TsLabel", "gone", "舊", "old"});
        // Named after the form's objectName: renamed to the class name before it is read.
        const QString byName = QStringLiteral("lang/TestLayoutForm.xls");
        const QString byClass = QStringLiteral("lang/TTestLayoutForm.xls");
        QVERIFY(w.save(byName));
        const QByteArray before = fileHash(byName);
        {
            // The form lives in its own block so that it is destroyed before the file is hashed
            // again; a write on closing would then show up too.
            TTestLayoutForm form;
            QVERIFY(!QFile::exists(byName));
            QVERIFY(QFile::exists(byClass));
            QCOMPARE(form.translationError(), QString());
            QCOMPARE(form.windowTitle(), QStringLiteral("支票設定"));
            QCOMPARE(form.bank->text(), QStringLiteral("銀行名稱"));
            QCOMPARE(form.save->text(), QStringLiteral("儲存 F4"));
            QCOMPARE(form.untouched->text(), QStringLiteral("Amount"));
            QCOMPARE(form.translationPath(), byClass);
            const QList<QStringList>& t = form.translationTable();
            // The header, the form, the three widgets and the STRING row make six. The duplicate
            // row and the unknown name add nothing.
            QCOMPARE(t.size(), 1 + 1 + 3 + 1);
            // The table pairs the original caption with the Unicode Caption column, while the
            // window itself takes the Caption column. The name is given as the class name although
            // the workbook says TestLayoutForm.
            QCOMPARE(t[1], QStringList({"Form", "TTestLayoutForm", "Layout", "Cheque setup"}));
            QCOMPARE(t[2].mid(1), QStringList({"sLabel1", "Bank name", "Bank"}));
            // A widget without a row keeps its own caption, which then fills both text columns.
            QCOMPARE(t[4].mid(1), QStringList({"sLabel2", "Amount", "Amount"}));
            QCOMPARE(t[5], QStringList({"STRING", "1", "已儲存", "Saved"}));
            // The workbook has a STRING row for key 1, but MessageText still returns the default
            // passed in.
            QCOMPARE(form.MessageText(QStringLiteral("1"), QStringLiteral("預設")), QStringLiteral("預設"));

            ScriptedDialogs dialogs;
            ScopedService<DialogService> use(&dialogs);
            showActive(&form);
            QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
            QCOMPARE(dialogs.texts(), QStringList({byClass}));
        }
        // Read only: the workbook is never rewritten.
        QCOMPARE(fileHash(byClass), before);
    }

    void layoutFormIgnoresABrokenWorkbook()
    {
        QVERIFY(QDir().mkpath(QStringLiteral("lang")));
        QFile bad(QStringLiteral("lang/TTestLayoutForm.xls"));
        QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The length of 16 covers the eight escaped bytes, the seven characters of " broken" and
        // the closing zero byte. The size check at the end relies on it.
        bad.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 broken", 16));
        // Closing flushes the bytes to disk before the form tries to read them.
        bad.close();
        TTestLayoutForm form;
        // A damaged workbook is reported through translationError(), while the screen keeps its
        // own captions and the table holds its header alone.
        QVERIFY(!form.translationError().isEmpty());
        QCOMPARE(form.bank->text(), QStringLiteral("Bank name"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Layout"));
        QCOMPARE(form.translationTable().size(), 1);
        QCOMPARE(bad.size(), 16);
    }

    void layoutFormWithoutWorkbook()
    {
        // The result is ignored because the file may not be there, depending on which tests ran
        // before.
        QFile::remove(QStringLiteral("lang/TTestLayoutForm.xls"));
        TTestLayoutForm form;
        QCOMPARE(form.bank->text(), QStringLiteral("Bank name"));
        // Unlike a broken workbook, a missing one is no error, and the path where it would be
        // looked for is still reported.
        QCOMPARE(form.translationPath(), QStringLiteral("lang/TTestLayoutForm.xls"));
        QCOMPARE(form.translationError(), QString());
    }
};

QTEST_MAIN(FormsTest)
#include "tst_Forms.moc"
