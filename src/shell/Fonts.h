#pragma once
// The program's screens and papers name the fonts of the Traditional Chinese desktop; here each
// is mapped to the installed font that stands in for it. Every font family a screen, template
// or report asks for goes through mapFontFamily.

#include <QFont>
#include <QString>

// 細明體/新細明體 (MingLiU/PMingLiU) -> "AR PL UMing TW", 微軟正黑體 (Microsoft JhengHei) ->
// "Noto Sans CJK TC"; any other family is returned unchanged.
QString mapFontFamily(const QString& family);
// A font of the mapped family, the size in pixels (as the screens' layouts give it).
QFont screenFont(const QString& family, int pixelSize, bool bold = false);
// The screens' default font: 新細明體, 16 pixels.
QFont defaultFormFont();
