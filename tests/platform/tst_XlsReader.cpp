#include "BiffWriter.h"
#include "platform/XlsReader.h"

#include <QTemporaryDir>
#include <QtTest>

class XlsReaderTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString fixture()
    {
        BiffWriter w;
        int a = w.addSheet(QStringLiteral("傳票"));
        w.setRow(a, 0, {QStringLiteral("Component"), QStringLiteral("Name"), QStringLiteral("Caption")});
        w.setRow(a, 1, {QStringLiteral("TsLabel"), QStringLiteral("sLabel1"), QStringLiteral("支票號碼")});
        w.setNumber(a, 2, 0, 1234.5);
        w.setNumber(a, 2, 3, -7);
        int b = w.addSheet(QStringLiteral("Second"));
        w.setText(b, 4, 1, QStringLiteral("last"));
        const QString path = dir.filePath(QStringLiteral("fixture.xls"));
        if (!w.save(path)) qFatal("cannot write fixture");
        return path;
    }

private Q_SLOTS:
    void readsSheetsCellsAndTypes()
    {
        XlsReader r = XlsReader::load(fixture());
        QCOMPARE(r.sheetNames(), QStringList({QStringLiteral("傳票"), QStringLiteral("Second")}));
        QCOMPARE(r.rowCount(0), 3);
        QCOMPARE(r.columnCount(0), 4);
        QCOMPARE(r.text(0, 1, 2), QStringLiteral("支票號碼"));
        QCOMPARE(r.cell(0, 1, 2).type, XlsCell::Text);
        QCOMPARE(r.number(0, 2, 0).value(), 1234.5);
        QCOMPARE(r.text(0, 2, 0), QStringLiteral("1234.5"));
        QCOMPARE(r.text(0, 2, 3), QStringLiteral("-7"));
        QVERIFY(!r.number(0, 1, 2).has_value());
        QVERIFY(r.cell(0, 2, 1).isEmpty());
        QCOMPARE(r.text(1, 4, 1), QStringLiteral("last"));
        QCOMPARE(r.usedCells(1), (QList<QPair<int, int>>{{4, 1}}));
        QCOMPARE(r.usedCells(0).size(), 8);
        QCOMPARE(r.usedCells(0).last(), qMakePair(2, 3));
        // Outside every range: empty, no crash.
        QVERIFY(r.cell(0, 99, 0).isEmpty());
        QVERIFY(r.cell(7, 0, 0).isEmpty());
        QCOMPARE(r.rowCount(7), 0);
    }

    void brokenFilesGiveAClearError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a workbook") << QByteArray("Component\tName\tCaption\n");
        QTest::newRow("empty file") << QByteArray();
        BiffWriter w;
        w.addSheet(QStringLiteral("S"));
        w.setText(0, 0, 0, QStringLiteral("x"));
        const QByteArray good = w.fileBytes();
        QTest::newRow("truncated") << good.left(700);
        QByteArray badBof = good;
        for (int i = 1024; i < 1040; ++i)
            badBof[i] = char(0x7F); // the workbook stream no longer starts with a BOF record
        QTest::newRow("damaged workbook stream") << badBof;
        QByteArray badSignature = good;
        badSignature[3] = 'X';
        QTest::newRow("damaged signature") << badSignature;
    }

    void brokenFilesGiveAClearError()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir.filePath(QStringLiteral("broken.xls"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        XlsReader r;
        QString error;
        QVERIFY(!r.open(path, &error));
        QVERIFY(!r.isOpen());
        QCOMPARE(r.sheetCount(), 0);
        QVERIFY2(error.contains(QStringLiteral("broken.xls")), qPrintable(error));
        QVERIFY_THROWS_EXCEPTION(XlsError, XlsReader::load(path));
    }

    void farCellsAreCheap()
    {
        BiffWriter w;
        w.addSheet(QStringLiteral("S"));
        w.setText(0, 65535, 255, QStringLiteral("far"));
        const QString path = dir.filePath(QStringLiteral("far.xls"));
        QVERIFY(w.save(path));
        XlsReader r = XlsReader::load(path);
        QCOMPARE(r.rowCount(0), 65536);
        QCOMPARE(r.columnCount(0), 256);
        QCOMPARE(r.usedCells(0), (QList<QPair<int, int>>{{65535, 255}}));
        QCOMPARE(r.text(0, 65535, 255), QStringLiteral("far"));
        QVERIFY(r.cell(0, 100, 100).isEmpty());
    }

    void missingFile()
    {
        QString error;
        XlsReader r;
        QVERIFY(!r.open(dir.filePath(QStringLiteral("none.xls")), &error));
        QVERIFY(error.contains(QStringLiteral("檔案不存在")));
    }
};

QTEST_GUILESS_MAIN(XlsReaderTest)
#include "tst_XlsReader.moc"
