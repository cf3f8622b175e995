#include "shell/Fonts.h"

#include <QHash>

QString mapFontFamily(const QString& family)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("細明體"), QStringLiteral("AR PL UMing TW")},
        {QStringLiteral("新細明體"), QStringLiteral("AR PL UMing TW")},
        {QStringLiteral("MingLiU"), QStringLiteral("AR PL UMing TW")},
        {QStringLiteral("PMingLiU"), QStringLiteral("AR PL UMing TW")},
        {QStringLiteral("微軟正黑體"), QStringLiteral("Noto Sans CJK TC")},
        {QStringLiteral("Microsoft JhengHei"), QStringLiteral("Noto Sans CJK TC")},
    };
    return map.value(family.trimmed(), family);
}

QFont screenFont(const QString& family, int pixelSize, bool bold)
{
    QFont f(mapFontFamily(family));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QFont defaultFormFont()
{
    return screenFont(QStringLiteral("新細明體"), 16);
}
