#pragma once
// What a chart file must pass before it replaces the chart: the whole file is read and checked
// before anything is deleted, and the database must hold nothing that points at the accounts the
// import would remove.
//
// The file: every line names an account ("code name"; lines holding only blanks and byte-order
// marks are skipped), no line is more than one level deeper than the one before it, no code comes
// twice, every top account is 1000, 2000, ... 8000 and every account's code starts with its top
// account's digit. The database: no voucher line, customer or supplier account, voucher sample
// line or closing value refers to an account, and no closing account is set.

#include <QByteArray>
#include <QString>

#include "ledger/ChartOfAccounts.h"
#include "ledger/ChartRules.h"

namespace lumora {

class ChartImportCheck {
public:
  // UTF-16 LE or BE and UTF-8 by their byte-order mark (skipped); without a mark, text that is
  // valid UTF-8 is read as UTF-8 and anything else as Big5.
  static QString decode(const QByteArray &bytes);

  // The first fault of the text (in line order), or a null message.
  static ChartMessage checkText(const QString &text);
  // Why the stored chart may not be replaced, or a null message.
  static ChartMessage checkDatabase();

  // Checks the file and the database, then replaces the chart through ChartOfAccounts (not
  // committed). A refusal changes neither the database nor the chart's trees.
  static ChartMessage importBytes(ChartOfAccounts &chart, const QByteArray &bytes);
  static ChartMessage importText(ChartOfAccounts &chart, const QString &text);
};

} // namespace lumora
