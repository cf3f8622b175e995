#pragma once
// The online sales import's run without widgets: connect, fetch the sales records, read the whole
// list, stage two rows per record, and for every record in turn store one balanced voucher (debit
// the asset account, credit the income account, both for the record's amount, remark and
// descriptions the record's description) through the voucher form's save, confirm its invoice with
// the server and commit it once the server accepted it (-1). The first refusal or failure ends the
// run, and the voucher not yet confirmed is rolled back before anything else commits; whatever ends
// it, the socket is released.
//
// The socket, the save, the commit and the rollback are callbacks, so that tests drive the run
// against a server of their own and a screen shows its progress; the commit and the rollback are the
// screen's (the run never ends a transaction of its own accord) and must be set.
//
// Staging rows as the voucher list's work table holds them: row 0 unused, the k-th record (from 1)
// in rows 2k-1 (date, description, asset code, description, amount, "", invoice) and 2k ("",
// description, income code, description, "", amount, invoice).

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ledger/vouchers/VoucherPosting.h"
#include "ledger/vouchers/VoucherSaver.h"
#include "platform/BlockingSocket.h"

namespace lumora {

struct SalesImportSettings {
    QString ip;
    QString port;
    QString id;
    QString password;
    QString asset; // the chosen item's text: code, one blank, name
    QString income;
};

using SalesStagingRow = std::array<QString, 7>;

struct SalesImportResult {
    enum Stop {
        Completed,
        LoginNotBig5,   // the id or password holds a character Big5 cannot carry: nothing was sent
        NotConnected,   // no connection, the fetch not sent, or its reply failed or was no list
        Unreadable,     // a record's invoice is no 32-bit integer or its date does not read
        Refused,        // the save refused the record's voucher
        ConfirmNotSent, // the confirm request could not be sent
        NotAccepted,    // the server did not accept the invoice (or its reply was lost)
        CommitFailed    // the server accepted, the voucher could not be committed
    };
    Stop stop = Completed;
    int imported = 0;
    int row = 0;            // Unreadable, Refused: the staging row named in the message
    QString invoice;        // ConfirmNotSent, NotAccepted, CommitFailed
    VoucherRefusal refusal; // Refused: why (an empty key: nothing to say)
    QString detail;         // CommitFailed: why the commit failed
    std::vector<SalesStagingRow> staging;

    // Whether the run read the server's list (and so ends with the count of imported vouchers).
    bool reachedList() const { return stop != LoginNotBig5 && stop != NotConnected; }
};

class SalesImportRun {
public:
    // Creates a socket for "ip:port" and connects it; a null or unconnected socket ends the run.
    std::function<std::unique_ptr<BlockingSocket>(const QString& address)> openSocket;
    std::function<VoucherSaveResult(const VoucherDraft&)> save = &VoucherSaver::save;
    // The screen's edge: commits a confirmed sale, rolls back the one not confirmed (both required).
    std::function<void()> commitAtEdge;
    std::function<void()> rollbackAtEdge;
    std::function<void(const std::vector<SalesStagingRow>&)> staged;
    std::function<void(int row, int rows)> progress; // the staging row being imported
    QString timeText;                                // "HH:MM", the time of day of every voucher

    // Raises std::invalid_argument, before anything is sent, when the commit or the rollback is missing.
    SalesImportResult run(const SalesImportSettings& settings);
};

// The messages that end a run, in order, through the voucher list's message table (keys "50" to
// "56"; `text` gives the default when not set).
QStringList salesImportMessages(const SalesImportResult& result, const VoucherPosting::MessageFn& text = {});

// The time-outs of the program's connections to the sales server (5 attempts 5 s apart, 180 s for
// each read and write); tests shorten them.
SocketTimeouts& salesServerTimeouts();

// The sales server address of the settings: the port must be a whole number 1 to 65535.
bool validSalesPort(const QString& port);

} // namespace lumora
