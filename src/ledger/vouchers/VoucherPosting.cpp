#include "ledger/vouchers/VoucherPosting.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <unistd.h>

#include "ledger/closing/LedgerBalances.h"
#include "ledger/closing/YearEndRules.h"
#include "ledger/vouchers/LedgerSettings.h"
#include "ledger/vouchers/VoucherRules.h"
#include "platform/AtomicFile.h"
#include "store/LedgerTotals.h"
#include "core/Amounts.h"
#include "core/Core.h"

namespace lumora {

namespace {

VoucherSaveResult refuse(const QString& key, VoucherField focus = VoucherField::None)
{
    VoucherSaveResult r;
    r.refusal.key = key;
    r.refusal.focus = focus;
    return r;
}

QString failureAt(const QString& path, const QString& why) { return QDir::toNativeSeparators(path) + u'\n' + why; }

QString takenName(const QFileInfo& target)
{
    return failureAt(target.filePath(),
                     target.isDir() ? QStringLiteral("同名的資料夾已存在") : QStringLiteral("同名的檔案已存在"));
}

// Writes the picture as a JPEG file at `path` (its folder made when missing). False with the file and
// the cause on failure.
bool writePicture(const QString& path, const QImage& picture, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QFileInfo::exists(folder) ? takenName(QFileInfo(folder)) : failureAt(folder, fileErrorCause(errno));
        return false;
    }
    return VoucherPosting::writePictureFile(path, picture, "JPG", error);
}

// Replaces (or, without a picture, removes) the voucher's picture file. False with a reason on failure.
bool storePicture(int number, const QImage& picture, QString* error)
{
    const QString path = VoucherPosting::picturePath(number);
    if (picture.isNull()) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            *error = path;
            return false;
        }
        return true;
    }
    return writePicture(path, picture, error);
}

// The picture of a change: recorded to take its place once the change is committed (defined below).
bool recordPictureChange(int number, const QImage& picture, QString* error);

// The lines' amounts in ledger units; none when one has no units or the sum overflows.
std::optional<std::vector<qint64>> lineUnits(const std::vector<PostingLine>& lines, qint64* sum)
{
    std::vector<qint64> units;
    units.reserve(lines.size());
    *sum = 0;
    for (const PostingLine& line : lines) {
        const std::optional<qint64> u = toLedgerUnits(line.amount);
        if (!u || __builtin_add_overflow(*sum, *u, sum)) return std::nullopt;
        units.push_back(*u);
    }
    return units;
}

// The account's code when it is a live leaf account; `code` is the code of a live account either way.
std::optional<int> leafAccountCode(const dbReference<AccCat>& account, qint64* code)
{
    const std::optional<VoucherPosting::AccountFacts> facts = VoucherPosting::accountFacts(account);
    *code = facts ? facts->code : 0;
    if (!facts || !facts->leaf) return std::nullopt;
    return int(*code);
}

// The ledger settings row (the first stored), read at most once per posting: the next voucher number
// and the days-back limit.
class SettingsRow {
public:
    struct Values {
        oid_t oid = 0;
        int4 generalLedger = 1;
        int4 day = 0;
    };
    const Values* get()
    {
        if (!m_read) {
            m_read = true;
            dbStatement st(QStringLiteral("SELECT oid, generalLedger, day FROM AccValue ORDER BY oid LIMIT 1"));
            if (st.next()) m_row = Values{oid_t(st.integer(0)), int4(st.integer(1)), int4(st.integer(2))};
        }
        return m_row ? &*m_row : nullptr;
    }
    void setNextNumber(int4 next)
    {
        dbStatement st(QStringLiteral("UPDATE AccValue SET generalLedger = ?1 WHERE oid = ?2"));
        st.bind(1, qint64(next)).bind(2, qint64(m_row->oid));
        st.execute();
        m_row->generalLedger = next;
    }

private:
    std::optional<Values> m_row;
    bool m_read = false;
};

} // namespace

std::optional<dbReference<AccCat>> VoucherPosting::leafAccountByCode(int code)
{
    dbStatement st(
        QStringLiteral("SELECT a.oid FROM AccCat a WHERE a.accCode = ?1 AND "
                       "NOT EXISTS (SELECT 1 FROM AccCat_childs c WHERE c.owner = a.oid) ORDER BY a.oid LIMIT 1"));
    st.bind(1, qint64(code));
    if (!st.next()) return std::nullopt;
    return dbReference<AccCat>(oid_t(st.integer(0)));
}

