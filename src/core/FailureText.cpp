/*
 * Turns an exception into the text a user reads. describe picks a sentence by the exception's type
 * and hands store exceptions to storeFailure, which goes by failure kind first and by error code
 * after that; the failureMessage overloads then join sentence, detail and the caller's heading.
 * Besides the exception, the state of the global db is consulted, so the same exception can read
 * differently once the books are lost or the disk is blocked.
 */
#include "core/FailureText.h"

#include "core/Amounts.h"
#include "store/Store.h"

#include <new>

namespace {

QString word(const FailureWords& words, const char* key, const char* defaultText)
{
    const QString k = QString::fromLatin1(key);
    const QString d = QString::fromUtf8(defaultText);
    // An empty std::function would throw when called, so it is tested first.
    return words ? words(k, d) : d;
}

// A failure in words: the sentence and the technical detail (may be empty); generic when nothing
// more is known than that it failed.
struct Said {
    QString words;
    QString detail;
    bool generic = false;
};

Said said(const QString& words, const char* detail, bool generic = false)
{
    // A null detail becomes an empty one, and trimming keeps a blank detail from adding an empty
    // second line.
    return {words, QString::fromUtf8(detail ? detail : "").trimmed(), generic};
}

// Why the books cannot be written, in plain words: what the disk says now, else what SQLite said.
QString writeReason(dbFailureKind kind)
{
    // The database is asked only while open. Otherwise the block counts as None, its words are
    // empty and the failure kind decides.
    if (const QString block = writeBlockWords(db.isOpen() ? db.writeBlock() : dbWriteBlock::None); !block.isEmpty())
        return block;
    switch (kind) {
    case dbFailureKind::DiskFull: return QStringLiteral("磁碟已滿");
    case dbFailureKind::InputOutput: return QStringLiteral("磁碟讀寫錯誤");
    case dbFailureKind::CannotOpen: return QStringLiteral("無法在資料夾建立暫存檔");
    case dbFailureKind::NoMemory: return QStringLiteral("記憶體不足");
    // Of the kinds storeFailure passes in, only ReadOnly gets here.
    default: return QStringLiteral("帳簿以唯讀方式開啟");
    }
}

// The store's failures in the program's words alone: what SQLite says is English and stays off the screen.
Said storeFailure(const dbException& e, const FailureWords& words)
{
    const dbFailureKind kind = dbClassifyFailure(e);
    // Needs its own sentence: the text for lost books states that nothing was stored, which is not
    // known here.
    if (kind == dbFailureKind::OutcomeUnknown) return said(word(words, "UNKNOWN_ERROR", unknownOutcomeText), nullptr);
    // Books lost (a share gone, or mounted again under a dead connection) are said as such, whatever
    // the error that showed it; a malformed read too, until a check of the file says it is damaged.
    if (db.lost() && (kind == dbFailureKind::InputOutput || kind == dbFailureKind::Corrupt))
        return said(word(words, "LOST_ERROR", lostBooksText), nullptr);
    switch (kind) {
    case dbFailureKind::ReadOnly:
    case dbFailureKind::CannotOpen:
    case dbFailureKind::DiskFull:
    case dbFailureKind::InputOutput:
    case dbFailureKind::NoMemory: return said(word(words, "WRITE_ERROR", "帳簿無法寫入: ") + writeReason(kind), nullptr);
    case dbFailureKind::Busy: return said(word(words, "BUSY_ERROR", "帳簿正被其他程式使用, 請稍後再試."), nullptr);
    case dbFailureKind::Corrupt: return said(word(words, "DATA_ERROR", damagedBooksText), nullptr);
    case dbFailureKind::OutcomeUnknown:
    case dbFailureKind::Other: break;
    }
    // Reached by the kind Other, where only the error code can tell more.
    switch (e.code()) {
    // The exception's own message is shown without a lookup, so a screen's table cannot replace
    // it.
    case dbBooksTakenOver: return said(e.message(), nullptr);
    case dbBooksReplaced: return said(word(words, "REPLACED_ERROR", replacedBooksText), nullptr);
    case dbDeletedObject:
    case dbNoCurrentRecord:
    case dbNullReferenceError: return said(word(words, "RECORD_ERROR", "資料已被刪除或更改, 請重新開啟畫面."), nullptr);
    // Marked generic but without detail, so under a caller's heading nothing is added and the
    // heading stands alone.
    default: return said(word(words, "FAIL_ERROR", "操作失敗, 所有更改已取消."), nullptr, true);
    }
}

Said describe(const std::exception& e, const FailureWords& words)
{
    // Has to come before the last return: a ConversionError is also a std::exception and would
    // otherwise end as the generic failure with its log text as detail.
    if (const auto* c = dynamic_cast<const ConversionError*>(&e)) {
        switch (c->kind()) {
        case ConversionError::Amount: return said(word(words, "AMOUNT_ERROR", "金額必須是數值: ") + c->text(), nullptr);
        case ConversionError::Integer: return said(word(words, "INTEGER_ERROR", "必須輸入整數: ") + c->text(), nullptr);
        case ConversionError::Number: return said(word(words, "NUMBER_ERROR", "必須輸入數值: ") + c->text(), nullptr);
        case ConversionError::AmountTooLarge:
            // Two decimals are fixed here whatever the setting; with none, the limit would round
            // up and read 1,000,000,000,000.
            return said(word(words, "AMOUNT_LIMIT", "金額超出上限 ") + formatAmount(maxTypedAmount, false, 2) +
                            QStringLiteral(": ") + c->text(),
                        nullptr);
        }
    }
    if (const auto* d = dynamic_cast<const dbException*>(&e)) return storeFailure(*d, words);
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return said(word(words, "MEMORY_ERROR", "記憶體不足, 所有更改已取消."), nullptr);
    // For an unrecognised type, what() is the only information left, so it is kept as the detail.
    return said(word(words, "FAIL_ERROR", "操作失敗, 所有更改已取消."), e.what(), true);
}

QString lines(const QString& first, const QString& second)
{
    return second.isEmpty() ? first : first + QLatin1Char('\n') + second;
}

} // namespace

