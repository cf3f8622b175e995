#pragma once
// The chart screen's words for a refused chart import. ChartOfAccounts reads the whole file and
// checks it and the database before anything is deleted; this turns its verdict into a message of
// the chart screen's table, with the line number where the file is at fault, the line's text as far
// as it is quoted (readable whatever its encoding) and, for a file, the file's name.

#include <QByteArray>
#include <QString>

#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/accounts/ChartRules.h"

namespace lumora {

class ChartImportCheck {
public:
    // The message of a refusal, or a null message when the import went through; a fault of the
    // file names `file` on a line of its own.
    static ChartMessage message(const ChartOfAccounts::ImportResult& result, const QString& file = QString());

    // Replaces the chart through ChartOfAccounts (not committed). A refusal changes neither the
    // database nor the chart's trees.
    static ChartMessage importFile(ChartOfAccounts& chart, const QString& path);
    static ChartMessage importBytes(ChartOfAccounts& chart, const QByteArray& bytes);
    static ChartMessage importText(ChartOfAccounts& chart, const QString& text);
};

} // namespace lumora
