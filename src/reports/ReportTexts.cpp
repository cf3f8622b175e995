/*
 * Looks up a key's default text; the first matching entry wins.
 */
#include "reports/ReportTexts.h"

namespace lumora {

QString defaultText(const MessageList& messages, const QString& key)
{
    for (const auto& [k, text] : messages)
        if (k == key) return text;
    return QString();
}

} // namespace lumora
