#include "ledger/online/OnlineImportList.h"

#include "ledger/online/SalesImportRun.h"
#include "ledger/online/TOnlineImportForm.h"
#include "ledger/vouchers/TGeneralLedgerListForm.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/Services.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QScopeGuard>

namespace {
// While the run waits for the server the list keeps painting; a close of its window waits too, so
// that nothing closes (and commits) under a voucher the server has not confirmed.
class HoldClose : public QObject {
public:
    explicit HoldClose(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    ~HoldClose() override { m_window->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::Close) return false;
        e->ignore();
        return true;
    }

private:
    QWidget* m_window;
};
} // namespace

void runOnlineImport(TGeneralLedgerListForm& list)
{
    lumora::SalesImportSettings settings;
    {
        TOnlineImportForm dialog(&list);
        if (dialog.exec() != QDialog::Accepted) return;
        settings = {dialog.ip->text(),       dialog.port->text(),         dialog.id->text(),
                    dialog.password->text(), dialog.asset->currentText(), dialog.income->currentText()};
    }

    lumora::SalesImportRun run;
    // What the user types waits until the run is over.
    const auto keepPainting = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    run.openSocket = [keepPainting](const QString& address) {
        auto socket = std::make_unique<BlockingSocket>(address, lumora::salesServerTimeouts());
        socket->waiting = keepPainting;
        socket->connect();
        return socket;
    };
    run.timeText = Clock::current().now().toString(QStringLiteral("HH:mm"));
    // Each sale is committed once the server confirmed it, before the next one is asked for.
    run.commitAtEdge = [] { db.commit(); };
    run.rollbackAtEdge = [] { db.rollback(); };
    run.staged = [&list](const std::vector<lumora::SalesStagingRow>& rows) {
        list.eGrid->setRowCount(int(rows.size()));
        list.eGrid->setColCount(7);
        for (int r = 1; r < int(rows.size()); ++r)
            for (int c = 0; c < 7; ++c) list.eGrid->setCell(c, r, rows[size_t(r)][size_t(c)]);
        list.ProgressBar1->setRange(0, int(rows.size()));
        list.ProgressBar1->setValue(0);
        list.ProgressBar1->show();
    };
    run.progress = [&list](int row, int) { list.ProgressBar1->setValue(row); };
    lumora::SalesImportResult result;
    {
        // The bar goes however the run ends, before its messages.
        const auto hide = qScopeGuard([&list] { list.ProgressBar1->hide(); });
        HoldClose hold(&list);
        result = run.run(settings);
    }
    for (const QString& text : lumora::salesImportMessages(
             result, [&list](const QString&k, const QString&d) { return list.MessageText(k, d); }))
        showInfo(text, &list);
    if (result.reachedList()) list.Search();
}
