# The closings: the rules, the closing screen and its history.
lumora_test(tst_year_end_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/closing/tst_YearEndRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
  LIBS lumora_ledger_vouchers_rules lumora_ledger_accounts_rules lumora_ledger_closing_rules)
lumora_test(tst_year_end_form SOURCES ${CMAKE_CURRENT_LIST_DIR}/closing/tst_YearEndForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
  ${PROJECT_SOURCE_DIR}/src/ledger/closing/YearEndScreen.cpp ${PROJECT_SOURCE_DIR}/src/reports/YearEndReportScreen.cpp
  LIBS lumora_reports lumora_ledger_closing lumora_ledger_vouchers_rules lumora_ledger_accounts_rules lumora_app)
