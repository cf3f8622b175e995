/*
 * Checks a voucher draft and stores it as a GeneralLedger header with one Voucher record per
 * non-zero line. save works inside a savepoint: it removes the old voucher if one is being
 * changed, writes header and lines while still checking, advances the next number for a new
 * voucher and replaces the picture last. Refusals are built by refuse and refuseLine as a key with
 * its details, and message turns them into the text to show. latestClosingStamp is read once and
 * used for the old and the new date alike.
 */
#include "ledger/VoucherSaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

#include "platform/AtomicFile.h"
#include "shell/Amounts.h"
#include "shell/Services.h"

namespace lumora {

namespace {

// stored keeps its default of false; an empty key makes the refusal silent, since message returns
// no text for it.
VoucherSaveResult refuse(const QString& key, VoucherField focus = VoucherField::None) {
    VoucherSaveResult r;
    r.refusal.key = key;
    r.refusal.focus = focus;
    return r;
}

VoucherSaveResult refuseLine(const QString& key, int row, const QString& tail, qint64 code = 0) {
    VoucherSaveResult r = refuse(key);
    r.refusal.row = row;
    r.refusal.tail = tail;
    r.refusal.code = code;
    return r;
}

// Replaces (or, without a picture, removes) the voucher's picture file. False with a reason on failure.
bool storePicture(int number, const QImage& picture, QString* error) {
    const QString path = VoucherSaver::picturePath(number);
    // With no picture, an absent file already is the wanted state and counts as success.
    if (picture.isNull()) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            *error = path;
            return false;
        }
        return true;
    }
    // The target folder has to exist before the file can be written; mkpath also succeeds when it
    // is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QFileInfo(path).absolutePath();
        return false;
    }
    QString reason;
    const bool ok = replaceFileAtomically(
        path,
        [&picture](const QString& temp, QString* why) {
            if (picture.save(temp, "JPG")) return true;
            *why = QStringLiteral("JPEG");
            return false;
        },
        &reason);
    if (!ok) *error = path + QStringLiteral(" ") + reason;
    return ok;
}

}  // namespace

// VoucherDeletion takes its path from here too, so a change of the naming affects both storing and
// removing pictures.
QString VoucherSaver::picturePath(int number) {
    return dataFolderPath(QStringLiteral("images/") + QString::number(number) + QStringLiteral(".jpg"));
}

// Without a text function the default texts are used. Key "6" with row 3 and code 1200 gives the
// head followed by "3行帳戶編號1200.".
QString VoucherSaver::message(const VoucherRefusal& refusal, const MessageFn& text) {
    if (refusal.key.isEmpty()) return QString();
    const QString def = voucherMessageDefault(refusal.key);
    const QString head = text ? text(refusal.key, def) : def;
    if (refusal.key == QLatin1String("5"))
        return head + QString::number(refusal.row) + refusal.tail;
    if (refusal.key == QLatin1String("6"))
        return head + QString::number(refusal.row) + QStringLiteral("行帳戶編號") + QString::number(refusal.code) +
               QStringLiteral(".");
    if (refusal.key == QLatin1String("9")) return head + QString::number(refusal.days) + QStringLiteral("天前.");
    if (refusal.key == QLatin1String("PICTURE_ERROR")) return head + refusal.detail;
    return head;
}

