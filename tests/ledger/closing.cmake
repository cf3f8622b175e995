# The closings: the rules, the closing screen and its history.
lumora_test(tst_year_end_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/closing/tst_YearEndRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
  LIBS lumora_ledger_vouchers_rules lumora_ledger_accounts_rules lumora_ledger_closing_rules)
