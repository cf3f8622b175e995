// Report template files and their renderer, without screens: real files in a temporary folder,
// the pages checked on the document and, where the text matters, through a PDF read back.

#include "output/GridReport.h"
#include "output/ReportTemplate.h"
#include "output/TemplateRenderer.h"
#include "platform/PageRenderer.h"
#include "PageChecks.h"
#include "TemplateChecks.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// A file that cannot be opened reads as empty bytes, so a caller that expects content sees a
// mismatch, not an error of its own.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The bytes go out unchanged, as the file is not opened in text mode, and the file is closed on
// return, so a test can read it back at once. A failed QVERIFY records the failure but leaves only
// this helper; the calling test carries on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A table as the report preview holds one: a hidden identity column, captions in row 0, two
// amount columns after the last text column 2.
ReportTable sampleGrid(int dataRows, QVector<int> widths = {0, 80, 160, 100, 100})
{
    ReportTable t(widths);
    t.setFixedRows(1);
    t.setLastTextCol(2);
    t.appendRow(QStringList{"oid", "帳戶編號", "摘要", "借項", "貸項"});
    // Data row r has identity r and code 1100 + r, so row 1 reads "1", "1101", "第1行", "1,000.00"
    // and an empty credit. The codes are unique, which lets tests count each record in the printed
    // pages.
    for (int r = 1; r <= dataRows; ++r)
        t.appendRow({QString::number(r), QString::number(1100 + r), QString("第%1行").arg(r), "1,000.00", ""});
    return t;
}

// A template with what the program does not print: a script, a bar code, a group band, unknown
// attributes, the data page.
const char* const kForeign = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.32" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;  Memo1.Visible := True;&#13;&#10;end." Unknown="keep me">
  <Datasets><item DataSet="ArrayDS" DataSetName="ArrayDS"/></Datasets>
  <Variables/>
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" HGuides.Text="" Mirror="odd">
    <TfrxReportTitle Name="ReportTitle1" Height="60" Left="0" Top="20" Width="718.1107">
      <TfrxMemoView Name="Memo1" Left="10" Top="5" Width="200" Height="20" Font.Name="新細明體" Font.Height="-16" Font.Style="1" HAlign="haCenter" Text="[header1] 收據" Custom.Thing="x"/>
      <TfrxMemoView Name="Memo2" Left="220" Top="5" Width="200" Height="20" Text="[ArrayDS.&quot;remark&quot;]"/>
      <TfrxBarCodeView Name="BarCode1" Left="500" Top="5" Width="100" Height="40" BarType="bcCode128" Text="12345" Rotation="0"/>
    </TfrxReportTitle>
    <TfrxGroupHeader Name="GroupHeader1" Height="22" Left="0" Top="100" Width="718.1107" Condition="ArrayDS.&quot;Column1&quot;">
      <TfrxMemoView Name="Memo9" Left="0" Top="0" Width="100" Height="20" Text="group"/>
    </TfrxGroupHeader>
    <TfrxMasterData Name="MasterData1" Height="22" Left="0" Top="140" Width="718.1107" DataSet="ArrayDS" DataSetName="ArrayDS" RowCount="0">
      <TfrxMemoView Name="Memo3" Left="0" Top="0" Width="100" Height="20" Text="[ArrayDS.&quot;Column1&quot;]" Frame.Typ="15"/>
      <TfrxMemoView Name="Memo4" Left="100" Top="0" Width="100" Height="20" Text="[ArrayDS.&quot;Column2&quot; + 1] [Date]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// Three records, one header line and a field source that knows a single name. header2 and header3
// stay empty unless a test sets them.
TemplateData foreignData()
{
    TemplateData d;
    d.header1 = "興業有限公司";
    d.hasGrid = true;
    d.grid = sampleGrid(3);
    d.field = [](const QString& name) -> std::optional<QString> {
        if (name == "remark") return QStringLiteral("備註文字");
        // No value means the name is unknown here, which is a different answer from a known field
        // with an empty text.
        return std::nullopt;
    };
    return d;
}

// A memo at a place in a band or on a page.
TemplateObject addMemo(TemplateObject parent, const QRectF& place, const QString& text)
{
    // TemplateObject is passed by value, yet edits reach the template, so it acts as a handle to a
    // node in it. The new memo's handle is returned so that a test can change or remove it later.
    TemplateObject m = parent.addChild(TemplateKind::Memo);
    m.setGeometry(place);
    m.setMemoText(text);
    return m;
}