std::optional<VoucherPosting::AccountFacts> VoucherPosting::accountFacts(const dbReference<AccCat>& account)
{
    if (account.isNull()) return std::nullopt;
    dbStatement st(QStringLiteral("SELECT a.accCode, a.type, NOT EXISTS (SELECT 1 FROM AccCat_childs c WHERE c.owner "
                                  "= a.oid) FROM AccCat a WHERE a.oid = ?1"));
    st.bind(1, account);
    if (!st.next()) return std::nullopt;
    return AccountFacts{st.integer(0), int(st.integer(1)), st.integer(2) != 0};
}

QString VoucherPosting::picturePath(int number)
{
    return dataFolderPath(QStringLiteral("images/") + QString::number(number) + QStringLiteral(".jpg"));
}

QString VoucherPosting::message(const VoucherRefusal& refusal, const MessageFn& text)
{
    if (refusal.key.isEmpty()) return QString();
    const QString def = voucherMessageDefault(refusal.key);
    const QString head = text ? text(refusal.key, def) : def;
    if (refusal.key == voucherKeys::LineFault) return head + QString::number(refusal.row) + refusal.tail;
    if (refusal.key == voucherKeys::AccountMissing)
        return head + QString::number(refusal.row) + QStringLiteral("行帳戶編號") + QString::number(refusal.code) +
               QStringLiteral(".");
    if (refusal.key == voucherKeys::TooEarly) return head + QString::number(refusal.days) + QStringLiteral("天前.");
    if (refusal.key == voucherKeys::PictureError) return head + refusal.detail;
    return head;
}