VoucherSaveResult VoucherSaver::save(const VoucherDraft& draft) {
    // 1. Row 1 without an account code: nothing to save, nothing said.
    if (draft.rows.size() < 2 || draft.rows[1][colCode].isEmpty()) return refuse(QString());

    // 2. Balanced at the ledger's decimal places. The totals tidy the amount cells as the form shows
    //    them (a non-zero debit wins over a credit), and the lines are read tidied.
    VoucherRows rows = draft.rows;
    // Works on the copy because the draft is const and the totals rewrite the amount cells.
    if (!calculateTotals(rows).balanced()) return refuse(QStringLiteral("11"));

    const std::optional<tavixTDateTime> closing = latestClosingStamp();
    dbSavepoint savepoint;

    // 3. A change replaces the stored voucher: it must still exist, be a general voucher and lie
    //    after the latest closing.
    if (!draft.editedVoucher.isNull()) {
        dbCursor<GeneralLedger> old(dbCursorForUpdate);
        if (!db.isLive(draft.editedVoucher)) return refuse(QStringLiteral("EDIT_ERROR"));
        old.at(draft.editedVoucher);
        if (old->type != 0) return refuse(QStringLiteral("EDIT_ERROR"));
        if (inClosedPeriod(old->transDate, closing)) return refuse(QStringLiteral("4"), VoucherField::TransDate);
        // Removed before the number is looked up, otherwise a voucher that keeps its number would
        // collide with itself in step 5.
        old.remove();
    }

    // 4. The number: a decimal 32-bit integer that has a successor.
    const std::optional<int> parsed = tryTextToInt(draft.idText);
    // The largest int is refused because step 11 stores number + 1, which would overflow.
    if (!parsed || *parsed == std::numeric_limits<int>::max()) {
        savepoint.rollback();
        return refuse(QStringLiteral("2"), VoucherField::Id);
    }
    int4 number = *parsed;

    // 5. Not in use.
    {
        dbCursor<GeneralLedger> same;
        dbQuery q;
        q = "id=", number;
        if (same.select(q) > 0) {
            savepoint.rollback();
            return refuse(QStringLiteral("3"), VoucherField::Id);
        }
    }

    // 6. Date and time of day.
    if (!draft.date.isValid()) {
        savepoint.rollback();
        return refuse(QStringLiteral("DATE_ERROR"), VoucherField::TransDate);
    }
    tavixTDateTime when(draft.date);
    if (!when.setTime(draft.timeText)) {
        savepoint.rollback();
        return refuse(QStringLiteral("TIME_ERROR"), VoucherField::TransTime);
    }

    // 7. Not in a closed period.
    if (inClosedPeriod(when, closing)) {
        savepoint.rollback();
        return refuse(QStringLiteral("4"), VoucherField::TransDate);
    }

    // 8. The header.
    GeneralLedger header;
    header.id = number;
    header.transDate = when;
    header.remark = draft.remark;
    header.type = 0;
    // Inserted ahead of the lines because each line stores this reference.
    const dbReference<GeneralLedger> headerRef = insert(header);

    // 9. The lines.
    int4 code = 0;
    dbQuery accountQuery;
    // The query is bound to the variable code, so assigning code in the loop is enough to search
    // for another account. The length condition admits only accounts without children.
    accountQuery = "accCode=", code, "and length(childs)=0";
    dbCursor<AccCat> account;
    int stored = 0;
    const int last = lastLineRow(rows);
    for (int r = 1; r <= last; ++r) {
        const VoucherRow& row = rows[size_t(r)];
        // Rows with an empty code are passed over, so gaps between lines are allowed.
        if (row[colCode].isEmpty()) continue;
        const std::optional<int> typed = tryTextToInt(row[colCode]);
        if (!typed) {
            savepoint.rollback();
            return refuseLine(QStringLiteral("5"), r, QStringLiteral("行帳戶編號錯誤."));
        }
        code = *typed;
        if (account.select(accountQuery) == 0) {
            savepoint.rollback();
            return refuseLine(QStringLiteral("6"), r, QString(), code);
        }
        const QString& debit = row[colDebit];
        const QString& credit = row[colCredit];
        if (!debit.isEmpty() && !credit.isEmpty()) {
            savepoint.rollback();
            return refuseLine(QStringLiteral("5"), r, QStringLiteral("行不能同時填寫借貸數值."));
        }
        // Stays empty when neither side is filled or the text is not a number; both cases end in
        // the same refusal. The sign carries the side: a debit of 250 is stored as 250, a credit
        // of 250 as -250.
        std::optional<double> value;
        if (!debit.isEmpty()) value = tryAmountTextToNumber(debit);
        else if (!credit.isEmpty()) {
            value = tryAmountTextToNumber(credit);
            if (value) value = -*value;
        }
        if (!value) {
            savepoint.rollback();
            return refuseLine(QStringLiteral("5"), r, QStringLiteral("行必須填寫借貸數值."));
        }
        // A zero amount passes the checks but leaves no record and does not count towards stored,
        // so a voucher of zeros alone is refused in step 10.
        if (*value != 0) {
            Voucher line;
            // The cursor still stands on the account selected for this very row.
            line.accCat = account.currentId();
            line.description = row[colDesc];
            line.value = *value;
            line.generalLedger = headerRef;
            insert(line);
            ++stored;
        }
    }

    // 10. At least one line with an amount.
    if (stored == 0) {
        savepoint.rollback();
        return refuse(QStringLiteral("7"));
    }

    // 11. A new voucher: the days-back limit and the next number.
    if (draft.editedVoucher.isNull()) {
        dbCursor<AccValue> settings(dbCursorForUpdate);
        if (settings.select() > 0 && settings.first()) {
            // A day of 0 or less means that no limit applies, and future dates are then accepted
            // too.
            if (settings->day > 0) {
                tavixTDateTime today(Clock::current().today());
                tavixTDateTime tomorrow = today;
                tomorrow.addDays(1);
                // Both edges are refused themselves. With today 10 June and day = 7, the stamp
                // must lie below that of 11 June and above that of 3 June.
                if (when.stamp >= tomorrow.stamp) {
                    savepoint.rollback();
                    return refuse(QStringLiteral("8"), VoucherField::TransDate);
                }
                tavixTDateTime earliest = today;
                earliest.addDays(-settings->day);
                if (when.stamp <= earliest.stamp) {
                    savepoint.rollback();
                    VoucherSaveResult r = refuse(QStringLiteral("9"), VoucherField::TransDate);
                    r.refusal.days = settings->day;
                    return r;
                }
            }
            // The counter only moves up: with generalLedger at 48, number 50 sets it to 51, while
            // number 20 leaves it at 48.
            if (number >= settings->generalLedger) {
                settings->generalLedger = number + 1;
                settings.update();
            }
        }
    }

    // 12. The picture, last: the database part can no longer be refused.
    QString pictureError;
    // The savepoint does not cover files, so the picture waits until nothing else can fail a
    // check; if it fails itself, the database writes are undone.
    if (!storePicture(number, draft.picture, &pictureError)) {
        savepoint.rollback();
        VoucherSaveResult r = refuse(QStringLiteral("PICTURE_ERROR"));
        r.refusal.detail = pictureError;
        return r;
    }

    // Ends the savepoint with its writes kept in the caller's transaction, where a later rollback
    // can still undo them.
    savepoint.release();
    VoucherSaveResult ok;
    ok.stored = true;
    ok.number = number;
    ok.header = headerRef;
    return ok;
}

}  // namespace lumora
