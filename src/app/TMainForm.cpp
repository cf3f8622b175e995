/*
 * Runs the main window from start to end: it builds the actions, buttons and menus, opens the
 * company's books, and closes them again. FormShow is the start: it takes the mark on the data
 * folder, settles which books to open, opens them, asks for the password, brings the data up to
 * date and then arms the timers. Screens open by name through runHook, which rolls back and
 * reports what they throw. While the books are open one timer folds their log into the file and
 * another watches that the file is still in reach and still the same. These steps share `db`,
 * `m_mark` and `m_state`, and the books close before the mark goes.
 */
#include "app/TMainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "ledger/vouchers/VoucherPosting.h"
#include "parties/PartyPosting.h"
#include "platform/BooksMark.h"
#include "platform/ProgramTemporary.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "app/DataUpgrade.h"
#include "shell/Dialogs.h"
#include "shell/Failures.h"
#include "shell/Fonts.h"
#include "app/PasswordHash.h"
#include "shell/Services.h"
#include "shell/WorkProgress.h"
#include "app/TLoginForm.h"
#include "app/TPasswordForm.h"
#include "backup/DatabaseRestore.h"

using namespace lumora;

namespace {

// A hot-key label: a click runs its handler; the label under the pointer
// turns white and returns to its resting colour when the pointer leaves.
class HotkeyLabel : public QLabel {
public:
    HotkeyLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), m_onClick(std::move(onClick))
    {
        // Without tracking, Qt sends move events only while a button is held down, and the label
        // would not turn white under a passing pointer.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        rest();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The click counts on release, and only inside the label: pressing, dragging off and
        // letting go runs nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onClick) m_onClick();
        QLabel::mouseReleaseEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        paint(Qt::white);
        QLabel::mouseMoveEvent(e);
    }
    void leaveEvent(QEvent* e) override
    {
        rest();
        QLabel::leaveEvent(e);
    }

private:
    void rest() { paint(Qt::yellow); }
    // Through the palette: a style sheet of its own would also give the label the style sheet's
    // default font instead of the screen's.
    void paint(const QColor& colour)
    {
        QPalette p = palette();
        p.setColor(QPalette::Active, QPalette::WindowText, colour);
        p.setColor(QPalette::Inactive, QPalette::WindowText, colour);
        // refreshActions disables the labels whose screen is not there. Because the disabled
        // colour is set along with the others, such a label stays gray whichever colour was
        // painted last.
        p.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
        setPalette(p);
    }
    std::function<void()> m_onClick;
};

const QColor kDarkGreen(0, 87, 0);

// Makes one dark green strip of fixed height across the window. A label does not paint its own
// background by default, so the palette's colour shows only because auto-fill is switched on.
QLabel* band(QWidget* parent, const char* name, int height)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedHeight(height);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, kDarkGreen);
    label->setPalette(p);
    return label;
}

// What applyEdition changes for one edition. The caption is a UTF-8 literal and has to be read
// with fromUtf8; the flags say what is taken away or shown compared with the window as it was
// built.
struct EditionLook {
    const char* caption;
    bool hideParty;     // receiableMenu, payableMenu, hotkeyPanel
    bool hideInventory; // inventoryMenu, productLabel, soLabel, poLabel, qLabel
    bool showSaleReport;
};

// Editions 0, 1 and 3 have rows of their own. Any other number takes the default row: edition 2
// gets the caption of the default case, with the party menus shown and the inventory parts hidden.
EditionLook editionLook(int edition)
{
    switch (edition) {
    case 0: return {"會計系統 (總帳版)", true, false, false};
    case 1: return {"會計系統 (應收付版)", false, true, false};
    case 3: return {"會計系統 (進銷存版)", false, false, true};
    default: return {"會計系統 (支票版)", false, true, false};
    }
}

// The program's end while the window has the books open: the books close and their mark goes (a
// restore ends the program: the folder is left for the next start as a clean end leaves it), then the
// end that was there before.
class ClosingBooksEnd : public ProgramEnd {
public:
    // `next` is borrowed, not owned, and has to stay alive as long as this object, because end()
    // always passes the exit code on to it.
    ClosingBooksEnd(std::function<void()> closeBooks, ProgramEnd* next)
        : m_closeBooks(std::move(closeBooks)), m_next(next)
    {}
    void end(int code) override
    {
        // Closing comes first so that it is done whether or not the next end returns.
        m_closeBooks();
        m_next->end(code);
    }

private:
    std::function<void()> m_closeBooks;
    ProgramEnd* m_next;
};

} // namespace