VoucherSaveResult VoucherPosting::post(const std::optional<PostingInputRefusal>& input) const
{
    using At = PostingInputRefusal::At;
    const auto inputAt = [&input](At at, int line = 0) {
        return input && input->at == at && (at != At::Line || input->line == line);
    };

    // 1. Balanced in ledger units.
    qint64 sum = 0;
    const std::optional<std::vector<qint64>> units = lineUnits(lines, &sum);
    if (!units || sum != 0) return refuse(voucherKeys::Unbalanced);

    const std::optional<Closing> closing = YearEndRules::latestClosing();
    dbSavepoint savepoint;
    const auto refuseHere = [&savepoint](VoucherSaveResult r) {
        savepoint.rollback();
        return r;
    };
    const auto refuseInput = [&]() {
        VoucherSaveResult r;
        r.refusal = input->refusal;
        return refuseHere(r);
    };

    // 2. A change replaces the stored voucher: it must still exist, be of the type the change may
    //    replace and lie after the latest closing.
    if (!replaces.isNull()) {
        dbCursor<GeneralLedger> old(dbCursorForUpdate);
        if (!db.isLive(replaces)) return refuseHere(refuse(voucherKeys::EditError));
        old.at(replaces);
        if (old->type != (changeOfSameTypeOnly ? type : 0)) return refuseHere(refuse(voucherKeys::EditError));
        if (YearEndRules::isClosed(old->transDate, closing))
            return refuseHere(refuse(voucherKeys::BeforeClosing, VoucherField::TransDate));
        old.remove();
    }

    // 3. The number: given, or the ledger's next one; it must have a successor.
    SettingsRow settings;
    if (inputAt(At::Number)) return refuseInput();
    int4 id = 1;
    if (number)
        id = *number;
    else if (const auto* s = settings.get())
        id = LedgerSettings::proposedNumber(s->generalLedger);
    if (id == std::numeric_limits<int4>::max()) return refuseHere(refuse(voucherKeys::IdNotNumber, VoucherField::Id));

    // 4. Not in use.
    {
        dbStatement same(QStringLiteral("SELECT 1 FROM GeneralLedger WHERE id = ?1 LIMIT 1"));
        same.bind(1, qint64(id));
        if (same.next()) return refuseHere(refuse(voucherKeys::IdExists, VoucherField::Id));
    }

    // 5. Date and time of day; not in a closed period.
    if (!std::isfinite(when.stamp)) return refuseHere(refuse(voucherKeys::DateError, VoucherField::TransDate));
    if (inputAt(At::DateTime)) return refuseInput();
    if (YearEndRules::isClosed(when, closing)) return refuseHere(refuse(voucherKeys::BeforeClosing, VoucherField::TransDate));

    // 6. The header.
    GeneralLedger header;
    header.id = id;
    header.transDate = when;
    header.remark = remark;
    header.type = int1(type);
    const dbReference<GeneralLedger> headerRef = insert(header);

    // 7. The lines: leaf accounts, amounts rounded to the ledger's decimals; stored together once all are
    //    checked.
    int withAmount = 0;
    std::vector<Voucher> stored;
    stored.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (inputAt(At::Line, int(i))) return refuseInput();
        const PostingLine& line = lines[i];
        qint64 code = line.leafCode.value_or(0);
        if (!line.leafCode && !leafAccountCode(line.account, &code)) {
            VoucherSaveResult r = refuse(voucherKeys::AccountMissing);
            r.refusal.row = int(i) + 1;
            r.refusal.code = code;
            return refuseHere(r);
        }
        const qint64 u = (*units)[i];
        if (u != 0) ++withAmount;
        if (u == 0 && !keepZeroLines) continue;
        Voucher& v = stored.emplace_back();
        v.accCat = line.account;
        v.description = line.description;
        v.value = fromLedgerUnits(u);
        v.generalLedger = headerRef;
    }
    insertAll(stored);

    // 8. At least one line with an amount.
    if (withAmount == 0 && !(keepZeroLines && keepZeroVoucher)) return refuseHere(refuse(voucherKeys::NoAmount));

    // 9. A new voucher: the days-back limit and the next number.
    if (replaces.isNull()) {
        if (const auto* s = settings.get()) {
            const bool limited = s->day > 0 && !noDayLimit && !(noDayLimitForDocuments && type >= 1 && type <= 4);
            if (limited) {
                const tavixTDateTime today(Clock::current().today());
                tavixTDateTime tomorrow = today;
                tomorrow.addDays(1);
                if (when.stamp >= tomorrow.stamp)
                    return refuseHere(refuse(voucherKeys::AfterToday, VoucherField::TransDate));
                tavixTDateTime earliest = today;
                earliest.addDays(-s->day);
                if (when.stamp <= earliest.stamp) {
                    VoucherSaveResult r = refuse(voucherKeys::TooEarly, VoucherField::TransDate);
                    r.refusal.days = s->day;
                    return refuseHere(r);
                }
            }
            if (id >= s->generalLedger) settings.setNextNumber(id + 1);
        }
    }

    // 10. The picture, last: the database part can no longer be refused. A new voucher's picture is
    //     written now (killed before the commit, it is a file no voucher shows, which the number's
    //     next voucher replaces or removes); a change's is written aside and takes its place once the
    //     caller has committed (finishPictureMoves), so the voucher and its picture change together.
    QString pictureError;
    if (!(replaces.isNull() ? storePicture(id, picture, &pictureError)
                            : recordPictureChange(id, picture, &pictureError))) {
        VoucherSaveResult r = refuse(voucherKeys::PictureError);
        r.refusal.detail = pictureError;
        return refuseHere(r);
    }

    savepoint.release();
    VoucherSaveResult ok;
    ok.stored = true;
    ok.number = id;
    ok.header = headerRef;
    return ok;
}

VoucherPosting::ReversalRefusal VoucherPosting::reversalRefusal(const GeneralLedger& voucher, int type,
                                                                const std::optional<Closing>& closing)
{
    if (YearEndRules::isClosed(voucher.transDate, closing)) return ReversalRefusal::Closed;
    if (voucher.type != type) return ReversalRefusal::OtherType;
    return ReversalRefusal::None;
}

VoucherPosting::Reversal VoucherPosting::reverse(const dbReference<GeneralLedger>& voucher, int type)
{
    Reversal r;
    GeneralLedger gl;
    if (voucher.isNull() || !db.fetchRecord(GeneralLedger::dbDescriptor(), voucher.getOid(), &gl)) {
        r.refusal = ReversalRefusal::Missing;
        return r;
    }
    r.number = gl.id;
    r.refusal = reversalRefusal(gl, type, YearEndRules::latestClosing());
    if (r.refusal == ReversalRefusal::None)
        db.removeRecord(GeneralLedger::dbDescriptor(), voucher.getOid()); // its lines go with it
    return r;
}

