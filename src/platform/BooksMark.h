#pragma once
// The mark open books leave in their folder, so that two computers never write one company's books at
// once, whatever the file system: a folder shared over the network may keep no file locks between
// computers, but it keeps files.
//
// The mark is a small text file beside the books (`BooksMark::fileName`), naming the computer, the
// process, the user and when the books were opened there. It is written whole under a temporary name
// and linked to its own name in one step (a file system without links creates it exclusively
// instead), so of two starts only one takes it. The holder touches it every `refreshSeconds` while the
// books are open and removes it at a clean end.
//
// A mark found at a start is either held or left behind by a run that ended without removing it
// (killed, a power cut):
// - on this computer, by a process still running over these books: held;
// - on this computer otherwise (the process gone, or the mark came along with a copied folder): left,
//   and taken over at once;
// - on another computer, touched within `staleSeconds` by that computer's clock as the folder keeps it:
//   held; otherwise it may be left, which only a person can tell: takeOver() once the user says so.
// A mark that does not read whole (a start on a file system without links writes it after creating it)
// is read again for a moment before its holder is called unknown. A mark whose name is listed but whose
// file still does not open after that (a share whose listing lags shows a mark removed a moment ago)
// holds nothing: the books are free.
//
// A mark taken over by another start (the holder asleep for five minutes, a person said it had stopped)
// is no longer this process's: standing() says so before each write to the books, so that nothing more
// of this process reaches them.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class ProgramTemporary;
class QTimer;

namespace lumora {

// Who holds books, as their mark says.
struct BooksHolder {
    QString host;             // the computer's name; empty when the mark cannot be read
    qint64 pid = 0;           // the process
    QString user;             // the user's login name
    QDateTime since;          // when the books were opened there, by that computer's clock
    QString boot;             // the computer's boot id: a process id means nothing after a restart
    qint64 processStart = 0;  // when the process started, in clock ticks after the boot
    QString folder;           // the books' folder as that process names it

    // The mark's text: one "key=value" line each.
    QByteArray text() const;
    static BooksHolder parse(const QByteArray& text);
};

class BooksMark : public QObject {
    Q_OBJECT
public:
    static constexpr const char* fileName = "books-in-use.lock";
    static constexpr int refreshSeconds = 60;
    static constexpr int staleSeconds = 300;

    enum class Outcome {
        Taken,         // the mark is this process's now
        HeldHere,      // another process of this computer has the books open
        HeldElsewhere, // another computer has them open
        LeftElsewhere, // another computer's mark, not touched for a while: takeOver() once the user says so
        Failed,        // the mark could not be written (error says why)
        Free           // look(): no mark, or one left behind: nothing holds the books
    };
    // Whether the mark taken is still this process's.
    enum class Standing {
        Ours,       // as this process wrote it
        TakenOver,  // replaced or removed by another start, for good: holder() names who took it, when known
        Unreadable  // the folder does not answer now
    };

    // The mark of the books in `folder`; nothing is written before take().
    explicit BooksMark(const QString& folder, QObject* parent = nullptr);
    // Releases the mark.
    ~BooksMark() override;

    // Takes the mark, opened `since`, or says who holds it (holder()).
    Outcome take(const QDateTime& since, QString* error = nullptr);
    // Takes over the mark take() found LeftElsewhere, as it stands now: Taken, or HeldElsewhere when
    // another start took it meanwhile.
    Outcome takeOver(QString* error = nullptr);
    // What the mark of a folder this process cannot write says, read without writing anything: Free, or
    // HeldHere / HeldElsewhere (holder() names who).
    Outcome look();
    // Removes the mark, when it is still this process's (a clean end).
    void release();
    // Whether the mark take() took is still this process's, read from the folder now. Once taken over it
    // stays so: the mark is neither touched nor removed any more.
    Standing standing();
    // For a mark found HeldElsewhere: in how many milliseconds it counts as left unless touched again.
    qint64 msUntilLeft() const { return msUntilLeft_; }

    bool held() const { return held_; }
    // The mark take() or look() found; once taken over, the mark of the start that took it.
    const BooksHolder& holder() const { return holder_; }
    QString path() const { return path_; }

    // Touches the mark (every `refreshSeconds`, and when the books open again after their folder was out
    // of reach). A mark that reads as another's was taken over: it is never touched or removed by this
    // process again (held() is false from then on). One that cannot be read (its folder out of reach: a
    // share gone) is kept, and touched at the next refresh that reaches it.
    void refresh();

    // This computer's name (LUMORA_HOST_NAME names another computer, for tests only).
    static QString hostName();
    static QString userName();

private:
    enum class Placed { Done, Exists, Failed };
    enum class Found { HeldHere, LeftHere, HeldElsewhere, LeftElsewhere, Gone };
    void describeSelf(const QDateTime& since);
    Placed place(QString* error); // the written temporary made the mark, unless one is there
    Found judge();                 // reads the mark found into holder_
    Outcome judgeFound(QString* error);
    Outcome replace(QString* error);
    Outcome hold(); // the mark is this process's: kept touched from now on
    bool stillOurs() const;

    QString folder_;
    QString path_;
    BooksHolder self_;
    QByteArray text_; // what this process wrote
    BooksHolder holder_;
    bool held_ = false;
    bool takenOver_ = false;
    qint64 msUntilLeft_ = 0;
    std::unique_ptr<ProgramTemporary> temp_;
    QTimer* refreshTimer_ = nullptr;
};

} // namespace lumora
