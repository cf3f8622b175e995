#pragma once
// Reading back what the page layer made: a PDF's text through pdftotext, and a page's first table.

#include <QProcess>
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

inline const PageTable& firstTable(const PageDocument& doc, int page = 0)
{
    return doc.page(page).itemsOf(PageItem::Table).at(0)->table;
}
