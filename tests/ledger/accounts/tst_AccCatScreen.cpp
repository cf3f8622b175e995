// F2 of the main window opens the chart screen through the program's screen registry.

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "ChartRows.h"
#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "WhenModal.h"
#include "ledger/accounts/TAccCatForm.h"
#include "app/TMainForm.h"
#include "shell/Dialogs.h"
#include "shell/Services.h"
#include "TestMainWindow.h"

// Both tests go through the main window's own action. The form is modal, so a handler is set up
// with expectModal first, and the trigger call returns only after that handler has closed the
// form.
class AccCatF2Test : public QObject {
    Q_OBJECT
    CompanyFixture company{{.opened = false}};

private Q_SLOTS:
    void init() { QVERIFY(company.open()); }
    void cleanup() { company.close(); }

    void f2OpensTheChartScreen()
    {
        QVERIFY(lumora::ScreenFactory::instance().has(QLatin1String(lumora::screens::AccCat)));
        TMainForm main(nullptr, companyWindowOptions(company.dir.path()));
        main.refreshActions();
        QVERIFY(main.accCatAction->isEnabled());
        QCOMPARE(main.accCatAction->shortcut(), QKeySequence(Qt::Key_F2));
        // Taken out of the handler and compared after the trigger, because a failed check inside
        // the lambda would only leave the lambda, not the test.
        QString root;
        int leaves = 0;
        expectModal<TAccCatForm>([&](TAccCatForm* form) {
            root = form->asset->topLevelItem(0)->text(0);
            // A change made on the screen is committed when it closes.
            QVERIFY(lumora::ChartRules::deleteAccount(1240, {}).isNull());
            form->closeAction->trigger();
        });
        main.accCatAction->trigger();
        QCOMPARE(root, QStringLiteral("1000 資產"));
        // Throws away whatever was not committed, so the count below sees the deletion of 1240
        // only if closing the screen stored it.
        db.rollback();
        dbCursor<AccCat> c;
        // Counts the accounts without children.
        leaves = c.select("length(childs)=0");
        QCOMPARE(leaves, 34);
    }

    // F2 → 匯入 with the file chosen: a file of one 50 MB line, or without a category, is refused
    // naming the file and the line, and the screen keeps showing the stored chart in all eight tabs;
    // a whole chart is taken, shown, and shown again when the screen opens anew.
    void importThroughF2()
    {
        QTemporaryDir dir;
        // Returns an empty name when the file can't be opened or is written short; the check below
        // stops the test in that case.
        auto fileOf = [&dir](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
            return file.fileName();
        };
        // The second line is far past the limit of 32767 characters for a name, and the import has
        // to refuse it by its line number.
        const QString huge = fileOf(QStringLiteral("huge.txt"), QByteArray("1000 \xE8\xB3\x87\xE7\x94\xA2\n\t1100 ") +
                                                               QByteArray(50 * 1024 * 1024, 'x') + "\n");
        QString partialText = wholeChart(QStringLiteral("1000 資產\n\t1100 固定資產\n"));
        // Removes the line of 8000 together with the indented lines under it, so the whole
        // category is missing and no orphaned children are left to cause another error.
        partialText.remove(QRegularExpression(QStringLiteral("8000 [^\n]*\n(\t[^\n]*\n)*")));
        const QString partial = fileOf(QStringLiteral("partial.txt"), partialText.toUtf8());
        const QString whole = fileOf(QStringLiteral("whole.txt"),
                                     wholeChart(QStringLiteral("1000 資產\n\t1100 長期資產\n\t1200 流動資產\n\t\t1210 現金\n")).toUtf8());
        QVERIFY(!huge.isEmpty() && !partial.isEmpty() && !whole.isEmpty());
        const QStringList before = storedAccounts();

        ScriptedFileChooser chooser;
        // Replaces the file chooser while this object lives. The scripted chooser is declared
        // before it and so outlives it; the dialogs below follow the same order.
        ScopedService<FileChooser> useChooser(&chooser);
        ScriptedDialogs dialogs;
        ScopedService<DialogService> useDialogs(&dialogs);
        TMainForm main(nullptr, companyWindowOptions(company.dir.path()));
        main.refreshActions();
        auto treesShown = [](TAccCatForm* form) {
            QStringList shown;
            // Gives one string per tab with the accounts from top to bottom, parents before their
            // children. An empty tree gives an empty string, which the contains(QString()) checks
            // look for.
            for (int i = 0; i < 8; ++i) {
                QStringList nodes;
                for (QTreeWidgetItemIterator it(form->tree(i)); *it; ++it) nodes << (*it)->text(0);
                shown << nodes.join(QLatin1Char(','));
            }
            return shown;
        };
        QStringList shownBefore, shownAfterRefusals, shownAfterImport;
        expectModal<TAccCatForm>([&](TAccCatForm* form) {
            shownBefore = treesShown(form);
            // The answers are used up in order, one per click: the huge file first, then the
            // partial one.
            chooser.answers << huge << partial;
            form->importButton->click();
            form->importButton->click();
            shownAfterRefusals = treesShown(form);
            chooser.answers << whole;
            form->importButton->click();
            shownAfterImport = treesShown(form);
            form->closeAction->trigger();
        });
        main.accCatAction->trigger();
        // Exactly two messages are expected, so the import of the whole chart must not add a
        // third. The long line is quoted by its first 40 characters: "1100 " and 35 times x.
        QCOMPARE(dialogs.texts(),
                 (QStringList{QStringLiteral("匯入檔第 2 行太長 (帳戶名稱最多 32767 字): 1100 ") + QString(35, QLatin1Char('x')) +
                                  QStringLiteral("…\n") + huge,
                              QStringLiteral("匯入檔沒有主帳戶 8000, 無法匯入\n") + partial}));
        QCOMPARE(shownBefore.size(), 8);
        QVERIFY(!shownBefore.contains(QString()));
        QCOMPARE(shownAfterRefusals, shownBefore);
        QVERIFY(!shownAfterImport.contains(QString()));
        QCOMPARE(shownAfterImport.first(), QStringLiteral("1000 資產,1100 長期資產,1200 流動資產,1210 現金"));
        // The file replaces only the accounts of the first category, so the other seven tabs must
        // look as before.
        QCOMPARE(shownAfterImport.mid(1), shownBefore.mid(1));
        db.rollback();
        // Read after the rollback, so it counts what the import committed: the first category goes
        // from 12 accounts to the 4 in the file, 8 fewer in all.
        QCOMPARE(storedAccounts().size(), before.size() - 12 + 4);

        QStringList shownAgain;
        // Opens the screen a second time, so the trees have to be built from the stored chart and
        // not from what the first form still held.
        expectModal<TAccCatForm>([&](TAccCatForm* form) {
            shownAgain = treesShown(form);
            form->closeAction->trigger();
        });
        main.accCatAction->trigger();
        QCOMPARE(shownAgain, shownAfterImport);
    }
};

// The tests show widgets, so they need the full QApplication that this macro creates.
QTEST_MAIN(AccCatF2Test)
#include "tst_AccCatScreen.moc"