// Builds the window but opens no books; showEvent queues FormShow for that. The order of the build
// calls matters: buttons and menu items are bound to the actions, so buildActions goes first, and
// refreshActions reaches into labels and menu items, so it goes last.
TMainForm::TMainForm(QWidget* owner, const TMainFormOptions& options)
    : TSForm(owner), m_factory(options.factory ? *options.factory : ScreenFactory::instance()),
      m_edition(options.edition), m_workingDir(options.workingDir), m_startWhenShown(options.startWhenShown)
{
    // runHook opens no screen while this flag is set, so it is cleared before this window does
    // anything.
    TSForm::setProgramEnding(false);
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("會計系統 (總帳版)"));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    setFixedSize(900, 640);
    // The main window is a top-level window of its own, not a modal dialog.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // Registers each text with its default under its key. Later code can then ask for
    // registeredText(key) without repeating the default, and buildWindow fills `lang` from the
    // registered list, so the registration has to stand before it. Texts with place markers are
    // filled by number, so a changed text must keep the meaning of %1, %2 and so on.
    MessageText(mainKeys::Caption, QStringLiteral("會計系統 (總帳版)"));
    MessageText(mainKeys::OpenError, QStringLiteral("資料庫開啟錯誤."));
    MessageText(mainKeys::InUse, QStringLiteral("資料庫不能同時開啟."));
    MessageText(mainKeys::WrongPassword, QStringLiteral("密碼錯誤"));
    MessageText(mainKeys::CloseQuestion, QStringLiteral("關閉系統?"));
    MessageText(mainKeys::PasswordChanged, QStringLiteral("登入密碼已成功更改."));
    MessageText(mainKeys::ResetQuestion, QStringLiteral("刪除所有傳票?"));
    MessageText(mainKeys::CommandPassword, QStringLiteral("請輸入指令密碼:"));
    MessageText(mainKeys::WrongCommandPassword, QStringLiteral("指令密碼錯誤."));
    MessageText(mainKeys::UpgradeFailed, QStringLiteral("資料庫更新失敗, 所有更改已取消, 系統將關閉."));
    MessageText(mainKeys::Failed, QStringLiteral("操作失敗, 所有更改已取消."));
    MessageText(mainKeys::Resetting, QStringLiteral("刪除傳票中..."));
    MessageText(mainKeys::OtherBooks,
                QStringLiteral("資料夾內沒有 '%1' 的帳簿, 但有 '%2' 的帳簿:\n%3\n以 '%1' 的名稱開啟這套帳簿嗎? "
                               "帳簿檔案會改名為 '%4'. 選否則關閉系統, 不建立新帳簿."));
    MessageText(mainKeys::SeveralBooks, QStringLiteral("資料夾內沒有 '%1' 的帳簿, 但有多套其他帳簿:\n%2\n"
                                                       "請只留下要以 '%1' 的名稱開啟的一套, 再執行程式. 系統將關閉."));
    MessageText(mainKeys::NotAdopted, QStringLiteral("帳簿檔案不能改名為 '%1', 系統將關閉."));
    MessageText(mainKeys::NotMoved, QStringLiteral("帳簿檔案不能移入資料夾 '%1', 系統將關閉."));
    MessageText(mainKeys::InUseBy, QStringLiteral("電腦 '%1' 自 %2 起開啟著這套帳簿 (使用者 %3)."));
    MessageText(mainKeys::LeftOpen,
                QStringLiteral("電腦 '%1' 自 %2 起開啟了這套帳簿 (使用者 %3), 但那部電腦已有一段時間沒有回應, "
                               "可能沒有正常關閉.\n請先確認那部電腦已不再開啟這套帳簿. 那部電腦已關閉這套帳簿了嗎? "
                               "選是則在本電腦開啟, 選否則關閉系統."));
    MessageText(mainKeys::Unknown, QStringLiteral("不明"));
    MessageText(mainKeys::Reopened, QStringLiteral("帳簿所在的資料夾已恢復, 帳簿已重新開啟."));
    MessageText(mainKeys::ReopenUnchecked,
                QStringLiteral("資料夾中斷時有更改無法確定是否已儲存, 請先查看帳簿, 再決定是否重新輸入."));
    MessageText(mainKeys::ReopenFailed, QStringLiteral("帳簿無法重新開啟, 必須重新啟動系統. 現在重新啟動嗎? "
                                                       "選否則關閉系統."));
    MessageText(mainKeys::AskedAfter, QStringLiteral("若那部電腦已停止使用這套帳簿卻沒有正常關閉, 請在 %1 之後再開啟系統, "
                                                     "屆時會詢問是否改在本電腦開啟."));
    MessageText(mainKeys::TakenOver, QStringLiteral("電腦 '%1' 自 %2 起接手了這套帳簿 (使用者 %3), 本電腦不能再寫入帳簿."));
    MessageText(mainKeys::TakenOverBy, QStringLiteral("另一部電腦接手了這套帳簿, 本電腦不能再寫入帳簿."));
    MessageText(mainKeys::NotSaved, QStringLiteral("這次的更改沒有儲存. 請記下畫面上尚未儲存的資料, 然後關閉系統."));
    MessageText(mainKeys::Ends, QStringLiteral("系統將關閉."));
    MessageText(mainKeys::NotCreated, QStringLiteral("資料夾內沒有帳簿, 也無法建立新帳簿: %1"));
    MessageText(mainKeys::LogBeside, QStringLiteral("帳簿尚有記錄檔 '%1' 未併入, 必須能寫入資料夾才能開啟: %2"));
    MessageText(mainKeys::Replaced, QStringLiteral("帳簿檔案 '%1' 已被另一份複本取代 (例如手動還原的複本或同步軟體). "
                                                   "本電腦開啟中的帳簿已另存為 '%2', 其中有至今儲存的每一張傳票."));
    MessageText(mainKeys::ReplacedAway, QStringLiteral("帳簿所在的資料夾恢復後, 帳簿檔案 '%1' 已不是本電腦開啟中的帳簿 "
                                                       "(已被另一份複本取代). 資料夾中斷時無法另存本電腦開啟中的帳簿."));
    MessageText(mainKeys::NotKept, QStringLiteral("帳簿檔案 '%1' 已被另一份複本取代, 但本電腦開啟中的帳簿無法另存為 '%2': %3. "
                                                  "帳簿仍保持開啟, 系統會繼續嘗試另存."));
    MessageText(mainKeys::OpenOther, QStringLiteral("要重新啟動系統, 改用資料夾中現在的帳簿檔案嗎? 選否則關閉系統."));
    MessageText(mainKeys::KeptName, QStringLiteral("%1 (被取代前的帳簿 %2).tav"));
    MessageText(mainKeys::ClosedAway, QStringLiteral("帳簿所在的資料夾無法存取 (網路或共用資料夾中斷), 帳簿已關閉. "
                                                     "當時沒有正在儲存的資料, 已輸入的資料沒有遺失."));
    MessageText(mainKeys::ReadOnly, QStringLiteral("帳簿以唯讀方式開啟: %1. 可以查看及列印, 但不能儲存任何更改."));
    MessageText(mainKeys::ReadOnlyTitle, QStringLiteral(" (唯讀)"));

    exitTimer = new QTimer(this);
    exitTimer->setObjectName(QStringLiteral("exitTimer"));
    // Fires once, a moment after a refused start, so that the window closes from the event loop
    // and not in the middle of the handler that refused.
    exitTimer->setInterval(1);
    exitTimer->setSingleShot(true);
    connect(exitTimer, &QTimer::timeout, this, &TMainForm::exitTimerTimer);
    foldTimer = new QTimer(this);
    foldTimer->setObjectName(QStringLiteral("foldTimer"));
    // Single shot, and started anew by each commit that wrote: several commits in quick succession
    // push the fold back and end in one fold after the last of them.
    foldTimer->setSingleShot(true);
    connect(foldTimer, &QTimer::timeout, this, &TMainForm::foldTimerTimer);
    reachTimer = new QTimer(this);
    reachTimer->setObjectName(QStringLiteral("reachTimer"));
    // This one repeats. It is not started here but at the end of a successful FormShow, since
    // there is nothing to watch before the books are open.
    reachTimer->setInterval(reachCheckMs);
    connect(reachTimer, &QTimer::timeout, this, &TMainForm::reachTimerTimer);

    buildActions();
    buildWindow();
    buildMenus();
    refreshActions();
}

TMainForm::~TMainForm()
{
    // The earlier end is put back only while this window's own is still the current one. If
    // another has been installed over it since, that one is left in place.
    if (m_end && &ProgramEnd::current() == m_end.get()) ProgramEnd::install(m_endBefore);
    db.setAfterWrite({});
    // closeEvent has normally given up the mark already. With the mark still here the window is
    // going without having been closed, and the books are closed now. The write check is taken out
    // only afterwards, so that a write made while closing is still held against the mark.
    if (m_mark) closeBooks();
    db.setWriteCheck({});
    TSForm::setProgramEnding(false); // the end is over; another window starts afresh
}

QString TMainForm::commandPassword() { return QStringLiteral("clearall"); }

// One table drives the actions: each row names the member to fill, the object name, caption, key
// and handler, and the screen the handler needs. A row with a screen is also put in
// m_screenActions, through which refreshActions enables or disables it; a row with a null screen
// is left enabled. The slot is the address of the member, so the pointer can be stored once the
// action is made.
void TMainForm::buildActions()
{
    struct Row {
        QAction** slot;
        const char* name;
        const char* caption;
        QKeySequence key;
        void (TMainForm::*handler)();
        const char* screen; // null: always enabled
    };
    const Row rows[] = {
        {&helpAction, "helpAction", "說明 F1", Qt::Key_F1, &TMainForm::helpActionExecute, nullptr},
        {&accCatAction, "accCatAction", "科目表設定 F2", Qt::Key_F2, &TMainForm::accCatActionExecute, screens::AccCat},
        {&addGLAction, "addGLAction", "建立傳票 F3", Qt::Key_F3, &TMainForm::addGLActionExecute, screens::NewVoucher},
        {&glAction, "glAction", "傳票列表 F4", Qt::Key_F4, &TMainForm::glActionExecute, screens::VoucherList},
        {&trialBalanceAction, "trialBalanceAction", "試算表 F5", Qt::Key_F5, &TMainForm::trialBalanceActionExecute,
         screens::TrialBalance},
        {&bsAction, "bsAction", "資產負債表 F6", Qt::Key_F6, &TMainForm::bsActionExecute, screens::BalanceSheet},
        {&plAction, "plAction", "損益表 F7", Qt::Key_F7, &TMainForm::plActionExecute, screens::ProfitLoss},
        {&yearEndAction, "yearEndAction", "結帳 F8", Qt::Key_F8, &TMainForm::yearEndActionExecute, screens::YearEnd},
        {&analyseAction, "analyseAction", "圖表分析 F9", Qt::Key_F9, &TMainForm::analyseActionExecute,
         screens::Analyse},
        {&backupAction, "backupAction", "資料庫維護 F10", Qt::Key_F10, &TMainForm::backupActionExecute,
         screens::Backup},
        {&quickAction, "quickAction", "快速加入 F11", Qt::Key_F11, &TMainForm::quickActionExecute, screens::Quick},
        {&exitAction, "exitAction", "離開 F12", Qt::Key_F12, &TMainForm::exitActionExecute, nullptr},
        {&customerAction, "customerAction", "客戶 Ctrl+C", Qt::CTRL | Qt::Key_K, &TMainForm::customerActionExecute,
         screens::CustomerList},
        {&supplierAction, "supplierAction", "供應商 Ctrl+S", Qt::CTRL | Qt::Key_S, &TMainForm::supplierActionExecute,
         screens::SupplierList},
        {&insertReceivableAction, "insertReceivableAction", "應收", Qt::CTRL | Qt::Key_B,
         &TMainForm::insertReceivableActionExecute, screens::ReceivableList},
        {&insertReceiveAction, "insertReceiveAction", "收款", Qt::CTRL | Qt::Key_R,
         &TMainForm::insertReceiveActionExecute, screens::ReceiveList},
        {&insertPayableAction, "insertPayableAction", "應付", Qt::CTRL | Qt::Key_A,
         &TMainForm::insertPayableActionExecute, screens::PayableList},
        {&insertPayAction, "insertPayAction", "付款", Qt::CTRL | Qt::Key_P, &TMainForm::insertPayActionExecute,
         screens::PayList},
        {&sampleAction, "sampleAction", "建入示範", Qt::CTRL | Qt::ALT | Qt::Key_S, &TMainForm::sampleActionExecute,
         screens::Sample},
        {&resetAction, "resetAction", "resetAction", Qt::CTRL | Qt::ALT | Qt::Key_R, &TMainForm::resetActionExecute,
         nullptr},
        {&productAction, "productAction", "貨品 Ctrl+D", Qt::CTRL | Qt::Key_D, &TMainForm::productActionExecute,
         nullptr},
        {&purchaseAction, "purchaseAction", "採購", Qt::CTRL | Qt::Key_H, &TMainForm::purchaseActionExecute, nullptr},
        {&saleAction, "saleAction", "銷售", Qt::CTRL | Qt::Key_E, &TMainForm::saleActionExecute, nullptr},
        {&quotationAction, "quotationAction", "報價", Qt::CTRL | Qt::Key_Q, &TMainForm::quotationActionExecute,
         nullptr},
    };
    for (const Row& row : rows) {
        QAction* a = addKeyAction(QString::fromLatin1(row.name), QString::fromUtf8(row.caption), row.key);
        connect(a, &QAction::triggered, this, row.handler);
        *row.slot = a;
        // closeEvent goes through this list to take the keys away while the program is closing.
        ActionList1 << a;
        if (row.screen) m_screenActions.append({a, QString::fromLatin1(row.screen)});
    }
}

