/*
 * Checks small shell helpers and widgets by comparing exact results: number conversions, a hex
 * number field, an IP address field and a clickable label. Values go in through setters and, for
 * the number field, also as simulated keys, which it treats differently. A recording desktop
 * service collects the link the label opens on a click.
 */
#include "shell/Label3D.h"
#include "shell/Services.h"
#include "shell/umEdit.h"

#include <QtTest>

class SpareControlsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conversions()
    {
        QCOMPARE(DecToHex(0), QStringLiteral("0"));
        QCOMPARE(DecToHex(255), QStringLiteral("FF"));
        QCOMPARE(DecToHex(-1), QStringLiteral("FFFFFFFF"));
        QCOMPARE(DecToBin(5), QStringLiteral("101"));
        QCOMPARE(DecToBin(0), QStringLiteral("0"));
        QCOMPARE(HexToDec(QString()), 0);
        QCOMPARE(HexToDec(QStringLiteral("FF")), 255);
        QCOMPARE(HexToDec(QStringLiteral("ff")), 255);
        QCOMPARE(HexToDec(QStringLiteral("FFFFFFFF")), -1);
        QCOMPARE(BinToDec(QString()), 0);
        QCOMPARE(BinToDec(QStringLiteral("101")), 5);
        // The x counts as a zero but keeps its place, so 1x1 reads as 101, which is 5; dropping it
        // would give 11, which is 3.
        QCOMPARE(BinToDec(QStringLiteral("1x1")), 5);
    }

    void hexNumberEditKeepsWithinItsMaximum()
    {
        TumNumberEdit e;
        e.setKind(TumNumberEdit::neHex);
        e.setMaxValue(255);
        e.show();
        e.setFocus();
        e.selectAll();
        QTest::keyClicks(&e, QStringLiteral("FF"));
        QCOMPARE(e.text(), QStringLiteral("FF"));
        QCOMPARE(e.value(), 255);
        e.selectAll();
        QTest::keyClicks(&e, QStringLiteral("10"));
        QCOMPARE(e.text(), QStringLiteral("10"));
        QTest::keyClick(&e, Qt::Key_0); // "100" is above FF: refused
        QCOMPARE(e.text(), QStringLiteral("10"));
        QCOMPARE(e.value(), 16);
        QTest::keyClick(&e, Qt::Key_G); // not a hex digit
        QCOMPARE(e.text(), QStringLiteral("10"));
        // Set values are clamped where typed ones were refused: -5 becomes 0, and 1000 becomes
        // 255, shown as FF.
        e.setValue(-5);
        QCOMPARE(e.value(), 0);
        e.setValue(1000);
        QCOMPARE(e.text(), QStringLiteral("FF"));
    }

    void ipEdit()
    {
        TumIPEdit ip;
        ip.setText(QStringLiteral("192.168.1.2"));
        QCOMPARE(ip.IP(1), 192);
        // The first field is the lowest byte: 192 + 43008 + 65536 + 33554432 = 33663168.
        QCOMPARE(ip.IPLong(), 192 + 168 * 256 + 1 * 65536 + 2 * 16777216);
        ip.setIPLong(ip.IPLong());
        QCOMPARE(ip.text(), QStringLiteral("192.168.1.2"));
        ip.setIP(4, 9);
        QCOMPARE(ip.text(), QStringLiteral("192.168.1.9"));
        QCOMPARE(ip.field(4)->text(), QStringLiteral("9"));
    }

    void label3D()
    {
        TLabel3D l;
        l.setEscapement(-30);
        QCOMPARE(l.escapement(), 330);
        l.setEscapement(720);
        // A full turn stays 360 instead of becoming 0, so this is no plain modulo, though -30 does
        // become 330.
        QCOMPARE(l.escapement(), 360);
        RecordingDesktop desktop;
        // Declared after desktop, so it is destroyed before the object it was given.
        ScopedService<DesktopService> use(&desktop);
        l.setLabelStyle(TLabel3D::lsEMailAddress);
        l.setAddress(QStringLiteral("help@example.com"));
        l.resize(100, 20);
        l.show();
        QTest::mouseClick(&l, Qt::LeftButton);
        QCOMPARE(desktop.opened, QList<QUrl>({QUrl(QStringLiteral("mailto:help@example.com"))}));
        l.grab(); // paints every style without failing
    }
};

QTEST_MAIN(SpareControlsTest)
#include "tst_SpareControls.moc"
