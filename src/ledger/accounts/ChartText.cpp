/*
 * Converts chart text between file bytes, lines and trees of accounts. Reading picks the encoding
 * from the byte order mark, or tries UTF-8 and then Big5, pulls the lines out of the device one at
 * a time, decodes each alone and stops at the first one that breaks a limit, keeping nothing.
 * Loading then turns the depth of each line's indent into parent and child and tags every node
 * with the code its text names. Writing goes the other way, one tab per level. Line numbers stay
 * the same from reading to loading because blank lines are kept until the tree is built.
 */
#include "ledger/accounts/ChartText.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>

namespace lumora {

namespace {
// This character can stand inside the text, not just at its start: write() puts a mark before
// every tree, and only the file's first one is skipped on reading.
constexpr QChar kMark(0xFEFF);

bool isIndent(QChar c) { return c == QLatin1Char('\t') || c == QLatin1Char(' '); }

// Marks count as nothing here, so the marks that empty trees leave at the end of an export do not
// become an account.
bool isBlankLine(const QString& line)
{
    for (QChar c : line)
        if (c != kMark && !c.isSpace()) return false;
    return true;
}

// Writes a node before its children, with one tab per level, which is the order and indent that
// load() needs to rebuild the same tree.
void appendLines(const ChartNode& node, int depth, QString& out, const QString& eol)
{
    out += QString(depth, QLatin1Char('\t'));
    out += node.text;
    out += eol;
    for (const ChartNode& child : node.children) appendLines(child, depth + 1, out, eol);
}

// Tags every node with the code its text names (0 when it names none).
void tagCodes(ChartNode& node)
{
    ChartAccountLine line;
    node.code = ChartText::parseAccount(node.text, &line) ? line.code : 0;
    for (ChartNode& child : node.children) tagCodes(child);
}

constexpr int kQuoteLength = ChartText::quoteLength;
// Each line decoded alone; a mark in front of a line (each block of an export has one) stays.
constexpr QStringConverter::Flags kLineDecoding =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// 2 for UTF-16, else 1: the bytes of the smallest piece of text.
int unitOf(const char* encoding) { return qstrncmp(encoding, "UTF-16", 6) == 0 ? 2 : 1; }

// Works on whole code points, so a surrogate pair is judged as one character. A tab passes; U+FFFD
// fails because it stands for something that did not decode. A byte order mark fails too, being a
// format character.
bool prints(QStringView text)
{
    for (const uint c : text.toUcs4())
        if (c != '\t' && (c == 0xFFFD || !QChar::isPrint(char32_t(c)))) return false;
    return true;
}

void appendEscapes(QString& out, const QByteArray& bytes)
{
    // Without the uchar cast a negative char would be widened with its sign, and the byte E9 would
    // come out as FFFFFFE9.
    for (char b : bytes) out += QString::asprintf("\\x%02X", uchar(b));
}

// One such character makes readAs refuse the whole file as NotText. Tab and form feed may occur in
// a line.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r') &&
           c != QLatin1Char('\f');
}

// Cuts a device into lines at CR LF, CR or LF (in units of one byte or, for UTF-16, two), holding no
// line longer than a bound.
class LineBytes {
public:
    // End comes after the last line and repeats if asked again. TooLong does not move past the
    // line, so the caller has to stop there, as readAs does.
    enum class Next { Line, End, TooLong, Failed };

    LineBytes(QIODevice& device, int unit, bool bigEndian, qsizetype maxBytes)
        : m_device(device), m_unit(unit), m_bigEndian(bigEndian), m_maxBytes(maxBytes)
    {
    }

    // Has a meaning only after next() returned Failed.
    int errnum() const { return m_errnum; }

