/*
 * Adds demo vouchers to the ledger from a small window and keeps that window alive meanwhile. The
 * constructor proposes a date range and shows the present voucher count; YesActionExecute checks
 * the input, runs DemoLedgerBuilder and commits a finished run or rolls back a stopped one. The
 * builder works on the window's own thread, so its progress callback has to handle events itself.
 * NoActionExecute, reached through those events, only sets m_stop, and the callback hands that to
 * the builder.
 */
#include "ledger/vouchers/TSampleForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "ledger/vouchers/DemoLedgerBuilder.h"
#include "shell/ALEdit.h"
#include "core/Core.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"

using lumora::DemoLedgerBuilder;
namespace demoLedgerKeys = lumora::demoLedgerKeys;

// The default wording comes from the builder's table by key, so a refusal key returned by a run
// can be passed in directly.
QString TSampleForm::message(const QString& key) { return MessageText(key, DemoLedgerBuilder::defaultText(key)); }

TSampleForm::TSampleForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("SampleForm"));
    setWindowTitle(QStringLiteral("建立示範資料庫"));
    setFixedSize(560, 300);
    setFont(screenFont(QStringLiteral("細明體"), 16));
    for (const auto& [key, text] : DemoLedgerBuilder::messages()) MessageText(key, text);

    auto label = [this](const char* text, int x, int y, int w) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(x, y, w, 28);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    label("現有傳票數量 ", 10, 20, 180);
    currentAmount = new TALEdit(this);
    currentAmount->setObjectName(QStringLiteral("currentAmount"));
    currentAmount->setGeometry(195, 20, 140, 28);
    currentAmount->setReadOnly(true);
    currentAmount->setColor(QColor(Qt::lightGray));
    label("加入多少傳票數量 ", 10, 60, 180);
    amount = new TALEdit(this);
    amount->setObjectName(QStringLiteral("amount"));
    amount->setGeometry(195, 60, 140, 28);
    amount->setText(QStringLiteral("30000"));
    label("日期 由 ", 10, 100, 180);
    fromDate = new DateField(this);
    fromDate->setObjectName(QStringLiteral("fromDate"));
    fromDate->setGeometry(195, 100, 150, 28);
    fromDate->setInvalidMessage(message(demoLedgerKeys::DateError));
    label("至 ", 345, 100, 40);
    toDate = new DateField(this);
    toDate->setObjectName(QStringLiteral("toDate"));
    toDate->setGeometry(390, 100, 150, 28);
    toDate->setInvalidMessage(message(demoLedgerKeys::DateError));

    YesAction = addKeyAction(QStringLiteral("YesAction"), QStringLiteral("加入 F10"), QKeySequence(Qt::Key_F10),
                             [this] { YesActionExecute(); });
    NoAction = addKeyAction(QStringLiteral("NoAction"), QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape),
                            [this] { NoActionExecute(); });
    helpAction = addHelpAction(QStringLiteral("demo"));
    auto button = [this](const char* name, int x, QAction* action) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 160, 140, 42);
        bindButton(b, action);
        return b;
    };
    YesButton = button("YesButton", 40, YesAction);
    NoButton = button("NoButton", 200, NoAction);
    helpButton = button("helpButton", 360, helpAction);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(10, 250, 540, 30);
    ProgressBar1->hide();

    // The fields are filled last because this needs the controls made above. The commit ends the
    // transaction the count was read in, so the window does not keep it open while waiting for
    // input.
    guard([this] {
        const DemoLedgerBuilder::Range range = DemoLedgerBuilder::proposedRange(Clock::current().now());
        fromDate->setDateTime(range.from);
        toDate->setDateTime(range.to);
        currentAmount->setText(QString::number(DemoLedgerBuilder::voucherCount()));
        db.commit();
    });
}

void TSampleForm::YesActionExecute()
{
    // Events are handled during a run, so a second start could arrive inside the first and share
    // its transaction. The action is disabled as well; this test also covers direct calls.
    if (m_running) return;
    guard([this] {
        const std::optional<int> count = DemoLedgerBuilder::countOf(amount->text());
        if (!count) {
            showInfo(message(demoLedgerKeys::CountError), this);
            amount->setFocus();
            return;
        }
        // The fields carry their own message, set in the constructor. A bad first date ends the
        // check before the second is looked at.
        if (!fromDate->checkDate() || !toDate->checkDate()) return;

        // A range of 0 to 0 would show a busy indicator, so a count of 0 still gets a maximum of
        // 1.
        ProgressBar1->setRange(0, qMax(*count, 1));
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        m_running = true;
        // Cleared for each run; a flag left from an earlier stop would end this one at its first
        // callback.
        m_stop = false;
        YesAction->setEnabled(false);
        // Restores the window on every way out of the lambda, an exception included. It acts when
        // the lambda ends, so m_running is still set while the messages below are shown.
        struct RunEnd {
            TSampleForm* form;
            ~RunEnd()
            {
                form->m_running = false;
                form->ProgressBar1->hide();
                form->YesAction->setEnabled(true);
            }
        } runEnd{this};

        QElapsedTimer painted;
        painted.start();
        DemoLedgerBuilder builder;
        const DemoLedgerBuilder::Result r = builder.run(
            *count, tavixTDateTime(fromDate->dateTime()), tavixTDateTime(toDate->dateTime()), [&](int done) {
                ProgressBar1->setValue(done);
                // Events are handled at most about 40 times a second and not per voucher, which
                // would slow a run of 30000 considerably.
                if (painted.elapsed() >= 25) { // keep the window painted and hear Esc
                    QCoreApplication::processEvents();
                    painted.restart();
                }
                return !m_stop;
            });
        if (r.stopped) {
            // Discards the vouchers added before the stop, and does so before the message so that
            // no transaction waits for the user to close it.
            db.rollback();
            showInfo(message(demoLedgerKeys::Stopped), this);
            return;
        }
        if (!r.refusal.isEmpty()) {
            // A ready-made detail text takes precedence over the general wording for the refusal
            // key. The focus moves after the message is closed, to the date field the refusal
            // concerns.
            showInfo(r.detail.isEmpty() ? message(r.refusal) : r.detail, this);
            if (r.refusal == demoLedgerKeys::BeforeClosing) fromDate->setFocus();
            if (r.refusal == demoLedgerKeys::DateError) toDate->setFocus();
            return;
        }
        db.commit();
        currentAmount->setText(QString::number(DemoLedgerBuilder::voucherCount()));
        showInfo(MessageText(demoLedgerKeys::Added, QStringLiteral("已成功加入示範傳票: ")) + QString::number(r.added),
                 this);
    });
}

void TSampleForm::NoActionExecute()
{
    // During a run the window must not close, since the builder's callback still uses it; the run
    // ends at a later callback. Otherwise done() is called directly, because reject() leads back
    // here and would recurse without end.
    if (m_running)
        m_stop = true;
    else
        done(Rejected);
}

// QDialog sends the window's close button here too, so closing the window during a run stops the
// run and leaves the window open.
void TSampleForm::reject() { NoActionExecute(); }
