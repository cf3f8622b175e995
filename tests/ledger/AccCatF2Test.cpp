// F2 of the main window opens the chart screen through the program's screen registry.

#include <QAction>
#include <QTest>
#include <QTreeWidget>

#include "AccountsFixture.h"
#include "ledger/accounts/TAccCatForm.h"
#include "shell/TMainForm.h"
#include "../support/TestMainWindow.h"

using namespace accounts_test;

class AccCatF2Test : public QObject {
  Q_OBJECT
  Company company;

private Q_SLOTS:
  void init() { company.open(); }
  void cleanup() { company.close(); }

  void f2OpensTheChartScreen() {
    QVERIFY(lumora::ScreenFactory::instance().has(QLatin1String(lumora::screens::AccCat)));
    TMainForm main(nullptr, companyWindowOptions(company.dir.path()));
    main.refreshActions();
    QVERIFY(main.accCatAction->isEnabled());
    QCOMPARE(main.accCatAction->shortcut(), QKeySequence(Qt::Key_F2));
    QString root;
    int leaves = 0;
    whenModal<TAccCatForm>([&](TAccCatForm *form) {
      root = form->asset->topLevelItem(0)->text(0);
      // A change made on the screen is committed when it closes.
      QVERIFY(lumora::ChartRules::deleteAccount(1240, {}).isNull());
      form->closeAction->trigger();
    });
    main.accCatAction->trigger();
    QCOMPARE(root, QStringLiteral("1000 資產"));
    db.rollback();
    dbCursor<AccCat> c;
    leaves = c.select("length(childs)=0");
    QCOMPARE(leaves, 34);
  }
};

QTEST_MAIN(AccCatF2Test)
#include "AccCatF2Test.moc"