// ---- moving vouchers and lines ------------------------------------------------------------------

namespace {

// A picture step recorded with the exchange or change it belongs to (names in the pictures folder):
// the picture `source` goes to `aside`, then to `target`; `digest` is its content's SHA-256 when
// recorded. Without a source, `aside` is a change's new picture, which replaces `target`; without a
// target, the picture goes away.
struct PictureMove {
    QString source;
    QString aside;
    QString target;
    QString digest;
    static dbTableDescriptor& dbDescriptor()
    {
        static dbTableDescriptor d = dbTableDescriptor::make<PictureMove>(
            "PictureMove", {
                               dbField("source", &PictureMove::source),
                               dbField("aside", &PictureMove::aside),
                               dbField("target", &PictureMove::target),
                               dbField("digest", &PictureMove::digest),
                           });
        return d;
    }
};

// Part of every database opened (created when missing: a file without it has no move to finish).
void registerPictureMoveTable() { dbRegisterTable<PictureMove>(); }
const bool pictureMovesRegistered = (registerPictureMoveTable(), true);

VoucherPosting::PictureStepObserver pictureStepObserver = nullptr;

void observe(VoucherPosting::PictureStep step, int count = 0)
{
    if (pictureStepObserver) pictureStepObserver(step, count);
}

// The file's content digest; empty when it cannot be read (*error then why).
QString digestOf(const QString& path, QString* error = nullptr)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = fileErrorCause(errno);
        return QString();
    }
    if (!hash.addData(&file)) {
        if (error) *error = QStringLiteral("讀取失敗");
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

// A name beside `path` that no file carries, for a picture on its way to another name: ".moving" for
// a picture that moves, ".saving" for a change's new picture.
QString freeNameBeside(const QString& path, const QString& suffix = QStringLiteral(".moving"))
{
    for (int n = 0;; ++n) {
        const QString candidate = path + suffix + (n ? QString::number(n) : QString());
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

// Records the renames of the pictures that exist among `moves` (from, to: full paths); false with the
// path and why when one cannot be made: its new name is taken by something that does not move, the
// folder may not be written or the picture not read.
bool recordPictureMoves(const std::vector<std::pair<QString, QString>>& moves, QString* error)
{
    std::vector<std::pair<QString, QString>> moving;
    for (const auto& move : moves)
        if (QFileInfo(move.first).isFile()) moving.push_back(move);
    if (moving.empty()) return true;
    const QString folder = VoucherPosting::picturesFolder();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        *error = failureAt(folder, fileErrorCause(errno));
        return false;
    }
    for (const auto& [from, to] : moving) {
        const bool freed = std::any_of(moving.begin(), moving.end(), [&to](const auto& m) { return m.first == to; });
        if (!freed && QFileInfo::exists(to)) {
            *error = takenName(QFileInfo(to));
            return false;
        }
    }
    registerPictureMoveTable();
    std::vector<PictureMove> rows;
    for (const auto& [from, to] : moving) {
        PictureMove row;
        row.source = QFileInfo(from).fileName();
        row.target = QFileInfo(to).fileName();
        row.aside = QFileInfo(freeNameBeside(from)).fileName();
        QString why;
        row.digest = digestOf(from, &why);
        if (row.digest.isEmpty()) {
            *error = failureAt(from, why);
            return false;
        }
        rows.push_back(std::move(row));
    }
    for (const PictureMove& row : rows) insert(row);
    return true;
}

bool recordPictureChange(int number, const QImage& picture, QString* error)
{
    const QString path = VoucherPosting::picturePath(number);
    PictureMove row;
    row.target = QFileInfo(path).fileName();
    if (picture.isNull()) {
        // The picture goes aside, then away.
        if (!QFileInfo::exists(path)) return true;
        QString why;
        row.digest = QFileInfo(path).isFile() ? digestOf(path, &why) : QString();
        if (row.digest.isEmpty()) {
            *error = path;
            return false;
        }
        row.source = row.target;
        row.aside = QFileInfo(freeNameBeside(path)).fileName();
        row.target.clear();
    } else {
        // The new picture is written beside the old one, which it replaces.
        if (QFileInfo(path).isDir()) {
            *error = takenName(QFileInfo(path));
            return false;
        }
        const QString aside = freeNameBeside(path, QStringLiteral(".saving"));
        if (!writePicture(aside, picture, error)) return false;
        row.aside = QFileInfo(aside).fileName();
    }
    registerPictureMoveTable();
    insert(row);
    observe(VoucherPosting::PictureStep::Recorded);
    return true;
}

} // namespace

void VoucherPosting::setPictureStepObserver(PictureStepObserver observer) { pictureStepObserver = observer; }

QString VoucherPosting::picturesFolder() { return dataFolderPath(QStringLiteral("images")); }

bool VoucherPosting::writePictureFile(const QString& path, const QImage& picture, const char* format, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, format)) {
        *error = failureAt(path, QStringLiteral("圖案無法轉成 %1 格式").arg(QLatin1String(format)));
        return false;
    }
    buffer.close();
    return writeFileAtomically(path, bytes, error, [] { observe(PictureStep::Written); });
}

