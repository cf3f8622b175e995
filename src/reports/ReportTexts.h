#pragma once
// The texts of a report by message key: (key, default) -> text. Rules that build report tables take
// one so that the screen's message table (TSForm::MessageText) supplies every caption and blank cell;
// an empty one gives the defaults.

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace lumora {

using ReportTexts = std::function<QString(const QString& key, const QString& defaultText)>;
using MessageList = QList<QPair<QString, QString>>;

inline QString reportText(const ReportTexts& texts, const QString& key, const QString& defaultText)
{
    return texts ? texts(key, defaultText) : defaultText;
}

// The keys of the report frame's messages, which the report screens' tables list.
namespace reportKeys {
inline constexpr QLatin1String MissingAccount("NOACC"); // a section account the report needs is missing
inline constexpr QLatin1String CountError("COUNT");     // a comparison's count is no count
inline constexpr QLatin1String DateError("BADDATE");    // a comparison's last day is no date
} // namespace reportKeys

// The default text registered under the key in a message list (empty when it is not listed).
QString defaultText(const MessageList& messages, const QString& key);

} // namespace lumora