    // The next line's bytes without its break; TooLong holds the line's first maxBytes.
    Next next(QByteArray& line)
    {
        line.clear();
        for (;;) {
            if (m_buffer.size() - m_pos < m_unit) {
                if (m_end) {
                    // An odd byte at the end of UTF-16 stays in the line, which then does not decode.
                    line.append(m_buffer.constData() + m_pos, m_buffer.size() - m_pos);
                    m_pos = m_buffer.size();
                    // A last line without a break is still returned, while a break at the very end
                    // opens no further line: "a\nb" gives a and b, "a\n" gives only a.
                    return line.isEmpty() ? Next::End : Next::Line;
                }
                if (!fill()) return Next::Failed;
                continue;
            }
            const qsizetype from = m_pos;
            qsizetype at = from;
            int breakUnit = 0;
            // Steps in whole units, so a 0A byte that is half of a UTF-16 character is not taken
            // for a break. In UTF-8 and Big5 no later byte of a character has the value of CR or
            // LF.
            for (; at + m_unit <= m_buffer.size(); at += m_unit) {
                const int u = unitAt(at);
                if (u == '\n' || u == '\r') {
                    breakUnit = u;
                    break;
                }
            }
            // The LF of a CR LF is dropped when the next line is asked for, not when the CR is
            // seen, because the CR may be the last unit in the buffer and the LF may come with the
            // next fill.
            if (m_skipLineFeed && at == from && breakUnit == '\n') {
                m_skipLineFeed = false;
                m_pos += m_unit;
                continue;
            }
            m_skipLineFeed = false;
            const qsizetype take = at - from;
            // `line` never exceeds the bound, so the length appended below cannot be negative. A
            // line of exactly m_maxBytes still passes.
            if (line.size() + take > m_maxBytes) {
                line.append(m_buffer.constData() + from, m_maxBytes - line.size());
                return Next::TooLong;
            }
            line.append(m_buffer.constData() + from, take);
            // When no break was found the loop goes round again: the piece is already in `line`,
            // and the next pass fills the buffer and adds to it.
            m_pos = at;
            if (breakUnit) {
                m_pos += m_unit;
                m_skipLineFeed = breakUnit == '\r';
                return Next::Line;
            }
        }
    }

private:
    // Needs a whole unit at `at`; the loop in next() checks that before each call.
    int unitAt(qsizetype at) const
    {
        const uchar a = uchar(m_buffer.at(at));
        if (m_unit == 1) return a;
        const uchar b = uchar(m_buffer.at(at + 1));
        return m_bigEndian ? (a << 8 | b) : (b << 8 | a);
    }

    // More bytes behind what is left; false when the device fails.
    bool fill()
    {
        // Called only when less than one unit is left, so at most one byte is carried over: the
        // first half of a UTF-16 unit cut by the chunk's end, which must stay in front of the new
        // bytes.
        QByteArray rest = m_buffer.mid(m_pos);
        const qsizetype kept = rest.size();
        rest.resize(kept + kChunk);
        // Cleared so that an older error is not reported as this one; EIO stands in when the
        // device fails without setting errno.
        errno = 0;
        const qint64 got = m_device.read(rest.data() + kept, kChunk);
        if (got < 0) {
            m_errnum = errno ? errno : EIO;
            return false;
        }
        rest.resize(kept + got);
        if (got == 0) m_end = true;
        m_buffer = std::move(rest);
        m_pos = 0;
        return true;
    }