bool VoucherPosting::finishPictureMoves(QString* error)
{
    registerPictureMoveTable();
    std::vector<PictureMove> rows;
    {
        dbCursor<PictureMove> recorded;
        for (int n = recorded.select(), i = 0; i < n; ++i, recorded.next()) rows.push_back(*recorded);
    }
    if (rows.empty()) return true;
    observe(PictureStep::Finishing);
    const QDir folder(picturesFolder());
    int renamed = 0;
    QString why;
    const auto rename = [&](const QString& from, const QString& to) {
        if (!renameDurably(from, to, &why)) {
            if (error) *error = failureAt(from, why);
            return false;
        }
        observe(PictureStep::Renamed, ++renamed);
        return true;
    };
    // Every moving picture aside first, so that no new name is still taken by a picture yet to move.
    // One that is no longer at its old name with its content has gone aside already.
    for (const PictureMove& row : rows) {
        const QString source = folder.filePath(row.source), aside = folder.filePath(row.aside);
        if (row.source.isEmpty() || QFileInfo::exists(aside) || !QFileInfo(source).isFile() ||
            digestOf(source) != row.digest)
            continue;
        if (!rename(source, aside)) return false;
    }
    for (const PictureMove& row : rows) {
        const QString aside = folder.filePath(row.aside), target = folder.filePath(row.target);
        if (!QFileInfo::exists(aside)) continue; // at its new name (or gone) already
        if (row.target.isEmpty()) { // a picture its voucher no longer has
            if (!QFile::remove(aside)) {
                if (error) *error = failureAt(aside, fileErrorCause(errno));
                return false;
            }
            syncToDisk(folder.path());
            observe(PictureStep::Renamed, ++renamed);
            continue;
        }
        // A moving picture finds its new name free; a change's new picture replaces the old one.
        if (!row.source.isEmpty() && QFileInfo::exists(target)) {
            if (error) *error = takenName(QFileInfo(target));
            return false;
        }
        if (!rename(aside, target)) return false;
    }
    dbCursor<PictureMove> done(dbCursorForUpdate);
    if (done.select() > 0) done.removeAllSelected();
    observe(PictureStep::Finished);
    return true;
}

void VoucherPosting::removeUnsavedPictures()
{
    registerPictureMoveTable();
    if (dbCursor<PictureMove>().select() > 0) return; // some may still take their names
    static const QRegularExpression unsaved(QStringLiteral("^-?[0-9]+\\.jpg\\.saving[0-9]*$"));
    const QDir folder(picturesFolder());
    // Only the names a change's new picture takes are read, unsorted: the folder holds every picture.
    for (const QString& name :
         folder.entryList({QStringLiteral("*.jpg.saving*")}, QDir::Files | QDir::Hidden, QDir::NoSort))
        if (unsaved.match(name).hasMatch()) QFile::remove(folder.filePath(name));
}

