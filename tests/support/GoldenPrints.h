#pragma once
// Golden prints: a print's table as the export writes it in CSV, and its pages as the text that
// pdftotext reads from the PDF, each compared with a file kept under tests/ (the path given is
// relative to tests/, for example "ledger/golden/chart.csv"). A difference fails the test and names
// the first line that differs.
//
// A print that changes on purpose: run its test with LUMORA_UPDATE_GOLDEN=1 in the environment; the
// files are written over (the check then passes and says so), and `git diff` shows the change for
// review. A report adds its own golden files the same way: csvOf / pdfTextOf and QCOMPARE_GOLDEN.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "PageChecks.h"
#include "output/GridExport.h"
#include "platform/PageRenderer.h"

namespace golden {

// The CSV file the export writes for the table under the header lines.
inline QByteArray csvOf(const ReportTable& table, const QStringList& headers)
{
    QTemporaryDir dir;
    GridExportOptions options;
    options.headers = headers;
    const GridExportResult r = exportTable(table, dir.filePath(QStringLiteral("table.csv")), options);
    if (!r.ok) return QByteArray("export failed: ") + r.error.toUtf8();
    QFile f(r.path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("export not readable");
}

// The pages as pdftotext lays out their text.
inline QByteArray pdfTextOf(const PageDocument& doc)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    QString error;
    if (!PageRenderer::writePdf(doc, path, &error)) return QByteArray("PDF failed: ") + error.toUtf8();
    return pdfText(path).toUtf8();
}

inline bool updating() { return qEnvironmentVariableIntValue("LUMORA_UPDATE_GOLDEN") == 1; }

// Empty when the produced bytes equal the kept file (or, while updating, once they were written
// over it); otherwise what differs.
inline QString compare(const QString& file, const QByteArray& produced)
{
    const QString path = QStringLiteral(LUMORA_SOURCE_DIR "/tests/") + file;
    if (updating()) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(produced) != produced.size())
            return QStringLiteral("cannot write ") + path;
        qInfo("golden file written: %s", qPrintable(file));
        return {};
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("no golden file %1 (write it with LUMORA_UPDATE_GOLDEN=1)").arg(file);
    const QByteArray kept = in.readAll();
    if (kept == produced) return {};
    const QList<QByteArray> a = kept.split('\n'), b = produced.split('\n');
    for (int i = 0; i < qMax(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral("%1 differs at line %2:\n  kept:     %3\n  produced: %4")
                .arg(file)
                .arg(i + 1)
                .arg(QString::fromUtf8(a.value(i)), QString::fromUtf8(b.value(i)));
    return file + QStringLiteral(" differs");
}

} // namespace golden

#define QCOMPARE_GOLDEN(file, produced)                                                                                \
    do {                                                                                                               \
        const QString goldenWhy = golden::compare((file), (produced));                                                 \
        QVERIFY2(goldenWhy.isEmpty(), qPrintable(goldenWhy));                                                          \
    } while (false)
