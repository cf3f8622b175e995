#include "ledger/accounts/ChartText.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace lumora {

namespace {
constexpr QChar kMark(0xFEFF);

bool isIndent(QChar c) { return c == QLatin1Char('\t') || c == QLatin1Char(' '); }

bool isBlankLine(const QString& line)
{
    for (QChar c : line)
        if (c != kMark && !c.isSpace()) return false;
    return true;
}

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
} // namespace

QString ChartNode::name() const
{
    const int blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : text.mid(blank + 1);
}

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

QString ChartText::decode(const QByteArray& bytes, bool* text)
{
    bool decoded = true;
    const QString result = [&] {
        auto decodeWith = [&](QStringDecoder decoder, int skip) {
            const QString out = decoder(bytes.mid(skip));
            decoded = !decoder.hasError();
            return out;
        };
        const auto stateless = QStringConverter::Flag::Stateless;
        if (bytes.startsWith("\xFF\xFE")) return decodeWith(QStringDecoder(QStringConverter::Utf16LE, stateless), 2);
        if (bytes.startsWith("\xFE\xFF")) return decodeWith(QStringDecoder(QStringConverter::Utf16BE, stateless), 2);
        if (bytes.startsWith("\xEF\xBB\xBF")) return decodeWith(QStringDecoder(QStringConverter::Utf8, stateless), 3);
        {
            QStringDecoder utf8(QStringConverter::Utf8, stateless);
            const QString out = utf8(bytes);
            if (!utf8.hasError()) return out;
        }
        QStringDecoder big5("Big5", stateless);
        if (big5.isValid()) return decodeWith(std::move(big5), 0);
        return QString::fromLatin1(bytes);
    }();
    if (text) {
        const auto control = [](QChar c) {
            return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r') &&
                   c != QLatin1Char('\f');
        };
        *text = decoded && std::none_of(result.begin(), result.end(), control);
    }
    return result;
}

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

ChartText::LoadResult ChartText::load(const QString& text)
{
    LoadResult result;
    ChartForest& roots = result.roots;
    std::vector<int> path; // indexes from a root down to the last node added
    auto nodeAt = [&](size_t depth) -> ChartNode& {
        ChartNode* node = &roots[path[0]];
        for (size_t i = 1; i <= depth; ++i) node = &node->children[path[i]];
        return *node;
    };
    auto siblingsOf = [&](size_t level) -> ChartForest& { return level == 0 ? roots : nodeAt(level - 1).children; };

    const QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (isBlankLine(line)) continue;
        int depth = 0;
        while (depth < line.size() && isIndent(line.at(depth))) ++depth;
        ChartNode node;
        node.text = line.mid(depth);
        node.line = i + 1;
        if (path.empty()) {
            roots.push_back(std::move(node));
            path = {int(roots.size()) - 1};
            continue;
        }
        const int last = int(path.size()) - 1;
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

bool ChartText::parseAccount(const QString& nodeText, ChartAccountLine* out)
{
    const int blank = nodeText.indexOf(QLatin1Char(' '));
    if (blank < 0) return false;
    QString code = nodeText.left(blank);
    int start = 0;
    while (start < code.size() && !(code.at(start) >= QLatin1Char('0') && code.at(start) <= QLatin1Char('9'))) ++start;
    code = code.mid(start);
    if (code.isEmpty() || code.size() > 9) return false;
    for (QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    if (out) {
        out->code = code.toInt();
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
        bytes += "\xFF\xFE";
        QString text;
        for (const ChartNode& root : tree) appendLines(root, 0, text, eol);
        bytes += QByteArray(encoder(text));
    }
    return bytes;
}

QString ChartText::toText(const ChartForest& roots)
{
    QString text;
    for (const ChartNode& root : roots) appendLines(root, 0, text, QStringLiteral("\n"));
    return text;
}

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
        const int n = root.code / 1000;
        if (n >= 1 && n <= 8 && root.code == n * 1000) trees[n - 1].push_back(std::move(root));
    }
    return trees;
}

} // namespace lumora