VoucherPosting::Exchange VoucherPosting::exchange(const dbReference<GeneralLedger>& a,
                                                  const dbReference<GeneralLedger>& b)
{
    Exchange result;
    if (a == b) return result;
    GeneralLedger ga, gb;
    if (a.isNull() || b.isNull() || !db.fetchRecord(GeneralLedger::dbDescriptor(), a.getOid(), &ga) ||
        !db.fetchRecord(GeneralLedger::dbDescriptor(), b.getOid(), &gb)) {
        result.refusal = ExchangeRefusal::Missing;
        return result;
    }
    const std::optional<Closing> latest = YearEndRules::latestClosing();
    if (YearEndRules::isClosed(ga.transDate, latest) || YearEndRules::isClosed(gb.transDate, latest)) {
        result.refusal = ExchangeRefusal::Closed;
        return result;
    }
    // Pictures still on their way from an earlier move or change reach their names before these move.
    if (!finishPictureMoves(&result.detail)) {
        result.refusal = ExchangeRefusal::Picture;
        return result;
    }

    dbSavepoint savepoint;
    {
        GeneralLedger na = ga, nb = gb; // the headers as read, with number and date traded
        std::swap(na.transDate, nb.transDate);
        std::swap(na.id, nb.id);
        db.updateRecord(GeneralLedger::dbDescriptor(), b.getOid(), &nb);
        db.updateRecord(GeneralLedger::dbDescriptor(), a.getOid(), &na);
    }
    // Each picture takes its voucher's new number once the trade is committed.
    if (ga.id != gb.id) {
        const QString pa = picturePath(ga.id), pb = picturePath(gb.id);
        if (!recordPictureMoves({{pa, pb}, {pb, pa}}, &result.detail)) {
            savepoint.rollback();
            result.refusal = ExchangeRefusal::Picture;
            return result;
        }
    }
    savepoint.release();
    observe(PictureStep::Recorded);
    return result;
}

std::vector<oid_t> VoucherPosting::openLinesOf(const dbReference<AccCat>& account)
{
    const std::optional<Closing> latest = YearEndRules::latestClosing();
    return LedgerBalances::linesOf(account, latest ? std::optional(latest->stamp) : std::nullopt,
                                   tavixTDateTime(std::numeric_limits<double>::max()));
}

int VoucherPosting::moveOpenLines(const dbReference<AccCat>& from, const dbReference<AccCat>& to)
{
    const std::optional<AccountFacts> target = accountFacts(to);
    if (from == to || !target || !target->leaf) return 0;
    dbSavepoint savepoint;
    int moved = 0;
    for (oid_t oid : openLinesOf(from)) {
        Voucher line;
        if (!db.fetchRecord(Voucher::dbDescriptor(), oid, &line)) continue;
        line.accCat = to;
        db.updateRecord(Voucher::dbDescriptor(), oid, &line);
        ++moved;
    }
    savepoint.release();
    return moved;
}

int VoucherPosting::emptyLedger(const EmptyProgress& progress)
{
    // Vouchers per statement: small enough that the progress moves often, large enough that the
    // statements cost nothing beside the rows.
    constexpr int run = 1000;
    dbSavepoint savepoint;
    const int count = [] {
        dbStatement counted(QStringLiteral("SELECT count(*) FROM GeneralLedger"));
        return counted.next() ? int(counted.integer(0)) : 0;
    }(); // ended before the totals' tables are dropped
    if (progress) progress(0, count);
    int done = 0;
    ledgerTotals::rebuildAround(db, [&] {
        // The lowest oids first; their lines go with them (the lines' reference cascades).
        dbStatement remove(QStringLiteral("DELETE FROM GeneralLedger WHERE oid IN "
                                          "(SELECT oid FROM GeneralLedger ORDER BY oid LIMIT ?1)"));
        remove.bind(1, run);
        for (int removed = 1; removed > 0;) {
            removed = remove.execute();
            remove.reset();
            done += removed;
            if (progress && removed > 0) progress(done, count);
        }
    });
    savepoint.release();
    return done;
}

bool VoucherPosting::removePictureOf(int number)
{
    dbQuery q;
    q = "id=", int4(number);
    dbCursor<GeneralLedger> same;
    if (same.select(q) > 0) return true; // another voucher carries the number: its picture stays
    const QString path = picturePath(number);
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace lumora
