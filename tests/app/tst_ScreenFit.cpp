// Every screen fits a 1024x768 screen with all its buttons in sight: the screens of the program's
// registry (whatever the registration units put there, opened through their openers as the main
// window opens them) and the forms a user reaches from them (previews, account dialogs, the
// picker, login and password, the message dialogs), each shown as the program shows it on an
// offscreen screen of exactly 1024x768.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QLineEdit>
#include <QHelpEvent>
#include <QtTest>
#include <functional>
#include <memory>

#include "CompanyFixture.h"
#include "DrawnTexts.h"
#include "RecordBuilders.h"
#include "OffscreenScreen.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/VoucherRules.h"
#include "core/Amounts.h"
#include "TestMainWindow.h"
#include "WhenModal.h"
#include "cheques/TChequeHKPrintForm.h"
#include "cheques/TChequeHKSetupForm.h"
#include "cheques/TPaymentReceiptForm.h"
#include "ledger/accounts/TAccForm.h"
#include "ledger/accounts/TAccMoveForm.h"
#include "ledger/accounts/TAccSelectForm.h"
#include "ledger/online/TOnlineImportForm.h"
#include "ledger/vouchers/TGLSampleListForm.h"
#include "ledger/vouchers/TImageForm.h"
#include "output/TGLListPrintForm.h"
#include "output/TPrintPreviewForm.h"
#include "output/TPrintPreviewUForm.h"
#include "parties/TCategoryForm.h"
#include "parties/TPartyDocumentForm.h"
#include "parties/TPartyForm.h"
#include "reports/TAgingReportForm.h"
#include "reports/TBalanceSheetForm.h"
#include "reports/TCheckLedgerForm.h"
#include "reports/TLedgerReporttForm.h"
#include "reports/TProfitLostForm.h"
#include "reports/TTrialBalanceForm.h"
#include "reports/TPartyStatementForm.h"
#include "ledger/quickbook/TQuickForm.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/TGeneralLedgerListForm.h"
#include "parties/TPartyDocumentListForm.h"
#include "parties/TPartyListForm.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/LumoraApplication.h"
#include "app/PasswordHash.h"
#include "shell/ScreenFactory.h"
#include "shell/Services.h"
#include "backup/TBackupForm.h"
#include "shell/TInputForm.h"
#include "app/TLoginForm.h"
#include "app/TMainForm.h"
#include "app/TPasswordForm.h"
#include "shell/TWarningForm.h"
#include "shell/TYesNoForm.h"