    static constexpr qint64 kChunk = 64 * 1024;
    QIODevice& m_device;
    const int m_unit;
    const bool m_bigEndian;
    const qsizetype m_maxBytes;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_end = false;
    bool m_skipLineFeed = false;
    int m_errnum = 0;
};

// The start of a line too long to hold, quoted (a guessed encoding's bytes that do not decode are
// tried as Big5).
QString longLineQuote(const QByteArray& bytes, const char* encoding, bool guessing)
{
    // Four bytes are the most a single character takes in these encodings, so this is enough for
    // the quote without decoding the whole held line.
    const QByteArray head = bytes.left(kQuoteLength * 4);
    QString quote = ChartText::readable(head, encoding);
    if (guessing && quote.contains(QLatin1String("\\x"))) quote = ChartText::readable(head, "Big5");
    return quote;
}

// Reads the device (its mark of `skip` bytes skipped) as `encoding`. Guessing UTF-8, a line that does
// not decode ends the reading at once (Undecoded) so the caller reads the file again as Big5.
ChartText::ReadResult readAs(QIODevice& device, const char* encoding, int skip, bool guessing)
{
    using Status = ChartText::ReadResult::Status;
    ChartText::ReadResult result;
    // The caller has already seen the mark with peek(), so getting fewer bytes here means that the
    // device failed.
    if (skip > 0 && device.read(skip).size() != skip) {
        result.status = Status::ReadFailed;
        result.errnum = errno ? errno : EIO;
        return result;
    }
    const int unit = unitOf(encoding);
    // UTF-8 takes up to 3 bytes for a character of one UTF-16 unit, Big5 and UTF-16 2.
    const qsizetype perChar = qstrcmp(encoding, "UTF-8") == 0 ? 3 : 2;
    // This bound in bytes is only the ceiling that keeps memory small: a plain ASCII line in UTF-8
    // may pass it at up to three times maxLineLength. The exact limit is checked below, on the
    // decoded pieces.
    LineBytes lines(device, unit, qstrcmp(encoding, "UTF-16BE") == 0, qsizetype(ChartText::maxLineLength) * perChar);
    QStringDecoder decoder(encoding, kLineDecoding);
    QByteArray bytes;
    int number = 0;
    int accounts = 0; // lines that name something
    qint64 read = 0;  // bytes of the lines so far, with a break each
    // Drops the lines read so far, so a refusal never hands out part of a chart.
    auto refuse = [&](Status status, const QString& quote) {
        result.status = status;
        result.line = number;
        result.quote = quote;
        result.text = {};
        return result;
    };
    for (;;) {
        const LineBytes::Next next = lines.next(bytes);
        if (next == LineBytes::Next::End) break;
        if (next == LineBytes::Next::Failed) {
            result.status = Status::ReadFailed;
            result.errnum = lines.errnum();
            result.text = {};
            return result;
        }
        ++number;
        // Every break counts as one unit, also CR LF, so the sum can be lower than the file's
        // size: "ab" with CR LF counts 3 bytes in UTF-8.
        read += bytes.size() + unit;
        if (read > ChartText::maxFileBytes) return refuse(Status::LargeFile, QString());
        if (next == LineBytes::Next::TooLong) return refuse(Status::LongLine, longLineQuote(bytes, encoding, guessing));
        decoder.resetState();
        const QString text = decoder(bytes);
        // (A UTF-16 line cut in the middle of a unit decodes without a word: it is refused here.)
        if (decoder.hasError() || bytes.size() % unit != 0)
            return refuse(Status::Undecoded, guessing ? QString() : ChartText::readable(bytes, encoding));
        // UTF-16 without a mark usually ends here: its ASCII characters carry zero bytes, which
        // are valid UTF-8 but control characters.
        if (std::any_of(text.begin(), text.end(), isControl)) return refuse(Status::NotText, QString());
        const bool plain = prints(text);
        const QString shown = plain ? QString() : ChartText::readable(bytes, encoding);
        // U+2028 breaks a line too.
        const QStringList pieces = text.split(QChar(0x2028));
        // readable() keeps U+2028 as it is, so both splits give matching pieces.
        const QStringList shownPieces = plain ? QStringList() : shown.split(QChar(0x2028));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // Each piece takes a number of its own, which keeps `number` one above the index the
            // piece gets in text.lines. load() derives its line numbers from that index.
            if (i > 0) ++number;
            if (pieces.at(i).size() > ChartText::maxLineLength)
                return refuse(Status::LongLine, pieces.at(i).left(kQuoteLength + 1));
            // Blank lines use up none of the account limit.
            if (!isBlankLine(pieces.at(i)) && ++accounts > ChartText::maxAccounts)
                return refuse(Status::ManyLines, QString());
            result.text.lines << pieces.at(i);
            if (!plain && !prints(pieces.at(i)))
                result.text.shown.append({int(result.text.lines.size()) - 1, shownPieces.value(i)});
        }
    }
    return result;
}
} // namespace

// Everything after the first blank, so "1100 Cash in hand" gives "Cash in hand"; a text without a
// blank has no name.
QString ChartNode::name() const
{
    const int blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : text.mid(blank + 1);
}

// The node itself is included: a parent with two leaves counts 3, while its leafCount() is 2.
int ChartNode::count() const
{
    int n = 1;
    for (const ChartNode& child : children) n += child.count();
    return n;
}

int ChartNode::leafCount() const
{
    if (children.empty()) return 1;
    int n = 0;
    for (const ChartNode& child : children) n += child.leafCount();
    return n;
}

// A refused file and an empty one both give an empty string; only *text tells them apart. Every
// line ends in LF here, whatever break it had.
QString ChartText::decode(const QByteArray& bytes, bool* text)
{
    const ReadResult read = ChartText::read(bytes);
    if (text) *text = read.ok();
    if (!read.ok()) return QString();
    QString out;
    for (const QString& line : read.text.lines) out += line + QLatin1Char('\n');
    return out;
}

