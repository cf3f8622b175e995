#pragma once
// TOnlineImportForm: the settings of the online sales import ("線上匯入設定"), asked before every
// run: the server's domain name (Enter looks it up and fills the IP address), IP address and port,
// the login id and password (upper case, the password masked) and the asset and income accounts of
// the imported vouchers. Every close stores the settings (OnlineImport); a port that is not a whole
// number 1 to 65535 is said and keeps the dialog open. F4 starts the import (the dialog is accepted).

#include "shell/TSForm.h"
#include "store/Store.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class TALEdit;

// The keys of the settings dialog's messages.
namespace onlineImportKeys {
inline constexpr QLatin1String Port("PORT"); // the port is no whole number 1 to 65535
} // namespace onlineImportKeys

class TOnlineImportForm : public TSForm {
    Q_OBJECT
public:
    explicit TOnlineImportForm(QWidget* owner = nullptr);

    void YesActionExecute();
    void NoActionExecute();
    void helpActionExecute();
    // The domain look-up: an empty domain moves on to the IP address; otherwise the first IPv4
    // address the resolver gives replaces the IP address; a failed look-up changes nothing.
    void lookUpDomain();
    // Stores the dialog's fields as the one OnlineImport row and commits.
    void FormClose();

    // The account of the selected item of a list (null without one).
    static dbReference<AccCat> selectedAccount(const QComboBox* list);

    QLabel* note;
    TALEdit* domain;
    TALEdit* ip;
    TALEdit* port;
    TALEdit* id;
    TALEdit* password;
    QComboBox* asset;
    QComboBox* income;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QPushButton* helpButton;
    QAction* YesAction;
    QAction* NoAction;
    QAction* helpAction;

public Q_SLOTS:
    void done(int r) override;

private:
    bool m_closed = false;
};