// The file as a reader sees it, token by token: elements with their attributes in order, texts,
// comments, instructions; blanks between elements left out.
QStringList xmlTokens(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    // With namespace processing off, a prefixed name is reported as written, and an xmlns
    // declaration appears among the ordinary attributes, so both are compared too.
    r.setNamespaceProcessing(false);
    QStringList out;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            QString e = "<" + r.qualifiedName().toString();
            for (const QXmlStreamAttribute& a : r.attributes())
                e += " " + a.qualifiedName().toString() + "=" + a.value().toString();
            out << e;
            break;
        }
        case QXmlStreamReader::EndElement: out << "</" + r.qualifiedName().toString(); break;
        // Text made of blanks alone is dropped, so indentation may differ. CDATA gets its own
        // mark, so a save that turned it into plain text would show as a difference.
        case QXmlStreamReader::Characters:
            if (!r.isWhitespace()) out << (r.isCDATA() ? "cdata:" : "text:") + r.text().toString();
            break;
        case QXmlStreamReader::Comment: out << "comment:" + r.text().toString(); break;
        case QXmlStreamReader::ProcessingInstruction:
            out << "pi:" + r.processingInstructionTarget().toString() + " " + r.processingInstructionData().toString();
            break;
        // The XML declaration and the end of the document add no token, so a change of declared
        // encoding does not count as a difference here.
        default: break;
        }
    }
    // A parse error becomes the last token, so a damaged file cannot compare equal to a sound one
    // that has the same beginning.
    if (r.hasError()) out << "error: " + r.errorString();
    return out;
}

// A report nesting unknown elements `levels` deep inside a band (the report itself one level).
QByteArray nestedReport(int levels)
{
    // For 5 levels this is 2: report, page, band and two nested x elements. Below 3 the count is
    // not positive, repeated() gives nothing and the three outer levels remain.
    const int inner = levels - 3; // report, page, band
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport><TfrxReportPage Name=\"Page1\">"
           "<TfrxMasterData Name=\"MasterData1\" Height=\"22\">" +
           QByteArray("<x>").repeated(inner) + QByteArray("</x>").repeated(inner) +
           "</TfrxMasterData></TfrxReportPage></TfrxReport>\n";
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data only fills the rows
// for the slot of the same name, which then runs once per row. Tests that write files make their
// own temporary folder, so no test depends on another having run.
class ReportTemplateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtInPageReadBack();
    void foreignContentSurvivesAnEdit();
    void savesKeepTheFileAsItStood();
    void badFilesAreRefusedAndLeftAlone_data();
    void badFilesAreRefusedAndLeftAlone();
    void big5FileIsRead();
    void oversizedFileIsNotRead();
    void expressions();
    void bandsRecordsAndPages();
    void crossViewFlowsAsTheBuiltInPage();
    void bandTallerThanThePageAndManyRecords();
    void tallBandStartsOnTheFirstPage_data();
    void tallBandStartsOnTheFirstPage();
    void picturesAndFailedSaves();
};

void ReportTemplateTest::builtInPageReadBack()
{
    // The file name is nothing but the extension, and saving and reading have to cope with that.
    // The folder is made first, as the test does not expect the save to create it.
    QTemporaryDir dir;
    const QString path = dir.filePath("fr/.fr3");
    QDir().mkpath(dir.filePath("fr"));
    const ReportTemplate built = ReportTemplate::builtIn();
    QString reason;
    QVERIFY2(TemplateFile::write(path, built, &reason), qPrintable(reason));
    ReportTemplate back;
    QVERIFY2(TemplateFile::read(path, back, &reason), qPrintable(reason));

    // Both lists are compared in order. The sizes come first because QCOMPARE leaves the test on a
    // mismatch, so the loop never indexes past the end of the shorter list.
    const QList<TemplateObject> a = built.allObjects(), b = back.allObjects();
    QCOMPARE(b.size(), a.size());
    for (int i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i].className(), a[i].className());
        QCOMPARE(b[i].name(), a[i].name());
        QCOMPARE(b[i].geometry(), a[i].geometry());
        QCOMPARE(b[i].memoText(), a[i].memoText());
        QCOMPARE(b[i].font(), a[i].font());
    }
    const TemplateObject page = back.page1();
    QVERIFY(!page.isNull());
    // Paper and margins are in millimetres, whereas object geometry is in template units, of which
    // 96 make an inch.
    QCOMPARE(page.pageSetup().paperMm, QSizeF(210, 297));
    QCOMPARE(page.pageSetup().marginsMm, QMarginsF(10, 10, 10, 10));
    const TemplateObject title = back.find("ArrayDSbankAddress");
    QCOMPARE(title.memoText(), QString("[header1]"));
    QCOMPARE(title.fontPixels(), 19);
    QVERIFY(title.font().bold());
    QCOMPARE(title.alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(back.find("Cross1").kind(), TemplateKind::Cross);
    QVERIFY(readAll(path).startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
}

void ReportTemplateTest::foreignContentSurvivesAnEdit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("TPayForm.fr3");
    writeAll(path, kForeign);
    ReportTemplate t;
    QString reason;
    QVERIFY2(TemplateFile::read(path, t, &reason), qPrintable(reason));
    TemplateObject memo = t.find("Memo1");
    // The rectangle is read, shifted and set as a whole, so Top, Width and Height are written
    // again with the values they had. Left goes from 10 to 30, and it must come out as "30", not
    // as some other spelling of the number.
    QRectF g = memo.geometry();
    g.translate(20, 0);
    memo.setGeometry(g);
    QVERIFY(TemplateFile::write(path, t, &reason));

    QMap<QString, QString> before = templateAttributes(kForeign), after = templateAttributes(readAll(path));
    // The digit after a class name is the element's place among its siblings: Datasets, Variables
    // and the data page come before the report page, which makes that one 3.
    const QString moved = "TfrxReport/TfrxReportPage3/TfrxReportTitle0/TfrxMemoView0@Left";
    QCOMPARE(after.value(moved), QString("30"));
    // The expected map is the original with this one value changed, so comparing whole maps
    // catches a lost, added or altered attribute anywhere in the file.
    before[moved] = "30";
    QCOMPARE(after, before); // every other element and attribute with its value
    QVERIFY(after.value("TfrxReport@ScriptText.Text").contains("Memo1.Visible := True;"));
}

