#include "shell/Fonts.h"

#include "platform/PageDocument.h"

QString mapFontFamily(const QString& family)
{
    // The page document keeps the one table, for paper and screen alike.
    return PageDocument::substituteFamily(family);
}

QFont screenFont(const QString& family, int pixelSize, bool bold)
{
    QFont f(mapFontFamily(family));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QFont defaultFormFont() { return screenFont(QStringLiteral("新細明體"), 16); }
