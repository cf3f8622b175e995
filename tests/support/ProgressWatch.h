#pragma once
// Watches the progress dialogs shown while it lives: their owner, text, and the values their bars
// showed. `onShow` runs as a dialog shows, `onValue` at each value a bar shows while the work runs
// (a test presses Esc or the stop button there, as a person would while the work goes on).

#include <QApplication>
#include <QEvent>
#include <QProgressBar>
#include <QProgressDialog>

#include <functional>

struct ProgressWatch : QObject {
    QList<QProgressDialog*> shown;
    QString text;
    QWidget* owner = nullptr;
    QList<int> values;
    int maximum = -1;
    std::function<void(QProgressDialog* dialog, int value)> onValue;
    std::function<void(QProgressDialog* dialog)> onShow;
    QList<QObject*> live; // the dialogs shown and not freed yet

    ProgressWatch() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* dialog = qobject_cast<QProgressDialog*>(o);
        // A dialog made where an earlier one was freed is another dialog: only live ones are known.
        if (e->type() == QEvent::Show && dialog && !live.contains(dialog)) {
            live << dialog;
            connect(dialog, &QObject::destroyed, this, [this, dialog] { live.removeOne(dialog); });
            shown << dialog;
            text = dialog->labelText();
            owner = dialog->parentWidget();
            auto* bar = dialog->findChild<QProgressBar*>();
            values << bar->value();
            maximum = bar->maximum();
            connect(bar, &QProgressBar::valueChanged, this, [this, bar, dialog](int v) {
                values << v;
                maximum = bar->maximum();
                if (onValue) onValue(dialog, v);
            });
            if (onShow) onShow(dialog);
        }
        return false;
    }
};
