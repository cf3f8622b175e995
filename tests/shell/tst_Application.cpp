#include "shell/Dialogs.h"
#include "shell/LumoraApplication.h"

#include <QTimer>
#include <QtTest>
#include <stdexcept>

namespace {

class Thrower : public QObject {
public:
    int handled = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("磁碟已滿，無法儲存");
        if (e->type() == QEvent::Type(QEvent::User + 1))
            throw 42;
        if (e->type() == QEvent::Type(QEvent::User + 2)) {
            ++handled;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exceptionsStopAtTheEventLoop()
    {
        auto* app = qobject_cast<LumoraApplication*>(qApp);
        QVERIFY(app);
        ScriptedDialogs dialogs;
        ScopedService<DialogService> use(&dialogs);
        int recoveries = 0;
        app->setRecoveryHandler([&] { ++recoveries; });
        Thrower t;
        QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&t, new QEvent(QEvent::Type(QEvent::User + 1)));
        QCoreApplication::postEvent(&t, new QEvent(QEvent::Type(QEvent::User + 2)));
        // A handler connected to a timer throws too.
        QTimer::singleShot(0, [] { throw std::logic_error("timer"); });
        QTRY_COMPARE(t.handled, 1);
        QTRY_COMPARE(app->caughtExceptions(), 3);
        QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Info).size(), 3);
        QCOMPARE(recoveries, 3);
        app->setRecoveryHandler(nullptr);
        QVERIFY(dialogs.texts().contains(QStringLiteral("磁碟已滿，無法儲存")));
        QVERIFY(dialogs.texts().contains(QStringLiteral("timer")));
        QVERIFY(dialogs.texts().contains(QStringLiteral("發生未知錯誤")));
    }
};

int main(int argc, char** argv)
{
    LumoraApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Application.moc"
