lumora_test(tst_voucherlist_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_VoucherListRules.cpp ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
  LIBS lumora_ledger_vouchers lumora_ledger_accounts_rules)
lumora_test(tst_voucherlist_form SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_TGeneralLedgerListForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h ${PROJECT_SOURCE_DIR}/src/ledger/vouchers/VoucherListScreen.cpp
  LIBS lumora_ledger_vouchers lumora_ledger_accounts_rules lumora_app lumora_test_biff PkgConfig::ZLIB)
lumora_test(tst_golden_prints SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_GoldenPrints.cpp ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
  ${PROJECT_SOURCE_DIR}/src/ledger/vouchers/VoucherListScreen.cpp
  LIBS lumora_ledger_vouchers lumora_ledger_accounts_rules lumora_app)