// Lays out the window from top to bottom: menu bar, title, the green strips with the company name,
// the button grid and the hot-key panel. The widgets are children of the window or of a panel in
// it, so Qt deletes them with it and the members are plain pointers.
void TMainForm::buildWindow()
{
    lang = new QPlainTextEdit(this);
    lang->setObjectName(QStringLiteral("lang"));
    lang->hide();
    QStringList defaults;
    // The texts are in the list by now because the constructor registers them before it calls this
    // method.
    for (const auto& m : registeredMessages()) defaults << m.second;
    lang->setPlainText(defaults.join(QLatin1Char('\n')));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Keeps the menu bar inside the window on desktops that would otherwise move it to a shared
    // bar of their own.
    MainMenu1->setNativeMenuBar(false);

    sTitleBar1 = new QLabel(QStringLiteral("會計系統 (總帳版)"), this);
    sTitleBar1->setObjectName(QStringLiteral("sTitleBar1"));
    sTitleBar1->setContentsMargins(8, 2, 8, 2);
    sTitleBar1->setFixedHeight(28);

    sLabel1 = band(this, "sLabel1", 26);
    companyName = band(this, "companyName", 60);
    // The company name is data. Left to guess the format, a QLabel would render a name containing
    // tags as rich text.
    companyName->setTextFormat(Qt::PlainText);
    companyName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    companyName->setFont(screenFont(QStringLiteral("細明體"), 37, true));
    // Starts from the label's own palette, so that the green background set by band() stays and
    // only the text colour changes.
    QPalette white = companyName->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    companyName->setPalette(white);
    sLabel2 = band(this, "sLabel2", 30);

    auto* buttonGrid = new QGridLayout;
    buttonGrid->setSpacing(12);
    // The action pointers are copied at the moment the table is built, so the actions must already
    // exist. The slots are addresses of members that are still unset and are filled in the loop
    // below.
    struct Button {
        QPushButton** slot;
        const char* name;
        QAction* action;
    };
    // In tab order.
    const Button buttons[] = {
        {&XiButton5, "XiButton5", accCatAction},  {&XiButton6, "XiButton6", addGLAction},
        {&XiButton9, "XiButton9", glAction},      {&XiButton7, "XiButton7", trialBalanceAction},
        {&XiButton1, "XiButton1", bsAction},      {&XiButton11, "XiButton11", plAction},
        {&XiButton8, "XiButton8", yearEndAction}, {&XiButton10, "XiButton10", analyseAction},
        {&XiButton2, "XiButton2", backupAction},  {&XiButton3, "XiButton3", helpAction},
        {&XiButton12, "XiButton12", quickAction}, {&XiButton4, "XiButton4", exitAction},
    };
    QPushButton* previous = nullptr;
    int i = 0;
    for (const Button& b : buttons) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setMinimumHeight(88);
        button->setAutoDefault(false);
        bindButton(button, b.action);
        // Four buttons to a row: the fifth has i = 4 and lands in row 1, column 0, and the twelve
        // of the table fill three rows.
        buttonGrid->addWidget(button, i / 4, i % 4);
        if (previous) setTabOrder(previous, button);
        previous = button;
        *b.slot = button;
        ++i;
    }

    hotkeyPanel = new QFrame(this);
    hotkeyPanel->setObjectName(QStringLiteral("hotkeyPanel"));
    hotkeyPanel->setFixedHeight(70);
    hotkeyPanel->setAutoFillBackground(true);
    QPalette panel = hotkeyPanel->palette();
    panel.setColor(QPalette::Window, kDarkGreen);
    hotkeyPanel->setPalette(panel);
    hotkeyCenterPanel = new QFrame(hotkeyPanel);
    hotkeyCenterPanel->setObjectName(QStringLiteral("hotkeyCenterPanel"));
    // This panel is in no layout. Its width is fixed at 657 and FormResize moves it to keep it
    // centred.
    hotkeyCenterPanel->setGeometry(0, 0, 657, 70);
    auto* hotRow = new QHBoxLayout(hotkeyCenterPanel);
    hotRow->setContentsMargins(4, 4, 4, 4);
    Label1 = new QLabel(QStringLiteral("快速鍵提示:"), hotkeyCenterPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: white;"));
    hotRow->addWidget(Label1);
    // Two rows of five; a hidden label takes no room.
    QHBoxLayout* hotLines[2] = {new QHBoxLayout, new QHBoxLayout};
    auto* hotColumn = new QVBoxLayout;
    for (QHBoxLayout* line : hotLines) {
        line->setSpacing(18);
        hotColumn->addLayout(line);
    }
    hotRow->addLayout(hotColumn, 1);
    struct Hot {
        QLabel** slot;
        const char* name;
        const char* caption;
        void (TMainForm::*handler)();
    };
    const Hot hots[] = {
        {&Label2, "Label2", "客戶 Ctrl+K", &TMainForm::customerActionExecute},
        {&Label6, "Label6", "供應商 Ctrl+S", &TMainForm::supplierActionExecute},
        {&productLabel, "productLabel", "貨品 Ctrl+D", &TMainForm::productActionExecute},
        {&poLabel, "poLabel", "採購 Ctrl+H", &TMainForm::purchaseActionExecute},
        {&Label7, "Label7", "應付 Ctrl+A", &TMainForm::insertPayableActionExecute},
        {&Label3, "Label3", "應收 Ctrl+B", &TMainForm::insertReceivableActionExecute},
        {&soLabel, "soLabel", "銷售 Ctrl+E", &TMainForm::saleActionExecute},
        {&Label8, "Label8", "付款 Ctrl+P", &TMainForm::insertPayActionExecute},
        {&Label4, "Label4", "收款 Ctrl+R", &TMainForm::insertReceiveActionExecute},
        {&qLabel, "qLabel", "報價 Ctrl+Q", &TMainForm::quotationActionExecute},
    };
    // The counter is shared with the button loop, which leaves it at 12. Without the reset the
    // first label would ask for hotLines[12 / 5], which is past the two lines there are.
    i = 0;
    for (const Hot& h : hots) {
        // Copied into a local for the lambda to capture by value: `h` refers to a table that is
        // gone when this method returns, long before the label is clicked.
        auto handler = h.handler;
        auto* label =
            new HotkeyLabel(QString::fromUtf8(h.caption), hotkeyCenterPanel, [this, handler] { (this->*handler)(); });
        label->setObjectName(QString::fromLatin1(h.name));
        // Labels 0 to 4 go to the first line and 5 to 9 to the second. An eleventh row in the
        // table would need a third line here.
        hotLines[i / 5]->addWidget(label);
        *h.slot = label;
        ++i;
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(sTitleBar1);
    layout->addWidget(sLabel1);
    layout->addWidget(companyName);
    layout->addWidget(sLabel2);
    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(40, 24, 40, 24);
    middle->addLayout(buttonGrid);
    middle->addStretch(1);
    layout->addLayout(middle, 1);
    layout->addWidget(hotkeyPanel);
}

// Three helpers do the work. `menu` adds a menu and stores it in its member, `item` adds an entry
// that follows an existing action, and `click` adds an entry with a handler of its own. Entries
// made by `click` have no action to copy their enabled state from, so refreshActions sets it for
// those whose screen may not be there.
void TMainForm::buildMenus()
{
    auto menu = [this](QMenu** slot, const char* name, const char* caption) {
        QMenu* m = MainMenu1->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
        *slot = m;
        return m;
    };
    // A menu item that runs an action shows its own caption (or the action's)
    // and follows the action's enabled state.
    auto item = [this](QMenu* m, const char* name, const char* caption, QAction* action) {
        // A null caption means that the entry shows the action's own text.
        const QString text = caption ? QString::fromUtf8(caption) : action->text();
        QAction* it = m->addAction(text);
        it->setObjectName(QString::fromLatin1(name));
        // The item shows its action's key in the menu's key column (the text
        // after a tab); the key itself stays with the window's action.
        auto sync = [it, action, text] {
            it->setEnabled(action->isEnabled());
            const QString key = action->shortcut().toString(QKeySequence::NativeText);
            // Built from the captured base text each time, not from the item's present text, so
            // repeated changes do not pile up keys. A caption "X" with the key F12 becomes "X", a
            // tab and "F12", and goes back to plain "X" when closeEvent clears the shortcut.
            it->setText(key.isEmpty() ? text : text + QLatin1Char('\t') + key);
        };
        sync();
        // With the item as context the connection ends when the item is deleted, and `sync` is not
        // run on a dead one.
        connect(action, &QAction::changed, it, sync);
        connect(it, &QAction::triggered, action, [action] {
            if (action->isEnabled()) action->trigger();
        });
        return it;
    };
    auto click = [this](QMenu* m, const char* name, const char* caption, void (TMainForm::*handler)()) {
        QAction* it = m->addAction(QString::fromUtf8(caption));
        it->setObjectName(QString::fromLatin1(name));
        connect(it, &QAction::triggered, this, handler);
        return it;
    };

    menu(&backupMenuItem, "backupMenuItem", "系統 (&S)");
    item(backupMenuItem, "F101", "資料庫備份 (&B)", backupAction);
    passwordMenuItem =
        click(backupMenuItem, "passwordMenuItem", "登入密碼設定 (&P)", &TMainForm::passwordMenuItemClick);
    item(backupMenuItem, "Esc1", "離開 (&X)", exitAction);

    menu(&N1, "N1", "總帳 (&L)");
    item(N1, "F21", "科目表設定 (&S)", accCatAction);
    item(N1, "F31", "建立傳票 (&B)", addGLAction);
    item(N1, "F41", "傳票列表 (&Q)", glAction);
    detailReport = click(N1, "detailReport", "帳戶交易查詢 (&T)", &TMainForm::detailReportClick);
    generalLedgerReport = click(N1, "generalLedgerReport", "總帳列表 (&G)", &TMainForm::generalLedgerReportClick);
    item(N1, "F81", "結算 (&Y)", yearEndAction);

    menu(&inventoryMenu, "inventoryMenu", "庫存 (&I)");
    item(inventoryMenu, "product", "貨品 (&P)", productAction);
    item(inventoryMenu, "purchase", nullptr, purchaseAction);
    item(inventoryMenu, "sale", nullptr, saleAction);
    item(inventoryMenu, "quotation", nullptr, quotationAction);
    for (const auto& [name, caption] : {std::pair{"stock", "存貨更改 (&T)"}, std::pair{"poSetup", "採購單列印設定"},
                                        std::pair{"soSetup", "銷售單列印設定"}, std::pair{"qSetup", "報價單列印設定"}})
        inventoryMenu->addAction(QString::fromUtf8(caption))->setObjectName(QString::fromLatin1(name));

    menu(&receiableMenu, "receiableMenu", "應收帳 (&R)");
    item(receiableMenu, "customerButton", "客戶(&C)", customerAction);
    item(receiableMenu, "N4", nullptr, insertReceivableAction);
    item(receiableMenu, "N6", nullptr, insertReceiveAction);
    receiveReport = click(receiableMenu, "receiveReport", "應收報表  (&R)", &TMainForm::receiveReportClick);

    menu(&payableMenu, "payableMenu", "應付帳 (&P)");
    item(payableMenu, "supplier", "供應商 (&S)", supplierAction);
    item(payableMenu, "N14", nullptr, insertPayableAction);
    item(payableMenu, "N11", nullptr, insertPayAction);
    payReport = click(payableMenu, "payReport", "應付報表 (&R)", &TMainForm::payReportClick);

    menu(&N17, "N17", "報表 (&V)");
    item(N17, "trialBalance", "試算表 (&T)", trialBalanceAction);
    item(N17, "balanceSheet", "資產負債表 (&B)", bsAction);
    item(N17, "profitLoss", "損益表 (&P)", plAction);
    item(N17, "accountAnalyse", "圖表分析 (&A)", analyseAction);
    saleReport = click(N17, "saleReport", "採購銷售報表 (&R)", &TMainForm::saleReportClick);
    // Hidden at first; applyEdition shows it for the edition whose row asks for it.
    saleReport->setVisible(false);

    menu(&H1, "H1", "說明 (&H)");
    item(H1, "F11", "說明 (&H)", helpAction);
    N2 = click(H1, "N2", "遙控支援", &TMainForm::N2Click);
}

// Enables what the factory can open and disables the rest. Menu entries made from an action follow
// through its changed signal. The report entries and the hot-key labels are tied to no action and
// are set here one by one, so a new one of these needs a line of its own.
void TMainForm::refreshActions()
{
    for (const auto& [action, screen] : m_screenActions) action->setEnabled(m_factory.has(screen));
    detailReport->setEnabled(m_factory.has(QLatin1String(screens::CheckLedger)));
    generalLedgerReport->setEnabled(m_factory.has(QLatin1String(screens::LedgerReport)));
    receiveReport->setEnabled(m_factory.has(QLatin1String(screens::ReceiveReport)));
    payReport->setEnabled(m_factory.has(QLatin1String(screens::PayReport)));
    N2->setEnabled(m_factory.has(QLatin1String(screens::Teamviewer)));
    const std::pair<QLabel*, const char*> labels[] = {
        {Label2, screens::CustomerList},   {Label6, screens::SupplierList}, {Label7, screens::PayableList},
        {Label3, screens::ReceivableList}, {Label8, screens::PayList},      {Label4, screens::ReceiveList}};
    for (const auto& [label, screen] : labels) label->setEnabled(m_factory.has(QLatin1String(screen)));
}

// Fits the freshly built window to its edition. It only takes parts away, apart from the sale
// report, and brings nothing back, so it cannot switch a window from one edition to another.
void TMainForm::applyEdition()
{
    const EditionLook look = editionLook(m_edition);
    const QString caption = QString::fromUtf8(look.caption);
    // Edition 0 keeps the title given by the constructor, which is the same caption.
    if (m_edition >= 1 && m_edition <= 3) setWindowTitle(caption);
    sTitleBar1->setText(MessageText(mainKeys::Caption, caption));
    if (look.hideParty) {
        receiableMenu->menuAction()->setVisible(false);
        payableMenu->menuAction()->setVisible(false);
        // Hiding the panel does more than clear the space: openPartyScreen looks at it, so the
        // shortcuts of the party screens stop working in this edition too.
        hotkeyPanel->hide();
        inventoryMenu->menuAction()->setVisible(false);
    }
    if (look.hideInventory) {
        inventoryMenu->menuAction()->setVisible(false);
        for (QLabel* l : {productLabel, soLabel, poLabel, qLabel}) l->hide();
    }
    if (look.showSaleReport) saleReport->setVisible(true);
}

void TMainForm::showCompanyName(const QString& name)
{
    companyName->setText(name);
    setCompanyNameText(name);
    // Up to 30 characters keep the 37 point font set in buildWindow; from 31 on the name is drawn
    // at 20 points.
    if (name.size() > 30) {
        QFont f = companyName->font();
        f.setPointSize(20);
        companyName->setFont(f);
    }
}

void TMainForm::showEvent(QShowEvent* e)
{
    TSForm::showEvent(e);
    FormResize();
    // Queued with a delay of zero, so that showing the window finishes first and the messages and
    // the login of the start have a visible window behind them. The state test keeps a later show,
    // such as one after minimising, from starting again.
    if (m_startWhenShown && m_state == StartState::NotStarted) QTimer::singleShot(0, this, &TMainForm::FormShow);
}

void TMainForm::resizeEvent(QResizeEvent* e)
{
    TSForm::resizeEvent(e);
    FormResize();
}

// Centres the fixed-width inner panel by whole pixels: in a panel 900 wide it starts at (900 -
// 657) / 2 = 121.
void TMainForm::FormResize() { hotkeyCenterPanel->move((hotkeyPanel->width() - hotkeyCenterPanel->width()) / 2, 0); }

// Ends a start that cannot go on: it records why, and the exit timer closes the window without a
// question. Callers must return right after it.
void TMainForm::refuseStart(StartState state)
{
    m_state = state;
    // After a cancelled login the books are still open. The mark then stays until closeEvent has
    // closed them, so that they are not left open and unmarked.
    if (!db.isOpen()) m_mark.reset();
    exitTimer->start();
}

// Asks until the password is right or the user leaves; there is no limit on tries. `config` must
// stand on the settings row, since the stored password is read from it and a rehashed one is
// written back through it.
bool TMainForm::runLogin(tavixCursor<Config>& config)
{
    const QString stored = config->password;
    TLoginForm form(this);
    for (;;) {
        if (form.exec() != QDialog::Accepted) return false;
        const QString typed = form.password->text();
        if (PasswordHash::verify(typed, stored)) {
            // An old clear-text password is stored hashed from now on.
            if (!PasswordHash::isHashed(stored)) {
                // Not committed here: the new value belongs to the transaction of the start, which
                // FormShow commits or rolls back.
                config->password = PasswordHash::make(typed);
                config.update();
            }
            return true;
        }
        showInfo(MessageText(mainKeys::WrongPassword, QStringLiteral("密碼錯誤")), this);
    }
}

// The whole start, once per window. Each step relies on those before it: the mark before files are
// touched, the right file in place before it is opened, the login before the data is changed. A
// step that fails says why, goes through refuseStart with its own state, and returns; a start that
// succeeds leaves the state at Running.
void TMainForm::FormShow()
{
    if (m_state != StartState::NotStarted) return;
    m_state = StartState::Running;
    db.setConfirmDeleteColumns(true);
    quietClose = false;

    m_location = Startup::locateDatabase(m_workingDir);
    setDataFolder(m_location.dataFolder);
    // The mark comes first: from here on nothing in the folder is touched while books are open elsewhere.
    if (!takeBooksMark()) return;
    // An older version's books move in whole, their log folded in first.
    if (!adoptBooks(Startup::olderBooks(m_location),
                    registeredText(mainKeys::NotMoved).arg(QDir::toNativeSeparators(m_location.dataFolder)))) {
        refuseStart(StartState::OpenFailed);
        return;
    }
    if (!settleOtherBooks()) return;

    bool opened = false;
    try {
        // A false return and an exception count alike. The reason shown to the user comes from
        // openFailureCause below, not from the exception.
        opened = db.open(m_location.name, m_location.newPath, -1, 0);
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened) {
        // An open that failed part way may leave the database open, and refuseStart gives up the
        // mark only once it is closed.
        if (db.isOpen()) db.close();
        QString text = MessageText(mainKeys::OpenError, QStringLiteral("資料庫開啟錯誤."));
        if (const QString why = openFailureCause(); !why.isEmpty()) text += QLatin1Char('\n') + why;
        showInfo(text, this);
        refuseStart(StartState::OpenFailed);
        return;
    }
    // This program's own connection is in the count, so 2 means that one more has the books open.
    // They are closed before refuseStart for the mark to go with them.
    if (db.userCount() >= 2) {
        showInfo(MessageText(mainKeys::InUse, QStringLiteral("資料庫不能同時開啟.")), this);
        db.close();
        refuseStart(StartState::SecondUser);
        return;
    }
    // The books are ours alone now: the pictures and templates of a restore that took effect before a
    // kill take their places, and what a killed or cut-off run left of its backups, restores and pictures goes.
    DatabaseRestore::finishRestore(m_location.dataFolder);
    for (const QString& folder : {m_location.dataFolder, VoucherPosting::picturesFolder()}) {
        removeLeftoverTemporaries(folder);
        removeEarlierVersionTemporaries(folder);
    }

    applyEdition();

    // Read once, so that everything written in this pass carries the same time.
    const QDateTime now = Clock::current().now();
    try {
        tavixCursor<Config> config(dbCursorForUpdate);
        if (config.select() > 0) {
            // An empty stored password means that none has been set, and the login is skipped.
            if (!config->password.isEmpty() && !runLogin(config)) {
                db.rollback();
                refuseStart(StartState::LoginCancelled);
                return;
            }
            // A settings row without its ledger settings gets them back before
            // the steps read them.
            Startup::ensureLedgerSettings(now);
            DataUpgrade::run(config, m_edition, now);
        } else {
            Startup::initialiseNewDatabase(m_location.name, now);
            // The first select found no row. The row has been inserted since, so it has to be
            // fetched before the company name is read from it.
            config.select();
            openDataFolderPage(QStringLiteral("help/index.htm"));
        }
        showCompanyName(config->companyName);
        // Pictures a killed run left on their way to the names a committed move or change gave them
        // take them now; new pictures of changes never committed go.
        if (!db.isReadOnly() && VoucherPosting::finishPictureMoves()) VoucherPosting::removeUnsavedPictures();

        dbCursor<AccValue> settings;
        // Without a ledger-settings row decimalPlaces keeps the value it had.
        if (settings.select() > 0) decimalPlaces = settings->dec_len;
    } catch (const std::exception& e) {
        // Nothing of a failed pass is kept: the file stays as it was.
        db.rollback();
        // With the books closed, refuseStart drops the mark, and closeEvent takes its short way
        // out with no question and no backup.
        db.close();
        showFailure(mainKeys::UpgradeFailed, e);
        refuseStart(StartState::StartFailed);
        return;
    }

    runHook(screens::BuildSheet);
    // From now on each commit that wrote folds the log into the file a moment later; the first fold
    // takes what the start wrote and what a killed run left in the log.
    db.setAfterWrite([this] { foldTimer->start(foldDelayMs); });
    // Books opened without a mark have nothing to check a write against. With one,
    // confirmBooksOurs can stop a write by throwing.
    if (m_mark) db.setWriteCheck([this] { confirmBooksOurs(); });
    foldTimer->start(foldDelayMs);
    reachTimer->start();
    // Makes the start's own writes permanent, such as a rehashed password or the rows of a new
    // database, which were left uncommitted until here.
    db.commit();
    if (!m_end) {
        // Wraps the end installed so far, so that a program end from elsewhere closes these books
        // first and then goes the way it would have gone. The destructor puts the earlier one
        // back.
        m_end = std::make_unique<ClosingBooksEnd>([this] { closeBooks(); }, &ProgramEnd::current());
        m_endBefore = ProgramEnd::install(m_end.get());
    }
    sayReadOnly();
    runHook(screens::CheckDailyBackup);
}

// Tells the user that nothing can be saved. It runs after applyEdition, which sets the title texts
// anew and would wipe out a marker added earlier.
void TMainForm::sayReadOnly()
{
    if (!db.isReadOnly()) return;
    const QString marker = registeredText(mainKeys::ReadOnlyTitle);
    setWindowTitle(windowTitle() + marker);
    sTitleBar1->setText(sTitleBar1->text() + marker);
    // The reason is probed again now, and the cause may have gone since the books were opened. An
    // empty answer is shown as unknown.
    QString why = writeBlockWords(dbDatabase::probeWriting(m_location.newPath));
    if (why.isEmpty()) why = registeredText(mainKeys::Unknown);
    showInfo(registeredText(mainKeys::ReadOnly).arg(why), this);
}

// Decides what happens when the data folder holds books under other names only. True means that
// the start goes on, either because there are none or because the single one was adopted. Before
// false is returned, refuseStart has been called, so the caller only has to return.
bool TMainForm::settleOtherBooks()
{
    const QStringList others = Startup::otherBooks(m_location);
    if (others.isEmpty()) return true;
    const QString own = QFileInfo(m_location.newPath).fileName();
    if (others.size() > 1) {
        // Which of them holds this company's work the program cannot know: it opens none.
        QStringList found;
        for (const QString& path : others) {
            QDateTime written = QFileInfo(path).lastModified();
            const QFileInfo log(path + QStringLiteral("-wal"));
            // Commits can sit in the log while the main file is untouched, so the later of the two
            // times is shown. A file last written at 09:00 with a log written at 17:30 is listed
            // as 17:30.
            if (log.exists()) written = std::max(written, log.lastModified());
            found << QDir::toNativeSeparators(path) + QStringLiteral("  (") +
                         written.toString(QStringLiteral("yyyy/MM/dd HH:mm")) + QLatin1Char(')');
        }
        showInfo(registeredText(mainKeys::SeveralBooks).arg(m_location.name, found.join(QLatin1Char('\n'))),
                 this);
        refuseStart(StartState::OtherBooksNotOpened);
        return false;
    }
    const QString other = others.first();
    // The values go in through a single arg() call, which replaces the markers in one pass. With
    // chained calls, a folder or company name that contains something like "%3" would be taken for
    // a marker itself.
    const QString question = registeredText(mainKeys::OtherBooks)
                                 .arg(m_location.name, QFileInfo(other).completeBaseName(),
                                      QDir::toNativeSeparators(other), own);
    if (!askYesNo(question, this, false)) {
        refuseStart(StartState::OtherBooksNotOpened);
        return false;
    }
    if (adoptBooks(other, registeredText(mainKeys::NotAdopted).arg(own))) return true;
    refuseStart(StartState::OtherBooksNotOpened);
    return false;
}

// Adoption can fail in two ways, with false and a cause in words or with an exception. Both are
// shown under `head`. The start is not refused here, because the two callers record different
// states for it.
bool TMainForm::adoptBooks(const QString& other, const QString& head)
{
    try {
        QString cause;
        if (Startup::adoptBooks(m_location, other, &cause)) return true;
        showInfo(head + QLatin1Char('\n') + cause, this);
    } catch (const std::exception& e) {
        showInfo(failureMessage(e, failureWordsOf(this), head), this);
    }
    return false;
}

// Claims the data folder for this program before the books are opened. True lets the start go on,
// with m_mark set when the folder is marked and empty when the books are opened unmarked. Before
// false is returned the user has been told and refuseStart has been called.
bool TMainForm::takeBooksMark()
{
    // There is no folder yet to put a mark in, and no books in it that another computer could have
    // open.
    if (!QFileInfo(m_location.dataFolder).isDir()) return true;
    m_mark = std::make_unique<BooksMark>(m_location.dataFolder);
    const QString inUse = registeredText(mainKeys::InUse) + QLatin1Char('\n');
    // Books this program may not write open read-only, unmarked, unless another program has them open:
    // what it writes meanwhile would not read whole here.
    if (dbDatabase::probeWriting(m_location.newPath) != dbWriteBlock::None) {
        // Only looks and claims nothing. Dropping the object afterwards is what tells the later
        // steps that these books are unmarked; FormShow then sets no write check.
        if (m_mark->look() == BooksMark::Outcome::Free) {
            m_mark.reset();
            return true;
        }
        // The text is made from the mark's holder, so it has to be built before refuseStart, which
        // resets m_mark.
        showInfo(inUse + holderText(mainKeys::InUseBy), this);
        refuseStart(StartState::SecondUser);
        return false;
    }
    QString error;
    BooksMark::Outcome taken = m_mark->take(Clock::current().now(), &error);
    if (taken == BooksMark::Outcome::LeftElsewhere) {
        // Only a person can tell whether that computer still has the books open.
        if (!askYesNo(holderText(mainKeys::LeftOpen), this, false)) {
            refuseStart(StartState::SecondUser);
            return false;
        }
        // The answer of the takeover goes through the same switch as a first attempt, since it too
        // can fail or find the books held.
        taken = m_mark->takeOver(&error);
    }
    switch (taken) {
    case BooksMark::Outcome::Taken: return true;
    case BooksMark::Outcome::Failed:
        showInfo(registeredText(mainKeys::OpenError) + QLatin1Char('\n') + error, this);
        refuseStart(StartState::OpenFailed);
        return false;
    // Covers each outcome in which the books stay with someone else. Only HeldElsewhere is given a
    // time at which to try again.
    default: {
        QString text = inUse + holderText(mainKeys::InUseBy);
        if (taken == BooksMark::Outcome::HeldElsewhere) {
            // Once that computer's mark has gone untouched for a while, a start asks whether it stopped:
            // from the next whole minute after then.
            const qint64 at = Clock::current().now().addMSecs(m_mark->msUntilLeft()).toMSecsSinceEpoch();
            // Rounds up to a full minute, because the message shows hours and minutes only. A
            // moment of 10:15:00.001 becomes 10:16, while exactly 10:15:00.000 stays 10:15;
            // rounding down would send the user back too early.
            const QDateTime minute = QDateTime::fromMSecsSinceEpoch((at + 59999) / 60000 * 60000);
            text += QLatin1Char('\n') + registeredText(mainKeys::AskedAfter).arg(minute.toString(QStringLiteral("HH:mm")));
        }
        showInfo(text, this);
        refuseStart(StartState::SecondUser);
        return false;
    }
    }
}

// Fills a text whose markers are, in this order, the computer, the time since when, and the user.
// A part the mark does not give is shown as unknown. m_mark must be set when this is called.
QString TMainForm::holderText(const QString& key) const
{
    const BooksHolder& holder = m_mark->holder();
    const QString unknown = registeredText(mainKeys::Unknown);
    return registeredText(key).arg(holder.host.isEmpty() ? unknown : holder.host,
                                   holder.since.isValid() ? holder.since.toString(QStringLiteral("yyyy/MM/dd HH:mm")) : unknown,
                                   holder.user.isEmpty() ? unknown : holder.user);
}

// Looks for a reason why the books would not open, from the most telling to the most general: no
// file and none can be made, a log that cannot be folded in, or just the block on writing. The
// result is empty when writing is not blocked or the folder is missing, and the user then sees the
// general message alone.
QString TMainForm::openFailureCause() const
{
    const dbWriteBlock block = dbDatabase::probeWriting(m_location.newPath);
    if (block == dbWriteBlock::None || block == dbWriteBlock::MissingFolder) return {};
    const QString why = writeBlockWords(block);
    if (!QFileInfo::exists(m_location.newPath)) return registeredText(mainKeys::NotCreated).arg(why);
    const QFileInfo log(m_location.newPath + QStringLiteral("-wal"));
    // An empty log holds no commits to fold in and does not explain the failure.
    if (log.exists() && log.size() > 0)
        return registeredText(mainKeys::LogBeside).arg(QDir::toNativeSeparators(log.filePath()), why);
    return why;
}

// Unmarked books cannot be taken over in this sense, so without a mark the answer is false.
bool TMainForm::booksTakenOver() { return m_mark && m_mark->standing() == BooksMark::Standing::TakenOver; }

// Names the other computer when the mark knows it. It reads m_mark without a test, so callers ask
// booksTakenOver first.
QString TMainForm::takenOverText() const
{
    return m_mark->holder().host.isEmpty() ? registeredText(mainKeys::TakenOverBy) : holderText(mainKeys::TakenOver);
}

// Called by the database as its write check. Throwing stops the write, and the exception reaches
// whoever was writing: runHook, for example, rolls back and shows the message. The code
// dbBooksTakenOver lets foldTimerTimer tell this case from an ordinary failure.
void TMainForm::confirmBooksOurs()
{
    if (booksTakenOver())
        throw dbException(dbBooksTakenOver, takenOverText() + QLatin1Char('\n') + registeredText(mainKeys::NotSaved));
}

// True as long as the books are another computer's, so callers can stop on each call, while the
// message and the closing happen once.
bool TMainForm::endIfTakenOver()
{
    if (!booksTakenOver()) return false;
    if (!m_takenOverSaid) {
        // Set before the message is shown: the box runs an event loop, and a timer firing
        // meanwhile could come back here and show a second one.
        m_takenOverSaid = true;
        foldTimer->stop();
        showInfo(takenOverText() + QLatin1Char('\n') + registeredText(mainKeys::Ends), this);
        exitTimer->start();
    }
    return true;
}

// Gives up the books for the rest of the program. More than one way out can reach it, and a second
// call finds the books closed and the mark gone and changes nothing.
void TMainForm::closeBooks()
{
    // Closed for good: the program is ending (its screens ask and store nothing more).
    TSForm::setProgramEnding(true);
    reachTimer->stop();
    // The books close before their mark goes: no start elsewhere finds them unmarked but still open.
    if (db.isOpen()) db.close();
    m_mark.reset();
}

void TMainForm::foldTimerTimer()
{
    // A fold that fails loses nothing (the commits stay in the log) and is tried again; it is no
    // failure of anything the user did, so it is not shown.
    QString why;
    // Starts as Failed, so that an exception caught below without returning is treated as a failed
    // fold and tried again.
    dbLogFold done = dbLogFold::Failed;
    try {
        done = db.foldLog(&why);
    } catch (const dbException& e) {
        // The books are another computer's now, or another file stands in their place: the reach check
        // says what follows.
        if (e.code() == dbBooksTakenOver || e.code() == dbBooksReplaced) return;
        why = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    // NotNow waits the usual short delay, Failed the retry delay. With any other result the timer
    // stays off until the next commit that writes starts it.
    if (done == dbLogFold::NotNow) foldTimer->start(foldDelayMs);
    if (done == dbLogFold::Failed) {
        std::fprintf(stderr, "The log was not folded into the company file: %s\n", qPrintable(why));
        foldTimer->start(foldRetryMs);
    }
}

// Watches the open books and deals with three troubles: another file in their place, the folder
// out of reach, and a takeover while it was away. While the folder is still away it just returns,
// and the next tick looks again. Once it is back the mark is checked before the books are
// reopened, so that books which now belong to another computer are not written to.
void TMainForm::reachTimerTimer()
{
    // Books already known to be lost or replaced are not probed again. checkReach can itself find
    // that they are, which is why both are asked once more further down.
    if (!db.isOpen() || (!db.lost() && !db.replaced() && db.checkReach())) return;
    // Lost books open again only between handlers, once their file is in reach again (the store waits
    // for a write or a read still under way) and while the mark is still this program's.
    if (TSForm::handlerRunning()) return;
    if (db.replaced()) {
        if (settleReplacedBooks(false)) closeQuietly();
        return;
    }
    if (!db.fileInReach()) return;
    reachTimer->stop(); // no second pass while this one's messages wait for the user
    if (m_mark) {
        m_mark->refresh();
        if (!m_mark->held()) {
            // Taken over while the folder was away: said as such, and the program ends.
            if (!endIfTakenOver()) offerRestart();
            return;
        }
    }
    QStringList found;
    int unchecked = 0;
    const dbReopen reopened = db.reopen(&found, &unchecked);
    // From here on there are two kinds of result. Failed and Replaced lead out of the program or
    // to another attempt at keeping the books; after the others the watch goes on.
    if (reopened == dbReopen::Failed) {
        offerRestart();
        return;
    }
    if (reopened == dbReopen::Replaced) {
        if (settleReplacedBooks(true)) closeQuietly();
        return;
    }
    reachTimer->start();
    if (reopened == dbReopen::Damaged) {
        showInfo(MessageText(QStringLiteral("DATA_ERROR"), QString::fromUtf8(damagedBooksText)), this);
    } else if (reopened == dbReopen::Reopened) {
        // The log the dead connection left is folded in by the books opened again.
        foldTimer->start(foldDelayMs);
        QStringList lines{registeredText(mainKeys::Reopened)};
        // The lines of `found`, filled by reopen, follow the news that the books are open again.
        // The warning comes last, and only if reopen counted changes it could not account for.
        lines << found;
        if (unchecked > 0) lines << registeredText(mainKeys::ReopenUnchecked);
        showInfo(lines.join(QLatin1Char('\n')), this);
    }
}

// Writes the books open here to a new file beside the one that took their place. The copy is made
// under a temporary name and renamed when complete, so the final name does not show a half-written
// file. `kept` is set before anything can fail, because the message about a failure names it too.
bool TMainForm::keepReplacedBooks(QString* kept, QString* cause)
{
    const QFileInfo books(db.getFileName());
    const QDir folder = books.absoluteDir();
    const QString stamp = Clock::current().now().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    *kept = folder.filePath(registeredText(mainKeys::KeptName).arg(books.completeBaseName(), stamp));
    // Avoids a name already in use by adding a number from 2 on: a stamp ending in "153000" is
    // followed by "153000 2", then "153000 3".
    for (int n = 2; QFileInfo::exists(*kept); ++n)
        *kept = folder.filePath(registeredText(mainKeys::KeptName)
                                    .arg(books.completeBaseName(), stamp + QStringLiteral(" ") + QString::number(n)));
    // What the transaction had not committed is not part of the books.
    db.rollback();
    ProgramTemporary copy;
    // Made in the folder of the books, so that the rename at the end stays within one folder and
    // is no copy across drives.
    if (!copy.create(folder.path(), ProgramTemporary::Snapshot, books.fileName(), cause)) return false;
    int osError = 0;
    // With a system error number the cause is worded from it; without one the books themselves
    // could not be read.
    if (!db.snapshotTo(copy.path(), cause, &osError)) {
        *cause = osError ? fileErrorCause(osError) : QStringLiteral("帳簿無法讀取");
        return false;
    }
    // Readable by whoever can read the books in the folder.
    takePermissions(copy.path(), books.filePath());
    // The data is forced to disk before the rename. The other way round, a power cut could leave
    // the final name on a file whose contents never arrived. If the sync fails, there is no
    // rename.
    return copy.sync(cause) && copy.renameTo(*kept, cause);
}

// Handles another file standing where the books were. True means that the books are closed and the
// window should close too; false means that they stay open because they could not be kept. `away`
// says that the folder was out of reach in between, in which case the program ends even without a
// copy.
bool TMainForm::settleReplacedBooks(bool away)
{
    // Both timers stop because the messages below run an event loop, in which a tick could enter
    // this method again.
    reachTimer->stop();
    foldTimer->stop();
    // Taken now, while the database is still open, for the messages shown after it is closed.
    const QString books = QDir::toNativeSeparators(db.getFileName());
    QString kept, cause;
    QString said;
    if (keepReplacedBooks(&kept, &cause)) {
        said = registeredText(mainKeys::Replaced).arg(books, QDir::toNativeSeparators(kept));
    } else if (away) {
        said = registeredText(mainKeys::ReplacedAway).arg(books);
    } else {
        // The only copy of the books is the one still open here: it stays open, and keeping it is tried
        // again until it succeeds.
        if (!m_notKeptSaid) {
            m_notKeptSaid = true;
            showInfo(registeredText(mainKeys::NotKept).arg(books, QDir::toNativeSeparators(kept), cause), this);
        }
        // Each further tick tries again without a message. The fold timer is left off.
        reachTimer->start();
        return false;
    }
    // Closed leaving the file now at the path, and the log beside it, as they stand.
    closeBooks();
    showInfo(said, this);
    // Only notes the answer; the window still has to be closed by the caller.
    m_restart = askYesNo(registeredText(mainKeys::OpenOther), this, false);
    return true;
}

void TMainForm::closeQuietly()
{
    // Tells closeEvent to skip its question. Books that are still open are closed there as usual.
    quietClose = true;
    close();
}

// The books and the mark are given up before the question, so that a user who leaves it unanswered
// does not keep them from another computer.
void TMainForm::offerRestart()
{
    closeBooks();
    m_restart = askYesNo(registeredText(mainKeys::ReopenFailed), this, true);
    closeQuietly();
}

void TMainForm::showFailure(const QString& key, const std::exception& e)
{
    // The key's text was registered with its default by the constructor.
    showInfo(failureMessage(e, failureWordsOf(this), registeredText(key)), this);
}

// The one way by which this window opens screens and the steps tied to the start and the end. It
// lets no std::exception out, so a screen that fails leaves the main window running, with its
// uncommitted changes rolled back.
void TMainForm::runHook(const char* name)
{
    // Books closed while a screen was open (replaced, or out of reach for good): the program is ending,
    // and what would follow that screen has no books to work on.
    if (TSForm::programEnding() || endIfTakenOver()) return;
    try {
        m_factory.open(QLatin1String(name), this);
    } catch (const std::exception& e) {
        // Rolled back before the message, so that no open transaction waits for the user to answer
        // the box.
        db.rollback();
        showFailure(mainKeys::Failed, e);
    }
    // The books may have been taken over while the screen was open, so they are looked at again
    // when it closes.
    endIfTakenOver();
}

void TMainForm::openScreen(const char* name) { runHook(name); }

// isHidden() reports that the panel itself was hidden, as applyEdition does, and not that the
// window around it is out of sight.
void TMainForm::openPartyScreen(const char* name)
{
    // The party screens belong to the editions that show the hot-key panel.
    if (hotkeyPanel->isHidden()) return;
    openScreen(name);
}

void TMainForm::exitTimerTimer()
{
    exitTimer->stop();
    closeQuietly();
}

// Each close of the window comes through here. `db.replaced()` is tested on both sides of
// checkReach, because that check may be what finds the other file. After that come books already
// closed, the question to the user, the backup, and last the closing of the books. An ignored
// event leaves the window and its books open.
void TMainForm::closeEvent(QCloseEvent* e)
{
    // Another file put in the books' place since the last look: the books are kept beside it first (the
    // question after says whether the program starts again on that file), or, where they cannot be, the
    // program stays open with them.
    if (db.isOpen() && !booksTakenOver() && (db.replaced() || (!db.lost() && !db.checkReach() && db.replaced())) &&
        !settleReplacedBooks(false)) {
        e->ignore();
        return;
    }
    // The books were closed earlier, by a refused start, a failed reopening or a replaced file.
    // There is nothing to ask or back up, and only the mark may remain.
    if (!db.isOpen()) {
        m_mark.reset();
        e->accept();
        Q_EMIT programEnds();
        return;
    }
    if (!quietClose) {
        if (!askYesNo(MessageText(mainKeys::CloseQuestion, QStringLiteral("關閉系統?")), this, false)) {
            e->ignore();
            return;
        }
        hide();
        // The backup below may take a while and run an event loop. With the keys taken away no
        // shortcut can open a screen on books about to close.
        for (QAction* a : std::as_const(ActionList1)) a->setShortcut(QKeySequence());
    }
    // Books another computer took over are left as they are: no backup of them, no log folded. Books
    // whose folder is away are closed as they stand, and said so: nothing was being saved.
    const bool takenOver = booksTakenOver();
    const bool away = !takenOver && (db.lost() || !db.checkReach() || !db.fileInReach());
    // Runs before closeBooks, because a backup needs the books open, and because closeBooks sets
    // the flag that makes runHook do nothing.
    if (!takenOver && !away) runHook(screens::BackupOnExit);
    closeBooks();
    if (away) showInfo(registeredText(mainKeys::ClosedAway), this);
    // The backup step may have found the books taken over and started this timer; left running, it
    // would close the window a second time.
    exitTimer->stop();
    e->accept();
    Q_EMIT programEnds();
}

void TMainForm::showFromOtherStart()
{
    // Only a minimised window is restored; otherwise raising it and asking for the focus is
    // enough.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TMainForm::helpActionExecute() { openDataFolderPage(QStringLiteral("help/index.htm")); }
void TMainForm::accCatActionExecute() { openScreen(screens::AccCat); }
void TMainForm::addGLActionExecute()
{
    openScreen(screens::NewVoucher);
    // A day that changed while the voucher screen was open starts its backup now.
    runHook(screens::CheckDailyBackup);
}
void TMainForm::glActionExecute() { openScreen(screens::VoucherList); }
void TMainForm::trialBalanceActionExecute() { openScreen(screens::TrialBalance); }
void TMainForm::bsActionExecute() { openScreen(screens::BalanceSheet); }
void TMainForm::plActionExecute() { openScreen(screens::ProfitLoss); }
void TMainForm::yearEndActionExecute() { openScreen(screens::YearEnd); }
void TMainForm::analyseActionExecute() { openScreen(screens::Analyse); }
void TMainForm::backupActionExecute() { openScreen(screens::Backup); }
void TMainForm::quickActionExecute() { openScreen(screens::Quick); }
// Goes through closeEvent, so leaving by the key, the button or the menu asks the same question as
// the window's close button.
void TMainForm::exitActionExecute() { close(); }
void TMainForm::customerActionExecute() { openPartyScreen(screens::CustomerList); }
void TMainForm::supplierActionExecute() { openPartyScreen(screens::SupplierList); }
void TMainForm::insertReceivableActionExecute() { openPartyScreen(screens::ReceivableList); }
void TMainForm::insertReceiveActionExecute() { openPartyScreen(screens::ReceiveList); }
void TMainForm::insertPayableActionExecute() { openPartyScreen(screens::PayableList); }
void TMainForm::insertPayActionExecute() { openPartyScreen(screens::PayList); }
void TMainForm::sampleActionExecute() { openScreen(screens::Sample); }
void TMainForm::detailReportClick() { openScreen(screens::CheckLedger); }
void TMainForm::generalLedgerReportClick() { openScreen(screens::LedgerReport); }
void TMainForm::receiveReportClick() { openScreen(screens::ReceiveReport); }
void TMainForm::payReportClick() { openScreen(screens::PayReport); }
void TMainForm::N2Click() { openScreen(screens::Teamviewer); }

// Deletes the vouchers in a single transaction, after a question and a typed command. Leaving
// either one ends the method before anything is touched.
void TMainForm::resetActionExecute()
{
    if (!askYesNo(MessageText(mainKeys::ResetQuestion, QStringLiteral("刪除所有傳票?")), this, false)) return;
    QString typed;
    if (!inputWideText(MessageText(mainKeys::CommandPassword, QStringLiteral("請輸入指令密碼:")), typed, this, false))
        return;
    // Compared exactly, so capitals or an extra space count as wrong.
    if (typed != commandPassword()) {
        showInfo(MessageText(mainKeys::WrongCommandPassword, QStringLiteral("指令密碼錯誤.")), this);
        return;
    }
    // Shown at once and kept to the commit's end; the window paints between runs of vouchers.
    WorkProgress progress(this, MessageText(mainKeys::Resetting, QStringLiteral("刪除傳票中...")), 0, false);
    try {
        PartyPosting::emptyLedger([&progress](int done, int count) {
            // The number of vouchers is known only from the callback, so the total is set on each
            // call. A count of 0 is raised to 1, so that the total is not zero.
            progress.setTotal(qMax(count, 1));
            progress.step(done);
        });
        // Inside the try block on purpose: if the commit itself fails, the deletion is rolled back
        // like any other failure and the vouchers stay.
        db.commit();
    } catch (const std::exception& e) {
        db.rollback();
        // Taken away before the failure is shown, so that the message does not compete with the
        // progress window.
        progress.finish();
        showFailure(mainKeys::Failed, e);
    }
}

// Changes the login password through the settings row. The new value is hashed before it is
// stored, and the user is told only after the commit has gone through.
void TMainForm::passwordMenuItemClick()
{
    try {
        tavixCursor<Config> config(dbCursorForUpdate);
        if (config.select() == 0) return;
        TPasswordForm form(this);
        // Used in both directions: the form gets the stored password in it, and after it is
        // accepted the new one is read from the same field.
        form.currentPassword = config->password;
        if (form.exec() != QDialog::Accepted) return;
        config->password = PasswordHash::make(form.currentPassword);
        config.update();
        db.commit();
        showInfo(MessageText(mainKeys::PasswordChanged, QStringLiteral("登入密碼已成功更改.")), this);
    } catch (const std::exception& e) {
        db.rollback();
        showFailure(mainKeys::Failed, e);
    }
}
