#pragma once
// The chart of accounts as a text: one account a line, "code name", one tab
// (or blank) per level below the top account, in pre-order.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class QIODevice;

namespace lumora {

// What the account dialog takes, and so what an account read from a file may hold: a code is a
// whole number within the stored int4, the name and the search key as long as their boxes hold.
struct AccountLimits {
    static constexpr int nameLength = 32767;
    static constexpr int searchKeyLength = 32767;
    static constexpr int largestCode = 2147483647;
};

// One node of an account tree: the account code as its tag and the text shown,
// "code name".
struct ChartNode {
    int code = 0;
    QString text;
    std::vector<ChartNode> children;
    int line = 0; // the 1-based line it was read from (0 when not read)
    // The text as a refusal quotes it, where it holds characters that do not print (bytes the
    // file's encoding maps to no visible character shown as \xA4); empty when the text prints.
    QString shown;

    // The text after the first blank (the account name); empty without a blank.
    QString name() const;
    QString quoted() const { return shown.isEmpty() ? text : shown; }
    int count() const; // this node and all below it
    int leafCount() const;
};

using ChartForest = std::vector<ChartNode>;
// The eight trees of the chart screen, tab 1 (assets) to tab 8.
using ChartTrees = std::array<ChartForest, 8>;

// One line of a chart text after the tree is built: the account it names.
struct ChartAccountLine {
    int code = 0;
    int type = 0; // the first digit of the code as written
    QString name;
};

// A chart file's lines as read, before the tree is built.
struct ChartLines {
    QStringList lines;
    QList<QPair<int, QString>> shown; // (0-based line, its text as quoted) for lines that do not print
};

class ChartText {
public:
    // Decodes a chart file: UTF-16 LE or BE or UTF-8 by their byte-order mark
    // (skipped); without a mark, text that is valid UTF-8 is read as UTF-8 and
    // anything else as Big5. *text is false for bytes that are no text: bytes
    // the encoding does not decode, or a control character other than tab,
    // line and page breaks (a picture or a program's file).
    static QString decode(const QByteArray& bytes, bool* text = nullptr);

    // Cuts at CR LF, CR, LF or U+2028; a break at the very end adds no line.
    static QStringList splitLines(const QString& text);

    // No line of a chart file is longer: indentation, a code and a name within the account
    // dialog's limits.
    static constexpr int maxLineLength = AccountLimits::nameLength + 1024;
    // No chart file holds more accounts or more bytes: far beyond a chart of accounts (the built-in
    // one has 52; the four-digit codes of the eight categories make 8,000), and they bound the
    // memory and the time a file from elsewhere takes.
    static constexpr int maxAccounts = 100000;
    static constexpr qint64 maxFileBytes = 32 * 1024 * 1024;
    // The characters of a line a refusal quotes; a longer line is cut there with an ellipsis.
    static constexpr int quoteLength = 40;

    // A chart file read line by line, the encoding chosen as decode() chooses it; no line is held
    // longer than maxLineLength characters, so a file of one endless line is refused when that
    // much of it has been read.
    struct ReadResult {
        enum class Status {
            Read,       // every line read
            NotText,    // a control character other than tab, line and page breaks
            LongLine,   // a line longer than maxLineLength
            ManyLines,  // more than maxAccounts lines that name something
            LargeFile,  // more than maxFileBytes
            Undecoded,  // bytes the file's encoding does not decode
            ReadFailed, // the device failed: errnum says why
        };
        Status status = Status::Read;
        ChartLines text;
        int line = 0;   // the line at fault, 1-based
        QString quote;  // its text as far as it is quoted (readable, see ChartNode::shown)
        int errnum = 0; // ReadFailed: errno after the failed read
        bool ok() const { return status == Status::Read; }
    };
    static ReadResult read(QIODevice& device);
    static ReadResult read(const QByteArray& bytes);

    // The bytes as the encoding shows them: what decodes to a printing character (or a tab) as
    // that character, anything else (an undecodable byte, a private-use or control character,
    // U+FFFD) as \xA4 escapes of its bytes.
    static QString readable(const QByteArray& bytes, const char* encoding);

    struct LoadResult {
        bool ok = true;
        int errorLine = 0; // 1-based line that failed
        ChartForest roots; // node texts as read, codes 0
    };
    // Builds the tree of a text: a line one level deeper than the one before is
    // its child, at the same level its sibling, shallower the sibling of the
    // ancestor at that level; more than one level deeper fails. Lines holding
    // nothing but blanks and byte-order marks (left by empty export blocks) are
    // skipped.
    static LoadResult load(const QString& text);
    static LoadResult load(const ChartLines& text);

    // The account named by a node text: leading non-digits of the code are
    // dropped, the code must be digits only and fit an int, and a blank must
    // follow it. False for a text that names no account.
    static bool parseAccount(const QString& nodeText, ChartAccountLine* out);
    // Whether the text names a code, digits then a blank, too large for an account code.
    static bool codeTooLarge(const QString& nodeText);
    // The other way: code + " " + name, as a tree node shows an account.
    static QString nodeText(int code, const QString& name);

    // The export: eight UTF-16 LE blocks, each with its own mark, lines ended
    // by CR LF.
    static QByteArray write(const ChartTrees& trees);

    // Plain UTF-8 text of a forest (tabs, LF), as the built-in chart is kept.
    static QString toText(const ChartForest& roots);
};

// The built-in chart of accounts: 52 accounts in eight trees.
class BuiltinChart {
public:
    static QString text();       // the chart text, tab-indented
    static ChartForest forest(); // tagged with the account codes
    static ChartTrees trees();   // the forest split by category (root n*1000)
};

} // namespace lumora
