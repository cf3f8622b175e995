#pragma once
// Answers the next modal form of a type from inside its own event loop: a timer watches for the
// form, runs the answer on it once it is open, and gives up after a time-out.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// What happens around the answer.
struct ModalWatch {
    int intervalMs = 5;
    int timeoutMs = 5000;
    bool closeLeftOpen = true;  // the answer left the form open: close it
    bool failLeftOpen = false;  // ... and fail the test
    bool closeOnTimeout = true; // the form never came: close whatever modal form is open
    bool failOnTimeout = false; // ... and fail the test
    bool* seen = nullptr;       // set once the form came
};

template <class T> void watchModal(std::function<void(T*)> fn, ModalWatch how = {})
{
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto came = std::make_shared<QElapsedTimer>(); // since the form came
    timer->setInterval(how.intervalMs);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, started, came, how] {
        T* form = qobject_cast<T*>(QApplication::activeModalWidget());
        // Keys reach a form's shortcuts only once it is the active window: wait for that a little.
        if (form && !came->isValid()) came->start();
        if (form && QApplication::activeWindow() != form->window() && came->elapsed() < 1000) return;
        if (form) {
            timer->stop();
            timer->deleteLater();
            if (how.seen) *how.seen = true;
            fn(form);
            if (how.closeLeftOpen && form->isVisible()) {
                form->reject();
                if (how.failLeftOpen) QFAIL("the form was left open");
            }
        } else if (started->elapsed() > how.timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (how.closeOnTimeout) {
                if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
            }
            if (how.failOnTimeout) QFAIL("no such form came");
        }
    });
    timer->start();
}

// Runs fn on the next modal form of type T once it is open; a form that fn leaves open, or that
// never comes, fails the test after the time-out.
template <class T> void expectModal(std::function<void(T*)> fn, int timeoutMs = 5000)
{
    watchModal<T>(fn, {.timeoutMs = timeoutMs, .failLeftOpen = true, .failOnTimeout = true});
}
