// The common descriptions screen: positions of inserts, a reused position after the last row is
// deleted, moves at both ends, a delete of several rows, selecting with no rows, and a position that
// would pass the largest number.

#include <QPushButton>
#include <QtTest>

#include "CompanyFixture.h"
#include "ledger/vouchers/DescriptionList.h"
#include "ledger/vouchers/TGLDescriptionForm.h"
#include "platform/StringGrid.h"

using namespace lumora;

namespace {

// (position, text) of every stored description, in list order.
QStringList stored()
{
    QStringList out;
    for (const DescriptionList::Entry& e : DescriptionList::entries())
        out << QStringLiteral("%1 %2").arg(e.position).arg(e.text);
    return out;
}

void add(TGLDescriptionForm& form, ScriptedDialogs& dialogs, const QString& text)
{
    dialogs.answer(true, text);
    form.insertDescription->click();
}

} // namespace

class TGLDescriptionFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void insertsMovesAndDeletes();
    void positionNeverWraps();
};

void TGLDescriptionFormTest::insertsMovesAndDeletes()
{
    CompanyFixture f({.scriptedDialogs = true});
    TGLDescriptionForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Selecting with no rows leaves the dialog open.
    form.YesButton->click();
    QVERIFY(form.isVisible());
    QCOMPARE(form.grid->fixedRows(), 0);

    add(form, f.dialogs, "租金");
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("請輸入摘要:"));
    add(form, f.dialogs, "水費");
    add(form, f.dialogs, "電費");
    QCOMPARE(stored(), (QStringList{"1 租金", "2 水費", "3 電費"}));
    QCOMPARE(form.grid->fixedRows(), 1);

    // Moves at both ends change nothing; a move exchanges only two positions.
    form.selectRow(1);
    form.moveUp->click();
    form.selectRow(3);
    form.moveDown->click();
    QCOMPARE(stored(), (QStringList{"1 租金", "2 水費", "3 電費"}));
    form.selectRow(3);
    form.moveUp->click();
    QCOMPARE(stored(), (QStringList{"1 租金", "2 電費", "3 水費"}));
    QCOMPARE(form.topRow(), 2); // the moved one stays selected
    form.moveUp->click();
    QCOMPARE(stored(), (QStringList{"1 電費", "2 租金", "3 水費"}));

    // Deleting the last row frees its position for the next insert.
    form.selectRow(3);
    f.dialogs.answer(true);
    form.deleteDescription->click();
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("刪除摘要 '水費' ?"));
    add(form, f.dialogs, "雜費");
    QCOMPARE(stored(), (QStringList{"1 電費", "2 租金", "3 雜費"}));

    // A change keeps the position; several rows go at once after one question; No keeps them.
    form.selectRow(2);
    f.dialogs.answer(true, QStringLiteral("辦公室租金"));
    form.updateDescription->click();
    QCOMPARE(stored(), (QStringList{"1 電費", "2 辦公室租金", "3 雜費"}));
    form.allActionExecute();
    QCOMPARE(form.selectedRowCount(), 3);
    f.dialogs.answer(false);
    form.deleteDescription->click();
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("刪除3個摘要嗎?"));
    QCOMPARE(stored().size(), 3);
    form.grid->clearSelection();
    form.grid->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 1), true);
    f.dialogs.answer(true);
    form.deleteDescription->click();
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("刪除2個摘要嗎?"));
    QCOMPARE(stored(), QStringList{"3 雜費"});

    // Choosing: the dialog closes with the row's text.
    form.selectRow(1);
    form.YesButton->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.chosenDescription(), QStringLiteral("雜費"));
}

void TGLDescriptionFormTest::positionNeverWraps()
{
    CompanyFixture f({.scriptedDialogs = true});
    GLDescription a;
    a.position = 5;
    a.description = QStringLiteral("甲");
    insert(a);
    GLDescription b;
    b.position = 2147483647;
    b.description = QStringLiteral("乙");
    insert(b);
    db.commit();
    TGLDescriptionForm form;
    add(form, f.dialogs, "丙");
    QCOMPARE(stored(), (QStringList{"1 甲", "2 乙", "3 丙"}));
}

QTEST_MAIN(TGLDescriptionFormTest)
#include "tst_TGLDescriptionForm.moc"
