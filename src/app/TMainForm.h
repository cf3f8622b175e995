#pragma once
// The main window: lives for the whole run. When first shown it opens the
// company's database (FormShow: locating the file, the login, the data-version
// steps or the first-run initialisation), then offers every screen through its
// buttons, menus and keys. Screens of other layers are reached through the
// ScreenFactory; an action whose screen is not registered is disabled.

#include <QDir>
#include <exception>
#include <memory>
#include <QList>
#include <QString>

#include "shell/ScreenFactory.h"
#include "app/Startup.h"
#include "shell/TSForm.h"
#include "store/Store.h"

#ifndef LUMORA_EDITION
#define LUMORA_EDITION 2
#endif

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;
class ProgramEnd;
namespace lumora {
class BooksMark;
}

struct TMainFormOptions {
    QString workingDir = QDir::currentPath(); // the company's folder
    int edition = LUMORA_EDITION;
    lumora::ScreenFactory* factory = nullptr; // null: ScreenFactory::instance()
    bool startWhenShown = true;               // run FormShow once the window shows
};

// The keys of the main window's messages.
namespace mainKeys {
inline constexpr QLatin1String Caption("0");   // the title bar's caption
inline constexpr QLatin1String OpenError("1"); // the books cannot be opened
inline constexpr QLatin1String InUse("2");     // another copy holds the books
inline constexpr QLatin1String WrongPassword("3");
inline constexpr QLatin1String CloseQuestion("5"); // the question before closing
inline constexpr QLatin1String PasswordChanged("7");
inline constexpr QLatin1String ResetQuestion("8");   // the question before removing every voucher
inline constexpr QLatin1String CommandPassword("9"); // the prompt for the command password
inline constexpr QLatin1String WrongCommandPassword("10");
inline constexpr QLatin1String UpgradeFailed("11"); // the data upgrade failed: the program closes
inline constexpr QLatin1String Failed("12");        // an operation failed and was undone
inline constexpr QLatin1String Resetting("13");     // the reset's progress
inline constexpr QLatin1String OtherBooks("14");    // open the books of another name under the folder's name?
inline constexpr QLatin1String SeveralBooks("15");  // books of several other names: none is opened
inline constexpr QLatin1String NotAdopted("16");    // the books of another name could not take the folder's name
inline constexpr QLatin1String NotMoved("17");      // an older version's books could not move into the data folder
inline constexpr QLatin1String InUseBy("18");       // the line after InUse: which computer has the books open, since when
inline constexpr QLatin1String LeftOpen("19");      // another computer's mark not touched for a while: open here?
inline constexpr QLatin1String Unknown("20");       // a mark's computer, user or time that cannot be read
inline constexpr QLatin1String Reopened("REOPENED");           // the books' folder is back: the books are open again
inline constexpr QLatin1String ReopenUnchecked("REOPEN_LOOK"); // a save of unknown outcome nobody looked up
inline constexpr QLatin1String ReopenFailed("REOPEN_FAILED");  // the books do not open again: start again?
inline constexpr QLatin1String AskedAfter("30");    // the line after InUseBy: when a start will ask whether that computer stopped
inline constexpr QLatin1String TakenOver("31");     // another computer took the books over: which, since when
inline constexpr QLatin1String TakenOverBy("32");   // the same when its mark cannot be read
inline constexpr QLatin1String NotSaved("33");      // the line after TakenOver of a refused save
inline constexpr QLatin1String Ends("34");          // the line after TakenOver of the notice before the program ends
inline constexpr QLatin1String NotCreated("35");    // why the books cannot open: none there, and none can be made
inline constexpr QLatin1String LogBeside("36");     // why the books cannot open: their log needs a folder that can be written
inline constexpr QLatin1String Replaced("37");      // another file put in the books' place: the books kept beside it
inline constexpr QLatin1String ReplacedAway("38");  // the folder came back holding another file: the books could not be kept
inline constexpr QLatin1String NotKept("39");       // the books replaced could not be kept beside: why (they stay open)
inline constexpr QLatin1String OpenOther("40");     // start again on the file now in the folder, or close?
inline constexpr QLatin1String KeptName("41");      // the name the replaced books are kept under
inline constexpr QLatin1String ClosedAway("42");    // the program closed while the books' folder was away
inline constexpr QLatin1String ReadOnly("43");      // the books opened read-only: why, said at the start
inline constexpr QLatin1String ReadOnlyTitle("44"); // the window title's marker of books opened read-only
} // namespace mainKeys

