/*
 * Moves the trial balance's figures from the ledger into eight account tabs, and from there to the
 * printer. query() adds no rows: it takes the accounts already listed on the tabs, looks each one
 * up by code, and writes only the debit and credit cells beside it. Printing runs the query again
 * and then reads the cells back as text, so the paper carries what the grids show. The date box
 * supplies the cut-off for the query, the account enquiry and the printed date line. The button
 * handlers do their work inside guard().
 */
#include "reports/TTrialBalanceForm.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ledger/accounts/AccountTabs.h"
#include "platform/StringGrid.h"
#include "reports/ReportFrame.h"
#include "reports/TCheckLedgerForm.h"
#include "reports/TrialBalance.h"
#include "core/Core.h"
#include "shell/FlowRow.h"
#include "shell/DateField.h"
#include "shell/Fonts.h"
#include "store/Store.h"

using lumora::TrialBalance;

TTrialBalanceForm::TTrialBalanceForm(QWidget* owner) : TSForm(owner)
{
    const lumora::reportFrame::ScreenBuilder make(this, QStringLiteral("TrialBalanceForm"), QStringLiteral("試算表"),
                                                  TrialBalance::messages());
    // Captions take their defaults from the same message list that printTable() is given texts
    // from, so a default wording is kept in one place.
    auto t = [this](const QString& key) {
        return MessageText(key, lumora::defaultText(TrialBalance::messages(), key));
    };
    accPageControl = new AccountTabs(this);
    accPageControl->setObjectName(QStringLiteral("accPageControl"));
    accPageControl->setColumns({t(lumora::trialBalanceKeys::AccountCode), t(lumora::trialBalanceKeys::AccountName),
                                t(lumora::trialBalanceKeys::Debit), t(lumora::trialBalanceKeys::Credit)},
                               {100, 300, 150, 150});
    accPageControl->setTabSize(30);
    // All eight grids get the same four columns. printTable() depends on this, because it joins
    // their rows under the titles and widths of the first tab.
    for (int i = 0; i < 8; ++i) {
        TStringGrid* g = AccountGrid(i);
        g->setColCount(4);
        g->setColAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        g->setColAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        g->setFigureColumn(2);
        g->setFigureColumn(3);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setFrozenCols(TrialBalance::rowNameColumns);
    }
    toDate = new DateField(this);
    toDate->setObjectName(QStringLiteral("toDate"));
    queryButton = new QPushButton(QStringLiteral("查詢"), this);
    queryButton->setObjectName(QStringLiteral("queryButton"));
    detailButton = new QPushButton(QStringLiteral("帳戶交易查詢"), this);
    detailButton->setObjectName(QStringLiteral("detailButton"));
    printButton = new QPushButton(this);
    printButton->setObjectName(QStringLiteral("printButton"));
    NoButton = new QPushButton(this);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    // The three buttons created without a caption are handed over here together with the print
    // callback; the two actions that come back are kept as members.
    const auto actions = lumora::reportFrame::frameActions(
        this, printButton, NoButton, helpButton, QStringLiteral("trial"), [this] { printActionExecute(); },
        QStringLiteral("列印試算表"));
    printAction = actions.print;
    closeAction = actions.close;
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonClick(); });
    connect(detailButton, &QPushButton::clicked, this, [this] { detailButtonClick(); });
    // A double click runs the same handler as the button, so the account is read from the active
    // grid's selection and not from the signal.
    connect(accPageControl, &AccountTabs::accountDoubleClicked, this, [this] { detailButtonClick(); });

    auto* top = new FlowRow;
    top->addGroup({new QLabel(QStringLiteral("截至 "), this), toDate});
    // The buttons, each whole, on a further line where the window is too narrow for them all.
    auto* buttons = new FlowRow;
    for (QPushButton* b : {queryButton, detailButton, printButton, helpButton, NoButton}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(accPageControl, 1);
    layout->addLayout(buttons);
    // The last millisecond of today, so that a balance as at this stamp takes in the whole day. A
    // bare date would mean midnight at its start and leave today's entries out.
    toDate->setDateTime(QDateTime(Clock::current().now().date(), QTime(23, 59, 59, 999)));
}

