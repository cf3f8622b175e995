/*
 * Guards the replacement of the chart of accounts by an imported text. Bytes are decoded, the text
 * is loaded into a forest and walked node by node, and the database is searched for records that
 * depend on accounts. Only when both passes yield a null message does ChartOfAccounts do the
 * replacing. A ChartMessage tests true when it carries a fault, so each step hands the first one
 * straight back to its caller.
 */
#include "ledger/ChartImportCheck.h"

#include <QSet>
#include <QStringDecoder>

namespace lumora {

namespace {

ChartMessage lineMessage(const char *key, int line, const QString &tail) {
  return ChartMessage{QString::fromUtf8(key), QString::number(line), tail};
}

// Walks the nodes under a top account in line order; the first fault or a null message.
ChartMessage checkNode(const ChartNode &node, int topDigit, QSet<int> &seen) {
  ChartAccountLine account;
  if (!ChartText::parseAccount(node.text, &account))
    return lineMessage("IMPORT_NO_CODE", node.line, QStringLiteral(" 行沒有帳戶編號: ") + node.text.trimmed());
  // A topDigit of 0 marks a root. Code 3000 gives n = 3, which the children then receive; 3100
  // fails the remainder test and 9000 the range test.
  if (topDigit == 0) {
    const int n = account.code / 1000;
    if (account.code % 1000 != 0 || n < 1 || n > 8)
      return lineMessage("IMPORT_TOP", node.line,
                         QStringLiteral(" 行的主帳戶編號 ") + QString::number(account.code) +
                             QStringLiteral(" 必須是 1000 至 8000."));
    topDigit = n;
  } else if (account.type != topDigit) {
    return lineMessage("IMPORT_DIGIT", node.line,
                       QStringLiteral(" 行的帳戶編號 ") + QString::number(account.code) +
                           QStringLiteral(" 第一個數字必須是 '") + QString::number(topDigit) + QStringLiteral("'."));
  }
  if (seen.contains(account.code))
    return lineMessage("IMPORT_DUPLICATE", node.line,
                       QStringLiteral(" 行的帳戶編號 ") + QString::number(account.code) + QStringLiteral(" 重複."));
  // Entered before the children are walked, so a child that repeats its parent's code is caught
  // too.
  seen.insert(account.code);
  for (const ChartNode &child : node.children)
    if (ChartMessage fault = checkNode(child, topDigit, seen))
      return fault;
  return {};
}

ChartMessage simple(const char *key) { return ChartMessage{QString::fromUtf8(key), {}, {}}; }

} // namespace

QString ChartImportCheck::decode(const QByteArray &bytes) {
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB\xBF"))
    return ChartText::decode(bytes);
  // Stateless makes a character cut off at the end of the bytes count as an error instead of being
  // held for a later call.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString text = utf8(bytes);
  // The bytes are decoded by the conversion to QString above, so hasError must not be asked before
  // it.
  if (!utf8.hasError())
    return text;
  return ChartText::decode(bytes);
}

ChartMessage ChartImportCheck::checkText(const QString &text) {
  const ChartText::LoadResult loaded = ChartText::load(text);
  if (!loaded.ok)
    return lineMessage("IMPORT_LEVEL", loaded.errorLine, QStringLiteral(" 行比上一行深多於一層."));
  if (loaded.roots.empty())
    return simple("IMPORT_EMPTY");
  // One set serves all roots, so a code repeated under another top account is found as well.
  QSet<int> seen;
  for (const ChartNode &root : loaded.roots)
    if (ChartMessage fault = checkNode(root, 0, seen))
      return fault;
  return {};
}

ChartMessage ChartImportCheck::checkDatabase() {
  {
    dbCursor<Voucher> lines;
    if (lines.select() > 0)
      return simple("31");
  }
  {
    dbCursor<Customer> customers;
    if (customers.select() > 0)
      do {
        if (!customers->account.isNull())
          return simple("IMPORT_CUSTOMER");
      } while (customers.next());
  }
  {
    dbCursor<Supplier> suppliers;
    if (suppliers.select() > 0)
      do {
        if (!suppliers->account.isNull())
          return simple("IMPORT_SUPPLIER");
      } while (suppliers.next());
  }
  {
    dbCursor<VoucherSample> samples;
    if (samples.select() > 0)
      return simple("IMPORT_SAMPLE");
  }
  {
    dbCursor<YearEndValue> values;
    if (values.select() > 0)
      return simple("IMPORT_CLOSING");
    dbCursor<AccValue> settings;
    if (settings.select() > 0 && !settings->closeCat.isNull())
      return simple("IMPORT_CLOSING");
  }
  return {};
}

// Decodes here and not through chart.importBytes, which does not try unmarked text as UTF-8 first.
ChartMessage ChartImportCheck::importBytes(ChartOfAccounts &chart, const QByteArray &bytes) {
  return importText(chart, decode(bytes));
}

ChartMessage ChartImportCheck::importText(ChartOfAccounts &chart, const QString &text) {
  if (ChartMessage fault = checkText(text))
    return fault;
  if (ChartMessage fault = checkDatabase())
    return fault;
  const ChartOfAccounts::ImportResult result = chart.importText(text);
  // The chart repeats the level, code and voucher tests itself, so its refusals are turned into
  // the same messages as above.
  switch (result.status) {
  case ChartOfAccounts::ImportStatus::Imported:
    return {};
  case ChartOfAccounts::ImportStatus::VouchersExist:
    return simple("31");
  case ChartOfAccounts::ImportStatus::BadLevel:
    return lineMessage("IMPORT_LEVEL", result.line, QStringLiteral(" 行比上一行深多於一層."));
  case ChartOfAccounts::ImportStatus::BadLine:
    break;
  }
  return lineMessage("IMPORT_NO_CODE", result.line, QStringLiteral(" 行沒有帳戶編號: ") + result.text.trimmed());
}

} // namespace lumora