void ReportTemplateTest::savesKeepTheFileAsItStood()
{
    // Attributes out of any sorted order, and what lies between elements.
    QByteArray source = kForeign;
    // The new content brings in a comment, an escaped ampersand, a processing instruction, a
    // prefixed attribute and text mixed with CDATA, which are the kinds of token xmlTokens tells
    // apart.
    source.replace(
        "<Variables/>",
        "<Variables><!-- 變數 --><item Name=\"x\" Value=\"a &amp; b\"/></Variables>"
        "<?fr-editor keep?><Notes xmlns:fr=\"urn:fr\" fr:Z=\"1\" A=\"2\">說明 <![CDATA[<b>粗</b>]]> 文字</Notes>");
    QTemporaryDir dir;
    const QString path = dir.filePath("TPayForm.fr3");
    writeAll(path, source);
    QString reason;
    // Two rounds of reading and saving, so that a change creeping in only when the program reads
    // its own output shows as well.
    for (int save = 0; save < 2; ++save) {
        ReportTemplate t;
        QVERIFY2(TemplateFile::read(path, t, &reason), qPrintable(reason));
        QVERIFY(TemplateFile::write(path, t, &reason));
    }
    const QByteArray once = readAll(path);
    // Against the source only the tokens must agree, since blanks between elements may be laid out
    // anew. Against an earlier save the bytes must agree, so that layout has to be stable.
    QCOMPARE(xmlTokens(once), xmlTokens(source)); // every attribute in its place, the rest as it stood
    ReportTemplate t;
    QVERIFY(TemplateFile::read(path, t, &reason));
    QVERIFY(TemplateFile::write(path, t, &reason));
    QCOMPARE(readAll(path), once); // saving again changes no byte

    // An edit changes a value in its place; an attribute the file lacked comes last.
    TemplateObject memo = t.find("Memo1");
    // Only Left differs from the file; the other three numbers repeat what Memo1 already has, so
    // their tokens must stay the same.
    memo.setGeometry(QRectF(30, 5, 200, 20));
    memo.setFrameSides(TemplateObject::FrameLeft);
    QVERIFY(TemplateFile::write(path, t, &reason));
    // The expected tokens are built from the source, not from the earlier output. Memo1 has no
    // Frame.Typ, so the new attribute is expected after Custom.Thing, the last one it has.
    QStringList expected = xmlTokens(source);
    for (QString& token : expected)
        if (token.startsWith("<TfrxMemoView Name=Memo1 ")) token.replace("Left=10", "Left=30").append(" Frame.Typ=1");
    QCOMPARE(xmlTokens(readAll(path)), expected);

    // A control character pasted into a text is left out rather than making the file unreadable.
    memo.setMemoText(QString("付款\x01單\t\r\n[header1]"));
    QVERIFY(TemplateFile::write(path, t, &reason));
    ReportTemplate back;
    QVERIFY2(TemplateFile::read(path, back, &reason), qPrintable(reason));
    // U+0001 is not allowed in XML 1.0 even as a character reference. Tab, carriage return and
    // line feed are, but a parser turns raw ones in an attribute value into spaces, so they come
    // back only if written as references.
    QCOMPARE(back.find("Memo1").memoText(), QString("付款單\t\r\n[header1]"));

    // The deepest nesting a file may have is read and kept.
    ReportTemplate deepest;
    QVERIFY2(TemplateFile::parse(nestedReport(TemplateFile::maxDepth), deepest, &reason), qPrintable(reason));
    // Together with the row in the bad files' data that goes one level deeper, this fixes the
    // limit from both sides.
    QCOMPARE(xmlTokens(deepest.toXml()), xmlTokens(nestedReport(TemplateFile::maxDepth)));
}

