// F2 of the main window opens the chart screen through the program's screen registry.

#include <QAction>
#include <QTest>
#include <QTreeWidget>

#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "WhenModal.h"
#include "ledger/accounts/TAccCatForm.h"
#include "app/TMainForm.h"
#include "TestMainWindow.h"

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
        db.rollback();
        dbCursor<AccCat> c;
        leaves = c.select("length(childs)=0");
        QCOMPARE(leaves, 34);
    }
};

QTEST_MAIN(AccCatF2Test)
#include "tst_AccCatScreen.moc"
