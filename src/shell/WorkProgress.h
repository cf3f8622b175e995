#pragma once
// The progress of long work (preparing many pages, printing them, writing a long PDF, the reset):
// a dialog over the screen from the moment the work starts, saying what is being done, with a bar
// and, where stopping loses nothing, a stop button. Esc, the button and the dialog's close box stop
// the work at its next step. While the work runs the windows paint, and every key goes to the
// dialog (it blocks the other windows), so none is lost: Esc stops, the others do nothing.
//
//     WorkProgress progress(this, MessageText(key, text), count);
//     for (int i = 0; i < count; ++i) {
//         if (!progress.step(i)) return; // stopped
//         ...
//     }
//
// Work below a rule or a device takes `progress.callback()`, which also answers false once stopped.
// Work that learns only as it goes whether it is long (a workbook's read, which tells its progress
// only for large parts) takes a progress made without a total: its dialog shows at the first step.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

class WorkProgress {
public:
    // `total` 0 shows a busy bar until setTotal. A work that cannot be stopped shows no button.
    WorkProgress(QWidget* owner, const QString& label, int total, bool stoppable = true);
    // Shown at the first step or setTotal, not before: nothing shows for work that never tells one.
    WorkProgress(QWidget* owner, const QString& label);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    void setTotal(int total);
    // `done` of the total are done: the bar moves and the windows paint (a few times a second at
    // most, so the work pays little for it). False once the user stopped the work.
    bool step(int done);
    bool stopped() const { return m_stopped; }
    // Closes the dialog before the work's result is shown.
    void finish();
    // step() for work that reports its count as it goes.
    std::function<bool(int done, int total)> callback();

    // The dialog (its objectName is "workProgress"); null once finished.
    QProgressDialog* dialog() const;

private:
    void show(int total);
    void paint();

    QPointer<QWidget> m_owner;
    QString m_label;
    bool m_stoppable = true;
    bool m_waiting = false; // made without a total and not shown yet
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_sincePaint;
    bool m_stopped = false;
};