void ReportTemplateTest::badFilesAreRefusedAndLeftAlone_data()
{
    // Each row gives the file's bytes and a piece of the message expected for them, so that a file
    // refused for the wrong reason also fails the test.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    const QByteArray page = "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">";
    // These are the first bytes of a ZIP archive, which is what an xlsx workbook is. The blank
    // after \x04 matters: without it the following "a" would be read as another hex digit.
    QTest::newRow("not XML") << QByteArray("PK\x03\x04 a workbook, not a report") << "XML";
    // 900 bytes end long before the closing root tag. A file that stops early has its own message,
    // apart from the one for malformed XML.
    QTest::newRow("cut short") << QByteArray(kForeign).left(900) << "不完整";
    QTest::newRow("wrong nesting") << head + "<TfrxReport>" + page + "</TfrxReport></TfrxReportPage>"
                                   << "XML";
    QTest::newRow("other XML") << head + "<workbook/>"
                               << "不是報表格式檔";
    // The entities build on each other: a is 10 characters, b is 60 and c is 360. The expected
    // message names the DOCTYPE itself, not the size of the expanded text.
    QTest::newRow("DOCTYPE") << head + "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
                                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]><TfrxReport><x>&c;</x></TfrxReport>"
                             << "DOCTYPE";
    // NaN compares false with both ends of a range, so a check for "too small or too large" alone
    // would let it through; it needs a refusal of its own.
    QTest::newRow("not finite") << head + "<TfrxReport>" + page +
                                       "<TfrxReportTitle Name=\"T\" Height=\"NaN\"/></TfrxReportPage></TfrxReport>"
                                << "不是有效的數值";
    // Some number parsers take 0x10 as 16. Here it has to be refused as no valid number, not read
    // as a position.
    QTest::newRow("hex number") << head + "<TfrxReport>" + page +
                                       "<TfrxMemoView Name=\"M\" Left=\"0x10\"/></TfrxReportPage></TfrxReport>"
                                << "不是有效的數值";
    // At 25.4/96 mm per unit, 75590.55 units are about 20,000 mm, twice the 10 metres allowed.
    QTest::newRow("20 m memo")
        << head + "<TfrxReport>" + page +
               "<TfrxMemoView Name=\"M\" Width=\"75590.55\" Height=\"20\"/></TfrxReportPage></TfrxReport>"
        << "超出 0 至 10 公尺";
    QTest::newRow("negative height") << head + "<TfrxReport>" + page +
                                            "<TfrxMasterData Name=\"B\" Height=\"-5\"/></TfrxReportPage></TfrxReport>"
                                     << "超出 0 至 10 公尺";
    // One line object more than the limit, before the page itself is counted.
    QByteArray many = head + "<TfrxReport>" + page;
    for (int i = 0; i < TemplateFile::maxObjects + 1; ++i) many += "<TfrxLineView/>";
    many += "</TfrxReportPage></TfrxReport>";
    QTest::newRow("too many objects") << many << "100,000";
    // Elements the program has no kind for count towards a limit too, since they are kept in
    // memory and written back like the others.
    QTest::newRow("too many other elements")
        << head + "<TfrxReport>" + page + QByteArray("<x/>").repeated(TemplateFile::maxObjects + 1) +
               "</TfrxReportPage></TfrxReport>"
        << "100,000";
    QTest::newRow("nested one level too deep") << nestedReport(TemplateFile::maxDepth + 1) << "巢狀";
    // Code that went down one call per level before checking the depth could run out of stack on
    // this file, so the refusal has to come early.
    QTest::newRow("nested 200,000 deep") << nestedReport(200000) << "巢狀";
}

