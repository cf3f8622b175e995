#pragma once
// Drives the next modal dialog from inside its own event loop: the script runs once the dialog
// is shown and active, with the dialog and a key sender that delivers keys as a person's
// keyboard would (to the focused control, shortcuts first). If the script leaves the dialog
// open, stillOpen is set and the dialog is closed so the test never hangs.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>
#include <functional>

struct DialogDriver {
    bool ran = false;
    bool stillOpen = false;

    static void key(QDialog* dlg, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = dlg->focusWidget() ? dlg->focusWidget() : dlg;
        QTest::keyClick(target, Qt::Key(key), mods);
    }
    static void type(QDialog* dlg, const QString& text)
    {
        QWidget* target = dlg->focusWidget() ? dlg->focusWidget() : dlg;
        QTest::keyClicks(target, text);
    }

    void next(std::function<void(QDialog*)> script)
    {
        QTimer::singleShot(0, [this, script] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QApplication::setActiveWindow(dlg);
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            ran = true;
            script(dlg);
            if (dlg->isVisible()) {
                stillOpen = true;
                dlg->reject();
            }
        });
    }
};
