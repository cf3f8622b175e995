#pragma once
// Reading back what the page layer made: a PDF's text through pdftotext, its page count, and a page's
// first table.

#include <QHash>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

#include "platform/PageDocument.h"

// The PDF's text as pdftotext lays it out.
inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The characters the document draws (its text items and table cells) that the PDF's text layer does
// not hold, counted one by one, blanks aside: empty when every drawn text reads back whole.
inline QString charactersNotReadBack(const PageDocument& doc, const QString& pdfPath)
{
    QHash<QChar, int> read;
    for (const QChar c : pdfText(pdfPath))
        if (!c.isSpace()) ++read[c];
    QString missing;
    auto take = [&](const QString& text) {
        for (const QChar c : text)
            if (!c.isSpace() && --read[c] < 0) missing += c;
    };
    for (int i = 0; i < doc.pageCount(); ++i)
        for (const PageItem& it : doc.page(i).items) {
            if (it.kind == PageItem::Text) take(it.text);
            if (it.kind != PageItem::Table) continue;
            for (const auto& row : it.table.rows)
                for (const PageTableCell& cell : row) take(cell.text);
        }
    return missing;
}

// The PDF's page count as pdfinfo reads it (-1 when it reads none).
inline int pdfPages(const QString& path)
{
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline const PageTable& firstTable(const PageDocument& doc, int page = 0)
{
    return doc.page(page).itemsOf(PageItem::Table).at(0)->table;
}

// The words of a PDF's pages with their boxes in points, through pdftotext -bbox.
struct PdfWord {
    QString text;
    QRectF box;
    int page = 0;
};
struct PdfWords {
    QList<QSizeF> pages; // each page's width and height in points
    QList<PdfWord> words;
    // The first word with that text (an empty box when there is none).
    PdfWord find(const QString& text) const
    {
        for (const PdfWord& w : words)
            if (w.text == text) return w;
        return {};
    }
};
inline PdfWords pdfWords(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", path, "-"});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    PdfWords out;
    static const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto m = page.globalMatch(html); m.hasNext();) {
        const auto g = m.next();
        out.pages << QSizeF(g.captured(1).toDouble(), g.captured(2).toDouble());
    }
    int pageIndex = -1;
    int at = 0;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto g = m.next();
        while (true) {
            const int next = html.indexOf(QStringLiteral("<page "), at);
            if (next < 0 || next > g.capturedStart()) break;
            ++pageIndex;
            at = next + 1;
        }
        QString text = g.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        out.words << PdfWord{text,
                             QRectF(QPointF(g.captured(1).toDouble(), g.captured(2).toDouble()),
                                    QPointF(g.captured(3).toDouble(), g.captured(4).toDouble())),
                             qMax(0, pageIndex)};
    }
    return out;
}
