// Stored fonts and layout records: fonts round trip byte-equal through a QFont (bytes Qt has no use
// for kept), system and RGB colours, fields that do not read; a new layout's values, both tables
// through a real SQLite file, the cheque number kept on change, out-of-range places refused.

#include <QtTest>

#include "CompanyFixture.h"
#include "cheques/ChequeLayout.h"
#include "cheques/ReceiptLayout.h"
#include "cheques/StoredFont.h"

using namespace lumora::cheques;

// The two cases that store rows build a CompanyFixture of their own before the first insert; the
// others work on plain values, so no case needs another to have run.
class ChequeLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A negative height is a character height and a positive one a cell height, as in a Windows
    // LOGFONT. QFont keeps only the size, so 19 must come back as 19 and not -19, and weight 0
    // must not turn into 400.
    void fontsRoundTripByteEqual_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::newRow("細明體 Big5") << QStringLiteral("細明體") << -21 << 400 << false << false;
        QTest::newRow("bold italic underline") << QStringLiteral("Arial") << -24 << 700 << true << true;
        QTest::newRow("cell height kept positive") << QStringLiteral("MS Sans Serif") << 19 << 0 << false << true;
    }
    void fontsRoundTripByteEqual()
    {
        QFETCH(QString, face);
        QFETCH(int, height);
        QFETCH(int, weight);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        // Width, precisions, quality and pitch have no counterpart in QFont. They survive only
        // because bytesFromFont also gets the original bytes to start from.
        LogFont f;
        f.height = height;
        f.width = 7;
        f.weight = weight;
        f.italic = italic;
        f.underline = underline;
        f.charSet = big5Charset;
        f.outPrecision = 3;
        f.clipPrecision = 2;
        f.quality = 1;
        f.pitchAndFamily = 0x31;
        f.faceName = face;
        const QByteArray bytes = *logFontBytes(f);
        QCOMPARE(bytes.size(), 60);
        const QFont font = fontFromBytes(bytes, QFont());
        QCOMPARE(font.family(), face); // the stored family, not its stand-in
        QCOMPARE(font.pixelSize(), qAbs(height));
        QCOMPARE(font.italic(), italic);
        QCOMPARE(font.underline(), underline);
        QCOMPARE(*bytesFromFont(font, bytes), bytes);
        // A change writes only what changed.
        QFont bolder = font;
        // In the row stored with weight 700 this changes nothing; in the others the weight becomes
        // 700 while the height keeps its sign.
        bolder.setBold(true);
        const LogFont b = *readLogFont(*bytesFromFont(bolder, bytes));
        QCOMPARE(b.weight, 700);
        QCOMPARE(b.height, height);
        QCOMPARE(b.width, 7);
        QCOMPARE(b.charSet, big5Charset);
        QCOMPARE(b.pitchAndFamily, quint8(0x31));
        QCOMPARE(b.faceName, face);
    }

    void fieldsThatDoNotRead()
    {
        // A record is exactly 60 bytes, so 59 bytes and an empty field both fall back to the
        // design font.
        const QByteArray good = designFontBytes(QStringLiteral("細明體"), 21);
        QFont design(QStringLiteral("Design"));
        QCOMPARE(fontFromBytes(good.left(59), design).family(), QStringLiteral("Design"));
        QCOMPARE(fontFromBytes(QByteArray(), design).family(), QStringLiteral("Design"));
        QByteArray noZero = good;
        // Bytes 28 to 59 are the face name. Filling all 32 leaves no terminating zero, so the name
        // has no end and the record is refused.
        for (int i = 28; i < 60; ++i) noZero[i] = 'A';
        QVERIFY(!readLogFont(noZero));
        QCOMPARE(fontFromBytes(noZero, design).family(), QStringLiteral("Design"));
        // A face Big5 cannot hold in 31 bytes is refused.
        QFont tooLong(QString(16, QChar(u'體')));
        QVERIFY(!bytesFromFont(tooLong, good));
        QFont emoji(QStringLiteral("Font 😀"));
        QVERIFY(!bytesFromFont(emoji, good));
    }

    void colours()
    {
        // The second argument is the value stored before. A colour that still matches it gives
        // back the system code, not a fixed RGB value.
        QCOMPARE(storedColor(screenColor(windowTextColor), windowTextColor), windowTextColor);
        QCOMPARE(paperColor(windowTextColor), QColor(Qt::black));
        // Red sits in the low byte and blue in the high one, so green 0x80 with blue 0xFF becomes
        // 0xFF8000 below.
        const qint32 red = storedColor(QColor(255, 0, 0), windowTextColor);
        QCOMPARE(red, qint32(0x0000FF));
        QCOMPARE(screenColor(red), QColor(255, 0, 0));
        QCOMPARE(storedColor(QColor(0, 0x80, 0xFF), red), qint32(0xFF8000));
    }

    void newLayoutAndBothTables()
    {
        CompanyFixture company;
        // The default printer is stored both by name and by its place in the list, here 1; without
        // printers the place is -1.
        ChequeLayout l = newChequeLayout({QStringLiteral("HP"), QStringLiteral("Canon")}, QStringLiteral("Canon"));
        QCOMPARE(l.printer, 1);
        QCOMPARE(l.printerName, QStringLiteral("Canon"));
        QCOMPARE(l.payee.left, 80);
        QCOMPARE(l.dollar1Width, 401);
        QCOMPARE(l.dollar2Width, 286);
        QCOMPARE(l.cross, QStringLiteral("XXXXXX"));
        QCOMPARE(l.amount.color, windowTextColor);
        QCOMPARE(readLogFont(l.payee.font)->faceName, QStringLiteral("細明體"));
        QCOMPARE(readLogFont(l.payee.font)->charSet, big5Charset);
        QCOMPARE(readLogFont(l.payeeOnly.font)->underline, quint8(1));
        QCOMPARE(newChequeLayout().printer, -1);

        l.name = QStringLiteral("匯豐");
        l.leftMargin = 12.5f;
        l.dollar2Width = 30000;
        l.addStar = true;
        ChequeHKSetup setup;
        // Set before fromLayout, so the check after it shows that copying a layout leaves the
        // record's number alone.
        setup.chequeNo = 1005;
        fromLayout(l, setup);
        QCOMPARE(setup.chequeNo, 1005); // kept
        const auto setupRef = insert(setup);
        ChequeHKTemplate t;
        fromLayout(l, t);
        const auto templateRef = insert(t);
        db.commit();

        dbCursor<ChequeHKSetup> s;
        s.select();
        const ChequeLayout back = toLayout(*s.at(setupRef));
        QCOMPARE(back.chequeNo, 1005);
        dbCursor<ChequeHKTemplate> tc;
        tc.select();
        const ChequeLayout fromTemplate = toLayout(*tc.at(templateRef));
        for (const ChequeLayout& r : {back, fromTemplate}) {
            QCOMPARE(r.name, QStringLiteral("匯豐"));
            QCOMPARE(r.payee.font, l.payee.font);
            QCOMPARE(r.dollar1.left, 80);
            QCOMPARE(r.dollar2Width, 30000);
            QCOMPARE(r.leftMargin, 12.5f);
            QCOMPARE(r.printerName, QStringLiteral("Canon"));
            QVERIFY(r.addStar);
        }
    }

    void outOfRangeRefused()
    {
        // Every case starts again from a new layout, which passes, so that just one value can be
        // at fault.
        ChequeLayout l = newChequeLayout();
        QVERIFY(!layoutFault(l));
        l.payee.left = 40000;
        QVERIFY(layoutFault(l));
        l = newChequeLayout();
        // Widths are checked at the negative end too: -40000 lies below -32768.
        l.dollar2Width = -40000;
        QVERIFY(layoutFault(l));
        l = newChequeLayout();
        l.leftMargin = 9000; // 34,015 pixels
        QVERIFY(layoutFault(l));
        l = newChequeLayout();
        l.topMargin = 1e12f; // beyond any integer in pixels
        QVERIFY(layoutFault(l));
        // 21.2 mm is 80.13 pixels and -1.5 mm is -5.67; both are cut toward zero, where rounding
        // down would give -6.
        QCOMPARE(millimetresToPixels(21.2), 80);
        QCOMPARE(millimetresToPixels(-1.5), -5);
    }

    void printerByNameThenIndex()
    {
        ChequeLayout l = newChequeLayout();
        l.printer = 1;
        l.printerName = QStringLiteral("Canon");
        QString missing;
        QCOMPARE(layoutPrinter(l, {QStringLiteral("Canon"), QStringLiteral("HP")}), QStringLiteral("Canon"));
        // A stored name that is not listed gives no printer and is reported, although index 1
        // would lead to Epson.
        QVERIFY(!layoutPrinter(l, {QStringLiteral("HP"), QStringLiteral("Epson")}, &missing));
        QCOMPARE(missing, QStringLiteral("Canon"));
        l.printerName.clear();
        // Only an empty name lets the index choose, and index 1 in a list of one finds nothing.
        QCOMPARE(layoutPrinter(l, {QStringLiteral("HP"), QStringLiteral("Epson")}), QStringLiteral("Epson"));
        QVERIFY(!layoutPrinter(l, {QStringLiteral("HP")}));
    }

    void receiptRowStoresSizesAsTyped()
    {
        CompanyFixture company;
        PaymentReceiptSetup r = newReceiptSetup();
        QCOMPARE(r.separateLen, int2(36));
        QCOMPARE(readLogFont(toBytes(r.name.font))->height, -21);
        r.pageWidth = 90.3f;
        insert(r);
        db.commit();
        dbCursor<PaymentReceiptSetup> c;
        QCOMPARE(c.select(), 1);
        // The float nearest 90.3 is 90.3000030 as a double; seven significant digits bring back
        // what was typed.
        QCOMPARE(QString::number(double(c->pageWidth), 'g', 7), QStringLiteral("90.3"));
        QCOMPARE(toBytes(c->date.font), toBytes(r.date.font));
    }
};

QTEST_MAIN(ChequeLayoutTest)
#include "tst_ChequeLayout.moc"