void ReportTemplateTest::badFilesAreRefusedAndLeftAlone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("TGeneralLedgerForm.fr3");
    writeAll(path, bytes);
    // The time is taken before the read, so that even a rewrite with identical bytes could show up
    // at the end.
    const QDateTime stamp = QFileInfo(path).lastModified();
    // The built-in template serves as a marker: it has a Cross1 and none of the bad files does, so
    // finding one after the failed read shows that the caller's template was neither replaced nor
    // emptied.
    ReportTemplate t = ReportTemplate::builtIn();
    QString why;
    QVERIFY(!TemplateFile::read(path, t, &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    QVERIFY(!t.find("Cross1").isNull()); // the caller's template is as it was
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(QFileInfo(path).lastModified(), stamp);
}

void ReportTemplateTest::big5FileIsRead()
{
    // Big5 is not among the encodings QStringConverter names itself, so having it depends on the
    // Qt build. Checking first makes a missing codec fail here, not as a puzzling text mismatch
    // later.
    QStringEncoder big5("Big5");
    QVERIFY(big5.isValid());
    const QString text =
        QString::fromUtf8("<?xml version=\"1.0\" encoding=\"Big5\"?>\n<TfrxReport>"
                          "<TfrxReportPage Name=\"Page1\"><TfrxMemoView Name=\"Memo1\" Text=\"統一發票\"/>"
                          "</TfrxReportPage></TfrxReport>");
    const QByteArray bytes = big5(text);
    ReportTemplate t;
    QString reason;
    QVERIFY2(TemplateFile::parse(bytes, t, &reason), qPrintable(reason));
    QCOMPARE(t.find("Memo1").memoText(), QString("統一發票"));
    // Whatever encoding a file came in, it leaves as UTF-8. The declaration and the bytes must
    // change together, or the next read would decode the text wrongly.
    QVERIFY(t.toXml().startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    QVERIFY(QString::fromUtf8(t.toXml()).contains("統一發票"));
}

void ReportTemplateTest::oversizedFileIsNotRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.fr3");
    {
        // The inner block closes the file before it is read, so its size on disk is final.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><TfrxReport>");
        f.resize(40LL * 1024 * 1024);
    }
    ReportTemplate t;
    QString reason;
    QVERIFY(!TemplateFile::read(path, t, &reason));
    // The content is also unfinished XML, so a message naming the size limit shows that the size
    // was judged before any parsing error could be reported.
    QVERIFY2(reason.contains("32 MB"), qPrintable(reason));
    QCOMPARE(QFileInfo(path).size(), 40LL * 1024 * 1024);
}

void ReportTemplateTest::expressions()
{
    const TemplateData d = foreignData();
    // A record is counted from 0 and a grid row from the captions, so record 2 reads row 3, whose
    // identity is "3". In the case with three unknown names only the two blanks between the
    // brackets remain, and Column01 is not taken for Column1, which would have given 1101.
    struct Case {
        const char* text;
        int record;
        const char* expected;
    } cases[] = {
        {"[header1]", 0, "興業有限公司"},
        {"[ArrayDS.\"Column2\"]", 0, "第1行"}, // record 0 reads grid row 1
        {"[Column0]", 2, "3"},                 // Column0 is served
        {"[ArrayDS.\"remark\"] / [remark]", 0, "備註文字 / 備註文字"},
        {"[nobody] [Column9] [Column01]", 0, "  "},   // no such field: empty
        {"[ArrayDS.\"Column2\" + 1][Date]x", 0, "x"}, // outside the subset: empty
        {"no brackets", 0, "no brackets"},
    };
    for (const Case& c : cases)
        QCOMPARE(TemplateRenderer::expand(QString::fromUtf8(c.text), d, c.record), QString::fromUtf8(c.expected));
    TemplateData none;
    none.hasGrid = true;
    QCOMPARE(none.recordCount(), 0); // a grid without rows has no records
    none.grid = sampleGrid(4);
    QCOMPARE(none.recordCount(), 4); // 5 rows, 4 records
    // Without a grid there is one record, not none, so a master band still prints once; the test
    // of tall bands relies on this.
    QCOMPARE(TemplateData().recordCount(), 1);
}

void ReportTemplateTest::bandsRecordsAndPages()
{
    ReportTemplate t;
    // The pointer for the reason may be null when the caller does not want the message.
    QVERIFY(TemplateFile::parse(kForeign, t, nullptr));
    TemplateObject page = t.page1();
    // A page header, a footer, a summary and a loose memo join the file's bands.
    TemplateObject header = page.addChild(TemplateKind::PageHeader);
    header.setGeometry(QRectF(0, 0, 700, 30));
    addMemo(header, QRectF(0, 0, 300, 20), "頁首 [header2]");
    TemplateObject footer = page.addChild(TemplateKind::PageFooter);
    footer.setGeometry(QRectF(0, 0, 700, 25));
    addMemo(footer, QRectF(0, 0, 300, 20), "頁尾");
    TemplateObject summary = page.addChild(TemplateKind::ReportSummary);
    summary.setGeometry(QRectF(0, 0, 700, 20));
    addMemo(summary, QRectF(0, 0, 300, 20), "合計");
    addMemo(page, QRectF(600, 1000, 100, 20), "每頁");

    TemplateData d = foreignData();
    d.header2 = "收據";
    // 22 units are about 5.8 mm, so 60 records need about 349 mm, while the paper has 277 mm
    // between its margins.
    d.grid = sampleGrid(60); // 60 records of 22 units: more than one page
    const PageDocument doc = TemplateRenderer::render(t, d);
    QVERIFY(doc.pageCount() >= 2);
    const QStringList all = printedTexts(doc, "<page>");
    QCOMPARE(all.count("興業有限公司 收據"), 1);       // the title once
    QCOMPARE(all.count("頁首 收據"), doc.pageCount()); // header and footer on every page
    QCOMPARE(all.count("頁尾"), doc.pageCount());
    QCOMPARE(all.count("每頁"), doc.pageCount()); // loose objects on every page
    QCOMPARE(all.count("合計"), 1);
    QVERIFY(!all.contains("group")); // other bands print nothing
    QVERIFY(!all.contains("12345")); // nor do bar codes
    // Codes 1101 to 1160 must each appear exactly once, so no record is lost or printed twice
    // where a page breaks.
    for (int r = 1; r <= 60; ++r) QCOMPARE(all.count(QString::number(1100 + r)), 1);
    QVERIFY(all.indexOf("合計") > all.indexOf("1160"));
    // Records stay above the footer band on every page.
    const double footerTop = 297 - 10 - TemplateUnits::toMm(25);
    // 297 mm less the 10 mm margin and the footer's 25 units, about 6.6 mm, puts the limit near
    // 280.4 mm. Record codes are picked out by their leading "11"; the small tolerance absorbs
    // rounding.
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const PageItem& it : doc.page(p).items)
            if (it.kind == PageItem::Text && it.text.startsWith("11")) QVERIFY(it.rectMm.bottom() <= footerTop + 1e-6);

    // A stretched memo grows its band: the next record starts lower.
    TemplateObject memo = t.find("Memo3");
    // The memo is 100 units wide, about 26 mm, and six copies of a text like 第1行 are meant to be
    // too long for one line of it.
    memo.setText("StretchMode", "smActualHeight");
    memo.setMemoText("[Column2][Column2][Column2][Column2][Column2][Column2]");
    d.grid = sampleGrid(2);
    const PageDocument grown = TemplateRenderer::render(t, d);
    QVector<double> tops;
    // The second memo's expressions come out empty, so only the stretched memo gives texts
    // starting with 第. One item per record is expected, even when its text wraps.
    for (const PageItem& it : grown.page(0).items)
        if (it.kind == PageItem::Text && it.text.startsWith("第")) tops << it.rectMm.top();
    QCOMPARE(tops.size(), 2);
    QVERIFY2(tops[1] - tops[0] > TemplateUnits::toMm(22) + 1, "the first record's band grew");
}

