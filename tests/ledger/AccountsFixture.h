#pragma once
// A company database in a temporary folder holding the built-in chart, with helpers that put
// voucher lines, parties, samples and closings on its accounts, and a way to answer the next
// modal form of a type.

#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "../support/TestDatabase.h"
#include "../support/WhenModal.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/accounts/ChartRules.h"
#include "store/Store.h"

namespace accounts_test {

inline dbReference<AccCat> account(int code) {
  dbReference<AccCat> ref;
  lumora::ChartRules::find(code, nullptr, &ref);
  return ref;
}

// The codes of the account's children, "1210,1220".
inline QString children(int code) {
  QStringList out;
  for (int c : lumora::ChartRules::childCodes(code))
    out << QString::number(c);
  return out.join(QLatin1Char(','));
}

inline dbReference<GeneralLedger> voucher(int id, const tavixTDateTime &when,
                                          std::vector<std::pair<int, double>> lines) {
  GeneralLedger h;
  h.id = id;
  h.transDate = when;
  const dbReference<GeneralLedger> ref = insert(h);
  for (auto [code, value] : lines) {
    Voucher v;
    v.accCat = account(code);
    v.value = value;
    v.generalLedger = ref;
    insert(v);
  }
  return ref;
}

inline void customerOn(int code) {
  Customer c;
  c.id = QStringLiteral("C001");
  c.name = QStringLiteral("小店");
  c.account = account(code);
  insert(c);
}

inline void supplierOn(int code) {
  Supplier s;
  s.id = QStringLiteral("S001");
  s.name = QStringLiteral("Acme");
  s.account = account(code);
  insert(s);
}

inline void sampleOn(int code, const QString &name) {
  GLSample g;
  g.name = name;
  const auto ref = insert(g);
  VoucherSample line;
  line.accCat = account(code);
  line.value = 10;
  line.glSample = ref;
  insert(line);
}

inline dbReference<YearEnd> closing(const tavixTDateTime &when, std::vector<std::pair<int, double>> values) {
  YearEnd y;
  y.transDate = when;
  const auto ref = insert(y);
  for (auto [code, value] : values) {
    YearEndValue v;
    v.accCat = account(code);
    v.value = value;
    v.yearEnd = ref;
    insert(v);
  }
  return ref;
}

inline void settings(int closeCatCode = 0) {
  dbCursor<AccValue> c(dbCursorForUpdate);
  if (c.select() == 0) {
    AccValue v;
    insert(v);
    c.select();
  }
  c->closeCat = closeCatCode ? account(closeCatCode) : dbReference<AccCat>();
  c.update();
}

// Opens a fresh database per test; `builtin` stores the built-in chart and commits.
struct Company : TestDatabase {
  void open(bool builtin = true) {
    QVERIFY(openNext(QStringLiteral("Shop"), QStringLiteral("s")));
    if (builtin) {
      lumora::ChartOfAccounts chart;
      QVERIFY(chart.importBuiltin().ok());
      settings();
      db.commit();
    }
  }
};

// Runs fn on the next modal form of type T once it is open; a form that fn leaves open, or that
// never comes, fails the test after the time-out.
template <class T> void whenModal(std::function<void(T *)> fn, int timeoutMs = 5000) {
  watchModal<T>(fn, {.timeoutMs = timeoutMs, .failLeftOpen = true, .failOnTimeout = true});
}

} // namespace accounts_test