TStringGrid* TTrialBalanceForm::AccountGrid(int index) const { return accPageControl->AccountGrid(index); }
TStringGrid* TTrialBalanceForm::ActiveAccountGrid() const { return accPageControl->ActiveAccountGrid(); }

void TTrialBalanceForm::FillAccountTabs() { accPageControl->FillAccountTabs(); }

void TTrialBalanceForm::query()
{
    // A date that fails the check ends the query before any cell is touched, so the figures
    // already on the tabs stay.
    if (!toDate->checkDate()) return;
    const std::map<int, double> balances = TrialBalance::balancesByCode(tavixTDateTime(toDate->dateTime()));
    const auto texts = [this](const QString& key, const QString& def) { return MessageText(key, def); };
    for (int i = 0; i < 8; ++i) {
        TStringGrid* g = AccountGrid(i);
        for (int r = 1; r < g->rowCount(); ++r) {
            const int code = AccountTabs::rowCode(g, r);
            // Code 0 means that the row names no account; its figure cells are left as they are.
            if (!code) continue;
            const auto b = balances.find(code);
            // An account absent from the map counts as zero and still gets its "0". The loop index
            // starts at 0 but placement() expects tabs 1 to 8, hence i + 1: index 1 is tab 2,
            // where a zero goes to the credit side.
            const auto [debit, credit] = TrialBalance::placement(b == balances.end() ? 0.0 : b->second, i + 1, texts);
            g->setCell(2, r, debit);
            g->setCell(3, r, credit);
        }
    }
    // Reached only after every tab has been filled; a refused date or an exception leaves the
    // method earlier.
    db.commit();
}

void TTrialBalanceForm::queryButtonClick()
{
    guard([this] { query(); });
}

void TTrialBalanceForm::detailButtonClick()
{
    guard([this] {
        TStringGrid* g = ActiveAccountGrid();
        // Without an active grid the code is 0, the same as when no account is selected, and
        // nothing opens.
        const int code = g ? AccountTabs::selectedCode(g) : 0;
        if (!code) return;
        // The stamp is passed with its time of day, so the enquiry has the same cut-off as the
        // balances.
        TCheckLedgerForm::showAccount(this, code, toDate->dateTime());
    });
}

ReportTable TTrialBalanceForm::printTable()
{
    // The rows below are read from the grids, so the query has to run first to bring them up to
    // the chosen date.
    query();
    QList<QStringList> rows;
    for (int i = 0; i < 8; ++i) {
        TStringGrid* g = AccountGrid(i);
        // Starts at 1 because row 0 of each grid holds the titles, which are printed once and
        // taken from the first tab.
        for (int r = 1; r < g->rowCount(); ++r)
            rows << QStringList{g->cell(0, r), g->cell(1, r), g->cell(2, r), g->cell(3, r)};
    }
    TStringGrid* first = AccountGrid(0);
    QVector<int> widths;
    for (int c = 0; c < 4; ++c) widths << first->colWidth(c);
    return TrialBalance::printTable({first->cell(0, 0), first->cell(1, 0), first->cell(2, 0), first->cell(3, 0)},
                                    widths, rows,
                                    [this](const QString& key, const QString& def) { return MessageText(key, def); });
}

void TTrialBalanceForm::printActionExecute()
{
    guard([this] {
        // The table is built before anything is sent to print, so an exception in the query means
        // that no report is started.
        const ReportTable table = printTable();
        lumora::reportFrame::print(this, QStringLiteral("試算表"),
                                   MessageText(lumora::trialBalanceKeys::DateLine, QStringLiteral("截至: ")) +
                                       tavixTDateTime(toDate->dateTime()).asShortDateText(),
                                   table);
    });
}