namespace {

const QRect kScreen(0, 0, 1024, 768);

// A party document entry form as its list opens it: the tabs filled, a party shown.
TPartyDocumentForm* entryForm(TPartyDocumentForm* f)
{
    f->FillAccountTabs();
    f->partyId->setText(QStringLiteral("S0001"));
    f->partyName->setText(QStringLiteral("永利貿易有限公司"));
    f->account->setText(QStringLiteral("2230 應付款項"));
    f->description->setText(QStringLiteral("六月份貨款"));
    return f;
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1x%2 at (%3,%4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

QString buttonName(const QAbstractButton* b)
{
    const QString text = b->text().remove(QLatin1Char('&'));
    return QStringLiteral("%1 \"%2\"")
        .arg(b->objectName().isEmpty() ? QLatin1String(b->metaObject()->className()) : b->objectName(), text);
}

// What of the shown window does not fit the screen: its frame (and its place where no window manager
// maximises it), the least size its layout allows,
// and each visible button that lies past the screen, past its window or a panel holding it (and is
// cut off there), is squeezed below its least size, or is narrower than its caption. A toolbar whose buttons do not all
// fit hides some behind its overflow button: those count as buttons out of sight.
QStringList misfits(QWidget* window, const QString& screenName)
{
    QStringList out;
    auto fail = [&](const QString& what) { out << screenName + QStringLiteral(": ") + what; };

    const QRect frame = window->frameGeometry();
    if (!kScreen.contains(frame)) fail(QStringLiteral("window %1 exceeds the screen").arg(rectText(frame)));
    // Without a window manager nothing maximises a window and no frame surrounds it: it lies at its
    // normal place and size (give or take the frame this platform draws, which no window has there).
    if (window->isMaximized()) {
        const QRect alone = window->normalGeometry();
        const QPoint framing = window->geometry().topLeft() - frame.topLeft();
        if (!kScreen.contains(alone) && !kScreen.contains(alone.translated(-framing)))
            fail(QStringLiteral("window lies at %1 where no window manager maximises it").arg(rectText(alone)));
    }
    // The frame the window manager adds around the client area.
    const QSize framing = frame.size() - window->size();
    QSize least = window->minimumSize();
    if (window->layout() && window->layout()->sizeConstraint() != QLayout::SetNoConstraint)
        least = least.expandedTo(window->minimumSizeHint());
    if (least.width() + framing.width() > kScreen.width() || least.height() + framing.height() > kScreen.height())
        fail(QStringLiteral("window cannot shrink below %1x%2").arg(least.width()).arg(least.height()));

    const QRect client = globalRect(window);
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->window() != window) continue;
        const QRect r = globalRect(b);
        if (!kScreen.contains(r))
            fail(QStringLiteral("button %1 %2 lies past the screen").arg(buttonName(b), rectText(r)));
        else if (!client.contains(r))
            fail(QStringLiteral("button %1 %2 lies past its window %3")
                     .arg(buttonName(b), rectText(r), rectText(client)));
        else {
            for (QWidget* p = b->parentWidget(); p && p != window; p = p->parentWidget()) {
                if (!globalRect(p).contains(r)) {
                    fail(QStringLiteral("button %1 %2 is cut off by %3 %4")
                             .arg(buttonName(b), rectText(r),
                                  p->objectName().isEmpty() ? QLatin1String(p->metaObject()->className())
                                                            : p->objectName(),
                                  rectText(globalRect(p))));
                    break;
                }
            }
        }
        // Smaller than its layout would make it: the window is narrower than its layout needs.
        const QSize least = QWidgetItem(b).minimumSize();
        if (b->width() < least.width() || b->height() < least.height())
            fail(QStringLiteral("button %1 is squeezed to %2x%3, below its %4x%5")
                     .arg(buttonName(b))
                     .arg(b->width())
                     .arg(b->height())
                     .arg(least.width())
                     .arg(least.height()));
        if (qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)) {
            const QString caption = b->text().remove(QLatin1Char('&'));
            const int needed = b->fontMetrics().horizontalAdvance(caption);
            if (!caption.isEmpty() && needed > b->width())
                fail(QStringLiteral("button %1 is %2 px wide, its caption needs %3")
                         .arg(buttonName(b))
                         .arg(b->width())
                         .arg(needed));
        }
    }
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (!bar->isVisibleTo(window)) continue;
        for (QAction* a : bar->actions()) {
            if (!a->isVisible() || a->isSeparator()) continue;
            QWidget* w = bar->widgetForAction(a);
            if (!w || !w->isVisibleTo(window))
                fail(QStringLiteral("toolbar %1 hides \"%2\" past its end").arg(bar->objectName(), a->text()));
        }
    }
    return out;
}

// Lets the window system place and size the window it was asked to show.
void settle(QWidget* window)
{
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(20);
}

// A grid as the list screens hand it to the previews: a hidden identity column, text and amounts.
void fillGrid(TStringGrid& g)
{
    const QStringList captions = {QStringLiteral("oid"), QStringLiteral("日期"), QStringLiteral("傳票編號"),
                                  QStringLiteral("備註"), QStringLiteral("金額")};
    const QVector<int> widths = {1, 110, 90, 400, 120};
    g.setColCount(int(captions.size()));
    g.setRowCount(4);
    g.setFixedRows(1);
    for (int c = 0; c < captions.size(); ++c) {
        g.setColWidth(c, widths[c]);
        g.setCell(c, 0, captions[c]);
    }
    for (int r = 1; r < 4; ++r) {
        g.setCell(1, r, QStringLiteral("2026/11/0%1").arg(r));
        g.setCell(2, r, QString::number(100 + r));
        g.setCell(3, r, QStringLiteral("文具及辦公用品"));
        g.setCell(4, r, QStringLiteral("1,250.00"));
    }
}

// An account's text longer than any box of the account dialogs shows.
QString long1110()
{
    return QStringLiteral("1110 現金及約當現金 (零用金、銀行活期存款、支票存款與三個月內到期之定期存款)");
}