void ReportTemplateTest::crossViewFlowsAsTheBuiltInPage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.fr3");
    // The template goes through a file first, so the comparison covers what a saved built-in page
    // prints, not only the one in memory.
    QVERIFY(TemplateFile::write(path, ReportTemplate::builtIn(), nullptr));
    ReportTemplate saved;
    QVERIFY(TemplateFile::read(path, saved, nullptr));
    // 3 rows stay on a single page and 120 need several, which brings in the repeated caption row.
    for (int rows : {3, 120}) {
        TemplateData d;
        d.header1 = "興業有限公司";
        d.header2 = "傳票列表";
        d.hasGrid = true;
        d.grid = sampleGrid(rows);
        const PageDocument builtIn = GridReportLayout::build(d.header1, d.header2, d.header3, d.grid);
        const PageDocument viaTemplate = TemplateRenderer::render(saved, d);
        QCOMPARE(viaTemplate.pageCount(), builtIn.pageCount());
        QCOMPARE(printedTexts(viaTemplate, "<page>"), printedTexts(builtIn, "<page>"));
        const PageTable& a = firstTable(builtIn);
        const PageTable& b = firstTable(viaTemplate);
        QCOMPARE(b.originMm, a.originMm);
        QCOMPARE(b.colWidthsMm, a.colWidthsMm);
        QVERIFY(b.rows[0][0].bold && !b.rows[1][0].bold);
        // The hidden identity column is left out of the table, so table column 3 is grid column 4.
        // That lies after the last text column, 2, and is aligned right as an amount.
        QCOMPARE(b.rows[1][3].align & Qt::AlignRight, Qt::AlignRight);
        if (rows > 100) QCOMPARE(firstTable(viaTemplate, 1).rows[0][0].text, QString("帳戶編號")); // fixed row repeated

        const QString pdfA = dir.filePath("a.pdf"), pdfB = dir.filePath("b.pdf");
        QVERIFY(PageRenderer::writePdf(builtIn, pdfA));
        QVERIFY(PageRenderer::writePdf(viaTemplate, pdfB));
        QVERIFY(pdfText(pdfA).contains("傳票列表"));
        QCOMPARE(pdfText(pdfB), pdfText(pdfA));
    }
    // A text column dragged wider than the paper leaves, holding a long text: it gives up width and the
    // text wraps in it at the table's size, the figures beside it on the page, on the template's upright
    // page as on the built-in page (turned across).
    TemplateData dragged;
    dragged.hasGrid = true;
    dragged.grid = sampleGrid(3, {0, 80, 900, 100, 100});
    // Grid cell (2, 2) becomes table cell [2][1], as the identity column is not printed.
    dragged.grid.setCell(2, 2, QString(300, QChar(0x9280))); // 300 times 銀
    for (const PageDocument& doc : {TemplateRenderer::render(saved, dragged), GridReportLayout::build("", "", "", dragged.grid)}) {
        QCOMPARE(doc.pageCount(), 1);
        const PageTable& t = firstTable(doc);
        QCOMPARE(t.colWidthsMm.size(), 4); // the identity column left out
        QVERIFY(t.originMm.x() + t.widthMm() <= doc.setup().pageWidthMm() - 10 + 1e-6);
        const QStringList lines = t.rows[2][1].text.split('\n');
        QVERIFY2(lines.size() > 1, qPrintable(t.rows[2][1].text));
        // Joining the lines with nothing between them must give the cell's text again: wrapping
        // may add breaks but must not drop or add a character.
        QCOMPARE(lines.join(QString()), dragged.grid.cell(2, 2));
        QVERIFY(!t.rows[2][1].shrinkToFit);
        // The padding is taken off on both sides, so each line is measured against the room that
        // is really left in the column.
        for (const QString& line : lines)
            QVERIFY(PageDocument::textWidthMm(line, t.font) <= t.colWidthsMm[1] - 2 * t.paddingMm);
        QCOMPARE(t.rows[2][2].text, QString("1,000.00"));
    }

    // A grid wider than the template's page naming its rows by code: the page of its further columns
    // leads with the codes, as the built-in page does.
    TemplateData d;
    d.hasGrid = true;
    // The visible widths, 80, 400, 300 and 300 units, come to about 286 mm against 190 mm between
    // the margins. The first two take 127 mm and a third would make 206 mm, so it moves on. The
    // next page fits the code and both amounts in 180 mm, hence 2 and then 3 columns.
    d.grid = sampleGrid(20, {0, 80, 400, 300, 300});
    // The count is of grid columns and includes the hidden identity, so of the visible columns
    // only the code is repeated.
    d.grid.setRowNameColumns(2);
    const PageDocument wide = TemplateRenderer::render(saved, d);
    QCOMPARE(wide.pageCount(), 2);
    QCOMPARE(firstTable(wide, 0).rows[0].size(), 2);
    const PageTable& further = firstTable(wide, 1);
    QCOMPARE(further.rows[0].size(), 3);
    QCOMPARE(further.rows[0][0].text, QString("帳戶編號"));
    QCOMPARE(further.rows[0][1].text, QString("借項"));
    QCOMPARE(further.rows[20][0].text, QString("1120"));
    QCOMPARE(further.rows[20][1].text, QString("1,000.00"));
}

