/*
 * Runs the online sales import and words its outcome. Records received from the server become
 * pairs of staging rows, and each pair becomes a voucher that is saved, confirmed by the server
 * and then committed, strictly in that order. Each expected way to stop is recorded in the result,
 * from which the messages are later built; other exceptions roll back and pass on to the caller.
 */
#include "ledger/online/SalesImportRun.h"

#include <stdexcept>

#include "ledger/online/SalesServer.h"
#include "ledger/online/WWWconnection.h"
#include "ledger/vouchers/VoucherImport.h"
#include "platform/Big5Text.h"
#include "core/Amounts.h"
#include "core/FailureText.h"

namespace lumora {

namespace {

// "1101 Cash" gives "1101". An item without a blank gives an empty code, which later leaves its
// line out of the voucher.
QString codeOf(const QString& item)
{
    const qsizetype blank = item.indexOf(u' ');
    return blank < 0 ? QString() : item.left(blank);
}

std::vector<SalesStagingRow> stage(const QList<SalesRecord>& records, const SalesImportSettings& settings)
{
    const QString asset = codeOf(settings.asset);
    const QString income = codeOf(settings.income);
    // Starts with one empty row, so the data begins at index 1: two records give five rows, with
    // the pairs at 1, 2 and 3, 4.
    std::vector<SalesStagingRow> rows(1);
    for (const SalesRecord& r : records) {
        rows.push_back({r.date, r.description, asset, r.description, r.amount, QString(), r.invoice});
        rows.push_back({QString(), r.description, income, r.description, QString(), r.amount, r.invoice});
    }
    return rows;
}

// Releases the socket whatever ends the run; the connection goes with the run.
struct Link {
    WWWconnection connection;
    std::unique_ptr<BlockingSocket> socket;
    ~Link()
    {
        // The connection holds a plain pointer to the socket, so it is cleared first; otherwise
        // the connection would outlive the socket it points to.
        connection.sock = nullptr;
        socket.reset();
    }
};

} // namespace

SocketTimeouts& salesServerTimeouts()
{
    // One shared object handed out by reference, so a change made by a caller holds for later
    // connections too.
    static SocketTimeouts timeouts;
    return timeouts;
}

bool validSalesPort(const QString& port)
{
    const std::optional<int> p = tryTextToInt(port);
    return p && *p >= 1 && *p <= 65535;
}

SalesImportResult SalesImportRun::run(const SalesImportSettings& settings)
{
    if (!commitAtEdge || !rollbackAtEdge) throw std::invalid_argument("SalesImportRun: the screen's commit and rollback");
    SalesImportResult result;

    // Both are converted before a socket is opened, so a login that cannot be sent ends the run
    // without contacting the server.
    const std::optional<QByteArray> id = toBig5(settings.id);
    const std::optional<QByteArray> password = toBig5(settings.password);
    if (!id || !password) {
        result.stop = SalesImportResult::LoginNotBig5;
        return result;
    }

    Link link;
    // The port is checked first, which guarantees that the conversion below has a value to
    // dereference.
    if (validSalesPort(settings.port) && openSocket)
        link.socket =
            openSocket(settings.ip.trimmed() + QStringLiteral(":") + QString::number(*tryTextToInt(settings.port)));
    if (!link.socket || !link.socket->isConnected()) {
        result.stop = SalesImportResult::NotConnected;
        return result;
    }
    link.connection.sock = link.socket.get();
    if (!sendFetchSales(link.connection, *id, *password)) {
        result.stop = SalesImportResult::NotConnected;
        return result;
    }
    const std::optional<QList<SalesRecord>> records = receiveSalesList(link.connection);
    if (!records) {
        result.stop = SalesImportResult::NotConnected;
        return result;
    }

    result.staging = stage(*records, settings);
    if (staged) staged(result.staging);
    // Ends the transaction open so far, so that a later rollback undoes only the voucher in hand.
    commitAtEdge();

    const int rows = int(result.staging.size());
    try {
        // Steps over pairs. The row count is always odd, twice the records plus one, so r + 1
        // stays in range: with three records there are 7 rows, r takes 1, 3 and 5, and the last
        // pair is 5 and 6.
        for (int r = 1; r < rows; r += 2) {
            if (progress) progress(r, rows);
            const SalesStagingRow& first = result.staging[size_t(r)];
            const SalesStagingRow& second = result.staging[size_t(r) + 1];
            const std::optional<int> invoice = tryTextToInt(first[6]);
            const std::optional<QDate> date = dateFromText(first[0]);
            // Checked before the voucher is built, so at this stop nothing of the record has been
            // saved and no rollback is needed.
            if (!invoice || !date) {
                result.stop = SalesImportResult::Unreadable;
                result.row = r;
                break;
            }
            VoucherDraft draft;
            draft.nextNumber = true;
            draft.date = *date;
            draft.timeText = timeText;
            draft.remark = first[1];
            // An empty row 0 comes first here too, so the voucher's lines start at index 1.
            draft.rows.push_back({});
            for (const SalesStagingRow* line : {&first, &second}) {
                if ((*line)[2].isEmpty()) break; // a line without an account ends the voucher
                draft.rows.push_back({(*line)[2], QString(), (*line)[3], (*line)[4], (*line)[5]});
            }
            // Reached when the asset code is empty, as the loop then stops at its first line. With
            // only the income code empty, the asset line stays alone in the draft and the save
            // decides about it.
            if (draft.rows.size() < 2) draft.rows.push_back({}); // no account: nothing the save may store

            const VoucherSaveResult saved = save(draft);
            if (!saved.stored) {
                rollbackAtEdge();
                result.stop = SalesImportResult::Refused;
                result.refusal = saved.refusal;
                result.row = r + 2;
                break;
            }
            // Asked only after the save succeeded but before the commit, so a sale the ledger
            // refuses is never confirmed, and a voucher the server does not accept can still be
            // undone.
            const ConfirmReply reply = confirmInvoice(link.connection, *invoice);
            if (reply != ConfirmReply::Accepted) {
                rollbackAtEdge();
                result.stop =
                    reply == ConfirmReply::NotSent ? SalesImportResult::ConfirmNotSent : SalesImportResult::NotAccepted;
                result.invoice = QString::number(*invoice);
                break;
            }
            // Handled apart from other failures because the server has already accepted this
            // invoice; the result therefore names it along with the reason.
            try {
                commitAtEdge();
            } catch (const std::exception& e) {
                rollbackAtEdge();
                result.stop = SalesImportResult::CommitFailed;
                result.invoice = QString::number(*invoice);
                result.detail = failureMessage(e);
                break;
            }
            // Counts only after the commit, so the number reported is that of vouchers kept in the
            // ledger.
            ++result.imported;
        }
    } catch (...) {
        // Catches what the save, the confirmation or the progress callback throws, so the open
        // voucher is undone before the caller sees the exception.
        rollbackAtEdge();
        throw;
    }
    return result;
}

QStringList salesImportMessages(const SalesImportResult& result, const VoucherPosting::MessageFn& text)
{
    const auto msg = [&text](QLatin1String key, const char* defaultText) {
        const QString d = QString::fromUtf8(defaultText);
        return text ? text(key, d) : d;
    };
    QStringList out;
    switch (result.stop) {
    case SalesImportResult::Completed: break;
    case SalesImportResult::LoginNotBig5:
        // This stop and the next return at once, without the count, because no sales list was
        // read.
        return {msg(voucherImportKeys::LoginNotBig5, "登入編號或登入密碼有無法傳送的字元, 請修改後重新匯入.")};
    case SalesImportResult::NotConnected: return {msg(voucherImportKeys::NotConnected, "無法連線")};
    case SalesImportResult::Unreadable:
        out << msg(voucherImportKeys::RowProblem, "匯入到以下行數出問題, 那行後的資料無法匯入, 請修改後重新匯入: ") +
                   QString::number(result.row);
        break;
    case SalesImportResult::Refused:
        // The reason for the refusal comes before the row message and is left out when the refusal
        // has no key.
        if (!result.refusal.key.isEmpty()) out << VoucherPosting::message(result.refusal);
        out << msg(voucherImportKeys::RowProblem, "匯入到以下行數出問題, 那行後的資料無法匯入, 請修改後重新匯入: ") +
                   QString::number(result.row);
        break;
    case SalesImportResult::ConfirmNotSent:
        out << msg(voucherImportKeys::NotConnectedAt, "無法連線, 匯入到以下發票編號停止了: ") + result.invoice;
        break;
    case SalesImportResult::NotAccepted:
        out << msg(voucherImportKeys::StoppedAt, "匯入到以下發票編號停止了: ") + result.invoice;
        break;
    case SalesImportResult::CommitFailed:
        out << msg(voucherImportKeys::CommitFailed, "伺服器已接受以下發票編號, 但傳票無法寫入帳簿: ") + result.invoice +
                   QStringLiteral("\n") + result.detail;
        break;
    }
    // Closes every run that read the list, even a stopped one: if the third sale is not accepted,
    // its invoice is named first and then a count of 2.
    out << msg(voucherImportKeys::Imported, "成功匯入傳票數量 ") + QString::number(result.imported);
    return out;
}

} // namespace lumora
