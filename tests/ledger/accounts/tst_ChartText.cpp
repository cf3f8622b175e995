/*
 * Checks the text form of a chart in both directions: writing the built-in chart, and reading
 * files with different encodings, indents and line breaks. Bytes pass through decode to become
 * text, and load turns the indented lines into nested nodes; read takes a device and yields plain
 * lines, and parseAccount is tried on single lines. flatten and describe reduce a nested result to
 * one string, such as 0:1000:資產|1:1200:流動資產, so that a whole chart is compared at once.
 */
#include <QBuffer>
#include <QStringEncoder>
#include <QTest>

#include "ledger/accounts/ChartText.h"

using namespace lumora;

namespace {
struct Flat {
    int depth;
    int code;
    QString name;
};

// Visits a parent before its children, so the list has the order of the lines in the text. Depth 0
// is a top account.
void flatten(const ChartNode& node, int depth, QList<Flat>& out)
{
    out.append({depth, node.code, node.name()});
    for (const ChartNode& child : node.children) flatten(child, depth + 1, out);
}

QList<Flat> flatten(const ChartForest& roots)
{
    QList<Flat> out;
    for (const ChartNode& root : roots) flatten(root, 0, out);
    return out;
}

QString describe(const QList<Flat>& rows)
{
    QStringList parts;
    // The name goes in last because arg also replaces markers that an earlier value brought in; a
    // name holding %1 would be damaged by a later call.
    for (const Flat& f : rows) parts << QStringLiteral("%1:%2:%3").arg(f.depth).arg(f.code).arg(f.name);
    return parts.join(QLatin1Char('|'));
}

ChartForest builtinForest() { return BuiltinChart::forest(); }
} // namespace

class ChartTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtinChartHas52AccountsIn8Trees()
    {
        const ChartForest roots = builtinForest();
        QCOMPARE(int(roots.size()), 8);
        int accounts = 0, leaves = 0;
        for (int n = 0; n < 8; ++n) {
            QCOMPARE(roots[n].code, (n + 1) * 1000);
            accounts += roots[n].count();
            leaves += roots[n].leafCount();
        }
        QCOMPARE(accounts, 52);
        QCOMPARE(leaves, 35);

        const QList<Flat> rows = flatten(roots);
        QCOMPARE(rows.at(3).code, 1111);
        QCOMPARE(rows.at(3).depth, 3);
        QCOMPARE(rows.at(3).name, QStringLiteral("辦公室設備成本"));
        // 6000 is row 32; 6100, 6200, 6300, 6400 and the three children of 6400 fill rows 33 to
        // 39, so 6500 is row 40.
        QCOMPARE(rows.at(40).code, 6500);
        QCOMPARE(rows.at(40).name, QStringLiteral("交通、膳食及娛樂"));
        QCOMPARE(rows.last().code, 8200);

        // The leaves of assets, liabilities and equity.
        QList<int> balanceLeaves;
        // std::function gives the lambda a name by which it can call itself; one declared with
        // auto cannot be used in its own initializer.
        std::function<void(const ChartNode&)> walk = [&](const ChartNode& node) {
            if (node.children.empty()) balanceLeaves << node.code;
            for (const ChartNode& c : node.children) walk(c);
        };
        for (int n = 0; n < 3; ++n) walk(roots[n]);
        QCOMPARE(balanceLeaves,
                 (QList<int>{1111, 1112, 1210, 1221, 1222, 1230, 1240, 2110, 2210, 2220, 2230, 3100, 3210, 3220}));

        // A forest is one list of roots, while trees keeps a list for each category, here with a
        // single root in each.
        const ChartTrees trees = BuiltinChart::trees();
        for (int n = 0; n < 8; ++n) {
            QCOMPARE(int(trees[n].size()), 1);
            QCOMPARE(trees[n][0].code, (n + 1) * 1000);
        }
    }

    void exportReadsBackTheSameChart()
    {
        ChartTrees trees = BuiltinChart::trees();
        const QByteArray bytes = ChartText::write(trees);
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        // Each tree is written as a block with its own mark, hence at least 8.
        QCOMPARE(bytes.count(QByteArray("\xFF\xFE", 2)) >= 8, true);
        // UTF-16 LE "1000 資產\r\n" opens the file.
        QStringEncoder enc(QStringConverter::Utf16LE);
        QVERIFY(bytes.mid(2).startsWith(QByteArray(enc(QStringLiteral("1000 資產\r\n\t1100")))));

        const ChartText::LoadResult back = ChartText::load(ChartText::decode(bytes));
        QVERIFY(back.ok);
        // Only depth, code and name are compared, so marks left inside the line text make no
        // difference.
        QCOMPARE(describe(flatten(back.roots)), describe(flatten(builtinForest())));
        // The marks of blocks 2 to 8 sit in front of the codes, which still read right.
        QVERIFY(back.roots[1].text.startsWith(QChar(0xFEFF)));
        QCOMPARE(back.roots[1].code, 2000);

        // An empty last tree leaves a line with a lone mark: it is no account.
        trees[7].clear();
        const ChartText::LoadResult shorter = ChartText::load(ChartText::decode(ChartText::write(trees)));
        QVERIFY(shorter.ok);
        QCOMPARE(int(shorter.roots.size()), 7);
        QCOMPARE(shorter.roots.back().code, 7000);
    }

    void encodingsAndIndentsLoadAlike_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // 1200 stands before 1100 and must stay there: loading keeps the order of the lines and
        // does not sort by code.
        const QString text = QStringLiteral("1000 資產\n\t1200 流動資產\n\t\t1210 現金\n\t1100 固定資產\n2000 負債\n");
        QStringEncoder u16be(QStringConverter::Utf16BE);
        QStringEncoder big5("Big5");
        // Whether Qt offers Big5 depends on its build and the system, so the test stops here where
        // the codec is lacking.
        QVERIFY(big5.isValid());
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF") + QByteArray(u16be(text));
        // Without a mark, decode has to tell Big5 from UTF-8 by the bytes alone, which this row
        // and the next check.
        QTest::newRow("big5 without mark") << QByteArray(big5(text));
        QTest::newRow("utf-8 without mark") << text.toUtf8();
        QString blanks = text;
        // Only tabs are replaced: one blank then stands for one level, and the blank between code
        // and name stays.
        blanks.replace(QLatin1Char('\t'), QLatin1Char(' '));
        QTest::newRow("blank indents, CR breaks")
            << blanks.replace(QLatin1Char('\n'), QLatin1Char('\r')).toUtf8().prepend("\xEF\xBB\xBF");
    }
    void encodingsAndIndentsLoadAlike()
    {
        QFETCH(QByteArray, bytes);
        const ChartText::LoadResult r = ChartText::load(ChartText::decode(bytes));
        QVERIFY(r.ok);
        QCOMPARE(describe(flatten(r.roots)),
                 QStringLiteral("0:1000:資產|1:1200:流動資產|2:1210:現金|1:1100:固定資產|0:2000:負債"));
    }

    // The reader holds the file a piece at a time: a break cut between two pieces (CR at the end of
    // one, LF at the start of the next; a UTF-16 unit split) reads as one break, wherever it falls.
    void linesReadAlikeAcrossPieces_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("breaks");
        // 4 encodings times 3 breaks give 12 rows. Percent encoding makes the row names printable:
        // CR LF becomes %0D%0A.
        for (const char* enc : {"UTF-8", "UTF-16LE", "UTF-16BE", "Big5"})
            for (const char* br : {"\r\n", "\r", "\n"})
                QTest::addRow("%s %s", enc, QByteArray(br).toPercentEncoding().constData())
                    << QString::fromLatin1(enc) << QString::fromLatin1(br);
    }
    void linesReadAlikeAcrossPieces()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, breaks);
        QStringEncoder encoder(encoding.toLatin1().constData());
        QVERIFY(encoder.isValid());
        // Bytes per ASCII character. The offsets below count from behind the mark.
        const int unit = encoding.startsWith(QLatin1String("UTF-16")) ? 2 : 1;
        const QByteArray mark = encoding == QLatin1String("UTF-16LE")   ? QByteArray("\xFF\xFE")
                                : encoding == QLatin1String("UTF-16BE") ? QByteArray("\xFE\xFF")
                                                                        : QByteArray();
        // ASCII lines up to the end of the first 64 KiB piece, the last of them padded so that its
        // break's first unit is the piece's last; then lines with Chinese names.
        const int piece = 64 * 1024;
        QStringList lines;
        int bytes = 0;
        const int breakBytes = int(breaks.size()) * unit;
        // 506 is a tab, 4 digits, a blank and 500 letters. The loop must stop early enough to
        // leave room for the padded line.
        for (int code = 1100; bytes + (506 + breakBytes) * 2 < piece; ++code) {
            lines << QStringLiteral("\t%1 %2").arg(code).arg(QString(500, QLatin1Char('a')));
            bytes += (506 * unit) + breakBytes;
        }
        // 7 is the length of two tabs, 1999 and a blank. For UTF-8 with CR LF, 128 lines of 508
        // bytes make 65024, so pad is 65536 - 1 - 65024 - 7 = 504. The CR then falls on byte 65535
        // and the LF opens the next piece.
        const int pad = (piece - unit - bytes) / unit - 7;
        QVERIFY(pad > 0);
        lines << QStringLiteral("\t\t1999 ") + QString(pad, QLatin1Char('b'));
        // In UTF-8 and Big5 the whole first piece is ASCII and cannot tell the two apart; the
        // bytes that can come only with these names. Their changing lengths vary the offsets at
        // which the characters fall.
        for (int n = 1; n < 300; ++n)
            lines << QStringLiteral("\t%1 %2").arg(2000 + n).arg(QString(n % 7 + 1, QChar(u'資')) + QString(n, QLatin1Char('c')));
        const QByteArray body = encoder(lines.join(breaks) + breaks);
        // Guards the arithmetic above: if the first unit of the break were not the last of the
        // piece, the split would go untested.
        QCOMPARE(body.mid(piece - unit, unit), encoder(breaks.left(1)));
        QByteArray file = mark + body;
        // QBuffer reads file in place without copying it, so file must outlive the buffer.
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const ChartText::ReadResult read = ChartText::read(buffer);
        QVERIFY(read.ok());
        QCOMPARE(read.text.lines, lines);
        QVERIFY(read.text.shown.isEmpty());
    }

    void levelRules()
    {
        // Shallower lines become siblings of the ancestor at their level.
        const ChartText::LoadResult ok =
            ChartText::load(QStringLiteral("1000 a\n\t1100 b\n\t\t1110 c\n\t\t\t1111 d\n\t1200 e\n2000 f"));
        QVERIFY(ok.ok);
        QCOMPARE(describe(flatten(ok.roots)), QStringLiteral("0:1000:a|1:1100:b|2:1110:c|3:1111:d|1:1200:e|0:2000:f"));

        // One tab followed by three skips a level. The result then carries the line, counted from
        // 1, and no roots, not even those read before the fault.
        const ChartText::LoadResult bad = ChartText::load(QStringLiteral("1000 a\n\t1100 b\n\t\t\t1111 c\n"));
        QVERIFY(!bad.ok);
        QCOMPARE(bad.errorLine, 3);
        QVERIFY(bad.roots.empty());
    }

    void accountLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "1210 現金" << true << 1210 << "現金";
        // Characters before the first digit are skipped, which is also how a mark in front of a
        // code is passed over.
        QTest::newRow("letter in front") << "A1200 流動資產" << true << 1200 << "流動資產";
        QTest::newRow("mark in front") << QString(QChar(0xFEFF)) + "3000 股本" << true << 3000 << "股本";
        QTest::newRow("name with blanks") << "6500 a b c" << true << 6500 << "a b c";
        // The line parser accepts 9100 although the top accounts end at 8000; it does not check
        // categories.
        QTest::newRow("first digit 9") << "9100 x" << true << 9100 << "x";
        QTest::newRow("no blank") << "1210" << false << 0 << "";
        QTest::newRow("no digit") << "abc def" << false << 0 << "";
        QTest::newRow("letters after the code") << "12a0 x" << false << 0 << "";
        // Eleven digits exceed 2147483647, the largest 32-bit int.
        QTest::newRow("too long for a code") << "12345678901 x" << false << 0 << "";
        QTest::newRow("empty") << "" << false << 0 << "";
    }
    void accountLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, code);
        QFETCH(QString, name);
        ChartAccountLine line;
        QCOMPARE(ChartText::parseAccount(text, &line), ok);
        // For a refused line the code and name columns are fillers, so the content of line is not
        // checked.
        if (ok) {
            QCOMPARE(line.code, code);
            QCOMPARE(line.name, name);
        }
    }
};

QTEST_GUILESS_MAIN(ChartTextTest)
#include "tst_ChartText.moc"