void ReportTemplateTest::bandTallerThanThePageAndManyRecords()
{
    ReportTemplate t = ReportTemplate::builtIn();
    TemplateObject page = t.page1();
    t.find("Cross1").remove();
    TemplateObject master = t.find("MasterData1");
    // With the cross view gone the band is tied to the data set, and from here on it is expected
    // to print once per record.
    master.setText("DataSetName", "ArrayDS");
    master.setGeometry(QRectF(0, 100, 718, 2000)); // about 529 mm
    addMemo(master, QRectF(0, 0, 200, 20), "[Column1]");
    // 1500 units are about 397 mm, below the end of a 297 mm page. The handle is kept so that the
    // memo can be taken out before the second half.
    TemplateObject below = addMemo(master, QRectF(0, 1500, 200, 20), "off the page");
    TemplateData d;
    d.hasGrid = true;
    d.grid = sampleGrid(2);
    const PageDocument tall = TemplateRenderer::render(t, d);
    QCOMPARE(tall.pageCount(), 2); // each record once, on a page of its own, cut at the page's end
    QVERIFY(!printedTexts(tall).contains("off the page"));
    QVERIFY(printedTexts(tall).contains("1101") && printedTexts(tall).contains("1102"));

    master.setGeometry(QRectF(0, 100, 718, 22));
    below.remove();
    d.grid = sampleGrid(100000);
    const PageDocument many = TemplateRenderer::render(t, d);
    // This estimate takes the title's height off, but a title prints only once, so later pages may
    // hold more records. The check below therefore allows 5 more per page and asks only for a
    // least number of pages.
    const int perPage = int((297 - 20 - TemplateUnits::toMm(GridReportLayout::footerHeight) -
                             TemplateUnits::toMm(GridReportLayout::titleBandHeight)) /
                            TemplateUnits::toMm(22));
    QVERIFY(many.pageCount() > 100000 / (perPage + 5));
    const Page& last = many.page(many.pageCount() - 1);
    // 100,000 records run up to code 101100. The check also needs that no other text is placed
    // after the last record on that page.
    QCOMPARE(last.itemsOf(PageItem::Text).last()->text, QString::number(1100 + 100000));
}

void ReportTemplateTest::tallBandStartsOnTheFirstPage_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<bool>("keepTitle");
    QTest::newRow("report title") << "ReportTitle1" << true;
    QTest::newRow("master band under the title") << "MasterData1" << true;
    // With no title above it, the tall band is the very first thing to be placed on the page.
    QTest::newRow("master band alone") << "MasterData1" << false;
}