QString ChartText::readable(const QByteArray& bytes, const char* encoding)
{
    const int unit = unitOf(encoding);
    QString out;
    int i = 0;
    while (i < bytes.size()) {
        bool taken = false;
        // Tries the shortest slice first, with a new decoder each time, and takes the first that
        // decodes to exactly one character. For C3 A9 in UTF-8 one byte fails and two give é.
        for (int k = unit; k <= 4 && i + k <= bytes.size() && !taken; k += unit) {
            QStringDecoder decoder(encoding, kLineDecoding);
            const QString c = decoder(bytes.mid(i, k));
            if (decoder.hasError() || c.isEmpty()) continue;
            // Two UTF-16 units are accepted only as a surrogate pair; otherwise a longer slice
            // could pass two characters off as one.
            const bool one = c.size() == 1 || (c.size() == 2 && c.at(0).isHighSurrogate() && c.at(1).isLowSurrogate());
            if (!one) continue;
            if (prints(c)) out += c;
            else appendEscapes(out, bytes.mid(i, k));
            i += k;
            taken = true;
        }
        if (!taken) {
            // Only one unit is escaped before decoding is tried again, so a bad byte does not take
            // the readable text behind it along.
            const int n = int(qMin<qsizetype>(unit, bytes.size() - i));
            appendEscapes(out, bytes.mid(i, n));
            i += n;
        }
    }
    return out;
}

ChartText::ReadResult ChartText::read(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer);
}

ChartText::ReadResult ChartText::read(QIODevice& device)
{
    // The guess may need two passes over the same bytes, so the place is kept for seek(). On a
    // device that cannot seek, the Undecoded result of the first pass stands.
    const qint64 start = device.pos();
    const QByteArray head = device.peek(3);
    if (head.startsWith("\xFF\xFE")) return readAs(device, "UTF-16LE", 2, false);
    if (head.startsWith("\xFE\xFF")) return readAs(device, "UTF-16BE", 2, false);
    if (head.startsWith("\xEF\xBB\xBF")) return readAs(device, "UTF-8", 3, false);
    // Without a mark: UTF-8 when the whole file is UTF-8, else Big5.
    ReadResult result = readAs(device, "UTF-8", 0, true);
    if (result.status == ReadResult::Status::Undecoded && device.seek(start))
        result = readAs(device, "Big5", 0, false);
    return result;
}

// Breaks at the same places as reading does, U+2028 included. "a\n\nb" gives three lines with an
// empty one in the middle, "a\n" gives one, and an empty text none.
QStringList ChartText::splitLines(const QString& text)
{
    QStringList lines;
    QString current;
    bool pending = false; // a line is open (text seen or a break ended one)
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x2028)) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
            lines << current;
            current.clear();
            pending = false;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending) lines << current;
    return lines;
}

ChartText::LoadResult ChartText::load(const QString& text) { return load(ChartLines{splitLines(text), {}}); }

ChartText::LoadResult ChartText::load(const ChartLines& text)
{
    LoadResult result;
    ChartForest& roots = result.roots;
    // Indexes rather than pointers, because push_back may move the nodes of a vector and leave
    // pointers to them dangling.
    std::vector<int> path; // indexes from a root down to the last node added
    // Needs a non-empty path with more than `depth` entries.
    auto nodeAt = [&](size_t depth) -> ChartNode& {
        ChartNode* node = &roots[path[0]];
        for (size_t i = 1; i <= depth; ++i) node = &node->children[path[i]];
        return *node;
    };
    auto siblingsOf = [&](size_t level) -> ChartForest& { return level == 0 ? roots : nodeAt(level - 1).children; };

    const QStringList& lines = text.lines;
    // The shown texts are in rising line order, as readAs appends them, so one cursor that only
    // moves forward finds each line's entry.
    auto shown = text.shown.cbegin();
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        while (shown != text.shown.cend() && shown->first < i) ++shown;
        // A skipped line leaves the path alone, so a blank line between a parent and its child
        // does not part them.
        if (isBlankLine(line)) continue;
        // A tab and a blank each count as one level, so two blanks mean two levels.
        int depth = 0;
        while (depth < line.size() && isIndent(line.at(depth))) ++depth;
        ChartNode node;
        node.text = line.mid(depth);
        node.line = i + 1;
        // The same cut fits the shown text, since readable() passes leading tabs and blanks
        // through unchanged.
        if (shown != text.shown.cend() && shown->first == i) node.shown = shown->second.mid(depth);
        // The first account becomes a root whatever its indent, and its own indent is not
        // remembered. If the first two lines both have one tab, the second has depth 1 and becomes
        // the child of the first.
        if (path.empty()) {
            roots.push_back(std::move(node));
            path = {int(roots.size()) - 1};
            continue;
        }
        const int last = int(path.size()) - 1;
        // A line may go down only one level at a time. After an account at depth 1 (last = 1),
        // depth 2 is its child, 1 a sibling and 0 a new root, but 3 fails and the whole forest is
        // dropped.
        if (depth > last + 1) {
            result.ok = false;
            result.errorLine = i + 1;
            result.roots.clear();
            return result;
        }
        if (depth == last + 1) {
            ChartForest& children = nodeAt(last).children;
            children.push_back(std::move(node));
            path.push_back(int(children.size()) - 1);
        } else {
            // Forgets the deeper levels. The entry left at `depth` is the previous sibling's and
            // is replaced below; siblingsOf() reads only the entries above it.
            path.resize(depth + 1);
            ChartForest& siblings = siblingsOf(depth);
            siblings.push_back(std::move(node));
            path.back() = int(siblings.size()) - 1;
        }
    }
    for (ChartNode& root : roots) tagCodes(root);
    return result;
}

