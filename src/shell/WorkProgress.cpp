#include "shell/WorkProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>

namespace {
// The bar moves and the windows paint this often while the work runs.
constexpr int paintEveryMs = 40;
} // namespace

WorkProgress::WorkProgress(QWidget* owner, const QString& label, int total, bool stoppable)
    : m_owner(owner), m_label(label), m_stoppable(stoppable)
{
    show(total);
}

WorkProgress::WorkProgress(QWidget* owner, const QString& label) : m_owner(owner), m_label(label), m_waiting(true) {}

void WorkProgress::show(int total)
{
    m_waiting = false;
    QWidget* owner = m_owner;
    m_dialog = new QProgressDialog(m_label, QString(), 0, qMax(total, 0), owner);
    m_dialog->setObjectName(QStringLiteral("workProgress"));
    if (owner) m_dialog->setWindowTitle(owner->window()->windowTitle());
    // Every other window waits: a key or a click meant for them goes to the dialog instead.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(0);
    if (m_stoppable) {
        auto* stop = new QPushButton(QStringLiteral("停止 Esc"), m_dialog);
        stop->setObjectName(QStringLiteral("stopButton"));
        m_dialog->setCancelButton(stop); // also binds Esc
        QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] { m_stopped = true; });
        // Esc reaches the dialog's reject when the button's shortcut is not asked first.
        QObject::connect(m_dialog, &QDialog::rejected, m_dialog, [this] { m_stopped = true; });
    } else {
        m_dialog->setCancelButton(nullptr);
    }
    m_dialog->setValue(0);
    m_dialog->show();
    paint();
}

WorkProgress::~WorkProgress() { finish(); }

void WorkProgress::setTotal(int total)
{
    if (m_waiting) show(total);
    if (m_dialog) m_dialog->setMaximum(qMax(total, 0));
}

bool WorkProgress::step(int done)
{
    if (m_waiting) show(0);
    if (m_stopped || !m_dialog) return !m_stopped;
    const int total = m_dialog->maximum();
    // The last step always shows: the bar ends full.
    if (m_sincePaint.elapsed() >= paintEveryMs || (total > 0 && done >= total)) {
        m_dialog->setValue(qBound(0, done, total));
        paint();
    }
    return !m_stopped;
}

QProgressDialog* WorkProgress::dialog() const { return m_dialog; }

void WorkProgress::paint()
{
    QCoreApplication::processEvents();
    m_sincePaint.start();
}

void WorkProgress::finish()
{
    m_waiting = false;
    if (!m_dialog) return;
    m_dialog->hide();
    delete m_dialog.data();
}

std::function<bool(int, int)> WorkProgress::callback()
{
    return [this](int done, int total) {
        if (m_waiting || (m_dialog && m_dialog->maximum() != total)) setTotal(total);
        return step(done);
    };
}