void ReportTemplateTest::tallBandStartsOnTheFirstPage()
{
    QFETCH(QString, band);
    QFETCH(bool, keepTitle);
    ReportTemplate t = ReportTemplate::builtIn();
    t.find("Cross1").remove();
    // The title is removed before the band is looked up; the only row that removes it uses the
    // master band, so the lookup still finds its band.
    if (!keepTitle) t.find("ReportTitle1").remove();
    TemplateObject tall = t.find(band);
    tall.setGeometry(QRectF(0, 20, 718, 2000)); // about 529 mm: taller than the page
    addMemo(tall, QRectF(0, 0, 300, 20), "TallBandTop");
    addMemo(tall, QRectF(0, 1500, 300, 20), "BelowThePage");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("tall.pdf");
    // Empty data counts as one record, so the master band prints once without any grid.
    QVERIFY(PageRenderer::writePdf(TemplateRenderer::render(t, TemplateData()), pdf));
    QStringList pages = pdfText(pdf).split(QLatin1Char('\f')); // each page ends with a form feed
    // Splitting leaves an empty piece after the last form feed, which would otherwise be counted
    // as a second page.
    pages.removeLast();
    QCOMPARE(pages.size(), 1); // printed once, cut at the page's end, no blank page before it
    QVERIFY2(pages[0].contains("TallBandTop"), qPrintable(pages[0]));
    QVERIFY(!pages[0].contains("BelowThePage"));
}

void ReportTemplateTest::picturesAndFailedSaves()
{
    QTemporaryDir dir;
    ReportTemplate t = ReportTemplate::builtIn();
    TemplateObject page = t.page1();
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    TemplateObject pic = page.addChild(TemplateKind::Picture);
    pic.setName("Picture1");
    pic.setGeometry(QRectF(0, 200, 40, 20));
    pic.setPicture(red);
    TemplateObject broken = page.addChild(TemplateKind::Picture);
    broken.setName("Picture2");
    broken.setGeometry(QRectF(100, 200, 40, 20));
    // The attribute is set as raw text because setPicture takes an image and so could not leave
    // data that fails to decode.
    broken.setText("Picture.PropData", "0954506E67496D616765DEADBEEF"); // a PNG class, no PNG
    TemplateObject image = page.addChild(TemplateKind::Memo);
    image.setName("Image"); // named like the screen's picture, but a memo
    image.setGeometry(QRectF(200, 200, 100, 20));
    image.setMemoText("memo");

    const QString path = dir.filePath("pic.fr3");
    QVERIFY(TemplateFile::write(path, t, nullptr));
    ReportTemplate back;
    QVERIFY(TemplateFile::read(path, back, nullptr));
    QCOMPARE(back.find("Picture1").picture().pixelColor(5, 5), QColor(Qt::red));
    QVERIFY(back.find("Picture2").picture().isNull());

    TemplateData d;
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Picture1 is red in the file and blue here, so the colour printed tells which source won.
    // Picture2 gets a null image, which leaves only its own unreadable data, and so it prints
    // nothing.
    d.picture = [blue](const QString& name) { return name == "Image" || name == "Picture1" ? blue : QImage(); };
    const PageDocument doc = TemplateRenderer::render(back, d);
    const auto images = doc.page(0).itemsOf(PageItem::Image);
    QCOMPARE(images.size(), 1);                                    // the undecodable one prints nothing
    QCOMPARE(images[0]->image.pixelColor(1, 1), QColor(Qt::blue)); // the screen's picture by name
    QVERIFY(printedTexts(doc, "<page>").contains("memo"));         // a memo named like the picture stays a memo

    // A save that cannot be made says why; into a folder that cannot take it, the old file stays.
    QString why;
    // pic.fr3 is a file, not a folder, so nothing can be created beneath it, whoever runs the
    // test.
    QVERIFY(!TemplateFile::write(dir.filePath("pic.fr3/inside.fr3"), t, &why));
    QVERIFY(!why.isEmpty());
    const QByteArray before = readAll(path);
    // Without write permission on the folder, no new file can be created in it or renamed over the
    // old one, so a save that goes through a temporary file fails.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString reason;
    const bool saved = TemplateFile::write(path, ReportTemplate::builtIn(), &reason);
    // The permissions are restored before any check, because a failed check or a skip leaves the
    // test at once and the temporary folder could then not be cleaned up.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A skip also ends the test, so the comparison of the old file's bytes is reached only after a
    // save that failed.
    if (!saved)
        QVERIFY(!reason.isEmpty());
    else
        QSKIP("running as a user every folder is writable for");
    QCOMPARE(readAll(path), before);
}

// The macro supplies main() with an application object, which fonts and images need. The moc file
// is included after it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(ReportTemplateTest)
#include "tst_ReportTemplate.moc"
