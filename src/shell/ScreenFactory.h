#pragma once
// The registry through which the main window reaches the screens of the other
// layers. A screen (or a start-up/shutdown hook) is registered under a name;
// the main window enables the action of every name that is registered and
// calls its opener when the action runs. A screen's extension points (actions
// that units above the screen serve) are registered in the same registry under
// the names of lumora::extensions.
//
// A layer registers its screens from a unit compiled into the program itself
// (see lumora_register_screens in CMakeLists.txt), with a static
// registration object:
//
//   #include "shell/ScreenFactory.h"
//   static const lumora::ScreenRegistration reg("TAccCatForm", [](QWidget *owner) {
//     TAccCatForm form(owner);
//     form.LoadChart();
//     form.exec();
//     db.commit();
//   });
//
// The opener gets the main window as owner; it creates the screen, prepares
// it, shows it modally and frees it. Tests install their own openers on a
// ScreenFactory of their own and hand it to TMainForm.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace lumora {

// Names the main window asks for, with what their opener must do.
namespace screens {
// Screens opened by actions and menu items (opener: create with the owner,
// prepare as noted, exec, free).
inline constexpr char AccCat[] = "TAccCatForm"; // F2: LoadChart, exec, commit
inline constexpr char NewVoucher[] =
    "TGeneralLedgerForm"; // F3: FillAccountTabs, id := AccValue.generalLedger, commit, exec
inline constexpr char VoucherList[] = "TGeneralLedgerListForm"; // F4
inline constexpr char TrialBalance[] =
    "TTrialBalanceForm"; // F5: FillAccountTabs, queryButtonClick(owner), commit, exec
inline constexpr char BalanceSheet[] = "TBalanceSheetForm";     // F6
inline constexpr char ProfitLoss[] = "TProfitLostForm";         // F7
inline constexpr char YearEnd[] = "TYearEndForm";               // F8
inline constexpr char Analyse[] = "TAnalyseForm";               // F9: FillAccountTabs, exec
inline constexpr char Backup[] = "TBackupForm";                 // F10
inline constexpr char Quick[] = "TQuickForm";                   // F11: FillAccountTabs, exec
inline constexpr char CustomerList[] = "TCustomerListForm";     // Ctrl+K
inline constexpr char SupplierList[] = "TSupplierListForm";     // Ctrl+S
inline constexpr char ReceivableList[] = "TReceivableListForm"; // Ctrl+B
inline constexpr char ReceiveList[] = "TReceiveListForm";       // Ctrl+R
inline constexpr char PayableList[] = "TPayableListForm";       // Ctrl+A
inline constexpr char PayList[] = "TPayListForm";               // Ctrl+P
inline constexpr char Sample[] = "TSampleForm";                 // Ctrl+Alt+S
inline constexpr char CheckLedger[] = "TCheckLedgerForm";       // menu: toDate := today 23:59, exec
inline constexpr char LedgerReport[] = "TLedgerReporttForm";    // menu
inline constexpr char ReceiveReport[] = "TReceiveReportForm";   // menu
inline constexpr char PayReport[] = "TPayReportForm";           // menu
inline constexpr char Teamviewer[] = "TTeamviewerForm";         // menu "遙控支援"

// Hooks run without showing a screen (opener: create hidden, call, free).
inline constexpr char BuildSheet[] = "TBalanceSheetForm::BuildSheet";       // start-up, before the commit
inline constexpr char CheckDailyBackup[] = "TBackupForm::CheckDailyBackup"; // start-up end; after F3 closes
inline constexpr char BackupOnExit[] = "TBackupForm::BackupOnExit";         // close road
} // namespace screens

// Actions of a screen served by units above it. The screen shows the action
// disabled while nothing serves it and runs the handler with itself as the
// handler's widget (a guarded handler: a failure is rolled back and shown).
namespace extensions {
// A name of its own type: an extension point is never opened as a screen.
struct Name {
    const char* text;
};
// The voucher form (TGeneralLedgerForm); the handler's widget is the form.
inline constexpr Name VoucherDescriptions{"TGeneralLedgerForm::descriptionAction"};   // F2: common descriptions
inline constexpr Name VoucherSaveSample{"TGeneralLedgerForm::saveSampleAction"};      // F5: store as a sample
inline constexpr Name VoucherUseSample{"TGeneralLedgerForm::useSampleAction"};        // F6: lines from a sample
inline constexpr Name VoucherPreviousSample{"TGeneralLedgerForm::usePreviousSample"}; // F8: the last sample again
inline constexpr Name VoucherPrint{"TGeneralLedgerForm::printAction"};                // F11: print the voucher
inline constexpr Name VoucherTemplate{"TGeneralLedgerForm::frAction"};                // Ctrl+Alt+F: template design
inline constexpr Name VoucherPicture{"TGeneralLedgerForm::ImageClick"};               // a click on the picture
// The voucher list (TGeneralLedgerListForm); the handler's widget is the list.
inline constexpr Name VoucherListOnlineImport{"TGeneralLedgerListForm::onlineImportButtonClick"}; // "線上匯入"
// The year-end closing (TYearEndForm); the handler's widget is the form, run only when a closing exists.
inline constexpr Name YearEndHistory{"TYearEndForm::historyAction"}; // F9: the closing history
// The payment and receipt forms; the handler's widget is the form, a TPartyDocumentForm
// (parties/TPartyDocumentForm.h): chequeHandOff / receiptHandOff give what it hands over.
inline constexpr Name PayCheque{"TPayForm::chequeAction"};                // F8: cheque printing
inline constexpr Name ReceiveReceipt{"TReceiveForm::receiptButtonClick"}; // "列印收據": receipt printing
} // namespace extensions

class ScreenFactory {
public:
    using Opener = std::function<void(QWidget* owner)>;

    // The program's registry, filled by the registration objects.
    static ScreenFactory& instance();

    void registerScreen(const QString& name, Opener opener);
    void clear();

    bool has(const QString& name) const;
    // Runs the opener; false when nothing is registered under the name.
    bool open(const QString& name, QWidget* owner) const;
    QStringList names() const;

    // Extension points: a null handler removes the name.
    void registerExtension(extensions::Name name, Opener handler);
    void unregisterExtension(extensions::Name name);
    bool has(extensions::Name name) const;
    // Runs the handler with the screen; false when nothing serves the name.
    bool run(extensions::Name name, QWidget* screen) const;

private:
    QHash<QString, Opener> openers_;
    QHash<QString, Opener> extensions_;
};

// Registers an opener in ScreenFactory::instance() during static
// initialisation.
class ScreenRegistration {
public:
    ScreenRegistration(const char* name, ScreenFactory::Opener opener);
};

// Serves an extension point in ScreenFactory::instance() during static
// initialisation.
class ExtensionRegistration {
public:
    ExtensionRegistration(extensions::Name name, ScreenFactory::Opener handler);
};

} // namespace lumora