QString ChartText::nodeText(int code, const QString& name) { return QString::number(code) + QLatin1Char(' ') + name; }

namespace {
// ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The code part of a node text: the digits before the first blank, leading non-digits dropped; empty
// when no blank follows or anything but digits remains.
QStringView codeDigits(const QString& nodeText)
{
    const qsizetype blank = nodeText.indexOf(QLatin1Char(' '));
    if (blank < 0) return {};
    QStringView code = QStringView(nodeText).left(blank);
    qsizetype start = 0;
    while (start < code.size() && !isDigit(code.at(start))) ++start;
    // Dropping leading non-digits lets a code behind a byte order mark be read. "A12 x" gives 12,
    // "12a x" gives nothing, and so does "1000" without a blank. The view points into nodeText and
    // must not outlive it.
    code = code.mid(start);
    if (!std::all_of(code.begin(), code.end(), isDigit)) return {};
    return code;
}
} // namespace

// False also when the text names no code, so a true result means that there is a number and it is
// out of range.
bool ChartText::codeTooLarge(const QString& nodeText)
{
    const QStringView code = codeDigits(nodeText);
    if (code.isEmpty()) return false;
    bool ok = false;
    const qlonglong value = code.toLongLong(&ok);
    // A number with too many digits for a qlonglong fails to convert and counts as too large as
    // well.
    return !ok || value > AccountLimits::largestCode;
}

// On false *out is left as it was, so the caller must test the result before using it.
bool ChartText::parseAccount(const QString& nodeText, ChartAccountLine* out)
{
    const int blank = nodeText.indexOf(QLatin1Char(' '));
    const QStringView code = codeDigits(nodeText);
    if (code.isEmpty() || codeTooLarge(nodeText)) return false;
    if (out) {
        out->code = code.toInt();
        // The type is the first digit as written, not taken from the value: 1100 has type 1, and
        // 0100 has code 100 but type 0.
        out->type = code.at(0).digitValue();
        out->name = nodeText.mid(blank + 1);
    }
    return true;
}

QByteArray ChartText::write(const ChartTrees& trees)
{
    QByteArray bytes;
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    const QString eol = QStringLiteral("\r\n");
    for (const ChartForest& tree : trees) {
        // Written by hand for every tree, an empty one too; the encoder adds no mark of its own.
        bytes += "\xFF\xFE";
        QString text;
        for (const ChartNode& root : tree) appendLines(root, 0, text, eol);
        bytes += QByteArray(encoder(text));
    }
    return bytes;
}

// Has no mark and uses LF alone, for text that stays in memory; load() reads it back.
QString ChartText::toText(const ChartForest& roots)
{
    QString text;
    for (const ChartNode& root : roots) appendLines(root, 0, text, QStringLiteral("\n"));
    return text;
}

// An empty text when the resource does not open, which then gives an empty forest and empty trees.
QString BuiltinChart::text()
{
    QFile file(QStringLiteral(":/lumora/chart/builtin.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

ChartForest BuiltinChart::forest() { return ChartText::load(text()).roots; }

ChartTrees BuiltinChart::trees()
{
    ChartTrees trees;
    for (ChartNode& root : forest()) {
        // Only the round codes 1000 to 8000 pass: 4000 goes to index 3, while 4100 also gives n =
        // 4 but is not 4 * 1000 and is left out with its subtree, as are 9000 and a root without a
        // code.
        const int n = root.code / 1000;
        if (n >= 1 && n <= 8 && root.code == n * 1000) trees[n - 1].push_back(std::move(root));
    }
    return trees;
}

} // namespace lumora