QString writeBlockWords(dbWriteBlock block)
{
    switch (block) {
    case dbWriteBlock::ReadOnlyFolder: return QStringLiteral("資料夾唯讀");
    case dbWriteBlock::ReadOnlyFile: return QStringLiteral("檔案唯讀");
    case dbWriteBlock::ReadOnlyMedia: return QStringLiteral("磁碟唯讀");
    case dbWriteBlock::MissingFolder: return QStringLiteral("資料夾不存在");
    case dbWriteBlock::None: break;
    }
    return {};
}

QString failureMessage(const std::exception& e, const FailureWords& words)
{
    const Said s = describe(e, words);
    return lines(s.words, s.detail);
}

QString lineFailureMessage(int row, const std::exception& e)
{
    // No lookup is passed, so the default sentences apply: row 3 with "abc" typed as an amount
    // gives 第3行金額必須是數值: abc.
    return QStringLiteral("第") + QString::number(row) + QStringLiteral("行") + failureMessage(e);
}

bool sumAmountCell(QString& text, int row, QString* error)
{
    try {
        // typedAmountSum throws before the assignment, so a refused cell keeps what was typed.
        // With two decimals "100+50" becomes "150.00". Exceptions other than ConversionError pass
        // on to the caller.
        text = formatAmount(typedAmountSum(text), false, -1);
    } catch (const ConversionError& e) {
        *error = lineFailureMessage(row, e);
        return false;
    }
    return true;
}

QString failureMessage(const std::exception& e, const FailureWords& words, const QString& head)
{
    const Said s = describe(e, words);
    // The generic sentence would only repeat that something failed, which head already says, so
    // the detail takes its place. A specific failure keeps its sentence as the second line.
    return lines(head, s.generic ? s.detail : s.words);
}