// The screens whose rows flow onto further lines where their window is narrow, filled as a person sees them.
const QList<std::pair<QString, std::function<TSForm*()>>>& flowingScreens()
{
    static const QList<std::pair<QString, std::function<TSForm*()>>> screens = {
        {QStringLiteral("TCheckLedgerForm"),
         [] {
             auto* f = new TCheckLedgerForm;
             f->selectedAccCode = 2220;
             f->queryButtonClick();
             return f;
         }},
        {QStringLiteral("TGeneralLedgerListForm"), [] { return new TGeneralLedgerListForm; }},
        {QStringLiteral("TGeneralLedgerForm"),
         [] {
             auto* f = new TGeneralLedgerForm;
             f->FillAccountTabs();
             return f;
         }},
        {QStringLiteral("TQuickForm"),
         [] {
             auto* f = new TQuickForm;
             f->FillAccountTabs();
             f->setMainAccount(accountByCode(6500));
             return f;
         }},
        {QStringLiteral("TPayableForm"), [] { return entryForm(new TPayableForm); }},
        {QStringLiteral("TReceivableForm"), [] { return entryForm(new TReceivableForm); }},
        {QStringLiteral("TPayForm"), [] { return entryForm(new TPayForm); }},
        {QStringLiteral("TPayForm (direct)"),
         [] {
             auto* f = entryForm(new TPayForm);
             f->direct->click();
             return f;
         }},
        {QStringLiteral("TReceiveForm"), [] { return entryForm(new TReceiveForm); }},
        {QStringLiteral("TReceiveListForm"), [] { return new TReceiveListForm; }},
        {QStringLiteral("TPayableListForm"), [] { return new TPayableListForm; }},
        {QStringLiteral("TCustomerListForm"), [] { return new TCustomerListForm; }},
        {QStringLiteral("TLedgerReporttForm"), [] { return new TLedgerReporttForm; }},
        {QStringLiteral("TBalanceSheetForm"), [] { return new TBalanceSheetForm; }},
        {QStringLiteral("TProfitLostForm"), [] { return new TProfitLostForm; }},
        {QStringLiteral("TTrialBalanceForm"), [] { return new TTrialBalanceForm; }},
        {QStringLiteral("TReceiveReportForm"), [] { return new TReceiveReportForm; }},
        {QStringLiteral("TPayStatementForm"), [] { return new TPayStatementForm; }},
    };
    return screens;
}

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> company;
    std::unique_ptr<TMainForm> main;
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    std::unique_ptr<ScopedService<DialogService>> useDialogs;
    std::unique_ptr<ScopedService<DesktopService>> useDesktop;

