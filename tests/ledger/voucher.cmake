lumora_test(tst_voucher_saver SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_VoucherSaver.cpp ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
  LIBS lumora_ledger_vouchers lumora_ledger_accounts_rules)
lumora_test(tst_voucher_walk SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_VoucherLineWalk.cpp ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
  LIBS lumora_ledger_vouchers lumora_ledger_accounts_rules)
if(TRUE)
  lumora_test(tst_voucher_posting SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_VoucherPosting.cpp ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
    LIBS lumora_ledger_vouchers lumora_ledger_accounts_rules)
  lumora_test(tst_voucher_form SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_TGeneralLedgerForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h ${PROJECT_SOURCE_DIR}/src/ledger/vouchers/VoucherScreen.cpp
    LIBS lumora_ledger_vouchers lumora_ledger_accounts_rules lumora_app)
  lumora_test(lumora_failure_messages_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/FailureMessagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h LIBS lumora_ledger_vouchers lumora_ledger_accounts_rules)
endif()
if(TRUE)
  lumora_test(tst_ledger_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_LedgerSettings.cpp ${CMAKE_CURRENT_LIST_DIR}/VoucherFixture.h
    LIBS lumora_ledger_vouchers lumora_ledger_accounts_rules)
endif()
