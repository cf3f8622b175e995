lumora_test(tst_voucherlist_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_VoucherListRules.cpp ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
  LIBS lumora_ledger_voucherlist lumora_ledger_chart)
lumora_test(tst_voucherlist_form SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_TGeneralLedgerListForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h ${PROJECT_SOURCE_DIR}/src/ledger/VoucherListScreen.cpp
  LIBS lumora_ledger_voucherlist lumora_ledger_chart lumora_app lumora_test_biff)
lumora_test(tst_golden_prints SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_GoldenPrints.cpp ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
  ${PROJECT_SOURCE_DIR}/src/ledger/VoucherListScreen.cpp
  LIBS lumora_ledger_voucherlist lumora_ledger_chart lumora_app)