private Q_SLOTS:
    void initTestCase()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QCOMPARE(screen->geometry(), kScreen);
        QCOMPARE(screen->availableGeometry(), kScreen);
        setCompanyNameText(QStringLiteral("興業有限公司"));
        useDialogs = std::make_unique<ScopedService<DialogService>>(&dialogs);
        useDesktop = std::make_unique<ScopedService<DesktopService>>(&desktop);
        company = std::make_unique<CompanyFixture>();
        main = std::make_unique<TMainForm>(nullptr, companyWindowOptions(company->dir.path()));
        QVERIFY(showActive(*main));
    }

    void cleanupTestCase()
    {
        main.reset();
        company.reset();
        useDesktop.reset();
        useDialogs.reset();
    }

    void mainWindowFits()
    {
        settle(main.get());
        const QStringList out = misfits(main.get(), QStringLiteral("TMainForm"));
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QLatin1Char('\n'))));
    }

    // Each registered screen, opened by its own opener with the main window as owner.
    void registeredScreensFit()
    {
        const QStringList hooks = {QLatin1String(lumora::screens::BuildSheet),
                                   QLatin1String(lumora::screens::CheckDailyBackup),
                                   QLatin1String(lumora::screens::BackupOnExit)};
        QStringList names = lumora::ScreenFactory::instance().names();
        names.sort();
        // The program's own registration units are linked in.
        for (const char* known : {lumora::screens::AccCat, lumora::screens::NewVoucher, lumora::screens::VoucherList})
            QVERIFY2(names.contains(QLatin1String(known)), known);

        QStringList out;
        for (const QString& name : names) {
            if (hooks.contains(name)) continue;
            bool seen = false;
            // A screen is a TSForm, or a plain dialog (the remote-support download).
            watchModal<QDialog>(
                [&](QDialog* form) {
                    settle(form);
                    out << misfits(form, name);
                },
                {.intervalMs = 10, .timeoutMs = 5000, .seen = &seen});
            lumora::ScreenFactory::instance().open(name, main.get());
            if (!seen) out << name + QStringLiteral(": opened no screen");
            db.rollback();
        }
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QLatin1Char('\n'))));
    }

    // The forms reached from the screens, filled and shown as their screens show them.
    void reachedFormsFit()
    {
        TStringGrid sourceGrid;
        fillGrid(sourceGrid);
        struct Case {
            QString name;
            std::function<TSForm*(QWidget* owner)> make;
        };
        const QList<Case> cases = {
            {QStringLiteral("TPrintPreviewUForm (grid)"),
             [&](QWidget* owner) {
                 auto* f = new TPrintPreviewUForm(owner);
                 f->SetHeaders(companyNameText(), QStringLiteral("傳票列表"), QString());
                 f->CopyGrid(0, 0, sourceGrid, 2);
                 return f;
             }},
            {QStringLiteral("TPrintPreviewUForm (drawn pages)"),
             [&](QWidget* owner) {
                 auto* f = new TPrintPreviewUForm(owner);
                 f->NewSection();
                 f->GmPreview1->textOut(20, 20, QStringLiteral("傳票"));
                 return f;
             }},
            {QStringLiteral("TFolderSelectForm"), [&](QWidget* owner) { return new TFolderSelectForm(owner); }},
            {QStringLiteral("TPrintPreviewForm"),
             [&](QWidget* owner) {
                 auto* f = new TPrintPreviewForm(owner);
                 f->GmPreview1->setFooterVisible(true);
                 f->SetTitles(companyNameText(), QStringLiteral("客戶列表"), QString());
                 f->PrintGrid(0, 120, &sourceGrid, 2);
                 return f;
             }},
            {QStringLiteral("TGLListPrintForm"),
             [&](QWidget* owner) {
                 auto* f = new TGLListPrintForm(owner);
                 f->grid->setColCount(sourceGrid.colCount());
                 f->grid->setRowCount(sourceGrid.rowCount());
                 for (int r = 0; r < sourceGrid.rowCount(); ++r)
                     for (int c = 0; c < sourceGrid.colCount(); ++c) f->grid->setCell(c, r, sourceGrid.cell(c, r));
                 f->lastTextCol = 2;
                 return f;
             }},
            {QStringLiteral("TAccForm"),
             [](QWidget* owner) {
                 auto* f = new TAccForm(owner);
                 f->accCat->setText(QStringLiteral("資產"));
                 f->parentAcc->setText(QStringLiteral("1100 流動資產"));
                 f->accCode->setText(QStringLiteral("1160"));
                 return f;
             }},
            {QStringLiteral("TAccMoveForm (with a closing)"),
             [](QWidget* owner) {
                 auto* f = new TAccMoveForm(owner);
                 f->fromAcc->setText(QStringLiteral("1110 現金"));
                 f->toAcc->addItems({QStringLiteral("1120 銀行存款")});
                 f->yearEndPanel->setVisible(true);
                 f->amount->setText(QStringLiteral("12"));
                 return f;
             }},
            {QStringLiteral("TAccSelectForm"), [](QWidget* owner) { return new TAccSelectForm(owner); }},
            {QStringLiteral("TOnlineImportForm"), [](QWidget* owner) { return new TOnlineImportForm(owner); }},
            {QStringLiteral("TGLSampleListForm"), [](QWidget* owner) { return new TGLSampleListForm(owner); }},
            {QStringLiteral("TImageForm"), [](QWidget* owner) { return new TImageForm(owner); }},
            {QStringLiteral("TScannerChoiceForm"),
             [](QWidget* owner) {
                 return new TScannerChoiceForm(
                     {{QStringLiteral("test:0"), QStringLiteral("Noname"), QStringLiteral("frontend-tester")}},
                     QString(), owner);
             }},
            {QStringLiteral("TCustomerForm"), [](QWidget* owner) { return new TCustomerForm(owner); }},
            {QStringLiteral("TSupplierForm"), [](QWidget* owner) { return new TSupplierForm(owner); }},
            {QStringLiteral("TCategoryForm"), [](QWidget* owner) { return new TCategoryForm(owner); }},
            {QStringLiteral("TPayStatementForm"), [](QWidget* owner) { return new TPayStatementForm(owner); }},
            {QStringLiteral("TReceiveStatementForm"), [](QWidget* owner) { return new TReceiveStatementForm(owner); }},
            {QStringLiteral("TChequeHKPrintForm"), [](QWidget* owner) { return new TChequeHKPrintForm(owner); }},
            {QStringLiteral("TChequeHKSetupForm"), [](QWidget* owner) { return new TChequeHKSetupForm(owner); }},
            {QStringLiteral("TPaymentReceiptForm"), [](QWidget* owner) { return new TPaymentReceiptForm(owner); }},
            {QStringLiteral("TPayableForm"), [](QWidget* owner) { return entryForm(new TPayableForm(owner)); }},
            {QStringLiteral("TReceivableForm"), [](QWidget* owner) { return entryForm(new TReceivableForm(owner)); }},
            {QStringLiteral("TPayForm (direct)"),
             [](QWidget* owner) {
                 auto* f = entryForm(new TPayForm(owner));
                 f->direct->click();
                 return f;
             }},
            {QStringLiteral("TReceiveForm"), [](QWidget* owner) { return entryForm(new TReceiveForm(owner)); }},
            {QStringLiteral("TLoginForm"), [](QWidget* owner) { return new TLoginForm(owner); }},
            {QStringLiteral("TPasswordForm (with an old password)"),
             [](QWidget* owner) {
                 auto* f = new TPasswordForm(owner);
                 f->currentPassword = lumora::PasswordHash::make(QStringLiteral("secret"));
                 return f;
             }},
            {QStringLiteral("TYesNoForm (question)"),
             [](QWidget* owner) {
                 auto* f = new TYesNoForm(owner);
                 f->setupQuestion(QStringLiteral("刪除所有傳票?"), false);
                 return f;
             }},
            {QStringLiteral("TYesNoForm (information)"),
             [](QWidget* owner) {
                 auto* f = new TYesNoForm(owner);
                 f->setupInfo(QStringLiteral("資料已成功輸出到 /home/shop/傳票.xlsx"));
                 return f;
             }},
            {QStringLiteral("TWarningForm"),
             [](QWidget* owner) {
                 auto* f = new TWarningForm(owner);
                 f->setup(QStringLiteral("資料庫更新失敗, 所有更改已取消, 系統將關閉."), true);
                 return f;
             }},
            {QStringLiteral("TInputForm"),
             [](QWidget* owner) {
                 auto* f = new TInputForm(owner);
                 f->setup(QStringLiteral("請輸入指令密碼:"), QString(), false, true);
                 return f;
             }},
        };

        QStringList out;
        for (const Case& c : cases) {
            std::unique_ptr<TSForm> form(c.make(main.get()));
            form->show();
            settle(form.get());
            out << misfits(form.get(), c.name);
            form->close();
        }
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QLatin1Char('\n'))));
    }

    // The screens whose rows flow, opened at the size of the screen and made as narrow as their layout
    // allows, or narrower (330 px: a window manager that honours no least width, a tiling desktop): every
    // label, figure and box is seen whole, inside the window, and none lies over another; the rows moved
    // onto further lines are given the height for them.
    void flowingScreensSeenWhole_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("start");
        QTest::addColumn<int>("width"); // 0: the least width the screen's layout allows
        for (const auto& [name, make] : flowingScreens())
            for (const QSize start : {QSize(1024, 768), QSize(1280, 800)})
                for (const int width : {0, 330})
                    QTest::addRow("%s %dx%d at %s", qPrintable(name), start.width(), start.height(),
                                  width ? "330 px" : "its least width")
                        << name << start << width;
    }
    void flowingScreensSeenWhole()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, start);
        QFETCH(int, width);
        std::unique_ptr<TSForm> form;
        for (const auto& [name, make] : flowingScreens())
            if (name == screen) form.reset(make());
        QVERIFY(form);
        form->setWindowState(Qt::WindowNoState);
        form->resize(start);
        form->show();
        settle(form.get());
        // What is not seen whole, the window's width and the moment named.
        const auto unseen = [&](const char* when) {
            QCoreApplication::processEvents(); // the window laid out again, as it is before a person sees it
            const QString faults = seenNotWhole(form.get());
            if (faults.isEmpty()) return QString();
            return QStringLiteral("%1 px wide, %2:\n%3").arg(form->width()).arg(QLatin1String(when), faults);
        };
        QString fault = unseen("shown");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QSize narrow(width ? width : form->minimumSizeHint().width(), start.height() - 30);
        QVERIFY(sizeAsWindowManager(form.get(), narrow));
        fault = unseen("narrowed");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(sizeAsWindowManager(form.get(), start));
        fault = unseen("widened again");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        form->hide();
        db.rollback();
    }

    // A box that shows an account ("code name"), in a window at its own size, at its least width and at 330 px:
    // it shows the start of the text, the code whole first; where the name does not fit it ends in "…" and a
    // hover over the box shows the whole text.
    void accountBoxesShowCodeFirst_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("width"); // 0: as the screen opens; -1: the least width its layout allows
        QTest::addColumn<QString>("shown"); // the account the box shows
        const QString travel = QStringLiteral("6500 交通、膳食及娛樂");
        const QString loans = QStringLiteral("2220 短期借款");
        QTest::newRow("enquiry 2220 at its least width") << "enquiry 2220" << -1 << loans;
        QTest::newRow("enquiry 6500 at its least width") << "enquiry 6500" << -1 << travel;
        QTest::newRow("enquiry 6500 at 330 px") << "enquiry 6500" << 330 << travel;
        QTest::newRow("quick cash book 6500 at 330 px") << "quick cash book" << 330 << travel;
        QTest::newRow("receipt at 330 px") << "receipt" << 330 << travel;
        QTest::newRow("account move, from") << "move from" << 0 << long1110();
        QTest::newRow("account move, to") << "move to" << 0 << long1110();
        QTest::newRow("new account, its parent") << "new account" << 0 << long1110();
    }
    void accountBoxesShowCodeFirst()
    {
        QFETCH(QString, screen);
        QFETCH(int, width);
        QFETCH(QString, shown);
        std::unique_ptr<TSForm> form;
        QWidget* box = nullptr;
        if (screen.startsWith(QLatin1String("enquiry"))) {
            auto* f = new TCheckLedgerForm;
            f->selectedAccCode = screen.endsWith(QLatin1String("2220")) ? 2220 : 6500;
            f->queryButtonClick();
            form.reset(f);
            box = f->account;
        } else if (screen == QLatin1String("quick cash book")) {
            auto* f = new TQuickForm;
            f->FillAccountTabs();
            f->setMainAccount(accountByCode(6500));
            form.reset(f);
            box = f->account;
        } else if (screen == QLatin1String("receipt")) {
            auto* f = entryForm(new TReceiveForm);
            f->account->setText(shown);
            form.reset(f);
            box = f->account;
        } else if (screen.startsWith(QLatin1String("move"))) {
            auto* f = new TAccMoveForm;
            f->fromAcc->setText(shown);
            f->toAcc->addItems({shown});
            form.reset(f);
            box = screen.endsWith(QLatin1String("from")) ? static_cast<QWidget*>(f->fromAcc) : f->toAcc;
        } else {
            auto* f = new TAccForm;
            f->parentAcc->setText(shown);
            form.reset(f);
            box = f->parentAcc;
        }
        form->setWindowState(Qt::WindowNoState);
        if (width) form->resize(1024, 738);
        form->show();
        settle(form.get());
        if (width) {
            const int narrow = width > 0 ? width : form->minimumSizeHint().width();
            QVERIFY(sizeAsWindowManager(form.get(), QSize(narrow, 738)));
            QCoreApplication::processEvents();
        }
        const QString whole = qobject_cast<QLineEdit*>(box) ? qobject_cast<QLineEdit*>(box)->text()
                                                            : qobject_cast<QComboBox*>(box)->currentText();
        QCOMPARE(whole, shown);
        const BoxText drawn = boxText(box);
        const QString code = shown.section(QLatin1Char(' '), 0, 0);
        QVERIFY2(drawn.whole && drawn.text.startsWith(code + QLatin1Char(' ')),
                 qPrintable(QStringLiteral("%1 px wide draws \"%2\"%3")
                                .arg(box->width())
                                .arg(drawn.text, drawn.whole ? QString() : QStringLiteral(", cut"))));
        QVERIFY(drawn.text == shown || (drawn.text.endsWith(QChar(0x2026)) &&
                                        shown.startsWith(drawn.text.chopped(1))));
        QToolTip::hideText();
        QHelpEvent hover(QEvent::ToolTip, box->rect().center(), box->mapToGlobal(box->rect().center()));
        QApplication::sendEvent(box, &hover);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), drawn.text == shown ? QString() : shown);
        QToolTip::hideText();
        form->hide();
        db.rollback();
    }
};

// The offscreen platform's one screen, 1024x768.
LUMORA_TEST_MAIN_ON_SCREEN(ScreenFitTest, 1024, 768)

#include "tst_ScreenFit.moc"
