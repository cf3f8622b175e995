#pragma once
// The one place where a failure becomes what the user reads, without widgets. Screens show it through
// showFailure (shell/Failures.h); rules put failureMessage into a message of their own; the
// application's last guard does the same. The first line is the screen's own words, looked up in its message table
// (TSForm::MessageText, which registers the key) with the defaults below; a technical detail, when
// there is one worth keeping, follows as a second line.
//
//   a text that is no number        "AMOUNT_ERROR" 金額必須是數值: <typed>
//   an amount past the limit        "AMOUNT_LIMIT" 金額超出上限 999,999,999,999.99: <typed>
//                                   "NUMBER_ERROR" 必須輸入數值: <typed> / "INTEGER_ERROR" 必須輸入整數: <typed>
//   the books cannot be written     "WRITE_ERROR"  帳簿無法寫入: <資料夾唯讀 | 檔案唯讀 | 磁碟唯讀 | 磁碟已滿 | ...>
//   the file is held by another     "BUSY_ERROR"   帳簿正被其他程式使用, 請稍後再試.
//   the books lost (a share gone)   "LOST_ERROR"   lostBooksText
//   a commit of unknown outcome     "UNKNOWN_ERROR" unknownOutcomeText
//   the file is damaged             "DATA_ERROR"   帳簿檔案已損壞, 請用備份還原. (a check of the file said so)
//   a record gone meanwhile         "RECORD_ERROR" 資料已被刪除或更改, 請重新開啟畫面.
//   the books taken over            the program's own sentence the failure carries (dbBooksTakenOver)
//   the book file replaced          "REPLACED_ERROR" replacedBooksText
//   any other failure               "FAIL_ERROR"   操作失敗, 所有更改已取消.

#include <QString>
#include <exception>
#include <functional>

enum class dbWriteBlock;

// The books out of reach (db.lost()): nothing of this was stored; they open again by themselves.
inline constexpr const char* lostBooksText =
    "帳簿所在的資料夾無法存取 (網路或共用資料夾中斷), 這次的更改沒有儲存. 資料夾恢復後, 系統會自動重新開啟帳簿.";
// A commit whose answer the share lost: stored or not, the books opened again will tell.
inline constexpr const char* unknownOutcomeText =
    "儲存時帳簿所在的資料夾中斷, 無法確定是否已儲存. 請勿重新輸入: 資料夾恢復後, 系統會重新開啟帳簿並告知結果.";
// Another file put in the place of the open books (a copy restored by hand, a folder-sync tool): nothing
// of this was stored, in either; the main window keeps the books it had and asks what to do.
inline constexpr const char* replacedBooksText =
    "帳簿檔案已被另一份複本取代 (例如手動還原的複本或同步軟體), 這次的更改沒有儲存. 請記下畫面上尚未儲存的資料.";
inline constexpr const char* damagedBooksText = "帳簿檔案已損壞, 請用備份還原.";

// A screen's message lookup (key, default text) -> text; empty: the defaults.
using FailureWords = std::function<QString(const QString& key, const QString& defaultText)>;

QString failureMessage(const std::exception& e, const FailureWords& words = FailureWords());
// What keeps a file from being written (dbDatabase::probeWriting) in plain words: 資料夾唯讀, 檔案唯讀,
// 磁碟唯讀, 資料夾不存在; empty when nothing does.
QString writeBlockWords(dbWriteBlock block);
// The failure of a grid line's cell, the line named first (第<row>行<the failure's words>): what the
// typing walk and the save of every grid say about an amount alike.
QString lineFailureMessage(int row, const std::exception& e);
// A grid line's amount cell as the walk leaves it: the typed sum (typedAmountSum) written back formatted;
// false with the line's failure in *error when the cell holds no amount the ledger takes.
bool sumAmountCell(QString& text, int row, QString* error);
// The screen's own sentence for what failed (head) first; then what the failure says when it is more
// than that it failed, or else its technical detail.
QString failureMessage(const std::exception& e, const FailureWords& words, const QString& head);
