#pragma once
// Reading back report templates and their pages: every attribute of a template file by element
// path, and every text a page document prints.

#include <QDomDocument>
#include <QMap>
#include <QStringList>

#include <functional>

#include "platform/PageDocument.h"

// Attributes by "Tag/ChildTag<index>/...@Name" (index: position among the element's children).
inline QMap<QString, QString> templateAttributes(const QByteArray& xml)
{
    QDomDocument doc;
    doc.setContent(xml);
    QMap<QString, QString> out;
    std::function<void(const QDomElement&, const QString&)> walk = [&](const QDomElement& e, const QString& path) {
        const QDomNamedNodeMap attrs = e.attributes();
        for (int i = 0; i < attrs.count(); ++i) out[path + "@" + attrs.item(i).nodeName()] = attrs.item(i).nodeValue();
        int n = 0;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement(), ++n)
            walk(c, path + "/" + c.tagName() + QString::number(n));
    };
    walk(doc.documentElement(), doc.documentElement().tagName());
    return out;
}

// The texts of the pages in order, table cells included; `pageMark` after each page when given.
inline QStringList printedTexts(const PageDocument& doc, const QString& pageMark = QString())
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const PageItem& it : doc.page(p).items) {
            if (it.kind == PageItem::Text && !it.text.isEmpty()) out << it.text;
            if (it.kind == PageItem::Table)
                for (const auto& row : it.table.rows)
                    for (const auto& cell : row) out << cell.text;
        }
        if (!pageMark.isEmpty()) out << pageMark;
    }
    return out;
}