class TMainForm : public TSForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* owner = nullptr, const TMainFormOptions& options = {});
    ~TMainForm() override;

    // How the start-up road ended.
    enum class StartState {
        NotStarted,
        Running,
        OpenFailed,
        SecondUser,
        LoginCancelled,
        StartFailed,
        OtherBooksNotOpened // books of another name in the data folder, not taken: nothing was created
    };
    StartState startState() const { return m_state; }
    const lumora::DatabaseLocation& location() const { return m_location; }
    int edition() const { return m_edition; }
    // The user asked, when the books could not be opened again, that the program start again.
    bool restartAsked() const { return m_restart; }

    // The fixed command password of the reset.
    static QString commandPassword();

    // Enables each action whose screen is registered.
    void refreshActions();

    // Controls (objectName = member name).
    QMenuBar* MainMenu1;
    QLabel* sTitleBar1;
    QLabel* sLabel1;
    QLabel* companyName;
    QLabel* sLabel2;
    QFrame* hotkeyPanel;
    QFrame* hotkeyCenterPanel;
    QLabel* Label1;
    QLabel *Label2, *Label3, *Label4, *Label6, *Label7, *Label8;
    QLabel *productLabel, *poLabel, *soLabel, *qLabel;
    QMenu *backupMenuItem, *N1, *inventoryMenu, *receiableMenu, *payableMenu, *N17, *H1;
    QAction *passwordMenuItem, *detailReport, *generalLedgerReport, *receiveReport, *payReport, *saleReport, *N2;
    QPushButton *XiButton1, *XiButton2, *XiButton3, *XiButton4, *XiButton5, *XiButton6, *XiButton7, *XiButton8,
        *XiButton9, *XiButton10, *XiButton11, *XiButton12;
    QPlainTextEdit* lang;
    QTimer* exitTimer;
    // Folds the store's log into the company file a moment after the last commit that wrote, so the
    // file alone (copied, mailed, synced by date) holds every saved voucher.
    QTimer* foldTimer;
    static constexpr int foldDelayMs = 2000;
    static constexpr int foldRetryMs = 60000; // after a fold that failed
    // Looks, every reachCheckMs while the books are open, whether their file is still in reach at its path
    // (a network share may go away and come back), and opens lost books again once it is.
    QTimer* reachTimer;
    static constexpr int reachCheckMs = 2000;
    bool quietClose = false;

    QAction *helpAction, *accCatAction, *addGLAction, *glAction, *trialBalanceAction, *bsAction, *plAction,
        *yearEndAction, *analyseAction, *backupAction, *quickAction, *exitAction, *customerAction, *supplierAction,
        *insertReceivableAction, *insertReceiveAction, *insertPayableAction, *insertPayAction, *sampleAction,
        *resetAction, *productAction, *purchaseAction, *saleAction, *quotationAction;
    QList<QAction*> ActionList1;

public Q_SLOTS:
    // The start-up road; runs once.
    void FormShow();
    void exitTimerTimer();
    void foldTimerTimer();
    void reachTimerTimer();

    void helpActionExecute();
    void accCatActionExecute();
    void addGLActionExecute();
    void glActionExecute();
    void trialBalanceActionExecute();
    void bsActionExecute();
    void plActionExecute();
    void yearEndActionExecute();
    void analyseActionExecute();
    void backupActionExecute();
    void quickActionExecute();
    void exitActionExecute();
    void customerActionExecute();
    void supplierActionExecute();
    void insertReceivableActionExecute();
    void insertReceiveActionExecute();
    void insertPayableActionExecute();
    void insertPayActionExecute();
    void sampleActionExecute();
    void resetActionExecute();
    void productActionExecute() {}
    void purchaseActionExecute() {}
    void saleActionExecute() {}
    void quotationActionExecute() {}

    void passwordMenuItemClick();
    void detailReportClick();
    void generalLedgerReportClick();
    void receiveReportClick();
    void payReportClick();
    void saleReportClick() {}
    void N2Click();

    // Brings the window back to the front (a second start asked for it).
    void showFromOtherStart();

Q_SIGNALS:
    // The window closed for good: the program ends.
    void programEnds();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildWindow();
    void buildActions();
    void buildMenus();
    void applyEdition();
    void FormResize();
    void refuseStart(StartState state);
    bool settleOtherBooks();
    // Takes the open books' mark in the data folder, or says who holds it and refuses the start.
    bool takeBooksMark();
    // Startup::adoptBooks, saying why not under `head`.
    bool adoptBooks(const QString& other, const QString& head);
    // Closes the books for good (the program is ending: TSForm::programEnding), then removes their mark.
    void closeBooks();
    // Books opened read-only say so as they open: the title's marker and a line saying why.
    void sayReadOnly();
    // The books cannot be opened again: closed, the user is offered to start the program again, and the
    // window closes.
    void offerRestart();
    // Another file stands where the books are (db.replaced()): the books this window had open are kept
    // beside it under a name that says what they are, the user is told, and asked whether the program
    // starts again on the file now in the folder or closes. `away`: the books' folder was away when it
    // happened, their connection dead (nothing of them can be read to keep). False, the books still open,
    // when they could not be kept (said once; tried again by the reach check).
    bool settleReplacedBooks(bool away);
    // Closes the window without the question before closing.
    void closeQuietly();
    // The open books written beside their path under KeptName; false with the cause.
    bool keepReplacedBooks(QString* kept, QString* cause);
    // The start's open failed: why, where the folder or file cannot be written (empty otherwise).
    QString openFailureCause() const;
    // The text of `key` filled with the computer, the time and the user of the mark found.
    QString holderText(const QString& key) const;
    // Raises dbBooksTakenOver, saying who took the books over, when another computer did (the store asks
    // before each write).
    void confirmBooksOurs();
    bool booksTakenOver();
    // Whether another computer took the books over; the first time, says so and ends the program.
    bool endIfTakenOver();
    QString takenOverText() const;
    bool runLogin(tavixCursor<Config>& config);
    void showCompanyName(const QString& name);
    void runHook(const char* name);
    void showFailure(const QString& key, const std::exception& e);
    void openScreen(const char* name);
    void openPartyScreen(const char* name);

    lumora::ScreenFactory& m_factory;
    int m_edition;
    QString m_workingDir;
    bool m_startWhenShown;
    StartState m_state = StartState::NotStarted;
    bool m_restart = false;
    lumora::DatabaseLocation m_location;
    std::unique_ptr<lumora::BooksMark> m_mark; // held while this window has the books open
    // While the books are open, the program's end (a restore's) closes them and removes their mark first.
    std::unique_ptr<ProgramEnd> m_end;
    ProgramEnd* m_endBefore = nullptr;
    bool m_takenOverSaid = false;
    bool m_notKeptSaid = false; // the books replaced could not be kept: said once, tried again meanwhile
    QList<QPair<QAction*, QString>> m_screenActions; // action, screen name
};
